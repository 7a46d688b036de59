#include "VersionSteps.h"

#include "DataFiles.h"
#include "RemovalMarks.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/Recordset.h"
#include "platform/Transaction.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A kept version, or a step's begun mark, that could not be removed or put back: it stays,
// and its record with it.
class StepStays : public DbError {
public:
    StepStays(const QString &text, const QString &file, int failure)
        : DbError(ErrorNumber::FileIo, text.arg(file, SystemErrorText(failure)))
    {
    }
};

StepStays CannotRemove(const QString &file, int failure)
{
    return StepStays(QStringLiteral("The earlier version of %1 that an unfinished save kept cannot be removed (%2)."),
                     file, failure);
}

StepStays CannotPutBack(const QString &file, int failure)
{
    return StepStays(QStringLiteral("The earlier version of %1 cannot be put back in its place (%2)."), file, failure);
}

// The id in `file`'s begun mark: nothing when there is no mark, an empty text when the mark
// holds no whole id (a power cut while it was written, before anything was kept). Throws
// DbError when the mark cannot be read.
std::optional<QString> BegunStepOf(const QString &file)
{
    const int fd = ::open(DataFilePathBytes(StepBegunName(file)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw SystemFailure(errno);
    }
    char bytes[32];
    ssize_t read = 0;
    do
        read = ::read(fd, bytes, sizeof bytes);
    while (read < 0 && errno == EINTR);
    const int failure = errno;
    ::close(fd);
    if (read < 0)
        throw SystemFailure(failure);
    const QString id = QString::fromLatin1(bytes, read);
    return IsTransientId(id) ? id : QString();
}

// True when the data folder's entry `name` is gone, or never was; errno set otherwise.
bool Removed(const QString &name) { return ::unlink(DataFilePathBytes(name).constData()) == 0 || errno == ENOENT; }

// The kept version back in `file`'s place; where both names are one file (the new version
// never took the place) only the kept name goes. True when done or nothing was kept; errno
// set otherwise.
bool PutBack(const QString &kept, const QString &file)
{
    const auto old = DataFileStatus(kept);
    if (!old)
        return errno == ENOENT;
    const auto now = DataFileStatus(file);
    if (now && SameFile(*now, *old))
        return Removed(kept);
    return RenameInDataFolder(kept, file, NameSync::Later);
}

// The connection, its database sure to hold the table of the records. Databases made by
// earlier versions of the programs lack it: the first step that needs it adds it, inside that
// step's write transaction, so that opening such a database writes nothing (it may be
// read-only, or another program may hold the write lock).
Connection &WithRecords(Connection &connection)
{
    connection.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ReplacedFile "
                                      "(FileName TEXT COLLATE BINARY PRIMARY KEY, Previous TEXT)"));
    return connection;
}

QString RecordOf(Connection &connection, const QString &file)
{
    return WithRecords(connection)
        .RunPrepared(QStringLiteral("SELECT Previous FROM ReplacedFile WHERE FileName=? COLLATE BINARY"), {file})
        .toString();
}

void ForgetRecord(Connection &connection, const QString &file)
{
    WithRecords(connection).RunPrepared(QStringLiteral("DELETE FROM ReplacedFile WHERE FileName=? COLLATE BINARY"), {file});
}

// Earlier versions recorded the kept version as "device:inode:size:seconds.nanoseconds".
bool IsLegacyRecord(const QString &record) { return record.count(u':') == 3; }

// The kept version `record` names for `file`.
QString RecordedKeptVersion(const QString &file, const QString &record)
{
    return IsLegacyRecord(record) ? LegacyKeptVersionName(file) : KeptVersionName(record, file);
}

enum class KeptVersionFate { Remove, PutBack };

// What settling a step does: its kept version removed or put back in the file's place, and
// whether its record goes, which only a committed step's does (a step that never committed
// may find another's record there).
struct StepFate {
    KeptVersionFate kept;
    bool recordGoes;
};

constexpr StepFate kCommitted{KeptVersionFate::Remove, true};

constexpr StepFate NotCommitted(KeptVersionFate kept) { return {kept, false}; }

// The old version of a step on `file` that never committed: back in its place while a row names
// the file, else it goes, as the document was purged meanwhile (it would be a file of no row).
KeptVersionFate UncommittedKeptVersionFate(Connection &connection, const QString &file)
{
    return RowNamesFile(connection, file) ? KeptVersionFate::PutBack : KeptVersionFate::Remove;
}

// Settles the step on `file` that kept `kept` (empty: nothing was kept) as `fate` says: its
// kept version first, then `mark` (empty for none), then its record. Throws StepStays at the
// first file step that fails; what follows it stays.
void Settle(Connection &connection, const QString &file, const QString &kept, const QString &mark, StepFate fate)
{
    if (!kept.isEmpty()) {
        if (fate.kept == KeptVersionFate::Remove) {
            if (!Removed(kept))
                throw CannotRemove(file, errno);
        } else if (!PutBack(kept, file)) {
            throw CannotPutBack(file, errno);
        }
    }
    if (!mark.isEmpty() && !Removed(mark))
        throw CannotRemove(file, errno);
    if (fate.recordGoes)
        ForgetRecord(connection, file);
}

// How the step that earlier versions left on `file`, its kept version `kept`, is settled; a
// kept version of a step that never committed meets `uncommitted`. A copy of the folder keeps
// names, contents and sizes, but not device, inode or time (`cp -r`, FAT, whole seconds): the
// record is the step's own where it names the kept version's size. One that outlived its kept
// version may name another of that size; so where the row holds the kept version's size and
// not the size of the file in place, the save never committed, and in any other doubt the
// version in place stays. Without a record of its own (their settle dropped it where the kept
// version could not be removed), the save committed where the row holds the size in place and
// not the kept version's.
StepFate LegacyStepFate(Connection &connection, const QString &file, const struct stat &kept,
                        KeptVersionFate uncommitted)
{
    const auto inPlace = DataFileStatus(file);
    const qint64 sizeInPlace = inPlace ? inPlace->st_size : -1;
    const QString record = RecordOf(connection, file);
    const bool ownRecord = IsLegacyRecord(record) && record.section(u':', 2, 2) == QString::number(kept.st_size);
    const bool committed = ownRecord ? !RecordedNotInPlace(connection, file, kept.st_size, sizeInPlace)
                                     : inPlace && RecordedNotInPlace(connection, file, sizeInPlace, kept.st_size);
    return committed ? kCommitted : NotCommitted(uncommitted);
}

// The kept version earlier versions left on `file`, if any. Throws StepStays when it cannot be
// looked at.
std::optional<struct stat> LegacyKeptVersionOf(const QString &file)
{
    const auto status = DataFileStatus(LegacyKeptVersionName(file));
    if (!status && errno != ENOENT)
        throw CannotRemove(file, errno);
    return status;
}

// The step on `file` whose id its begun mark holds.
struct BegunStep {
    // Empty where the mark holds no whole id: nothing was kept.
    QString kept;
    // The file's record holds the same id; a record of another id is an earlier step's.
    bool committed = false;
};

BegunStep BegunStepOn(Connection &connection, const QString &file, const QString &begunId)
{
    if (begunId.isEmpty())
        return {};
    return {KeptVersionName(begunId, file), RecordOf(connection, file) == begunId};
}

// The step left unfinished on `file`: the one its begun mark names, else the one earlier
// versions left (a writer settles that before it begins a step of its own).
struct LeftStep {
    std::optional<QString> begunId;
    std::optional<struct stat> legacyKept;
    bool Any() const { return begunId || legacyKept; }
};

// One look at `file`'s begun mark, and at the name earlier versions kept its old version under
// where there is none. Throws DbError (FileIo) when either cannot be looked at.
LeftStep LeftStepOn(const QString &file)
{
    const auto begunId = BegunStepOf(file);
    return {begunId, begunId ? std::nullopt : LegacyKeptVersionOf(file)};
}

// Inside `transaction`: settles `step`, left on `file`; the kept version of a step that never
// committed meets `uncommitted`.
void SettleLeftStep(Transaction &transaction, const QString &file, const LeftStep &step, KeptVersionFate uncommitted)
{
    transaction.NamesChangedIn(DataFolder());
    Connection &connection = transaction.Database();
    if (step.begunId) {
        const BegunStep begun = BegunStepOn(connection, file, *step.begunId);
        Settle(connection, file, begun.kept, StepBegunName(file),
               begun.committed ? kCommitted : NotCommitted(uncommitted));
    } else {
        Settle(connection, file, LegacyKeptVersionName(file), QString(),
               LegacyStepFate(connection, file, *step.legacyKept, uncommitted));
    }
}

// The repair's settle of one kept version of `leftover`'s name.
void SettleLeft(Connection &connection, const QString &leftover)
{
    const TransientName name = ParseTransientName(leftover);
    if (!IsDataFileName(name.file))
        return;
    const KeptVersionFate uncommitted = UncommittedKeptVersionFate(connection, name.file);
    StepFate fate = NotCommitted(uncommitted);
    if (name.kind == TransientKind::Kept) {
        if (RecordOf(connection, name.file) == name.id)
            fate = kCommitted;
    } else {
        const auto status = DataFileStatus(leftover);
        if (!status)
            return;
        fate = LegacyStepFate(connection, name.file, *status, uncommitted);
    }
    try {
        Settle(connection, name.file, leftover, QString(), fate);
    } catch (const StepStays &) {
        // The next repair tries again; the record stays with its kept version.
    }
}

// A begun mark goes once its step's kept version is gone.
void SettleBegunMark(const QString &mark)
{
    const QString file = ParseTransientName(mark).file;
    try {
        const auto begun = BegunStepOf(file);
        if (begun && !begun->isEmpty() && DataFileExists(KeptVersionName(*begun, file)))
            return;
    } catch (const DbError &) {
        return;
    }
    RemoveFromDataFolder(mark);
}

// Records whose kept version is gone decide nothing any more: a settle whose own transaction
// did not commit leaves one.
void ForgetRecordsOfNoKeptVersion(Connection &connection)
{
    QStringList decideNothing;
    Recordset records;
    records.Open(QStringLiteral("SELECT FileName, Previous FROM ReplacedFile"), WithRecords(connection),
                 Recordset::CursorType::ForwardOnly);
    for (; !records.Eof(); records.MoveNext()) {
        const QString file = records.Text(0);
        const QString kept = RecordedKeptVersion(file, records.Text(1));
        if (!DataFileExists(kept) && !IsMarkedForRemoval(kept))
            decideNothing << file;
    }
    records.Close();
    for (const QString &file : decideNothing)
        ForgetRecord(connection, file);
}
}

bool BeginVersionStep(const QString &file, const QString &stepId)
{
    return WriteFileDurably(DataFolder() + StepBegunName(file), stepId.toLatin1());
}

bool KeepVersion(const QString &file, const QString &stepId)
{
    const QString kept = KeptVersionName(stepId, file);
    if (::link(DataFilePathBytes(file).constData(), DataFilePathBytes(kept).constData()) != 0 &&
        (!LinksUnsupported(errno) || !RenameInDataFolder(file, kept, NameSync::Later)))
        return false;
    SyncDataFolderNames();
    return true;
}

void RecordVersionStep(Connection &connection, const QString &file, const QString &stepId)
{
    WithRecords(connection).RunPrepared(QStringLiteral("INSERT OR REPLACE INTO ReplacedFile (FileName, Previous) VALUES (?, ?)"),
                           {file, stepId});
}

void UndoVersionStep(const QString &file, const QString &stepId) noexcept
{
    if (PutBack(KeptVersionName(stepId, file), file))
        RemoveFromDataFolder(StepBegunName(file));
}

void SettleVersionStep(Transaction &transaction, const QString &file)
{
    if (const LeftStep step = LeftStepOn(file); step.Any())
        SettleLeftStep(transaction, file, step, KeptVersionFate::PutBack);
}

void ClearLeftoverVersionStep(Transaction &transaction, const QString &file)
{
    const LeftStep step = LeftStepOn(file);
    if (!step.Any())
        return;
    // A file in place owns the step, for its next writer to settle; the new file cannot take
    // its name.
    if (DataFileStatus(file) || errno != ENOENT)
        return;
    SettleLeftStep(transaction, file, step, UncommittedKeptVersionFate(transaction.Database(), file));
}

void SettleEveryVersionStep(Connection &connection, const QStringList &leftovers)
{
    if (leftovers.isEmpty())
        return;
    Transaction transaction(connection, Transaction::Durability::Durable);
    QStringList marks;
    for (const QString &leftover : leftovers) {
        if (ParseTransientName(leftover).kind == TransientKind::StepBegun)
            marks << leftover;
        else
            SettleLeft(connection, leftover);
    }
    for (const QString &mark : std::as_const(marks))
        SettleBegunMark(mark);
    ForgetRecordsOfNoKeptVersion(connection);
    transaction.NamesChangedIn(DataFolder());
    transaction.Commit();
}

bool IsVersionStepName(const QString &name)
{
    const TransientKind kind = ParseTransientName(name).kind;
    return kind == TransientKind::Kept || kind == TransientKind::Previous || kind == TransientKind::StepBegun;
}

VersionStepRecords::VersionStepRecords(Connection &connection)
{
    Recordset records;
    records.Open(QStringLiteral("SELECT FileName, Previous FROM ReplacedFile"), WithRecords(connection),
                 Recordset::CursorType::ForwardOnly);
    for (; !records.Eof(); records.MoveNext())
        recordByFile_.insert(records.Text(0), records.Text(1));
}

QStringList VersionStepRecords::LeftWith(const QString &file) const
{
    const auto record = recordByFile_.constFind(file);
    if (record == recordByFile_.cend())
        return {};
    QStringList left{RecordedKeptVersion(file, *record)};
    // A later step that never committed may have kept a version of its own.
    try {
        if (const auto begun = BegunStepOf(file); begun && !begun->isEmpty() && *begun != *record)
            left << KeptVersionName(*begun, file);
    } catch (const DbError &) {
        // Left to the repair, with the mark that names it.
        return left;
    }
    left << StepBegunName(file);
    return left;
}
