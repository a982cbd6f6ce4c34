#include "tests/support/app/TempDatabase.h"

#include "app/BancoVazio.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

TempDatabase::TempDatabase() : dirPath_(dir_.path() + QLatin1Char('/'))
{
    CriaBancoVazio(File());
}

void TempDatabase::Conecta(TConnection& con) const
{
    con.SetDatabaseName(File());
    con.SetPassword(SenhaBanco());
    con.Open();
}

void TempDatabase::Execute(const QString& sql, const QVariantList& values) const
{
    TConnection con;
    Conecta(con);
    con.Execute(sql, values);
    con.Close();
}

QVariant TempDatabase::Scalar(const QString& sql) const
{
    TConnection con;
    Conecta(con);
    TQuery q;
    q.SetConnection(&con);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    QVariant v = q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    q.Close();
    con.Close();
    return v;
}
