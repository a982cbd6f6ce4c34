// The observation editor writes into the current item row, which it leaves
// in edit state, and takes no more than the field's size.
#include "entry/EditaObservacao.h"

#include "ComunicadosDeTeste.h"
#include "platform/db/ClientDataSet.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace comunicados_teste;

namespace {

using EditaObservacao = ComunicadosDeTeste;

TEST_F(EditaObservacao, TypedTextGoesIntoTheRowUpToTheFieldSize)
{
    dm_->AbreItensDespReaj(kOper, Data(2004, 1, 31), 1, 1, 1);
    TClientDataSet& cds = *dm_->cdsItemDespReaj;
    ASSERT_TRUE(cds.Locate("CD_ITEM_DESP_ASST", 3));
    TfrmEditaObservacao f;
    EXPECT_EQ(f.TX_OBSERVACAO->toPlainText(), "exame");
    EXPECT_EQ(f.MaxLength(), 150);
    EXPECT_EQ(f.btnConfirma->toolTip(), "Confirma");

    f.TX_OBSERVACAO->moveCursor(QTextCursor::End);
    QTest::keyClicks(f.TX_OBSERVACAO, " simples");
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(cds.FieldByName("TX_OBSERVACAO").AsString(), "exame simples");

    f.TX_OBSERVACAO->setPlainText(QString(200, QLatin1Char('x')));
    EXPECT_EQ(f.TX_OBSERVACAO->toPlainText().size(), 150);
    EXPECT_EQ(cds.FieldByName("TX_OBSERVACAO").AsString(), QString(150, QLatin1Char('x')));
    // Nothing is posted here.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE TX_OBSERVACAO = 'exame'"), 1);
}

}  // namespace
