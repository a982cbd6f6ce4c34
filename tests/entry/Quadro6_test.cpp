// The contract page: columns, loading and saving a plan's rows, the period
// and plan switches, transmitted and older communications, and the row check.
#include "entry/Quadro6.h"

#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "grid/GridCombo.h"
#include "platform/ui/GridInplaceEdit.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/CaixasReais.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/Rajada.h"
#include "tests/support/app/TempDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>

namespace {

const QString kOper = QStringLiteral("123456");
using Col = TfraContratoColetivo::Coluna;

// A row that passes every check under a plan with a registration number.
std::map<int, QString> LinhaValida(const QString& contrato = QStringLiteral("C-100"))
{
    return {{Col::colJustificativa, "Justificativa"},
            {Col::colContrato, contrato},
            {Col::colModalidade, "1"},
            {Col::colInicioAplicacao, "06/2005"},
            {Col::colFimAplicacao, "05/2006"},
            {Col::colInicioAnalise, "01/2004"},
            {Col::colFimAnalise, "12/2004"},
            {Col::colPercentual, "10,00"},
            {Col::colBeneficiarios, "1.234"},
            {Col::colUF, "sp"},
            {Col::colDispersao, "e"},
            {Col::colMotivo, "Variação de Custos assistenciais"},
            {Col::colLinear, "S"},
            {Col::colFranquia, "N"},
            {Col::colPercentualFranquia, "0"},
            {Col::colCodigoPlano, "999999999"}};
}

class Quadro6 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        VersaoComunicado = QStringLiteral("3.1.5");
        VersaoSistema = QStringLiteral("3.1.5");
        OrdemReajustes = 1;
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES (?, 'Operadora')", {kOper});
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, ?, 'Plano A', '123456789'), "
                    "(2, ?, 'Plano B', '999999999')",
                    {kOper, kOper});
        // 01/06/2005: sequence 1 open, sequence 2 transmitted; an older communication.
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES (?, '2005-06-01', 1, 0, '3.1.5'), (?, '2005-06-01', 2, 1, '3.1.5'), "
                    "(?, '2003-01-01', 1, 0, '2.7.0')",
                    {kOper, kOper, kOper});
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        dm_->adoconKWS->SetDatabaseName(db_.File());
        dm_->adoconKWS->SetPassword(db_.Chave());
        dm_->adoconKWS->Open();
        dm_->tblOper->Open();
        dm_->tblOper->Locate("NR_REGS_OPER", kOper);
        fra_ = std::make_unique<TfraContratoColetivo>();
    }
    void TearDown() override
    {
        fra_.reset();
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    TExtStringGrid& G() { return *fra_->stgContrato; }
    // The page as the main window shows it.
    void Mostra()
    {
        fra_->SetSelecionaPrimeiroPlano(true);
        fra_->Carrega();
    }
    void PoeLinha(int r, const std::map<int, QString>& valores)
    {
        if (G().RowCount() <= r)
            G().SetRowCount(r + 1);
        for (const auto& [c, v] : valores)
            G().SetCells(c, r, v);
    }
    QStringList Contratos()
    {
        QStringList out;
        for (int r = 1; r < G().RowCount(); ++r)
            out << G().Cells(Col::colContrato, r);
        return out;
    }
    QVariant Scalar(const QString& sql) { return db_.Scalar(sql); }

    // The page shown in a window of its own, active, as the user meets it.
    void Abre()
    {
        Mostra();
        fra_->resize(1100, 700);
        fra_->show();
        QApplication::setActiveWindow(fra_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(fra_.get()));
    }
    // A mouse click on a cell (scrolled into view first, as with the bar).
    void Clica(int col, int row)
    {
        ClicaCelula(col, row);
        ASSERT_EQ(G().Col(), col);
        ASSERT_EQ(G().Row(), row);
    }
    void ClicaCelula(int col, int row)
    {
        QScrollBar* barra = G().horizontalScrollBar();
        for (int i = 0; i < 40 && G().CellRect(col, row).isEmpty(); ++i)
            barra->triggerAction(col < G().LeftCol() ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        const QRect r = G().CellRect(col, row);
        ASSERT_FALSE(r.isEmpty()) << col << "," << row;
        QTest::mouseClick(G().viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    }
    // A plan chosen from the list of dblPlano, opened with the mouse.
    void EscolhePlanoNaLista(int plano)
    {
        const int indice = fra_->dblPlano->findData(plano);
        ASSERT_GE(indice, 0);
        EscolheNaLista(fra_->dblPlano, indice);
    }
    // An item of a combo's list, opened with the mouse and chosen with the keys.
    void EscolheNaLista(QComboBox* combo, int indice)
    {
        QTest::mouseClick(combo, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        Tecla(Qt::Key_Home);
        for (int i = 0; i < indice; ++i)
            Tecla(Qt::Key_Down);
        Tecla(Qt::Key_Return);
    }
    // What a real keyboard reaches: an open pop-up list first, else the focus.
    static QWidget* Alvo()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    static void Tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = Alvo();
        ASSERT_NE(w, nullptr) << "nothing has the focus before key " << key;
        QTest::keyClick(w, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    static void Digita(const QString& texto)
    {
        for (QChar c : texto) {
            QWidget* w = Alvo();
            ASSERT_NE(w, nullptr) << "nothing has the focus before " << texto.toStdString();
            // A letter beyond ASCII has no key code of its own: it comes as text,
            // as a keyboard layout that has it sends it.
            if (c.unicode() < 0x80)
                QTest::keyClick(w, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QApplication::processEvents();
        }
    }
    // Types into a cell reached by the mouse, over what it held, and leaves it with Tab.
    void DigitaNaCelula(int col, int row, const QString& texto)
    {
        Clica(col, row);
        Tecla(Qt::Key_F2);
        Tecla(Qt::Key_End);
        for (int i = 0; i < 25; ++i)
            Tecla(Qt::Key_Backspace);
        Digita(texto);
        Tecla(Qt::Key_Tab);
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
    std::unique_ptr<TfraContratoColetivo> fra_;
};

}  // namespace

TEST_F(Quadro6, ColumnsTitlesAndWidthsByLayout)
{
    Mostra();
    EXPECT_EQ(fra_->Titulo(), "Cadastrar Comunicado de Quorbel");
    EXPECT_EQ(G().ColCount(), 19);
    EXPECT_EQ(G().FixedCols(), 3);
    EXPECT_EQ(G().Cells(3, 0), "Nº do Contrato \rou Apólice");
    EXPECT_EQ(G().Cells(15, 0), "Alteração de Franquia/\rCo-participação");
    for (int c : {1, 2, 18})
        EXPECT_EQ(G().ColWidths(c), -1) << c;
    EXPECT_EQ(G().ColWidths(4), 95);
    EXPECT_EQ(G().ColWidths(13), 200);
    EXPECT_EQ(fra_->NomesMotivo()[2], "Sem Reajuste");
    for (const char* nome : {"cbsequencia", "dblPlano", "btnAdicionaPlano", "btnEditaPlano", "lblRegistro",
                             "dbeRegistro", "stgContrato", "btIncluiLinha", "btExcluiLinha", "btCopiaLinha",
                             "sbtnItemDesp", "GroupBox3", "mmJustif", "dbmmJustif", "Label1", "btnDesfaz"})
        EXPECT_NE(fra_->findChild<QWidget*>(nome), nullptr) << nome;

    VersaoComunicado = "2.7.0";
    Mostra();
    EXPECT_EQ(fra_->Titulo(), "Consultar Comunicados Transmitidos em versões anteriores");
    EXPECT_EQ(G().ColWidths(4), 90);
    EXPECT_EQ(G().Cells(15, 0), "Introduçao Franquia/\rCo-participação");
    EXPECT_TRUE(fra_->btIncluiLinha->isHidden());
    EXPECT_TRUE(fra_->btnIncluiPeriodo->isHidden());
}

TEST_F(Quadro6, LoadsTheFirstPlanOfTheLatestCommunication)
{
    Mostra();
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "1 de Junho de 2005");
    EXPECT_EQ(fra_->cbxPeriodo->count(), 1);  // the older layout's date is not offered
    EXPECT_EQ(fra_->SequenciaAtual(), 1);
    EXPECT_EQ(fra_->cbsequencia->count(), 2);
    EXPECT_EQ(fra_->PlanoAtual(), 1);
    // The registration is shown through its field's mask; the rows compare the digits.
    EXPECT_EQ(fra_->dbeRegistro->text(), "123.456/78-9");
    EXPECT_EQ(fra_->RegistroPlanoAtual(), "123456789");
    EXPECT_EQ(G().RowCount(), 2);  // one empty data row
    EXPECT_TRUE(G().isEnabled());
    EXPECT_FALSE(fra_->btnEditaPeriodo->isEnabled());
}

TEST_F(Quadro6, SavedRowsComeBackWithTheirStoredValues)
{
    Mostra();
    PoeLinha(1, LinhaValida("C-1\r\nA"));
    auto l2 = LinhaValida("C-2");
    l2[Col::colModalidade] = "Sem patrocinador";
    l2[Col::colPercentual] = "12,5";
    l2[Col::colMotivo] = "Não existe";
    l2[Col::colInicioAplicacao] = "05/2001";
    PoeLinha(2, l2);
    auto l3 = LinhaValida("C-3");
    l3[Col::colModalidade] = "2";
    l3[Col::colSeqReajuste] = "7";
    PoeLinha(3, l3);
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    PoeLinha(2, {{Col::colSeqReajuste, "2"}});
    fra_->Grava();

    EXPECT_EQ(Scalar("SELECT group_concat(NR_CONTRATO || ':' || IN_PATR || ':' || ifnull(CD_MOTIVO_REAJUSTE, '-') "
                     "|| ':' || NR_BENE || ':' || SG_UF_CONTRATO_REAJ || ':' || DT_INIC_APLIC_REAJ, '|') FROM "
                     "(SELECT * FROM TB_REAJUSTE ORDER BY SEQ_REAJUSTE)")
                  .toString(),
              "C-1 A:2:1:1234:SP:2005-06-01|C-2:3:-:1234:SP:2001-05-01|C-3:3:1:1234:SP:2005-06-01");

    fra_ = std::make_unique<TfraContratoColetivo>();
    Mostra();
    EXPECT_EQ(Contratos(), (QStringList{"C-1 A", "C-2", "C-3"}));
    EXPECT_EQ(G().Cells(Col::colModalidade, 1), "Com patrocinador");
    EXPECT_EQ(G().Cells(Col::colModalidade, 2), "Sem patrocinador");
    EXPECT_EQ(G().Cells(Col::colPercentual, 2), "12,50");
    EXPECT_EQ(G().Cells(Col::colInicioAplicacao, 2), "05/2001");
    EXPECT_EQ(G().Cells(Col::colMotivo, 1), "Variação de Custos assistenciais");
    EXPECT_EQ(G().Cells(Col::colMotivo, 2), "");
    EXPECT_EQ(G().Cells(Col::colBeneficiarios, 1), "1234");
    EXPECT_EQ(G().Cells(Col::colSeqReajuste, 3), "7");
    EXPECT_EQ(G().Cells(Col::colRegistroPlano, 1), "123456789");
    EXPECT_EQ(fra_->mmJustif->toPlainText(), "Justificativa");
}

TEST_F(Quadro6, EveryTypedRowIsWrittenAndOneWithoutContractIsRefused)
{
    Mostra();
    // A row with nothing typed between two rows does not stop the writer.
    PoeLinha(1, LinhaValida("C-1"));
    PoeLinha(2, {{Col::colPercentual, "0"}, {Col::colSeqReajuste, "5"}});
    PoeLinha(3, LinhaValida("C-3"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    PoeLinha(3, {{Col::colSeqReajuste, "3"}});
    fra_->Grava();
    EXPECT_EQ(Scalar("SELECT group_concat(NR_CONTRATO) FROM TB_REAJUSTE").toString(), "C-1,C-3");

    // A typed row without its contract: nothing is rewritten, the page stays.
    PoeLinha(1, {{Col::colContrato, ""}});
    {
        ScriptedDialogs dlg;
        dlg.Expect("a linha 1 não tem o Nº do Contrato", IDOK);
        EXPECT_THROW(fra_->Grava(), EAbort);
    }
    EXPECT_EQ(Scalar("SELECT group_concat(NR_CONTRATO) FROM TB_REAJUSTE").toString(), "C-1,C-3");
}

TEST_F(Quadro6, ItemsOfRowsNoLongerSavedAreRemoved)
{
    Abre();
    PoeLinha(1, LinhaValida("C-1"));
    PoeLinha(2, LinhaValida("C-2"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    PoeLinha(2, {{Col::colSeqReajuste, "2"}});
    fra_->Grava();
    const char* item = "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                       "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES) VALUES (?, '2005-06-01', 1, ?, ?, 6, 1)";
    db_.Execute(item, {kOper, 1, 1});
    db_.Execute(item, {kOper, 1, 2});
    db_.Execute(item, {kOper, 2, 2});  // another plan's row of the same number

    Clica(Col::colUF, 2);
    {
        ScriptedDialogs dlg;
        dlg.Expect("Confirma exclusão do registro?", IDYES);
        QTest::mouseClick(fra_->btExcluiLinha, Qt::LeftButton);
    }
    EXPECT_EQ(Contratos(), QStringList{"C-1"});
    // A new row reuses the free number; it must not inherit the removed row's items.
    EXPECT_EQ(fra_->ProximoSeqReajuste(), 2);
    fra_->Grava();
    EXPECT_EQ(Scalar("SELECT group_concat(SEQ_PLANO || '/' || SEQ_REAJUSTE) FROM TB_ITEM_DESP_REAJUSTE "
                     "ORDER BY SEQ_PLANO, SEQ_REAJUSTE")
                  .toString(),
              "1/1,2/2");
}

TEST_F(Quadro6, NextAdjustmentSequenceIsTheSmallestFreeNumber)
{
    Mostra();
    EXPECT_EQ(fra_->ProximoSeqReajuste(), 1);
    G().SetRowCount(5);
    G().SetCells(Col::colSeqReajuste, 1, "1");
    G().SetCells(Col::colSeqReajuste, 2, "3");
    G().SetCells(Col::colSeqReajuste, 4, "x");
    EXPECT_EQ(fra_->ProximoSeqReajuste(), 2);
    G().SetCells(Col::colSeqReajuste, 3, "2");
    // The last row's number counts too.
    G().SetCells(Col::colSeqReajuste, 4, "4");
    EXPECT_EQ(fra_->ProximoSeqReajuste(), 5);
}

TEST_F(Quadro6, AFailedSaveKeepsTheStoredRowsAndCancelsTheSwitch)
{
    Abre();
    PoeLinha(1, LinhaValida("C-1"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    fra_->Grava();

    // Two rows with the same number break the table's key.
    PoeLinha(2, LinhaValida("C-2"));
    PoeLinha(2, {{Col::colSeqReajuste, "1"}});
    {
        ScriptedDialogs dlg;
        dlg.Expect("ERRO na gravação: ", IDOK);
        EXPECT_THROW(fra_->Grava(), EAbort);
    }
    EXPECT_EQ(Scalar("SELECT group_concat(NR_CONTRATO) FROM TB_REAJUSTE").toString(), "C-1");

    // Choosing the other sequence saves first: the save fails, the choice is undone.
    {
        ScriptedDialogs dlg;
        dlg.Expect("ERRO na gravação: ", IDOK);
        EscolheNaLista(fra_->cbsequencia, 1);
    }
    EXPECT_EQ(fra_->cbsequencia->currentIndex(), 0);
    EXPECT_EQ(fra_->SequenciaAtual(), 1);
    EXPECT_EQ(Contratos(), (QStringList{"C-1", "C-2"}));
}

TEST_F(Quadro6, TransmittedCommunicationIsShownReadOnlyUntilReopened)
{
    Abre();
    PoeLinha(1, LinhaValida("C-1"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    EscolheNaLista(fra_->cbsequencia, 1);
    ASSERT_EQ(fra_->SequenciaAtual(), 2);
    EXPECT_FALSE(G().isEnabled());
    EXPECT_TRUE(fra_->btnEditaPeriodo->isEnabled());

    // Leaving writes nothing under the transmitted communication, and its rows are never refused.
    PoeLinha(1, {{Col::colContrato, "X"}});
    fra_->Grava();
    EXPECT_EQ(Scalar("SELECT count(*) FROM TB_REAJUSTE WHERE SEQ_COMUNICADO = 2").toInt(), 0);
    EXPECT_TRUE(fra_->ValidaLinha(G(), 1));

    QTest::mouseClick(fra_->btnEditaPeriodo, Qt::LeftButton);
    EXPECT_EQ(Scalar("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 2").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1").toInt(), 0);
    EXPECT_TRUE(G().isEnabled());
    EXPECT_FALSE(fra_->btnEditaPeriodo->isEnabled());
    // The first communication kept its row.
    EXPECT_EQ(Scalar("SELECT group_concat(NR_CONTRATO) FROM TB_REAJUSTE WHERE SEQ_COMUNICADO = 1").toString(), "C-1");
}

TEST_F(Quadro6, OlderLayoutIsOnlyBrowsed)
{
    db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                "NR_CONTRATO, IN_PATR) VALUES (?, '2003-01-01', 1, 1, 1, 'ANTIGO', 3)",
                {kOper});
    VersaoComunicado = "2.7.0";
    Abre();
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "1 de Janeiro de 2003");
    EXPECT_EQ(Contratos(), QStringList{"ANTIGO"});
    EXPECT_TRUE(G().isEnabled());
    // Browsed, not edited: keys change no cell and open no editor.
    Clica(Col::colContrato, 1);
    Tecla(Qt::Key_F2);
    Digita("X");
    EXPECT_FALSE(G().EditorMode());
    EXPECT_EQ(G().Cells(Col::colContrato, 1), "ANTIGO");
    G().SetCells(Col::colContrato, 1, "MUDOU");
    fra_->Grava();
    EXPECT_EQ(Scalar("SELECT NR_CONTRATO FROM TB_REAJUSTE").toString(), "ANTIGO");
}

TEST_F(Quadro6, EachPlanKeepsItsOwnRows)
{
    Abre();
    PoeLinha(1, LinhaValida("A-1"));
    EscolhePlanoNaLista(2);
    EXPECT_EQ(fra_->PlanoAtual(), 2);
    EXPECT_EQ(fra_->dbeRegistro->text(), "999.999/99-9");
    EXPECT_EQ(Contratos(), QStringList{""});
    // Under a plan without registration the plan code must differ from "999999999".
    auto b = LinhaValida("B-1");
    b[Col::colCodigoPlano] = "PLB";
    PoeLinha(1, b);
    EscolhePlanoNaLista(1);
    EXPECT_EQ(Contratos(), QStringList{"A-1"});
    EXPECT_EQ(Scalar("SELECT group_concat(SEQ_PLANO || ':' || NR_CONTRATO) FROM TB_REAJUSTE ORDER BY SEQ_PLANO")
                  .toString(),
              "1:A-1,2:B-1");

    // A refused row keeps its plan on screen.
    PoeLinha(1, {{Col::colModalidade, "3"}});
    {
        ScriptedDialogs dlg;
        dlg.Expect("Código inválido!", IDOK);
        EscolhePlanoNaLista(2);
    }
    EXPECT_EQ(fra_->ChavePlano(), 1);
    EXPECT_EQ(Contratos(), QStringList{"A-1"});
}

TEST_F(Quadro6, JustificationMemoIsCopiedWholeIntoTheRow)
{
    Abre();
    auto linha = LinhaValida();
    linha[Col::colJustificativa] = "";
    PoeLinha(1, linha);
    Clica(Col::colUF, 1);
    QTest::mouseClick(fra_->mmJustif->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), fra_->mmJustif);
    Digita("  Primeira");
    // Enter types no line break: the justification is one paragraph.
    Tecla(Qt::Key_Return);
    Digita(" linha  ");
    EXPECT_EQ(fra_->mmJustif->toPlainText(), "  Primeira linha  ");
    EXPECT_EQ(G().Cells(Col::colJustificativa, 1), "Primeira linha");
    // Tab goes back to the grid: the complete last row gets a new one below,
    // where the cursor starts on the contract.
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &G());
    EXPECT_EQ(G().RowCount(), 3);
    EXPECT_EQ(G().Row(), 2);
    EXPECT_EQ(G().Col(), Col::colContrato);
}

TEST_F(Quadro6, PendingRowCheck)
{
    Abre();
    // The trailing empty row never blocks.
    EXPECT_TRUE(fra_->LinhaPendenteOk());
    PoeLinha(1, LinhaValida());
    PoeLinha(1, {{Col::colContrato, ""}});
    {
        ScriptedDialogs dlg;
        dlg.Expect("Campo: Nº do Contrato  ou Apólice:\rnão foi preenchido!", IDOK);
        EXPECT_FALSE(fra_->LinhaPendenteOk());
    }
    EXPECT_EQ(G().Col(), Col::colContrato);
    // Nor is the row left for the mouse or the arrows.
    PoeLinha(2, LinhaValida("C-2"));
    {
        ScriptedDialogs dlg;
        dlg.Expect("não foi preenchido!", IDOK).Expect("não foi preenchido!", IDOK);
        ClicaCelula(Col::colUF, 2);
        Tecla(Qt::Key_Down);
    }
    EXPECT_EQ(G().Row(), 1);
    EXPECT_EQ(G().Col(), Col::colContrato);
    // A new communication is not started from a refused row.
    {
        ScriptedDialogs dlg;
        dlg.Expect("não foi preenchido!", IDOK);
        fra_->PedeDataInclusao = [](double&) -> bool {
            ADD_FAILURE() << "date asked";
            return false;
        };
        QTest::mouseClick(fra_->btnIncluiPeriodo, Qt::LeftButton);
    }
}

TEST_F(Quadro6, RowCheckReportsTheFirstProblem)
{
    // The messages of every rule are the rules' tests; here the page shows
    // them when the user leaves the row with Down, and brings up the cell.
    Abre();
    struct Caso {
        std::map<int, QString> mudancas;
        QString mensagem;  // empty: accepted
        int coluna;        // where the cursor goes; -1: the justification
    };
    const std::vector<Caso> casos = {
        {{}, "", Col::colUF},
        {{{3, ""}, {4, "9"}}, "Campo: Nº do Contrato  ou Apólice:\rnão foi preenchido!", 3},
        {{{4, "3"}}, "Modalidade\rde\rContratação:\rCódigo inválido!", 4},
        {{{8, "00/2005"}}, "Mês/Ano\rFinal\rPeríodo de\rAnálise:\rinválido!", 8},
        {{{13, "Sem Reajuste"}}, "Característica\r do Reajuste: Sem Reajuste\rPercentual de reajuste deve ser zero!", 9},
        {{{17, "123"}}, "\"Código do Plano na Operadora\": Número inválido.", 17},
        {{{6, "05/2005"}}, "Mês/Ano Final da aplicação anterior ao mês/ano de início", 5},
        {{{10, "-5"}}, "Número de beneficiários não pode ser menor que zero.", 10},
        {{{1, ""}}, "Informe a Justificativa Técnica", -1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem.toStdString());
        auto linha = LinhaValida();
        for (const auto& [c, v] : caso.mudancas)
            linha[c] = v;
        G().SetRowCount(3);
        PoeLinha(1, linha);
        PoeLinha(2, LinhaValida("C-2"));
        Clica(Col::colUF, 1);
        fra_->MostraJustificativa(1);
        ScriptedDialogs dlg;
        if (!caso.mensagem.isEmpty())
            dlg.Expect(caso.mensagem, IDOK);
        Tecla(Qt::Key_Down);
        EXPECT_EQ(dlg.Pending(), 0u);
        EXPECT_EQ(dlg.Shown().size(), caso.mensagem.isEmpty() ? 0u : 1u);
        // A refused row keeps the cursor.
        EXPECT_EQ(G().Row(), caso.mensagem.isEmpty() ? 2 : 1);
        if (caso.coluna >= 0) {
            EXPECT_EQ(G().Col(), caso.coluna);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), fra_->mmJustif);
        }
    }
    // The row received its sequence; column 16 goes back to its value from before the edit.
    EXPECT_EQ(G().Cells(Col::colSeqReajuste, 1), "1");
    auto linha = LinhaValida();
    linha[Col::colFranquia] = "S";
    linha[Col::colPercentualFranquia] = "11,00";
    G().SetRowCount(3);
    PoeLinha(1, linha);
    PoeLinha(2, LinhaValida("C-2"));
    // Column 16 was 11,00 when its editor opened; the percentage is then raised past it.
    ClicaCelula(Col::colUF, 1);  // the focus, left in the justification, comes back to the grid
    Clica(Col::colPercentualFranquia, 1);
    Tecla(Qt::Key_F2);
    Tecla(Qt::Key_Tab);
    DigitaNaCelula(Col::colPercentual, 1, "12");
    Clica(Col::colUF, 1);
    ScriptedDialogs dlg;
    dlg.Expect("Co-participação/Franquia  não  pode", IDOK);
    Tecla(Qt::Key_Down);
    EXPECT_EQ(dlg.Pending(), 0u);
    EXPECT_EQ(G().Row(), 1);
    EXPECT_EQ(G().Cells(Col::colPercentualFranquia, 1), "11,00");
    EXPECT_EQ(G().Col(), Col::colPercentualFranquia);
}

TEST_F(Quadro6, NewCommunicationsOfADateAreNumberedAndShown)
{
    Abre();
    fra_->PedeDataInclusao = [](double& d) {
        d = EncodeDate(2006, 3, 1);
        return true;
    };
    fra_->PedeOrigemInclusao = [](QString&) { return false; };
    {
        ScriptedDialogs dlg;
        dlg.Expect("Incorpora os dados de outro comunicado existente ?", IDNO);
        QTest::mouseClick(fra_->btnIncluiPeriodo, Qt::LeftButton);
    }
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "1 de Março de 2006");
    EXPECT_EQ(fra_->SequenciaAtual(), 1);
    EXPECT_TRUE(G().isEnabled());
    PoeLinha(1, LinhaValida("N-1"));
    {
        ScriptedDialogs dlg;
        dlg.Expect("Já existe comunicado para esta data. Inclui um novo comunicado?", IDYES);
        dlg.Expect("Incorpora os dados de outro comunicado existente ?", IDNO);
        QTest::mouseClick(fra_->btnIncluiPeriodo, Qt::LeftButton);
    }
    EXPECT_EQ(fra_->SequenciaAtual(), 2);
    EXPECT_EQ(fra_->cbsequencia->currentText().trimmed(), "2");
    EXPECT_EQ(Contratos(), QStringList{""});
    EXPECT_EQ(Scalar("SELECT SEQ_COMUNICADO || ':' || NR_CONTRATO FROM TB_REAJUSTE").toString(), "1:N-1");
}

TEST_F(Quadro6, NewUserCreatesACommunicationRegistersAPlanAndTypesContracts)
{
    db_.Execute("DELETE FROM TB_COMUNICADO");
    db_.Execute("DELETE FROM TB_PLANO_REAJUSTE");
    Abre();
    EXPECT_EQ(fra_->cbxPeriodo->count(), 0);
    EXPECT_EQ(fra_->dblPlano->count(), 0);
    EXPECT_FALSE(G().isEnabled());

    fra_->PedeDataInclusao = [](double& d) {
        d = EncodeDate(2007, 2, 1);
        return true;
    };
    {
        ScriptedDialogs dlg;
        dlg.Expect("Incorpora os dados de outro comunicado existente ?", IDNO);
        QTest::mouseClick(fra_->btnIncluiPeriodo, Qt::LeftButton);
    }
    EXPECT_EQ(fra_->SequenciaAtual(), 1);
    // No plan yet: nothing can be typed.
    EXPECT_FALSE(G().isEnabled());

    // The plan window stands in: it stores the plan as the window would.
    fra_->AbrePlano = [this](int modo) {
        EXPECT_EQ(modo, 0);
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (5, ?, 'Novo', '999999999')", {kOper});
        return 5;
    };
    QTest::mouseClick(fra_->btnAdicionaPlano, Qt::LeftButton);
    EXPECT_EQ(fra_->PlanoAtual(), 5);
    EXPECT_EQ(fra_->dblPlano->currentText(), "Novo");
    EXPECT_TRUE(G().isEnabled());

    for (int r = 1; r <= 3; ++r) {
        auto l = LinhaValida(QStringLiteral("N-%1").arg(r));
        l[Col::colCodigoPlano] = "PL5";
        PoeLinha(r, l);
        PoeLinha(r, {{Col::colSeqReajuste, QString::number(r)}});
    }
    fra_->Grava();
    fra_ = std::make_unique<TfraContratoColetivo>();
    Mostra();
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "1 de Fevereiro de 2007");
    EXPECT_EQ(Contratos(), (QStringList{"N-1", "N-2", "N-3"}));
}

TEST_F(Quadro6, ClosingChecksEveryTypedRowWithoutTheItemRule)
{
    Mostra();
    EXPECT_TRUE(fra_->LinhasOkParaFechar());
    auto franquia = LinhaValida("C-1");
    franquia[Col::colFranquia] = "S";
    franquia[Col::colPercentualFranquia] = "15,00";
    PoeLinha(1, franquia);  // no items: not asked for at close
    auto ruim = LinhaValida("C-2");
    ruim[Col::colModalidade] = "7";
    PoeLinha(2, ruim);
    PoeLinha(3, {{Col::colPercentual, "0"}});  // a trailing row with nothing typed
    {
        ScriptedDialogs dlg;
        dlg.Expect("Código inválido!", IDOK);
        EXPECT_FALSE(fra_->LinhasOkParaFechar());
    }
    // The refused row is brought up on its cell.
    EXPECT_EQ(G().Row(), 2);
    EXPECT_EQ(G().Col(), Col::colModalidade);
    PoeLinha(2, {{Col::colModalidade, "2"}});
    EXPECT_TRUE(fra_->LinhasOkParaFechar());
}

TEST_F(Quadro6, ChoosingAnotherDateSavesUnderTheDateLoaded)
{
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                "VALUES (?, '2006-01-01', 1, 0, '3.1.5')",
                {kOper});
    db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                "NR_CONTRATO) VALUES (?, '2005-06-01', 1, 1, 1, 'DE-2005')",
                {kOper});
    Abre();
    ASSERT_EQ(fra_->cbxPeriodo->currentText(), "1 de Janeiro de 2006");
    PoeLinha(1, LinhaValida("DE-2006"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});

    EscolheNaLista(fra_->cbxPeriodo, 0);
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "1 de Junho de 2005");
    EXPECT_EQ(Contratos(), QStringList{"DE-2005"});
    EXPECT_EQ(Scalar("SELECT group_concat(DT_INIC_VIGN || ':' || NR_CONTRATO) FROM TB_REAJUSTE "
                     "ORDER BY DT_INIC_VIGN")
                  .toString(),
              "2005-06-01:DE-2005,2006-01-01:DE-2006");
}

TEST_F(Quadro6, ACopiedCommunicationHoldsItsRowsAndItems)
{
    Abre();
    PoeLinha(1, LinhaValida("COPIA-1"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    fra_->Grava();
    db_.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS) VALUES (?, '2005-06-01', 1, 1, 1, 6, 1, 2, 0, 0)",
                {kOper});

    fra_->PedeDataInclusao = [](double& d) {
        d = EncodeDate(2008, 1, 1);
        return true;
    };
    fra_->PedeOrigemInclusao = [](QString& familia) {
        familia = "3";
        dmKWS->AbreIncReajuste(kOper, EncodeDate(2005, 6, 1), 1);
        return true;
    };
    {
        ScriptedDialogs dlg;
        dlg.Expect("Incorpora os dados de outro comunicado existente ?", IDYES);
        QTest::mouseClick(fra_->btnIncluiPeriodo, Qt::LeftButton);
    }
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "1 de Janeiro de 2008");
    EXPECT_EQ(Contratos(), QStringList{"COPIA-1"});
    EXPECT_EQ(Scalar("SELECT VL_FRANQUIA_ITEM_ANTES || '/' || VL_FRANQUIA_ITEM_APOS FROM TB_ITEM_DESP_REAJUSTE "
                     "WHERE DT_INIC_VIGN = '2008-01-01'")
                  .toString(),
              "1.0/2.0");
    // Leaving the copy keeps its items: its row is saved under the same number.
    fra_->Grava();
    EXPECT_EQ(Scalar("SELECT count(*) FROM TB_ITEM_DESP_REAJUSTE WHERE DT_INIC_VIGN = '2008-01-01'").toInt(), 1);
}

TEST_F(Quadro6, UndoReloadsWhatIsStored)
{
    Abre();
    PoeLinha(1, LinhaValida("NAO-GRAVADO"));
    {
        ScriptedDialogs dlg;
        dlg.Expect("Esta operação irá remover todos os lançamentos", IDNO);
        QTest::mouseClick(fra_->btnDesfaz, Qt::LeftButton);
    }
    EXPECT_EQ(Contratos(), QStringList{"NAO-GRAVADO"});
    {
        ScriptedDialogs dlg;
        dlg.Expect("Esta operação irá remover todos os lançamentos", IDYES);
        QTest::mouseClick(fra_->btnDesfaz, Qt::LeftButton);
    }
    EXPECT_EQ(Contratos(), QStringList{""});
    EXPECT_EQ(Scalar("SELECT count(*) FROM TB_REAJUSTE").toInt(), 0);
}

// ---- editing of the grid's cells ----------------------------------------------------

// Esc in an open cell editor gives the cell its text back and asks nothing;
// with no editor open it is the undo button's key.
TEST_F(Quadro6, EscapeInACellEditorOnlyPutsTheTextBack)
{
    Abre();
    PoeLinha(1, LinhaValida());
    {
        ScriptedDialogs nenhuma;
        Clica(Col::colContrato, 1);
        Tecla(Qt::Key_F2);
        ASSERT_TRUE(G().EditorMode());
        Digita("X");
        Tecla(Qt::Key_Escape);
        EXPECT_TRUE(nenhuma.Shown().empty());
    }
    EXPECT_EQ(G().Cells(Col::colContrato, 1), "C-100");
    EXPECT_FALSE(G().EditorMode());
    {
        ScriptedDialogs dlg;
        dlg.Expect("Esta operação irá remover todos os lançamentos", IDNO);
        Tecla(Qt::Key_Escape);
    }
    EXPECT_EQ(Contratos(), QStringList{"C-100"});
}

// The reason list drops at the first click; Esc, one Enter and the side
// arrows end its edit as they do on a closed list.
TEST_F(Quadro6, ReasonListAnswersEscapeEnterAndArrowsWhileOpen)
{
    Abre();
    auto linha = LinhaValida();
    linha.erase(Col::colMotivo);
    PoeLinha(1, linha);
    QComboBox* combo = G().Combobox();
    const auto listaAberta = [combo] { return combo->view()->window()->isVisible(); };
    // A key of the open list ends the edit once the list has closed.
    const auto edicaoAcaba = [&] { return QTest::qWaitFor([&] { return !listaAberta() && !combo->isVisible(); }); };
    ScriptedDialogs nenhuma;

    Clica(Col::colMotivo, 1);
    ASSERT_TRUE(QTest::qWaitFor(listaAberta, 2000));
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Escape);
    EXPECT_TRUE(edicaoAcaba());
    Clica(Col::colUF, 1);
    EXPECT_EQ(G().Cells(Col::colMotivo, 1), "");

    Clica(Col::colMotivo, 1);
    ASSERT_TRUE(QTest::qWaitFor(listaAberta, 2000));
    Tecla(Qt::Key_Down);
    const QString escolhido = combo->view()->currentIndex().data().toString();
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(edicaoAcaba());
    EXPECT_EQ(G().Cells(Col::colMotivo, 1), escolhido);

    Clica(Col::colMotivo, 1);
    ASSERT_TRUE(QTest::qWaitFor(listaAberta, 2000));
    Tecla(Qt::Key_Right);
    EXPECT_TRUE(edicaoAcaba());
    EXPECT_EQ(G().Col(), Col::colMotivo + 1);
    EXPECT_EQ(G().Cells(Col::colMotivo, 1), escolhido);
    EXPECT_TRUE(nenhuma.Shown().empty());
}

TEST_F(Quadro6, PercentagesAreRangedAndLargeOnesConfirmed)
{
    Abre();
    PoeLinha(1, LinhaValida());
    struct Caso {
        const char* texto;
        const char* mensagem;  // nullptr: passes silently
        int flags;
        int resposta;
        const char* celula;  // the cell afterwards; nullptr: refused, the editor stays on it
    };
    const Caso casos[] = {
        {"100", nullptr, 0, 0, "100,00"},
        {"-50", nullptr, 0, 0, "-50,00"},
        {"150", "Confirma Percentual digitado?.", 0x134, IDNO, nullptr},
        {"150", "Confirma Percentual digitado?.", 0x134, IDYES, "150,00"},
        {"-60", "Confirma Percentual digitado?.", 0x34, IDYES, "-60,00"},
        {"-101", "não pode ser inferior a -100%.", 0x30, IDOK, nullptr},
        {"1001", "não pode ser superior a 1000%.", 0x30, IDOK, nullptr},
        {"1,2,3", "Valor inválido", 0, IDOK, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        ScriptedDialogs dlg;
        if (c.mensagem)
            dlg.Expect(QString::fromUtf8(c.mensagem), c.resposta);
        DigitaNaCelula(Col::colPercentual, 1, QString::fromUtf8(c.texto));
        EXPECT_EQ(dlg.Pending(), 0u);
        if (c.mensagem && c.flags) {
            EXPECT_EQ(dlg.Shown().at(0).flags, c.flags);
        }
        EXPECT_EQ(G().Col(), c.celula ? int(Col::colBeneficiarios) : int(Col::colPercentual));
        if (c.celula) {
            EXPECT_EQ(G().Cells(Col::colPercentual, 1), QString::fromUtf8(c.celula));
        } else {
            EXPECT_TRUE(G().EditorMode());
        }
    }
}

TEST_F(Quadro6, ModalityIsTypedAsACodeAndShownAsText)
{
    Abre();
    PoeLinha(1, LinhaValida());
    DigitaNaCelula(Col::colModalidade, 1, "2");
    EXPECT_EQ(G().Cells(Col::colModalidade, 1), "Sem patrocinador");
    // The editor opens on the code; keys other than the two codes are not typed.
    Clica(Col::colModalidade, 1);
    Tecla(Qt::Key_F2);
    ASSERT_TRUE(G().EditorMode());
    EXPECT_EQ(G().InplaceEditor()->text(), "2");
    Tecla(Qt::Key_Backspace);
    Digita("3");
    EXPECT_FALSE(G().InplaceEditor()->text().contains('3'));
    Digita("1");
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(G().Cells(Col::colModalidade, 1), "Com patrocinador");
    // Enter on the closed cell toggles between the text and the code.
    Clica(Col::colModalidade, 1);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(G().Cells(Col::colModalidade, 1), "1");
}

TEST_F(Quadro6, ColumnsHaveTheirMasksEditorsAndKeyFilters)
{
    Abre();
    EscolhePlanoNaLista(2);  // no registration: the plan code is the user's to type
    PoeLinha(1, LinhaValida());
    struct Caso {
        int coluna;
        const char* teclas;
        const char* celula;
    } const casos[] = {
        {Col::colInicioAplicacao, "072005", "07/2005"},  // the month-year mask puts the bar
        {Col::colPercentual, "a5", "5,00"},              // letters are not typed
        {Col::colBeneficiarios, "-77", "77"},            // nor is a minus
        {Col::colUF, "rj", "RJ"},
        {Col::colDispersao, "xm", "M"},
        {Col::colLinear, "qn", "N"},
        {Col::colFranquia, "s", "S"},
        {Col::colPercentualFranquia, "x2.5", "25,00"},
        {Col::colCodigoPlano, "ab1", "AB1"},
        {Col::colContrato, "ab-1", "ab-1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        DigitaNaCelula(c.coluna, 1, QString::fromUtf8(c.teclas));
        EXPECT_EQ(G().Cells(c.coluna, 1), QString::fromUtf8(c.celula));
    }
    // The reason is chosen from its list.
    Clica(Col::colMotivo, 1);
    Tecla(Qt::Key_F2);
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Return);
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(G().Cells(Col::colMotivo, 1), fra_->NomesMotivo()[1]);
    // Any key typed on a row fills an empty adjustment percentage.
    G().SetCells(Col::colPercentual, 1, "");
    Clica(Col::colContrato, 1);
    Digita("x");
    EXPECT_EQ(G().Cells(Col::colPercentual, 1), "0,00");
}

TEST_F(Quadro6, PlanCodeLettersAreUpperCasedAsTheSubmissionFileHoldsThem)
{
    Abre();
    EscolhePlanoNaLista(2);
    PoeLinha(1, LinhaValida());
    // "ß" and "µ" have no capital in the file's code page and stay as typed;
    // "ÿ" and "ç" have one.
    DigitaNaCelula(Col::colCodigoPlano, 1, QString::fromUtf8("aßµÿç"));
    EXPECT_EQ(G().Cells(Col::colCodigoPlano, 1), QString::fromUtf8("AßµŸÇ"));
}

TEST_F(Quadro6, BeneficiariesUfAndPercentagesAreCheckedAtTheEndOfAnEdit)
{
    Abre();
    PoeLinha(1, LinhaValida());
    DigitaNaCelula(Col::colBeneficiarios, 1, "1234567");
    EXPECT_EQ(G().Cells(Col::colBeneficiarios, 1), "1.234.567");
    {
        ScriptedDialogs dlg;
        dlg.Expect("Número de beneficiários inválido", IDOK);
        DigitaNaCelula(Col::colBeneficiarios, 1, "2147483647");
        EXPECT_EQ(dlg.Shown().at(0).caption, "Nº Beneficiários");
        EXPECT_EQ(G().Col(), Col::colBeneficiarios);
    }
    DigitaNaCelula(Col::colBeneficiarios, 1, "12");
    DigitaNaCelula(Col::colUF, 1, "rj");
    EXPECT_EQ(G().Cells(Col::colUF, 1), "RJ");
    {
        ScriptedDialogs dlg;
        dlg.Expect("UF do contrato inválida ou não informada.", IDOK);
        DigitaNaCelula(Col::colUF, 1, "XY");
        EXPECT_EQ(dlg.Shown().at(0).caption, "UF do Contrato");
        EXPECT_EQ(G().Col(), Col::colUF);
    }
    // A state stored in lower case is found whatever the case typed.
    db_.Execute("INSERT INTO TB_UF (UF, CD_UF) VALUES ('xy', 99)");
    DigitaNaCelula(Col::colUF, 1, "XY");
    EXPECT_EQ(G().Cells(Col::colUF, 1), "XY");
    DigitaNaCelula(Col::colUF, 1, "sp");
    DigitaNaCelula(Col::colPercentual, 1, "");
    EXPECT_EQ(G().Cells(Col::colPercentual, 1), "0,00");
    DigitaNaCelula(Col::colPercentual, 1, "7,5");
    EXPECT_EQ(G().Cells(Col::colPercentual, 1), "7,50");
    DigitaNaCelula(Col::colFranquia, 1, "s");
    {
        ScriptedDialogs dlg;
        dlg.Expect("não  pode\rser menor ou igual", IDOK);
        DigitaNaCelula(Col::colPercentualFranquia, 1, "5");
        EXPECT_EQ(G().Col(), Col::colPercentualFranquia);
    }
    DigitaNaCelula(Col::colPercentualFranquia, 1, "15");
    EXPECT_EQ(G().Cells(Col::colPercentualFranquia, 1), "15,00");
    // Column 15 "S" with column 16 above column 9 opens the item button.
    EXPECT_TRUE(fra_->sbtnItemDesp->isEnabled());
}

TEST_F(Quadro6, NoFranchiseOnARowWithItemsAsksBeforeDeletingThem)
{
    Abre();
    auto l = LinhaValida();
    l[Col::colFranquia] = "S";
    l[Col::colPercentualFranquia] = "15,00";
    l[Col::colSeqReajuste] = "1";
    PoeLinha(1, l);
    db_.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS) VALUES (?, '2005-06-01', 1, 1, 1, 6, 1, 2, 0, 0)",
                {kOper});
    const char* itens = "SELECT count(*) FROM TB_ITEM_DESP_REAJUSTE";
    {
        ScriptedDialogs dlg;
        dlg.Expect("serão perdidos.  Confirma?", IDNO);
        DigitaNaCelula(Col::colFranquia, 1, "n");
        EXPECT_EQ(dlg.Shown().at(0).icon, DialogIcon::Question);
    }
    EXPECT_EQ(G().Col(), Col::colFranquia);
    EXPECT_EQ(G().Cells(Col::colPercentualFranquia, 1), "15,00");
    EXPECT_EQ(Scalar(itens).toInt(), 1);
    {
        ScriptedDialogs dlg;
        dlg.Expect("serão perdidos.  Confirma?", IDYES);
        DigitaNaCelula(Col::colFranquia, 1, "n");
    }
    EXPECT_EQ(G().Cells(Col::colFranquia, 1), "N");
    EXPECT_EQ(G().Cells(Col::colPercentualFranquia, 1), "0,00");
    EXPECT_EQ(Scalar(itens).toInt(), 0);
    EXPECT_FALSE(fra_->sbtnItemDesp->isEnabled());
    // Without "S" the co-participation percentage is locked: Tab passes it.
    EXPECT_EQ(G().Col(), Col::colCodigoPlano);
    Clica(Col::colPercentualFranquia, 1);
    Digita("9");
    EXPECT_EQ(G().Cells(Col::colPercentualFranquia, 1), "0,00");
}

TEST_F(Quadro6, PlanCodeIsFilledAndLockedUnderARegisteredPlan)
{
    Abre();
    EscolhePlanoNaLista(2);  // registered as "999999999": the code is the user's
    PoeLinha(1, {{Col::colContrato, "C-1"}});
    DigitaNaCelula(Col::colCodigoPlano, 1, "pl1");
    EXPECT_EQ(G().Cells(Col::colCodigoPlano, 1), "PL1");

    for (int c = Col::colJustificativa; c <= Col::colSeqReajuste; ++c)
        G().SetCells(c, 1, "");
    EscolhePlanoNaLista(1);  // a registration number: the code is filled in and locked
    PoeLinha(1, {{Col::colContrato, "C-1"}, {Col::colFranquia, "N"}});
    Clica(Col::colFranquia, 1);
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(G().Col(), Col::colCodigoPlano);
    EXPECT_EQ(G().Cells(Col::colCodigoPlano, 1), "999999999");
    Digita("7");
    EXPECT_EQ(G().Cells(Col::colCodigoPlano, 1), "999999999");
}

TEST_F(Quadro6, RowsAreCopiedWithCtrlCVAndTheCopyButton)
{
    Abre();
    PoeLinha(1, LinhaValida("C-1"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    Clica(Col::colUF, 1);
    Tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(G().RowCount(), 2);  // nothing copied yet

    Tecla(Qt::Key_C, Qt::ControlModifier);
    Tecla(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(G().RowCount(), 3);
    EXPECT_EQ(G().Row(), 2);
    EXPECT_EQ(G().Col(), Col::colContrato);
    EXPECT_EQ(G().Cells(Col::colContrato, 2), "");
    EXPECT_EQ(G().Cells(Col::colUF, 2), "sp");
    EXPECT_EQ(G().Cells(Col::colJustificativa, 2), "Justificativa");
    EXPECT_EQ(G().Cells(Col::colSeqReajuste, 2), "2");
    Digita("C-2");
    // The pasted row's contract takes the contract's length, not that of the column pasted from.
    EXPECT_EQ(G().Cells(Col::colContrato, 2), "C-2");
    Tecla(Qt::Key_Tab);

    // The button copies the stored items too; the paste above copied none.
    db_.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                "VALUES (?, '2005-06-01', 1, 1, 1, 6, 1, 2, 0, 0, 'obs')",
                {kOper});
    Clica(Col::colUF, 1);
    QTest::mouseClick(fra_->btCopiaLinha, Qt::LeftButton);
    ASSERT_EQ(G().RowCount(), 4);
    EXPECT_EQ(G().Cells(Col::colModalidade, 3), "1");
    EXPECT_EQ(G().Cells(Col::colSeqReajuste, 3), "3");
    const char* itens = "SELECT group_concat(SEQ_REAJUSTE || ':' || CD_ITEM_DESP_ASST || ':' || TX_OBSERVACAO) "
                        "FROM (SELECT * FROM TB_ITEM_DESP_REAJUSTE ORDER BY SEQ_REAJUSTE)";
    EXPECT_EQ(Scalar(itens).toString(), "1:6:obs,3:6:obs");

    // Deleting a row takes its stored items at once.
    Digita("C-3");
    Tecla(Qt::Key_Tab);
    {
        ScriptedDialogs dlg;
        dlg.Expect("Confirma exclusão do registro?", mrYes);
        QTest::mouseClick(fra_->btExcluiLinha, Qt::LeftButton);
    }
    EXPECT_EQ(G().RowCount(), 3);
    EXPECT_EQ(Scalar(itens).toString(), "1:6:obs");
}

TEST_F(Quadro6, ARowInsertedFromTheKeyboardStartsWithTheUsualAnswers)
{
    Abre();
    PoeLinha(1, LinhaValida("C-1"));
    PoeLinha(1, {{Col::colSeqReajuste, "1"}});
    Clica(Col::colUF, 1);
    Tecla(Qt::Key_Insert);
    ASSERT_EQ(G().RowCount(), 3);
    EXPECT_EQ(G().Row(), 2);
    EXPECT_EQ(G().Col(), Col::colContrato);
    for (auto [c, v] : {std::pair{Col::colPercentual, "0"}, {Col::colDispersao, "M"}, {Col::colLinear, "S"},
                        {Col::colFranquia, "S"}, {Col::colPercentualFranquia, "0"}, {Col::colSeqReajuste, "2"},
                        {Col::colContrato, ""}})
        EXPECT_EQ(G().Cells(c, 2), v) << c;
}

TEST_F(Quadro6, LeavingAnEmptyRowWithTheArrowsRemovesIt)
{
    Abre();
    PoeLinha(1, LinhaValida("C-1"));
    PoeLinha(2, LinhaValida("C-2"));
    G().SetRowCount(4);  // row 3 empty
    Clica(Col::colContrato, 3);
    Tecla(Qt::Key_Down);
    EXPECT_EQ(G().RowCount(), 3);
    EXPECT_EQ(G().Row(), 2);
    EXPECT_EQ(Contratos(), (QStringList{"C-1", "C-2"}));

    // Up from an empty row in the middle lands on the row above it.
    G().InsertRows(2, 1);
    Clica(Col::colContrato, 2);
    Tecla(Qt::Key_Up);
    EXPECT_EQ(Contratos(), (QStringList{"C-1", "C-2"}));
    EXPECT_EQ(G().Row(), 1);
}

// ---- keys typed ahead ---------------------------------------------------------------

namespace {

// What a sequence of keys left behind: the grid, where the next key would go,
// the boxes shown and the rows stored by the page's save.
struct TResultado {
    QStringList linhas;  // columns 1 to 18 of each row
    int col = -1;
    int row = -1;
    bool editor = false;
    QString foco;
    QString justificativa;
    QStringList caixas;
    QString gravado;
    bool operator==(const TResultado&) const = default;
};

void PrintTo(const TResultado& e, std::ostream* os)
{
    *os << "\n  linhas [" << e.linhas.join(" / ").toStdString() << "]\n  celula " << e.col << "," << e.row
        << " editor " << e.editor << " foco " << e.foco.toStdString() << "\n  justificativa \""
        << e.justificativa.toStdString() << "\" caixas [" << e.caixas.join(" / ").toStdString() << "]\n  gravado "
        << e.gravado.toStdString();
}

using kvd_teste::TRajadaTeclas;

// A case of the table: the page as it stands before the keys, the keys, the
// boxes they raise (answered in turn) and what must hold after them.
struct CasoRajada {
    const char* nome;
    int plano;                                    // chosen before the keys (2: no registration number)
    std::vector<std::map<int, QString>> linhas;   // the grid's rows; none: the empty row of a load
    int col, row;                                 // the cell clicked before the keys
    TRajadaTeclas teclas;
    std::vector<std::pair<QString, int>> caixas;  // expected boxes, answered
    std::function<void(const TResultado&)> confere;
};

// A whole contract row typed from its contract to its justification.
TRajadaTeclas LinhaInteira()
{
    TRajadaTeclas t;
    for (const char* celula : {"C-1", "1", "062005", "052006", "012004", "122004", "10", "4321", "sp", "e"})
        t.Texto(QString::fromLatin1(celula)).Tecla(Qt::Key_Tab);
    t.Tecla(Qt::Key_F2).Tecla(Qt::Key_Home).Tecla(Qt::Key_Down).Tecla(Qt::Key_Return).Tecla(Qt::Key_Tab);
    t.Texto("S").Tecla(Qt::Key_Tab).Texto("N").Tecla(Qt::Key_Tab).Tecla(Qt::Key_Tab);
    return t.Texto("Justificativa do reajuste");
}

const char* const kGravado =
    "SELECT group_concat(NR_CONTRATO || ':' || IN_PATR || ':' || DT_INIC_APLIC_REAJ || ':' || DT_FIM_APLIC_REAJ || ':' "
    "|| DT_INIC_ANLS || ':' || DT_FIM_ANLS || ':' || PC_REAJ || ':' || NR_BENE || ':' || SG_UF_CONTRATO_REAJ || ':' || "
    "CD_UF_CONTRATO_MAJO || ':' || ifnull(CD_MOTIVO_REAJUSTE, '-') || ':' || LG_REAJUSTE_LINEAR || ':' || "
    "LG_INT_FRANQ_COPART || ':' || PC_REAJ_COPART_FRANQ || ':' || CD_PLANO_OPER || ':' || TX_JUST_TECN, '|') "
    "FROM (SELECT * FROM TB_REAJUSTE ORDER BY SEQ_REAJUSTE)";

}  // namespace

class Quadro6Rajada : public Quadro6 {
protected:
    // The case on a page of its own; the keys at once or one by one.
    TResultado Roda(const CasoRajada& caso, bool deUmaVez)
    {
        db_.Execute("DELETE FROM TB_REAJUSTE");
        fra_ = std::make_unique<TfraContratoColetivo>();
        Abre();
        if (caso.plano != fra_->PlanoAtual())
            EscolhePlanoNaLista(caso.plano);
        for (size_t i = 0; i < caso.linhas.size(); ++i) {
            PoeLinha(int(i) + 1, caso.linhas[i]);
            if (!caso.linhas[i].empty())
                PoeLinha(int(i) + 1, {{Col::colSeqReajuste, QString::number(i + 1)}});
        }
        Clica(caso.col, caso.row);
        fra_->MostraJustificativa(caso.row);  // as a load shows it
        TResultado r;
        {
            ScriptedDialogs dlg;
            for (const auto& [texto, resposta] : caso.caixas)
                dlg.Expect(texto, resposta);
            if (deUmaVez)
                caso.teclas.Envia();
            else
                caso.teclas.UmaAUma();
            r.caixas = dlg.Texts();
        }
        for (int l = 1; l < G().RowCount(); ++l) {
            QStringList celulas;
            for (int c = Col::colJustificativa; c <= Col::colSeqReajuste; ++c)
                celulas << G().Cells(c, l);
            r.linhas << celulas.join(QLatin1Char('|'));
        }
        r.col = G().Col();
        r.row = G().Row();
        r.editor = G().EditorMode();
        const QWidget* foco = QApplication::focusWidget();
        r.foco = !foco ? QStringLiteral("-") : G().isAncestorOf(foco) ? QStringLiteral("editor") : foco->objectName();
        r.justificativa = fra_->mmJustif->toPlainText();
        try {
            ScriptedDialogs nenhuma;
            fra_->Grava();
            r.gravado = Scalar(kGravado).toString();
        } catch (const EAbort&) {
            r.gravado = QStringLiteral("(recusado)");
        }
        return r;
    }
};

TEST_F(Quadro6Rajada, KeysTypedAheadLandAsWhenTypedOneByOne)
{
    const auto completa = [](std::map<int, QString> mudancas) {
        auto l = LinhaValida();
        for (const auto& [c, v] : mudancas)
            l[c] = v;
        return l;
    };
    const std::vector<CasoRajada> casos = {
        {"a whole row", 1, {}, Col::colContrato, 1, LinhaInteira(), {},
         [](const TResultado& r) {
             EXPECT_EQ(r.gravado, "C-1:2:2005-06-01:2006-05-01:2004-01-01:2004-12-01:10.0:4321:SP:E:2:S:N:0.0:"
                                  "999999999:Justificativa do reajuste");
             EXPECT_EQ(r.foco, "mmJustif");
         }},
        {"beneficiaries over a selected cell", 1, {completa({})}, Col::colBeneficiarios, 1,
         TRajadaTeclas().Texto("4321").Tecla(Qt::Key_Tab), {},
         [](const TResultado& r) {
             EXPECT_TRUE(r.linhas.value(0).contains("|4.321|sp|")) << r.linhas.value(0).toStdString();
             EXPECT_EQ(r.col, Col::colUF);
         }},
        {"beneficiaries, then the next cells", 1, {completa({})}, Col::colBeneficiarios, 1,
         TRajadaTeclas().Texto("1500").Tecla(Qt::Key_Tab).Texto("rj").Tecla(Qt::Key_Tab).Texto("e"), {},
         [](const TResultado& r) {
             EXPECT_TRUE(r.linhas.value(0).contains("|1.500|RJ|E|")) << r.linhas.value(0).toStdString();
         }},
        {"the reason from its list", 1, {completa({{Col::colMotivo, ""}})}, Col::colDispersao, 1,
         TRajadaTeclas().Texto("m").Tecla(Qt::Key_Tab).Tecla(Qt::Key_F2).Tecla(Qt::Key_Home).Tecla(Qt::Key_Down)
             .Tecla(Qt::Key_Return).Tecla(Qt::Key_Tab).Texto("n"),
         {},
         [](const TResultado& r) {
             EXPECT_TRUE(r.linhas.value(0).contains("|M|Variação no índice de utilização|N|"))
                 << r.linhas.value(0).toStdString();
         }},
        {"the Zero question, then the justification", 1,
         {completa({{Col::colFranquia, "S"}, {Col::colPercentual, "-5,00"}, {Col::colPercentualFranquia, "5,00"}})},
         Col::colPercentualFranquia, 1,
         TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Backspace, 6).Texto("0").Tecla(Qt::Key_Tab)
             .Tecla(Qt::Key_Tab).Tecla(Qt::Key_End, Qt::KeyboardModifiers(Qt::ControlModifier)).Texto(" anual"),
         {{"Confirma o valor \"Zero\"", IDYES}},
         [](const TResultado& r) {
             EXPECT_EQ(r.foco, "mmJustif");
             EXPECT_EQ(r.justificativa, "Justificativa anual");
         }},
        // Right on the last column is the Tab to the justification, taken at once.
        {"Right on the plan code", 2, {completa({{Col::colCodigoPlano, "PL"}})}, Col::colCodigoPlano, 1,
         TRajadaTeclas().Tecla(Qt::Key_Right).Tecla(Qt::Key_End, Qt::KeyboardModifiers(Qt::ControlModifier))
             .Texto(" abc"),
         {},
         [](const TResultado& r) {
             EXPECT_EQ(r.foco, "mmJustif");
             EXPECT_EQ(r.justificativa, "Justificativa abc");
             EXPECT_TRUE(r.linhas.value(0).contains("|PL|")) << r.linhas.value(0).toStdString();
         }},
        {"F2, Escape, Enter on the modality", 1, {completa({{Col::colModalidade, "Sem patrocinador"}})},
         Col::colModalidade, 1, TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Escape).Tecla(Qt::Key_Return), {},
         [](const TResultado& r) {
             // Enter on the closed cell toggles it to its code (and opens its editor): the same modality.
             EXPECT_EQ(RegrasContrato::TextoModalidade(r.linhas.value(0).section(QLatin1Char('|'), 3, 3)),
                       "Sem patrocinador")
                 << r.linhas.value(0).toStdString();
             EXPECT_TRUE(r.gravado.startsWith("C-100:3:")) << r.gravado.toStdString();
         }},
        {"F2, Escape, Enter on the beneficiaries", 1, {completa({{Col::colBeneficiarios, "1.000"}})},
         Col::colBeneficiarios, 1,
         TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Escape).Tecla(Qt::Key_Return).Tecla(Qt::Key_Return), {},
         [](const TResultado& r) {
             EXPECT_TRUE(r.linhas.value(0).contains("|1.000|")) << r.linhas.value(0).toStdString();
             EXPECT_TRUE(r.gravado.contains(":1000:")) << r.gravado.toStdString();
         }},
        {"F2, a new count, Enter on the beneficiaries", 1, {completa({})}, Col::colBeneficiarios, 1,
         TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Backspace, 6).Texto("2345").Tecla(Qt::Key_Return)
             .Tecla(Qt::Key_Tab).Texto("mg"),
         {},
         [](const TResultado& r) {
             EXPECT_TRUE(r.linhas.value(0).contains("|2.345|MG|")) << r.linhas.value(0).toStdString();
         }},
    };
    for (const CasoRajada& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TResultado umaAUma = Roda(caso, false);
        caso.confere(umaAUma);
        const TResultado deUmaVez = Roda(caso, true);
        EXPECT_EQ(deUmaVez, umaAUma);
    }
}

// A question of a cell's end answered in a real box: the keys typed at once
// after the answer, while the window waits to be active again, reach the
// grid on the column the answer chose.
TEST_F(Quadro6, KeysRightAfterARealBoxReachTheGrid)
{
    struct Caso {
        const char* nome;
        int col;             // edited
        const char* texto;   // typed there over what it held
        Qt::KeyboardModifiers mover;  // with Tab
        const char* botao;
        int coluna;          // where the cursor then stands
        Qt::Key tecla;       // typed at once after the answer
        const char* celula;  // that cell after it, in its open editor
    } const casos[] = {
        {"Zero, yes", Col::colPercentualFranquia, "0", Qt::ShiftModifier, "&Sim", Col::colFranquia, Qt::Key_N, "N"},
        {"Zero, no", Col::colPercentualFranquia, "0", Qt::ShiftModifier, "&Não", Col::colPercentualFranquia,
         Qt::Key_7, "07"},
        {"a large percentage, yes", Col::colPercentual, "150", Qt::NoModifier, "&Sim", Col::colBeneficiarios,
         Qt::Key_7, "7"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        fra_ = std::make_unique<TfraContratoColetivo>();
        Abre();
        auto l = LinhaValida();
        l[Col::colFranquia] = "S";
        l[Col::colPercentual] = "-5,00";
        l[Col::colPercentualFranquia] = "5,00";
        PoeLinha(1, l);
        Clica(caso.col, 1);
        Tecla(Qt::Key_F2);
        for (int i = 0; i < 6; ++i)
            Tecla(Qt::Key_Backspace);
        Digita(QString::fromLatin1(caso.texto));
        QWindow* janela = fra_->windowHandle();
        {
            kvd_teste::CaixasReais caixas({QString::fromUtf8(caso.botao)});
            QTest::keyClick(Alvo(), Qt::Key_Tab, caso.mover);
            ASSERT_EQ(caixas.Pendentes(), 0);
            ASSERT_FALSE(fra_->isActiveWindow());  // the window system has yet to give it back
            // Typed now, the keys go to the window's focus as soon as it gets them.
            EXPECT_TRUE(fra_->focusWidget() == &G() || G().isAncestorOf(fra_->focusWidget()));
            EXPECT_TRUE(fra_->focusWidget() && fra_->focusWidget()->isVisible());
            QTest::keyClick(janela, caso.tecla);
            ASSERT_TRUE(kvd_teste::EsperaAtivacao(*fra_));
        }
        EXPECT_EQ(G().Col(), caso.coluna);
        EXPECT_TRUE(G().EditorMode());
        EXPECT_TRUE(G().isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(G().Cells(caso.coluna, 1), QString::fromLatin1(caso.celula));
    }
}

// A move that leaves an open editor opens the editor of the new cell, after
// the key handler has taken the Enter that does it; into the beneficiaries,
// and out of the franchise columns, the new cell stays closed.
TEST_F(Quadro6, LeavingAnOpenEditorOpensTheNextCell)
{
    Abre();
    struct Caso {
        const char* nome;
        std::map<int, QString> mudancas;
        int col;             // clicked, then F2
        Qt::Key tecla;       // the move
        int novaCol;
        bool editor;         // open in the new cell
        const char* texto;   // the editor's text (open) or the new cell's
        const char* celula;  // the new cell (open: under its editor)
    } const casos[] = {
        // The modality's code is toggled to its text (the cell closed), then
        // the editor shows the code.
        {"into the modality", {{Col::colModalidade, "Sem patrocinador"}}, Col::colContrato, Qt::Key_Tab,
         Col::colModalidade, true, "2", "2"},
        // Any key fills an empty percentage.
        {"into an empty percentage", {{Col::colPercentual, ""}}, Col::colFimAnalise, Qt::Key_Tab, Col::colPercentual,
         true, "0,00", "0,00"},
        {"back into the percentage", {}, Col::colBeneficiarios, Qt::Key_Left, Col::colPercentual, true, "10,00",
         "10,00"},
        {"into the beneficiaries", {}, Col::colPercentual, Qt::Key_Tab, Col::colBeneficiarios, false, "1.234",
         "1.234"},
        {"out of the franchise", {{Col::colFranquia, "S"}, {Col::colPercentualFranquia, "15,00"}}, Col::colFranquia,
         Qt::Key_Tab, Col::colPercentualFranquia, false, "15,00", "15,00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto l = LinhaValida();
        for (const auto& [c, v] : caso.mudancas)
            l[c] = v;
        PoeLinha(1, l);
        Clica(caso.col, 1);
        ScriptedDialogs nenhuma;
        Tecla(Qt::Key_F2);
        if (caso.tecla == Qt::Key_Left)
            Tecla(Qt::Key_Home);  // the caret at the start: Left walks out of the cell
        ASSERT_TRUE(G().EditorMode());
        Tecla(caso.tecla);
        EXPECT_EQ(G().Col(), caso.novaCol);
        EXPECT_EQ(G().Row(), 1);
        EXPECT_EQ(G().EditorMode(), caso.editor);
        if (caso.editor) {
            EXPECT_EQ(G().InplaceEditor()->text(), QString::fromUtf8(caso.texto));
            EXPECT_TRUE(G().isAncestorOf(QApplication::focusWidget()));
        }
        EXPECT_EQ(G().Cells(caso.novaCol, 1), QString::fromUtf8(caso.celula));
        if (G().EditorMode())
            Tecla(Qt::Key_Escape);
    }
}

// Enter on the plan code after keys were typed there: the result of Left
// and then Enter; Up and Down forget the typed code.
TEST_F(Quadro6, EnterAfterTypingOnThePlanCode)
{
    Abre();
    EscolhePlanoNaLista(2);  // no registration: the plan code is typed
    struct Caso {
        const char* nome;
        std::vector<int> teclas;  // after the click on the plan code ('a'..'z': typed)
        int col;
        bool editor;
        const char* celula;  // the plan code
    } const casos[] = {
        // Left moves the caret, Enter ends the edit where it is.
        {"typed", {'a', 'b', '1', Qt::Key_Return}, Col::colCodigoPlano, false, "AB1"},
        // The typed code was taken back, the editor closed: Left reaches the
        // franchise percentage, and Enter, after keys typed on the plan code,
        // brings the cursor back to it and opens its editor.
        {"typed, then taken back", {'x', Qt::Key_Escape, Qt::Key_Return}, Col::colCodigoPlano, true, "PL"},
        // Only once: the next Enter opens the editor again where it stands.
        {"typed, Enter twice", {'a', Qt::Key_Return, Qt::Key_Return}, Col::colCodigoPlano, true, "A"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto l = LinhaValida();
        l[Col::colCodigoPlano] = "PL";
        l[Col::colFranquia] = "S";
        l[Col::colPercentualFranquia] = "15,00";
        PoeLinha(1, l);
        Clica(Col::colCodigoPlano, 1);
        ScriptedDialogs nenhuma;
        for (int t : caso.teclas) {
            if (t >= 'a' && t <= 'z')
                Digita(QString(QChar(t)));
            else
                Tecla(t);
        }
        EXPECT_EQ(G().Col(), caso.col);
        EXPECT_EQ(G().EditorMode(), caso.editor);
        EXPECT_EQ(G().Cells(Col::colCodigoPlano, 1), QString::fromLatin1(caso.celula));
        if (G().EditorMode())
            Tecla(Qt::Key_Escape);
    }
}

// An empty row left downwards is removed on the way: the cursor lands on the
// row the user was going to, and the keys typed behind the move land there.
TEST_F(Quadro6Rajada, AnEmptyRowLeftIsRemovedBeforeTheNextKeys)
{
    const std::vector<CasoRajada> casos = {
        {"Page Down from an empty row", 1, {LinhaValida("C-1"), {}, LinhaValida("C-3")}, Col::colContrato, 2,
         TRajadaTeclas().Tecla(Qt::Key_PageDown).Texto("X").Tecla(Qt::Key_Return),
         {},
         [](const TResultado& r) {
             ASSERT_EQ(r.linhas.size(), 2);
             EXPECT_TRUE(r.linhas[1].contains("|X|")) << r.linhas[1].toStdString();
             EXPECT_EQ(r.row, 2);
         }},
        // Down becomes Enter: the cursor stays on the row that followed.
        {"Down from an empty row", 1, {LinhaValida("C-1"), {}, LinhaValida("C-3")}, Col::colContrato, 2,
         TRajadaTeclas().Tecla(Qt::Key_Down).Texto("Y").Tecla(Qt::Key_Return),
         {},
         [](const TResultado& r) {
             ASSERT_EQ(r.linhas.size(), 2);
             EXPECT_TRUE(r.linhas[1].contains("|Y|")) << r.linhas[1].toStdString();
             EXPECT_EQ(r.row, 2);
         }},
        // On the last row Up stays Up when that row was the removed one's place.
        {"Up from an empty row above the last", 1, {LinhaValida("C-1"), {}, LinhaValida("C-3")}, Col::colContrato, 2,
         TRajadaTeclas().Tecla(Qt::Key_Up).Texto("W").Tecla(Qt::Key_Return),
         {},
         [](const TResultado& r) {
             ASSERT_EQ(r.linhas.size(), 2);
             EXPECT_TRUE(r.linhas[0].contains("|W|")) << r.linhas[0].toStdString();
             EXPECT_EQ(r.row, 1);
         }},
        // The removed row was the last: Up becomes Down, the cursor stays on the row above it.
        {"Up from an empty last row", 1, {LinhaValida("C-1"), LinhaValida("C-2"), {}}, Col::colContrato, 3,
         TRajadaTeclas().Tecla(Qt::Key_Up).Texto("V").Tecla(Qt::Key_Return),
         {},
         [](const TResultado& r) {
             ASSERT_EQ(r.linhas.size(), 2);
             EXPECT_TRUE(r.linhas[1].contains("|V|")) << r.linhas[1].toStdString();
             EXPECT_EQ(r.row, 2);
         }},
        // The only row: emptied in place, nothing moves.
        {"Down and Up on the only row, empty", 1, {}, Col::colContrato, 1,
         TRajadaTeclas().Tecla(Qt::Key_Down).Tecla(Qt::Key_Up).Tecla(Qt::Key_Down),
         {},
         [](const TResultado& r) {
             EXPECT_EQ(r.linhas, QStringList{QString(17, QLatin1Char('|'))});
             EXPECT_EQ(r.row, 1);
             EXPECT_EQ(r.col, Col::colContrato);
         }},
    };
    for (const CasoRajada& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TResultado umaAUma = Roda(caso, false);
        caso.confere(umaAUma);
        const TResultado deUmaVez = Roda(caso, true);
        EXPECT_EQ(deUmaVez, umaAUma);
    }
}

// Column 16 accepted on a row that no longer changes its franchise: the
// cursor goes on as with a Tab, before the keys typed behind the Enter.
TEST_F(Quadro6Rajada, TheTabAfterAFranchisePercentageComesBeforeTheNextKeys)
{
    auto roda = [this](bool deUmaVez) {
        fra_ = std::make_unique<TfraContratoColetivo>();
        Abre();
        auto l = LinhaValida();
        l[Col::colFranquia] = "S";
        l[Col::colPercentual] = "-5,00";
        l[Col::colPercentualFranquia] = "5,00";
        PoeLinha(1, l);
        Clica(Col::colPercentualFranquia, 1);
        Tecla(Qt::Key_F2);
        for (int i = 0; i < 6; ++i)
            Tecla(Qt::Key_Backspace);
        Digita("7");
        // Only the program changes the franchise under an open percentage.
        PoeLinha(1, {{Col::colFranquia, "N"}});
        TRajadaTeclas t;
        t.Tecla(Qt::Key_Return).Tecla(Qt::Key_Tab).Tecla(Qt::Key_End, Qt::KeyboardModifiers(Qt::ControlModifier)).Texto(" x");
        ScriptedDialogs nenhuma;
        if (deUmaVez)
            t.Envia();
        else
            t.UmaAUma();
        const QWidget* foco = QApplication::focusWidget();
        return QStringList{G().Cells(Col::colPercentualFranquia, 1), QString::number(G().Col()),
                           foco ? foco->objectName() : QStringLiteral("-"), fra_->mmJustif->toPlainText()};
    };
    const QStringList umaAUma = roda(false);
    // Enter ends the edit, the Tab it brings reaches the plan code, the
    // user's Tab the justification.
    EXPECT_EQ(umaAUma, (QStringList{"7,00", QString::number(Col::colCodigoPlano), "mmJustif", "Justificativa x"}));
    EXPECT_EQ(roda(true), umaAUma);
}
