// The main window's commands and page switching.
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "controls/NavOutlookBar.h"
#include "entry/Quadro6.h"
#include "grid/ExtGrid.h"
#include "platform/ui/HintPause.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

class Principal : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        CriaModulo();
        JanelaPrincipalTeste::Principal();
        p_->GravaPagina = [this](int pagina) { gravadas_.push_back({pagina, VersaoComunicado}); };
        p_->CarregaPagina = [this](int pagina) { carregadas_.push_back(pagina); };
        p_->PreparaValidacao = [](QWidget*) { return true; };
    }
    void Conecta()
    {
        ScriptedDialogs dialogs;
        p_->ConectaBanco();
        ASSERT_TRUE(dmKWS->adoconKWS->Connected());
    }
    void ComOperadora()
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
    }

    std::vector<std::pair<int, QString>> gravadas_;
    std::vector<int> carregadas_;
};

TEST_F(Principal, CommandsMenusAndNavigationButtons)
{
    TfrmPrincipal& p = *p_;
    const QList<QAction*> acoes = p.acKWS->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(acoes.size(), 14);
    // The no-adjustment actions are reached by no menu item or button.
    for (const char* nome : {"acComunicadoSem", "acValidaSemReajuste", "acImprimeSemReajuste",
                             "acGravarSemReajuste", "acImportaSemReajuste"}) {
        auto* a = p.acKWS->findChild<QAction*>(QString::fromLatin1(nome));
        ASSERT_NE(a, nullptr) << nome;
        EXPECT_EQ(a->property("Category").toString(), "SemReajuste");
    }
    QStringList menu;
    for (QAction* a : p.mmReajuste->actions())
        if (a->isVisible())
            menu << a->text();
    EXPECT_EQ(menu, QStringList({"Cadastrar Comunicado", "Comunicados Antigos", "Importar &Dados",
                                 "&Relatório Conferência", "&Validar Dados", "&Gerar Arquivo XOG"}));
    QStringList botoes;
    for (QToolButton* b : p.olbReajuste->Page()->findChildren<QToolButton*>())
        if (!b->isHidden())
            botoes << b->objectName();
    EXPECT_EQ(botoes, QStringList({"sbtContrColetivo", "sbtValidaReajuste", "SpeedButton4", "sbtImportaComunicado",
                                   "sbtGravaReajuste", "sbtConsulta"}));
    EXPECT_TRUE(p.pgcFrames->tabBar()->isHidden());
    EXPECT_EQ(p.pgcFrames->currentWidget(), p.tbsInicial);
    EXPECT_EQ(p.olbMain->ActiveGroup(), p.olbReajuste);
    EXPECT_EQ(p.olbMain->minimumWidth(), 150);
    EXPECT_EQ(p.olbMain->maximumWidth(), 150);
    EXPECT_EQ(HintHidePause(), 15000);
    // The home sheet shows the product's picture.
    bool figura = false;
    for (QLabel* l : p.tbsInicial->findChildren<QLabel*>())
        figura = figura || !l->pixmap().isNull();
    EXPECT_TRUE(figura);
}

TEST_F(Principal, LeavingThePageSavesItAndHomeToHomeSavesNothing)
{
    Conecta();
    VersaoComunicado = QStringLiteral("3.1.5");
    p_->MostraPagina(0);
    EXPECT_TRUE(gravadas_.empty());
    p_->MostraPagina(8);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    EXPECT_EQ(carregadas_, std::vector<int>({8}));
    p_->MostraPagina(0);
    ASSERT_EQ(gravadas_.size(), 1u);
    EXPECT_EQ(gravadas_[0].first, 8);
    EXPECT_EQ(PaginaAtual, 0);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsInicial);
}

TEST_F(Principal, OlderCommunicationsButtonRefusesWithoutThemAndSwitchesAfterSaving)
{
    ComOperadora();
    Conecta();
    VersaoComunicado = QStringLiteral("3.1.5");
    p_->MostraPagina(8);
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Não existem existem comunicados transmitidos através de versões anteriores.", mrOk);
        p_->sbtConsultaClick(p_->sbtConsulta);
        EXPECT_EQ(dialogs.Shown().at(0).type, mtWarning);
    }
    EXPECT_EQ(VersaoComunicado, "3.1.5");
    EXPECT_EQ(ComunicadosAntigos, "N");
    EXPECT_TRUE(gravadas_.empty());

    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                "VALUES ('000001', '2005-05-01', 1, 1, '2.7.7')");
    QString versaoNaChecagem;
    p_->ValidaLinhaContrato = [&] { versaoNaChecagem = VersaoComunicado; return true; };
    p_->sbtConsultaClick(p_->sbtConsulta);
    EXPECT_EQ(versaoNaChecagem, "3.1.5");
    ASSERT_EQ(gravadas_.size(), 1u);
    EXPECT_EQ(gravadas_[0].second, "3.1.5");  // saved with the layout it was typed in
    EXPECT_EQ(VersaoComunicado, "2.7.7");
    EXPECT_EQ(ComunicadosAntigos, "S");
    EXPECT_EQ(PaginaAtual, 8);
}

TEST_F(Principal, OlderCommunicationsMenuChecksThePendingRowFirst)
{
    Conecta();
    VersaoComunicado = QStringLiteral("3.1.5");
    p_->MostraPagina(8);
    p_->ValidaLinhaContrato = [] { return false; };
    p_->ComunicadosAntigos1Click();
    EXPECT_EQ(VersaoComunicado, "3.1.5");
    EXPECT_EQ(ComunicadosAntigos, "N");
    EXPECT_TRUE(gravadas_.empty());

    p_->ValidaLinhaContrato = [] { return true; };
    p_->ComunicadosAntigos1Click();
    EXPECT_EQ(VersaoComunicado, "2.7.0");
    EXPECT_EQ(ComunicadosAntigos, "S");
    EXPECT_EQ(PaginaAtual, 8);
    // Leaving the page outside the consult mode restores the system's layout.
    ComunicadosAntigos = QStringLiteral("N");
    p_->MostraPagina(0);
    EXPECT_EQ(VersaoComunicado, VersaoSistema);
}

TEST_F(Principal, OperatorSelectionWithoutOperatorsGoesToRegistration)
{
    Conecta();
    int cadastros = 0, selecoes = 0;
    p_->CadastraOperadora = [&](QWidget*) { ++cadastros; };
    p_->SelecionaOperadora = [&](QWidget*) { ++selecoes; };
    p_->acSelOperadoraExecute();
    EXPECT_EQ(cadastros, 1);
    EXPECT_EQ(selecoes, 0);
    EXPECT_FALSE(p_->olbMain->isEnabled());
    EXPECT_FALSE(p_->mmReajuste->isEnabled());
}

TEST_F(Principal, SubmissionErrorsLeadToTheValidationPage)
{
    Conecta();
    VersaoComunicado = QStringLiteral("3.1.5");
    ErrosNaGravacao = true;  // left over from an earlier run
    int janelas = 0;
    p_->JanelaGravacao = [&](QWidget*) {
        ++janelas;
        EXPECT_FALSE(ErrosNaGravacao);
    };
    p_->acGravaReajusteExecute();
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(PaginaAtual, 0);

    p_->JanelaGravacao = [&](QWidget*) { ErrosNaGravacao = true; };
    p_->acGravaReajusteExecute();
    EXPECT_EQ(PaginaAtual, 10);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsValidaReajuste);
}

TEST_F(Principal, HeaderShowsTheCurrentOperator)
{
    ComOperadora();
    Conecta();
    EXPECT_EQ(p_->dbedtRazao->text(), "Operadora Um");
    // The code and the CNPJ with their columns' edit masks.
    EXPECT_EQ(p_->dbedtCodOper->text(), "00000-1");
    EXPECT_EQ(p_->DBEdit1->text(), "11.222.333/0001-81");
    EXPECT_TRUE(p_->mmReajuste->isEnabled());
}

}  // namespace

namespace {

// The main window with its real contract page.
class PrincipalComContrato : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '000001', 'Plano A', '999999999')");
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES ('000001', '2005-06-01', 1, 0, '3.1.5')");
        CriaModulo();
        Principal();
        ScriptedDialogs dialogs;
        p_->ConectaBanco();
    }

};

TEST_F(PrincipalComContrato, ACommandStopsAtAFailingRowWithItsMessage)
{
    p_->acContratoColetivoExecute();
    ASSERT_EQ(PaginaAtual, 8);
    TExtStringGrid& grade = *p_->fraContrColetivo->stgContrato;
    grade.SetCells(TfraContratoColetivo::colContrato, 1, QStringLiteral("CT-1"));  // a contract and nothing else
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Campo: Modalidade de Contratação:\rnão foi preenchido!", IDOK);
        p_->acValidaReajusteExecute();
        EXPECT_EQ(dialogs.Shown().size(), 1u);
    }
    EXPECT_EQ(PaginaAtual, 8);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    // Closing is refused too, and the row stays.
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectAny(IDOK);
        TCloseAction action = caHide;
        p_->FormClose(action);
        EXPECT_EQ(action, caNone);
    }
    EXPECT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 1), "CT-1");
}

// Leaving the page gives its rows back, and a plan nobody changed is not
// rewritten: its stored values stay as they were, though the grid shows them
// rounded.
TEST_F(PrincipalComContrato, LeavingDropsTheRowsAndRewritesNothingUnchanged)
{
    for (int i = 1; i <= 3; ++i)
        db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, DT_INIC_VIGN, SEQ_COMUNICADO, NR_CONTRATO, "
                    "SEQ_REAJUSTE, PC_REAJ) VALUES ('000001', 1, '2005-06-01', 1, ?, ?, 5.555)",
                    {QStringLiteral("CT-%1").arg(i), i});
    const QString antes = db_.Scalar("SELECT group_concat(rowid || ':' || PC_REAJ) FROM TB_REAJUSTE").toString();
    TExtStringGrid& grade = *p_->fraContrColetivo->stgContrato;
    p_->acContratoColetivoExecute();
    ASSERT_EQ(PaginaAtual, 8);
    ASSERT_EQ(grade.RowCount(), 4);
    EXPECT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 3), "CT-3");

    p_->MostraPagina(0);
    EXPECT_EQ(PaginaAtual, 0);
    EXPECT_EQ(grade.RowCount(), 2);
    EXPECT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 1), "");
    EXPECT_EQ(db_.Scalar("SELECT group_concat(rowid || ':' || PC_REAJ) FROM TB_REAJUSTE").toString(), antes);

    p_->acContratoColetivoExecute();
    ASSERT_EQ(grade.RowCount(), 4);
    EXPECT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 3), "CT-3");
}

}  // namespace

namespace {

// Closing through the menu, with a click on each item, as a user does.
void ClicaSair(TfrmPrincipal& p)
{
    QMenuBar* barra = p.menuBar();
    QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->actionGeometry(p.Arquivo1->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Arquivo1->isVisible(); }));
    QTest::mouseClick(p.Arquivo1, Qt::LeftButton, Qt::NoModifier, p.Arquivo1->actionGeometry(p.Sair1).center());
    QApplication::processEvents();
}

// A single stored row that the row checks refuse (the first reason with a 0%
// adjustment), as an import may leave it.
class FechaComLinhaInvalida : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        GravaComunicadoDeUmaLinha(0);
        CriaModulo();
        Principal();
        {
            ScriptedDialogs dialogs;
            p_->ConectaBanco();
        }
        p_->show();
        QApplication::setActiveWindow(p_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(p_.get()));
    }
};

// With one row on the page the close is refused all the same: leaving the
// page would store the refused row unchecked.
TEST_F(FechaComLinhaInvalida, ClosingWithTheContractPageShownChecksASingleRowToo)
{
    QTest::mouseClick(p_->sbtContrColetivo, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    TExtStringGrid& grade = *p_->fraContrColetivo->stgContrato;
    ASSERT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 1), "CT-1");
    ASSERT_TRUE(grade.Cells(TfraContratoColetivo::colContrato, 2).trimmed().isEmpty());
    const QRect celula = grade.CellRect(TfraContratoColetivo::colContrato, 1);
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
    QApplication::processEvents();
    ASSERT_EQ(grade.Row(), 1);
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Quando a Característica do Reajuste é igual a", IDOK);
        ClicaSair(*p_);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.Pending() == 0; }));
    }
    EXPECT_TRUE(p_->isVisible());
    EXPECT_FALSE(InicioAbortado);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
}

}  // namespace
