// The no-adjustment communication's reads and writes, without any window: an
// operator's years and the one chosen, and a year's contracts replaced whole
// or not at all.
#include "app/ComunicadoSemReajuste.h"

#include "app/udmKWS.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Operator code used throughout; the seeded 2007 row belongs to '000002', not to it.
const QString kOper = QStringLiteral("123455");

class ComunicadoSemReajusteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called at both ends of each test, so no test starts or ends with the previous one's
        // state.
        ReiniciaEstadoPrograma();
        dm_ = std::make_unique<TdmKWS>();
        // The global dmKWS points at the module that dm_ owns. db_ is declared before dm_, so the
        // module is destroyed before the temporary database.
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, ?, 'Plano', '999999999')",
                {kOper});
        // Seeds three communications: 2005 transmitted and 2004 not, both for kOper, plus 2007 for
        // another operator.
        Executa("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE VALUES (?, '2005-01-01', 1), (?, '2004-01-01', 0), "
                "('000002', '2007-01-01', 0)",
                {kOper, kOper});
    }
    void TearDown() override { ReiniciaEstadoPrograma(); }
    void Executa(const QString& sql, const QVariantList& valores = {}) const { dm_->adoconKWS->Execute(sql, valores); }
    // Joins the 2005 contracts as contract|bene|patr, sorted, so the order of writing does not
    // matter. With no rows, SQLite's group_concat yields NULL and toString gives an empty string.
    QString Contratos() const
    {
        return db_
            .Scalar("SELECT group_concat(l, ';') FROM (SELECT NR_CONTRATO || '|' || NR_BENE || '|' || IN_PATR AS l "
                    "FROM TB_SEM_REAJUSTE WHERE DT_INIC_VIGN = '2005-01-01' ORDER BY l)")
            .toString();
    }
    // The transmitted flag of the 2005 communication, which GravaContratos is expected to change.
    int Transmitido() const
    {
        return db_.Scalar("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO_SEM_REAJUSTE WHERE DT_INIC_VIGN = '2005-01-01'")
            .toInt();
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

TEST_F(ComunicadoSemReajusteTest, TheOperatorsYearsInOrderAndTheOneChosen)
{
    using namespace ComunicadoSemReajuste;
    // kOper's years come oldest first; the 2007 row of the other operator is not among them.
    const std::vector<TAno> anos = AbreAnos(*dm_, kOper);
    ASSERT_EQ(anos.size(), 2u);
    EXPECT_EQ(Ano(anos[0].data), 2004);
    EXPECT_FALSE(anos[0].transmitido);
    EXPECT_EQ(Ano(anos[1].data), 2005);
    EXPECT_TRUE(anos[1].transmitido);
    // With the third argument true, only one of the two years is returned.
    ASSERT_EQ(AbreAnos(*dm_, kOper, true).size(), 1u);
    // AnoEscolhido returns the list index of the matching year, here 0 for 2004.
    EXPECT_EQ(AnoEscolhido(anos, EncodeDate(2004, 1, 1)), 0);
    // Another operator's year is not among these: the last one is taken.
    EXPECT_EQ(AnoEscolhido(anos, EncodeDate(2007, 1, 1)), 1);
    // An empty list yields -1.
    EXPECT_EQ(AnoEscolhido({}, EncodeDate(2007, 1, 1)), -1);
    // 2007 belongs only to '000002', so UltimoAno looks at every operator's years, not just
    // kOper's.
    EXPECT_EQ(UltimoAno(*dm_), 2007);
}

TEST_F(ComunicadoSemReajusteTest, AYearsContractsAreReplacedWholeOrNotAtAll)
{
    using namespace ComunicadoSemReajuste;
    const TDateTime ano = EncodeDate(2005, 1, 1);
    // With the last argument false the transmitted flag stays 1; the call at the end, with true,
    // sets it to 0.
    GravaContratos(*dm_, kOper, ano, {{1, "A", 10, 2}, {1, "B", 20, 3}}, false);
    EXPECT_EQ(Contratos(), "A|10|2;B|20|3");
    EXPECT_EQ(Transmitido(), 1);

    // A row the database refuses half-way: nothing changes.
    Executa("CREATE TRIGGER RECUSA BEFORE INSERT ON TB_SEM_REAJUSTE WHEN NEW.NR_CONTRATO = 'X' "
            "BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    // 'C' is inserted before the trigger refuses 'X'. The expectations that follow need the old
    // list, the flag and no open transaction all left in place.
    EXPECT_ANY_THROW(GravaContratos(*dm_, kOper, ano, {{1, "C", 5, 2}, {1, "X", 6, 2}}, true));
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    EXPECT_EQ(Contratos(), "A|10|2;B|20|3");
    EXPECT_EQ(Transmitido(), 1);

    // Reopened, the year is marked untransmitted with its new list.
    GravaContratos(*dm_, kOper, ano, {{1, "C", 5, 2}}, true);
    EXPECT_EQ(Contratos(), "C|5|2");
    EXPECT_EQ(Transmitido(), 0);
}

}  // namespace
