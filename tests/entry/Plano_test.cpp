// Registering and changing plans against a temporary database: the input
// checks in their order, the duplicate rules, the numbering across the whole
// table and what a failed save leaves behind.
#include "entry/Plano.h"

#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/MaskEdit.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/JanelaModal.h"
#include "tests/support/Rajada.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString kOper = QStringLiteral("000019");

class Plano : public ::testing::Test {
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
        // The other operator holds the highest plan number.
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, '000019', 'Livre A', '999999999'), (2, '000019', 'Registrado', '123456781'), "
                "(5, '000027', 'Outro', '100000004')");
        dm_->tblOper->Open();
        dm_->tblOper->Locate("NR_REGS_OPER", kOper);
        dm_->AbrePlanosOperadora(kOper);
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }
    void Executa(const QString& sql) const { dm_->adoconKWS->Execute(sql); }
    int Planos() const
    {
        TQuery q;
        q.SetConnection(dm_->adoconKWS);
        q.SetSQL("SELECT COUNT(*) AS N FROM TB_PLANO_REAJUSTE");
        q.Open();
        return q.FieldByName("N").AsInteger();
    }
    // Name and registration of a plan, "" when it is not there.
    QString Plano_(int seq) const
    {
        TQuery q;
        q.SetConnection(dm_->adoconKWS);
        q.SetSQL("SELECT NR_REGS_OPER, NM_PLANO, NR_REG_PLANO FROM TB_PLANO_REAJUSTE WHERE SEQ_PLANO = :S");
        q.ParamByName("S").SetAsInteger(seq);
        q.Open();
        if (q.IsEmpty())
            return {};
        return q.FieldByName("NR_REGS_OPER").AsString() + "|" + q.FieldByName("NM_PLANO").AsString() + "|" +
               q.FieldByName("NR_REG_PLANO").AsString();
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

// Runs Execute(modo) with the fields typed and Confirmar clicked once the
// window is up; the window is closed by the test when it stays open.
int Confirma(TfrmPlano& f, int modo, const QString& nome, const QString& registro)
{
    QTimer::singleShot(0, &f, [&f, nome, registro] {
        f.edtPlano->setText(nome);
        f.medRegistro->SetText(registro);
        f.btnConfirma->click();
        if (f.isVisible() && f.ModalResult() == mrNone)
            f.SetModalResult(mrAbort);
    });
    return f.Execute(modo);
}

// Runs Execute(modo) as a user does: the name typed over the field's text
// (when one is given), the registration typed after it (when given), then a
// click on Confirmar; a window left open is closed with Cancelar. Returns the
// window's result and the name of the focused field when it stayed open.
std::pair<int, QString> Digita(TfrmPlano& f, int modo, const QString& nome, const QString& registro)
{
    QString foco;
    kvd_teste::QuandoAbrir<TfrmPlano>([&](TfrmPlano& w) {
        w.edtPlano->setFocus();
        kvd_teste::TRajadaTeclas teclas;
        if (!nome.isEmpty())
            teclas.Tecla(Qt::Key_A, Qt::KeyboardModifiers(Qt::ControlModifier)).Texto(nome);
        if (!registro.isEmpty())
            teclas.Tecla(Qt::Key_Tab).Texto(registro);
        teclas.UmaAUma();
        QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
        if (w.isVisible() && w.ModalResult() == mrNone) {
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::mouseClick(w.btnCancela, Qt::LeftButton);
        }
    });
    const int resultado = f.Execute(modo);
    return {resultado, foco};
}

TEST_F(Plano, NamesWithoutRegistrationDifferingOnlyInCaseAreOnePlan)
{
    Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
            "(3, '000019', 'Ação Única', '999999999')");
    dm_->AbrePlanosOperadora(kOper);
    struct Caso {
        const char* nome;
        bool recusado;
    } casos[] = {
        {"livre a", true},
        {"LIVRE A", true},
        // Every letter folds, the accented ones too...
        {"AÇÃO ÚNICA", true},
        {"ação única", true},
        // ...but a letter and its accented form stay two letters.
        {"Acao Unica", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = Planos();
        ScriptedDialogs dialogs;
        if (c.recusado)
            dialogs.Expect("Plano já cadastrado", IDOK);
        TfrmPlano f;
        const auto [resultado, foco] = Digita(f, 0, QString::fromUtf8(c.nome), "999999999");
        if (c.recusado) {
            EXPECT_EQ(resultado, mrCancel);
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].text, "Plano já cadastrado");
            EXPECT_EQ(dialogs.Shown()[0].icon, DialogIcon::Information);
            EXPECT_EQ(foco, "edtPlano");
            EXPECT_EQ(Planos(), antes);
        } else {
            EXPECT_EQ(resultado, mrOk);
            EXPECT_EQ(Plano_(f.SeqPlanoGravado()), "000019|" + QString::fromUtf8(c.nome) + "|999999999");
            EXPECT_EQ(Planos(), antes + 1);
        }
    }
}

TEST_F(Plano, TwinsDifferingOnlyInCaseRefuseTheEditOfEither)
{
    // Written before names were compared without regard to case.
    Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
            "(8, '000019', 'PLANO B', '999999999'), (9, '000019', 'plano b', '999999999')");
    dm_->AbrePlanosOperadora(kOper);
    for (const int seq : {8, 9}) {
        SCOPED_TRACE(seq);
        ASSERT_TRUE(dm_->qryPlano->Locate("SEQ_PLANO", seq));
        ScriptedDialogs dialogs;
        dialogs.Expect("Plano já cadastrado", IDOK);
        TfrmPlano f;
        EXPECT_EQ(Digita(f, 1, QString(), QString()), std::make_pair(int(mrCancel), QStringLiteral("edtPlano")));
    }
    EXPECT_EQ(Plano_(8), "000019|PLANO B|999999999");
    EXPECT_EQ(Plano_(9), "000019|plano b|999999999");
}

TEST_F(Plano, RefusalsKeepTheWindowOpenAndWriteNothing)
{
    struct Caso {
        const char* nome;
        const char* registro;
        const char* mensagem;
        DialogIcon icone;
        const char* foco;
    } casos[] = {
        {"", "123456781", "Entre com o nome do plano", DialogIcon::Error, "edtPlano"},
        {"   ", "123456781", "Entre com o nome do plano", DialogIcon::Error, "edtPlano"},
        {"Novo", "", "Entre com o registro do plano", DialogIcon::Error, "medRegistro"},
        {"Novo", "123456782", "Registro de Plano inválido!", DialogIcon::Error, "medRegistro"},
        {"Novo", "12345", "Registro de Plano inválido!", DialogIcon::Error, "medRegistro"},
        // Registered plans are unique by number within the operator...
        {"Outro nome", "123456781", "Plano já cadastrado", DialogIcon::Information, "edtPlano"},
        // ...plans without registration, by name.
        {"Livre A", "999999999", "Plano já cadastrado", DialogIcon::Information, "edtPlano"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        ScriptedDialogs dialogs;
        dialogs.Expect(c.mensagem, IDOK);
        TfrmPlano f;
        f.show();
        QApplication::setActiveWindow(&f);
        f.edtPlano->setText(c.nome);
        f.medRegistro->SetText(c.registro);
        f.btnConfirma->click();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].text, c.mensagem);
        EXPECT_EQ(dialogs.Shown()[0].icon, c.icone);
        EXPECT_EQ(dialogs.Shown()[0].Results(), std::vector<int>{mrOk});
        EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(), c.foco);
        EXPECT_EQ(f.ModalResult(), mrNone);
    }
    EXPECT_EQ(Planos(), 3);
}

TEST_F(Plano, NewPlansAreNumberedAcrossTheTableAndBelongToTheOperator)
{
    ScriptedDialogs dialogs;
    {
        TfrmPlano f;
        EXPECT_EQ(f.windowTitle(), "Cadastro de Plano");
        // Another name without registration, with a quote kept as typed.
        EXPECT_EQ(Confirma(f, 0, "Livre D'Ávila", "999999999"), mrOk);
        EXPECT_EQ(f.SeqPlanoGravado(), 6);
    }
    EXPECT_EQ(Plano_(6), "000019|Livre D'Ávila|999999999");
    // The list is read again and left on the new plan.
    EXPECT_EQ(dm_->qryPlano->RecordCount(), 3);
    EXPECT_EQ(dm_->qryPlano->FieldByName("SEQ_PLANO").AsInteger(), 6);
    {
        // The other operator's registration number is free for this one.
        TfrmPlano f;
        EXPECT_EQ(Confirma(f, 0, "Outro", "100000004"), mrOk);
    }
    EXPECT_EQ(Plano_(7), "000019|Outro|100000004");
    EXPECT_EQ(Planos(), 5);
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Plano, EditingKeepsTheNumberAndMayKeepItsOwnRegistration)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(dm_->qryPlano->Locate("SEQ_PLANO", 2));
    {
        TfrmPlano f;
        QTimer::singleShot(0, &f, [&f] {
            EXPECT_EQ(f.SeqPlanoAtual(), 2);
            EXPECT_EQ(f.edtPlano->text(), "Registrado");
            EXPECT_EQ(f.medRegistro->Text(), "123456781");
            f.edtPlano->setText("Registrado Novo");
            f.btnConfirma->click();
        });
        EXPECT_EQ(f.Execute(1), mrOk);
    }
    EXPECT_EQ(Plano_(2), "000019|Registrado Novo|123456781");
    EXPECT_EQ(Planos(), 3);

    // Taking another plan's registration is a duplicate.
    ASSERT_TRUE(dm_->qryPlano->Locate("SEQ_PLANO", 1));
    dialogs.Expect("Plano já cadastrado", IDOK);
    TfrmPlano f;
    EXPECT_EQ(Confirma(f, 1, "Livre A", "123456781"), mrAbort);
    EXPECT_EQ(Plano_(1), "000019|Livre A|999999999");
}

TEST_F(Plano, AFailedSaveRollsBackAndStaysOpen)
{
    Executa("CREATE TRIGGER falha BEFORE INSERT ON TB_PLANO_REAJUSTE BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    ScriptedDialogs dialogs;
    dialogs.Expect("ERRO! Operação não realizada!", IDOK);
    TfrmPlano f;
    EXPECT_EQ(Confirma(f, 0, "Novo", "999999999"), mrAbort);
    EXPECT_EQ(dialogs.Shown().at(0).icon, DialogIcon::Error);
    EXPECT_EQ(Planos(), 3);
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    EXPECT_EQ(dm_->qryPlano->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dm_->qryPlano->RecordCount(), 2);
}

}  // namespace
