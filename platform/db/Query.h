#pragma once
// A query on the connection. Its SQL is kept as lines, as callers rebuild it
// line by line; parameters (":name") are re-read from the text before each use.
#include "platform/db/Params.h"
#include "platform/db/SqlDataSet.h"

#include <QStringList>

class TQuery : public TSqlDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject* parent = nullptr) : TSqlDataSet(parent) {}

    QStringList& SQL() { return sql_; }
    const QStringList& SQL() const { return sql_; }
    void SetSQL(const QString& text);
    QString SQLText() const { return sql_.join(QLatin1Char('\n')); }

    TParams& Params();
    TParam& ParamByName(const QString& name) { return Params().ParamByName(name); }
    // With parameter checking off the text is taken as it is (no ":" parsing).
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool b) { paramCheck_ = b; }
    void Prepare() { Params(); }

    // Runs a statement that returns no rows; returns the rows it changed.
    int ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

protected:
    void DoOpen() override;

private:
    QStringList sql_;
    QString parsedFor_;
    TParams params_;
    bool paramCheck_ = true;
    int rowsAffected_ = 0;
};
