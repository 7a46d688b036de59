#pragma once

class Connection;

// One write transaction (BEGIN IMMEDIATE) that ends on every path: the destructor rolls
// it back unless Commit() has run, so an error anywhere between leaves nothing written.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Commit();

private:
    Connection &connection_;
    bool committed_ = false;
};

// One step within the open transaction (a savepoint): the destructor undoes the step alone
// unless Release() has run, and the transaction's earlier steps stay.
class Savepoint {
public:
    explicit Savepoint(Connection &connection);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void Release();

private:
    Connection &connection_;
    bool released_ = false;
};
