/*
 * Swaps and moves by renames that all pass through one replaceable function. Each first tries the
 * flag that does the job in a single step. Only EINVAL or ENOSYS, taken to mean that the flag or
 * the call is not supported, leads on to plain renames; another errno is returned at once.
 */
#include "FolderSwap.h"

#include "FileNameBytes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
RenameFunction &Override()
{
    static RenameFunction function;
    return function;
}

int Rename(const QByteArray &from, const QByteArray &to, unsigned flags)
{
    if (Override())
        return Override()(from, to, flags);
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
}
}

void SetRenameFunction(RenameFunction function) { Override() = std::move(function); }

int SwapFolders(const QString &first, const QString &second, const QString &spare)
{
    const QByteArray a = FileNameBytes(first);
    const QByteArray b = FileNameBytes(second);
    if (Rename(a, b, RENAME_EXCHANGE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;

    const QByteArray aside = FileNameBytes(spare);
    if (Rename(a, aside, 0) != 0)
        return errno;
    if (Rename(b, a, 0) != 0) {
        // Kept before the undoing rename, which can overwrite errno.
        const int failure = errno;
        Rename(aside, a, 0);
        return failure;
    }
    // Here the second folder is at `a` and the first at `aside`, so undoing runs backwards: `a` is
    // vacated before `aside` returns to it.
    if (Rename(aside, b, 0) != 0) {
        const int failure = errno;
        Rename(a, b, 0);
        Rename(aside, a, 0);
        return failure;
    }
    return 0;
}

int MoveWithoutReplacing(const QString &from, const QString &to)
{
    return MoveWithoutReplacing(FileNameBytes(from), FileNameBytes(to));
}

int MoveWithoutReplacing(const QByteArray &source, const QByteArray &target)
{
    if (Rename(source, target, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat taken {};
    // lstat, so that a dangling link counts as a taken name too.
    if (::lstat(target.constData(), &taken) == 0)
        return EEXIST;
    return Rename(source, target, 0) == 0 ? 0 : errno;
}
