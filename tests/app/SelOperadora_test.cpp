// Choosing the current operator, and registering or changing one from the
// selection window.
#include "app/SelOperadora.h"

#include "app/NovaOperadora.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/ui/MaskEdit.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/JanelaModal.h"
#include "tests/support/app/TempDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SelOperadora : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program-wide state is reset before and after each test, because dmKWS is a global
        // pointing at dm_.
        ReiniciaEstadoPrograma();
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES "
                    "('200000', 'Zeta Saúde', '00000000000191'), ('100005', 'Alfa Planos', '11444777000161')");
        dm_ = std::make_unique<TdmKWS>();
        // Windows reach the data module through the global dmKWS, so it must point at this test's
        // module.
        dmKWS = dm_.get();
        dmKWS->adoconKWS->SetDatabaseName(db_.File());
        dmKWS->adoconKWS->SetPassword(db_.Chave());
        dmKWS->adoconKWS->Open();
        dmKWS->tblOper->Open();
        // Places the table on 200000, the operator every test treats as current.
        ASSERT_TRUE(dmKWS->tblOper->Locate("NR_REGS_OPER", "200000"));
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }
    static QString Atual() { return dmKWS->tblOper->FieldByName("NR_REGS_OPER").AsString(); }
    static QStringList Lista(const QComboBox* c)
    {
        QStringList l;
        // Each entry is rendered as "text=data", so one comparison checks both the shown name and
        // the stored code.
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i) + "=" + c->itemData(i).toString();
        return l;
    }
    // Acts on the operator window that the selection window opens.
    static void NaJanelaDeOperadora(std::function<void(TfrmNovaOperadora&)> script)
    {
        kvd_teste::QuandoAbrir<TfrmNovaOperadora>(script);
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

} // namespace

TEST_F(SelOperadora, OpensOnTheCurrentOperatorAndHandsItToTheMainWindow)
{
    QString codigo, cnpj;
    // The callback receives the code and the CNPJ of the current operator while the window is
    // being built.
    TfrmSelOperadora f(nullptr, [&](const QString& c, const QString& n) {
        codigo = c;
        cnpj = n;
    });
    EXPECT_EQ(f.windowTitle(), "Selecionar Operadora");
    // The list is sorted by name, not by code or insertion order.
    EXPECT_EQ(Lista(f.dblOperadora), (QStringList{"Alfa Planos=100005", "Zeta Saúde=200000"}));
    EXPECT_EQ(f.KeyValue(), "200000");
    EXPECT_EQ(f.dblOperadora->currentText(), "Zeta Saúde");
    EXPECT_EQ(codigo, "200000");
    EXPECT_EQ(cnpj, "00000000000191");
    // Filling the list leaves the table where it was.
    EXPECT_EQ(Atual(), "200000");
}

TEST_F(SelOperadora, TheChosenOperatorBecomesCurrentAndTheButtonCloses)
{
    TfrmSelOperadora f;
    QTimer::singleShot(0, &f, [&] {
        f.dblOperadora->setCurrentIndex(0);
        // setCurrentIndex does not emit activated; emitting it mimics the user's pick, which moves
        // the table.
        emit f.dblOperadora->activated(0);
        EXPECT_EQ(Atual(), "100005");
        f.btnCria->click();
    });
    // The queued lambda runs once the modal loop starts; the button closes with mrOk.
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(Atual(), "100005");
}

TEST_F(SelOperadora, ANewOperatorJoinsTheListAndIsShown)
{
    ScriptedDialogs dialogs;
    TfrmSelOperadora f;
    NaJanelaDeOperadora([](TfrmNovaOperadora& w) {
        EXPECT_FALSE(w.ModoEdicao());
        // Typing "19" yields the code 000019 in the list, padded to six digits.
        w.medCodOper->SetText("19");
        w.edRazao->setText("Beta");
        w.medCNPJ->SetText("11222333000181");
        w.btnConfirma->click();
    });
    f.btnAdicionaOper->click();
    EXPECT_EQ(Lista(f.dblOperadora), (QStringList{"Alfa Planos=100005", "Beta=000019", "Zeta Saúde=200000"}));
    EXPECT_EQ(f.KeyValue(), "000019");
    EXPECT_EQ(Atual(), "000019");
}

TEST_F(SelOperadora, ChangingTheCurrentOperatorRenamesItsEntry)
{
    ScriptedDialogs dialogs;
    TfrmSelOperadora f;
    NaJanelaDeOperadora([](TfrmNovaOperadora& w) {
        EXPECT_TRUE(w.ModoEdicao());
        w.edRazao->setText("Aaa Saúde");
        w.btnConfirma->click();
    });
    f.btnEditaOper->click();
    EXPECT_EQ(Lista(f.dblOperadora), (QStringList{"Aaa Saúde=200000", "Alfa Planos=100005"}));
    EXPECT_EQ(f.KeyValue(), "200000");

    // A cancelled change leaves list and choice alone.
    NaJanelaDeOperadora([](TfrmNovaOperadora& w) { w.btnCancela->click(); });
    f.btnEditaOper->click();
    EXPECT_EQ(f.KeyValue(), "200000");
    EXPECT_EQ(f.dblOperadora->count(), 2);
}

TEST_F(SelOperadora, AnEmptyTableGivesAnEmptyList)
{
    // Rows are deleted after SetUp located 200000, but before the window is built.
    db_.Execute("DELETE FROM TB_OPERADORA");
    QString codigo = "x";
    TfrmSelOperadora f(nullptr, [&](const QString& c, const QString&) { codigo = c; });
    EXPECT_EQ(f.dblOperadora->count(), 0);
    EXPECT_EQ(f.KeyValue(), "");
    EXPECT_EQ(codigo, "");
    // Clicking create with an empty list must not throw or crash.
    f.btnCria->click();
}
