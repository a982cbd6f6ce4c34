// Build step of the tests: the empty database every TempDatabase copies, and
// beside it ("KVD.MDB.chave") the key the cipher derives from the program's
// password for that file, written raw ("x'…'"). Deriving the key is most of
// what opening a keyed file costs; done here once, the tests open their
// copies with it and pay nothing. The file itself is the program's own, keyed
// with the password like any other.
#include "app/BancoVazio.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include <openssl/evp.h>

namespace {

// The iteration count the engine keys files with, read back from it rather
// than assumed.
int IteracoesDaChave(const QString& file)
{
    TConnection con;
    con.SetDatabaseName(file);
    con.SetPassword(SenhaBanco());
    con.Open();
    TQuery q;
    q.SetConnection(&con);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("PRAGMA kdf_iter"));
    q.Open();
    const int n = q.IsEmpty() ? 0 : q.Fields(0).Value().toInt();
    q.Close();
    con.Close();
    return n;
}

// The cipher's derivation: PBKDF2-HMAC-SHA1 over the password and the salt
// in the file's first 16 bytes, 32 bytes of key.
QString DerivaChave(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + file + QStringLiteral(": ") + f.errorString());
    const QByteArray salt = f.read(16);
    f.close();
    const int iteracoes = IteracoesDaChave(file);
    if (salt.size() != 16 || iteracoes <= 0)
        throw Exception(QStringLiteral("Cannot read the key settings of ") + file);
    const QByteArray senha = SenhaBanco().toUtf8();
    unsigned char chave[32];
    if (PKCS5_PBKDF2_HMAC_SHA1(senha.constData(), int(senha.size()),
                               reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iteracoes,
                               int(sizeof chave), chave) != 1)
        throw Exception(QStringLiteral("Cannot derive the key of ") + file);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(chave), int(sizeof chave)).toHex().toUpper();
    return QStringLiteral("x'") + QString::fromLatin1(hex) + QLatin1Char('\'');
}

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: molde_banco <folder>\n");
        return 2;
    }
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    try {
        if (!QDir().mkpath(pasta))
            throw Exception(QStringLiteral("Cannot create ") + pasta);
        // Made aside and moved in whole: a test never finds half a template.
        QTemporaryDir lado(pasta + QStringLiteral("/novo-XXXXXX"));
        if (!lado.isValid())
            throw Exception(QStringLiteral("Cannot create a folder in ") + pasta);
        const QString novo = lado.filePath(QStringLiteral("KVD.MDB"));
        CriaBancoVazio(novo);
        const QString chave = DerivaChave(novo);
        // A key derived otherwise than the cipher's own fails here, once,
        // and not as "not a database" in every test.
        TConnection con;
        con.SetDatabaseName(novo);
        con.SetPassword(chave);
        con.Open();
        con.Close();

        const QString arquivo = pasta + QStringLiteral("/KVD.MDB");
        QFile::remove(arquivo);
        if (!QFile::rename(novo, arquivo))
            throw Exception(QStringLiteral("Cannot write ") + arquivo);
        QSaveFile f(arquivo + QStringLiteral(".chave"));
        if (!f.open(QIODevice::WriteOnly) || f.write(chave.toLatin1()) < 0 || !f.commit())
            throw Exception(QStringLiteral("Cannot write the key beside ") + arquivo);
    } catch (const Exception& e) {
        std::fprintf(stderr, "molde_banco: %s\n", e.what());
        return 1;
    }
    return 0;
}
