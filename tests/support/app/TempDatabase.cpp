/*
 * The template's path comes from KVD_MOLDE_BANCO and its key is read once from the ".chave" file
 * beside it, on the first call of OMolde, and is shared by every copy. Each TempDatabase copies
 * the template into its own temporary directory, which is removed along with the object; Execute
 * and Scalar each open a connection of their own and close it.
 */
#include "tests/support/app/TempDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>

namespace {

// The empty database made at build time (tests/support/molde_banco.cpp) and
// the key derived for it; a copy keeps the salt, so that key opens every copy.
struct Molde {
    QString file = QStringLiteral(KVD_MOLDE_BANCO);
    QString chave;

    Molde()
    {
        QFile f(file + QStringLiteral(".chave"));
        // When this throws, the static is not initialised, so the next call of OMolde tries again.
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("The database template's key is missing: ") + f.fileName());
        // The file's whole content is the key, nothing trimmed.
        chave = QString::fromLatin1(f.readAll());
    }
};

const Molde& OMolde()
{
    static const Molde molde;
    return molde;
}

}   // namespace

// dir_ is declared before dirPath_, so the directory exists when its path is read here.
TempDatabase::TempDatabase() : dirPath_(dir_.path() + QLatin1Char('/'))
{
    // The directory is new, so no existing file blocks the copy.
    if (!QFile::copy(OMolde().file, File()))
        throw Exception(QStringLiteral("Cannot copy the database template to ") + File());
}

QString TempDatabase::Chave()
{
    return OMolde().chave;
}

void TempDatabase::Conecta(TConnection& con) const
{
    con.SetDatabaseName(File());
    con.SetPassword(Chave());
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
    // The first column of the first row; an empty result gives an invalid QVariant.
    QVariant v = q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    q.Close();
    con.Close();
    return v;
}
