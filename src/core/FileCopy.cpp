#include "FileCopy.h"

#include "platform/DbError.h"

#include <QFile>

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

qint64 CopyToNewFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(ErrorNumber::FileNotFound, in.errorString());
    QFile out(target);
    // NewOnly is an exclusive create: a file that appears meanwhile is not replaced either.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (out.exists())
            throw DbError(ErrorNumber::FileExists, QStringLiteral("%1 already exists.").arg(target));
        throw DbError(ErrorNumber::FileIo, out.errorString());
    }
    qint64 size = 0;
    const bool written = CopyContent(in, out, size);
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(target);
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be copied.").arg(source));
    }
    return size;
}

QString SafeFileName(QString name, const QString &fallback)
{
    for (QChar &c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    name = name.trimmed();
    return name.isEmpty() || name == u"." || name == u".." ? fallback : name;
}

QString CopyUnderFreeName(const QString &source, const QString &folder, const QString &stem,
                          const QString &extension)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (qint64 number = 1;; ++number) {
        const QString target =
            base + (number == 1 ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(number)) + extension;
        try {
            CopyToNewFile(source, target);
            return target;
        } catch (const DbError &error) {
            if (error.number != ErrorNumber::FileExists)
                throw;
        }
    }
}
