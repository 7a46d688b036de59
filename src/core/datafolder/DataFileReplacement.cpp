/*
 * Swaps a data file for a new version without losing a change that another program made meanwhile.
 * A writer notes the file's status, fills and syncs a staged file, then puts it in place inside a
 * durable transaction, which first compares the status again. The destructor clears up: the staged
 * file if it was never placed, or the kept old version after a commit.
 */
#include "DataFileReplacement.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "VersionSteps.h"
#include "platform/AppFolder.h"
#include "platform/Connection.h"
#include "platform/DurableFile.h"
#include "platform/FilesByBytes.h"

#include <cerrno>
#include <chrono>

namespace {
// Within one run, where a file keeps its device and inode: the version loaded is the one a
// save finds only if it is the same file, unchanged. Never stored, since a remount or a copy
// of the folder changes device and inode numbers (VersionSteps.h).
bool SameVersion(const std::optional<struct stat> &a, const std::optional<struct stat> &b)
{
    // Two missing files match; a file that has appeared or gone since does not.
    if (!a || !b)
        return !a && !b;
    // Device and inode show a file replaced by a rename; size and time, to the nanosecond, show
    // one rewritten in place.
    return a->st_dev == b->st_dev && a->st_ino == b->st_ino && a->st_size == b->st_size &&
           a->st_mtim.tv_sec == b->st_mtim.tv_sec && a->st_mtim.tv_nsec == b->st_mtim.tv_nsec;
}

DbError Changed(const QString &fileName)
{
    return DbError(ErrorNumber::FileIo,
                   QStringLiteral("%1 was changed by another program since it was read here.").arg(fileName));
}

DbError CannotBeReplaced(const QString &fileName, int failure)
{
    return DbError(ErrorNumber::FileIo,
                   QStringLiteral("%1 cannot be replaced (%2).").arg(fileName, SystemErrorText(failure)));
}

}

DataFileVersion::DataFileVersion(const QString &fileName) : fileName_(fileName), found_(DataFileStatus(fileName)) {}

DataFileVersion::DataFileVersion(const QString &fileName, std::optional<struct stat> found)
    : fileName_(fileName), found_(found)
{
}

void DataFileVersion::CheckUnchanged(Transaction &transaction) const
{
    // Settling comes before the look at the file, since it may put an older version back under
    // this name.
    SettleVersionStep(transaction, fileName_);
    const auto now = DataFileStatus(fileName_);
    if (!now)
        throw DbError(ErrorNumber::FileNotFound,
                      QStringLiteral("%1 is no longer in the data folder: another program removed it.").arg(fileName_));
    if (!SameVersion(found_, now))
        throw Changed(fileName_);
}

DataFileReplacement::DataFileReplacement(const DataFileVersion &found,
                                         const std::function<void(const QString &path)> &write)
    : found_(found)
{
    const QString &fileName = found_.FileName();
    if (!IsDataFileName(fileName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(fileName));
    // Only the part after the last dot counts: "a.b.tif" gives ".tif", and a name without a dot
    // gives an empty extension.
    const QString extension = fileName.contains(u'.') ? u'.' + fileName.section(u'.', -1) : QString();
    const auto nameOf = [&extension](const QString &id) { return StagingName(id, extension); };
    const QString id = UnderFreeTransientId(
        [&write](const QString &staged) {
            if (write)
                write(DataFolder() + staged);
            else
                CreateNewDataFile(staged, 0600);
        },
        nameOf);
    // The id handed back is the one the file was made under, so the same function gives its name
    // again.
    staged_ = nameOf(id);
}

DataFileReplacement::~DataFileReplacement()
{
    if (!placed_) {
        RemoveFromDataFolder(staged_);
        return;
    }
    // Rolled back, the transaction put the old version back itself.
    if (!ending_ || *ending_ == Transaction::Ending::RolledBack || connection_->InTransaction())
        return;
    try {
        // The wait for the write lock is kept to 200 ms, as this runs in a destructor that would
        // otherwise hold up its caller.
        const BriefWriteWait atOnce(*connection_, std::chrono::milliseconds(200));
        Transaction transaction(*connection_);
        SettleVersionStep(transaction, found_.FileName());
        transaction.Commit();
    } catch (...) {
        // The old version stays for the next writer of the file or the next repair.
    }
}

QString DataFileReplacement::Path() const { return DataFolder() + staged_; }

qint64 DataFileReplacement::Synced() const
{
    // The sync comes before PutInPlace, so that a committed row does not name a file whose bytes a
    // power cut could still lose.
    if (!SyncFile(Path()))
        throw SystemFailure(errno);
    return PlainFileSize(Path());
}

void DataFileReplacement::PutInPlace(Transaction &transaction)
{
    transaction.RequireDurable();
    // The shared ending can still be read in the destructor, after the transaction object itself
    // has gone.
    ending_ = transaction.EndingWatch();
    connection_ = &transaction.Database();
    const QString &fileName = found_.FileName();
    found_.CheckUnchanged(transaction);
    const QString stepId = NewTransientId();
    // Registered before the step's first change on disk, so that a failure in any line below is
    // undone with the rollback.
    transaction.UndoOnRollback([fileName, stepId] { UndoVersionStep(fileName, stepId); });
    // The old version is kept only once the step has begun; if either call fails, the new file has
    // not yet taken the name.
    if (!BeginVersionStep(fileName, stepId) || !KeepVersion(fileName, stepId))
        throw CannotBeReplaced(fileName, errno);
    if (!RenameInDataFolder(staged_, fileName, NameSync::Later))
        throw CannotBeReplaced(fileName, errno);
    // The rename above left its sync for later; this has the transaction put the folder's names on
    // disk with its commit.
    transaction.NamesChangedIn(DataFolder());
    // Taken after the rename, this is the new file's own status, and having it tells the
    // destructor that no staged file is left.
    placed_ = DataFileStatus(fileName);
    if (!placed_)
        throw SystemFailure(errno);
    RecordVersionStep(transaction.Database(), fileName, stepId);
}

// Uses the status taken at the placing, not a fresh look, so that a change made by another program
// since then still shows at the next check.
DataFileVersion DataFileReplacement::InPlace() const { return DataFileVersion(found_.FileName(), placed_); }
