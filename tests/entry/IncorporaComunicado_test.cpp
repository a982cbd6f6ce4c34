// Filling a new communication with the rows and items of another one.
#include "entry/IncorporaComunicado.h"

#include "platform/db/ClientDataSet.h"
#include "tests/entry/ComunicadosDeTeste.h"

using namespace comunicados_teste;

namespace {

// Reads the TB_REAJUSTE rows of one date (%1, quoted) and one sequence (%2). The date and sequence
// come first so LinhasDe can cut them off, and the ORDER BY SEQ_PLANO lets two lists be compared
// row by row.
const char* const kLinhas =
    "SELECT DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, "
    "DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, PC_REAJ, NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, "
    "CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, "
    "CD_PLANO_OPER FROM TB_REAJUSTE WHERE DT_INIC_VIGN = '%1' AND SEQ_COMUNICADO = %2 ORDER BY SEQ_PLANO";

// Every test copies into sequence 3 of 31/01/2004. The sources it reads from are sequences 1 and 2
// of that date and sequence 1 of 01/06/2005.
class Incorpora : public ComunicadosDeTeste {
protected:
    // The new communication: sequence 3 of 31/01/2004, its header stored.
    void SetUp() override
    {
        // The base setup runs first, because the header insert below needs the database and kOper
        // it prepares.
        ComunicadosDeTeste::SetUp();
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                    "VALUES (?, '2004-01-31', 3, '3.1.5')",
                    {kOper});
        // The copied rows and items are written under this date, whatever the source's date, as
        // the older-layout case shows.
        DataComunicado = Data(2004, 1, 31);
    }
    QStringList LinhasDe(const char* data, int sequencia)
    {
        // Linhas gives each row as its fields joined by '|'. section(..., 2) keeps the third field
        // onward, so "2004-01-31|1|1|..." becomes "1|...", and rows of different sequences can be
        // compared.
        QStringList l = Linhas(QString::fromLatin1(kLinhas).arg(QLatin1String(data)).arg(sequencia));
        // The date and the sequence apart, a copied row reads as its source.
        for (QString& s : l)
            s = s.section(QLatin1Char('|'), 2);
        return l;
    }
};

}  // namespace

TEST_F(Incorpora, CopiesEveryRowAndItsItemsIntoTheNewCommunicationOnly)
{
    // Both snapshots are taken before the copy, so the checks after it prove that neither source
    // sequence 1 nor sequence 2 was touched.
    const QStringList origem = LinhasDe("2004-01-31", 1);
    const QStringList transmitido = LinhasDe("2004-01-31", 2);
    // Opens the source rows, date 31/01/2004 and sequence 1, for the copy to read.
    dmKWS->AbreIncReajuste(kOper, Data(2004, 1, 31), 1);
    // Marks an incorporation in progress; the copy must turn it back to "N" when it ends.
    IncorporandoComunicado = QStringLiteral("S");

    // Copies into sequence 3 with layout "3"; true means the copy was saved.
    EXPECT_TRUE(IncorporaComunicado(kOper, 3, "3"));

    EXPECT_EQ(LinhasDe("2004-01-31", 3), origem);
    // Without this the equality above would also pass on two empty lists.
    EXPECT_EQ(origem.size(), 2);
    EXPECT_EQ(LinhasDe("2004-01-31", 1), origem);
    EXPECT_EQ(LinhasDe("2004-01-31", 2), transmitido);
    // The two items of plan 1, adjustment 1 are copied under sequence 3. Decimals show with a
    // comma, as in "7,5".
    EXPECT_EQ(Linhas("SELECT SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_APOS "
                     "FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_COMUNICADO = 3 ORDER BY CD_ITEM_DESP_ASST"),
              (QStringList{"1|1|3|0|7,5", "1|1|6|12|0"}));
    EXPECT_EQ(IncorporandoComunicado, "N");
    // The item set's Tag is back to 1 after the copy.
    EXPECT_EQ(dmKWS->cdsItemDespReaj->Tag(), 1);
    // No transaction is left open after a successful copy.
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
}

TEST_F(Incorpora, AnOlderSourceLandsInTheCurrentLayout)
{
    // The source is the older-layout communication of 01/06/2005; layout "2" is passed to the copy
    // below.
    dmKWS->AbreIncReajuste(kOper, Data(2005, 6, 1), 1);
    IncorporandoComunicado = QStringLiteral("S");
    EXPECT_TRUE(IncorporaComunicado(kOper, 3, "2"));
    // Apart from the date and the sequence, the rows read as their source even though the layouts
    // differ.
    EXPECT_EQ(LinhasDe("2004-01-31", 3), LinhasDe("2005-06-01", 1));
    // The older item codes are turned into the current ones, so the copy holds 5, 37 and 38 under
    // the new date.
    EXPECT_EQ(Linhas("SELECT CD_ITEM_DESP_ASST FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_COMUNICADO = 3 "
                     "AND DT_INIC_VIGN = '2004-01-31' ORDER BY CD_ITEM_DESP_ASST"),
              (QStringList{"5", "37", "38"}));
}

TEST_F(Incorpora, AFailedItemLeavesNothingOfTheCopy)
{
    // Every item insert is refused, so the copy fails after its TB_REAJUSTE rows may already have
    // been written.
    db_.Execute("CREATE TRIGGER recusa BEFORE INSERT ON TB_ITEM_DESP_REAJUSTE "
                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    // The item set tells of the refused row first; the copy then reports its failure.
    ScriptedDialogs boxes;
    // The dialogs are expected in this order: the database's own message first, then the copy's
    // error.
    boxes.Expect("disco cheio", IDOK).Expect("ERRO na gravação: ", IDOK);
    dmKWS->AbreIncReajuste(kOper, Data(2004, 1, 31), 1);
    IncorporandoComunicado = QStringLiteral("S");

    EXPECT_FALSE(IncorporaComunicado(kOper, 3, "3"));

    EXPECT_EQ(boxes.Shown().back().icon, DialogIcon::Error);
    // The rows and the items are undone together, so nothing of sequence 3 stays.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_REAJUSTE WHERE SEQ_COMUNICADO = 3"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_COMUNICADO = 3"), 0);
    // The header stays, empty.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 3"), 1);
    // The flag, the Tag and the transaction are restored on failure just as on success.
    EXPECT_EQ(IncorporandoComunicado, "N");
    EXPECT_EQ(dmKWS->cdsItemDespReaj->Tag(), 1);
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
}

TEST_F(Incorpora, TwoOlderItemsOnOneCodeLeaveNothingOfTheCopy)
{
    // The older source's own 37 meets its item 9, which becomes 37.
    db_.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM, TX_OBSERVACAO) "
                "VALUES (?, '2005-06-01', 1, 1, 1, 37, 7, 'trinta e sete')",
                {kOper});
    ScriptedDialogs boxes;
    // The duplicate key shows the driver's text first; the copy then reports it in its own words,
    // checked below.
    boxes.Expect("duplicate values", IDOK).Expect("ERRO na gravação: ", IDOK);
    dmKWS->AbreIncReajuste(kOper, Data(2005, 6, 1), 1);
    IncorporandoComunicado = QStringLiteral("S");

    EXPECT_FALSE(IncorporaComunicado(kOper, 3, "2"));

    // Exactly two dialogs, so the error message is not shown twice.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "ERRO na gravação: Houve violação de chave primária");
    EXPECT_EQ(boxes.Shown()[1].icon, DialogIcon::Error);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_REAJUSTE WHERE SEQ_COMUNICADO = 3"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_COMUNICADO = 3"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 3"), 1);
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
}
