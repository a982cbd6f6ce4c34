// The no-adjustment submission writer on a temporary database: the lines of
// the file it writes, its compression, the year it marks as transmitted and
// the stops that leave nothing behind; and its window, driven as a user does.
#include "submission/GravaSemReajuste.h"
#include "submission/frmGravaSemReajuste.h"

#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "platform/db/Table.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/GzipLido.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kOper = QStringLiteral("123455");
const QString kCnpj = QStringLiteral("11222333000181");
const QString kPlanoLongo = QString(60, u'P');

using Gz = TGzLido;

// A bad gzip file is recorded as a failure without stopping the test, so the checks after it still
// run and fail on the empty data.
Gz Descomprime(const QString& arquivo)
{
    Gz r = DescomprimeArquivoGzip(arquivo);
    EXPECT_TRUE(r.ok) << arquivo.toStdString();
    return r;
}

class SemReajusteBase : public ::testing::Test {
protected:
    // The program state is reset before and after each test. dmKWS is pointed at this test's data
    // module, so code that reads that global uses this database. The module must exist before
    // Conecta and the inserts, because they run through its connection.
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        ASSERT_TRUE(destino_.isValid());
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
        // The second operator's rows, and its 2006 notice, show that the writer and the window
        // keep only kOper's data.
        Executa("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, ?, ?), "
                "('000002', 'Outra', '99888777000166')",
                {kOper, "Operadora Saúde Ltda", kCnpj});
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, ?, ?, '123456781'), (2, ?, 'Curto', '999999999')",
                {kOper, kPlanoLongo, kOper});
        // 2005 open, 2004 already transmitted, 2006 belongs to another operator.
        Executa("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE VALUES (?, '2005-01-01', 0), (?, '2004-01-01', 1), "
                "('000002', '2006-01-01', 0)",
                {kOper, kOper});
        // The tests need this table open and positioned on kOper. The text test reopens it after
        // renaming the operator so the new name is read.
        dm_->tblOper->Open();
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
    }
    void TearDown() override { ReiniciaEstadoPrograma(); }
    void Executa(const QString& sql, const QVariantList& valores = {}) const { dm_->adoconKWS->Execute(sql, valores); }
    // The parameters are given as patr then bene, but the INSERT lists NR_BENE before IN_PATR. The
    // default date ties the contract to the open 2005 notice, and any other date leaves it out of
    // that year.
    void Contrato(int plano, const char* contrato, int patr, int bene, const char* data = "2005-01-01") const
    {
        Executa("INSERT INTO TB_SEM_REAJUSTE (NR_CONTRATO, SEQ_PLANO, NR_REGS_OPER, DT_INIC_VIGN, NR_BENE, IN_PATR) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {contrato, plano, kOper, data, bene, patr});
    }
    // A missing row reads as not transmitted, because a null value converts to 0.
    bool Transmitido(const char* data) const
    {
        return db_.Scalar(QStringLiteral("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO_SEM_REAJUSTE WHERE NR_REGS_OPER = '%1' "
                                         "AND DT_INIC_VIGN = '%2'")
                              .arg(kOper, QString::fromLatin1(data)))
                   .toInt() == 1;
    }
    // The temporary text file (.srj) and the compressed result (.xog) share one base name, built
    // from the operator and the notice date.
    QString Arquivo(const char* ext) const { return destino_.path() + QStringLiteral("/S123455_20050101") + ext; }

    TempDatabase db_;
    QTemporaryDir destino_;
    std::unique_ptr<TdmKWS> dm_;
};

class GravaSemReajusteTest : public SemReajusteBase {
protected:
    void SetUp() override
    {
        SemReajusteBase::SetUp();
        // Each test starts with the destination set to the temporary folder. Tests that clear it
        // put it back before the next case.
        gravador_ = std::make_unique<TGravaSemReajuste>(*dm_);
        gravador_->SetDestino(destino_.path());
    }
    void TearDown() override
    {
        // The writer holds the data module, so it is destroyed before the base resets the program
        // state.
        gravador_.reset();
        SemReajusteBase::TearDown();
    }
    void Escolhe2005() const { gravador_->SetData(EncodeDate(2005, 1, 1)); }
    TGravaSemReajuste::TResultado Grava() const { return gravador_->Grava(); }

    std::unique_ptr<TGravaSemReajuste> gravador_;
};

TEST_F(GravaSemReajusteTest, WritesScrambledCompressedLinesAndMarksTheYear)
{
    // Contract "B" is inserted before "A", yet the file lists "A" first (linhas[2] before
    // linhas[3]). So the lines follow plan, then contract number, not insertion order.
    Contrato(1, "CT-LONGO", 2, 15);
    Contrato(2, "B", 3, 1);
    Contrato(2, "A", 2, 1234567);
    Escolhe2005();
    {
        // Ending the inner scope disposes of the scripted dialogs before the file is examined.
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("O arquivo [ ") + Arquivo(".xog") +
                          QStringLiteral(" ]\rfoi gerado com sucesso!\rAcesse a página da XOG na internet e faça a sua "
                                         "transmissão."),
                      mrOk);
        EXPECT_EQ(Grava(), TGravaSemReajuste::TResultado::Gravado);
    }
    // The uncompressed .srj is only an intermediate file and must be gone after a success.
    EXPECT_FALSE(QFile::exists(Arquivo(".srj")));
    QFile bruto(Arquivo(".xog"));
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bruto.readAll().contains("A3"));

    const Gz gz = Descomprime(Arquivo(".xog"));
    EXPECT_EQ(gz.nome, QStringLiteral("S123455_20050101.srj"));
    EXPECT_EQ(gz.comentario, kOper);
    EXPECT_FALSE(gz.dados.contains("CT-LONGO"));
    // Every line ends in "\r\n". Splitting on '\n' therefore leaves one empty last piece, which is
    // removed, and each piece must still end in '\r'.
    QList<QByteArray> partes = gz.dados.split('\n');
    ASSERT_TRUE(partes.last().isEmpty());
    partes.removeLast();
    QStringList linhas;
    for (const QByteArray& l : partes) {
        ASSERT_TRUE(l.endsWith('\r'));
        // chopped(1) drops the '\r'. The line is then passed through CodificaTexto before being
        // read as Windows-1252, because the stored lines are not readable as they are.
        linhas << Win1252::Decode(Utilitarios::CodificaTexto(l.chopped(1), 83, 1));
    }
    ASSERT_EQ(linhas.size(), 5);
    const QString razao = QStringLiteral("Operadora Saúde Ltda");
    EXPECT_EQ(linhas[0], QStringLiteral("A3") + kOper + kCnpj + razao + QString(60 - razao.size(), u' ') +
                             QStringLiteral("01012005"));
    // 2 + 6 (operator) + 14 (CNPJ) + 60 (padded name) + 8 (date) = 90.
    EXPECT_EQ(linhas[0].size(), 90);
    // The layout is 2 + 6 + 9 (registration) + 60 (plan) + 20 (contract) + 11 = 108. The last 11
    // are the patr digit 2 followed by 15 beneficiaries padded to ten digits. The offsets 17, 77
    // and 97 used below follow from these widths.
    EXPECT_EQ(linhas[1], QStringLiteral("B3000001123456781") + kPlanoLongo + QStringLiteral("CT-LONGO            ") +
                             QStringLiteral("20000000015"));
    EXPECT_EQ(linhas[2].size(), 108);
    EXPECT_EQ(linhas[2].mid(17, 60), QStringLiteral("Curto") + QString(55, u' '));
    EXPECT_EQ(linhas[2].mid(77, 20), QStringLiteral("A") + QString(19, u' '));
    EXPECT_EQ(linhas[2].mid(97), QStringLiteral("20001234567"));
    EXPECT_EQ(linhas[3].mid(77, 1), QStringLiteral("B"));
    EXPECT_EQ(linhas[3].at(97), u'3');
    EXPECT_EQ(linhas[4], QStringLiteral("Z3000004000003"));

    EXPECT_TRUE(Transmitido("2005-01-01"));
}

TEST_F(GravaSemReajusteTest, StopsWithoutWritingOrMarking)
{
    struct Caso {
        const char* nome;
        QString mensagem;
        std::function<void()> prepara;
    };
    // Each case makes one change to a state that would otherwise write the file. The loop restores
    // the destination, the year and an empty contract table first.
    const std::vector<Caso> casos = {
        {"no folder", QStringLiteral("Informe o diretório para gravação do arquivo!"),
         [this] { gravador_->SetDestino(QString()); }},
        {"no year chosen", QStringLiteral("Não há comunicado gravado neste ano!"), [this] { gravador_->SetData(0); }},
        {"no contracts", QStringLiteral("Comunicado não preenchido!\rO arquivo não foi gerado.!"),
         [this] { Contrato(1, "OUTRO ANO", 2, 5, "2004-01-01"); }},
        {"no beneficiaries", QStringLiteral("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!"),
         [this] {
             // One valid contract next to one with zero beneficiaries still stops the whole file,
             // so a single bad contract is enough.
             Contrato(1, "BOM", 2, 5);
             Contrato(2, "ZERO", 2, 0);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("DELETE FROM TB_SEM_REAJUSTE");
        gravador_->SetDestino(destino_.path());
        Escolhe2005();
        c.prepara();
        ScriptedDialogs caixas;
        caixas.Expect(c.mensagem, mrOk);
        EXPECT_EQ(Grava(), TGravaSemReajuste::TResultado::Interrompido);
        // Exactly one box is shown, with exactly this text, before the stop.
        EXPECT_EQ(caixas.Texts(), QStringList{c.mensagem});
        // An empty folder means neither the .srj nor the .xog was left behind.
        EXPECT_TRUE(QDir(destino_.path()).isEmpty());
        EXPECT_FALSE(Transmitido("2005-01-01"));
    }
}

// The failure names the file and its cause in the user's words, and the year
// stays open.
TEST_F(GravaSemReajusteTest, AFileThatCannotBeWrittenRaisesItsCauseAndLeavesTheYearOpen)
{
    Contrato(1, "CT", 2, 5);
    Escolhe2005();
    // Only EInOutError is caught, so any other exception fails the test. If nothing is thrown, the
    // returned text cannot match the expected message.
    auto falha = [this]() -> QString {
        try {
            Grava();
        } catch (const EInOutError& e) {
            return e.Message();
        }
        return QStringLiteral("no failure");
    };
    // The destination is two levels below a folder that exists, so the file cannot be created at
    // all.
    const QString pasta = destino_.path() + QStringLiteral("/nao/existe");
    gravador_->SetDestino(pasta);
    EXPECT_EQ(falha(), QStringLiteral("Não foi possível criar o arquivo \"") + pasta +
                           QStringLiteral("/S123455_20050101.srj\": o diretório não existe."));
    EXPECT_FALSE(Transmitido("2005-01-01"));
    EXPECT_TRUE(QDir(destino_.path()).isEmpty());

    // Without /dev/full only the second half is skipped; the missing-folder check has already run.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that is always full";
    gravador_->SetDestino(destino_.path());
    // The temporary file's name leads to a device on which every write finds the disk full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Arquivo(".srj")));
    EXPECT_EQ(falha(), QStringLiteral("Erro ao gravar o arquivo \"") + Arquivo(".srj") +
                           QStringLiteral("\": o disco está cheio."));
    EXPECT_FALSE(Transmitido("2005-01-01"));
    // The folder is empty afterwards, so the failed write also removes the link that stood at the
    // temporary name.
    EXPECT_TRUE(QDir(destino_.path()).isEmpty());
}

}  // namespace

namespace {

TEST_F(GravaSemReajusteTest, AFailedCompressionMarksNothing)
{
    Contrato(1, "CT", 2, 5);
    Escolhe2005();
    // A folder in the way of the result file.
    ASSERT_TRUE(QDir(destino_.path()).mkdir(QStringLiteral("S123455_20050101.xog")));
    ScriptedDialogs caixas;
    // The compressor shows its own error box first, answered with Abort. The writer's own message
    // follows it.
    caixas.ExpectAny(mrAbort);
    caixas.Expect(QStringLiteral("O arquivo [ ") + Arquivo(".xog") + QStringLiteral(" ]\rNÃO foi gerado!"), mrOk);
    // NaoGravado is the compression-failure result. It is distinct from Interrompido, which the
    // validation stops return.
    EXPECT_EQ(Grava(), TGravaSemReajuste::TResultado::NaoGravado);
    EXPECT_FALSE(Transmitido("2005-01-01"));
    EXPECT_FALSE(QFile::exists(Arquivo(".srj")));
}

}  // namespace

namespace {

TEST_F(GravaSemReajusteTest, TextTheFileCannotHoldIsRefusedNamingWhereItIs)
{
    // One character is made of two UTF-16 units. The expected message lists it once, as a whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the code page, two UTF-16 units
    const QString cabecalho = QStringLiteral("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!\r\r");
    const QString fora = QStringLiteral(" contém caracteres que não podem ser gravados no arquivo: ");
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"letters of other alphabets in the contract", [this] { Contrato(2, "CT-1Łó-中", 2, 5); },
         cabecalho + "Erro: O campo \"Número do contrato\" do contrato \"CT-1Łó-中\" do plano \"Curto\"" + fora +
             "\"Ł\", \"中\""},
        {"emoji in the plan name",
         [&] {
             Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = ? WHERE SEQ_PLANO = 2", {"Curto " + emoji});
             Contrato(2, "CT", 2, 5);
         },
         cabecalho + "Erro: O campo \"Nome do plano\" do contrato \"CT\" do plano \"Curto " + emoji + "\"" + fora +
             "\"" + emoji + "\""},
        {"plan registration",
         [this] {
             Executa("UPDATE TB_PLANO_REAJUSTE SET NR_REG_PLANO = '99999999Ω' WHERE SEQ_PLANO = 2");
             Contrato(2, "CT", 2, 5);
         },
         cabecalho + "Erro: O campo \"Número de registro do plano\" do contrato \"CT\" do plano \"Curto\"" + fora +
             "\"Ω\""},
        {"operator name, next to a contract without beneficiaries",
         [this] {
             // Only the operator-name error is expected, even though a zero-beneficiary contract
             // is present too.
             Executa("UPDATE TB_OPERADORA SET NM_RAZAO_SOCIAL = 'Operadora Ł' WHERE NR_REGS_OPER = ?", {kOper});
             Contrato(2, "ZERO", 2, 0);
         },
         cabecalho + "Erro: O campo \"Razão social\" da operadora" + fora + "\"Ł\""},
        {"more problems than one box shows",
         [this] {
             // The two-digit zero padding keeps "Ł01"… in the same order as the listed errors. Two
             // contracts more than the limit produce the "... e mais 2 erros." line.
             for (int i = 1; i <= TGravaSemReajuste::MaximoErrosMostrados + 2; ++i)
                 Contrato(2, QStringLiteral("Ł%1").arg(i, 2, 10, QChar(u'0')).toUtf8().constData(), 2, 5);
         },
         [&] {
             QStringList linhas;
             for (int i = 1; i <= TGravaSemReajuste::MaximoErrosMostrados; ++i)
                 linhas << "Erro: O campo \"Número do contrato\" do contrato \"" +
                               QStringLiteral("Ł%1").arg(i, 2, 10, QChar(u'0')) + "\" do plano \"Curto\"" + fora +
                               "\"Ł\"";
             return cabecalho + linhas.join(u'\r') + "\r... e mais 2 erros.";
         }()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every field that any case changes is restored here, and the notice is reopened, so each
        // case sees only its own change.
        Executa("DELETE FROM TB_SEM_REAJUSTE");
        Executa("UPDATE TB_COMUNICADO_SEM_REAJUSTE SET IN_TRANSMITIDO = 0 WHERE DT_INIC_VIGN = '2005-01-01'");
        Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = 'Curto', NR_REG_PLANO = '999999999' WHERE SEQ_PLANO = 2");
        Executa("UPDATE TB_OPERADORA SET NM_RAZAO_SOCIAL = 'Operadora Saúde Ltda' WHERE NR_REGS_OPER = ?", {kOper});
        c.prepara();
        // Reopening the table makes the writer see a renamed operator.
        dm_->tblOper->Close();
        dm_->tblOper->Open();
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
        Escolhe2005();
        ScriptedDialogs caixas;
        caixas.Expect(cabecalho, mrOk);
        EXPECT_EQ(Grava(), TGravaSemReajuste::TResultado::Interrompido);
        EXPECT_EQ(caixas.Texts(), QStringList{c.mensagem});
        EXPECT_TRUE(QDir(destino_.path()).isEmpty());
        EXPECT_FALSE(Transmitido("2005-01-01"));
    }
}

TEST_F(GravaSemReajusteTest, TextsOfTheCodePageAreWrittenAsTyped)
{
    // The en dash and the euro sign lie outside Latin-1 but inside Windows-1252, so they must pass
    // the check and be written. These 11 characters are padded with 9 spaces to fill the
    // 20-character contract field.
    Contrato(2, "Ação – 10 €", 2, 5);
    Escolhe2005();
    {
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("foi gerado com sucesso!"), mrOk);
        Grava();
    }
    const QByteArray dados = Descomprime(Arquivo(".xog")).dados;
    const QList<QByteArray> partes = dados.split('\n');
    ASSERT_GE(partes.size(), 2);
    const QString b3 = Win1252::Decode(Utilitarios::CodificaTexto(partes[1].chopped(1), 83, 1));
    EXPECT_EQ(b3.mid(77, 20), QStringLiteral("Ação – 10 €") + QString(9, u' '));
    EXPECT_TRUE(Transmitido("2005-01-01"));
}

// ---- the window ------------------------------------------------------------------

class frmGravaSemReajusteTest : public SemReajusteBase {
protected:
    void SetUp() override
    {
        SemReajusteBase::SetUp();
        frm_ = std::make_unique<TfrmGravaSemReajuste>();
        frm_->SetDiretorioExecutavel(destino_.path() + QStringLiteral("/"));
        frm_->show();
        frm_->activateWindow();
        // The window must be active so that the key clicks reach the widget that has focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm_.get()));
    }
    void TearDown() override
    {
        frm_.reset();
        SemReajusteBase::TearDown();
    }
    // The year is chosen from the keyboard, which shows the write button.
    void Escolhe2005() const
    {
        frm_->dblcbxData->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(frm_->dblcbxData->currentText(), QStringLiteral("2005"));
        ASSERT_TRUE(frm_->btnCria->isVisible());
    }

    std::unique_ptr<TfrmGravaSemReajuste> frm_;
};

TEST_F(frmGravaSemReajusteTest, ListsOnlyTheOperatorsOpenYearsAndStartsAtTheProgramFolder)
{
    // 2004 is left out because it was already transmitted, and 2006 because it belongs to the
    // other operator.
    EXPECT_EQ(frm_->dblcbxData->count(), 1);
    EXPECT_EQ(frm_->dblcbxData->itemText(0), QStringLiteral("2005"));
    EXPECT_EQ(frm_->diredDestino->text(), destino_.path());
    EXPECT_FALSE(frm_->btnCria->isVisible());
    Escolhe2005();
}

TEST_F(frmGravaSemReajusteTest, TheWrittenYearLeavesTheListAndHidesTheWriteButton)
{
    Contrato(1, "CT", 2, 5);
    Escolhe2005();
    ScriptedDialogs caixas;
    caixas.Expect(QStringLiteral("foi gerado com sucesso!"), mrOk);
    QTest::mouseClick(frm_->btnCria, Qt::LeftButton);
    // Pending 0 means the expected success box was actually shown.
    EXPECT_EQ(caixas.Pending(), 0u);
    EXPECT_TRUE(QFile::exists(Arquivo(".xog")));
    EXPECT_TRUE(Transmitido("2005-01-01"));
    // After a success the transmitted year is removed from the list. With nothing left, the write
    // button is hidden.
    EXPECT_EQ(frm_->dblcbxData->count(), 0);
    EXPECT_FALSE(frm_->btnCria->isVisible());
}

TEST_F(frmGravaSemReajusteTest, WriteButtonRefusesWhatTheFileCannotHoldAndWritesNothing)
{
    Contrato(1, "CT-7 Ł", 2, 5);
    Escolhe2005();

    ScriptedDialogs caixas;
    caixas.Expect(QStringLiteral("Foram encontrados erros de Validação!"), mrOk);
    QTest::mouseClick(frm_->btnCria, Qt::LeftButton);
    EXPECT_EQ(caixas.Texts(),
              QStringList{"Foram encontrados erros de Validação!\rO arquivo não foi gerado.!\r\rErro: O campo \"Número do "
                          "contrato\" do contrato \"CT-7 Ł\" do plano \"" +
                          kPlanoLongo + "\" contém caracteres que não podem ser gravados no arquivo: \"Ł\""});
    EXPECT_TRUE(QDir(destino_.path()).isEmpty());
    EXPECT_FALSE(Transmitido("2005-01-01"));
    EXPECT_EQ(frm_->dblcbxData->count(), 1) << "the year stays to be written";
    EXPECT_TRUE(frm_->btnCria->isVisible());
}

}  // namespace
