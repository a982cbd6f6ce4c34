// The submission window over a stored database: which dates and sequences it
// offers, the controls of each mode, the pending protocol stored when the
// transmission mode is chosen, and what it does after each outcome of its
// write button.
#include "submission/frmGravaReajuste.h"

#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "grid/ExtGrid.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "submission/GravaReajuste.h"
#include "submission/Gzip.h"
#include "submission/uJQT.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/LinhaValida.h"
#include "tests/support/GzipLido.h"
#include "tests/support/app/TempDatabase.h"
#include "tests/support/DiscoCheio.h"
#include "tests/support/MemoriaProcesso.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include <malloc.h>
#include <optional>
#include <functional>
#include <memory>

namespace {

const QString kOper = QStringLiteral("000019");
const QString kProtocolo = QStringLiteral("EnvioJQT.KVD");

// A row that passes every check, of this file's operator.
QVariantMap LinhaValida()
{
    return kvd_teste::LinhaValida(kOper);
}

// Stands for the transmitter's protocol reader: hands over the protocol of
// one communication and removes the file when told.
class LeitorFalso : public ILeitorProtocolo {
public:
    explicit LeitorFalso(QString arquivo) : arquivo_(std::move(arquivo)) {}
    void LeProtocolo(const QString&) override { ++leituras; }
    QString operadora() const override { return kOper; }
    TDateTime DataComunicadoProtocolo() const override { return EncodeDate(2004, 1, 31); }
    int SequenciaComunicadoProtocolo() const override { return 1; }
    QString NumeroProtocolo() const override { return QStringLiteral("2004000555"); }
    void ApagaProtocolo(const QString&) override { QFile::remove(arquivo_); }
    int leituras = 0;

private:
    QString arquivo_;
};

class frmGravaReajusteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(raiz_.isValid());
        ReiniciaEstadoPrograma();
        VersaoSistema = QStringLiteral("3.1.5");
        OrdemReajustes = 1;
        ValidacaoPeloMenu = true;

        // A transmitter installed where the machine setting says, with its
        // protocol folder.
        const QString jqtDir = raiz_.filePath(QStringLiteral("JQT"));
        ASSERT_TRUE(QDir().mkpath(jqtDir + QStringLiteral("/Protocolos")));
        QFile exe(jqtDir + QStringLiteral("/jqt"));
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.close();
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, raiz_.filePath(QStringLiteral("etc")));
        QSettings ajustes(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("XOG"), QStringLiteral("JQT"));
        ajustes.setValue(QStringLiteral("PATH"), exe.fileName());
        ajustes.sync();
        protocolo_ = jqtDir + QStringLiteral("/Protocolos/") + kProtocolo;
        ASSERT_TRUE(QDir().mkpath(raiz_.filePath(QStringLiteral("destino"))));

        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
        Executa("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, ?, ?)",
                {kOper, "Operadora Saúde Ltda", "11222333000181"});
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, ?, 'Plano Registrado', '123456781')",
                {kOper});
        dm_->tblOper->Open();
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));

        grade_.SetColCount(5);
        grade_.SetRowCount(2);
        grade_.SetFixedRows(1);
    }
    void TearDown() override
    {
        janela_.reset();
        dm_->SetLeitorProtocolo(nullptr);
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    void Executa(const QString& sql, const QVariantList& valores = {}) const { dm_->adoconKWS->Execute(sql, valores); }
    QVariant Valor(const QString& sql) const { return db_.Scalar(sql); }
    void Comunicado(const char* data, int seq, int transmitido = 0, const char* versao = "3.1.5",
                    const QString& oper = kOper) const
    {
        Executa("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD, IN_TRANSMITIDO) "
                "VALUES (?, ?, ?, ?, ?)",
                {oper, data, seq, versao, transmitido});
    }
    void Reajuste(int seq, const QVariantMap& mudancas = {}) const
    {
        QVariantMap linha = LinhaValida();
        linha["SEQ_COMUNICADO"] = seq;
        for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
            linha[it.key()] = it.value();
        QStringList colunas, marcas;
        QVariantList valores;
        for (auto it = linha.begin(); it != linha.end(); ++it) {
            colunas << it.key();
            marcas << "?";
            valores << it.value();
        }
        Executa("INSERT INTO TB_REAJUSTE (" + colunas.join(',') + ") VALUES (" + marcas.join(',') + ")", valores);
    }

    // The window as the main window opens it: created, shown (its first
    // activation run by hand, as the offscreen platform need not activate it).
    TfrmGravaReajuste& Abre()
    {
        janela_ = std::make_unique<TfrmGravaReajuste>(&grade_);
        janela_->SetDiretorioExecutavel(raiz_.filePath(QStringLiteral("exe")) + QStringLiteral("/"));
        janela_->show();
        janela_->FormActivate(janela_.get());
        return *janela_;
    }
    // With the window active: the manual mode chosen with the mouse (on the
    // button's circle: the rest of its width does not take clicks) and the
    // destination folder typed.
    void EscolheManual(TfrmGravaReajuste& w, const QString& destino)
    {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(Modo(1), Qt::LeftButton, {}, QPoint(8, Modo(1)->height() / 2));
        ASSERT_EQ(w.Modo(), 1);
        w.diredDestino->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), destino);
        ASSERT_EQ(w.diredDestino->text(), destino);
    }
    QStringList Itens(const QComboBox* c) const
    {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }
    // Picks a date as the user does, through the list's close-up.
    void EscolheData(int indice) const
    {
        janela_->dblcbxData->setCurrentIndex(indice);
        emit janela_->dblcbxData->activated(indice);
    }
    QRadioButton* Modo(int i) const
    {
        return janela_->findChild<QRadioButton*>(QStringLiteral("rgTipoTransmissao%1").arg(i));
    }
    bool Gravar() const { return janela_->btnCria->isVisibleTo(janela_.get()); }

    QTemporaryDir raiz_;
    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
    TExtStringGrid grade_;
    std::unique_ptr<TfrmGravaReajuste> janela_;
    QString protocolo_;
};

}  // namespace

TEST_F(frmGravaReajusteTest, ControlsAndTheModeTheyShow)
{
    TfrmGravaReajuste& w = Abre();
    EXPECT_EQ(w.Caption(), "Gravar Arquivo de Comunicado de Reajuste");
    EXPECT_EQ(w.rgTipoTransmissao->title(), " Modo de Envio à XOG ");
    EXPECT_EQ(Modo(0)->text(), "Internet (JQT)");
    EXPECT_EQ(Modo(1)->text(), "Manual");
    EXPECT_EQ(w.Label2->text(), "Data do Comunicado");
    EXPECT_EQ(w.Label5->text(), "Comunicado Nº");
    EXPECT_EQ(w.diredDestino->DialogText(), "Diretório Destino");
    EXPECT_EQ(w.edSenha->echoMode(), QLineEdit::Password);
    for (const char* nome : {"rgTipoTransmissao", "dblcbxData", "cbSequencia", "lbDiretorioDestino", "diredDestino",
                             "lbSenha", "edSenha", "btnCria", "btnCancela", "dbmmJustTec", "Memo1", "gzReajuste",
                             "Crc321", "JQT1"})
        EXPECT_NE(w.findChild<QObject*>(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_EQ(VersaoComunicado, "3.1.5");
    EXPECT_EQ(w.VersaoSistemaTabela(), Valor("SELECT DE_VERSAO_SISTEMA FROM TA_SISTEMA").toString());
    EXPECT_EQ(w.VersaoBancoTabela(), Valor("SELECT DE_VERSAO_BANCO FROM TA_SISTEMA").toString());

    // Transmission at start: the password stands where the directory would.
    EXPECT_EQ(w.Modo(), 0);
    EXPECT_TRUE(w.edSenha->isVisible() && w.lbSenha->isVisible());
    EXPECT_FALSE(w.diredDestino->isVisible() || w.lbDiretorioDestino->isVisible());
    Modo(1)->click();
    EXPECT_EQ(w.Modo(), 1);
    EXPECT_FALSE(w.edSenha->isVisible() || w.lbSenha->isVisible());
    EXPECT_TRUE(w.diredDestino->isVisible() && w.lbDiretorioDestino->isVisible());
    Modo(0)->click();
    EXPECT_EQ(w.Modo(), 0);
    EXPECT_TRUE(w.edSenha->isVisible());

    // Cancel closes with its result.
    w.btnCancela->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(frmGravaReajusteTest, OffersOnlyUntransmittedDatesOfTheCurrentLayout)
{
    Comunicado("2004-01-31", 1);
    Comunicado("2004-01-31", 2, 1);
    Comunicado("2004-01-31", 3);
    Comunicado("2004-03-31", 1);
    Comunicado("2004-06-30", 1, 1);             // all transmitted
    Comunicado("2003-12-31", 1, 0, "2.0.0");    // older layout
    Comunicado("2005-01-31", 1, 0, "3.1.5", "000027");  // another operator
    TfrmGravaReajuste& w = Abre();

    ASSERT_EQ(w.dblcbxData->count(), 2);
    EXPECT_EQ(w.dblcbxData->itemData(0).toDouble(), EncodeDate(2004, 1, 31));
    EXPECT_EQ(w.dblcbxData->itemData(1).toDouble(), EncodeDate(2004, 3, 31));
    EXPECT_EQ(w.KeyValue(), EncodeDate(2004, 1, 31));
    EXPECT_EQ(Itens(w.cbSequencia), (QStringList{"      1", "      3"}));
    EXPECT_EQ(w.cbSequencia->currentText(), "      3");
    EXPECT_TRUE(Gravar());
    EXPECT_EQ(w.diredDestino->text(), raiz_.filePath(QStringLiteral("exe")));

    // A date whose communications were transmitted meanwhile: no sequence, no
    // write button; back on a date with sequences, the button returns.
    Executa("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 1 WHERE DT_INIC_VIGN = '2004-03-31'");
    EscolheData(1);
    EXPECT_EQ(w.cbSequencia->count(), 0);
    EXPECT_FALSE(Gravar());
    EscolheData(0);
    EXPECT_EQ(Itens(w.cbSequencia), (QStringList{"      1", "      3"}));
    EXPECT_EQ(w.cbSequencia->currentIndex(), 1);
    EXPECT_TRUE(Gravar());

    // Each activation puts the executable's folder back in the destination.
    w.diredDestino->SetText(raiz_.filePath(QStringLiteral("destino")));
    w.FormActivate(&w);
    EXPECT_EQ(w.diredDestino->text(), raiz_.filePath(QStringLiteral("exe")));
}

TEST_F(frmGravaReajusteTest, OperatorWithoutPendingCommunicationsGetsEmptyLists)
{
    Comunicado("2004-01-31", 1, 1);
    TfrmGravaReajuste& w = Abre();
    EXPECT_EQ(w.dblcbxData->count(), 0);
    EXPECT_EQ(w.cbSequencia->count(), 0);
    EXPECT_FALSE(Gravar());
}

TEST_F(frmGravaReajusteTest, ChoosingTransmissionStoresAPendingProtocol)
{
    Comunicado("2004-01-31", 1);
    LeitorFalso leitor(protocolo_);
    dm_->SetLeitorProtocolo(&leitor);
    TfrmGravaReajuste& w = Abre();
    Modo(1)->click();

    // Nothing pending: nothing read.
    Modo(0)->click();
    EXPECT_EQ(leitor.leituras, 0);

    Modo(1)->click();
    QFile arquivo(protocolo_);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    Modo(0)->click();
    EXPECT_EQ(leitor.leituras, 1);
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 1);
    EXPECT_EQ(Valor("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").toString(), "2004000555");
    EXPECT_FALSE(QFile::exists(protocolo_));

    // The communication leaves the lists at the next rebuild.
    EXPECT_EQ(w.dblcbxData->count(), 1);
    w.FormActivate(&w);
    EXPECT_EQ(w.dblcbxData->count(), 0);
    EXPECT_FALSE(Gravar());
}

TEST_F(frmGravaReajusteTest, TransmissionWithoutPasswordFocusesIt)
{
    Comunicado("2004-01-31", 1);
    Reajuste(1);
    TfrmGravaReajuste& w = Abre();
    w.edSenha->setText(QStringLiteral("   "));
    ScriptedDialogs caixas;
    caixas.Expect("Senha não informada", IDOK);
    w.btnCria->click();
    EXPECT_EQ(caixas.Texts(), QStringList{"Senha não informada"});
    EXPECT_EQ(w.focusWidget(), w.edSenha);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}

TEST_F(frmGravaReajusteTest, ManualWriteRebuildsTheLists)
{
    Comunicado("2004-01-31", 1);
    Comunicado("2004-01-31", 2);
    Reajuste(1);
    Reajuste(2);
    TfrmGravaReajuste& w = Abre();
    Modo(1)->click();
    const QString destino = raiz_.filePath(QStringLiteral("destino"));
    w.diredDestino->SetText(destino);
    ASSERT_EQ(w.cbSequencia->currentText(), "      2");

    ScriptedDialogs caixas;
    caixas.Expect("foi gerado com sucesso!", IDOK);
    w.btnCria->click();
    EXPECT_TRUE(QFile::exists(destino + QStringLiteral("/C000019_20040131_002.kvd")));
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 2").toInt(), 1);
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1").toInt(), 0);

    // The written communication left the lists; the other one is offered.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Itens(w.cbSequencia), QStringList{"      1"});
    EXPECT_EQ(w.KeyValue(), EncodeDate(2004, 1, 31));
    EXPECT_TRUE(Gravar());
    EXPECT_EQ(w.diredDestino->text(), raiz_.filePath(QStringLiteral("exe")));
    EXPECT_EQ(w.Modo(), 1);

    // The last one written empties them.
    w.diredDestino->SetText(destino);
    caixas.Expect("foi gerado com sucesso!", IDOK);
    w.btnCria->click();
    EXPECT_EQ(w.dblcbxData->count(), 0);
    EXPECT_EQ(w.cbSequencia->count(), 0);
    EXPECT_FALSE(Gravar());
}

TEST_F(frmGravaReajusteTest, FailedChecksCloseTheWindowWithTheirRowsOnTheGrid)
{
    Comunicado("2004-01-31", 1);
    Reajuste(1);
    Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = '  '");
    TfrmGravaReajuste& w = Abre();
    Modo(1)->click();
    w.diredDestino->SetText(raiz_.filePath(QStringLiteral("destino")));

    ScriptedDialogs caixas;
    caixas.Expect("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!", IDOK);
    w.btnCria->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ErrosNaGravacao);
    EXPECT_TRUE(ErrosGravacaoNaGrade);
    EXPECT_FALSE(ValidacaoPeloMenu);
    EXPECT_EQ(DataGravacao, EncodeDate(2004, 1, 31));
    EXPECT_EQ(SequenciaGravacao, 1);
    QStringList mensagens;
    for (int l = 1; l < grade_.RowCount(); ++l)
        mensagens << grade_.Cells(4, l);
    EXPECT_TRUE(mensagens.contains("Erro: Nome do plano não informado")) << mensagens.join('|').toStdString();
    EXPECT_TRUE(QDir(raiz_.filePath(QStringLiteral("destino"))).isEmpty());
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}

namespace {

// Answers the boxes as told and notes what the destination folder holds
// while each one is up.
class CaixasVendoDestino : public ScriptedDialogs {
public:
    explicit CaixasVendoDestino(QString destino) : destino_(std::move(destino)) {}
    int Answer(const DialogRequest& request) override
    {
        noDestino << QDir(destino_).entryList(QDir::Files | QDir::Hidden | QDir::System).join(u' ');
        return ScriptedDialogs::Answer(request);
    }
    QStringList noDestino;

private:
    QString destino_;
};

}  // namespace

// The checks come before the file: a communication they refuse leaves nothing
// in the destination, not even while the user reads the refusal, and a folder
// that does not exist does not hide the refusal behind a file error.
TEST_F(frmGravaReajusteTest, RefusedCommunicationIsToldBeforeAnyFileIsCreated)
{
    Comunicado("2004-01-31", 1);
    Reajuste(1);
    Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = '  '");
    const QString existente = raiz_.filePath(QStringLiteral("destino"));
    const QString inexistente = raiz_.filePath(QStringLiteral("nao-existe"));
    for (const QString& destino : {existente, inexistente}) {
        SCOPED_TRACE(destino.toStdString());
        grade_.SetRowCount(2);
        grade_.ClearRows(1, 1);
        TfrmGravaReajuste& w = Abre();
        ASSERT_NO_FATAL_FAILURE(EscolheManual(w, destino));

        CaixasVendoDestino caixas(destino);
        caixas.Expect("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!", IDOK);
        QTest::mouseClick(w.btnCria, Qt::LeftButton);

        EXPECT_EQ(caixas.Texts().join(u'|').toStdString(),
                  "Foram encontrados erros de Validação!\rO arquivo não foi gerado.!");
        EXPECT_EQ(caixas.noDestino.join(u'|').toStdString(), "") << "what stood in the destination during the box";
        EXPECT_EQ(caixas.noDestino.size(), 1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(grade_.Cells(4, 1), "Erro: Nome do plano não informado");
        EXPECT_TRUE(ErrosGravacaoNaGrade);
        EXPECT_TRUE(QDir(existente).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(inexistente));
        EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
    }
}

// A communication that passes still meets the missing folder, after its
// checks: the user is told why nothing was written.
TEST_F(frmGravaReajusteTest, MissingFolderIsToldAfterTheChecksPass)
{
    Comunicado("2004-01-31", 1);
    Reajuste(1);
    TfrmGravaReajuste& w = Abre();
    const QString destino = raiz_.filePath(QStringLiteral("nao-existe"));
    ASSERT_NO_FATAL_FAILURE(EscolheManual(w, destino));

    ScriptedDialogs caixas;
    caixas.Expect("Não foi possível criar o arquivo \"" + destino + "/C000019_20040131_001.rst\": o diretório não existe.",
                  IDOK);
    QTest::mouseClick(w.btnCria, Qt::LeftButton);
    EXPECT_EQ(caixas.Pending(), 0U);
    EXPECT_EQ(grade_.Cells(4, 1), "");
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}

// The checks before the write and the write itself read the items as they
// walk the rows instead of holding the communication's (tens of bytes per
// item, hundreds of megabytes for the largest operators); when the write
// button is back, written or refused, what the run took has gone back to the
// system.
TEST_F(frmGravaReajusteTest, WriteHoldsLittleMemoryAndGivesItBack)
{
    if (kMemoriaSanitizada)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
    constexpr int kContratos = 10000;
    struct Caso {
        const char* nome;
        bool planoSemNome;
        const char* caixa;
        bool gravado;
    };
    const Caso casos[] = {
        {"written", false, "foi gerado com sucesso!", true},
        {"refused by its checks", true, "Foram encontrados erros de Validação!", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Executa("DELETE FROM TB_ITEM_DESP_REAJUSTE");
        Executa("DELETE FROM TB_REAJUSTE");
        Executa("DELETE FROM TB_COMUNICADO");
        Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = ?", {caso.planoSemNome ? "  " : "Plano Registrado"});
        Comunicado("2004-01-31", 1);
        Reajuste(1, {{"LG_INT_FRANQ_COPART", "S"}, {"PC_REAJ_COPART_FRANQ", 15}});
        const QStringList colunas = LinhaValida().keys();
        QStringList valores = colunas;
        valores.replaceInStrings(QRegularExpression("^SEQ_REAJUSTE$"), "n.i");
        valores.replaceInStrings(QRegularExpression("^NR_CONTRATO$"), "'CT-' || n.i");
        Executa("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                QString::number(kContratos) + ") INSERT INTO TB_REAJUSTE (" + colunas.join(',') + ") SELECT " +
                valores.join(',') + " FROM TB_REAJUSTE, n WHERE SEQ_REAJUSTE = 1");
        Executa("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                "SELECT R.NR_REGS_OPER, R.DT_INIC_VIGN, R.SEQ_COMUNICADO, R.SEQ_PLANO, R.SEQ_REAJUSTE, "
                "T.CD_ITEM_DESP_ASST, 10 + T.NR_ORDE_ITEM, 12 + T.NR_ORDE_ITEM, 0, 0, "
                "'Observação do item ' || T.CD_ITEM_DESP_ASST || ' no contrato ' || R.NR_CONTRATO "
                "FROM TB_REAJUSTE R, RL_TIPO_OPER_ITEM_DESP_ASST T WHERE T.CD_QUADRO = '3'");
        ASSERT_EQ(Valor("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE").toInt(), 15 * kContratos);

        TfrmGravaReajuste& w = Abre();
        const QString destino = raiz_.filePath(QStringLiteral("destino"));
        EscolheManual(w, destino);
        ScriptedDialogs caixas;
        caixas.Expect(caso.caixa, IDOK);
        malloc_trim(0);
        const bool mede = ReiniciaPico();
        const qint64 antes = StatusKb("VmRSS");
        QTest::mouseClick(w.btnCria, Qt::LeftButton);
        const qint64 pico = StatusKb("VmHWM");
        const qint64 depois = StatusKb("VmRSS");
        EXPECT_EQ(QFile::remove(destino + QStringLiteral("/C000019_20040131_001.kvd")), caso.gravado);
        janela_.reset();
        // The items are read as the rows are walked, not held for the whole
        // communication (about 35 MB here when they were), and what the run
        // took goes back.
        if (mede && antes > 0 && pico > 0) {
            EXPECT_LT(pico - antes, 16 * 1024) << antes << " kB before, peak " << pico << " kB";
            EXPECT_LT(depois - antes, 8 * 1024) << antes << " kB before, " << depois << " kB after";
        }
    }
}

TEST_F(frmGravaReajusteTest, ModalRunEndsWithCancelAfterFailedChecks)
{
    Comunicado("2004-01-31", 1);
    Reajuste(1);
    Executa("UPDATE TB_OPERADORA SET CD_CNPJ_OPER = '11111111111111'");
    dm_->tblOper->Close();
    dm_->tblOper->Open();
    janela_ = std::make_unique<TfrmGravaReajuste>(&grade_);
    TfrmGravaReajuste& w = *janela_;
    ScriptedDialogs caixas;
    caixas.Expect("Foram encontrados erros de Validação!", IDOK);
    QTimer::singleShot(0, &w, [&w] {
        w.FormActivate(&w);
        w.findChild<QRadioButton*>(QStringLiteral("rgTipoTransmissao1"))->click();
        w.btnCria->click();
    });
    EXPECT_EQ(w.ShowModal(), mrCancel);
    EXPECT_EQ(grade_.Cells(4, 1), "Erro: CNPJ inválido");
}

TEST_F(frmGravaReajusteTest, WriteButtonRefusesWhatTheFileCannotHoldAndWritesNothing)
{
    Comunicado("2004-01-31", 1);
    // 100,000 characters would need a C3 line numbered 1000.
    Reajuste(1, {{"TX_JUST_TECN", QString(100000, u'J')}, {"NR_CONTRATO", "CT-7 Ł"}});
    TfrmGravaReajuste& w = Abre();
    const QString destino = raiz_.filePath(QStringLiteral("destino"));
    ASSERT_NO_FATAL_FAILURE(EscolheManual(w, destino));

    ScriptedDialogs caixas;
    caixas.Expect("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!", IDOK);
    QTest::mouseClick(w.btnCria, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    QStringList mensagens;
    for (int l = 1; l < grade_.RowCount(); ++l) {
        mensagens << grade_.Cells(4, l);
        EXPECT_EQ(grade_.Cells(3, l), "CT-7 Ł") << "the row names its contract";
    }
    EXPECT_EQ(mensagens, (QStringList{"Erro: O campo \"Número do contrato\" contém caracteres que não podem ser "
                                      "gravados no arquivo: \"Ł\"",
                                      "Erro: A justificativa técnica ocupa 1000 linhas no arquivo; o máximo é 999."}));
    EXPECT_TRUE(QDir(destino).isEmpty());
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}

namespace {

// The lines of a manual-mode file: un-gzipped, each one unscrambled.
QList<QByteArray> LinhasDoArquivo(const QString& nome)
{
    const TGzLido gz = DescomprimeArquivoGzip(nome);
    if (!gz.ok)
        return {};
    const QByteArray& texto = gz.dados;
    QList<QByteArray> linhas = texto.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QByteArray& l : linhas) {
        if (l.endsWith('\r'))
            l.chop(1);
        for (char& c : l)
            c = char((uchar(c) + 14) & 0xFF);
    }
    return linhas;
}

// Answers the boxes as told, after lifting the file-size limit that stood for
// a full disk while the file was compressed.
class CaixasComDiscoLiberado : public ScriptedDialogs {
public:
    std::function<void()> Libera;
    int Answer(const DialogRequest& request) override
    {
        if (Libera)
            Libera();
        return ScriptedDialogs::Answer(request);
    }
};

}  // namespace

// The disk fills while the compressed file is written, when its last bytes are
// flushed: the user is told that the file was not generated, and the
// communication stays offered for another try.
TEST_F(frmGravaReajusteTest, DiskFullWhileCompressingIsNotReportedAsSuccess)
{
    Comunicado("2004-01-31", 1);
    Reajuste(1);
    TfrmGravaReajuste& w = Abre();
    const QString destino = raiz_.filePath(QStringLiteral("destino"));
    ASSERT_NO_FATAL_FAILURE(EscolheManual(w, destino));

    std::optional<TDiscoCheio> disco;
    bool limitado = false;
    auto libera = [&] { disco.reset(); };
    // The text file is written in full; the disk is full from the moment
    // the compression starts.
    w.gzReajuste->SetProgressStep(100);
    w.gzReajuste->OnProgress = [&](QObject*) {
        if (disco || w.gzReajuste->Progress() != 0)
            return;
        disco.emplace(16);
        limitado = disco->Ativo();
    };

    CaixasComDiscoLiberado caixas;
    caixas.Libera = libera;
    caixas.Expect("O arquivo [ " + destino + "/C000019_20040131_001.kvd ]\rNÃO foi gerado!", IDOK);
    QTest::mouseClick(w.btnCria, Qt::LeftButton);
    libera();

    EXPECT_TRUE(limitado) << "the disk never filled";
    EXPECT_EQ(caixas.Texts().size(), 1) << caixas.Texts().join('|').toStdString();
    EXPECT_TRUE(QDir(destino).isEmpty()) << QDir(destino).entryList().join(' ').toStdString();
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
    EXPECT_EQ(Itens(w.cbSequencia), QStringList{"      1"});
}

// A second click on the write button that arrives while the first write still
// runs (the checks let the window repaint between rows) is ignored: one file,
// one message, and the run in progress keeps its choices.
TEST_F(frmGravaReajusteTest, ClickWhileWritingIsIgnored)
{
    Comunicado("2004-01-31", 1);
    Comunicado("2004-01-31", 2);
    for (int seq : {1, 2})
        for (int r = 1; r <= 3; ++r)
            Reajuste(seq, {{"SEQ_REAJUSTE", r}, {"NR_CONTRATO", QStringLiteral("CT-%1").arg(r)}});
    TfrmGravaReajuste& w = Abre();
    const QString destino = raiz_.filePath(QStringLiteral("destino"));
    ASSERT_NO_FATAL_FAILURE(EscolheManual(w, destino));
    ASSERT_EQ(w.cbSequencia->currentText().trimmed(), "2");

    // The user picks the other sequence and clicks again while the first
    // write is in its checks.
    bool segundo = false;
    QTimer::singleShot(0, &w, [&] {
        segundo = true;
        w.cbSequencia->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::mouseClick(w.btnCria, Qt::LeftButton);
    });
    ScriptedDialogs caixas;
    caixas.Expect("C000019_20040131_002.kvd ]\rfoi gerado com sucesso!", IDOK);
    QTest::mouseClick(w.btnCria, Qt::LeftButton);
    ASSERT_TRUE(segundo) << "the second click came after the run";

    EXPECT_EQ(caixas.Texts().size(), 1) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(QDir(destino).entryList(QDir::Files), QStringList{"C000019_20040131_002.kvd"});
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 2").toInt(), 1);
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1").toInt(), 0);
    // The header names the sequence that was written, and the three rows follow.
    const QList<QByteArray> linhas = LinhasDoArquivo(destino + QStringLiteral("/C000019_20040131_002.kvd"));
    ASSERT_EQ(linhas.size(), 8);
    EXPECT_EQ(linhas[0].mid(90, 3), "002");
    EXPECT_EQ(linhas[7], "C9000000080000030000030000000");
}

// Choosing the transmission mode while a manual write runs does not store a
// pending protocol under it: the stored protocol's look-up would take the
// place of the communication being written, which then would not be marked.
TEST_F(frmGravaReajusteTest, ModeChosenWhileWritingLeavesTheRunItsCommunication)
{
    Comunicado("2004-01-31", 1);
    Comunicado("2004-01-31", 2);
    for (int seq : {1, 2})
        for (int r = 1; r <= 3; ++r)
            Reajuste(seq, {{"SEQ_REAJUSTE", r}, {"NR_CONTRATO", QStringLiteral("CT-%1").arg(r)}});
    LeitorFalso leitor(protocolo_);
    dm_->SetLeitorProtocolo(&leitor);
    TfrmGravaReajuste& w = Abre();
    const QString destino = raiz_.filePath(QStringLiteral("destino"));
    ASSERT_NO_FATAL_FAILURE(EscolheManual(w, destino));
    ASSERT_EQ(w.cbSequencia->currentText().trimmed(), "2");
    // The protocol of the first communication waits in the transmitter's folder.
    QFile pendente(protocolo_);
    ASSERT_TRUE(pendente.open(QIODevice::WriteOnly));
    pendente.close();

    bool clicado = false;
    QTimer::singleShot(0, &w, [&] {
        clicado = true;
        QTest::mouseClick(Modo(0), Qt::LeftButton, {}, QPoint(8, Modo(0)->height() / 2));
    });
    ScriptedDialogs caixas;
    caixas.Expect("C000019_20040131_002.kvd ]\rfoi gerado com sucesso!", IDOK);
    QTest::mouseClick(w.btnCria, Qt::LeftButton);
    ASSERT_TRUE(clicado) << "the click came after the run";

    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 2").toInt(), 1);
    EXPECT_TRUE(QFile::exists(destino + QStringLiteral("/C000019_20040131_002.kvd")));
    // The pending protocol is stored on the next choice of the mode.
    EXPECT_EQ(w.Modo(), 0);
    QTest::mouseClick(Modo(1), Qt::LeftButton, {}, QPoint(8, Modo(1)->height() / 2));
    QTest::mouseClick(Modo(0), Qt::LeftButton, {}, QPoint(8, Modo(0)->height() / 2));
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1").toInt(), 1);
    EXPECT_EQ(Valor("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1").toString(),
              "2004000555");
    EXPECT_FALSE(QFile::exists(protocolo_));
}

TEST_F(frmGravaReajusteTest, SentFileWhoseReceiptCannotBeReadIsMarkedSentAndTheReceiptKept)
{
    Comunicado("2004-01-31", 1);
    Reajuste(1);
    // The fake transmitter where the machine setting points: it reports
    // success and leaves a receipt with content after its root element.
    const QString jqtDir = raiz_.filePath(QStringLiteral("JQT"));
    const QString exe = jqtDir + QStringLiteral("/jqt");
    ASSERT_TRUE(QFile::remove(exe));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVD_TEST_BINARY_DIR "/fake_jqt"), exe)) << "build fake_jqt";
    QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray recibo = "<protocolo><protocoloTX>#2004000999##</protocoloTX></protocolo><fim/>";
    const QString modelo = raiz_.filePath(QStringLiteral("recibo.xml"));
    {
        QFile f(modelo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(recibo);
    }
    {
        QSettings cfg(jqtDir + QStringLiteral("/fake_jqt.ini"), QSettings::IniFormat);
        cfg.setValue(QStringLiteral("xml"), modelo);
    }
    ASSERT_TRUE(QDir().mkpath(raiz_.filePath(QStringLiteral("tmp"))));
    // The transmission copy is written in the destination: the executable's folder.
    ASSERT_TRUE(QDir().mkpath(raiz_.filePath(QStringLiteral("exe"))));
    const QByteArray tmpAntes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(raiz_.filePath(QStringLiteral("tmp"))));
    TJQT jqt;
    dm_->SetLeitorProtocolo(&jqt);

    TfrmGravaReajuste& w = Abre();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.Modo(), 0);
    w.edSenha->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("segredo"));
    ASSERT_TRUE(Gravar());
    {
        ScriptedDialogs caixas;
        caixas.Expect("Transmissão realizada com sucesso.", IDOK);
        caixas.Expect("o protocolo não pôde ser registrado", IDOK);
        QTest::mouseClick(w.btnCria, Qt::LeftButton);
        ASSERT_EQ(caixas.Shown().size(), 2u);
        EXPECT_TRUE(caixas.Texts()[1].contains(QStringLiteral(".recusado"))) << caixas.Texts()[1].toStdString();
    }
    if (tmpAntes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpAntes);

    // Sent once: marked, without a number, dated today.
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 1);
    EXPECT_TRUE(Valor("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").isNull());
    EXPECT_EQ(Valor("SELECT DT_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").toDouble(), Date());
    // The receipt kept under another name, so it is not read again as pending.
    const QStringList guardados = QDir(jqtDir + QStringLiteral("/Protocolos")).entryList(QDir::Files);
    ASSERT_EQ(guardados.size(), 1) << guardados.join(u' ').toStdString();
    EXPECT_TRUE(guardados[0].startsWith(kProtocolo) && guardados[0].endsWith(QStringLiteral(".recusado")));
    QFile guardado(jqtDir + QStringLiteral("/Protocolos/") + guardados[0]);
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(guardado.readAll(), recibo);
    // The communication is no longer offered.
    EXPECT_EQ(w.dblcbxData->count(), 0);
    EXPECT_FALSE(Gravar());
}
