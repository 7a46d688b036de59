#include "Connection.h"

#include "DbError.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>

namespace {
// How long a writer waits for another program's write transaction before it fails. The
// longest a user can start (purging a cabinet of 1.2 million documents from the recycle bin)
// held the write lock for 82 s (bench/README.md, bench_recyclebin --documents); over four
// times that leaves room for a slower disk or a busier machine.
constexpr qint64 kBusyTimeoutMs = 6 * 60 * 1000;
std::atomic<qint64> busyWaitLimitMs{kBusyTimeoutMs};
// One attempt inside SQLite's call; the longer wait goes on outside it (WriteLockWait.h),
// where the windows may run without entering SQLite again.
constexpr qint64 kAttemptMs = 100;
}

void SetBusyWaitLimit(std::optional<std::chrono::milliseconds> limit)
{
    busyWaitLimitMs = limit ? limit->count() : kBusyTimeoutMs;
}

// Asks again every millisecond for one attempt. SQLite's own timeout sleeps ever longer
// between tries, so a program that commits and begins its next transaction at once (an
// import filing batch after batch) kept every other writer out until it had finished.
int Connection::AskAgain(void *connection, int tries)
{
    QElapsedTimer &since = static_cast<Connection *>(connection)->attemptSince_;
    if (tries == 0)
        since.start();
    if (since.elapsed() >= kAttemptMs)
        return 0;
    sqlite3_sleep(1);
    return 1;
}

BriefWriteWait::BriefWriteWait(Connection &connection, std::chrono::milliseconds limit)
    : connection_(connection), before_(connection.writeWait_)
{
    connection_.writeWait_ = WriteLockWait{limit, false};
}

BriefWriteWait::~BriefWriteWait() { connection_.writeWait_ = before_; }

WriteLockWait Connection::CurrentWriteWait() const
{
    return writeWait_.value_or(WriteLockWait{std::chrono::milliseconds(busyWaitLimitMs.load()), true});
}

void Connection::CheckNotWaiting() const
{
    if (waitingForLock_)
        throw DbError(SQLITE_BUSY, QStringLiteral("The database is waiting for another program."));
}

bool Connection::MetAnotherWriter() const { return (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_BUSY; }

bool Connection::TryBegin()
{
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (!MetAnotherWriter())
        ThrowLastError();
    return false;
}

void Connection::TakeWriteLock()
{
    if (TryBegin())
        return;
    // Window events run meanwhile; a statement of theirs on this connection is refused.
    waitingForLock_ = true;
    const struct WaitEnds {
        bool &waiting;
        ~WaitEnds() { waiting = false; }
    } waitEnds{waitingForLock_};
    WaitForWriteLock([this] { return TryBegin(); }, CurrentWriteWait());
}

template <typename Write>
int Connection::AgainWithWriteLock(Write write)
{
    const auto rolledBack = [this] {
        const DbError error = LastError();
        RollbackTrans();
        return error;
    };
    TakeWriteLock();
    const int rc = write();
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw rolledBack();
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw rolledBack();
    return rc;
}

Connection::~Connection() { Close(); }

void Connection::Open(const QString &path, const QString &key, const QStringList &requiredTables)
{
    Close();
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    // A connection serves one thread, so SQLite need not lock it around every call; a tree
    // fill makes several calls for each of 100,000 rows.
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
        sqlite3_close(db);
        throw DbError(rc, message);
    }
    db_ = db;
    try {
        const QByteArray keyBytes = key.toUtf8();
        if (sqlite3_key(db_, keyBytes.constData(), keyBytes.size()) != SQLITE_OK)
            ThrowLastError();
        sqlite3_busy_handler(db_, AskAgain, this);
        // The key is only checked when the first page is read.
        if (CountTables(requiredTables) != requiredTables.size())
            throw DbError(SQLITE_NOTADB, QStringLiteral("The file is not the expected database."));
        Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (const DbError &) {
        Close();
        throw;
    }
}

qsizetype Connection::CountTables(const QStringList &names) const
{
    // Table names are case-blind in SQL, so they are compared that way here.
    QStringList literals;
    for (const QString &name : names)
        literals << u'\'' + QString(name).replace(u'\'', QStringLiteral("''")).toLower() + u'\'';
    const QByteArray sql = QStringLiteral("SELECT count(DISTINCT lower(name)) FROM sqlite_master WHERE type='table' "
                                          "AND lower(name) IN (%1)")
                               .arg(literals.join(u','))
                               .toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        ThrowLastError();
    if (sqlite3_step(statement) != SQLITE_ROW) {
        const DbError error(sqlite3_extended_errcode(db_) & 0xff, QString::fromUtf8(sqlite3_errmsg(db_)));
        sqlite3_finalize(statement);
        throw error;
    }
    const qsizetype count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

void Connection::Close()
{
    for (sqlite3_stmt *statement : std::as_const(prepared_))
        sqlite3_finalize(statement);
    prepared_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

DbError Connection::LastError() const
{
    if (!db_)
        return DbError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
    return DbError(sqlite3_extended_errcode(db_) & 0xff, QString::fromUtf8(sqlite3_errmsg(db_)));
}

void Connection::ThrowLastError() const { throw LastError(); }

void Connection::Execute(const QString &sql)
{
    lastStatement_ = sql;
    Run(sql.toUtf8());
}

void Connection::Run(const QByteArray &sql)
{
    if (!db_)
        ThrowLastError();
    CheckNotWaiting();
    const bool alone = !InTransaction();
    const auto exec = [&] { return sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr); };
    if (exec() == SQLITE_OK)
        return;
    // A write of its own that met another program's wrote nothing: it goes again once the
    // write lock is held.
    if (!alone || !MetAnotherWriter())
        ThrowLastError();
    AgainWithWriteLock(exec);
}

QVariant Connection::RunPrepared(const QString &sql, const QVariantList &values)
{
    if (!db_)
        ThrowLastError();
    CheckNotWaiting();
    lastStatement_ = sql;
    sqlite3_stmt *statement = prepared_.value(sql);
    if (!statement) {
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            ThrowLastError();
        prepared_.insert(sql, statement);
    }
    // Ready for the next call however this one ends.
    struct Reset {
        sqlite3_stmt *statement;
        ~Reset()
        {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset{statement};
    for (int index = 0; index < values.size(); ++index) {
        const QVariant &value = values[index];
        int rc = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(statement, index + 1);
        } else if (value.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(statement, index + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                   value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(statement, index + 1, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, index + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            ThrowLastError();
    }
    const bool alone = !InTransaction();
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_BUSY && alone) {
        sqlite3_reset(statement);
        rc = AgainWithWriteLock([statement] { return sqlite3_step(statement); });
    }
    if (rc == SQLITE_DONE)
        return QVariant();
    if (rc != SQLITE_ROW)
        ThrowLastError();
    switch (sqlite3_column_type(statement, 0)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, 0)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, 0));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                 sqlite3_column_bytes(statement, 0));
    }
}

int Connection::RowsAffected() const { return db_ ? sqlite3_changes(db_) : 0; }

void Connection::BeginTrans()
{
    if (!db_)
        ThrowLastError();
    CheckNotWaiting();
    TakeWriteLock();
}
void Connection::CommitTrans() { Run("COMMIT"); }

void Connection::RollbackTrans() noexcept
{
    if (InTransaction())
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Connection::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }
