#include "Transaction.h"

#include "Connection.h"
#include "DbError.h"
#include "DurableFile.h"

#include <cerrno>

#include <sqlcipher/sqlite3.h>

namespace {
// SQLite takes the level only outside a transaction. Run as the transaction commands are,
// not as a statement: a failure report names the statement the work was running. A
// connection that cannot take the level keeps its own; the commit still happens.
void SetSynchronous(Connection &connection, bool full) noexcept
{
    if (connection.Handle())
        sqlite3_exec(connection.Handle(), full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr,
                     nullptr, nullptr);
}
}

Transaction::Transaction(Connection &connection, Durability durability)
    : connection_(connection), durable_(durability == Durability::Durable)
{
    if (durable_)
        SetSynchronous(connection_, true);
    try {
        connection_.BeginTrans();
    } catch (...) {
        if (durable_)
            SetSynchronous(connection_, false);
        throw;
    }
}

Transaction::~Transaction()
{
    if (!committed_) {
        // A commit that failed may have been rolled back by SQLite already, or not at all:
        // only a rollback of this transaction seen to end it counts as one.
        const bool open = connection_.InTransaction();
        if (open)
            for (auto undo = undoSteps_.rbegin(); undo != undoSteps_.rend(); ++undo)
                (*undo)();
        connection_.RollbackTrans();
        *ending_ = open && !connection_.InTransaction() ? Ending::RolledBack : Ending::InDoubt;
    }
    if (durable_)
        SetSynchronous(connection_, false);
}

void Transaction::Commit()
{
    for (const QString &folder : std::as_const(namesChangedIn_))
        if (!SyncFolderNames(folder))
            throw SystemFailure(errno);
    connection_.CommitTrans();
    committed_ = true;
    *ending_ = Ending::Committed;
}

void Transaction::RequireDurable() const
{
    if (!durable_)
        throw DbError(ErrorNumber::FileIo, QStringLiteral("A file step follows a commit that a power cut may undo."));
}

void Transaction::NamesChangedIn(const QString &folder)
{
    if (!namesChangedIn_.contains(folder))
        namesChangedIn_ << folder;
}

void Transaction::UndoOnRollback(std::function<void()> undo) { undoSteps_.push_back(std::move(undo)); }
