// The error-list reports: the page model printed from an error grid.
#include "import_validation/RelValidaReajuste.h"
#include "import_validation/RelValidaSemReajuste.h"
#include "import_validation/ErrosImportacao.h"

#include "platform/report/Report.h"
#include "platform/report/ReportLabel.h"
#include "tests/import_validation/ValidaReajusteDados.h"

#include <QFontMetricsF>
#include <utility>

using namespace valida_teste;

namespace {

class RelValidaReajuste : public ValidaReajusteDados {
protected:
    // A grid of the given columns whose rows (from row 1) are the texts, cells split on "|".
    void Preenche(int colunas, const QStringList& linhas)
    {
        grade.SetColCount(colunas);
        // Row 0 is the fixed title row. At least one data row is kept even for an empty list, so
        // an empty list still yields one blank data row.
        grade.SetRowCount(1 + std::max<qsizetype>(1, linhas.size()));
        grade.SetFixedRows(1);
        for (int c = 0; c < colunas; ++c)
            grade.SetCells(c, 0, "Título");
        for (int l = 0; l < linhas.size(); ++l) {
            // A leading "|" leaves column 0 empty, so "|123|Plano A|C-1|Erro: um" fills columns 1
            // to 4 of its row.
            const QStringList cels = linhas[l].split('|');
            for (int c = 0; c < cels.size(); ++c)
                grade.SetCells(c, l + 1, cels[c]);
        }
    }
    // Fails the test unless the report has exactly one page, then returns that page.
    static const TReportPage& Pagina(const TReport& r)
    {
        EXPECT_EQ(r.PageCount(), 1);
        return r.Pages().front();
    }

    TStringGrid grade;
};

TEST_F(RelValidaReajuste, ValidationModePrintsFourColumnsUpToTheFirstEmptyRow)
{
    // The third row "|||" has no text in any column, so printing ends there and the "nunca" row is
    // never reached. The second row prints an empty registration, plan and contract beside its
    // warning.
    Preenche(5, {"|123|Plano A|C-1|Erro: um", "||||AVISO: dois", "|||", "|9|Depois|C-9|nunca"});
    TfrmRelValidaReajuste f;
    f.SetModo(TfrmRelValidaReajuste::ModoValidacao);
    f.SetGrade(&grade);
    f.QRLabel10->SetCaption("31/01/2004");
    f.QRLabel11->SetCaption("3");
    f.qrpValidaReajuste->Prepare();
    const TReportPage& p = Pagina(*f.qrpValidaReajuste);
    // Validation mode takes columns 1 to 4 as registration, plan, contract and message.
    EXPECT_EQ(p.Texts("qrlRegPlano"), (QStringList{"123", ""}));
    EXPECT_EQ(p.Texts("qrlPlano"), (QStringList{"Plano A", ""}));
    EXPECT_EQ(p.Texts("qrlContrato"), (QStringList{"C-1", ""}));
    EXPECT_EQ(p.Texts("qrlDescricao"), (QStringList{"Erro: um", "AVISO: dois"}));
    EXPECT_EQ(p.Texts("QRLabel9"), QStringList{"Comunicado  Nº: "});
    EXPECT_EQ(p.Texts("QRLabel11"), QStringList{"3"});
    EXPECT_EQ(p.Texts("QRLabel12"), QStringList{"Nº Reg.do Plano"});
    EXPECT_EQ(p.Texts("qrlOperadora"), QStringList{kOper + "  Operadora Teste"});
    // The message column starts 5 units left of the QRLabel7 heading.
    EXPECT_EQ(p.Find("qrlDescricao")->rect.left() - p.Find("QRLabel7")->rect.left(), 428 - 433);
    EXPECT_EQ(f.qrpValidaReajuste->ReportTitle(), "Relatório de Validação de Comunicado");

    // A long message wraps inside its column instead of running off the page.
    const QString longa = QString("Erro: mensagem longa ").repeated(8);
    grade.SetCells(4, 1, longa);
    f.qrpValidaReajuste->Prepare();
    const TReportItem* item = Pagina(*f.qrpValidaReajuste).Find("qrlDescricao");
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->lines.size(), 2);
    const TReport& r = *f.qrpValidaReajuste;
    // The wrapped message stays within the page width less the right margin, converted from
    // millimetres, with one unit allowed.
    EXPECT_LE(item->rect.right(), r.PageWidth() - TReport::MmToPixels(r.RightMargin()) + 1);

    // Preparing again starts from row 1.
    f.qrpValidaReajuste->Prepare();
    // A new Prepare replaces the pages rather than adding rows to them, so exactly two messages
    // print again.
    EXPECT_EQ(Pagina(*f.qrpValidaReajuste).Texts("qrlDescricao").size(), 2);
}

// A plan name of the full 60 characters and a contract of the full 20 print
// whole, broken inside their own columns, not cut at the column's edge.
TEST_F(RelValidaReajuste, LongPlanNamesAndContractsPrintWholeInTheirColumns)
{
    // The plan name is 60 characters long and the contract 20.
    const QString plano = QStringLiteral("PLANO OURO EMPRESARIAL SÃO JOSÉ DOS CAMPOS - COLETIVO EMPRES");
    const QString contrato = QStringLiteral("CONTRATO-12345678901");
    const QString registro = QStringLiteral("123456789");
    Preenche(5, {"|" + registro + "|" + plano + "|" + contrato + "|Erro: um"});
    TfrmRelValidaReajuste f;
    f.SetModo(TfrmRelValidaReajuste::ModoValidacao);
    f.SetGrade(&grade);
    f.qrpValidaReajuste->Prepare();
    const TReportPage& p = Pagina(*f.qrpValidaReajuste);
    for (const auto& [nome, texto] : {std::pair{"qrlRegPlano", registro}, std::pair{"qrlPlano", plano},
                                      std::pair{"qrlContrato", contrato}}) {
        SCOPED_TRACE(nome);
        const TReportItem* item = p.Find(QString::fromLatin1(nome));
        ASSERT_NE(item, nullptr);
        // Spaces are removed before comparing because a line break may drop the space where it
        // falls; every other character must print.
        EXPECT_EQ(item->lines.join(QString()).remove(u' '), QString(texto).remove(u' '));
        const QFontMetricsF fm(item->font);
        for (const QString& linha : item->lines)
            EXPECT_LE(fm.horizontalAdvance(linha), item->rect.width() + 0.5) << linha.toStdString();
        // The item is tall enough for all its lines: one font height plus one line spacing for
        // each further line.
        EXPECT_GE(item->rect.height() + 0.5, fm.height() + (item->lines.size() - 1) * fm.lineSpacing());
    }
    // The next row starts under the tallest of them.
    grade.SetRowCount(3);
    // The second row holds only a message, and its top must not overlap the first row's wrapped
    // plan name.
    grade.SetCells(4, 2, QStringLiteral("Erro: dois"));
    f.qrpValidaReajuste->Prepare();
    const TReportPage& q = Pagina(*f.qrpValidaReajuste);
    const auto planos = q.FindAll(QStringLiteral("qrlPlano"));
    const auto descricoes = q.FindAll(QStringLiteral("qrlDescricao"));
    ASSERT_EQ(planos.size(), 2u);
    ASSERT_EQ(descricoes.size(), 2u);
    EXPECT_GE(descricoes[1]->rect.top() + 0.5, planos[0]->rect.bottom());
}

TEST_F(RelValidaReajuste, ImportModePrintsMessagesAcrossThePageUnderTheFileName)
{
    // The import grid has four columns, with the message in column 3.
    Preenche(4, {"|Plano|C-1|Linha 3: erro", "|||Linha 9: outro"});
    TfrmRelValidaReajuste f;
    f.SetModo(TfrmRelValidaReajuste::ModoImportacao);
    f.SetGrade(&grade);
    // In import mode the file name takes the operator label's place, and the communication
    // captions print empty.
    f.SetNomeArquivo("/dados/comunicado.txt");
    f.SetErrosImportacao(true);
    f.qrpValidaReajuste->Prepare();
    const TReportPage& p = Pagina(*f.qrpValidaReajuste);
    // The contract column of the import grid holds the plan's text; only the
    // message column is on the page.
    EXPECT_EQ(p.Texts("qrlDescricao"), (QStringList{"Linha 3: erro", "Linha 9: outro"}));
    EXPECT_EQ(p.Find("qrlPlano"), nullptr);
    EXPECT_EQ(p.Find("qrlContrato"), nullptr);
    EXPECT_EQ(p.Find("qrlRegPlano"), nullptr);
    EXPECT_EQ(p.Texts("qrlOperadora"), QStringList{"/dados/comunicado.txt"});
    for (const char* vazio : {"QRLabel9", "QRLabel5", "QRLabel6", "QRLabel12"})
        EXPECT_EQ(p.Texts(vazio).value(0), "") << vazio;
    // The message column, the only one left on the page, is 708 units wide.
    EXPECT_EQ(p.Find("qrlDescricao")->rect.width(), 708);
}

// The import's compact rows print exactly as the same rows put in the import
// window's grid: the same texts on the same pages, up to the first empty row.
TEST_F(RelValidaReajuste, ImportRowsPrintAsTheSameRowsInTheGrid)
{
    TErrosImportacao erros;
    static const char* const kMensagem = "Campo obrigatório não informado";
    QStringList linhas;
    // Builds 120 entries numbered 3 to 32, four per number (i / 4). Every seventh pass adds a free
    // text repeated 1 to 9 times, which varies the row heights enough to fill more than two pages.
    for (int i = 0; i < 120; ++i) {
        erros.Inclui(kMensagem, 3 + i / 4, true);
        if (i % 7 == 0)
            erros.Inclui(QStringLiteral("Texto livre %1 ").arg(i).repeated(1 + i % 9));
    }
    // The empty entry ends the printed list, so the entry after it must not appear.
    erros.Inclui(QString());
    erros.Inclui(kMensagem, 900, true);  // after the empty row: not printed
    // Each entry becomes a grid row with its text in column 3, the message column of import mode.
    erros.ParaCada([&linhas](const QString& t) { linhas << "|||" + t; });
    Preenche(4, linhas);

    // Lays a form out in import mode and collects the message texts page by page, so both page
    // breaks and contents are compared.
    auto paginas = [](TfrmRelValidaReajuste& f) {
        f.SetModo(TfrmRelValidaReajuste::ModoImportacao);
        f.qrpValidaReajuste->Prepare();
        std::vector<QStringList> r;
        for (const TReportPage& p : f.qrpValidaReajuste->Pages())
            r.push_back(p.Texts("qrlDescricao"));
        return r;
    };
    TfrmRelValidaReajuste daGrade;
    daGrade.SetGrade(&grade);
    TfrmRelValidaReajuste dasLinhas;
    // This form reads the same entries through TLinhasErrosImportacao instead of a grid.
    dasLinhas.SetLinhas(std::make_unique<TLinhasErrosImportacao>(erros));
    const auto esperadas = paginas(daGrade);
    // More than two pages, so breaks inside the list are exercised.
    ASSERT_GT(esperadas.size(), 2u);
    EXPECT_EQ(paginas(dasLinhas), esperadas);
    // Laid out again (a second run of the preview), from the first row.
    EXPECT_EQ(paginas(dasLinhas), esperadas);
    // The last printed text is the third grid row from the end without its "|||" prefix, which is
    // the entry just before the empty one.
    EXPECT_EQ(esperadas.back().value(esperadas.back().size() - 1), linhas[linhas.size() - 3].mid(3));
}

TEST_F(RelValidaReajuste, EmptyGridPrintsTheHeaderOnly)
{
    // Preenche leaves one blank data row, and printing stops at it at once.
    Preenche(5, {});
    TfrmRelValidaReajuste f;
    f.SetGrade(&grade);
    f.qrpValidaReajuste->Prepare();
    const TReportPage& p = Pagina(*f.qrpValidaReajuste);
    EXPECT_TRUE(p.Texts("qrlDescricao").isEmpty());
    EXPECT_EQ(p.Texts("QRLabel3"), QStringList{"Comunicado de Quorbel"});

    // Without a grid there is nothing to print either.
    TfrmRelValidaReajuste semGrade;
    semGrade.qrpValidaReajuste->Prepare();
    EXPECT_TRUE(Pagina(*semGrade.qrpValidaReajuste).Texts("qrlDescricao").isEmpty());
}

TEST_F(RelValidaReajuste, NoAdjustmentReportPrintsColumnOneOnly)
{
    // This report reads column 1 only. "z||w" has an empty column 1 and ends the list despite the
    // text after it, so "|depois" never prints.
    Preenche(3, {"x|Ano: 2005", "y|Comunicado não preenchido", "z||w", "|depois"});
    TfrmRelValidaSemReajuste f;
    f.SetGrade(&grade);
    f.qrpValidaSemReajuste->Prepare();
    const TReportPage& p = Pagina(*f.qrpValidaSemReajuste);
    EXPECT_EQ(p.Texts("qrlDescricao"), (QStringList{"Ano: 2005", "Comunicado não preenchido"}));
    EXPECT_EQ(p.Texts("QRLabel3"), QStringList{"Contratos Sem Reajuste"});
    EXPECT_EQ(p.Texts("qrlOperadora"), QStringList{kOper + "  Operadora Teste"});
    // This form has no QRLabel10, unlike the adjustment report.
    EXPECT_EQ(p.Find("QRLabel10"), nullptr);
}

}  // namespace
