#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Connection;

// One write transaction (BEGIN IMMEDIATE) that ends on every path: the destructor rolls
// it back unless Commit() has run, so an error anywhere between leaves nothing written.
// The file steps taken inside it belong to it too: the names they gave are synced by its
// commit, and their undoing runs before its rollback lets another program write.
class Transaction {
public:
    // Durable: the commit is on disk when Commit() returns, as a commit after which files
    // are removed must be (the journal's normal commit may be undone by a power cut).
    enum class Durability { Normal, Durable };

    explicit Transaction(Connection &connection, Durability durability = Durability::Normal);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Syncs the names of every folder given to NamesChangedIn, then commits. Throws DbError
    // (FileIo) without committing when a sync fails.
    void Commit();

    Connection &Database() const { return connection_; }

    // For a step after the commit that cannot be undone (a file removed or replaced): throws
    // DbError (FileIo) unless this transaction is Durable, before anything is done.
    void RequireDurable() const;

    // A name was given, moved or removed in `folder` inside this transaction: the commit
    // syncs the folder's names first, so that no commit names a file a power cut takes back.
    void NamesChangedIn(const QString &folder);

    // `undo` runs, the last given first, when the transaction ends without its commit while it
    // still holds the write lock: no other program sees a file step half undone. It must not
    // throw. After a commit SQLite ended in doubt nothing runs: the step's owner decides by the
    // database (EndingWatch), a new file by its row, a new version by its record, at once.
    void UndoOnRollback(std::function<void()> undo);

    // How the transaction ended, for what was done beside it and goes or stays with it (a
    // file named inside it). InDoubt: neither a commit nor a rollback could be confirmed.
    enum class Ending { Open, Committed, RolledBack, InDoubt };
    // Follows this transaction to its end, and stays readable after it is gone.
    std::shared_ptr<const Ending> EndingWatch() const { return ending_; }

private:
    Connection &connection_;
    bool durable_ = false;
    bool committed_ = false;
    QStringList namesChangedIn_;
    std::vector<std::function<void()>> undoSteps_;
    std::shared_ptr<Ending> ending_ = std::make_shared<Ending>(Ending::Open);
};
