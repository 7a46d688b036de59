#include "DataFiles.h"

#include "Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"

#include <QFile>

#include <filesystem>
#include <system_error>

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

bool DataFileExistsFor(const QString &number)
{
    // One pass over the names only (no file is opened or stat'ed), so that it stays quick
    // in a data folder of a hundred thousand files.
    const std::string prefix = QFile::encodeName(number).toStdString();
    std::error_code error;
    for (std::filesystem::directory_iterator it(QFile::encodeName(DataFolder()).toStdString(), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (name.compare(0, prefix.size(), prefix) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '.'))
            return true;
    }
    return false;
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
    constexpr qint64 kChunk = 1 << 20;
    bool written = true;
    while (written && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        written = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    written = written && in.error() == QFileDevice::NoError && out.flush();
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
