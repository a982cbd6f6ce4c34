#pragma once
// The single connection to the encrypted database file. Opening never creates
// a file: a missing, foreign or wrongly keyed file is a failed connection.
// Nested transactions are savepoints, begun and ended only through the
// transaction guard (platform/db/Transaction.h).
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class EDatabaseError;
class TLockFile;
class TParams;

class TConnection : public QObject {
    Q_OBJECT
public:
    explicit TConnection(QObject* parent = nullptr);
    ~TConnection() override;

    const QString& DatabaseName() const { return file_; }
    void SetDatabaseName(const QString& file) { file_ = file; }
    void SetPassword(const QString& key) { key_ = key; }
    // How long a statement, and the opening, wait for another program's lock
    // on the file before they fail; taken when the handle is opened.
    static constexpr int DefaultBusyTimeout = 5000;
    int BusyTimeout() const { return busyTimeoutMs_; }
    void SetBusyTimeout(int ms) { busyTimeoutMs_ = ms; }

    // Raises EDatabaseError (closing the handle) when the file cannot be used.
    void Open();
    // Closes the handle and releases the lock the connection holds.
    void Close();
    bool Connected() const { return db_ != nullptr; }

    // The lock that keeps other programs off the file while connected: the
    // connection holds it from here on and releases it when it closes, after
    // the engine's handle.
    void SetLock(std::unique_ptr<TLockFile> lock);
    TLockFile* Lock() const { return lock_.get(); }
    // Hands the lock back without releasing it (a new connection to the same file keeps it).
    std::unique_ptr<TLockFile> TakeLock();

    bool InTransaction() const { return depth_ > 0; }
    int TransactionLevel() const { return depth_; }

    // Runs a statement; positional values for "?" or named ones through params.
    int Execute(const QString& sql, const QVariantList& values = {});
    int Execute(const QString& sql, const TParams& params);

    // Column names of a table ("PRAGMA table_info"), in order; empty when missing.
    QStringList TableColumns(const QString& table);
    // The primary-key columns of a table, in key order.
    QStringList PrimaryKey(const QString& table);

    // Raises the EDatabaseError for the engine's last error, with the texts the
    // error translation recognises for locks, duplicate keys and missing files.
    [[noreturn]] void RaiseError(int rc, const QString& context = {}) const;

    // Checks and rebuilds the file in place (integrity check, then VACUUM),
    // opening its own handle; the connection must be closed. Raises on failure
    // and leaves the file as it was. Waits busyTimeoutMs for another
    // program's lock.
    static void CompactDatabase(const QString& file, const QString& key, int busyTimeoutMs = DefaultBusyTimeout);

    // Writes a new keyed database file from an SQL script. Never replaces an
    // existing file: the script runs on a temporary file that is renamed at the end.
    static void CreateDatabase(const QString& file, const QString& key, const QString& script);

    // Why a database file could not be checked, compacted or opened, in
    // Portuguese and naming the cause: missing, in use by another program,
    // disk full, not a database, path too long; other failures keep their
    // text. The file is shown without doubled separators.
    static QString FailureText(const EDatabaseError& error, const QString& file);
    // The longest path of a database file the engine opens (its journal's
    // name must fit beside it).
    static int MaxPathLength();

    // Quotes an identifier for SQL text (table and column names only come from
    // the program, never from user input).
    static QString QuoteIdentifier(const QString& name);

signals:
    void connectionChanged();

private:
    // Transactions are begun and ended by the guard alone, which acts only on
    // the level it began.
    friend class TTransaction;
    // Begins a level; returns its depth.
    int BeginTrans();
    // Commits the innermost level; a commit that fails rolls it back and raises.
    void CommitTrans();
    // Rolls back the level at that depth and every level begun inside it. A
    // rollback that fails while the engine still holds the transaction keeps
    // the depth and raises: what could not be undone is never counted as undone.
    void RollbackTrans(int level);
    // The number the connection gave the level at that depth when it was
    // begun; 0 when there is no such level. Numbers are never given twice,
    // not even across a close and a reopening, so a guard recognises its own.
    quint64 TransactionSerial(int level) const;

    // The raw handle and the statement helpers of the datasets and TStatement,
    // reached only through platform/db's internal header.
    friend class TConexaoInterna;
    sqlite3* Handle() const { return db_; }
    sqlite3_stmt* Prepare(const QString& sql) const;
    void Bind(sqlite3_stmt* stmt, const TParams& params) const;
    void Bind(sqlite3_stmt* stmt, const QVariantList& values) const;

    static sqlite3* OpenHandle(const QString& file, const QString& key, int busyTimeoutMs);
    QString file_, key_;
    int busyTimeoutMs_ = DefaultBusyTimeout;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    // The number of each begun level, outermost first (depth_ of them).
    std::vector<quint64> serials_;
    quint64 lastSerial_ = 0;
    std::unique_ptr<TLockFile> lock_;
};
