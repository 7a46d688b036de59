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
