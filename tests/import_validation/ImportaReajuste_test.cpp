// The import window on a temporary database: files written as the agency's
// fixed-width layout, the error rows they give and what ends up stored.
#include "import_validation/ImportaReajuste.h"

#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "import_validation/udmImportaReajuste.h"
#include "platform/ui/GridStringGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Codec.h"
#include "tests/support/DialogResponder.h"
#include "tests/import_validation/ArquivoReajusteDeTeste.h"
#include "tests/import_validation/ImportacaoDeTeste.h"
#include "tests/support/MemoriaProcesso.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <iterator>
#include <malloc.h>
#include <memory>

namespace {

using namespace arquivo_reajuste;

class ImportaReajusteTest : public kvd_teste::BaseImportaReajuste {
protected:
    std::unique_ptr<TfrmImportaReajuste> Janela()
    {
        auto frm = std::make_unique<TfrmImportaReajuste>();
        frm->SetOperadoraAtiva(kOper, kCnpj);
        frm->ImprimeErros = [this](TfrmImportaReajuste& j, const QString& titulo, const QString& data) {
            titulos_ << titulo;
            EXPECT_TRUE(j.ImprimindoErros());
            EXPECT_EQ(j.NomeArquivo(), arquivo_);
            datas_ << data;
        };
        return frm;
    }

    // Types the file's name into the shown window, as the user does.
    static void Digita(TfrmImportaReajuste& frm, const QString& nome)
    {
        if (!frm.isVisible()) {
            frm.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&frm));
        }
        frm.fnArqComunicado->setFocus();
        frm.fnArqComunicado->clear();
        QTest::keyClicks(frm.fnArqComunicado, nome);
    }

    // Writes the bytes as the file, types its name, clicks the confirm
    // button and answers Yes, then the closing box.
    QStringList Importa(TfrmImportaReajuste& frm, const QByteArray& bytes, const QString& caixaFinal)
    {
        Escreve(bytes);
        Digita(frm, arquivo_);
        EXPECT_TRUE(frm.btnCria->isVisible());
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação do arquivo ") + arquivo_, mrYes);
        caixas.Expect(caixaFinal, mrOk);
        QTest::mouseClick(frm.btnCria, Qt::LeftButton);
        EXPECT_EQ(caixas.Pending(), 0u);
        return Linhas(frm);
    }
    QStringList Importa(TfrmImportaReajuste& frm, const QStringList& linhas, const QString& caixaFinal)
    {
        return Importa(frm, Win1252::Encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")),
                       caixaFinal);
    }
    static QStringList Linhas(TfrmImportaReajuste& frm)
    {
        // Read as a plain string grid: the test also includes the report engine.
        const auto* grade = frm.findChild<TStringGrid*>(QStringLiteral("stgValida"));
        QStringList r;
        for (int i = 1; grade && i < grade->RowCount(); ++i)
            if (!grade->Cells(3, i).isEmpty())
                r << grade->Cells(3, i);
        return r;
    }

    QStringList titulos_, datas_;
};

const QString kConcluida = QStringLiteral("Importação concluída!");
const QString kErros = QStringLiteral("Foram encontrados erros na importação!");

// The user types the file's name and clicks the confirm button: the file is
// stored, the window closes and its staging file goes with it.
TEST_F(ImportaReajusteTest, AGoodFileTypedAndConfirmedIsStoredAndTheWindowCloses)
{
    Escreve(Bytes(ArquivoBom()));
    auto frm = Janela();
    const QString staging = frm->dtmImportaReajuste->ArquivoImportacao();
    EXPECT_TRUE(staging.startsWith(dir_.path()));
    Digita(*frm, arquivo_);
    ASSERT_TRUE(frm->btnCria->isVisible());
    {
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação do arquivo ") + arquivo_ + QStringLiteral(" ?"), mrYes);
        caixas.Expect(kConcluida, mrOk);
        QTest::mouseClick(frm->btnCria, Qt::LeftButton);
        EXPECT_EQ(caixas.Pending(), 0u);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frm->isVisible(); }));
    EXPECT_EQ(Linhas(*frm), QStringList());
    EXPECT_TRUE(titulos_.isEmpty());
    EXPECT_FALSE(QFile::exists(staging)) << "the staging file goes with the close";
    EXPECT_EQ(db_.Scalar("SELECT SEQ_COMUNICADO || ' ' || DT_INIC_VIGN FROM TB_COMUNICADO").toString(),
              QStringLiteral("1 2006-01-01"));
    EXPECT_EQ(Conta("TB_REAJUSTE"), 2);
    EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 30);
}

// A large file takes the import a multiple of its size while it reads,
// checks and stores it; once the window is gone, that heap has gone back to
// the system.
TEST_F(ImportaReajusteTest, AClosedImportGivesItsMemoryBack)
{
    if (kMemoriaSanitizada)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
    constexpr int kContratos = 8000;
    QStringList linhas{C1()};
    for (int i = 1; i <= kContratos; ++i) {
        Contrato c;
        c.registro = QStringLiteral("999999999");
        c.nome = QStringLiteral("PLANO %1").arg(i % 50);
        c.contrato = QStringLiteral("CT-%1").arg(i);
        c.franq = QStringLiteral("S");
        c.percF = QStringLiteral("002000");
        c.planoOper = QStringLiteral("COD-%1").arg(i % 50);
        linhas << c.Linha() << C3(QStringLiteral("001"), QStringLiteral("JUSTIFICATIVA DO CONTRATO %1").arg(i));
        for (int k = 1; k <= 15; ++k)
            linhas << C4(QStringLiteral("%1").arg(k, 3, 10, QChar(u'0')), QString::number(1000 + k),
                         QString::number(1200 + k), QStringLiteral("OBSERVACAO DO ITEM %1 NO CONTRATO %2").arg(k).arg(i));
    }
    linhas << C9(2 + 17 * kContratos, kContratos, kContratos, 15 * kContratos);
    const QByteArray bytes = Bytes(linhas);
    linhas.clear();

    malloc_trim(0);
    const bool mede = ReiniciaPico();
    const qint64 antes = StatusKb("VmRSS");
    {
        auto frm = Janela();
        EXPECT_EQ(Importa(*frm, bytes, kConcluida).join(u'|').left(300).toStdString(), "");
    }
    const qint64 pico = StatusKb("VmHWM");
    const qint64 depois = StatusKb("VmRSS");
    EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 15 * kContratos);
    if (mede && antes > 0 && pico > 0) {
        ASSERT_GT((pico - antes) * 1024, bytes.size()) << "the import held less than the test is about";
        // What stays does not grow with the file: a file of half the size
        // leaves as much.
        EXPECT_LT(depois - antes, (pico - antes) / 2)
            << antes << " kB before, peak " << pico << " kB, " << depois << " kB after";
    }
}

// Each error row of the reader is a row of the grid, in order, after the
// title row; the window prints the grid.
TEST_F(ImportaReajusteTest, TheGridShowsEveryErrorRowOfTheFile)
{
    QStringList linhas = ArquivoBom();
    linhas.insert(2, QString());
    linhas[4] = C3(QStringLiteral("003"), QStringLiteral("X"));
    auto frm = Janela();
    const QStringList grade = Importa(*frm, linhas, kErros);
    ASSERT_NE(frm->Leitor(), nullptr);
    EXPECT_EQ(grade, frm->Leitor()->Erros().Textos());
    EXPECT_EQ(grade, (QStringList{QStringLiteral("Linha 3: Está diferente do padrão definido no layout do KVD"),
                                  QStringLiteral("Linha 5: Seqüência de justificativa técniva inválida")}));
    const auto* stg = frm->findChild<TStringGrid*>(QStringLiteral("stgValida"));
    EXPECT_EQ(stg->RowCount(), grade.size() + 1);
    EXPECT_EQ(stg->Cells(3, 0), QStringLiteral("Erro"));
    EXPECT_EQ(titulos_, QStringList{QStringLiteral("Erros na importação do arquivo")});
}

TEST_F(ImportaReajusteTest, AnEmptyFileIsListedUnderItsOwnTitleAndTheWindowStaysOpen)
{
    auto frm = Janela();
    frm->show();
    EXPECT_EQ(Importa(*frm, QByteArray(), kErros),
              QStringList{QStringLiteral("Arquivo não contém informações de reajuste!")});
    EXPECT_EQ(titulos_, QStringList{QStringLiteral("Erros na importação de arquivo")});
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(ImportaReajusteTest, AFailureWhileStoringKeepsNothingOfTheCommunication)
{
    db_.Execute("CREATE TRIGGER recusa BEFORE INSERT ON TB_REAJUSTE WHEN NEW.NR_CONTRATO = 'CT-2' "
                "BEGIN SELECT RAISE(ABORT, 'contrato recusado'); END");
    auto frm = Janela();
    const QStringList linhas = Importa(*frm, ArquivoBom(), QStringLiteral("Foram encontrados erros na gravação dos dados!"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Erro na gravação das informações de Reajuste no banco de dados!")));
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("contrato recusado")));
    EXPECT_EQ(titulos_, QStringList{QStringLiteral("Erros na Gravação dos arquivos")});
    EXPECT_EQ(datas_, QStringList{QStringLiteral("01/01/2006")});
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
    EXPECT_EQ(Conta("TB_PLANO_REAJUSTE"), 1);
    EXPECT_EQ(Conta("TB_REAJUSTE"), 0);
    EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 0);
    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toString(),
              QStringLiteral("Antiga"));
}

// The report's output, kept as texts by element name.
class SaidaPrevia : public ReportOutputResponder {
public:
    SaidaPrevia() : anterior_(SetReportOutputResponder(this)) {}
    ~SaidaPrevia() override { SetReportOutputResponder(anterior_); }
    void Preview(TReport& r) override
    {
        ++previas;
        for (const char* nome : {"QRLabel2", "QRLabel4", "qrlOperadora", "QRLabel9", "QRLabel10", "qrlDescricao"})
            textos[QString::fromLatin1(nome)] = r.Pages().front().Texts(QString::fromLatin1(nome));
    }
    void Print(TReport&) override { ADD_FAILURE() << "nothing is printed directly"; }
    int previas = 0;
    QHash<QString, QStringList> textos;

private:
    ReportOutputResponder* anterior_;
};

TEST_F(ImportaReajusteTest, TheErrorListIsPreviewedWithTheFileInPlaceOfTheOperator)
{
    SaidaPrevia saida;
    auto frm = Janela();
    frm->ImprimeErros = nullptr;
    QStringList linhas = ArquivoBom();
    linhas[3] = C3(QStringLiteral("003"), QStringLiteral("X"));
    Importa(*frm, linhas, kErros);
    ASSERT_EQ(saida.previas, 1);
    EXPECT_EQ(saida.textos["QRLabel2"], QStringList{QStringLiteral("Erros na importação do arquivo")});
    EXPECT_EQ(saida.textos["QRLabel4"], QStringList{QStringLiteral("Arquivo:")});
    EXPECT_EQ(saida.textos["qrlOperadora"], QStringList{arquivo_});
    EXPECT_EQ(saida.textos["QRLabel10"], QStringList{QStringLiteral("01/01/2006")});
    EXPECT_FALSE(saida.textos["QRLabel9"].join(QString()).contains(QStringLiteral("Comunicado")));
    EXPECT_EQ(saida.textos["qrlDescricao"],
              QStringList{QStringLiteral("Linha 4: Seqüência de justificativa técniva inválida")});
}

// While it lives, the error list's preview is read instead of shown: the
// description of every row of every page, and the page count.
class TodasAsDescricoes : public ReportOutputResponder {
public:
    TodasAsDescricoes() : anterior_(SetReportOutputResponder(this)) {}
    ~TodasAsDescricoes() override { SetReportOutputResponder(anterior_); }
    void Preview(TReport& r) override
    {
        for (const TReportPage& p : r.Pages())
            descricoes << p.Texts(QStringLiteral("qrlDescricao"));
        paginas = r.PageCount();
    }
    void Print(TReport&) override { ADD_FAILURE() << "nothing is printed directly"; }
    QStringList descricoes;
    int paginas = 0;

private:
    ReportOutputResponder* anterior_;
};

// A file of many bad lines: the hidden grid keeps its first rows only, and the
// list prints every row of the reader, in order, from the reader's own rows.
TEST_F(ImportaReajusteTest, TheErrorListOfAManyRowFilePrintsEveryRowPastTheGridsShare)
{
    TodasAsDescricoes saida;
    auto frm = Janela();
    frm->ImprimeErros = nullptr;
    QStringList linhas{ArquivoBom().front()};
    for (int i = 0; i < 150; ++i)
        linhas << QStringLiteral("C2123456001PLANO OURO");
    const QStringList grade = Importa(*frm, linhas, kErros);
    const QStringList todas = frm->Leitor()->Erros().Textos();
    ASSERT_GT(todas.size(), TfrmImportaReajuste::kMaxLinhasGrade);
    EXPECT_EQ(grade, todas.mid(0, TfrmImportaReajuste::kMaxLinhasGrade));
    EXPECT_EQ(saida.descricoes, todas);
    EXPECT_GT(saida.paginas, 1);
}

// A damaged file (or the wrong one picked): a header, then lines "C2" with
// nothing after them, 17 problems each. The list holds its first rows in
// the checks' order and ends saying how many it left out, so its report is
// a few hundred pages, not one page for every 30-odd problems of the file.
TEST_F(ImportaReajusteTest, AFileOfEmptyContractLinesListsItsFirstRowsAndCountsTheRest)
{
    TodasAsDescricoes saida;
    auto frm = Janela();
    frm->ImprimeErros = nullptr;
    QByteArray bytes = Win1252::Encode(ArquivoBom().front()) + "\r\n";
    const qint64 kTamanho = 1024 * 1024;
    int linhasC2 = 0;
    for (; bytes.size() + 4 <= kTamanho; ++linhasC2)
        bytes += "C2\r\n";
    const QStringList grade = Importa(*frm, bytes, kErros);

    const char* const porLinha[] = {
        "Não foram informados dados da Justificativa Técnica do contrato",
        "Número de registro do plano não informado",
        "Mês/Ano início do período de análise inválido",
        "Mês/Ano início período de aplicação inválido",
        "Mês/Ano final período de análise inválido",
        "Mês/Ano final período de aplicação inválido",
        "Modalidade de contratação com preenchimento inválido",
        "Número de beneficiários com valor inválido",
        "Valor do Percentual de Reajuste inválido",
        "Campo \"UF do contrato\" com preenchimento inválido",
        "Dispersão dos beneficiários com preenchimento inválido.",
        "Campo: \"Reajuste é Linear?\" com preenchimento inválido.",
        "Caracteristica do Reajuste inválido",
        "Alteração Franquia/Co-participaçãocom preenchimento inválido.",
        "Valor do Percentual de Reajuste da Introdução de Franquia/Co-participação inválido",
        "Código do plano na Operadora não informado",
        ("\"Mês/ano final do período de análise\" dever ser anterior ao \"Mês/ano do início do período de "
         "aplicação\" do reajuste"),
    };
    constexpr int kPorLinha = int(std::size(porLinha));
    const qsizetype listadas = TLeitorReajuste::kMaxErrosListados;
    QStringList esperadas;
    for (int linha = 2; esperadas.size() < listadas; ++linha)
        for (int i = 0; i < kPorLinha && esperadas.size() < listadas; ++i)
            esperadas << QStringLiteral("Linha %1: ").arg(linha) + QString::fromUtf8(porLinha[i]);
    // After the contracts: the trailer's rows and the file's counts.
    const qint64 total = qint64(kPorLinha) * linhasC2 + 5;
    esperadas << QStringLiteral("Foram encontrados mais %1 erros, não listados.").arg(total - listadas);

    EXPECT_EQ(frm->Leitor()->Erros().Total(), total);
    EXPECT_EQ(frm->Leitor()->Erros().Textos(), esperadas);
    EXPECT_EQ(grade, esperadas.mid(0, TfrmImportaReajuste::kMaxLinhasGrade));
    EXPECT_EQ(saida.descricoes, esperadas);
    EXPECT_LT(saida.paginas, 1000);
}

TEST_F(ImportaReajusteTest, AskingComesBeforeReading)
{
    auto frm = Janela();
    EXPECT_FALSE(frm->btnCria->isVisibleTo(frm.get()));
    Digita(*frm, QStringLiteral("\"") + dir_.path() + QStringLiteral("/nenhum.txt\""));
    EXPECT_EQ(frm->fnArqComunicado->text(), dir_.path() + QStringLiteral("/nenhum.txt"));
    EXPECT_TRUE(frm->btnCria->isVisible());
    {
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Arquivo não preenchido!"), mrOk);
        QTest::mouseClick(frm->btnCria, Qt::LeftButton);
        EXPECT_EQ(caixas.Pending(), 0u);
    }
    // Declining the question reads nothing.
    QFile f(dir_.path() + QStringLiteral("/nenhum.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Win1252::Encode(ArquivoBom().join(QStringLiteral("\r\n"))));
    f.close();
    {
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação"), mrNo);
        QTest::mouseClick(frm->btnCria, Qt::LeftButton);
        EXPECT_EQ(caixas.Pending(), 0u);
    }
    EXPECT_EQ(Linhas(*frm), QStringList());
    EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
}

// The window opens wide enough for its caption on a title bar (with the icon
// and the buttons a window manager puts there) and for a file name of some
// folders' depth, which the user types or picks.
TEST_F(ImportaReajusteTest, TheWindowShowsItsCaptionAndAPathWhole)
{
    auto frm = Janela();
    frm->show();
    QApplication::processEvents();
    QFont negrito = frm->font();
    negrito.setBold(true);
    EXPECT_GE(frm->width(), QFontMetrics(negrito).horizontalAdvance(frm->windowTitle()) + 100);
    const QString caminho = QStringLiteral("/home/operadora/Documentos/Comunicados/reajuste-2024.txt");
    EXPECT_GE(frm->fnArqComunicado->width(), frm->fontMetrics().horizontalAdvance(caminho) + 30);
    frm->hide();
}

}  // namespace
