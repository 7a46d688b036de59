#include "DataFiles.h"

#include "Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
// Copies the whole of `in` into the new, empty `out`. The kernel copies without bringing
// the bytes through this program where the file systems allow it (a copy of many files
// costs little more than `cp`); elsewhere the bytes are read and written. `size` counts
// the bytes copied.
bool CopyContent(QFile &in, QFile &out, qint64 &size)
{
    const int from = in.handle(), to = out.handle();
    constexpr size_t kChunk = 1 << 30;
    for (bool first = true;; first = false) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
        if (copied == 0)
            return true;
        if (copied > 0) {
            size += copied;
            continue;
        }
        // Not between these file systems (nothing copied yet): the plain way.
        if (first && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        return false;
    }
    constexpr qint64 kBuffer = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kBuffer);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
        size += chunk.size();
    }
    return in.error() == QFileDevice::NoError && out.flush();
}
}

bool IsDataFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\'))
        return false;
    // Removing the journal of an open database would lose its last commits.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (name.compare(kDatabaseFileName + suffix, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void DeleteDataFile(const QString &name)
{
    if (IsDataFileName(name))
        QFile::remove(DataFolder() + name);
}

bool DataFileExists(const QString &name)
{
    // lstat: a link of that name, even a dangling one, blocks the exclusive create as well.
    struct stat status {};
    return ::lstat(QFile::encodeName(DataFolder() + name).constData(), &status) == 0;
}

DataFileCopy::DataFileCopy(const QString &source, const QString &name)
{
    if (!IsDataFileName(name))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(name));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(ErrorNumber::FileNotFound, in.errorString());
    QFile out(DataFolder() + name);
    // NewOnly is an exclusive create: a file that appears meanwhile is not replaced either.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (out.exists())
            throw DbError(ErrorNumber::FileExists, QStringLiteral("%1 already exists.").arg(name));
        throw DbError(ErrorNumber::FileIo, out.errorString());
    }
    name_ = name;
    const bool written = CopyContent(in, out, size_);
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        DeleteDataFile(name_);
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be copied.").arg(source));
    }
}

QString DataFileCopy::Path() const { return DataFolder() + name_; }

DataFileCopy::~DataFileCopy()
{
    if (!kept_)
        DeleteDataFile(name_);
}
