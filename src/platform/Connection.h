#pragma once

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
// Every failure throws DbError.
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
    // waits for the other's longest transaction instead of failing, the busy cursor shown).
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

    // A statement waiting for another program's write transaction. A wait longer than a
    // moment shows the busy cursor and lets windows repaint until the statement is done.
    struct BusyWait {
        QElapsedTimer since;
        qint64 repaintedAtMs = 0;
        bool cursorShown = false;
        // Window events run inside SQLite's call, which this connection must not enter again.
        bool windowsRunning = false;
    };
    static int WaitForTheOtherWriter(void *connection, int tries);
    void ShowTheWait(qint64 waitedMs);
    // Once the statement that waited is done, however it ended.
    void EndTheWait();
    struct WaitEnds {
        Connection &connection;
        ~WaitEnds() { connection.EndTheWait(); }
    };
    // Throws DbError when a window event run during a wait would use the connection.
    void CheckNotWaiting() const;

    sqlite3 *db_ = nullptr;
    BusyWait busy_;
    QString lastStatement_;
    QHash<QString, sqlite3_stmt *> prepared_;
};
