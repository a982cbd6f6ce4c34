#include "platform/db/Transaction.h"

#include "platform/rtl/Exceptions.h"

TTransaction::TTransaction(TConnection& connection)
{
    Begin(connection);
}

TTransaction::~TTransaction()
{
    try {
        Rollback();
    } catch (...) {
        // A connection that cannot roll back has lost the transaction anyway.
    }
}

void TTransaction::Begin(TConnection& connection)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Transaction already active"));
    level_ = connection.BeginTrans();
    connection_ = &connection;
}

bool TTransaction::Active() const
{
    return connection_ && connection_->Connected() && connection_->TransactionLevel() >= level_;
}

void TTransaction::Commit()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    TConnection& con = *connection_;
    connection_ = nullptr;
    // A level opened inside this one and left open is not committed with it.
    while (con.TransactionLevel() > level_)
        con.RollbackTrans();
    con.CommitTrans();
}

void TTransaction::Rollback()
{
    if (!Active()) {
        connection_ = nullptr;
        return;
    }
    TConnection& con = *connection_;
    connection_ = nullptr;
    while (con.Connected() && con.TransactionLevel() >= level_)
        con.RollbackTrans();
}
