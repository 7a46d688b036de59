/*
 * Maps bare names to entries of the data folder and creates, renames, inspects or unlinks them
 * there, keeping no state between calls. IsDataFileName guards StoredDataFilePath and
 * DeleteDataFile; the other functions take a name as given, since transient names must pass too,
 * so a caller holding a name from a row checks it first. RowNamesFile asks the database instead of
 * the folder, and RecordedNotInPlace combines its answer with a size.
 */
#include "DataFiles.h"

#include "core/Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FilesByBytes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool IsDataFileName(const QString &name)
{
    // Blanks inside a name pass ("a b.pdf"), at its ends not. The empty suffix in the list below
    // refuses the database file itself.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\') ||
        name.startsWith(u' ') || name.endsWith(u' ') || name.startsWith(kTransientPrefix))
        return false;
    // Removing the journal of an open database would lose its last commits.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (name.compare(kDatabaseFileName + suffix, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QString StoredDataFilePath(const QString &name) { return IsDataFileName(name) ? DataFolder() + name : QString(); }

void DeleteDataFile(const QString &name)
{
    if (IsDataFileName(name))
        RemoveFromDataFolder(name);
}

bool RenameInDataFolder(const QString &from, const QString &to, NameSync sync, int openFolder)
{
    const bool renamed =
        openFolder >= 0
            ? ::renameat(openFolder, FileNameBytes(from).constData(), openFolder, FileNameBytes(to).constData()) == 0
            : ::rename(DataFilePathBytes(from).constData(), DataFilePathBytes(to).constData()) == 0;
    // No sync follows a failed rename, so errno still holds the rename's own failure.
    if (renamed && sync == NameSync::Now)
        SyncFolderNames(DataFolder());
    return renamed;
}

void RemoveFromDataFolder(const QString &name)
{
    // IncomingDataFile's destructor passes names that may be empty; the path would then be the
    // folder's own.
    if (!name.isEmpty())
        ::unlink(DataFilePathBytes(name).constData());
}

bool DataFileExists(const QString &name)
{
    // A link of that name, even a dangling one, blocks the exclusive create as well.
    return DataFileStatus(name).has_value();
}

std::optional<struct stat> DataFileStatus(const QString &name) { return StatusOf(DataFolder() + name, Links::AsThemselves); }

// Inode numbers are unique only within one file system, hence the device too.
bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool RowNamesFile(Connection &connection, const QString &name, std::optional<qint64> size)
{
    const QVariant literal = SqlBound(name, SqlKind::Text);
    // Without a size DelDoc counts as well; a name found only there gives false once a size is
    // asked for.
    if (!size)
        return !connection
                    .RunPrepared(QStringLiteral("SELECT 1 FROM Document WHERE FileName=? COLLATE BINARY "
                                                "UNION ALL SELECT 1 FROM DelDoc WHERE FileName=? COLLATE BINARY "
                                                "UNION ALL SELECT 1 FROM OnHold WHERE FileName=? COLLATE BINARY"),
                                 {literal, literal, literal})
                    .isNull();
    return !connection
                .RunPrepared(QStringLiteral("SELECT 1 FROM Document WHERE FileName=? COLLATE BINARY AND FileSize=? "
                                            "UNION ALL SELECT 1 FROM OnHold WHERE FileName=? COLLATE BINARY AND FileSize=?"),
                             {literal, *size, literal, *size})
                .isNull();
}

bool RecordedNotInPlace(Connection &connection, const QString &name, qint64 versionSize, qint64 sizeInPlace)
{
    // With 500 against 300 in place, a row recording 500 gives true; equal sizes give false
    // without a query.
    return versionSize != sizeInPlace && RowNamesFile(connection, name, versionSize);
}

QByteArray DataFilePathBytes(const QString &name) { return FileNameBytes(DataFolder() + name); }

void CreateNewDataFile(const QString &name, mode_t mode)
{
    // The umask still narrows `mode`. The empty file left behind holds the name for its later
    // writer.
    const int fd = ::open(DataFilePathBytes(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        throw errno == EEXIST ? DbError(ErrorNumber::FileExists, QStringLiteral("%1 already exists.").arg(name))
                              : SystemFailure(errno);
    ::close(fd);
}

void SyncDataFolderNames()
{
    if (!SyncFolderNames(DataFolder()))
        throw SystemFailure(errno);
}

bool LinksUnsupported(int failure)
{
    // EMLINK means the file has reached its link limit; a move adds no link.
    return failure == EPERM || failure == EOPNOTSUPP || failure == EMLINK || failure == ENOSYS;
}
