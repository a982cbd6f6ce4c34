#pragma once
// A transaction of the connection that lasts as long as this object: begun
// when it is made (or by Begin), rolled back when it goes unless Commit was
// called, so that a failure anywhere in between leaves the database as it
// was. Nested guards are savepoints of the same connection. A guard acts only
// on the level it began: not on another begun later at the same depth, nor on
// one of the connection closed and opened again.
#include "platform/db/Connection.h"

#include <QPointer>

class TTransaction {
public:
    // Begins a transaction on the connection; raises when it cannot.
    explicit TTransaction(TConnection& connection);
    // Nothing begun yet: a window's guard whose transaction spans its modal
    // run begins it when the window is shown.
    TTransaction() = default;
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    // Rolls back what was not committed; never raises.
    ~TTransaction();

    // Raises when this guard's transaction is still open.
    void Begin(TConnection& connection);
    // Commits this level (a level begun inside it and left open is rolled
    // back, not committed with it). A commit that fails, or finds a level
    // inside it that cannot be rolled back, rolls this level back and raises.
    void Commit();
    // Rolls this level back (and any level opened inside it and left open);
    // raises when the engine could not undo it.
    void Rollback();
    // Begun and neither committed nor rolled back (nor closed with the connection).
    bool Active() const;

private:
    // A window's guard may outlive the connection it began on.
    QPointer<TConnection> connection_;
    int level_ = 0;
    // The connection's number for the level this guard began.
    quint64 serial_ = 0;
};
