#pragma once
// A whole database table, optionally ordered by index fields ("A;B").
#include "platform/db/SqlDataSet.h"

class TTable : public TSqlDataSet {
    Q_OBJECT
public:
    explicit TTable(QObject* parent = nullptr) : TSqlDataSet(parent) {}

    const QString& TableName() const { return table_; }
    void SetTableName(const QString& t) { Close(); table_ = t; }
    const QString& IndexFieldNames() const { return index_; }
    void SetIndexFieldNames(const QString& f) { index_ = f; }
    // The collation the index fields are ordered with (empty: the stored
    // characters' own order). It affects the order of the rows only.
    const QString& IndexCollation() const { return collation_; }
    void SetIndexCollation(const QString& c) { collation_ = c; }

protected:
    void DoOpen() override;

private:
    QString table_, index_, collation_;
};
