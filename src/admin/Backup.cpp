#include "Backup.h"

#include "DatabaseCheck.h"
#include "core/Database.h"
#include "platform/AppFolder.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Termination.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFileInfo>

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

// Checkpoint, close, check, pack; false when no complete archive was made. A database that
// fails the check a restore would make is not packed: its archive would replace a good one
// with one that no restore accepts. The connection stays closed.
bool PackDataFolder(const QString &path)
{
    bool packed = false;
    try {
        if (CheckpointJournal()) {
            gcnDB.Close();
            CheckDatabaseFile(DatabasePath());
            WriteZipArchive(path, DataFolderFiles(), kDeflateLevel);
            packed = true;
        }
    } catch (const DbError &) {
        // Reported below as the failed backup it is.
    }
    gcnDB.Close();
    return packed;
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

QString DefaultBackupPath() { return AppFolder() + QStringLiteral("/VobixBU") + kArchiveExtension; }

QString WithArchiveExtension(const QString &path)
{
    return path.endsWith(kArchiveExtension, Qt::CaseInsensitive) ? path : path + kArchiveExtension;
}

BackupOutcome BackupDatabase(QString &path, const std::function<void()> &refresh)
{
    path = WithArchiveExtension(path);
    // Nothing is deleted here: the new archive replaces the old one only once it is whole.
    if (QFileInfo::exists(path) &&
        MsgBox(QStringLiteral("File: ") + path + QStringLiteral(" already exists. Do you want to overwrite it?"),
               MsgIcon::Question, MsgButtons::YesNo, MsgResult::No, QStringLiteral("Confirmation")) != MsgResult::Yes)
        return BackupOutcome::Stopped;
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) {
        MsgBox(QStringLiteral("Invalid path. Please try again."), MsgIcon::Information);
        return BackupOutcome::Stopped;
    }
    if (!QFileInfo(slash == 0 ? QStringLiteral("/") : path.left(slash)).isDir()) {
        MsgBox(QStringLiteral("Path doesn't exist. Please try again"), MsgIcon::Information);
        return BackupOutcome::Stopped;
    }
    const ExclusiveDataUse lock;
    if (!HasDataFolderToItself(lock))
        return BackupOutcome::Stopped;

    // Told before the database opens again: a damaged one ends the program as it opens, and
    // the user should know by then that the earlier archive was kept.
    const bool packed = PackDataFolder(path);
    if (packed)
        MsgBox(QStringLiteral("Backup operation successful."), MsgIcon::Information);
    else
        MsgBox(QStringLiteral("Failed to backup the data."), MsgIcon::Critical);
    OpenDatabase();
    if (!packed)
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
