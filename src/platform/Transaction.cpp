#include "Transaction.h"

#include "Connection.h"

Transaction::Transaction(Connection &connection) : connection_(connection) { connection_.BeginTrans(); }

Transaction::~Transaction()
{
    if (!committed_)
        connection_.RollbackTrans();
}

void Transaction::Commit()
{
    connection_.CommitTrans();
    committed_ = true;
}

Savepoint::Savepoint(Connection &connection) : connection_(connection) { connection_.SetSavepoint(); }

Savepoint::~Savepoint()
{
    if (!released_)
        connection_.RollbackToSavepoint();
}

void Savepoint::Release()
{
    connection_.ReleaseSavepoint();
    released_ = true;
}
