// The temporary database every data test starts from: a copy of one template,
// opened with the key derived for it, that stays the program's own file.
#include "tests/support/app/TempDatabase.h"

#include "app/BancoVazio.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

QString Razao(const QString& file, const QString& chave)
{
    TConnection con;
    con.SetDatabaseName(file);
    con.SetPassword(chave);
    con.Open();
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '000001'"));
    q.Open();
    const QString r = q.IsEmpty() ? QString() : q.Fields(0).AsString();
    q.Close();
    con.Close();
    return r;
}

}   // namespace

// What the derived key wrote, the program's password reads: the copy is a
// file the program opens as its own.
TEST(TempDatabase, ACopyOpensWithTheProgramsPasswordAsWithItsDerivedKey)
{
    TempDatabase db;
    db.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES ('000001', 'Alfa')");
    EXPECT_EQ(Razao(db.File(), SenhaBanco()), QStringLiteral("Alfa"));
    EXPECT_EQ(Razao(db.File(), TempDatabase::Chave()), QStringLiteral("Alfa"));
}

// A raw key is checked like a password: one digit off and the file is not
// a database.
TEST(TempDatabase, AKeyOneDigitOffIsRefused)
{
    TempDatabase db;
    QString chave = TempDatabase::Chave();
    ASSERT_TRUE(chave.startsWith(QStringLiteral("x'")) && chave.endsWith(QLatin1Char('\'')));
    const int i = 2;
    chave[i] = chave[i] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_THROW(Razao(db.File(), chave), EDatabaseError);
}

// Each test gets the empty database: what one copy holds, the next does not.
TEST(TempDatabase, EveryCopyStartsEmpty)
{
    TempDatabase primeiro;
    primeiro.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES ('000001', 'Alfa')");
    TempDatabase segundo;
    EXPECT_NE(primeiro.File(), segundo.File());
    EXPECT_EQ(segundo.Scalar("SELECT COUNT(*) FROM TB_OPERADORA").toInt(), 0);
}
