// Registering and renaming contracts against a temporary database: a rename
// of a contract used by adjustments reaches every adjustment of the plan and
// marks for sending again only this operator's communications that hold it.
#include "entry/Contrato.h"

#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

// The operator whose plan 1 the window edits; 000027 has its own CT-1, which must never change.
const QString kOper = QStringLiteral("000019");
const QString kPergunta = QStringLiteral("Existem comunicados referenciados por este contrato.\rConfirma a "
                                         "atualização para todos os comunicados ?\r(os comunicados já tramitidos "
                                         "terão que ser re-enviados)");

// Seeds two operators, each with plan 1 and all communications transmitted. 000019's CT-1 is used
// by two adjustments of its first 2004 communication, and CT-2 by its second 2004 one and its 2005
// one. qryContrato is then pointed at plan 1 of 000019 in number order; tests move its current row
// with Locate before opening the window.
class Contrato : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        dm_->adoconKWS->SetDatabaseName(db_.File());
        dm_->adoconKWS->SetPassword(db_.Chave());
        dm_->adoconKWS->Open();
        Executa("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES ('000019', 'Alfa'), "
                "('000027', 'Beta')");
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, '000019', 'Plano Alfa', '999999999'), (1, '000027', 'Plano Beta', '999999999')");
        Executa("INSERT INTO TB_CONTRATO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NR_CONTRATO) VALUES "
                "(1, '000019', 'CT-1'), (1, '000019', 'CT-2'), (1, '000019', 'CT-9'), (1, '000027', 'CT-1')");
        // Every communication transmitted; only 000019's first of 2004 holds CT-1.
        Executa("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                "VALUES ('000019', '2004-01-31', 1, 1, '3.1.5'), ('000019', '2004-01-31', 2, 1, '3.1.5'), "
                "('000019', '2005-01-31', 1, 1, '3.1.5'), ('000027', '2004-01-31', 1, 1, '3.1.5')");
        Reajuste("000019", "2004-01-31", 1, 1, "CT-1");
        Reajuste("000019", "2004-01-31", 1, 2, "CT-1");
        Reajuste("000019", "2004-01-31", 2, 1, "CT-2");
        Reajuste("000019", "2005-01-31", 1, 1, "CT-2");
        Reajuste("000027", "2004-01-31", 1, 1, "CT-1");

        // Opens the operator's plans before qryContrato is replaced below.
        dm_->AbrePlanosOperadora(kOper);
        TQuery& c = *dm_->qryContrato;
        c.Close();
        c.SetSQL("SELECT * FROM TB_CONTRATO_REAJUSTE WHERE SEQ_PLANO = :SEQ_PLANO AND NR_REGS_OPER = :NR_REGS_OPER "
                 "ORDER BY NR_CONTRATO");
        c.ParamByName("SEQ_PLANO").SetAsInteger(1);
        c.ParamByName("NR_REGS_OPER").SetAsString(kOper);
        c.Open();
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }
    void Executa(const QString& sql) const { dm_->adoconKWS->Execute(sql); }
    // Adds an adjustment in plan 1, keyed by operator, communication date and sequence, with the
    // given adjustment sequence and contract.
    void Reajuste(const char* oper, const char* data, int seq, int reaj, const char* contrato) const
    {
        dm_->adoconKWS->Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                                "SEQ_REAJUSTE, NR_CONTRATO) VALUES (?, ?, ?, 1, ?, ?)",
                                {oper, data, seq, reaj, contrato});
    }
    // Each row comes back as its columns joined by "|", with dates as dd/mm/yyyy.
    QStringList Linhas(const QString& sql) const
    {
        TQuery q;
        q.SetConnection(dm_->adoconKWS);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList campos;
            for (int i = 0; i < q.FieldCount(); ++i)
                campos << q.Fields(i).AsString();
            r << campos.join('|');
        }
        return r;
    }
    QStringList Contratos() const
    {
        return Linhas("SELECT NR_REGS_OPER, NR_CONTRATO FROM TB_CONTRATO_REAJUSTE ORDER BY NR_REGS_OPER, NR_CONTRATO");
    }
    QStringList Reajustes() const
    {
        return Linhas("SELECT NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_REAJUSTE, NR_CONTRATO FROM TB_REAJUSTE "
                      "ORDER BY NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_REAJUSTE");
    }
    // The communications still marked as transmitted.
    QStringList Transmitidos() const
    {
        return Linhas("SELECT NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO FROM TB_COMUNICADO WHERE IN_TRANSMITIDO = 1 "
                      "ORDER BY NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO");
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

// Runs Execute(modo) with the number typed and Confirmar clicked once the
// window is up; the test closes a window left open.
int Confirma(TfrmContrato& f, int modo, const QString& numero)
{
    // Queued with zero delay so that it runs once Execute has started and the window is up.
    QTimer::singleShot(0, &f, [&f, numero] {
        f.edtContrato->setText(numero);
        f.btnConfirma->click();
        // A window still open with no result means the confirm was refused; mrAbort closes it so
        // that Execute returns and the caller sees the refusal.
        if (f.isVisible() && f.ModalResult() == mrNone)
            f.SetModalResult(mrAbort);
    });
    return f.Execute(modo);
}

TEST_F(Contrato, AddsAContractToTheCurrentPlan)
{
    ScriptedDialogs dialogs;
    {
        TfrmContrato f;
        EXPECT_EQ(f.windowTitle(), "Cadastro de Contratos");
        // Add mode shows the current plan's name read-only and has no previous contract number.
        QTimer::singleShot(0, &f, [&f] {
            EXPECT_EQ(f.dbPlano->text(), "Plano Alfa");
            EXPECT_FALSE(f.dbPlano->isEnabled());
            EXPECT_EQ(f.ContratoAnterior(), "");
        });
        EXPECT_EQ(Confirma(f, 0, "CT-3"), mrOk);
    }
    EXPECT_EQ(Contratos(), (QStringList{"000019|CT-1", "000019|CT-2", "000019|CT-3", "000019|CT-9", "000027|CT-1"}));
    // Read again and left on the new contract.
    EXPECT_EQ(dm_->qryContrato->RecordCount(), 4);
    EXPECT_EQ(dm_->qryContrato->FieldByName("NR_CONTRATO").AsString(), "CT-3");
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Contrato, RefusalsLeaveTheWindowOpen)
{
    const QStringList antes = Contratos();
    struct Caso {
        int modo;
        const char* numero;
        const char* mensagem;
        DialogIcon icone;
    } casos[] = {
        {0, "  ", "Entre com o número do contrato", DialogIcon::Error},
        {0, "CT-2", "Contrato já cadastrado para este plano", DialogIcon::Information},
        {1, "CT-2", "Contrato já cadastrado para este plano", DialogIcon::Information},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Each case starts from CT-9 as the current row, so edit mode renames CT-9.
        ASSERT_TRUE(dm_->qryContrato->Locate("NR_CONTRATO", "CT-9"));
        ScriptedDialogs dialogs;
        dialogs.Expect(c.mensagem, IDOK);
        TfrmContrato f;
        // mrAbort comes from Confirma, which means the window stayed open after the refusal.
        EXPECT_EQ(Confirma(f, c.modo, c.numero), mrAbort);
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].icon, c.icone);
    }
    EXPECT_EQ(Contratos(), antes);
}

TEST_F(Contrato, RenamingAnUnusedContractChangesOnlyItsRow)
{
    ScriptedDialogs dialogs;
    const QStringList reajustes = Reajustes();
    ASSERT_TRUE(dm_->qryContrato->Locate("NR_CONTRATO", "CT-9"));
    TfrmContrato f;
    QTimer::singleShot(0, &f, [&f] { EXPECT_EQ(f.edtContrato->text(), "CT-9"); });
    // CT-9 is used by no adjustment, so the rename asks nothing and changes only its own row;
    // ContratoAnterior keeps the old number.
    EXPECT_EQ(Confirma(f, 1, "CT-90"), mrOk);
    EXPECT_EQ(f.ContratoAnterior(), "CT-9");
    EXPECT_EQ(Contratos(), (QStringList{"000019|CT-1", "000019|CT-2", "000019|CT-90", "000027|CT-1"}));
    EXPECT_EQ(Reajustes(), reajustes);
    EXPECT_EQ(Transmitidos().size(), 4);
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Contrato, RenamingAUsedContractAsksThenCascadesWithinTheOperator)
{
    ScriptedDialogs dialogs;
    dialogs.Expect(kPergunta, IDYES);
    ASSERT_TRUE(dm_->qryContrato->Locate("NR_CONTRATO", "CT-1"));
    // A number with a quote and a semicolon is stored as typed.
    const QString novo = "CT'1; DELETE";
    TfrmContrato f;
    EXPECT_EQ(Confirma(f, 1, novo), mrOk);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, kPergunta);
    EXPECT_EQ(dialogs.Shown()[0].icon, DialogIcon::Question);
    // The question offers yes and no.
    EXPECT_EQ(dialogs.Shown()[0].Results(), (std::vector<int>{mrYes, mrNo}));

    EXPECT_EQ(Contratos(), (QStringList{"000019|CT'1; DELETE", "000019|CT-2", "000019|CT-9", "000027|CT-1"}));
    // Both adjustments of 000019's first 2004 communication take the new number; the other
    // operator's CT-1 adjustment keeps its own.
    EXPECT_EQ(Reajustes(), (QStringList{"000019|31/01/2004|1|1|CT'1; DELETE", "000019|31/01/2004|1|2|CT'1; DELETE",
                                        "000019|31/01/2004|2|1|CT-2", "000019|31/01/2005|1|1|CT-2",
                                        "000027|31/01/2004|1|1|CT-1"}));
    // Neither the other sequence of the same date nor the other operator's
    // communication of that date holds the contract.
    EXPECT_EQ(Transmitidos(), (QStringList{"000019|31/01/2004|2", "000019|31/01/2005|1", "000027|31/01/2004|1"}));
    // The contract list follows the renamed row.
    EXPECT_EQ(dm_->qryContrato->FieldByName("NR_CONTRATO").AsString(), novo);
}

TEST_F(Contrato, AnsweringNoOrAFailureChangesNothing)
{
    const QStringList contratos = Contratos(), reajustes = Reajustes(), transmitidos = Transmitidos();
    {
        ScriptedDialogs dialogs;
        // Answering no is followed by an information message, and the window stays open.
        dialogs.Expect(kPergunta, IDNO).Expect("Alteração do contrato não realizada!", IDOK);
        ASSERT_TRUE(dm_->qryContrato->Locate("NR_CONTRATO", "CT-1"));
        TfrmContrato f;
        EXPECT_EQ(Confirma(f, 1, "CT-100"), mrAbort);
        EXPECT_EQ(dialogs.Shown().at(1).icon, DialogIcon::Information);
    }
    EXPECT_EQ(Contratos(), contratos);
    EXPECT_EQ(Reajustes(), reajustes);
    EXPECT_EQ(Transmitidos(), transmitidos);

    // The rename of the adjustments fails after the new contract row and the
    // flags were written: all of it goes back.
    Executa("CREATE TRIGGER falha BEFORE UPDATE ON TB_REAJUSTE BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    {
        ScriptedDialogs dialogs;
        // Yes is answered, the adjustment update then fails, and an error message follows.
        dialogs.Expect(kPergunta, IDYES).Expect("ERRO! Operação não realizada!", IDOK);
        ASSERT_TRUE(dm_->qryContrato->Locate("NR_CONTRATO", "CT-1"));
        TfrmContrato f;
        EXPECT_EQ(Confirma(f, 1, "CT-100"), mrAbort);
    }
    EXPECT_EQ(Contratos(), contratos);
    EXPECT_EQ(Reajustes(), reajustes);
    EXPECT_EQ(Transmitidos(), transmitidos);
    // After the failure the connection is not left inside a transaction.
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
}

TEST_F(Contrato, KeepingTheNumberWritesNothing)
{
    // The trigger would refuse any update of a contract row.
    Executa("CREATE TRIGGER falha BEFORE UPDATE ON TB_CONTRATO_REAJUSTE BEGIN SELECT RAISE(ABORT, 'x'); END");
    ScriptedDialogs dialogs;
    ASSERT_TRUE(dm_->qryContrato->Locate("NR_CONTRATO", "CT-2"));
    TfrmContrato f;
    // Keeping the same number returns mrOk without a dialog, so no update reached the table.
    EXPECT_EQ(Confirma(f, 1, "CT-2"), mrOk);
    EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
