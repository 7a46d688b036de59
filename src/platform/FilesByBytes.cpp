/*
 * Wraps the system's file calls for QString paths, converting names with FileNameBytes and
 * FileNameFromBytes. The existence and type checks rest on StatusOf with links followed, so a
 * symbolic link counts as its target and a path that cannot be examined counts as absent.
 */
#include "FilesByBytes.h"

#include "FileNameBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::optional<struct stat> StatusOf(const QString &path, Links links)
{
    struct stat status {};
    const QByteArray bytes = FileNameBytes(path);
    if ((links == Links::Follow ? ::stat(bytes.constData(), &status) : ::lstat(bytes.constData(), &status)) != 0)
        return std::nullopt;
    return status;
}

QString CurrentFolder()
{
    // Given a null buffer and size 0, glibc allocates one large enough, which free() releases
    // below.
    char *folder = ::getcwd(nullptr, 0);
    if (!folder)
        return QStringLiteral("/");
    const QString name = FileNameFromBytes(QByteArray(folder));
    std::free(folder);
    return name;
}

namespace {
bool OpenDescriptor(QFile &file, const QString &path, int flags, QIODevice::OpenMode mode)
{
    const int fd = ::open(FileNameBytes(path).constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
}

bool OpenToRead(QFile &file, const QString &path) { return OpenDescriptor(file, path, O_RDONLY, QIODevice::ReadOnly); }

bool OpenToWrite(QFile &file, const QString &path)
{
    return OpenDescriptor(file, path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly);
}

bool PathExists(const QString &path) { return StatusOf(path, Links::Follow).has_value(); }

bool IsPlainFile(const QString &path)
{
    const auto status = StatusOf(path, Links::Follow);
    return status && S_ISREG(status->st_mode);
}

qint64 PlainFileSize(const QString &path)
{
    const auto status = StatusOf(path, Links::Follow);
    // -1 keeps a missing or non-regular file apart from an empty one, which gives 0.
    return status && S_ISREG(status->st_mode) ? qint64(status->st_size) : -1;
}

bool IsFolder(const QString &path)
{
    const auto status = StatusOf(path, Links::Follow);
    return status && S_ISDIR(status->st_mode);
}

bool MakeNewFolder(const QString &path) { return ::mkdir(FileNameBytes(path).constData(), 0777) == 0; }

bool MakeFolderPath(const QString &path)
{
    if (IsFolder(path))
        return true;
    // Starting at -2 skips a trailing slash: "/a/b/" finds the slash at 2 and makes "/a" first.
    // The recursion ends at an existing folder, or where no slash is left beyond position 0.
    const qsizetype slash = path.lastIndexOf(u'/', path.endsWith(u'/') ? -2 : -1);
    if (slash > 0 && !MakeFolderPath(path.left(slash)))
        return false;
    // Another program may make it meanwhile: what counts is a folder at the end.
    return MakeNewFolder(path) || (errno == EEXIST && IsFolder(path));
}
