#pragma once
// A query on the connection. Its SQL is kept as lines, as callers rebuild it
// line by line; parameters (":name") are re-read from the text before each use.
// The statement prepared for the text is kept while the text and the
// connection stay the same, reset after every open (it holds no lock between
// calls) and finalized when the text changes, the connection closes or
// reopens, or the query goes.
#include "platform/db/Params.h"
#include "platform/db/SqlDataSet.h"

#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

class TQuery : public TSqlDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject* parent = nullptr) : TSqlDataSet(parent) {}
    ~TQuery() override;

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
    void LiberaComando();

    sqlite3_stmt* comando_ = nullptr;  // prepared for textoComando_ on banco_
    QString textoComando_;
    sqlite3* banco_ = nullptr;
    QObject* vigia_ = nullptr;         // the connection whose close or reopen frees it
    QStringList sql_;
    QString parsedFor_;
    TParams params_;
    bool paramCheck_ = true;
    int rowsAffected_ = 0;
};
