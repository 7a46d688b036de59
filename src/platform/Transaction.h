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
