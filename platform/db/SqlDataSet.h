#pragma once
// A dataset read from the database: loads every row of a statement at open and
// writes posted rows back to one base table by its primary key.
#include "platform/db/DataSet.h"

class TConnection;
struct sqlite3_stmt;

class TSqlDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TSqlDataSet(QObject* parent = nullptr) : TDataSet(parent) {}

    TConnection* Connection() const { return connection_; }
    void SetConnection(TConnection* c) { connection_ = c; }

    // The table that posts and deletes write to; by default the one table all
    // data columns come from.
    const QString& UpdateTableName() const { return updateTable_; }
    void SetUpdateTableName(const QString& t) { updateTable_ = t; }

protected:
    // Prepares, binds and reads all rows of the statement into fields and records.
    void LoadFrom(sqlite3_stmt* stmt);
    void DoPost(const Record& oldRecord, Record& newRecord, bool inserting) override;
    void DoDelete(const Record& record) override;
    TConnection& Conn() const;

private:
    QString BaseTable() const;
    // Appends "col IS ?" conditions that identify the record in the base table.
    QString KeyCondition(const QString& table, const Record& rec, QVariantList& values) const;

    TConnection* connection_ = nullptr;
    QString updateTable_;
};
