#include "DataFileReplacement.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/Connection.h"
#include "platform/DurableFile.h"
#include "platform/FilesByBytes.h"

#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace {
bool SameVersion(const std::optional<struct stat> &a, const std::optional<struct stat> &b)
{
    if (!a || !b)
        return !a && !b;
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

// An old version as its step recorded it: the same file, unchanged, is the one the step
// kept. Renames (a removal's mark put back) leave all of these as they were.
QString Identity(const struct stat &status)
{
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(status.st_dev)
        .arg(status.st_ino)
        .arg(status.st_size)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec);
}

// The record of the steps whose commit holds; a database made by an earlier version of the
// programs gets it from its first writer that needs it.
void EnsureStepRecords(Connection &connection)
{
    connection.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ReplacedFile "
                                      "(FileName TEXT COLLATE BINARY PRIMARY KEY, Previous TEXT)"));
}

void RecordStep(Connection &connection, const QString &fileName, const struct stat &previous)
{
    EnsureStepRecords(connection);
    connection.RunPrepared(QStringLiteral("INSERT OR REPLACE INTO ReplacedFile (FileName, Previous) VALUES (?, ?)"),
                           {fileName, Identity(previous)});
}

// Whether the old version under its previous name is the one a committed step recorded. A
// record left by a step whose old version went already names another file.
bool StepCommitted(Connection &connection, const QString &fileName, const struct stat &previous)
{
    EnsureStepRecords(connection);
    return connection
               .RunPrepared(QStringLiteral("SELECT Previous FROM ReplacedFile WHERE FileName=? COLLATE BINARY"),
                            {fileName})
               .toString() == Identity(previous);
}

// The old version back in the file's place. Where both names are one file (the new version
// never took the place) only the previous name goes.
void PutBack(const QString &fileName) noexcept
{
    const QString previous = PreviousVersionOf(fileName);
    const auto old = DataFileStatus(previous);
    if (!old)
        return;
    const auto now = DataFileStatus(fileName);
    if (now && SameFile(*now, *old))
        RemoveFromDataFolder(previous);
    else
        RenameInDataFolder(previous, fileName, NameSync::Later);
}

// Settles one step by its record; true when a name of the data folder changed.
bool Settle(Connection &connection, const QString &fileName)
{
    const QString previous = PreviousVersionOf(fileName);
    const auto old = DataFileStatus(previous);
    if (!old)
        return false;
    if (StepCommitted(connection, fileName, *old)) {
        RemoveFromDataFolder(previous);
        connection.RunPrepared(QStringLiteral("DELETE FROM ReplacedFile WHERE FileName=? COLLATE BINARY"), {fileName});
    } else {
        PutBack(fileName);
    }
    return true;
}

// Keeps the file's old version under its previous name, on disk before the new version can
// take the file's place. Where links cannot be made the file moves there instead; an
// immutable file or a read-only folder refuses either.
void KeepPrevious(const QString &fileName)
{
    const QString previous = PreviousVersionOf(fileName);
    if (::link(DataFilePathBytes(fileName).constData(), DataFilePathBytes(previous).constData()) != 0) {
        const int failure = errno;
        if (!LinksUnsupported(failure) || !RenameInDataFolder(fileName, previous, NameSync::Later))
            throw CannotBeReplaced(fileName, LinksUnsupported(failure) ? errno : failure);
    }
    SyncDataFolderNames();
}
}

DataFileVersion::DataFileVersion(const QString &fileName) : fileName_(fileName), found_(DataFileStatus(fileName)) {}

DataFileVersion::DataFileVersion(const QString &fileName, std::optional<struct stat> found)
    : fileName_(fileName), found_(found)
{
}

void DataFileVersion::CheckUnchanged(Transaction &transaction) const
{
    SettleVersionStep(transaction, fileName_);
    const auto now = DataFileStatus(fileName_);
    if (!now)
        throw DbError(ErrorNumber::FileNotFound,
                      QStringLiteral("%1 is no longer in the data folder: another program removed it.").arg(fileName_));
    if (!SameVersion(found_, now))
        throw Changed(fileName_);
}

void SettleVersionStep(Transaction &transaction, const QString &fileName)
{
    if (Settle(transaction.Database(), fileName))
        transaction.NamesChangedIn(DataFolder());
}

void SettleEveryVersionStep(Connection &connection, const QStringList &previousVersions)
{
    if (previousVersions.isEmpty())
        return;
    Transaction transaction(connection, Transaction::Durability::Durable);
    EnsureStepRecords(connection);
    for (const QString &previous : previousVersions) {
        const QString fileName = ParseTransientName(previous).file;
        if (IsDataFileName(fileName))
            Settle(connection, fileName);
    }
    // No old version is left: every record has done its work.
    connection.Execute(QStringLiteral("DELETE FROM ReplacedFile"));
    transaction.NamesChangedIn(DataFolder());
    transaction.Commit();
}

DataFileReplacement::DataFileReplacement(const DataFileVersion &found,
                                         const std::function<void(const QString &path)> &write)
    : found_(found)
{
    const QString &fileName = found_.FileName();
    if (!IsDataFileName(fileName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(fileName));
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
    if (!SyncFile(Path()))
        throw SystemFailure(errno);
    return PlainFileSize(Path());
}

void DataFileReplacement::PutInPlace(Transaction &transaction)
{
    transaction.RequireDurable();
    ending_ = transaction.EndingWatch();
    connection_ = &transaction.Database();
    const QString &fileName = found_.FileName();
    found_.CheckUnchanged(transaction);
    transaction.UndoOnRollback([fileName] { PutBack(fileName); });
    KeepPrevious(fileName);
    if (!RenameInDataFolder(staged_, fileName, NameSync::Later))
        throw CannotBeReplaced(fileName, errno);
    transaction.NamesChangedIn(DataFolder());
    const auto previous = DataFileStatus(PreviousVersionOf(fileName));
    placed_ = DataFileStatus(fileName);
    if (!previous || !placed_)
        throw SystemFailure(errno);
    RecordStep(transaction.Database(), fileName, *previous);
}

DataFileVersion DataFileReplacement::InPlace() const { return DataFileVersion(found_.FileName(), placed_); }
