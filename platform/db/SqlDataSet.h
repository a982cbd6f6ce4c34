#pragma once
// A dataset read from the database: loads every row of a statement at open and
// writes posted rows back to one base table by its primary key. Forward-only,
// it steps the statement as the cursor advances and resets it at the end and
// on close.
#include "platform/db/DataSet.h"

class TConnection;
struct sqlite3_stmt;

class TSqlDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TSqlDataSet(QObject* parent = nullptr) : TDataSet(parent) {}
    ~TSqlDataSet() override;

    TConnection* Connection() const { return connection_; }
    void SetConnection(TConnection* c) { connection_ = c; }

    // The table that posts and deletes write to; by default the one table all
    // data columns come from.
    const QString& UpdateTableName() const { return updateTable_; }
    void SetUpdateTableName(const QString& t) { updateTable_ = t; }

protected:
    // Reads the statement's columns into fields and its rows into records;
    // forward-only, keeps the statement to read the rows from as the cursor
    // advances (finalizing it on close when it owns it).
    void LoadFrom(sqlite3_stmt* stmt, bool owns = false);
    // The statement kept for a forward-only walk is about to be finalized by
    // its owner: the walk ends there.
    void ForgetCursor(sqlite3_stmt* stmt);
    void DoClose() override;
    bool DoFetch(Record& row) override;
    void DoRewind() override;
    void DoPost(const Record& oldRecord, Record& newRecord, bool inserting) override;
    void DoDelete(const Record& record) override;
    TConnection& Conn() const;

private:
    QString BaseTable() const;
    // Appends "col IS ?" conditions that identify the record in the base table.
    QString KeyCondition(const QString& table, const Record& rec, QVariantList& values) const;

    void ReleaseCursor();

    TConnection* connection_ = nullptr;
    QString updateTable_;
    // Forward-only walk.
    sqlite3_stmt* cursor_ = nullptr;
    bool ownsCursor_ = false;
    bool cursorDone_ = false;
    int firstStep_ = -1;  // the result of a step taken at open, not yet read
    std::vector<TFieldType> cursorTypes_;
};
