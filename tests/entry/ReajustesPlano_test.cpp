// The contract page's state look-up against a temporary database: the case of
// either side does not matter, ASCII letters only.
#include "entry/ReajustesPlano.h"
#include "app/udmKWS.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ReajustesPlano, StateLookUpFoldsAsciiLettersOnly)
{
    TempDatabase db;
    db.Execute(QStringLiteral("INSERT INTO TB_UF (UF, CD_UF) VALUES ('xy', 98), ('\u00e9Z', 99)"));
    const auto dm = std::make_unique<TdmKWS>();
    db.Conecta(*dm->adoconKWS);
    struct Caso {
        const char* uf;
        bool existe;
    } const casos[] = {
        {"SP", true},  {"sp", true},  {"Sp", true},         // stored upper case
        {"xy", true},  {"XY", true},  {"xY", true},         // stored lower case
        {"\u00e9Z", true}, {"\u00e9z", true},               // the accented letter as stored
        {"\u00c9Z", false},                                  // ... is not folded
        {"S", false},  {"SPX", false}, {" SP", false}, {"", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf);
        EXPECT_EQ(ReajustesPlano::UFExiste(*dm, QString::fromUtf8(c.uf)), c.existe);
    }
    // The look-up reads in a dataset of its own: the shared state list keeps its statement.
    EXPECT_EQ(dm->qryUnidFed->SQL().join(QStringLiteral("\n")), QStringLiteral("Select * from  Tb_UF\norder by cd_uf"));
}

}  // namespace
