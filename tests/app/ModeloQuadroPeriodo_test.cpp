// The period frame base: what the main window and the user's clicks call, in
// which order, and that the base itself can stand in for a page.
#include "app/ModeloQuadroPeriodo.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class QuadroGravador : public TfraModeloQuadroPeriodo {
public:
    QStringList chamadas;
    void CarregaQuadro() override { chamadas << "CarregaQuadro:" + cbxPeriodo->currentText(); }
    void GravaQuadro() override { chamadas << "GravaQuadro:" + cbxPeriodo->currentText(); }
    void IncluiPeriodo() override { chamadas << "IncluiPeriodo"; }
    void CarregaPeriodos() override { chamadas << "CarregaPeriodos"; }
    void SelecionaPeriodo() override { chamadas << "SelecionaPeriodo:" + cbxPeriodo->currentText(); }
    void EditaPeriodo() override { chamadas << "EditaPeriodo"; }
};

} // namespace

TEST(ModeloQuadroPeriodo, BaseStandsInForAPageAndStartsWithEditingOff)
{
    TfraModeloQuadroPeriodo base;
    base.Carrega();
    base.Grava();
    EXPECT_EQ(base.pnlTituloQuadro->text(), "Quadro N: Nome Quadro");
    EXPECT_FALSE(base.btnEditaPeriodo->isEnabled());
    EXPECT_TRUE(base.btnIncluiPeriodo->isEnabled());
    for (const char* nome : {"Panel2", "Panel3", "Image1", "pnlTituloQuadro", "gbxPeriodo", "cbxPeriodo",
                             "btnIncluiPeriodo", "btnEditaPeriodo"})
        EXPECT_NE(base.findChild<QWidget*>(nome), nullptr) << nome;
    base.SetTitulo("Quadro 1: Contratos");
    EXPECT_EQ(base.Titulo(), "Quadro 1: Contratos");
}

TEST(ModeloQuadroPeriodo, ChoosingAPeriodSavesTheOldOneBeforeSelectingAndLoadingTheNew)
{
    QuadroGravador q;
    q.cbxPeriodo->addItems({"25 de fevereiro de 2003", "1 de março de 2004"});
    q.cbxPeriodo->setCurrentIndex(0);
    // Filling or moving the list from code is not the user's choice.
    EXPECT_TRUE(q.chamadas.isEmpty());

    q.cbxPeriodo->setCurrentIndex(1);
    emit q.cbxPeriodo->activated(1);
    // The list already shows the new period when the old one is saved: the
    // pages keep the period they loaded, not the list's text.
    EXPECT_EQ(q.chamadas, (QStringList{"GravaQuadro:1 de março de 2004", "SelecionaPeriodo:1 de março de 2004",
                                       "CarregaQuadro:1 de março de 2004"}));
}

TEST(ModeloQuadroPeriodo, EntriesAndButtonsReachTheirOperations)
{
    QuadroGravador q;
    q.Carrega();
    q.Grava();
    q.btnIncluiPeriodo->click();
    q.btnEditaPeriodo->click();  // disabled: nothing
    q.btnEditaPeriodo->setEnabled(true);
    q.btnEditaPeriodo->click();
    EXPECT_EQ(q.chamadas, (QStringList{"CarregaQuadro:", "GravaQuadro:", "IncluiPeriodo", "EditaPeriodo"}));
}

TEST(ModeloQuadroPeriodo, AnEmbeddingWindowCanTakeAButtonOver)
{
    QuadroGravador q;
    QStringList antes;
    QObject::disconnect(q.btnIncluiPeriodo, &QAbstractButton::clicked, &q, nullptr);
    QObject::connect(q.btnIncluiPeriodo, &QAbstractButton::clicked, &q, [&] {
        antes << "verificacao";
        q.btnIncluiPeriodoClick(q.btnIncluiPeriodo);
    });
    q.btnIncluiPeriodo->click();
    EXPECT_EQ(antes, QStringList{"verificacao"});
    EXPECT_EQ(q.chamadas, QStringList{"IncluiPeriodo"});
}
