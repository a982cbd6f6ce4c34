// Contract rows typed into the contract page of the real main window, as a
// user types them: keys and clicks on whatever has the focus, Tab between
// cells, the reason picked from its list by keyboard, the justification
// reached by Tab from the plan code; the page is left through a command and
// the stored rows are read back.
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "entry/Quadro6.h"
#include "grid/ExtGrid.h"
#include "grid/GridCombo.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridInplaceEdit.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/CaixasReais.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QMessageBox>
#include <QTimer>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <variant>
#include <vector>

namespace {

using Col = TfraContratoColetivo::Coluna;

// One step of a user at the keyboard: text typed character by character, or
// one key with its modifiers.
struct Tecla {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};
using Passo = std::variant<QString, Tecla>;

const Tecla kTab{Qt::Key_Tab};
const Tecla kEnter{Qt::Key_Return};
const Tecla kDown{Qt::Key_Down};
const Tecla kF2{Qt::Key_F2};
const Tecla kAltDown{Qt::Key_Down, Qt::AltModifier};

// What a real keyboard reaches: an open pop-up list first, else the focus.
QWidget* Alvo()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void Executa(const std::vector<Passo>& passos)
{
    for (const Passo& p : passos) {
        if (const auto* texto = std::get_if<QString>(&p)) {
            for (QChar c : *texto) {
                QWidget* w = Alvo();
                ASSERT_NE(w, nullptr) << "nothing has the focus before " << texto->toStdString();
                if (c.unicode() < 128)
                    QTest::keyClick(w, c.toLatin1());
                else  // accented letters: the key of the letter with its text
                    QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
                QApplication::processEvents();
            }
        } else {
            const Tecla& t = std::get<Tecla>(p);
            QWidget* w = Alvo();
            ASSERT_NE(w, nullptr) << "nothing has the focus before key " << t.key;
            QTest::keyClick(w, Qt::Key(t.key), t.mods);
            QApplication::processEvents();
        }
    }
}

class PrincipalDigitacao : public JanelaPrincipalTeste {
protected:
    void Prepara(const QString& registroPlano)
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '000001', 'Plano A', ?)", {registroPlano});
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES ('000001', '2024-06-01', 1, 0, '3.1.5')");
        CriaModulo();
        Principal();
        // Leaving through the validation command: the page is saved, the
        // validation itself is not wanted here.
        p_->PreparaValidacao = [](QWidget*) { return false; };
        {
            ScriptedDialogs dialogs;
            p_->ConectaBanco();
        }
        p_->show();
        QApplication::setActiveWindow(p_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(p_.get()));
    }

    TfraContratoColetivo& Frame() { return *p_->fraContrColetivo; }
    TExtStringGrid& Grade() { return *Frame().stgContrato; }

    // The contract page through its button, then a click on the first contract cell.
    void AbrePagina()
    {
        QTest::mouseClick(p_->sbtContrColetivo, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(PaginaAtual, 8);
        Clica(Col::colContrato, 1);
        ASSERT_EQ(Grade().Col(), Col::colContrato);
        ASSERT_EQ(Grade().Row(), 1);
    }
    void Clica(int col, int row) { ClicaCelula(Grade(), col, row); }
    void SaiDaPagina()
    {
        QTest::mouseClick(p_->sbtValidaReajuste, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    }
    QVariant Campo(const char* campo, int seqReajuste = 1)
    {
        // As stored (text), not as the date a DATE column reads as.
        return db_.Scalar(QStringLiteral("SELECT '' || %1 FROM TB_REAJUSTE WHERE NR_REGS_OPER = '000001' AND "
                                         "SEQ_PLANO = 1 AND SEQ_REAJUSTE = %2")
                              .arg(QString::fromLatin1(campo))
                              .arg(seqReajuste));
    }
    int Linhas() { return db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM TB_REAJUSTE")).toInt(); }

};

// The cells of a row typed from the contract to the dispersal, Tab after each.
std::vector<Passo> InicioDaLinha(const QString& contrato, const QString& modalidade)
{
    return {contrato,  kTab, modalidade, kTab, QStringLiteral("06/2024"), kTab, QStringLiteral("05/2025"), kTab,
            QStringLiteral("01/2023"), kTab, QStringLiteral("12/2023"), kTab, QStringLiteral("12,50"), kTab,
            QStringLiteral("1500"), kTab, QStringLiteral("sp"), kTab, QStringLiteral("e"), kTab};
}

std::vector<Passo> operator+(std::vector<Passo> a, const std::vector<Passo>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Jornada {
    const char* nome;
    std::vector<Passo> lista;  // at the reason cell: how the second reason is chosen
};

}  // namespace

class LinhaDigitada : public PrincipalDigitacao, public ::testing::WithParamInterface<Jornada> {};

// Whole rows typed with Tab between cells are stored exactly as typed, the
// reason however its list is opened from the keyboard.
TEST_P(LinhaDigitada, IsStoredAsTyped)
{
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    const QString justificativa = QStringLiteral("Reajuste pela variação do índice de utilização.");
    Executa(InicioDaLinha(QStringLiteral("CT-2024/001"), QStringLiteral("2")) + GetParam().lista +
            std::vector<Passo>{kTab, QStringLiteral("s"), kTab, QStringLiteral("n"), kTab, QStringLiteral("pl-01"),
                               kTab});
    ASSERT_EQ(QApplication::focusWidget(), Frame().mmJustif);
    Executa({justificativa, kTab});
    // Back in the grid on a new row, ready for the next contract.
    EXPECT_TRUE(QApplication::focusWidget() == &Grade() || Grade().isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(Grade().RowCount(), 3);
    EXPECT_EQ(Grade().Row(), 2);
    EXPECT_EQ(Grade().Col(), Col::colContrato);
    SaiDaPagina();

    ASSERT_EQ(Linhas(), 1);
    EXPECT_EQ(Campo("NR_CONTRATO").toString(), "CT-2024/001");
    EXPECT_EQ(Campo("IN_PATR").toInt(), 3);
    EXPECT_EQ(Campo("DT_INIC_APLIC_REAJ").toString(), "2024-06-01");
    EXPECT_EQ(Campo("DT_FIM_APLIC_REAJ").toString(), "2025-05-01");
    EXPECT_EQ(Campo("DT_INIC_ANLS").toString(), "2023-01-01");
    EXPECT_EQ(Campo("DT_FIM_ANLS").toString(), "2023-12-01");
    EXPECT_DOUBLE_EQ(Campo("PC_REAJ").toDouble(), 12.5);
    EXPECT_EQ(Campo("NR_BENE").toInt(), 1500);
    EXPECT_EQ(Campo("SG_UF_CONTRATO_REAJ").toString(), "SP");
    EXPECT_EQ(Campo("CD_UF_CONTRATO_MAJO").toString(), "E");
    EXPECT_EQ(Campo("CD_MOTIVO_REAJUSTE").toInt(), 2);
    EXPECT_EQ(Campo("LG_REAJUSTE_LINEAR").toString(), "S");
    EXPECT_EQ(Campo("LG_INT_FRANQ_COPART").toString(), "N");
    EXPECT_DOUBLE_EQ(Campo("PC_REAJ_COPART_FRANQ").toDouble(), 0.0);
    EXPECT_EQ(Campo("CD_PLANO_OPER").toString(), "PL-01");
    EXPECT_EQ(Campo("TX_JUST_TECN").toString(), justificativa);
}

INSTANTIATE_TEST_SUITE_P(ListaPeloTeclado, LinhaDigitada,
                         ::testing::Values(Jornada{"F2_Down_Enter", {kF2, kDown, kEnter}},
                                           Jornada{"AltDown_Down_Enter", {kAltDown, kDown, kEnter}},
                                           Jornada{"F2_Down", {kF2, kDown}}),
                         [](const auto& info) { return std::string(info.param.nome); });

namespace {

// A stored row of plan 1 in the communication of 01/06/2024.
void GravaLinha(const TempDatabase& db, int seq, const QString& contrato, double pc9, const QString& franquia,
                double pc16)
{
    db.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
               "NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, PC_REAJ, "
               "NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, "
               "LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) VALUES ('000001', "
               "'2024-06-01', 1, 1, ?, ?, 2, '2024-06-01', '2025-05-01', '2023-01-01', '2023-12-01', ?, 100, "
               "'Justificativa', 'SP', 'E', 1, 'S', ?, ?, 'PL-01')",
               {seq, contrato, pc9, franquia, pc16});
}

void GravaItem(const TempDatabase& db, int seq)
{
    db.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
               "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
               "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS) VALUES ('000001', '2024-06-01', 1, 1, ?, 1, 10, 20, "
               "0, 0)",
               {seq});
}

}  // namespace

// The length limit of a column is that of the editor opened in it; text typed
// in the column before is never cut to it, nor is a loaded contract walked over.
TEST_F(PrincipalDigitacao, LengthLimitsBelongToTheirOwnColumn)
{
    GravaLinha(db_, 1, QStringLiteral("CT-2019/123456"), 10, QStringLiteral("N"), 0);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    // The click on the saved contract, Enter, Right: on to the modality.
    Executa({kEnter, Tecla{Qt::Key_Right}});
    EXPECT_EQ(Grade().Col(), Col::colModalidade);
    EXPECT_EQ(Grade().Cells(Col::colContrato, 1), "CT-2019/123456");
    // In the open editor, Right at the end of the text walks there too.
    Clica(Col::colContrato, 1);
    Executa({kEnter});
    ASSERT_TRUE(Grade().EditorMode());
    Executa({Tecla{Qt::Key_End}, Tecla{Qt::Key_Right}});
    EXPECT_EQ(Grade().Col(), Col::colModalidade);
    EXPECT_EQ(Grade().Cells(Col::colContrato, 1), "CT-2019/123456");
    Clica(Col::colContrato, 1);
    Executa({QStringLiteral("CT-2024/000000000000001"), kTab});  // 23 characters: 20 fit
    EXPECT_EQ(Grade().Cells(Col::colContrato, 1), "CT-2024/000000000000");
    Clica(Col::colBeneficiarios, 1);
    Executa({QStringLiteral("1500"), kTab, QStringLiteral("rj"), kTab});
    EXPECT_EQ(Grade().Cells(Col::colBeneficiarios, 1), "1.500");
    EXPECT_EQ(Grade().Cells(Col::colUF, 1), "RJ");
    EXPECT_EQ(Grade().Col(), Col::colDispersao);
}

// Enter on the modality toggles code and text; leaving it with Tab or Enter
// shows the text.
TEST_F(PrincipalDigitacao, ModalityShowsItsTextWhenLeft)
{
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Executa({QStringLiteral("CT-1"), kTab, QStringLiteral("1"), kTab});
    EXPECT_EQ(Grade().Cells(Col::colModalidade, 1), "Com patrocinador");
    Clica(Col::colModalidade, 1);
    Executa({QStringLiteral("2"), kEnter});
    EXPECT_EQ(Grade().Cells(Col::colModalidade, 1), "Sem patrocinador");
    // Enter on the closed cell shows the code in the editor; Enter again the text.
    Executa({kEnter});
    ASSERT_TRUE(Grade().EditorMode());
    EXPECT_EQ(Grade().InplaceEditor()->text(), "2");
    Executa({kEnter});
    EXPECT_EQ(Grade().Cells(Col::colModalidade, 1), "Sem patrocinador");
    // Backspace empties it; "3" is no modality at all.
    Executa({Tecla{Qt::Key_Backspace}});
    EXPECT_EQ(Grade().Cells(Col::colModalidade, 1), "");
    Executa({QStringLiteral("3")});
    EXPECT_FALSE(Grade().EditorMode() && Grade().InplaceEditor()->text() == "3");
}

// The reason "Outra" asks for the justification and takes the user there.
TEST_F(PrincipalDigitacao, TheReasonOtherLeadsToTheJustification)
{
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colMotivo, 1);
    ScriptedDialogs dialogs;
    dialogs.Expect("Especificar a característica do reajuste\rno campo Jusficativa Técnica", IDOK);
    Executa({kF2, kDown, kDown, kDown, kEnter});
    // The edit ends once the list has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.Pending() == 0u; }));
    EXPECT_EQ(Grade().Cells(Col::colMotivo, 1), "Outra");
    EXPECT_EQ(QApplication::focusWidget(), Frame().mmJustif);
}

// The same with the real box, closed by its Enter key: the window manager
// gives the activation back to the main window once the box is gone, and the
// keys typed then still land in the justification.
TEST_F(PrincipalDigitacao, AfterTheRealBoxOfTheReasonOtherTypingGoesToTheJustification)
{
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colMotivo, 1);
    QString mostrado;
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow() || !mostrado.isEmpty())
            return;
        mostrado = box->windowTitle() + QLatin1Char('|') + box->text();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    fecha.start(20);
    DialogResponder* antes = SetDialogResponder(nullptr);
    Executa({kF2, kDown, kDown, kDown, kEnter});
    // The edit ends, and the box shows, once the list has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mostrado.isEmpty(); }));
    SetDialogResponder(antes);
    fecha.stop();
    EXPECT_EQ(mostrado, "Característica do Reajuste |Especificar a característica do reajuste\nno campo Jusficativa "
                        "Técnica");
    // The user types once the window is active again with the focus back on
    // the justification, where the reason sent it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return p_->isActiveWindow() && QApplication::focusWidget() == Frame().mmJustif; }));
    Executa({QStringLiteral("Outra causa")});
    EXPECT_EQ(Frame().mmJustif->toPlainText(), "Outra causa");
    EXPECT_EQ(Grade().Cells(Col::colJustificativa, 1), "Outra causa");
    EXPECT_EQ(Grade().Cells(Col::colMotivo, 1), "Outra");
    EXPECT_EQ(Grade().Cells(Col::colLinear, 1), "");
}

// On a row that already has a justification, what the user types after the
// "Outra" box follows it.
TEST_F(PrincipalDigitacao, AfterTheReasonOtherTypingFollowsTheJustification)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("N"), 0);
    db_.Execute("UPDATE TB_REAJUSTE SET TX_JUST_TECN = '  Justificativa da outra  '");
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colMotivo, 1);
    {
        kvd_teste::CaixasReais caixas({QStringLiteral("OK")});
        Executa({kF2, Tecla{Qt::Key_End}, kEnter});
        ASSERT_TRUE(kvd_teste::EsperaAtivacao(*p_));
        EXPECT_EQ(caixas.Pendentes(), 0);
    }
    ASSERT_EQ(Grade().Cells(Col::colMotivo, 1), "Outra");
    ASSERT_EQ(QApplication::focusWidget(), Frame().mmJustif);
    Executa({QStringLiteral(" ABC")});
    EXPECT_EQ(Frame().mmJustif->toPlainText(), "Justificativa da outra ABC");
    EXPECT_EQ(Grade().Cells(Col::colJustificativa, 1), "Justificativa da outra ABC");
}

// The moderating-factor button follows the row and the cell the cursor is on.
TEST_F(PrincipalDigitacao, ModeratingFactorButtonFollowsTheCurrentRow)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("S"), 20);
    GravaItem(db_, 1);
    GravaLinha(db_, 2, QStringLiteral("CT-2"), 10, QStringLiteral("N"), 0);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    EXPECT_TRUE(Frame().sbtnItemDesp->isEnabled());
    EXPECT_EQ(Grade().width(), 597);
    Executa({kDown});
    EXPECT_EQ(Grade().Row(), 2);
    EXPECT_FALSE(Frame().sbtnItemDesp->isEnabled());
    Clica(Col::colPercentual, 1);
    EXPECT_TRUE(Frame().sbtnItemDesp->isEnabled());
}

// A reload puts the cursor on the first row and the button follows it before
// any click or focus: a row without a franchise change opens no items.
TEST_F(PrincipalDigitacao, ModeratingFactorButtonFollowsTheRowShownAfterAReload)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("N"), 0);
    GravaLinha(db_, 2, QStringLiteral("CT-2"), 10, QStringLiteral("S"), 20);
    GravaItem(db_, 2);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colContrato, 2);
    ASSERT_TRUE(Frame().sbtnItemDesp->isEnabled());
    // The reload runs while another window is active, as after the copy
    // dialogs close: the grid gets no focus event on the way.
    QWidget outra;
    outra.show();
    QApplication::setActiveWindow(&outra);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Deseja continuar?", IDYES);
        QTest::mouseClick(Frame().btnDesfaz, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(dialogs.Pending(), 0u);
    }
    ASSERT_EQ(Grade().Row(), 1);
    EXPECT_FALSE(Frame().sbtnItemDesp->isEnabled());
}

// Deleting the row the cursor is on, by its button or by Delete, leaves the
// button as the row that takes its place wants it.
TEST_F(PrincipalDigitacao, ModeratingFactorButtonFollowsTheRowLeftAfterADeletion)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("S"), 20);
    GravaLinha(db_, 2, QStringLiteral("CT-2"), 10, QStringLiteral("N"), 0);
    GravaLinha(db_, 3, QStringLiteral("CT-3"), 10, QStringLiteral("S"), 20);
    GravaItem(db_, 1);
    GravaItem(db_, 3);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colContrato, 3);
    ASSERT_TRUE(Frame().sbtnItemDesp->isEnabled());
    ScriptedDialogs dialogs;
    dialogs.Expect("Confirma exclusão do registro?", IDYES).Expect("Confirma exclusão do registro?", IDYES);
    QTest::mouseClick(Frame().btExcluiLinha, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(Grade().Row(), 2);
    EXPECT_FALSE(Frame().sbtnItemDesp->isEnabled());
    Grade().setFocus();
    if (Grade().EditorMode())
        Executa({kEnter});  // Delete is for the grid, not for an open editor
    ASSERT_FALSE(Grade().EditorMode());
    Executa({Tecla{Qt::Key_Delete}});
    EXPECT_EQ(dialogs.Pending(), 0u);
    ASSERT_EQ(Grade().Row(), 1);
    EXPECT_TRUE(Frame().sbtnItemDesp->isEnabled());
}

// Insert adds a row after a complete one, with the usual answers; on an
// empty row it tells what is missing and adds nothing.
TEST_F(PrincipalDigitacao, InsertAddsARowOnlyAfterACompleteOne)
{
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Campo: Nº do Contrato  ou Apólice:\rnão foi preenchido!", IDOK);
        Executa({Tecla{Qt::Key_Insert}});
        EXPECT_EQ(dialogs.Pending(), 0u);
    }
    EXPECT_EQ(Grade().RowCount(), 2);
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("N"), 0);
    Frame().Carrega();
    Clica(Col::colContrato, 1);
    Executa({Tecla{Qt::Key_Insert}});
    ASSERT_EQ(Grade().RowCount(), 3);
    EXPECT_EQ(Grade().Row(), 2);
    EXPECT_EQ(Grade().Col(), Col::colContrato);
    EXPECT_EQ(Grade().Cells(Col::colDispersao, 2), "M");
    EXPECT_EQ(Grade().Cells(Col::colLinear, 2), "S");
    EXPECT_EQ(Grade().Cells(Col::colFranquia, 2), "S");
}

// A row that fails its check keeps the cursor when Down is pressed; an empty
// row is dropped when a click leaves it; Delete asks before removing a row.
TEST_F(PrincipalDigitacao, LeavingARowChecksItAndDropsAnEmptyOne)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("N"), 0);
    GravaLinha(db_, 2, QStringLiteral("CT-2"), 10, QStringLiteral("N"), 0);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Número do contrato deve conter pelo menos 1 algarismo numérico", IDOK);
        Executa({QStringLiteral("CT"), kDown});
        EXPECT_EQ(dialogs.Pending(), 0u);
    }
    EXPECT_EQ(Grade().Row(), 1);
    Executa({QStringLiteral("CT-3"), kEnter});
    // The justification of the last row, Tab: a new empty row to type in.
    Clica(Col::colCodigoPlano, 2);
    Executa({kTab});
    ASSERT_EQ(QApplication::focusWidget(), Frame().mmJustif);
    EXPECT_EQ(Frame().mmJustif->toPlainText(), "Justificativa");
    Executa({kTab});
    ASSERT_EQ(Grade().RowCount(), 4);
    EXPECT_EQ(Grade().Row(), 3);
    Clica(Col::colContrato, 1);
    EXPECT_EQ(Grade().RowCount(), 3);
    EXPECT_EQ(Grade().Row(), 1);
    EXPECT_EQ(Grade().Cells(Col::colContrato, 1), "CT-3");
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Confirma exclusão do registro?", IDNO).Expect("Confirma exclusão do registro?", IDYES);
        Executa({Tecla{Qt::Key_Delete}});
        EXPECT_EQ(Grade().RowCount(), 3);
        Executa({Tecla{Qt::Key_Delete}});
    }
    ASSERT_EQ(Grade().RowCount(), 2);
    EXPECT_EQ(Grade().Cells(Col::colContrato, 1), "CT-2");
}

// Ctrl+C on a row and Ctrl+V append a copy of it with its own sequence, the
// contract left to type.
TEST_F(PrincipalDigitacao, CtrlCAndCtrlVAppendACopyOfTheRow)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("N"), 0);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Executa({kEnter});  // the click left the editor open: closed, the keys reach the grid
    ASSERT_FALSE(Grade().EditorMode());
    Executa({Tecla{Qt::Key_V, Qt::ControlModifier}});
    EXPECT_EQ(Grade().RowCount(), 2);  // nothing copied yet
    Executa({Tecla{Qt::Key_C, Qt::ControlModifier}, Tecla{Qt::Key_V, Qt::ControlModifier}});
    ASSERT_EQ(Grade().RowCount(), 3);
    EXPECT_EQ(Grade().Row(), 2);
    EXPECT_EQ(Grade().Col(), Col::colContrato);
    EXPECT_EQ(Grade().Cells(Col::colContrato, 2), "");
    EXPECT_EQ(Grade().Cells(Col::colUF, 2), "SP");
    EXPECT_EQ(Grade().Cells(Col::colSeqReajuste, 2), "2");
    EXPECT_EQ(Grade().Cells(Col::colJustificativa, 2), "Justificativa");
}

// Right on the plan code goes to the justification, whose Enter types no
// line break; Right at its end comes back to a new row.
TEST_F(PrincipalDigitacao, RightArrowCrossesToTheJustificationAndBack)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("N"), 0);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colCodigoPlano, 1);
    // The click left an open editor: the plan code's opens in its turn. Enter
    // closes it; Right then reaches the grid.
    ASSERT_TRUE(Grade().EditorMode());
    Executa({kEnter, Tecla{Qt::Key_Right}});
    ASSERT_EQ(QApplication::focusWidget(), Frame().mmJustif);
    Executa({Tecla{Qt::Key_End, Qt::ControlModifier}, QStringLiteral(" anual"), kEnter, QStringLiteral(" de 2024")});
    EXPECT_EQ(Frame().mmJustif->toPlainText(), "Justificativa anual de 2024");
    Executa({Tecla{Qt::Key_Right}});
    EXPECT_TRUE(Grade().isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &Grade());
    ASSERT_EQ(Grade().RowCount(), 3);
    EXPECT_EQ(Grade().Row(), 2);
    EXPECT_EQ(Grade().Col(), Col::colContrato);
    EXPECT_EQ(Grade().Cells(Col::colJustificativa, 1), "Justificativa anual de 2024");
    // Up on the new empty row drops it.
    Executa({Tecla{Qt::Key_Up}});
    EXPECT_EQ(Grade().RowCount(), 2);
    EXPECT_EQ(Grade().Row(), 1);
    SaiDaPagina();
    EXPECT_EQ(Campo("TX_JUST_TECN").toString(), "Justificativa anual de 2024");
}

// A plan with a registration number: its plan code is filled in on the way
// and locked, and Tab from it still reaches the justification.
TEST_F(PrincipalDigitacao, ARegisteredPlanFillsItsPlanCode)
{
    Prepara(QStringLiteral("123456789"));
    AbrePagina();
    Executa(InicioDaLinha(QStringLiteral("CT-9"), QStringLiteral("1")) +
            std::vector<Passo>{kF2, kEnter, kTab, QStringLiteral("s"), kTab, QStringLiteral("n"), kTab});
    EXPECT_EQ(Grade().Col(), Col::colCodigoPlano);
    EXPECT_EQ(Grade().Cells(Col::colCodigoPlano, 1), "999999999");
    Executa({QStringLiteral("77")});  // locked
    EXPECT_EQ(Grade().Cells(Col::colCodigoPlano, 1), "999999999");
    Executa({kTab});
    EXPECT_EQ(QApplication::focusWidget(), Frame().mmJustif);
}

// Leaving a zero co-participation percentage where the franchise changed
// asks first; No keeps the cursor on it.
TEST_F(PrincipalDigitacao, AZeroCoParticipationPercentageIsConfirmed)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 0, QStringLiteral("S"), 0);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colPercentualFranquia, 1);
    ScriptedDialogs dialogs;
    dialogs.Expect("Confirma o valor \"Zero\" para o Percentual de Reajuste acrescido de", IDNO);
    Executa({QStringLiteral("0"), kTab});
    EXPECT_EQ(dialogs.Pending(), 0u);
    // The question has no caption of its own: it carries the application's title.
    EXPECT_EQ(dialogs.Shown().at(0).caption, ApplicationTitle());
    EXPECT_FALSE(ApplicationTitle().isEmpty());
    EXPECT_EQ(Grade().Col(), Col::colPercentualFranquia);
}

namespace {

const Tecla kShiftTab{Qt::Key_Tab, Qt::ShiftModifier};

struct RespostaZero {
    const char* nome;
    QStringList botoes;         // the real boxes' answers, in turn
    std::vector<Passo> depois;  // the keys after the first answer
    int coluna;                 // where the cursor then stands
    QString digitado;           // typed there
    QString celula;             // what the cell then shows
};

// CTest lists each case by its name, not by its bytes.
void PrintTo(const RespostaZero& r, std::ostream* os)
{
    *os << r.nome;
}

}  // namespace

class ZeroDaFranquia : public PrincipalDigitacao, public ::testing::WithParamInterface<RespostaZero> {};

// Leaving a zero co-participation percentage for the franchise column asks
// for "Zero" in a real box; whatever the answer, the keys typed once the
// window is active again land in the grid, on the column the answer chose.
TEST_P(ZeroDaFranquia, KeysAfterTheAnswerLandInTheGrid)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 0, QStringLiteral("N"), 0);
    db_.Execute("UPDATE TB_REAJUSTE SET CD_MOTIVO_REAJUSTE = 3");
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    Clica(Col::colFranquia, 1);
    const RespostaZero& caso = GetParam();
    {
        kvd_teste::CaixasReais caixas(caso.botoes);
        Executa({QStringLiteral("s"), kTab, QStringLiteral("0"), kShiftTab});
        ASSERT_TRUE(kvd_teste::EsperaAtivacao(*p_));
        Executa(caso.depois);
        ASSERT_TRUE(kvd_teste::EsperaAtivacao(*p_));
        EXPECT_EQ(caixas.Pendentes(), 0);
        ASSERT_TRUE(caixas.Textos().value(0).startsWith("Confirma o valor \"Zero\""));
    }
    EXPECT_EQ(Grade().Col(), caso.coluna);
    ASSERT_TRUE(QApplication::focusWidget() == &Grade() || Grade().isAncestorOf(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    Executa({caso.digitado});
    EXPECT_EQ(Grade().Cells(caso.coluna, 1), caso.celula);
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, ZeroDaFranquia,
    ::testing::Values(
        // No: back on the percentage, in its editor.
        RespostaZero{"Nao", {"&Não"}, {}, Col::colPercentualFranquia, QStringLiteral("5"), QStringLiteral("05")},
        // Yes, which the percentage's own check then refuses (OK); Shift+Tab
        // again, Yes: the cursor goes on to the franchise column.
        RespostaZero{"Sim",
                     {"&Sim", "OK", "&Sim"},
                     {kShiftTab},
                     Col::colFranquia,
                     QStringLiteral("n"),
                     QStringLiteral("N")}),
    [](const auto& info) { return std::string(info.param.nome); });

// "1" and Enter in an empty modality cell store "Com patrocinador", though
// the editor shows "1" for an empty cell: what counts is the text the cell
// had when the edit began.
TEST_F(PrincipalDigitacao, OneAndEnterInAnEmptyModalityCellIsStored)
{
    GravaLinha(db_, 1, QStringLiteral("CT-1"), 10, QStringLiteral("N"), 0);
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    QTest::mouseClick(Frame().btIncluiLinha, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(Grade().RowCount(), 3);
    ASSERT_EQ(Grade().Row(), 2);
    ASSERT_EQ(Grade().Col(), Col::colContrato);
    ScriptedDialogs nenhuma;
    Executa({QStringLiteral("CT-X9"), kTab});
    ASSERT_EQ(Grade().Col(), Col::colModalidade);
    ASSERT_TRUE(Grade().EditorMode());
    ASSERT_EQ(Grade().InplaceEditor()->text(), "1");
    Executa({QStringLiteral("1"), kEnter});
    EXPECT_EQ(Grade().Cells(Col::colContrato, 2), "CT-X9");
    EXPECT_EQ(Grade().Cells(Col::colModalidade, 2), "Com patrocinador");
}

// After "Validar Dados" refused a blank modality, "1" and Enter fill it, and
// the next "Validar Dados" leaves the page with the row stored.
TEST_F(PrincipalDigitacao, OneAndEnterAfterABlankModalityWasRefused)
{
    Prepara(QStringLiteral("999999999"));
    AbrePagina();
    const QString justificativa = QStringLiteral("Justificativa");
    Executa(InicioDaLinha(QStringLiteral("CT-X9"), QString()) +
            std::vector<Passo>{kF2, kDown, kEnter, kTab, QStringLiteral("s"), kTab, QStringLiteral("n"), kTab,
                               QStringLiteral("pl-01"), kTab, justificativa});
    ASSERT_EQ(QApplication::focusWidget(), Frame().mmJustif);
    ASSERT_EQ(Grade().Cells(Col::colModalidade, 1), "");
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Campo: Modalidade de Contratação:\rnão foi preenchido!", IDOK);
        QTest::mouseClick(p_->sbtValidaReajuste, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(dialogs.Pending(), 0u);
    }
    ASSERT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
    ASSERT_EQ(Grade().Col(), Col::colModalidade);
    ScriptedDialogs nenhuma;
    Executa({QStringLiteral("1"), kEnter});
    EXPECT_EQ(Grade().Cells(Col::colModalidade, 1), "Com patrocinador");
    SaiDaPagina();
    ASSERT_EQ(Linhas(), 1);
    EXPECT_EQ(Campo("IN_PATR").toInt(), 2);
    EXPECT_EQ(Campo("NR_CONTRATO").toString(), "CT-X9");
}

// Closing the program (the window manager's close, as Alt+F4 asks it) with
// an editor open on a cell: no error, and what was typed in it is stored,
// on the last row as on the first.
TEST_F(PrincipalDigitacao, ClosingWithAnEditorOpenStoresItsText)
{
    for (const int linha : {8, 1}) {
        SCOPED_TRACE(linha);
        TearDown();
        db_.Execute("DELETE FROM TB_REAJUSTE");
        db_.Execute("DELETE FROM TB_COMUNICADO");
        db_.Execute("DELETE FROM TB_PLANO_REAJUSTE");
        db_.Execute("DELETE FROM TB_OPERADORA");
        for (int seq = 1; seq <= 8; ++seq)
            GravaLinha(db_, seq, QStringLiteral("CT-%1").arg(seq), 10, QStringLiteral("N"), 0);
        Prepara(QStringLiteral("999999999"));
        AbrePagina();
        ASSERT_EQ(Grade().RowCount(), 9);
        // The row scrolled into view with the bar, as a user does.
        for (int i = 0; i < 20 && Grade().CellRect(Col::colContrato, linha).isEmpty(); ++i)
            Grade().verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        Clica(Col::colBeneficiarios, linha);
        ASSERT_EQ(Grade().Row(), linha);
        ScriptedDialogs nenhuma;
        if (!Grade().EditorMode())
            Executa({kF2});
        Executa({Tecla{Qt::Key_End}, Tecla{Qt::Key_Backspace}, Tecla{Qt::Key_Backspace}, Tecla{Qt::Key_Backspace},
                 Tecla{Qt::Key_Backspace}, QStringLiteral("122")});
        ASSERT_TRUE(Grade().EditorMode());
        ASSERT_EQ(Grade().InplaceEditor()->text(), "122");
        EXPECT_TRUE(p_->close());
        QApplication::processEvents();
        EXPECT_TRUE(nenhuma.Shown().empty());
        EXPECT_EQ(Campo("NR_BENE", linha).toInt(), 122);
        EXPECT_EQ(Campo("NR_BENE", linha == 8 ? 1 : 8).toInt(), 100);
    }
}
