#include "VersionSteps.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/Recordset.h"
#include "platform/Transaction.h"

#include <algorithm>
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

// What NewTransientId makes: base-36 digits, 13 at most for 64 random bits.
bool IsStepId(const QString &text)
{
    return !text.isEmpty() && text.size() <= 13 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
           });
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
    return IsStepId(id) ? id : QString();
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
// Device and inode change with a remount or a copy of the folder: size and time tell.
bool IsLegacyRecord(const QString &record) { return record.count(u':') == 3; }

bool LegacyStepCommitted(const QString &record, const struct stat &kept)
{
    const QStringList parts = record.split(u':');
    return IsLegacyRecord(record) && parts[2] == QString::number(kept.st_size) &&
           parts[3] == QStringLiteral("%1.%2").arg(kept.st_mtim.tv_sec).arg(kept.st_mtim.tv_nsec);
}

// The kept version `record` names for `file`.
QString RecordedKeptVersion(const QString &file, const QString &record)
{
    return IsLegacyRecord(record) ? LegacyKeptVersionName(file) : KeptVersionName(record, file);
}

// What settles a kept version.
enum class NotCommitted { PutBack, Removed };

// Settles the step on `file` that kept `kept` (empty: nothing was kept), `committed` by its
// record: committed, the kept version goes, then `mark` (empty for none), then the record;
// not committed, the kept version comes back or goes as `notCommitted` says, then `mark`
// goes. Throws StepStays at the first file step that fails; what follows it stays.
void Settle(Connection &connection, const QString &file, const QString &kept, bool committed, const QString &mark,
            NotCommitted notCommitted = NotCommitted::PutBack)
{
    if (!kept.isEmpty()) {
        if (committed || notCommitted == NotCommitted::Removed) {
            if (!Removed(kept))
                throw CannotRemove(file, errno);
        } else if (!PutBack(kept, file)) {
            throw CannotPutBack(file, errno);
        }
    }
    if (!mark.isEmpty() && !Removed(mark))
        throw CannotRemove(file, errno);
    if (committed)
        ForgetRecord(connection, file);
}

// Settles the step on `file` whose id its begun mark holds, `begunId` (empty: the mark holds no
// whole id, so nothing was kept), committed where the file's record holds the same id.
void SettleBegunStep(Connection &connection, const QString &file, const QString &begunId,
                     NotCommitted notCommitted = NotCommitted::PutBack)
{
    const QString kept = begunId.isEmpty() ? QString() : KeptVersionName(begunId, file);
    Settle(connection, file, kept, !kept.isEmpty() && RecordOf(connection, file) == begunId, StepBegunName(file),
           notCommitted);
}

// The old version of a step on `file` that never committed: back in its place while a row names
// the file, else it goes, as the document was purged meanwhile (it would be a file of no row).
NotCommitted FateOf(Connection &connection, const QString &file)
{
    return RowNamesFile(connection, file) ? NotCommitted::PutBack : NotCommitted::Removed;
}

// The repair's settle of one kept version of `leftover`'s name.
void SettleLeft(Connection &connection, const QString &leftover)
{
    const TransientName name = ParseTransientName(leftover);
    if (!IsDataFileName(name.file))
        return;
    bool committed = false;
    if (name.kind == TransientKind::Kept) {
        committed = RecordOf(connection, name.file) == name.id;
    } else {
        const auto status = DataFileStatus(leftover);
        if (!status)
            return;
        committed = LegacyStepCommitted(RecordOf(connection, name.file), *status);
    }
    try {
        Settle(connection, name.file, leftover, committed, QString(),
               committed ? NotCommitted::PutBack : FateOf(connection, name.file));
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
        if (!DataFileExists(kept) && !DataFileExists(RemovalMarkOf(kept)))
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
    Connection &connection = transaction.Database();
    if (const auto begun = BegunStepOf(file)) {
        transaction.NamesChangedIn(DataFolder());
        SettleBegunStep(connection, file, *begun);
        return;
    }
    const QString legacy = LegacyKeptVersionName(file);
    const auto status = DataFileStatus(legacy);
    if (!status) {
        if (errno != ENOENT)
            throw CannotRemove(file, errno);
        return;
    }
    transaction.NamesChangedIn(DataFolder());
    Settle(connection, file, legacy, LegacyStepCommitted(RecordOf(connection, file), *status), QString());
}

void ClearLeftoverVersionStep(Transaction &transaction, const QString &file)
{
    const auto begun = BegunStepOf(file);
    if (!begun)
        return;
    // A file in place owns the step, for its next writer to settle; the new file cannot take
    // its name.
    if (DataFileStatus(file) || errno != ENOENT)
        return;
    transaction.NamesChangedIn(DataFolder());
    Connection &connection = transaction.Database();
    SettleBegunStep(connection, file, *begun, FateOf(connection, file));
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
