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
#include <map>
#include <memory>
#include <string>

namespace {

class Principal : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        CriaModulo();
        // Qualified because, inside a class named Principal, the bare name would mean the fixture
        // class itself rather than the base's window-building method.
        JanelaPrincipalTeste::Principal();
        // Each save is recorded with the VersaoComunicado in effect when the hook runs. A test can
        // then tell which layout a page was saved under, even after the version changes: the
        // older-communications test expects "3.1.5" while the version ends at "2.7.7".
        p_->GravaPagina = [this](int pagina) { gravadas_.push_back({pagina, VersaoComunicado}); };
        p_->CarregaPagina = [this](int pagina) { carregadas_.push_back(pagina); };
        // Validation preparation always succeeds here, so a page switch is never held up by it.
        p_->PreparaValidacao = [](QWidget*) { return true; };
    }
    void Conecta()
    {
        // The scripted dialogs live only for the connection, answering whatever it shows; they are
        // gone before the test's own expectations start.
        ScriptedDialogs dialogs;
        p_->ConectaBanco();
        ASSERT_TRUE(dmKWS->adoconKWS->Connected());
    }
    // Tests call this before Conecta, so the operator row is already there when the connection
    // fills the header and enables the menu.
    void ComOperadora()
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
    }

    // One entry per save, in call order: the page number left and the communication version
    // current at that moment.
    std::vector<std::pair<int, QString>> gravadas_;
    // Page numbers in the order the window asked to load them.
    std::vector<int> carregadas_;
};

TEST_F(Principal, CommandsMenusAndNavigationButtons)
{
    TfrmPrincipal& p = *p_;
    // Direct children only, so actions nested under other objects are not counted toward the 14.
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
    // Only items whose action is visible are listed, in menu order, so hidden commands do not
    // appear in the expected list.
    for (QAction* a : p.mmReajuste->actions())
        if (a->isVisible())
            menu << a->text();
    EXPECT_EQ(menu, QStringList({"Cadastrar Comunicado", "Comunicados Antigos", "Importar &Dados",
                                 "&Relatório Conferência", "&Validar Dados", "&Gerar Arquivo XOG"}));
    QStringList botoes;
    // isHidden is used rather than isVisible: this fixture never shows the window, and isVisible
    // would be false for every button of an unshown parent.
    for (QToolButton* b : p.olbReajuste->Page()->findChildren<QToolButton*>())
        if (!b->isHidden())
            botoes << b->objectName();
    EXPECT_EQ(botoes, QStringList({"sbtContrColetivo", "sbtValidaReajuste", "SpeedButton4", "sbtImportaComunicado",
                                   "sbtGravaReajuste", "sbtConsulta"}));
    // The tab bar is hidden, so sheets change only through the window's own commands.
    EXPECT_TRUE(p.pgcFrames->tabBar()->isHidden());
    EXPECT_EQ(p.pgcFrames->currentWidget(), p.tbsInicial);
    EXPECT_EQ(p.olbMain->ActiveGroup(), p.olbReajuste);
    // Equal minimum and maximum widths pin the navigation bar at 150.
    EXPECT_EQ(p.olbMain->minimumWidth(), 150);
    EXPECT_EQ(p.olbMain->maximumWidth(), 150);
    EXPECT_EQ(HintHidePause(), 15000);
    // The home sheet shows the product's picture.
    bool figura = false;
    // Any label with a non-null pixmap on the home sheet is enough to pass.
    for (QLabel* l : p.tbsInicial->findChildren<QLabel*>())
        figura = figura || !l->pixmap().isNull();
    EXPECT_TRUE(figura);
}

TEST_F(Principal, LeavingThePageSavesItAndHomeToHomeSavesNothing)
{
    Conecta();
    VersaoComunicado = QStringLiteral("3.1.5");
    // Going from page 0 to page 0 must not call the save hook.
    p_->MostraPagina(0);
    EXPECT_TRUE(gravadas_.empty());
    // Page 8 maps to the contract sheet, and entering it loads page 8 exactly once.
    p_->MostraPagina(8);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    EXPECT_EQ(carregadas_, std::vector<int>({8}));
    // Leaving page 8 saves it once, then PaginaAtual and the shown sheet return to home.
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

    // Now there is a row with IN_TRANSMITIDO 1 and its own version, which the second click is
    // expected to switch to.
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                "VALUES ('000001', '2005-05-01', 1, 1, '2.7.7')");
    QString versaoNaChecagem;
    // Records the version seen by the row check, proving the check runs before the version is
    // switched.
    p_->ValidaLinhaContrato = [&] { versaoNaChecagem = VersaoComunicado; return true; };
    p_->sbtConsultaClick(p_->sbtConsulta);
    EXPECT_EQ(versaoNaChecagem, "3.1.5");
    // Then the page is saved once under the old version, and only after that do the version and
    // the "S" flag change, with page 8 still current.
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
    // A failing row check blocks the menu command completely: no version change, no mode change,
    // no save.
    p_->ValidaLinhaContrato = [] { return false; };
    p_->ComunicadosAntigos1Click();
    EXPECT_EQ(VersaoComunicado, "3.1.5");
    EXPECT_EQ(ComunicadosAntigos, "N");
    EXPECT_TRUE(gravadas_.empty());

    // With the check passing, the menu switches to "2.7.0" and sets "S". This fixture has no
    // communication rows, so unlike the button, the menu needs none.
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

// Without an operator, selecting one leads to the registration hook once and never to the
// selection hook. Navigation bar and menu stay disabled afterwards.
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
    // The flag is set beforehand; the first window hook asserts it is false, so the command clears
    // it before opening the window.
    ErrosNaGravacao = true;  // left over from an earlier run
    int janelas = 0;
    p_->JanelaGravacao = [&](QWidget*) {
        ++janelas;
        EXPECT_FALSE(ErrosNaGravacao);
    };
    p_->acGravaReajusteExecute();
    EXPECT_EQ(janelas, 1);
    // No errors reported: the command ends on the home page.
    EXPECT_EQ(PaginaAtual, 0);

    // Errors reported by the window send the command to page 10, the validation sheet.
    p_->JanelaGravacao = [&](QWidget*) { ErrosNaGravacao = true; };
    p_->acGravaReajusteExecute();
    EXPECT_EQ(PaginaAtual, 10);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsValidaReajuste);
}

TEST_F(Principal, HeaderShowsTheCurrentOperator)
{
    ComOperadora();
    Conecta();
    // The header's edits show the operator loaded at connection time.
    EXPECT_EQ(p_->dbedtRazao->text(), "Operadora Um");
    // The code and the CNPJ with their columns' edit masks.
    EXPECT_EQ(p_->dbedtCodOper->text(), "00000-1");
    EXPECT_EQ(p_->DBEdit1->text(), "11.222.333/0001-81");
    // With an operator present the menu is enabled, unlike the no-operator case above.
    EXPECT_TRUE(p_->mmReajuste->isEnabled());
}

}  // namespace

namespace {

// The main window with its real contract page.
class PrincipalComContrato : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        // Data goes in before the module and window are built, so the first connection already
        // sees one operator, one plan and one untransmitted communication for 2005-06-01.
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '000001', 'Plano A', '999999999')");
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES ('000001', '2005-06-01', 1, 0, '3.1.5')");
        CriaModulo();
        // Unqualified here, since this fixture's name does not hide the base method.
        Principal();
        ScriptedDialogs dialogs;
        p_->ConectaBanco();
    }

};

TEST_F(PrincipalComContrato, ACommandStopsAtAFailingRowWithItsMessage)
{
    // Opening the contract command shows page 8 with its grid loaded for the plan.
    p_->acContratoColetivoExecute();
    ASSERT_EQ(PaginaAtual, 8);
    TExtStringGrid& grade = *p_->fraContrColetivo->stgContrato;
    // Row 1 is the first data row. Only the contract cell is filled, so the row check finds the
    // next required field empty.
    grade.SetCells(TfraContratoColetivo::colContrato, 1, QStringLiteral("CT-1"));  // a contract and nothing else
    {
        ScriptedDialogs dialogs;
        // One message naming the first empty field, and the command stops there: page and sheet
        // stay on the contract grid.
        dialogs.Expect("Campo: Modalidade de Contratação:\rnão foi preenchido!", IDOK);
        p_->acValidaReajusteExecute();
        EXPECT_EQ(dialogs.Shown().size(), 1u);
    }
    EXPECT_EQ(PaginaAtual, 8);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    // Closing is refused too, and the row stays.
    {
        ScriptedDialogs dialogs;
        // Whatever dialog the close raises is answered OK.
        dialogs.ExpectAny(IDOK);
        TCloseAction action = caHide;
        // A failing row turns the close action from caHide into caNone, so the window stays open
        // and the grid keeps the row.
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
    // Three stored rows CT-1 to CT-3, each with a three-decimal percentage that the grid can only
    // show rounded.
    for (int i = 1; i <= 3; ++i)
        db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, DT_INIC_VIGN, SEQ_COMUNICADO, NR_CONTRATO, "
                    "SEQ_REAJUSTE, PC_REAJ) VALUES ('000001', 1, '2005-06-01', 1, ?, ?, 5.555)",
                    {QStringLiteral("CT-%1").arg(i), i});
    // Snapshot of each row id with its raw percentage. A rewrite from the grid would show up as
    // 5.56 instead of 5.555.
    const QString antes = db_.Scalar("SELECT group_concat(rowid || ':' || PC_REAJ) FROM TB_REAJUSTE").toString();
    TExtStringGrid& grade = *p_->fraContrColetivo->stgContrato;
    p_->acContratoColetivoExecute();
    ASSERT_EQ(PaginaAtual, 8);
    // Four rows for three stored ones: one fixed row above the data, so CT-3 sits in row 3.
    ASSERT_EQ(grade.RowCount(), 4);
    EXPECT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 3), "CT-3");

    p_->MostraPagina(0);
    EXPECT_EQ(PaginaAtual, 0);
    // After leaving, the grid is cut back to the fixed row plus one blank data row.
    EXPECT_EQ(grade.RowCount(), 2);
    EXPECT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 1), "");
    EXPECT_EQ(db_.Scalar("SELECT group_concat(rowid || ':' || PC_REAJ) FROM TB_REAJUSTE").toString(), antes);

    // Re-entering reloads the three rows from the database.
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
    // Clicks the centre of the File entry in the menu bar, then waits for its popup to appear.
    // Clicking Sair before the popup is visible would hit nothing.
    QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->actionGeometry(p.Arquivo1->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Arquivo1->isVisible(); }));
    QTest::mouseClick(p.Arquivo1, Qt::LeftButton, Qt::NoModifier, p.Arquivo1->actionGeometry(p.Sair1).center());
    // Lets the close request and anything it triggers run before the caller checks the result.
    QApplication::processEvents();
}

// A single stored row that the row checks refuse (the first reason with a 0%
// adjustment), as an import may leave it.
class FechaComLinhaInvalida : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        GravaComunicadoDeUmaLinha(0);
        // The module and window are built after the row is stored, so the connection loads it.
        CriaModulo();
        Principal();
        {
            ScriptedDialogs dialogs;
            p_->ConectaBanco();
        }
        // The window is shown and made active because the test drives it with real mouse clicks,
        // which need an active, visible target.
        p_->show();
        QApplication::setActiveWindow(p_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(p_.get()));
    }
};

// With one row on the page the close is refused all the same: leaving the
// page would store the refused row unchecked.
TEST_F(FechaComLinhaInvalida, ClosingWithTheContractPageShownChecksASingleRowToo)
{
    // Enters the contract page through its button, as a user would.
    QTest::mouseClick(p_->sbtContrColetivo, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    TExtStringGrid& grade = *p_->fraContrColetivo->stgContrato;
    ASSERT_EQ(grade.Cells(TfraContratoColetivo::colContrato, 1), "CT-1");
    // Row 2 is blank, confirming the page holds a single data row.
    ASSERT_TRUE(grade.Cells(TfraContratoColetivo::colContrato, 2).trimmed().isEmpty());
    const QRect celula = grade.CellRect(TfraContratoColetivo::colContrato, 1);
    // Clicking the contract cell makes row 1 the grid's current row before closing.
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
    QApplication::processEvents();
    ASSERT_EQ(grade.Row(), 1);
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Quando a Característica do Reajuste é igual a", IDOK);
        ClicaSair(*p_);
        // The refusal message is waited for, since it comes out of the menu's event handling
        // rather than synchronously within the click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.Pending() == 0; }));
    }
    EXPECT_TRUE(p_->isVisible());
    // A refused close neither hides the window nor marks the start as aborted, and the contract
    // page stays shown.
    EXPECT_FALSE(InicioAbortado);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
}

}  // namespace

namespace {

// A plan whose rows were stored by other means than the page: a percentage of
// three decimals, an analysis end on the month's last day, a justification
// with a line break. The page shows them rounded, to the month and on one
// line; leaving it must store them so only where the user changed the row.
class PrincipalLinhasDeFora : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '000001', 'Plano A', '999999999')");
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES ('000001', '2024-06-01', 1, 0, '3.1.5')");
        // One row per quirk: a 5.555 percentage, an analysis end on 2023-12-31 instead of the 1st,
        // and a justification containing CRLF.
        struct Linha {
            int seq;
            double percentual;
            const char* fimAnalise;
            const char* justificativa;
        } const linhas[] = {{1, 5.555, "2023-12-01", "Custos"},
                            {2, 7.0, "2023-12-31", "Custos"},
                            {3, 8.0, "2023-12-01", "Custos\r\ndo plano"}};
        for (const Linha& l : linhas)
            db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                        "NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, "
                        "PC_REAJ, NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, "
                        "CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, "
                        "CD_PLANO_OPER) VALUES ('000001', '2024-06-01', 1, 1, ?, ?, 2, '2024-06-01', '2025-05-01', "
                        "'2023-01-01', ?, ?, 100, ?, 'SP', 'E', 1, 'S', 'N', 0, 'PL-01')",
                        {l.seq, QStringLiteral("CT-%1").arg(l.seq), QString::fromLatin1(l.fimAnalise), l.percentual,
                         QString::fromLatin1(l.justificativa)});
        // One expense item per adjustment, so Itens starts as "1,2,3" and shows whether leaving
        // the page drops or moves items.
        const char* item = "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                           "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES) VALUES ('000001', '2024-06-01', "
                           "1, 1, ?, 6, 1)";
        for (int seq : {1, 2, 3})
            db_.Execute(item, {seq});
        CriaModulo();
        Principal();
        // The report's window, which the command opens once the page is left, stays shut.
        p_->JanelaImpressao = [](QWidget*) {};
        {
            ScriptedDialogs dialogs;
            p_->ConectaBanco();
        }
        p_->show();
        QApplication::setActiveWindow(p_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(p_.get()));
        // The fixture ends on the contract page with the fixed row and three data rows, which
        // every test here starts from.
        QTest::mouseClick(p_->sbtContrColetivo, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
        ASSERT_EQ(Grade().RowCount(), 4);
    }

    TExtStringGrid& Grade() { return *p_->fraContrColetivo->stgContrato; }

    // Each stored row with its row id, every column as the engine quotes it
    // (type and bytes), by adjustment sequence.
    std::map<int, std::string> Gravadas()
    {
        // Concatenates rows with '#' as separator, each as "seq=rowid|…". quote() keeps each
        // value's type, so 5.555 and 5.56, or a text and a number, compare differently.
        const QString linhas =
            db_.Scalar("SELECT group_concat(SEQ_REAJUSTE || '=' || rowid || '|' || quote(NR_REGS_OPER) || '|' || "
                       "quote(DT_INIC_VIGN) || '|' || quote(SEQ_COMUNICADO) || '|' || quote(SEQ_PLANO) || '|' || "
                       "quote(NR_CONTRATO) || '|' || quote(IN_PATR) || '|' || quote(DT_INIC_APLIC_REAJ) || '|' || "
                       "quote(DT_FIM_APLIC_REAJ) || '|' || quote(DT_INIC_ANLS) || '|' || quote(DT_FIM_ANLS) || '|' || "
                       "quote(PC_REAJ) || '|' || quote(NR_BENE) || '|' || quote(TX_JUST_TECN) || '|' || "
                       "quote(SG_UF_CONTRATO_REAJ) || '|' || quote(CD_UF_CONTRATO_MAJO) || '|' || "
                       "quote(CD_MOTIVO_REAJUSTE) || '|' || quote(LG_REAJUSTE_LINEAR) || '|' || "
                       "quote(LG_INT_FRANQ_COPART) || '|' || quote(PC_REAJ_COPART_FRANQ) || '|' || "
                       "quote(CD_PLANO_OPER), '#') FROM (SELECT rowid, * FROM TB_REAJUSTE ORDER BY SEQ_REAJUSTE)")
                .toString();
        std::map<int, std::string> out;
        // The key is the text before the first '='; the rest, row id and quoted columns, is kept
        // whole as the value.
        for (const QString& l : linhas.split(u'#', Qt::SkipEmptyParts))
            out[l.section(u'=', 0, 0).toInt()] = l.section(u'=', 1).toStdString();
        return out;
    }
    QString Itens()
    {
        // Sorted adjustment numbers of the stored items, joined with commas.
        return db_.Scalar("SELECT group_concat(SEQ_REAJUSTE) FROM (SELECT SEQ_REAJUSTE FROM TB_ITEM_DESP_REAJUSTE "
                          "ORDER BY SEQ_REAJUSTE)")
            .toString();
    }
    static void Tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys go to whatever has focus at that moment, so an editor opened by an earlier key
        // receives the next one.
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "nothing has the focus before key " << key;
        // Events are processed after each key, so focus and editor changes settle before the next
        // key.
        QTest::keyClick(w, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    static void Digita(const QString& texto)
    {
        for (QChar c : texto) {
            // Focus is read again for every character, since typing can open or move an editor.
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr) << "nothing has the focus before " << texto.toStdString();
            QTest::keyClick(w, c.toLatin1());
            QApplication::processEvents();
        }
    }
    // The user leaves the page for another command.
    void DeixaPagina()
    {
        // SpeedButton4 runs the report command, which leaves the contract page; its report window
        // is stubbed out in SetUp.
        QTest::mouseClick(p_->SpeedButton4, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(PaginaAtual, 0);
    }
};

TEST_F(PrincipalLinhasDeFora, AClickAndMovesThenLeavingKeepEveryStoredRowAsItWas)
{
    const std::map<int, std::string> antes = Gravadas();
    ASSERT_EQ(antes.size(), 3u);
    // The stored values really carry the quirks before anything is clicked.
    ASSERT_NE(antes.at(1).find("|5.555|"), std::string::npos);
    ASSERT_NE(antes.at(2).find("'2023-12-31'"), std::string::npos);
    ASSERT_NE(antes.at(3).find("'Custos\r\ndo plano'"), std::string::npos);
    // The grid shows the percentage rounded to two places with a decimal comma.
    ASSERT_EQ(Grade().Cells(TfraContratoColetivo::colPercentual, 1), "5,56");

    // A click on each column in turn, on another row than the current one,
    // each visit left with nothing typed.
    for (int col = TfraContratoColetivo::colContrato; col <= TfraContratoColetivo::colCodigoPlano; ++col) {
        SCOPED_TRACE(col);
        // Leaving the page on the previous pass returned to page 0, so the page is re-entered
        // first.
        if (PaginaAtual != 8) {
            QTest::mouseClick(p_->sbtContrColetivo, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(Grade().RowCount(), 4);
        }
        ClicaCelula(Grade(), col, 2);
        Tecla(Qt::Key_End, Qt::ControlModifier);
        Tecla(Qt::Key_Home, Qt::ControlModifier);
        DeixaPagina();
        EXPECT_EQ(Gravadas(), antes);
    }
    // No expense item is lost or renumbered by these visits.
    EXPECT_EQ(Itens(), "1,2,3");
}

TEST_F(PrincipalLinhasDeFora, OneEditedCellWritesOnlyItsRow)
{
    const std::map<int, std::string> antes = Gravadas();
    ClicaCelula(Grade(), TfraContratoColetivo::colBeneficiarios, 2);
    // F2 opens the editor and End goes to the text's end. Five backspaces clear the three-digit
    // 100 with room to spare before 250 is typed.
    Tecla(Qt::Key_F2);
    Tecla(Qt::Key_End);
    for (int i = 0; i < 5; ++i)
        Tecla(Qt::Key_Backspace);
    Digita(QStringLiteral("250"));
    // Return commits the edit to the cell.
    Tecla(Qt::Key_Return);
    ASSERT_EQ(Grade().Cells(TfraContratoColetivo::colBeneficiarios, 2), "250");
    DeixaPagina();

    const std::map<int, std::string> depois = Gravadas();
    ASSERT_EQ(depois.size(), 3u);
    // Rows 1 and 3 were not touched and keep their exact stored form.
    EXPECT_EQ(depois.at(1), antes.at(1));
    EXPECT_EQ(depois.at(3), antes.at(3));
    // The edited row keeps its row id and is written whole in the grid's form.
    QString esperada = QString::fromStdString(antes.at(2));
    esperada.replace(QStringLiteral("|100|"), QStringLiteral("|250|"));
    // Row 2 is written from the grid: the new 250 beneficiaries, and the analysis end as the grid
    // holds it, 2023-12-31 becoming 2023-12-01. Its row id stays the same.
    esperada.replace(QStringLiteral("'2023-12-31'"), QStringLiteral("'2023-12-01'"));
    EXPECT_EQ(depois.at(2), esperada.toStdString());
    EXPECT_EQ(Itens(), "1,2,3");
}

TEST_F(PrincipalLinhasDeFora, AnAddedAndADeletedRow)
{
    const std::map<int, std::string> antes = Gravadas();
    // The second row goes with the Delete key.
    ClicaCelula(Grade(), TfraContratoColetivo::colUF, 2);
    {
        ScriptedDialogs dialogs;
        // Delete asks for confirmation; answering yes removes row 2, leaving three grid rows.
        dialogs.Expect("Confirma exclusão do registro?", IDYES);
        Tecla(Qt::Key_Delete);
    }
    ASSERT_EQ(Grade().RowCount(), 3);
    // The first is copied to a new row, which reuses the free number 2.
    ClicaCelula(Grade(), TfraContratoColetivo::colUF, 1);
    // Ctrl+C then Ctrl+V copies row 1 into a new row 3. It gets adjustment number 2, the one the
    // deletion freed.
    Tecla(Qt::Key_C, Qt::ControlModifier);
    Tecla(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Grade().RowCount(), 4);
    ASSERT_EQ(Grade().Cells(TfraContratoColetivo::colSeqReajuste, 3), "2");
    // Typed into the focused cell of the pasted row, then Tab commits it.
    Digita(QStringLiteral("CT-9"));
    Tecla(Qt::Key_Tab);
    DeixaPagina();

    const std::map<int, std::string> depois = Gravadas();
    ASSERT_EQ(depois.size(), 3u);
    EXPECT_EQ(depois.at(1), antes.at(1));
    EXPECT_EQ(depois.at(3), antes.at(3));
    // Number 2 now holds the copy, written from the grid: the percentage
    // rounded, the contract typed.
    const std::string& copia = depois.at(2);
    // The copy is written from the grid: contract CT-9, percentage 5.56 instead of the source's
    // 5.555, analysis end on the 1st. It differs from the deleted row 2.
    EXPECT_NE(copia.find("'CT-9'"), std::string::npos) << copia;
    EXPECT_NE(copia.find("|5.56|"), std::string::npos) << copia;
    EXPECT_NE(copia.find("'2023-12-01'"), std::string::npos) << copia;
    EXPECT_NE(copia, antes.at(2));
    // The removed row's items do not pass to the row given its number.
    EXPECT_EQ(Itens(), "1,3");
}

}  // namespace
