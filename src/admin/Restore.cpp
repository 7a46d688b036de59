#include "Restore.h"

#include "Backup.h"
#include "DatabaseCheck.h"
#include "RestoreFolders.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "platform/AppFolder.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"
#include "platform/FolderSwap.h"
#include "platform/MsgBox.h"
#include "platform/Termination.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void Refuse(const QString &why) { throw DbError(ErrorNumber::FileIo, why); }

// Whether an entry's name is a plain file name that extracts directly into the data
// folder: not empty, no folder part ("/" or "\"), not "." or "..".
bool IsPlainEntryName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains('\0');
}

// Every entry checked before any is extracted: one bad entry refuses the whole archive.
void CheckEntries(const ZipReader &archive)
{
    QSet<QByteArray> seen;
    for (const ZipReader::Entry &entry : archive.Entries()) {
        if (!IsPlainEntryName(entry.name) || !entry.plainFile)
            Refuse(QStringLiteral("The archive holds an entry that is no plain file name."));
        if (seen.contains(entry.name))
            Refuse(QStringLiteral("The archive holds a name twice."));
        seen.insert(entry.name);
    }
}

// The staged database as the program will open it; its own journal folded in and gone.
void ValidateStagedDatabase(const QString &stage)
{
    const QString database = stage + u'/' + kDatabaseFileName;
    CheckDatabaseFile(database);
    // Files left beside the database would belong to no connection of the new data folder.
    QFile::remove(database + QStringLiteral("-wal"));
    QFile::remove(database + QStringLiteral("-shm"));
}

// The archive checked, extracted into a new staging folder and validated; throws DbError.
void StageArchive(const QString &path, const QString &stage)
{
    const ZipReader archive(path);
    CheckEntries(archive);
    if (!QDir().mkdir(stage))
        Refuse(QStringLiteral("Cannot create the staging folder."));
    // The new data folder keeps the old one's permissions.
    struct stat data {};
    if (::stat(QFile::encodeName(DataFolderPath()).constData(), &data) == 0)
        ::chmod(QFile::encodeName(stage).constData(), data.st_mode & 07777);
    for (std::size_t index = 0; index < archive.Entries().size(); ++index)
        archive.Extract(index, stage + u'/' + QFile::decodeName(archive.Entries()[index].name));
    ValidateStagedDatabase(stage);
    // On disk before it is marked ready and the old data may go.
    const int fd = ::open(QFile::encodeName(stage).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    MarkStagingFolderReady();
}

// The staged folder in place of the data folder and the database opened on it; 0, or the
// error number with the old data back in place (`oldDataInPlace` false only when even the
// swap back failed).
int SwapInStagedData(bool &oldDataInPlace)
{
    oldDataInPlace = true;
    gcnDB.Close();
    const int failure = SwapFolders(DataFolderPath(), RestoreStagingFolder(), RestoreAsideFolder());
    if (failure != 0)
        return failure;
    try {
        ConnectDatabase(gcnDB);
        return 0;
    } catch (const DbError &error) {
        gcnDB.Close();
        oldDataInPlace = SwapFolders(DataFolderPath(), RestoreStagingFolder(), RestoreAsideFolder()) == 0;
        return error.number;
    }
}
}

QString MissingArchiveText(const QString &path)
{
    return QStringLiteral("File: ") + path + QStringLiteral(" doesnot exists. Please try again.");
}

RestoreOutcome RestoreDatabase(const QString &path)
{
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("Invalid path. Please try again."), MsgIcon::Information);
        return RestoreOutcome::Stopped;
    }
    if (!QFileInfo(path).isFile()) {
        MsgBox(MissingArchiveText(path), MsgIcon::Information);
        return RestoreOutcome::Stopped;
    }
    const ExclusiveDataUse lock;
    if (!HasDataFolderToItself(lock))
        return RestoreOutcome::Stopped;

    // What a restore cut short left, when no start has cleared it since.
    RecoverInterruptedRestore();
    const QString stage = RestoreStagingFolder();
    try {
        StageArchive(path, stage);
    } catch (const DbError &) {
        DiscardStagingFolder();
        MsgBox(QStringLiteral("Failed to retrieve the backup database. Software aborts."), MsgIcon::Critical);
        EndProgram(EndStatus::Failed);
    }

    bool oldDataInPlace = true;
    if (const int failure = SwapInStagedData(oldDataInPlace)) {
        // The staging folder holds the archive's data again, and goes. When even the swap
        // back failed it holds the old data: the start's recovery puts it back (tried now,
        // and at the next start when it fails now too).
        if (oldDataInPlace)
            DiscardStagingFolder();
        else
            RecoverInterruptedRestore();
        OpenDatabase();
        ReportError(failure, QStringLiteral("Failed to retrieve the database."));
        return RestoreOutcome::SwapFailed;
    }
    // The staging folder's name now holds the old data.
    CarryOverFromOldData(stage);
    RemoveReadyMark();
    ShowMessage(QStringLiteral("Successfully retrieved the databased. Software will be closed now."));
    EndProgram(EndStatus::Finished);
}
