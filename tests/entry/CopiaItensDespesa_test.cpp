// The copy of franchise items into a new communication or a new row.
#include "entry/CopiaItensDespesa.h"

#include "app/Utilitarios.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"
#include "tests/entry/ComunicadosDeTeste.h"

using namespace comunicados_teste;

namespace {

class CopiaItens : public ComunicadosDeTeste {
protected:
    // Copies the items of row (plan 1, adjustment 1) of a source communication
    // into a new one of sequence 3 on 31/01/2004, in a transaction of the test.
    void Copia(const char* dataOrigem, int seqOrigem, const QString& versao)
    {
        DataComunicado = Data(2004, 1, 31);
        TDateTime origem = 0;
        IsoToDate(QString::fromLatin1(dataOrigem), origem);
        dmKWS->AbreIncItemDespesa(kOper, origem, seqOrigem, 1, 1);
        dmKWS->AbreItensDespReaj(kOper, DataComunicado, 3, 1, 1);
        dmKWS->cdsItemDespReaj->SetTag(0);
        IncorporandoComunicado = QStringLiteral("S");
        CopiaItensDespesa(TCopiaItens::ciComunicado, 3, versao);
    }
    QStringList Copiados()
    {
        return Linhas("SELECT CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_ANTES, "
                      "PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_COMUNICADO = 3 "
                      "ORDER BY CD_ITEM_DESP_ASST");
    }
};

}  // namespace

TEST(CodigoItemConvertido, KeepsTheCommonCodesAndMovesTwoOthersTo37And38)
{
    struct Caso {
        int codigo;
        int esperado;
    };
    int fora = 0;
    const Caso casos[] = {{2, 2}, {7, 7}, {9, 37}, {16, 16}, {20, 20}, {23, 23}, {10, 38},
                          {34, 34}, {35, 35}, {37, 37}, {38, 38}, {11, 0}, {199, 0}, {8, 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(CodigoItemConvertido(c.codigo, fora), c.esperado) << c.codigo;
    EXPECT_EQ(fora, 5);
}

TEST_F(CopiaItens, AnOlderSourceGivesTheCurrentCodesWithItsValuesBeforeTheChange)
{
    Copia("2005-06-01", 1, "2");
    // 9 and 10 become 37 and 38; 11 is a third foreign code and is dropped.
    EXPECT_EQ(Copiados(), (QStringList{"5|50|0|0|0|internação", "37|100|0|0|0|nove", "38|0|0|20|0|dez"}));
}

TEST_F(CopiaItens, ACurrentSourceKeepsAllFourValues)
{
    Copia("2004-01-31", 1, "3");
    EXPECT_EQ(Copiados(), (QStringList{"3|0|0|5|7,5|exame", "6|10|12|0|0|consulta"}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_COMUNICADO = 3 AND SEQ_PLANO = 1 "
                    "AND SEQ_REAJUSTE = 1 AND DT_INIC_VIGN = '2004-01-31'"),
              2);
}

TEST_F(CopiaItens, AConvertedItemMeetingTheSourcesOwnCodeFailsTheWholeCopy)
{
    // An older communication holding its own 37 or 38 beside the foreign
    // codes 9 and 10, which become 37 and 38.
    for (const int proprio : {37, 38}) {
        SCOPED_TRACE(proprio);
        db_.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                    "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM, TX_OBSERVACAO) "
                    "VALUES (?, '2005-06-01', 1, 1, 1, ?, 7, 'próprio')",
                    {kOper, proprio});
        // The item set tells of the refused row as it does of any.
        ScriptedDialogs caixas;
        caixas.Expect("duplicate values", IDOK);
        QString erro;
        {
            TTransaction transacao(*dmKWS->adoconKWS);
            try {
                Copia("2005-06-01", 1, "2");
            } catch (const EDatabaseError& e) {
                erro = e.Message();
            }
        }
        // The database's own words, which the caller translates.
        EXPECT_TRUE(erro.contains("duplicate values in the index, primary key")) << erro.toStdString();
        EXPECT_EQ(Utilitarios::TraduzErroBanco(erro), "Houve violação de chave primária");
        EXPECT_EQ(caixas.Shown().size(), 1u);
        EXPECT_EQ(Copiados(), QStringList());
        db_.Execute("DELETE FROM TB_ITEM_DESP_REAJUSTE WHERE CD_ITEM_DESP_ASST = ?", {proprio});
    }
}

TEST_F(CopiaItens, ARowCopyKeepsTheCommunicationAndTakesTheNewRow)
{
    DataComunicado = Data(2004, 1, 31);
    dmKWS->AbreIncItemDespesa(kOper, DataComunicado, 1, 1, 1);
    dmKWS->AbreItensDespReaj(kOper, DataComunicado, 1, 1, 5);
    dmKWS->cdsItemDespReaj->SetTag(0);
    CopiaItensDespesa(TCopiaItens::ciLinha, 5, "3");
    EXPECT_EQ(Linhas("SELECT SEQ_COMUNICADO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST FROM TB_ITEM_DESP_REAJUSTE "
                     "WHERE SEQ_REAJUSTE = 5 ORDER BY CD_ITEM_DESP_ASST"),
              (QStringList{"1|5|3", "1|5|6"}));
}
