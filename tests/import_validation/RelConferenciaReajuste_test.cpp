// The three conference reports of a communication, read from their pages.
#include "import_validation/RelConferenciaReajuste.h"

#include "import_validation/RelReajusteContrato.h"
#include "import_validation/RelReajusteGeral.h"
#include "import_validation/RelReajustePlano.h"
#include "platform/report/ReportLabel.h"
#include "tests/import_validation/ConferenciaDeTeste.h"

#include <QFontMetricsF>
#include <memory>

using namespace conferencia_teste;

namespace {

// The tests expect communication 1 of this fixture to hold two adjustment rows, contract C-1 on
// "Plano A" and C-2 on "Plano B", and they read the printed pages from saida_.
class RelConferencia : public ConferenciaDeTeste {
protected:
    // Builds the form for a layout over the fixture's data module, communication and adjustments.
    // Any value other than the contract or general layout gets the plan form.
    std::unique_ptr<TRelConferenciaReajuste> Relatorio(int leiaute)
    {
        switch (leiaute) {
        case TRelConferenciaReajuste::leContrato:
            return std::make_unique<TfrmRelReajusteContrato>(*dm_, *comunicado_, *reajustes_);
        case TRelConferenciaReajuste::leGeral:
            return std::make_unique<TfrmRelReajusteGeral>(*dm_, *comunicado_, *reajustes_);
        default:
            return std::make_unique<TfrmRelReajustePlano>(*dm_, *comunicado_, *reajustes_);
        }
    }
    // Previews the communication in a layout; the pages are in saida_.
    void Imprime(int leiaute)
    {
        // AbreComunicado loads communication 1 for the chosen layout before the form reads it. The
        // form is a temporary that is destroyed once Preview returns.
        AbreComunicado(1, leiaute);
        Relatorio(leiaute)->Preview();
    }
    // Adds one expense item to communication 1, plan 1 and adjustment 1. va and vd are the values
    // before and after, and pa and pd are the percentages before and after.
    void ItemComValores(int codigo, double va, double vd, double pa, double pd)
    {
        db_.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                    "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                    "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                    "VALUES (?, '2004-01-31', 1, 1, 1, ?, ?, ?, ?, ?, 'obs')",
                    {kOper, codigo, va, vd, pa, pd});
    }
};

// Where the ink of a text lies: its widest line, placed by its alignment.
QRectF Tinta(const TReportItem* t)
{
    // The ink's width is that of the widest line measured in the item's own font, while its height
    // stays that of the whole rectangle.
    const QFontMetricsF fm(t->font);
    double largura = 0;
    for (const QString& linha : t->lines)
        largura = std::max(largura, fm.horizontalAdvance(linha));
    QRectF r = t->rect;
    // Right alignment is tested first, so an item flagged both right and centred is placed at the
    // right. For example, a rectangle from 0 to 100 with a widest line of 40 gives 60..100 when
    // right-aligned, 30..70 when centred and 0..40 otherwise.
    if (t->alignment & Qt::AlignRight)
        r.setLeft(r.right() - largura);
    else if (t->alignment & Qt::AlignHCenter)
        r = QRectF(r.center().x() - largura / 2, r.top(), largura, r.height());
    else
        r.setWidth(largura);
    return r;
}

}  // namespace

// Every layout prints one landscape page whose header shows the operator, its registration, the
// formatted CNPJ, the adjustment date and the sequence. Layout 2 carries the "Seqüência: " caption
// under a different label name.
TEST_F(RelConferencia, HeaderNamesTheOperatorTheCommunicationAndTheReasonsRead)
{
    for (int leiaute : {0, 1, 2}) {
        SCOPED_TRACE(leiaute);
        Imprime(leiaute);
        ASSERT_EQ(saida_.paginas.size(), 1u);
        const TReportPage& p = saida_.paginas[0];
        EXPECT_GT(p.size.width(), p.size.height());  // landscape
        EXPECT_EQ(p.Texts("qrlOperadora"), QStringList{"Aspas"});
        EXPECT_EQ(p.Texts("qrlRegistroXOG"), QStringList{kOper});
        EXPECT_EQ(p.Texts("qrlCNPJ"), QStringList{"01.234.567/0001-89"});
        EXPECT_EQ(p.Texts("qrlDataReajuste"), QStringList{"31/01/2004"});
        EXPECT_EQ(p.Texts("qrlsequencia"), QStringList{"1"});
        EXPECT_EQ(p.Texts("QRLabel10"), QStringList{"Relatório de Conferência"});
        EXPECT_EQ(p.Texts(leiaute == 2 ? "QRLabel17" : "QRLabel16"), QStringList{"Seqüência: "});
    }
}

TEST_F(RelConferencia, RowFieldsPrintThroughTheirPrintEvents)
{
    Imprime(TRelConferenciaReajuste::leGeral);
    // Rows come in contract order. Dates print as month/year, and percentages print with a decimal
    // comma and two places, as in "9,50".
    EXPECT_EQ(saida_.Textos("qrdNR_CONTRATO"), (QStringList{"C-1", "C-2"}));
    EXPECT_EQ(saida_.Textos("qrdNM_PLANO"), (QStringList{"Plano A", "Plano B"}));
    EXPECT_EQ(saida_.Textos("qrdDT_INIC_APLIC_REAJ"), (QStringList{"05/2004", "05/2004"}));
    EXPECT_EQ(saida_.Textos("qrdDT_FIM_ANLS"), (QStringList{"12/2003", "12/2003"}));
    EXPECT_EQ(saida_.Textos("qrdPC_REAJ"), (QStringList{"9,50", "9,50"}));
    EXPECT_EQ(saida_.Textos("qrdPC_REAJ_COPART_FRANQ"), (QStringList{"10,25", "10,25"}));
    EXPECT_EQ(saida_.Textos("qrdNR_BENE"), (QStringList{"120", "120"}));
    // The sponsor and majority fields print as words rather than as the stored codes.
    EXPECT_EQ(saida_.Textos("qrdNM_PATR"), (QStringList{"Com patrocinador", "Sem patrocinador"}));
    EXPECT_EQ(saida_.Textos("qrdCD_UF_CONTRATO_MAJO"), (QStringList{"Majoritariamente", "Exclusivamente"}));
    // Reason 1 by its name; reason 0 prints nothing.
    EXPECT_EQ(saida_.Textos("qrdCD_MOTIVO_REAJUSTE"), (QStringList{"Variação de Custos assistenciais", ""}));
    EXPECT_EQ(saida_.Textos("qrdLG_REAJUSTE_LINEAR"), (QStringList{"Sim", "Não"}));
    EXPECT_EQ(saida_.Textos("qrmJustTec"), (QStringList{"Custos 'médicos'; alta", "Plano B"}));
}

TEST_F(RelConferencia, AReasonOutsideTheListOrMissingPrintsNothing)
{
    // A reason of 7, which lies outside the list, and a missing reason both print as empty text.
    db_.Execute("UPDATE TB_REAJUSTE SET CD_MOTIVO_REAJUSTE = 7 WHERE NR_CONTRATO = 'C-1'");
    db_.Execute("UPDATE TB_REAJUSTE SET CD_MOTIVO_REAJUSTE = NULL WHERE NR_CONTRATO = 'C-2'");
    Imprime(TRelConferenciaReajuste::leGeral);
    EXPECT_EQ(saida_.Textos("qrdCD_MOTIVO_REAJUSTE"), (QStringList{"", ""}));
}

TEST_F(RelConferencia, TheJustificationPrintsUnderTheTallestField)
{
    // The plan name is long enough to wrap in its column, and the justification contains a CR LF.
    db_.Execute("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = ? WHERE SEQ_PLANO = 1 AND NR_REGS_OPER = ?",
                {QStringLiteral("Plano de assistência médica hospitalar com obstetrícia e acomodação coletiva"), kOper});
    db_.Execute("UPDATE TB_REAJUSTE SET TX_JUST_TECN = ? WHERE NR_CONTRATO = 'C-1'",
                {QStringLiteral("primeira linha\r\nsegunda linha")});
    Imprime(TRelConferenciaReajuste::leGeral);
    const auto planos = saida_.Itens("qrdNM_PLANO");
    const auto memos = saida_.Itens("qrmJustTec");
    ASSERT_EQ(planos.size(), 2u);
    ASSERT_EQ(memos.size(), 2u);
    // The plan field has to wrap, or the placement check below would compare a single-line field.
    EXPECT_GT(planos[0]->lines.size(), 1);
    // The justification starts at or below the bottom of the wrapped plan field, the tallest field
    // in the row.
    EXPECT_GE(memos[0]->rect.top(), planos[0]->rect.bottom());
    // The CR LF splits the memo into exactly two lines, with no stray CR left on the first.
    EXPECT_EQ(memos[0]->lines, (QStringList{"primeira linha", "segunda linha"}));
    // The next row starts below the whole justification.
    EXPECT_GE(saida_.Itens("qrdNR_CONTRATO")[1]->rect.top(), memos[0]->rect.bottom());
}

TEST_F(RelConferencia, ItemsPrintOnlyForARowWithFranchiseOrCoParticipation)
{
    struct Caso {
        const char* franquia;
        QStringList itens;
    };
    // The loop runs "S" and then "N" against the same C-1 row, updating the flag and printing
    // again each time, so the second pass shows the items gone.
    for (const Caso& c : {Caso{"S", {"Consultas médicas eletivas", "Exames simples"}}, Caso{"N", {}}}) {
        SCOPED_TRACE(c.franquia);
        db_.Execute("UPDATE TB_REAJUSTE SET LG_INT_FRANQ_COPART = ? WHERE NR_CONTRATO = 'C-1'", {c.franquia});
        Imprime(TRelConferenciaReajuste::lePlano);
        EXPECT_EQ(saida_.Textos("qriDE_ITEM_DESP_ASST"), c.itens);
        // The moderating-factor heading prints once when items are listed and not at all
        // otherwise.
        EXPECT_EQ(saida_.Textos("qrlFatorModerador").size(), c.itens.isEmpty() ? 0 : 1);
        EXPECT_EQ(saida_.Textos("qriTX_OBSERVACAO"),
                  (c.itens.isEmpty() ? QStringList() : QStringList{"consulta", "exame"}));
    }
}

TEST_F(RelConferencia, EachLayoutGroupsAndTitlesItsOwnWay)
{
    struct Caso {
        int leiaute;
        const char* grupo;
        QStringList valoresGrupo;
        bool contratoNaLinha;
        QStringList titulos;
    };
    // Layout 0 groups by plan and layout 1 by contract, so the grouped field leaves the rows;
    // layout 2 has no group. Titles are compared exactly, including layout 2's trailing spaces and
    // its "após".
    const Caso casos[] = {
        {0, "qrgNM_PLANO", {"Plano A", "Plano B"}, true,
         {"Valor Antes Alteração", "Valor apos Alteração", "% antes Alteração", "% apos Alteração", "Observação"}},
        {1, "qrgNR_CONTRATO", {"C-1", "C-2"}, false,
         {"Vlr antes da alteração", "Vlr apos a alteração", "% antes da alteração", "% apos a alteração",
          "Observação"}},
        {2, nullptr, {}, true,
         {"Vlr antes da alteração ", "Vlr após a alteração ", "% antes da alteração", "% apos a alteração",
          "Observação"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leiaute);
        Imprime(c.leiaute);
        if (c.grupo) {
            EXPECT_EQ(saida_.Textos(c.grupo), c.valoresGrupo);
        }
        // The column titles come with each group (once in the general report).
        EXPECT_EQ(saida_.Textos("qrtPC_REAJ").size(), c.grupo ? 2 : 1);
        EXPECT_EQ(saida_.Textos("qrdNR_CONTRATO").size(), c.contratoNaLinha ? 2 : 0);
        EXPECT_EQ(saida_.Textos("qrdNM_PLANO").size(), c.leiaute == 0 ? 0 : 2);
        QStringList titulos;
        // value(0) yields an empty string when a title is missing, so an absent title fails the
        // comparison instead of reading past the list.
        for (const char* t : {"qrtVL_FRANQUIA_ITEM_ANTES", "qrtVL_FRANQUIA_ITEM_APOS", "qrtPC_FRANQUIA_ITEM_ANTES",
                              "qrtPC_FRANQUIA_ITEM_APOS", "qrtTX_OBSERVACAO"})
            titulos << saida_.Textos(t).value(0);
        EXPECT_EQ(titulos, c.titulos);
    }
}

TEST_F(RelConferencia, ItemValuesTakeTheFormatsOfTheLayout)
{
    // The fixture's items are removed, so only item 6 prints.
    db_.Execute("DELETE FROM TB_ITEM_DESP_REAJUSTE");
    ItemComValores(6, 1234.5, 2345.25, 1500, 2500.75);
    struct Caso {
        int leiaute;
        QStringList valores;  // value before, after, percentage before, after
    };
    // The layouts format the same numbers differently. 1500 prints as "1.500,00" in layout 0 but
    // "1500,00" in layouts 1 and 2, and 2500.75 loses its thousands separator only in layout 1.
    const Caso casos[] = {
        {0, {"1.234,50", "2.345,25", "1.500,00", "2.500,75"}},
        {1, {"1.234,50", "2.345,25", "1500,00", "2500,75"}},
        {2, {"1.234,50", "2.345,25", "1500,00", "2.500,75"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leiaute);
        Imprime(c.leiaute);
        QStringList valores;
        for (const char* v : {"qriVL_FRANQUIA_ITEM_ANTES", "qriVL_FRANQUIA_ITEM_APOS", "qriPC_FRANQUIA_ITEM_ANTES",
                              "qriPC_FRANQUIA_ITEM_APOS"})
            valores << saida_.Textos(v);
        EXPECT_EQ(valores, c.valores);
    }
}

TEST_F(RelConferencia, CoverageHeadingsPrintBoldWithoutValuesOnlyInTheGeneralReport)
{
    db_.Execute("DELETE FROM TB_ITEM_DESP_REAJUSTE");
    // Item 90 is added to the expense catalogue and linked in RL_TIPO_OPER_ITEM_DESP_ASST, and the
    // checks below expect it to print as a coverage heading.
    db_.Execute("INSERT INTO TA_TIPO_ITEM_DESP_ASSISTENCIAL (CD_ITEM_DESP_ASST, DE_ITEM_DESP_ASST) "
                "VALUES (90, 'Cobertura Odontológica')");
    db_.Execute("INSERT INTO RL_TIPO_OPER_ITEM_DESP_ASST VALUES (90, '3', 0)");
    // The heading item 90 comes first, then an ordinary item 6 with 10 before and 12 after.
    ItemComValores(90, 1, 2, 0, 0);
    ItemComValores(6, 10, 12, 0, 0);
    for (int leiaute : {0, 2}) {
        SCOPED_TRACE(leiaute);
        Imprime(leiaute);
        const auto nomes = saida_.Itens("qriDE_ITEM_DESP_ASST");
        const auto valores = saida_.Itens("qriVL_FRANQUIA_ITEM_ANTES");
        ASSERT_EQ(nomes.size(), 2u);
        ASSERT_EQ(valores.size(), 2u);
        EXPECT_EQ(nomes[0]->text, "Cobertura Odontológica");
        const bool geral = leiaute == 2;
        // In the general layout (2) the heading is bold and its value is printed in white, so no
        // value shows on the page. In layout 0 it is an ordinary black item.
        EXPECT_EQ(nomes[0]->font.bold(), geral);
        EXPECT_EQ(valores[0]->color, geral ? QColor(Qt::white) : QColor(Qt::black));
        // The item after a heading is an item again.
        EXPECT_FALSE(nomes[1]->font.bold());
        EXPECT_EQ(valores[1]->color, QColor(Qt::black));
        // Item 6 shows its own value 10 as "10,00", so the heading's style does not carry over to
        // it.
        EXPECT_EQ(valores[1]->text, "10,00");
    }
}

TEST(FormataConferencia, CnpjAndOperatorCode)
{
    // A string of digits is padded to 14 with leading zeros and then masked, so "191" becomes
    // 00000000000191 and prints as "00.000.000/0001-91". Empty input, input with non-digits and
    // 15-digit input come back unchanged.
    const std::pair<const char*, const char*> cnpjs[] = {
        {"01234567000189", "01.234.567/0001-89"},
        {"191", "00.000.000/0001-91"},  // leading zeros are digits of the CNPJ
        {"", ""},
        {"12.345", "12.345"},  // not digits: printed as stored
        {"123456789012345", "123456789012345"},
    };
    for (const auto& [entrada, saida] : cnpjs)
        EXPECT_EQ(TRelConferenciaReajuste::FormataCNPJ(QString::fromUtf8(entrada)), QString::fromUtf8(saida)) << entrada;
    // A six-character registration gets a hyphen before its last digit, while "12" is returned as
    // it is.
    EXPECT_EQ(TRelConferenciaReajuste::FormataRegistroOperadora(QStringLiteral("123456")), "12345-6");
    EXPECT_EQ(TRelConferenciaReajuste::FormataRegistroOperadora(QStringLiteral("12")), "12");
}

// With the program's font every text of the three layouts stays inside its own
// place, across and down, and no text's ink runs into another's (a percentage
// into the contracting type, a heading into the next column or the rule below).
TEST_F(RelConferencia, TextsKeepToTheirPlaces)
{
    for (int leiaute : {0, 1, 2}) {
        SCOPED_TRACE(leiaute);
        Imprime(leiaute);
        ASSERT_FALSE(saida_.paginas.empty());
        QStringList problemas;
        for (const TReportPage& p : saida_.paginas) {
            std::vector<const TReportItem*> textos;
            // Only text items with visible content are checked, since blank labels leave no ink to
            // collide.
            for (const TReportItem& i : p.items)
                if (i.kind == TReportItem::Kind::Text && !i.text.trimmed().isEmpty())
                    textos.push_back(&i);
            for (const TReportItem* t : textos) {
                const QFontMetricsF fm(t->font);
                // Each line's advance in the item's font must fit within the item's width, with
                // half a unit allowed for rounding.
                for (const QString& linha : t->lines)
                    if (fm.horizontalAdvance(linha) > t->rect.width() + 0.5)
                        problemas << QStringLiteral("%1 \"%2\": %3 in %4")
                                         .arg(t->name, linha)
                                         .arg(fm.horizontalAdvance(linha))
                                         .arg(t->rect.width());
                // A title broken into more lines than its place holds runs
                // over the rule under it.
                const double altura = fm.height() + (t->lines.size() - 1) * fm.lineSpacing();
                if (t->lines.size() > 1 && altura > t->rect.height() + 0.5)
                    problemas << QStringLiteral("%1 \"%2\": %3 lines, %4 high in %5")
                                     .arg(t->name, t->text)
                                     .arg(t->lines.size())
                                     .arg(altura)
                                     .arg(t->rect.height());
            }
            // Each unordered pair is compared once. An overlap counts only when it is wider than
            // half a unit and taller than one, so touching edges and rounding do not flag.
            for (size_t a = 0; a < textos.size(); ++a)
                for (size_t b = a + 1; b < textos.size(); ++b) {
                    const QRectF comum = Tinta(textos[a]).intersected(Tinta(textos[b]));
                    if (comum.width() > 0.5 && comum.height() > 1)
                        problemas << QStringLiteral("%1 \"%2\" runs into %3 \"%4\"")
                                         .arg(textos[a]->name, textos[a]->text, textos[b]->name, textos[b]->text);
                }
        }
        EXPECT_TRUE(problemas.isEmpty()) << problemas.join(u'\n').toStdString();
    }
}

// In every layout each column has room for its title and its values with the
// program's font, and a gap the eye sees between one column's ink and the
// next: a right-aligned percentage does not sit against the contracting type,
// nor one title against the next.
TEST_F(RelConferencia, EveryLayoutKeepsAVisibleGapBetweenColumns)
{
    // kFolga is the least distance, in page units, allowed between the right edge of one column's
    // ink and the left edge of the next.
    constexpr double kFolga = 6;
    for (int leiaute : {0, 1, 2}) {
        SCOPED_TRACE(leiaute);
        Imprime(leiaute);
        ASSERT_FALSE(saida_.paginas.empty());
        QStringList problemas;
        for (const TReportPage& p : saida_.paginas) {
            std::vector<const TReportItem*> colunas;
            // Only column titles (qrt) and row fields (qrd) are compared, so header labels are
            // left out.
            for (const TReportItem& i : p.items)
                if (i.kind == TReportItem::Kind::Text && !i.text.trimmed().isEmpty() &&
                    (i.name.startsWith(QLatin1String("qrt")) || i.name.startsWith(QLatin1String("qrd"))))
                    colunas.push_back(&i);
            for (size_t a = 0; a < colunas.size(); ++a)
                for (size_t b = 0; b < colunas.size(); ++b) {
                    const QRectF ta = Tinta(colunas[a]), tb = Tinta(colunas[b]);
                    // Two items share a band when their inks overlap vertically, and only then can
                    // one sit beside the other.
                    const bool mesmaFaixa = ta.top() < tb.bottom() && tb.top() < ta.bottom();
                    // The loop visits every ordered pair but measures only the one whose first
                    // item starts no further right, so each pair is measured left to right.
                    if (a == b || !mesmaFaixa || ta.left() > tb.left())
                        continue;
                    // A negative distance means the inks overlap, and that fails as well.
                    if (tb.left() - ta.right() < kFolga)
                        problemas << QStringLiteral("%1 \"%2\" and %3 \"%4\": %5 apart")
                                         .arg(colunas[a]->name, colunas[a]->text, colunas[b]->name, colunas[b]->text)
                                         .arg(tb.left() - ta.right());
                }
        }
        EXPECT_TRUE(problemas.isEmpty()) << problemas.join(u'\n').toStdString();
    }
}
