// The contract window of the no-adjustment page: its lookups, the checks of
// the confirm button and the values it hands back.
#include "entry/DadosSemReajuste.h"

#include "controls/NumEdit.h"
#include "tests/entry/ComunicadosDeTeste.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

using comunicados_teste::kOper;
using comunicados_teste::QuandoAbrir;

// Fixture giving operator kOper three contracts, two (K-2, K-1) under the plan of key 1 and one
// (B-1) under key 2, then positioning the operator table on kOper and loading its plans, so every
// window the tests build finds Plano A and Plano B.
class DadosSemReajuste : public comunicados_teste::ComunicadosDeTeste {
protected:
    void SetUp() override
    {
        ComunicadosDeTeste::SetUp();
        db_.Execute("INSERT INTO TB_CONTRATO_REAJUSTE VALUES (1, ?, 'K-2'), (1, ?, 'K-1'), (2, ?, 'B-1')",
                    {kOper, kOper, kOper});
        dm_->tblOper->Open();
        // A fatal failure here ends SetUp, so no test body runs with the operator table left on
        // another row.
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
        dm_->AbrePlanosOperadora(kOper);
    }
};

TEST_F(DadosSemReajuste, ConfirmChecksEachFieldInTurnAndHandsTheValuesBack)
{
    TfrmDadosSemReajuste frm;
    EXPECT_EQ(frm.windowTitle(), "Sem Reajuste");
    EXPECT_EQ(frm.cedNumBenef->DecimalPlaces(), 0);
    EXPECT_EQ(frm.cedNumBenef->DisplayFormat(), ",0");
    EXPECT_TRUE(frm.cedNumBenef->FormatOnEditing());
    EXPECT_EQ(frm.cedNumBenef->MaxLength(), 8);

    ScriptedDialogs boxes;
    // One box per refused click, in this order: the first click has no plan, the second no
    // contract, the third no hiring condition, the fourth a beneficiary count still at zero; the
    // fifth click is accepted and closes the window.
    boxes.Expect("Selecione um Plano", mrOk)
        .Expect("Selecione um Contrato", mrOk)
        .Expect("Entre com a condição de contratação", mrOk)
        .Expect("Quantidade de beneficiários inválida!", mrOk);
    // These steps act on the window while Executa below holds it open, so the values Executa hands
    // back are those in place at the last click.
    QuandoAbrir<TfrmDadosSemReajuste>([](TfrmDadosSemReajuste& w) {
        EXPECT_TRUE(w.dblContrato->isHidden());
        w.btnConfirma->click();
        w.dblPlano->setCurrentIndex(w.dblPlano->findText("Plano B"));
        // The index change alone is not relied on to load the contracts, so the handler is called
        // directly; it fills the registration (200) and the single contract of plan 2.
        w.dblPlanoClick();
        EXPECT_FALSE(w.dblContrato->isHidden());
        EXPECT_EQ(w.dbeRegistro->text(), "200");
        EXPECT_EQ(w.dblContrato->count(), 1);
        w.btnConfirma->click();
        w.dblContrato->setCurrentIndex(0);
        w.btnConfirma->click();
        w.rbSemPatrocinio->setChecked(true);
        w.btnConfirma->click();
        w.cedNumBenef->SetValue(1234);
        w.btnConfirma->click();
    });
    int plano = 0, patr = 0, benef = 0;
    QString nome, contrato, registro;
    ASSERT_TRUE(frm.Executa(plano, nome, contrato, patr, benef, registro));
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_EQ(plano, 2);
    EXPECT_EQ(nome, "Plano B");
    EXPECT_EQ(registro, "200");
    EXPECT_EQ(contrato, "B-1");
    // The without-sponsor option comes back as 3.
    EXPECT_EQ(patr, 3);
    EXPECT_EQ(benef, 1234);
}

TEST_F(DadosSemReajuste, GivenValuesAreShownAndCancelChangesNothing)
{
    TfrmDadosSemReajuste frm;
    QuandoAbrir<TfrmDadosSemReajuste>([](TfrmDadosSemReajuste& w) {
        EXPECT_EQ(w.dblPlano->currentText(), "Plano A");
        EXPECT_FALSE(w.dblContrato->isHidden());
        EXPECT_EQ(w.dblContrato->currentText(), "K-2");
        EXPECT_EQ(w.dblContrato->count(), 2);
        EXPECT_TRUE(w.rbComPatrocinio->isChecked());
        EXPECT_EQ(w.cedNumBenef->Value(), 15);
        w.rbSemPatrocinio->setChecked(true);
        w.btnCancela->click();
    });
    // The values passed in preselect the window: plan 1 shows Plano A with its two contracts and
    // K-2 current, 2 checks the with-sponsor option and 15 fills the count. Cancelling returns
    // false and leaves every argument as it was, even though the option was changed on screen.
    int plano = 1, patr = 2, benef = 15;
    QString nome = "Plano A", contrato = "K-2", registro = "100";
    EXPECT_FALSE(frm.Executa(plano, nome, contrato, patr, benef, registro));
    EXPECT_EQ(patr, 2);
    EXPECT_EQ(contrato, "K-2");
}

TEST_F(DadosSemReajuste, AddedPlanAndContractBecomeTheChoice)
{
    TfrmDadosSemReajuste frm;
    // The plan and contract hooks stand in for the registration windows: each inserts rows and
    // reports success, after which the window reloads its list and selects what was added.
    frm.AbrePlano = [this](int modo) {
        EXPECT_EQ(modo, 0);
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (3, ?, 'Plano C', '300')", {kOper});
        return true;
    };
    frm.AbreContrato = [this](int modo, QString& contrato) {
        EXPECT_EQ(modo, 0);
        db_.Execute("INSERT INTO TB_CONTRATO_REAJUSTE VALUES (3, ?, 'A-0'), (3, ?, 'Z-9')", {kOper, kOper});
        contrato = "A-0";
        return true;
    };
    QuandoAbrir<TfrmDadosSemReajuste>([](TfrmDadosSemReajuste& w) {
        w.btnAdicionaPlano->click();
        EXPECT_EQ(w.dblPlano->currentText(), "Plano C");
        EXPECT_FALSE(w.dblContrato->isHidden());
        w.btnIncluiContrato->click();
        // The one just registered, not the last of the list's order.
        EXPECT_EQ(w.dblContrato->currentText(), "A-0");
        w.btnCancela->click();
    });
    int plano = 0, patr = 0, benef = 0;
    QString nome, contrato, registro;
    // The result is not checked, since the steps end with a cancel.
    frm.Executa(plano, nome, contrato, patr, benef, registro);
}

TEST_F(DadosSemReajuste, EscapeClosesTheWindowFromTheBeneficiariesToo)
{
    TfrmDadosSemReajuste frm;
    QuandoAbrir<TfrmDadosSemReajuste>([](TfrmDadosSemReajuste& w) {
        EXPECT_EQ(QApplication::focusWidget(), w.dblPlano);
        w.cedNumBenef->setFocus();
        QTest::keyClicks(w.cedNumBenef, "77");
        // Escape goes to whichever widget holds the focus, here the numeric edit, so the key must
        // close the window from inside the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // If the window stayed open, the cancel keeps Executa from waiting forever; the test is
        // still marked failed.
        if (w.ModalResult() == mrNone) {
            ADD_FAILURE() << "Escape left the window open";
            w.btnCancela->click();
        }
    });
    int plano = 1, patr = 2, benef = 15;
    QString nome = "Plano A", contrato = "K-2", registro = "100";
    EXPECT_FALSE(frm.Executa(plano, nome, contrato, patr, benef, registro));
    EXPECT_FALSE(frm.isVisible());
    // The typed 77 never reaches the caller, since the window closed without confirming.
    EXPECT_EQ(benef, 15);
}

}  // namespace
