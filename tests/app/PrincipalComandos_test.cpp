// The main window's commands reached as a user reaches them, by a click on
// their button or on their menu item, while the contract page holds a row:
// a refused row keeps the user on the page, a complete one is saved and the
// command goes on.
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "entry/Quadro6.h"
#include "grid/ExtGrid.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/CaixasReais.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <vector>

namespace {

using Col = TfraContratoColetivo::Coluna;

class PrincipalComandos : public JanelaPrincipalTeste {
public:
    void SetUp() override
    {
        GravaComunicadoDeUmaLinha(10);
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES ('000001', '2002-03-01', 1, 1, '2.7.0')");
        CriaModulo();
        Principal();
        p_->PreparaValidacao = [this](QWidget*) {
            abertas_.push_back("validação");
            return false;
        };
        p_->JanelaImpressao = [this](QWidget*) { abertas_.push_back("impressão"); };
        p_->JanelaGravacao = [this](QWidget*) { abertas_.push_back("gravação"); };
        p_->JanelaImportacao = [this](QWidget*) { abertas_.push_back("importação"); };
        {
            ScriptedDialogs dialogs;
            p_->ConectaBanco();
        }
        p_->show();
        QApplication::setActiveWindow(p_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(p_.get()));
    }
    void TearDown() override
    {
        VersaoComunicado = QStringLiteral("3.1.5");
        ComunicadosAntigos = QStringLiteral("N");
        JanelaPrincipalTeste::TearDown();
    }

    TfrmPrincipal& Janela() { return *p_; }
    TfraContratoColetivo& Frame() { return *p_->fraContrColetivo; }
    TExtStringGrid& Grade() { return *Frame().stgContrato; }

    void Clica(int col, int row) { ClicaCelula(Grade(), col, row); }
    static void Tecla(int key)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key(key));
        QApplication::processEvents();
    }
    // The contract page, on a row whose modality the user has just erased.
    void PaginaComLinhaRecusada()
    {
        QTest::mouseClick(p_->sbtContrColetivo, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
        Clica(Col::colModalidade, 1);
        Tecla(Qt::Key_Backspace);
        ASSERT_EQ(Grade().Cells(Col::colModalidade, 1), "");
    }
    // A menu item chosen with the mouse: its menu opened from the menu bar first.
    void EscolheNoMenu(QMenu* menu, QAction* item)
    {
        QMenuBar* barra = p_->menuBar();
        QTest::mouseClick(barra, Qt::LeftButton, Qt::NoModifier, barra->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }));
        const QRect r = menu->actionGeometry(item);
        ASSERT_FALSE(r.isEmpty()) << item->objectName().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    }
    QString Modalidade()
    {
        return db_.Scalar(QStringLiteral("SELECT IN_PATR FROM TB_REAJUSTE WHERE NR_CONTRATO = 'CT-1'")).toString();
    }

    std::vector<std::string> abertas_;
};

}  // namespace

// A refused row: every command, by its button or its menu item, shows the row's
// first problem and leaves the user on the page, with nothing opened or saved.
TEST_F(PrincipalComandos, ARefusedRowHoldsEveryCommand)
{
    PaginaComLinhaRecusada();
    struct Comando {
        const char* nome;
        std::function<void()> usa;
    };
    const std::vector<Comando> comandos = {
        {"SpeedButton4", [&] { QTest::mouseClick(p_->SpeedButton4, Qt::LeftButton); }},
        {"sbtGravaReajuste", [&] { QTest::mouseClick(p_->sbtGravaReajuste, Qt::LeftButton); }},
        {"sbtConsulta", [&] { QTest::mouseClick(p_->sbtConsulta, Qt::LeftButton); }},
        {"sbtValidaReajuste", [&] { QTest::mouseClick(p_->sbtValidaReajuste, Qt::LeftButton); }},
        {"sbtImportaComunicado", [&] { QTest::mouseClick(p_->sbtImportaComunicado, Qt::LeftButton); }},
        {"ComunicadosAntigos1", [&] { EscolheNoMenu(p_->mmReajuste, p_->ComunicadosAntigos1); }},
        {"Importao1", [&] { EscolheNoMenu(p_->mmReajuste, p_->Importao1); }},
        {"GravarReajuste1", [&] { EscolheNoMenu(p_->mmReajuste, p_->GravarReajuste1); }},
        {"ValidaoReajuste1", [&] { EscolheNoMenu(p_->mmReajuste, p_->ValidaoReajuste1); }},
        {"mmGravarReajuste", [&] { EscolheNoMenu(p_->mmReajuste, p_->mmGravarReajuste); }},
    };
    for (const Comando& c : comandos) {
        SCOPED_TRACE(c.nome);
        ScriptedDialogs dialogs;
        dialogs.Expect("Modalidade de Contratação:\rnão foi preenchido!", IDOK);
        c.usa();
        EXPECT_EQ(dialogs.Pending(), 0u);
        EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
        EXPECT_EQ(PaginaAtual, 8);
        EXPECT_EQ(Grade().Row(), 1);
    }
    EXPECT_TRUE(abertas_.empty());
    EXPECT_EQ(Modalidade(), "2");
}

// A complete row: the command saves the page and goes on.
TEST_F(PrincipalComandos, ACompleteRowIsSavedAndTheCommandGoesOn)
{
    PaginaComLinhaRecusada();
    QTest::keyClicks(QApplication::focusWidget(), "2");
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(Grade().Cells(Col::colModalidade, 1), "Sem patrocinador");

    QTest::mouseClick(p_->SpeedButton4, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(abertas_, std::vector<std::string>{"impressão"});
    EXPECT_NE(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    EXPECT_EQ(Modalidade(), "3");

    QTest::mouseClick(p_->sbtGravaReajuste, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(abertas_.back(), "gravação");

    // The older communications, from the menu and from their button.
    EscolheNoMenu(p_->mmReajuste, p_->ComunicadosAntigos1);
    EXPECT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    EXPECT_EQ(Frame().Titulo(), "Consultar Comunicados Transmitidos em versões anteriores");
    EXPECT_EQ(VersaoComunicado, "2.7.0");
    EscolheNoMenu(p_->mmReajuste, p_->ContratoColetivo1);
    EXPECT_EQ(Frame().Titulo(), "Cadastrar Comunicado de Quorbel");
    QTest::mouseClick(p_->sbtConsulta, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Frame().Titulo(), "Consultar Comunicados Transmitidos em versões anteriores");
}

namespace {

struct ComandoDeFora {
    const char* nome;
    void (*usa)(PrincipalComandos&);
};

}  // namespace

class RecusaDeFora : public PrincipalComandos, public ::testing::WithParamInterface<ComandoDeFora> {};

// A row refused from outside the grid (a command, the plan list) puts the
// cursor on the column its message names, the row kept, and the keys typed
// once the real box is gone go into that column.
TEST_P(RecusaDeFora, PutsTheCursorOnTheNamedColumn)
{
    PaginaComLinhaRecusada();
    Clica(Col::colPercentual, 1);
    if (Grade().EditorMode())
        Tecla(Qt::Key_Return);
    ASSERT_EQ(Grade().Col(), Col::colPercentual);
    {
        kvd_teste::CaixasReais caixas({QStringLiteral("OK")});
        GetParam().usa(*this);
        ASSERT_TRUE(kvd_teste::EsperaAtivacao(Janela()));
        EXPECT_EQ(caixas.Textos(), QStringList{"Campo: Modalidade de Contratação:\nnão foi preenchido!"});
    }
    EXPECT_EQ(Grade().Row(), 1);
    EXPECT_EQ(Grade().Col(), Col::colModalidade);
    QTest::keyClicks(QApplication::focusWidget(), "2");
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(Grade().Cells(Col::colModalidade, 1), "Sem patrocinador");
}

INSTANTIATE_TEST_SUITE_P(
    Origens, RecusaDeFora,
    ::testing::Values(
        ComandoDeFora{"ValidarDados", [](PrincipalComandos& t) { QTest::mouseClick(t.Janela().sbtValidaReajuste, Qt::LeftButton); }},
        ComandoDeFora{"MenuValidar",
                      [](PrincipalComandos& t) { t.EscolheNoMenu(t.Janela().mmReajuste, t.Janela().ValidaoReajuste1); }},
        ComandoDeFora{"ListaDePlanos",
                      [](PrincipalComandos& t) {
                          QTest::mouseClick(t.Frame().dblPlano, Qt::LeftButton);
                          ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
                          QWidget* lista = QApplication::activePopupWidget();
                          QTest::keyClick(lista->focusWidget() ? lista->focusWidget() : lista, Qt::Key_Return);
                      }}),
    [](const auto& info) { return std::string(info.param.nome); });
