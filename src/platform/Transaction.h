#pragma once

#include <memory>

class Connection;

// One write transaction (BEGIN IMMEDIATE) that ends on every path: the destructor rolls
// it back unless Commit() has run, so an error anywhere between leaves nothing written.
class Transaction {
public:
    // Durable: the commit is on disk when Commit() returns, as a commit after which files
    // are removed must be (the journal's normal commit may be undone by a power cut).
    enum class Durability { Normal, Durable };

    explicit Transaction(Connection &connection, Durability durability = Durability::Normal);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Commit();

    // For a step after the commit that cannot be undone (a file removed or replaced): throws
    // DbError (FileIo) unless this transaction is Durable, before anything is done.
    void RequireDurable() const;

    // How the transaction ended, for what was done beside it and goes or stays with it (a
    // file named inside it). InDoubt: neither a commit nor a rollback could be confirmed.
    enum class Ending { Open, Committed, RolledBack, InDoubt };
    // Follows this transaction to its end, and stays readable after it is gone.
    std::shared_ptr<const Ending> EndingWatch() const { return ending_; }

private:
    Connection &connection_;
    bool durable_ = false;
    bool committed_ = false;
    std::shared_ptr<Ending> ending_ = std::make_shared<Ending>(Ending::Open);
};
