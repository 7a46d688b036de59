#include "Backup.h"

#include "DatabaseCheck.h"
#include "StartupRecovery.h"
#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/datafolder/RemovalMarks.h"
#include "platform/AppFolder.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Termination.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {
// Most of the data folder is compressed images and an encrypted database, which deflate
// cannot shrink; the fastest level still packs the plain files and costs the least time.
constexpr int kDeflateLevel = 1;

const QString kArchiveExtension = QStringLiteral(".vxb");

// Everything the connection holds goes into the database file, so the file alone is a
// whole copy; false when another connection kept the journal from being emptied.
bool CheckpointJournal()
{
    Recordset result;
    result.Open(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), gcnDB);
    return !result.Eof() && result.Field(0).toInt() == 0;
}

// The files a backup packs, by their full paths.
QStringList DataFolderFiles()
{
    QStringList files;
    for (const QFileInfo &entry : QDir(DataFolder()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (IsPackedByBackup(entry))
            files << entry.filePath();
    return files;
}

// A file that a row names and that is there, but not as a file the archive holds: still
// under a transient name (a repair that could not finish), or a link or folder in its place.
// A backup without it would say it kept what it did not, and a restore of it would lose it.
// Empty when there is none.
QString NamedFileNotPacked()
{
    Recordset names;
    names.Open(QStringLiteral("SELECT FileName FROM Document UNION ALL SELECT FileName FROM DelDoc "
                              "UNION ALL SELECT FileName FROM OnHold"),
               gcnDB, Recordset::CursorType::ForwardOnly);
    for (; !names.Eof(); names.MoveNext()) {
        const QString name = names.Field(0).toString();
        if (!IsDataFileName(name))
            continue;
        const QFileInfo file(DataFolder() + name);
        const bool there = file.exists() || file.isSymLink();
        if (there ? !IsPackedByBackup(file) : IsMarkedForRemoval(name))
            return name;
    }
    return QString();
}

// Repair, check, checkpoint, close, check the database, pack; the cause when no complete
// archive was made. A database that fails the check a restore would make is not packed: its
// archive would replace a good one with one that no restore accepts. The connection stays
// closed.
std::optional<QString> PackDataFolder(const QString &path)
{
    std::optional<QString> failure;
    try {
        // What a program killed beside this one left is put right while the data is ours.
        RepairDataFolder();
        if (const QString missing = NamedFileNotPacked(); !missing.isEmpty())
            failure = QStringLiteral("%1 is named by the filing but cannot be packed.").arg(missing);
        else if (!CheckpointJournal())
            failure = QStringLiteral("The database's journal could not be emptied.");
        if (!failure) {
            gcnDB.Close();
            CheckDatabaseFile(DatabasePath());
            WriteZipArchive(path, DataFolderFiles(), kDeflateLevel);
        }
    } catch (const DbError &error) {
        failure = error.description;
    }
    gcnDB.Close();
    return failure;
}
}

bool IsPackedByBackup(const QFileInfo &entry)
{
    return entry.isFile() && !entry.isSymLink() && !entry.fileName().startsWith(u'.');
}

bool HasDataFolderToItself(const ExclusiveDataUse &use)
{
    switch (use.Refusal()) {
    case DataLockRefusal::None:
        return true;
    case DataLockRefusal::Unopenable:
        MsgBox(use.OpenErrorText(), MsgIcon::Critical);
        return false;
    case DataLockRefusal::Kelpra:
        MsgBox(QStringLiteral("Kelpra is using the data folder. Please close Kelpra and try again."),
               MsgIcon::Information);
        return false;
    default:
        MsgBox(QStringLiteral("Another Vobix is using the data folder. Please close it and try again."),
               MsgIcon::Information);
        return false;
    }
}

bool DataFolderIsFree()
{
    const ExclusiveDataUse probe;
    return HasDataFolderToItself(probe);
}

QString DefaultBackupPath() { return AppFolder() + QStringLiteral("/VobixBU") + kArchiveExtension; }

QString WithArchiveExtension(const QString &path)
{
    return path.endsWith(kArchiveExtension, Qt::CaseInsensitive) ? path : path + kArchiveExtension;
}

BackupOutcome BackupDatabase(QString &path, const std::function<void()> &refresh)
{
    path = WithArchiveExtension(path);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) {
        MsgBox(QStringLiteral("Invalid path. Please try again."), MsgIcon::Information);
        return BackupOutcome::Stopped;
    }
    if (!QFileInfo(slash == 0 ? QStringLiteral("/") : path.left(slash)).isDir()) {
        MsgBox(QStringLiteral("Path doesn't exist. Please try again"), MsgIcon::Information);
        return BackupOutcome::Stopped;
    }
    if (!DataFolderIsFree())
        return BackupOutcome::Stopped;
    // Nothing is deleted here: the new archive replaces the old one only once it is whole.
    if (QFileInfo::exists(path) &&
        MsgBox(QStringLiteral("File: ") + path + QStringLiteral(" already exists. Do you want to overwrite it?"),
               MsgIcon::Question, MsgButtons::YesNo, MsgResult::No, QStringLiteral("Confirmation")) != MsgResult::Yes)
        return BackupOutcome::Stopped;
    // Taken again for the backup: a program may have started while the user answered.
    const ExclusiveDataUse lock;
    if (!HasDataFolderToItself(lock))
        return BackupOutcome::Stopped;

    // Told before the database opens again: a damaged one ends the program as it opens, and
    // the user should know by then that the earlier archive was kept.
    const std::optional<QString> failure = PackDataFolder(path);
    if (!failure)
        MsgBox(QStringLiteral("Backup operation successful."), MsgIcon::Information);
    else
        MsgBox(QStringLiteral("Failed to backup the data.\n") + *failure, MsgIcon::Critical);
    OpenDatabase();
    if (failure)
        return BackupOutcome::Failed;
    try {
        gcnDB.Execute(QStringLiteral("UPDATE SelectedKey SET UsedCount=0"));
        if (refresh)
            refresh();
    } catch (const std::exception &) {
        // The archive is complete and reported so: it stays.
        MsgBox(QStringLiteral("Failed to backup the data. The system will shutdown."), MsgIcon::Critical);
        EndProgram(EndStatus::Failed);
    }
    return BackupOutcome::Succeeded;
}
