#include "Restore.h"

#include "Backup.h"
#include "DatabaseCheck.h"
#include "RestoreFolders.h"
#include "StartupRecovery.h"
#include "core/datafolder/FileCopy.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderListing.h"
#include "platform/FolderSwap.h"
#include "platform/MsgBox.h"
#include "platform/Termination.h"
#include "platform/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// Every entry checked before any is extracted: one bad entry refuses the whole archive, and
// so does an archive without the database, which could give no filing back.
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
    if (!seen.contains(FileNameBytes(kDatabaseFileName)))
        Refuse(QStringLiteral("The archive holds no database (%1).").arg(kDatabaseFileName));
}

QString ShownSize(std::uint64_t bytes)
{
    return QLocale::c().formattedDataSize(qint64(std::min<std::uint64_t>(bytes, std::numeric_limits<qint64>::max())));
}

// What the archive unpacks must fit on the disk before the first file is unpacked: an
// archive that claims more than the disk holds would otherwise fill it first. Refused in
// words of its own: the archive may be a good one.
class NoRoomForArchive : public DbError {
public:
    using DbError::DbError;
};

// Refuses to unpack `bytes` into `folder` when its disk has less room.
void CheckRoom(const QString &folder, std::uint64_t bytes)
{
    struct statvfs disk {};
    if (::statvfs(FileNameBytes(folder).constData(), &disk) != 0)
        Refuse(QStringLiteral("Cannot read the free space of %1: %2").arg(ShownFileName(folder), SystemErrorText(errno)));
    const std::uint64_t room = std::uint64_t(disk.f_bavail) * disk.f_frsize;
    if (bytes > room)
        throw NoRoomForArchive(ErrorNumber::FileIo,
                               QStringLiteral("Not enough space on the disk: the archive needs %1 in %2, which has "
                                              "%3 free.")
                                   .arg(ShownSize(bytes), ShownFileName(folder), ShownSize(room)));
}

// The database's files as an archive may hold them: the database, and the journal files
// beside it in a data folder zipped by hand while a program had it open.
bool IsDatabaseFile(const QByteArray &name)
{
    const QByteArray database = FileNameBytes(kDatabaseFileName);
    return name == database || name == database + "-wal" || name == database + "-shm";
}

// An archive that a restore takes, known before anything of the data is touched: its
// entries checked, room for them beside the data, and its database unpacked into a
// temporary folder of its own (reading every byte of that entry; room for it there too),
// where it must open with the key, hold the filing's tables and pass SQLite's quick check,
// its journal folded in. What only unpacking the documents can tell (their bytes against
// their sizes and CRCs) is left to the restore. Throws DbError (NoRoomForArchive when a
// disk is too small).
class CheckedArchive {
public:
    explicit CheckedArchive(const QString &path) : archive_(path)
    {
        CheckEntries(archive_);
        // Where the data cannot be located, the restore is refused before it unpacks anything.
        if (const QString data = LocateData().folder; !data.isEmpty())
            CheckRoom(QFileInfo(data).path(), archive_.DeclaredSize());
        if (!unpacked_.isValid())
            Refuse(QStringLiteral("Cannot make a temporary folder: %1").arg(unpacked_.errorString()));
        CheckRoom(unpacked_.path(),
                  archive_.DeclaredSize([](const ZipReader::Entry &entry) { return IsDatabaseFile(entry.name); }));
        Extract(Entries::DatabaseFiles, unpacked_.path());
        CheckDatabaseFile(unpacked_.filePath(kDatabaseFileName));
    }

    // Into the empty folder `stage`: the checked database (moved, without the journal files
    // it was checked with, which would belong to no connection of the new data folder), then
    // every document.
    void UnpackInto(const QString &stage)
    {
        const QString database = unpacked_.filePath(kDatabaseFileName);
        const QString staged = stage + u'/' + kDatabaseFileName;
        if (::rename(FileNameBytes(database).constData(), FileNameBytes(staged).constData()) != 0) {
            if (errno != EXDEV)
                Refuse(QStringLiteral("Cannot move the checked database: %1").arg(SystemErrorText(errno)));
            CopyToNewFile(database, staged);
        }
        Extract(Entries::Others, stage);
    }

private:
    enum class Entries { DatabaseFiles, Others };
    void Extract(Entries which, const QString &folder) const
    {
        for (std::size_t index = 0; index < archive_.Entries().size(); ++index) {
            const QByteArray &name = archive_.Entries()[index].name;
            if (IsDatabaseFile(name) == (which == Entries::DatabaseFiles))
                archive_.Extract(index, folder + u'/' + FileNameFromBytes(name));
        }
    }

    ZipReader archive_;
    QTemporaryDir unpacked_;
};

// The new data folder keeps the old one's permissions.
void KeepPermissionsOfData(const QString &stage)
{
    if (const auto data = StatusOf(LocateData().folder, Links::Follow))
        ::chmod(FileNameBytes(stage).constData(), data->st_mode & 07777);
}

// On disk before it is marked ready and the old data may go: each file the staging folder
// holds (the database as its check left it), then their names.
void SyncStagedFiles(const QString &stage)
{
    QStringList unpacked;
    bool synced = ReadFolder(stage, &unpacked, nullptr);
    for (QString &name : unpacked)
        name = stage + u'/' + name;
    synced = synced && SyncFiles(unpacked) && SyncFolderNames(stage);
    if (!synced)
        Refuse(QStringLiteral("Cannot write the unpacked files to the disk: %1").arg(SystemErrorText(errno)));
}

// The checked archive unpacked into a new staging folder, on disk and marked ready; throws
// DbError. The archive goes with this step, and so its temporary folder, before the program
// may end.
void StageArchive(std::unique_ptr<CheckedArchive> archive)
{
    const QString stage = RestoreStagingFolder();
    MakeStagingFolder();
    KeepPermissionsOfData(stage);
    archive->UnpackInto(stage);
    SyncStagedFiles(stage);
    MarkStagingFolderReady();
}

// Why a restore cannot replace the data where it lives; empty when it can. Asked before
// anything is made.
QString PlaceRefusal()
{
    const DataPlace place = LocateData();
    if (place.folder.isEmpty())
        return place.problem;
    const QString shown = ShownFileName(place.folder);
    const auto data = StatusOf(place.folder, Links::AsThemselves);
    if (!data)
        return QStringLiteral("The data folder %1 cannot be reached: %2").arg(shown, SystemErrorText(errno));
    if (!S_ISDIR(data->st_mode))
        return QStringLiteral("The data folder %1 is no folder: a restore cannot replace it.").arg(shown);
    // The staged data is swapped in by renames, which cannot take the top folder of a file
    // system.
    const auto parent = StatusOf(QFileInfo(place.folder).path(), Links::Follow);
    if (parent && parent->st_dev != data->st_dev)
        return QStringLiteral("The data folder %1 is the top folder of a disk: a restore can only replace a folder "
                              "inside one. Please keep the data in a folder on that disk, and let the data folder be "
                              "a link to that folder.")
            .arg(shown);
    for (const QString &name : {RestoreStagingFolder(), RestoreAsideFolder()}) {
        if (StatusOf(name, Links::AsThemselves))
            return QStringLiteral("The restore needs the name %1, which is taken. Please move or rename what has "
                                  "that name, and try again.")
                .arg(ShownFileName(name));
    }
    return QString();
}

// The staged folder in place of the data folder and the database opened on it; 0, or the
// error number with the old data swapped back where that could be done.
int SwapInStagedData()
{
    const QString data = LocateData().folder;
    gcnDB.Close();
    const int failure = SwapFolders(data, RestoreStagingFolder(), RestoreAsideFolder());
    if (failure != 0)
        return failure;
    // The exchange on disk before the old data's files go: a power cut must not give the data
    // folder's name back to a folder whose files are already removed.
    if (!SyncFolderNames(QFileInfo(data).path())) {
        const int unsynced = errno;
        SwapFolders(data, RestoreStagingFolder(), RestoreAsideFolder());
        return unsynced;
    }
    try {
        ConnectDatabase(gcnDB);
        return 0;
    } catch (const DbError &error) {
        gcnDB.Close();
        SwapFolders(data, RestoreStagingFolder(), RestoreAsideFolder());
        return error.number;
    }
}

// Whether `path` names an archive file; when not, the user is told why.
bool NamesAnArchive(const QString &path)
{
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("Invalid path. Please try again."), MsgIcon::Information);
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        MsgBox(MissingArchiveText(path), MsgIcon::Information);
        return false;
    }
    return true;
}

// The archive at `path` checked for a restore; nothing, the user told why, when it cannot be
// restored.
std::unique_ptr<CheckedArchive> CheckedForRestore(const QString &path)
{
    try {
        return std::make_unique<CheckedArchive>(path);
    } catch (const NoRoomForArchive &error) {
        MsgBox(QStringLiteral("File: ") + path +
                   QStringLiteral(" does not fit on the disk. Please make room and try again.\n") +
                   error.description,
               MsgIcon::Information);
    } catch (const DbError &error) {
        MsgBox(QStringLiteral("File: ") + path + QStringLiteral(" is no backup archive. Please try again.\n") +
                   error.description,
               MsgIcon::Information);
    }
    return nullptr;
}

// The question before a restore: the archive named with the date it was written, by which
// the user knows the backup.
QString ReplaceQuestion(const QString &path)
{
    const QString written = QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return QStringLiteral("Replace all cabinets, drawers, folders and documents with those of the backup %1 of "
                          "%2?\nEverything filed or changed since that backup will be lost.")
        .arg(QDir::toNativeSeparators(path), written);
}

QString FinishedText(const QStringList &kept)
{
    const QString finished = QStringLiteral("Successfully retrieved the databased. Software will be closed now.");
    if (kept.isEmpty())
        return finished;
    QStringList shown;
    for (const QString &folder : kept)
        shown << ShownFileName(folder);
    return finished + QStringLiteral("\nFiles of the old data that could not be put back are kept in %1.")
                          .arg(shown.join(QStringLiteral(" and ")));
}

[[noreturn]] void EndFailedRestore(const DbError &error)
{
    MsgBox(QStringLiteral("Failed to retrieve the backup database. Software aborts.\n") + error.description,
           MsgIcon::Critical);
    EndProgram(EndStatus::Failed);
}

// Restores the checked archive, as RestoreDatabase tells.
RestoreOutcome RestoreArchive(std::unique_ptr<CheckedArchive> archive)
{
    const ExclusiveDataUse lock;
    if (!HasDataFolderToItself(lock))
        return RestoreOutcome::Stopped;

    // What a restore cut short, or any program killed beside this one, left, when no start
    // has repaired it since: the old data's files are judged while its rows can tell.
    try {
        RepairDataFolder();
    } catch (const DbError &) {
        // A database that cannot be read is what a restore replaces.
    }
    if (const QString refusal = PlaceRefusal(); !refusal.isEmpty()) {
        MsgBox(refusal, MsgIcon::Information);
        return RestoreOutcome::Stopped;
    }
    try {
        StageArchive(std::move(archive));
    } catch (const DbError &error) {
        // Undone as the next start undoes it: the staging folder goes, then its records.
        RecoverInterruptedRestore();
        EndFailedRestore(error);
    }

    if (const int failure = SwapInStagedData()) {
        // With the old data back, the staging folder holds the archive's data again and goes.
        // When even the swap back failed, the old data is put back as the start puts it back
        // (tried now, and at the next start when it fails now too).
        RecoverInterruptedRestore();
        OpenDatabase();
        ReportError(failure, QStringLiteral("Failed to retrieve the database."));
        return RestoreOutcome::SwapFailed;
    }
    // The staging folder's name now holds the old data.
    const QStringList kept = CarryOverFromOldData(RestoreStagingFolder());
    ForgetFinishedRestore();
    // The only place that names a kept folder waits until it has been read.
    if (kept.isEmpty())
        ShowMessage(FinishedText(kept));
    else
        MsgBox(FinishedText(kept), MsgIcon::Exclamation);
    EndProgram(EndStatus::Finished);
}
}

QString MissingArchiveText(const QString &path)
{
    return QStringLiteral("File: ") + path + QStringLiteral(" doesnot exists. Please try again.");
}

RestoreOutcome RestoreDatabaseWhenAgreed(const QString &path)
{
    // What refuses the restore whatever the answer is told before the question.
    if (!NamesAnArchive(path) || !DataFolderIsFree())
        return RestoreOutcome::Stopped;
    std::unique_ptr<CheckedArchive> archive = CheckedForRestore(path);
    if (!archive || MsgBox(ReplaceQuestion(path), MsgIcon::Question, MsgButtons::YesNo, MsgResult::No,
                           QStringLiteral("Confirmation")) != MsgResult::Yes)
        return RestoreOutcome::Stopped;
    return RestoreArchive(std::move(archive));
}

RestoreOutcome RestoreDatabase(const QString &path)
{
    if (!NamesAnArchive(path))
        return RestoreOutcome::Stopped;
    std::unique_ptr<CheckedArchive> archive;
    try {
        archive = std::make_unique<CheckedArchive>(path);
    } catch (const DbError &error) {
        EndFailedRestore(error);
    }
    return RestoreArchive(std::move(archive));
}
