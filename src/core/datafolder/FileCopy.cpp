#include "FileCopy.h"

#include "platform/DbError.h"
#include "platform/FileNameBytes.h"

#include <QFileInfo>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

namespace {
// A file descriptor closed when it goes.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    // Closes it now, for the answer: a write may fail only at the close.
    bool Close()
    {
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }
    int fd;
};

// Copies the whole of `from` into the new, empty `to`. The kernel copies without bringing
// the bytes through this program where the file systems allow it (a copy of many files
// costs little more than `cp`); elsewhere the bytes are read and written. `size` counts
// the bytes copied.
bool CopyContent(int from, int to, qint64 &size)
{
    constexpr size_t kChunk = 1 << 30;
    for (bool first = true;; first = false) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
        if (copied == 0)
            return true;
        if (copied > 0) {
            size += copied;
            continue;
        }
        if (errno == EINTR)
            continue;
        // Not between these file systems (nothing copied yet): the plain way.
        if (first && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        return false;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                // A write that takes nothing without an error of its own is a full disk.
                if (put == 0)
                    errno = ENOSPC;
                return false;
            }
            done += put;
        }
        size += got;
    }
}

// `stem` + `tail`, the stem cut at a character boundary where the whole would be longer
// than a file system takes for one name (NAME_MAX bytes, 255 on Linux): a long document
// title still gets its copy, its extension and number kept.
QString CutToNameLimit(const QString &stem, const QString &tail)
{
    qsizetype room = NAME_MAX - FileNameBytes(tail).size();
    qsizetype kept = 0;
    while (kept < stem.size()) {
        const qsizetype width = stem.at(kept).isHighSurrogate() && kept + 1 < stem.size() ? 2 : 1;
        const qsizetype bytes = FileNameBytes(stem.mid(kept, width)).size();
        if (bytes > room)
            break;
        room -= bytes;
        kept += width;
    }
    return stem.left(kept) + tail;
}

// Copies the open `source` into the first of `targets` (called with 0, 1, 2 ...) that is
// free; an empty name from `targets` means none is left and reports `Taken`.
enum class Outcome { Copied, Taken, Failed };
Outcome CopyToFirstFree(const QString &source, const std::function<QString(qint64)> &targets, QString &copied,
                        qint64 &size, DbError &failure)
{
    const Descriptor in(::open(FileNameBytes(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) {
        failure = DbError(ErrorNumber::FileNotFound, SystemErrorText(errno));
        return Outcome::Failed;
    }
    for (qint64 attempt = 0;; ++attempt) {
        const QString target = targets(attempt);
        if (target.isEmpty())
            return Outcome::Taken;
        const QByteArray name = FileNameBytes(target);
        // An exclusive create: a file that appears meanwhile is not replaced either.
        Descriptor out(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (out.fd < 0) {
            if (errno == EEXIST)
                continue;
            failure = DbError(ErrorNumber::FileIo, SystemErrorText(errno));
            return Outcome::Failed;
        }
        const bool written = CopyContent(in.fd, out.fd, size) && out.Close();
        if (!written) {
            const int cause = errno;
            ::unlink(name.constData());
            failure = DbError(ErrorNumber::FileIo,
                              QStringLiteral("%1 could not be copied: %2").arg(source, SystemErrorText(cause)));
            return Outcome::Failed;
        }
        copied = target;
        return Outcome::Copied;
    }
}
}

qint64 CopyToNewFile(const QString &source, const QString &target)
{
    qint64 size = 0;
    QString copied;
    DbError failure(0, QString());
    const auto only = [&target](qint64 attempt) { return attempt == 0 ? target : QString(); };
    switch (CopyToFirstFree(source, only, copied, size, failure)) {
    case Outcome::Copied:
        return size;
    case Outcome::Taken:
        throw DbError(ErrorNumber::FileExists, QStringLiteral("%1 already exists.").arg(target));
    default:
        throw failure;
    }
}

QString SafeFileName(QString name, const QString &fallback)
{
    for (QChar &c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    name = CutToNameLimit(name.trimmed(), QString()).trimmed();
    return name.isEmpty() || name == u"." || name == u".." ? fallback : name;
}

CopyName CopyNameFor(const QString &title, const QString &storedFile)
{
    const QString storedName = QFileInfo(storedFile).fileName();
    const qsizetype dot = storedName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : storedName.mid(dot);
    const QString name = SafeFileName(title, storedName.left(storedName.size() - extension.size()));
    if (!extension.isEmpty() && name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
        return {name.left(name.size() - extension.size()), name.right(extension.size())};
    return {name, extension};
}

QString CopyUnderFreeName(const QString &source, const QString &folder, const QString &stem,
                          const QString &extension, QHash<QString, qint64> *triedNames)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    const auto names = [&](qint64 attempt) {
        const QString number = attempt == 0 ? QString() : QStringLiteral(" (%1)").arg(attempt + 1);
        return base + CutToNameLimit(stem, number + extension);
    };
    const QString first = names(0);
    const qint64 start = triedNames ? triedNames->value(first, 0) : 0;
    qint64 used = start;
    const auto counted = [&](qint64 attempt) {
        used = start + attempt;
        return names(used);
    };
    qint64 size = 0;
    QString copied;
    DbError failure(0, QString());
    if (CopyToFirstFree(source, counted, copied, size, failure) != Outcome::Copied)
        throw failure;
    if (triedNames)
        triedNames->insert(first, used + 1);
    return copied;
}
