#pragma once

#include "DbError.h"
#include "WriteLockWait.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// How long a statement waits for another program's write transaction before it fails: the
// program's own limit, which outlasts the longest transaction a user can start (minutes), or
// a shorter one for a test that holds the lock itself and looks for the failure. nullopt
// puts the program's own back.
void SetBusyWaitLimit(std::optional<std::chrono::milliseconds> limit);

// One keyed SQLCipher database file. Mirrors what the program needs of an ADO
// connection: open with the database password, execute statements, transactions.
// Every failure throws DbError; a wait for another program's write that the user cancelled
// throws WriteWaitCancelled (WriteLockWait.h).
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing file (never creates one) and checks that the key fits and that
    // `requiredTables` exist: an empty or foreign file is refused before anything is
    // written to it. Then sets the journal shared by every program that opens the file:
    // WAL (readers go on while one writes), synchronous=NORMAL and a busy wait (a writer
    // waits for the other's longest transaction instead of failing, in a window that says
    // whom it waits for and lets the user cancel).
    void Open(const QString &path, const QString &key, const QStringList &requiredTables = {});
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    void Execute(const QString &sql);
    // Runs a statement whose values are bound to its "?" parameters (null, texts, whole
    // numbers, doubles). It is prepared once and kept until the connection closes, so a
    // statement run for every file of a long import is not parsed again each time. Returns
    // the first column of the first row, or a null QVariant when there is none.
    QVariant RunPrepared(const QString &sql, const QVariantList &values = {});
    // Rows changed by the last INSERT, UPDATE or DELETE that Execute ran.
    int RowsAffected() const;
    // Takes the write lock at once, so that a second program cannot allocate the same ID.
    // While another program holds it, waits as the writes wait (Open).
    void BeginTrans();
    void CommitTrans();
    // Never throws: it runs in failure paths, and a failed rollback leaves nothing to undo.
    void RollbackTrans() noexcept;
    bool InTransaction() const;

    // The last statement given to Execute or to a recordset's Open, transaction commands
    // aside: what a failure report shows as the statement that was being run.
    const QString &LastStatement() const { return lastStatement_; }

    sqlite3 *Handle() const { return db_; }
    [[noreturn]] void ThrowLastError() const;

private:
    // How many of `names` are tables of the file; reading it also checks the key.
    qsizetype CountTables(const QStringList &names) const;
    friend class Recordset;
    void Run(const QByteArray &sql);

    friend class BriefWriteWait;
    // SQLite's busy handler: one short attempt at another program's write lock.
    static int AskAgain(void *connection, int tries);
    QElapsedTimer attemptSince_;
    // BEGIN IMMEDIATE once: false when another program holds the write lock.
    bool TryBegin();
    // BEGIN IMMEDIATE, waiting for another program's write transaction as CurrentWriteWait
    // says: outside SQLite's call, so the wait can be shown and left.
    void TakeWriteLock();
    WriteLockWait CurrentWriteWait() const;
    // A write outside a transaction that met another program's wrote nothing: `write` runs
    // again in a transaction of its own once the write lock is held. Returns its result.
    template <typename Write>
    int AgainWithWriteLock(Write write);
    bool MetAnotherWriter() const;
    DbError LastError() const;
    // Throws DbError when a window event run during a wait would use the connection.
    void CheckNotWaiting() const;

    sqlite3 *db_ = nullptr;
    bool waitingForLock_ = false;
    std::optional<WriteLockWait> writeWait_;
    QString lastStatement_;
    QHash<QString, sqlite3_stmt *> prepared_;
};

// While it lives, a write of `connection` that meets another program's write transaction
// waits silently for at most `limit` and then fails: a write that is no reason to keep the
// user waiting (the exit's own).
class BriefWriteWait {
public:
    BriefWriteWait(Connection &connection, std::chrono::milliseconds limit);
    ~BriefWriteWait();
    BriefWriteWait(const BriefWriteWait &) = delete;
    BriefWriteWait &operator=(const BriefWriteWait &) = delete;

private:
    Connection &connection_;
    std::optional<WriteLockWait> before_;
};
