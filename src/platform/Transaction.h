#pragma once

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

private:
    Connection &connection_;
    bool durable_ = false;
    bool committed_ = false;
};
