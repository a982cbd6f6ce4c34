// The no-adjustment import window on a temporary database: the "S1"/"S2"/"S9"
// files it stores, where their rows land, and the single message of each
// problem, after which nothing of the file is left.
#include "import_validation/ImportaSemReajuste.h"

#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Codec.h"
#include "tests/support/DialogResponder.h"
#include "tests/import_validation/ArquivoSemReajusteDeTeste.h"
#include "tests/import_validation/ImportacaoDeTeste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

using namespace arquivo_sem_reajuste;

class ImportaSemReajusteTest : public kvd_teste::BaseImportaSemReajuste {
protected:
    void SetUp() override
    {
        BaseImportaSemReajuste::SetUp();
        dm_->tblOper->Open();
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", QStringLiteral("000002")));
        frm_ = std::make_unique<TfrmImportaSemReajuste>();
        frm_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm_.get()));
    }
    void TearDown() override
    {
        frm_.reset();
        BaseImportaSemReajuste::TearDown();
    }

    // Types the file's name into the window, as the user does.
    void Digita(const QString& nome)
    {
        frm_->fnArqComunicado->setFocus();
        frm_->fnArqComunicado->clear();
        QTest::keyClicks(frm_->fnArqComunicado, nome);
    }

    // Writes the lines (CR LF), types the file's name, clicks the confirm
    // button and answers every later box; gives the texts of the boxes after
    // the confirmation.
    QStringList Importa(const QStringList& linhas, int caixas)
    {
        Escreve(Win1252::Encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        Digita(arquivo_);
        EXPECT_TRUE(frm_->btnCria->isVisible());
        ScriptedDialogs respostas;
        respostas.Expect(QStringLiteral("Confirma a importação do arquivo ") + arquivo_ + QStringLiteral(" ?"), mrYes);
        for (int i = 0; i < caixas; ++i)
            respostas.ExpectAny(mrOk);
        QTest::mouseClick(frm_->btnCria, Qt::LeftButton);
        EXPECT_EQ(respostas.Pending(), 0u);
        QStringList textos = respostas.Texts();
        textos.removeFirst();
        return textos;
    }

    std::unique_ptr<TfrmImportaSemReajuste> frm_;
};

TEST_F(ImportaSemReajusteTest, StoresTheYearSoThatTheNoAdjustmentPagesShowIt)
{
    const QStringList linhas = {S1(), S2("123456781", "Nome novo", "CT-1", "1", "0000000015"),
                                S2("222222222", "Plano criado", "CT-2", "2", "0000000003"), S9(4, 2)};
    EXPECT_EQ(Importa(linhas, 1), QStringList{kSucesso});
    EXPECT_FALSE(frm_->btnCria->isVisibleTo(frm_.get()));

    // The operator of the file is added without changing the current one.
    EXPECT_EQ(Texto("SELECT NM_RAZAO_SOCIAL || '/' || CD_CNPJ_OPER FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'"),
              QStringLiteral("NOVA RAZÃO/11222333000181"));
    EXPECT_EQ(dm_->tblOper->FieldByName("NR_REGS_OPER").AsString(), QStringLiteral("000002"));
    // The header's day and month are dropped: the year starts on 1 January.
    EXPECT_EQ(Texto("SELECT DT_INIC_VIGN || '/' || IN_TRANSMITIDO FROM TB_COMUNICADO_SEM_REAJUSTE"),
              QStringLiteral("2005-01-01/0"));
    EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
    EXPECT_EQ(Conta("TB_REAJUSTE"), 0);
    // An existing plan is renamed; a new one takes the next number.
    EXPECT_EQ(Texto("SELECT NM_PLANO FROM TB_PLANO_REAJUSTE WHERE SEQ_PLANO = 4"), QStringLiteral("Nome novo"));
    EXPECT_EQ(Texto("SELECT SEQ_PLANO || '/' || NM_PLANO FROM TB_PLANO_REAJUSTE WHERE NR_REG_PLANO = '222222222'"),
              QStringLiteral("8/Plano criado"));
    EXPECT_EQ(Conta("TB_CONTRATO_REAJUSTE"), 2);

    dm_->AbreSemReajustesAno(kOper, EncodeDate(2005, 1, 1));
    TQuery& c = *dm_->qrySemReajContr;
    ASSERT_EQ(c.RecordCount(), 2);
    c.First();
    EXPECT_EQ(c.FieldByName("NR_CONTRATO").AsString(), QStringLiteral("CT-1"));
    EXPECT_EQ(c.FieldByName("IN_PATR").AsInteger(), 2);
    EXPECT_EQ(c.FieldByName("NR_BENE").AsInteger(), 15);
    c.Next();
    EXPECT_EQ(c.FieldByName("NR_CONTRATO").AsString(), QStringLiteral("CT-2"));
    EXPECT_EQ(c.FieldByName("IN_PATR").AsInteger(), 3);
    EXPECT_EQ(c.FieldByName("NR_BENE").AsInteger(), 3);
}

TEST_F(ImportaSemReajusteTest, TheConfirmButtonFollowsTheFileNameAndTheFileIsAskedFor)
{
    EXPECT_FALSE(frm_->btnCria->isVisible());
    Digita(QStringLiteral("\"") + arquivo_ + QStringLiteral("\""));
    EXPECT_EQ(frm_->fnArqComunicado->text(), arquivo_);
    ASSERT_TRUE(frm_->btnCria->isVisible());
    {
        // Answering No reads nothing; an empty file is refused.
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação"), mrNo);
        QTest::mouseClick(frm_->btnCria, Qt::LeftButton);
        EXPECT_EQ(caixas.Pending(), 0u);
    }
    Escreve(QByteArray());
    {
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação"), mrYes);
        caixas.Expect(QStringLiteral("Arquivo não contém informações contratos sem reajuste!"), mrOk);
        QTest::mouseClick(frm_->btnCria, Qt::LeftButton);
        EXPECT_EQ(caixas.Pending(), 0u);
    }
    // Erasing the name hides the button again.
    frm_->fnArqComunicado->setFocus();
    QTest::keyClick(frm_->fnArqComunicado, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(frm_->fnArqComunicado, Qt::Key_Backspace);
    EXPECT_TRUE(frm_->fnArqComunicado->text().isEmpty());
    EXPECT_FALSE(frm_->btnCria->isVisible());
    // The handler keeps its own guard for a name that is not there.
    ScriptedDialogs caixas;
    caixas.Expect(QStringLiteral("Informe o nome do arquivo de comunicado!"), mrOk);
    frm_->btnCriaClick();
}

// Each message of the reader is one box, in its order and with its kind:
// the problem as an error and then the format error; a transmitted year as a
// warning; the success as information.
TEST_F(ImportaSemReajusteTest, TheReadersMessagesAreShownInOrderWithTheirKinds)
{
    struct Caso {
        const char* nome;
        QStringList linhas;
        std::vector<std::pair<QString, TMsgDlgType>> caixas;
    };
    const QString bom = S2("123456781", "P", "CT-1", "1", "0000000015");
    const std::vector<Caso> casos = {
        {"wrong total",
         {S1(), bom, S9(4, 1)},
         {{QStringLiteral("Quantidade total de registros inválida!"), mtError}, {kFormato1, mtError}}},
        {"stored", {S1(), bom, S9(3, 1)}, {{kSucesso, mtInformation}}},
        {"transmitted",
         {S1(), bom, S9(3, 1)},
         {{QStringLiteral("Comunicado já transmitido,\rImportação não permitida!"), mtWarning}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (QByteArray(c.nome) == "transmitted")
            db_.Execute("UPDATE TB_COMUNICADO_SEM_REAJUSTE SET IN_TRANSMITIDO = 1");
        Escreve(Win1252::Encode(c.linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        Digita(arquivo_);
        ASSERT_TRUE(frm_->btnCria->isVisible());
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação"), mrYes);
        for (const auto& caixa : c.caixas)
            caixas.Expect(caixa.first, mrOk);
        QTest::mouseClick(frm_->btnCria, Qt::LeftButton);
        EXPECT_EQ(caixas.Pending(), 0u);
        ASSERT_EQ(caixas.Shown().size(), c.caixas.size() + 1);
        for (size_t i = 0; i < c.caixas.size(); ++i)
            EXPECT_EQ(caixas.Shown()[i + 1].type, c.caixas[i].second) << i;
    }
}

// The user's road: the file name typed into the window, the confirm button
// clicked, the boxes answered; whatever the editor that saved the file did
// with its characters and line ends, the same rows are stored.
TEST_F(ImportaSemReajusteTest, TypedFileIsStoredAlikeWhateverItsEncodingAndLineEnds)
{
    const QString razao = QStringLiteral("Saúde Ação Operadora Ltda");
    const QString plano = QStringLiteral("Plano Básico Enfermaria Família");
    const QStringList linhas = {QStringLiteral("S1") + kOper + QStringLiteral("11222333000181") + Campo(razao, 60) +
                                    QStringLiteral("01012011"),
                                S2("222222222", plano, QStringLiteral("APÓLICE Nº 2"), "2", "0000000150"),
                                S2("222222222", plano, QStringLiteral("CTR-0001"), "1", "2147483647"), S9(4, 2)};
    const QString texto = linhas.join(QStringLiteral("\r\n"));
    struct Caso {
        const char* nome;
        QByteArray bytes;
    };
    const std::vector<Caso> casos = {
        {"windows-1252, CR LF", Win1252::Encode(texto + QStringLiteral("\r\n"))},
        {"windows-1252, LF", Win1252::Encode(linhas.join(u'\n') + u'\n')},
        {"windows-1252, no final line end", Win1252::Encode(texto)},
        {"UTF-8", (texto + QStringLiteral("\r\n")).toUtf8()},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + (texto + QStringLiteral("\r\n")).toUtf8()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db_.Execute("DELETE FROM TB_SEM_REAJUSTE");
        db_.Execute("DELETE FROM TB_COMUNICADO_SEM_REAJUSTE");
        db_.Execute("DELETE FROM TB_OPERADORA WHERE NR_REGS_OPER = ?", {kOper});
        Escreve(c.bytes);
        Digita(arquivo_);
        ASSERT_TRUE(frm_->btnCria->isVisible());
        ScriptedDialogs respostas;
        respostas.Expect(QStringLiteral("Confirma a importação do arquivo ") + arquivo_ + QStringLiteral(" ?"), mrYes);
        respostas.Expect(kSucesso, mrOk);
        QTest::mouseClick(frm_->btnCria, Qt::LeftButton);
        EXPECT_EQ(respostas.Pending(), 0u);

        EXPECT_EQ(Texto("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'"), razao);
        EXPECT_EQ(Texto("SELECT group_concat(DT_INIC_VIGN) FROM TB_COMUNICADO_SEM_REAJUSTE"), "2011-01-01");
        EXPECT_EQ(Texto("SELECT NM_PLANO FROM TB_PLANO_REAJUSTE WHERE NR_REG_PLANO = '222222222'"), plano);
        EXPECT_EQ(Texto("SELECT group_concat(NR_CONTRATO || '/' || IN_PATR || '/' || NR_BENE, ';') FROM "
                        "(SELECT * FROM TB_SEM_REAJUSTE ORDER BY NR_CONTRATO)"),
                  QStringLiteral("APÓLICE Nº 2/3/150;CTR-0001/2/2147483647"));
    }
}

}  // namespace
