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
        // What could not be undone stays inside the level around this one,
        // whose guard ends it; a destructor has no one to tell.
    }
}

void TTransaction::Begin(TConnection& connection)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Transaction already active"));
    level_ = connection.BeginTrans();
    serial_ = connection.TransactionSerial(level_);
    connection_ = &connection;
}

bool TTransaction::Active() const
{
    return connection_ && serial_ != 0 && connection_->TransactionSerial(level_) == serial_;
}

void TTransaction::Commit()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    TConnection& con = *connection_;
    try {
        // A level opened inside this one and left open is not committed with it.
        if (con.TransactionLevel() > level_)
            con.RollbackTrans(level_ + 1);
        con.CommitTrans();
    } catch (...) {
        // Nothing of this level is committed when any of it could not be undone.
        if (Active()) {
            try {
                con.RollbackTrans(level_);
            } catch (const EDatabaseError&) {
                // The first failure is the one reported.
            }
        }
        connection_ = nullptr;
        throw;
    }
    connection_ = nullptr;
}

void TTransaction::Rollback()
{
    if (!Active()) {
        connection_ = nullptr;
        return;
    }
    // A level that could not be undone stays this guard's, to be tried again
    // when it goes (the level around it undoes it in any case).
    connection_->RollbackTrans(level_);
    connection_ = nullptr;
}
