// Registering and changing operators against a temporary database: the input
// checks in their order, the save, and what a failed save leaves behind.
#include "app/NovaOperadora.h"

#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/ui/MaskEdit.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test starts from two stored operators and a data module opened on the temporary database.
class NovaOperadora : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called here and again in TearDown, before the data module is destroyed, so one test's
        // program state does not reach the next.
        ReiniciaEstadoPrograma();
        // Two operators; "200000" and "000019" are valid codes, the CNPJs valid too.
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES "
                    "('200000', 'Zeta Saúde', '00000000000191'), ('100005', 'Alfa Planos', '11444777000161')");
        dm_ = std::make_unique<TdmKWS>();
        // The tests read the data module through the global dmKWS; dm_ keeps ownership for the
        // life of the test.
        dmKWS = dm_.get();
        // The connection needs the temporary file and its key before it opens, and it must be open
        // before the operator table opens.
        dmKWS->adoconKWS->SetDatabaseName(db_.File());
        dmKWS->adoconKWS->SetPassword(db_.Chave());
        dmKWS->adoconKWS->Open();
        dmKWS->tblOper->Open();
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }
    // Code of the operator table's current row, used to see which operator a save left current.
    QString Atual() const { return dmKWS->tblOper->FieldByName("NR_REGS_OPER").AsString(); }
    int Quantas() const { return db_.Scalar("SELECT COUNT(*) FROM TB_OPERADORA").toInt(); }
    // The code field is typed into only when enabled, since the form locks it when editing.
    static void Preenche(TfrmNovaOperadora& f, const QString& codigo, const QString& razao, const QString& cnpj)
    {
        if (f.medCodOper->isEnabled())
            f.medCodOper->SetText(codigo);
        f.edRazao->setText(razao);
        f.medCNPJ->SetText(cnpj);
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

// Runs Show(modoEdicao); script acts on the window once it is up.
int Executa(TfrmNovaOperadora& f, bool modoEdicao, std::function<void(TfrmNovaOperadora&)> script)
{
    // The zero-delay timer fires inside the modal loop of Show, so the script runs on a window
    // that is already up; f outlives it because Show blocks until the window closes.
    QTimer::singleShot(0, &f, [&f, script] {
        script(f);
        // A script that leaves the window open with no result fails the test, and mrAbort then
        // closes the window so Show returns instead of hanging.
        if (f.isVisible() && f.ModalResult() == mrNone) {
            ADD_FAILURE() << "the window was left open";
            f.SetModalResult(mrAbort);
        }
    });
    return f.Show(modoEdicao);
}

} // namespace

TEST_F(NovaOperadora, ChecksRunInOrderAndKeepTheWindowOpen)
{
    // foco is the object name expected to hold the focus after the refusal; codigoMostrado is the
    // code text the field shows after the checks.
    struct Caso {
        const char* codigo;
        const char* razao;
        const char* cnpj;
        const char* mensagem;
        DialogIcon icone;
        const char* foco;
        const char* codigoMostrado;
    } casos[] = {
        {"", "Nova", "11222333000181", "Código da operadora não informado", DialogIcon::Warning, "medCodOper", ""},
        // The typed code is zero-filled first and checked as such.
        {"12", "Nova", "11222333000181", "Código da operadora inválido!", DialogIcon::Error, "medCodOper", "000012"},
        {"19", "Nova", "", "CNPJ da operadora não informado", DialogIcon::Error, "medCNPJ", "000019"},
        {"19", "Nova", "11222333000182", "CNPJ inválido", DialogIcon::Error, "medCNPJ", "000019"},
        {"19", "   ", "11222333000181", "Razão social da operadora não informada", DialogIcon::Error, "edRazao", "000019"},
        // Same CNPJ under a new code, and same code under a new CNPJ.
        {"19", "Nova", "00000000000191", "Esta operadora já foi cadastrada!", DialogIcon::Error, "medCodOper", "000019"},
        {"200000", "Nova", "11222333000181", "Esta operadora já foi cadastrada!", DialogIcon::Error, "medCodOper", "200000"},
    };
    // Each case gets its own form and a single scripted message answered with OK.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        ScriptedDialogs dialogs;
        dialogs.Expect(c.mensagem, IDOK);
        TfrmNovaOperadora f;
        f.show();
        QApplication::setActiveWindow(&f);
        Preenche(f, c.codigo, c.razao, c.cnpj);
        f.btnConfirma->click();
        // Exactly one message per case: the first failed check stops the others, so a case with
        // several faults reports only the earliest.
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].text, c.mensagem);
        EXPECT_EQ(dialogs.Shown()[0].icon, c.icone);
        EXPECT_EQ(dialogs.Shown()[0].Results(), std::vector<int>{mrOk});
        // The focus goes to the field whose check failed.
        EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(), c.foco);
        // The typed code is padded to six digits before the check: "12" is shown as "000012" and
        // reported invalid, while "19" becomes the valid "000019".
        EXPECT_EQ(f.medCodOper->Text(), c.codigoMostrado);
        // No modal result, so the window stays open for a correction.
        EXPECT_EQ(f.ModalResult(), mrNone);
    }
    // No case reached the save.
    EXPECT_EQ(Quantas(), 2);
}

// The first lookup matches Alfa by its CNPJ under an unknown code; the second matches Zeta by its
// code under a new CNPJ.
TEST_F(NovaOperadora, ExisteOperadoraKeepsTheCompanyNameOfTheRowFound)
{
    TfrmNovaOperadora f;
    f.medCNPJ->SetText("11444777000161");
    EXPECT_TRUE(f.ExisteOperadora("999999"));
    EXPECT_EQ(f.RazaoSocialExistente(), "Alfa Planos");
    f.medCNPJ->SetText("11222333000181");
    EXPECT_TRUE(f.ExisteOperadora("200000"));
    EXPECT_EQ(f.RazaoSocialExistente(), "Zeta Saúde");
    // A code with a quote is a value like any other.
    EXPECT_FALSE(f.ExisteOperadora("1' OR '1'='1"));
    // The lookups leave no transaction open on the connection.
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
}

TEST_F(NovaOperadora, ANewOperatorIsSavedAndBecomesCurrent)
{
    ScriptedDialogs dialogs;
    TfrmNovaOperadora f;
    // A new operator with a company name holding a semicolon and a quote, stored exactly as typed.
    const int r = Executa(f, false, [&](TfrmNovaOperadora& w) {
        EXPECT_TRUE(w.medCodOper->isEnabled());
        Preenche(w, QString(), "Beta; O'Brien Saúde", "11222333000181");
        w.medCodOper->setFocus();
        // The masked code field is typed from its first position, so "19" fills the start of the
        // mask before the zero-fill turns it into "000019".
        w.medCodOper->setCursorPosition(0);
        QTest::keyClicks(w.medCodOper, "19");
        w.btnConfirma->click();
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_FALSE(f.ModoEdicao());
    EXPECT_EQ(Atual(), "000019");
    // After the save the table is back in browse state and the transaction is closed.
    EXPECT_EQ(dmKWS->tblOper->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL || '|' || CD_CNPJ_OPER FROM TB_OPERADORA WHERE NR_REGS_OPER = '000019'")
                  .toString(),
              "Beta; O'Brien Saúde|11222333000181");
    // Reread in company-name order: Alfa, Beta, Zeta.
    EXPECT_EQ(dmKWS->tblOper->RecNo(), 2);
    EXPECT_EQ(dmKWS->tblOper->RecordCount(), 3);
}

TEST_F(NovaOperadora, EditingKeepsTheCodeAndSkipsTheDuplicateCheck)
{
    // Locate makes 200000 the current row, which the form loads in edit mode.
    ASSERT_TRUE(dmKWS->tblOper->Locate("NR_REGS_OPER", "200000"));
    ScriptedDialogs dialogs;
    TfrmNovaOperadora f;
    const int r = Executa(f, true, [&](TfrmNovaOperadora& w) {
        EXPECT_FALSE(w.medCodOper->isEnabled());
        EXPECT_EQ(w.medCodOper->Text(), "200000");
        EXPECT_EQ(w.edRazao->text(), "Zeta Saúde");
        EXPECT_EQ(w.medCNPJ->Text(), "00000000000191");
        // The other operator's CNPJ is accepted when editing.
        Preenche(w, QString(), "Zeta Saúde S/A", "11444777000161");
        w.btnConfirma->click();
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(Atual(), "200000");
    // Editing updated the row in place; no row was added.
    EXPECT_EQ(Quantas(), 2);
    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL || '|' || CD_CNPJ_OPER FROM TB_OPERADORA WHERE NR_REGS_OPER = '200000'")
                  .toString(),
              "Zeta Saúde S/A|11444777000161");
}

TEST_F(NovaOperadora, CancelAndEscEndWithCancelAndSaveNothing)
{
    // One pass closes with the Cancel button and one with Esc, each on a fresh form.
    for (bool esc : {false, true}) {
        ScriptedDialogs dialogs;
        TfrmNovaOperadora f;
        const int r = Executa(f, false, [&](TfrmNovaOperadora& w) {
            Preenche(w, "19", "Nova", "11222333000181");
            if (esc)
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                w.btnCancela->click();
        });
        EXPECT_EQ(r, mrCancel) << esc;
    }
    EXPECT_EQ(Quantas(), 2);
}

TEST_F(NovaOperadora, AFailedSaveRollsBackAndLeavesNoPendingRow)
{
    // Both triggers refuse every write, so the save fails in new mode and in edit mode alike.
    db_.Execute("CREATE TRIGGER recusa_inclusao BEFORE INSERT ON TB_OPERADORA BEGIN SELECT RAISE(ABORT, 'recusada'); END");
    db_.Execute("CREATE TRIGGER recusa_alteracao BEFORE UPDATE ON TB_OPERADORA BEGIN SELECT RAISE(ABORT, 'recusada'); END");
    // The current row before the failed saves; it must still be current afterwards.
    ASSERT_TRUE(dmKWS->tblOper->Locate("NR_REGS_OPER", "100005"));
    for (bool edicao : {false, true}) {
        SCOPED_TRACE(edicao);
        ScriptedDialogs dialogs;
        dialogs.Expect("Erro ao tentar gravar os dados da operadora!", IDOK);
        TfrmNovaOperadora f;
        const int r = Executa(f, edicao, [&](TfrmNovaOperadora& w) {
            Preenche(w, "19", "Nova", "11222333000181");
            w.btnConfirma->click();
            // After the error message the window stays open, and the user has to cancel it.
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.ModalResult(), mrNone);
            w.btnCancela->click();
        });
        EXPECT_EQ(r, mrCancel);
        EXPECT_EQ(dialogs.Shown().at(0).icon, DialogIcon::Error);
        TTable& t = *dmKWS->tblOper;
        // The failed save leaves the table in browse state, outside any transaction, with its two
        // rows and the current row's name unchanged.
        EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
        EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
        EXPECT_EQ(t.RecordCount(), 2);
        EXPECT_EQ(Atual(), "100005");
        EXPECT_EQ(t.FieldByName("NM_RAZAO_SOCIAL").AsString(), "Alfa Planos");
    }
    // Nothing is left to be written by the next post of the table.
    db_.Execute("DROP TRIGGER recusa_alteracao");
    // Only the update trigger is dropped, so this e-mail change posts; the count and the name then
    // show that no refused insert or name change went out with it.
    dmKWS->tblOper->Edit();
    dmKWS->tblOper->FieldByName("TX_EMAIL").SetAsString("a@b");
    dmKWS->tblOper->Post();
    EXPECT_EQ(Quantas(), 2);
    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '100005'").toString(),
              "Alfa Planos");
}

TEST_F(NovaOperadora, ACommitThatFailsAfterThePostLeavesTheTableAsTheFile)
{
    // A deferred reference that the new row breaks only shows up at commit.
    db_.Execute("CREATE TABLE PAI (ID TEXT PRIMARY KEY)");
    // The reference is deferred, so the orphan row added by the insert trigger only breaks the
    // constraint at commit, after the post has succeeded.
    db_.Execute("CREATE TABLE FILHO (ID TEXT REFERENCES PAI(ID) DEFERRABLE INITIALLY DEFERRED)");
    db_.Execute("CREATE TRIGGER orfao AFTER INSERT ON TB_OPERADORA BEGIN INSERT INTO FILHO VALUES ('nenhum'); END");
    dmKWS->adoconKWS->Execute("PRAGMA foreign_keys = ON");
    ASSERT_TRUE(dmKWS->tblOper->Locate("NR_REGS_OPER", "200000"));
    ScriptedDialogs dialogs;
    dialogs.Expect("Erro ao tentar gravar os dados da operadora!", IDOK);
    TfrmNovaOperadora f;
    const int r = Executa(f, false, [&](TfrmNovaOperadora& w) {
        Preenche(w, "19", "Beta", "11222333000181");
        w.btnConfirma->click();
        w.btnCancela->click();
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(Quantas(), 2);
    // After the failed commit, the table in memory matches the file: two rows, and the new code
    // cannot be located.
    EXPECT_EQ(dmKWS->tblOper->RecordCount(), 2);
    EXPECT_FALSE(dmKWS->tblOper->Locate("NR_REGS_OPER", "000019"));
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
}

// The CNPJ mask holds 14 digits, and only 13 are typed, so the last position stays unfilled.
TEST_F(NovaOperadora, ACnpjWithAnUnfilledPositionIsRefused)
{
    // Thirteen digits typed: filled from the left they would make a valid but
    // different CNPJ, every digit shifted one place.
    ASSERT_TRUE(Utilitarios::ValidaCNPJ("01234567000195", 0));
    ScriptedDialogs dialogs;
    dialogs.Expect("CNPJ inválido", IDOK);
    TfrmNovaOperadora f;
    const int r = Executa(f, false, [&](TfrmNovaOperadora& w) {
        w.medCodOper->setFocus();
        w.medCodOper->setCursorPosition(0);
        QTest::keyClicks(w.medCodOper, "19");
        w.edRazao->setFocus();
        QTest::keyClicks(w.edRazao, "Nova Planos");
        w.medCNPJ->setFocus();
        w.medCNPJ->setCursorPosition(0);
        QTest::keyClicks(w.medCNPJ, "1234567000195");
        // The unfilled position still shows the mask's placeholder at the end.
        EXPECT_EQ(w.medCNPJ->EditText(), "12.345.670/0019-5_");
        QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(w.focusWidget(), w.medCNPJ);
        // The refusal keeps the window open, so the script ends it with Cancel.
        w.SetModalResult(mrCancel);
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(Quantas(), 2);
}

TEST_F(NovaOperadora, OperatorsAreListedInPortugueseOrder)
{
    db_.Execute("DELETE FROM TB_OPERADORA");
    db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES "
                "('200000', 'Zeta Saúde', '00000000000191'), ('100005', 'bela vida', '11444777000161'), "
                "('000019', 'Ágil Saúde', '11222333000181')");
    // The table is reread after the raw SQL changes so it reflects them.
    dmKWS->AtualizaTabelaOperadora();
    QStringList nomes;
    for (dmKWS->tblOper->First(); !dmKWS->tblOper->Eof(); dmKWS->tblOper->Next())
        nomes << dmKWS->tblOper->FieldByName("NM_RAZAO_SOCIAL").AsString();
    // Portuguese order sorts "Ágil" before "bela" and ignores case, where byte order would put
    // "Zeta" first and "Ágil" last.
    EXPECT_EQ(nomes, (QStringList{"Ágil Saúde", "bela vida", "Zeta Saúde"}));
}
