/*
 * Exercises laying reports out into pages, item by item. ErrorList is a report with no dataset:
 * its OnNeedData copies one string per row into the description label and stops at the end of the
 * list or at the first empty string. Conference is a landscape report driven by a client dataset,
 * with a group header and footer per plan, a detail row per contract, and a sub-detail of items.
 * The items are loaded in the detail's BeforePrint, followed by a summary. Every test calls
 * Prepare and then reads the pages through Texts, Find and FindAll. Positions are checked against
 * the 10 mm margins plus band and element offsets.
 */
#include "platform/db/ClientDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDBText.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportMemo.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportSysData.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// An error list fed row by row, with the usual header: a dividing line, a
// title, the print date and the page number; a footer on every page.
class ErrorList : public ::testing::Test {
protected:
    ErrorList()
    {
        report.setObjectName(QStringLiteral("qrpLista"));
        // A fixed print moment makes the date text of every page predictable.
        report.SetPrintDateTime(EncodeDate(2026, 12, 12) + EncodeTime(9, 30, 0, 0));
        header->setObjectName(QStringLiteral("qrb_CabPag"));
        line->setObjectName(QStringLiteral("qsp_LinhaDiv"));
        // Bounds at 170 and 4 tall: the line is drawn through their middle, at top + 172.
        line->SetBounds(0, 170, 718, 4);
        line->SetPenWidth(2);
        title->setObjectName(QStringLiteral("QRLabel2"));
        title->SetBounds(250, 40, 200, 25);
        title->Font().setBold(true);
        title->Font().setPointSize(16);
        date->setObjectName(QStringLiteral("sys_DataHora"));
        date->SetBounds(500, 100, 200, 17);
        // Right-justified, the element's right edge stays at 500 + 200 = 700 whatever the text
        // width.
        date->SetAlignment(taRightJustify);
        page->setObjectName(QStringLiteral("sys_Pagina"));
        page->SetBounds(600, 120, 100, 17);
        hidden->setObjectName(QStringLiteral("qrlRegPlano"));
        hidden->SetBounds(5, 4, 80, 17);
        detail->setObjectName(QStringLiteral("QRBand1"));
        description->setObjectName(QStringLiteral("qrlDescricao"));
        description->SetBounds(428, 4, 267, 17);
        // Fixed width of 267 pixels with wrapping and stretching: a long caption adds lines and
        // grows the detail band.
        description->SetAutoSize(false);
        description->SetWordWrap(true);
        description->SetAutoStretch(true);
        footer->setObjectName(QStringLiteral("qrb_Rodape"));
        footerText->setObjectName(QStringLiteral("qrlRodape"));
        report.OnNeedData = [this](TReport&, bool& MoreData) {
            // next advances only when a row is handed out, so a test that prepares again must
            // reset it.
            MoreData = next < rows.size() && !rows[next].isEmpty();
            if (MoreData)
                description->SetCaption(rows[next++]);
        };
    }

    TReport report;
    // Declared after report so it is constructed first, because members are initialised in
    // declaration order.
    TReportBand* header = new TReportBand(&report, rbPageHeader, 179);
    TReportShape* line = new TReportShape(header, qrsHorLine);
    TReportLabel* title = new TReportLabel(header, QStringLiteral("Relatório de Validação"));
    TReportSysData* date = new TReportSysData(header, qrsDate, QStringLiteral("Emissão : "));
    TReportSysData* page = new TReportSysData(header, qrsPageNumber, QStringLiteral("Página : "));
    TReportBand* detail = new TReportBand(&report, rbDetail, 26);
    TReportLabel* hidden = new TReportLabel(detail);
    TReportLabel* description = new TReportLabel(detail);
    TReportBand* footer = new TReportBand(&report, rbPageFooter, 30);
    TReportLabel* footerText = new TReportLabel(footer, QStringLiteral("fim da página"));
    QStringList rows;
    qsizetype next = 0;

    // 10 mm is about 37.8 pixels, the offset of every item on the page.
    const double top = TReport::MmToPixels(10);
    const double left = TReport::MmToPixels(10);
    // The footer band, 30 tall, sits just above the bottom margin; detail bands must end at or
    // above this point.
    const double bodyBottom = report.PageHeight() - TReport::MmToPixels(10) - 30;
};

TEST_F(ErrorList, RowsFlowOntoFollowingPagesUnderTheHeaderOfEachPage)
{
    // On a page about 1122.5 pixels tall, the body runs from top + 179 ≈ 216.8 down to bodyBottom
    // ≈ 1054.7. That leaves room for 32 rows of 26 pixels, so 70 rows take three pages.
    for (int i = 1; i <= 70; ++i)
        rows << QStringLiteral("Erro: linha %1").arg(i);
    int headers = 0;
    // The header's BeforePrint runs once per page it opens.
    header->BeforePrint = [&](TReportBand&, bool&) { ++headers; };
    // A page number inside the detail band shows the page each row actually landed on.
    auto* rowPage = new TReportSysData(detail, qrsPageNumber);
    rowPage->setObjectName(QStringLiteral("sys_PaginaLinha"));
    rowPage->SetLeft(700);
    report.Prepare();
    EXPECT_EQ(headers, report.PageCount());

    ASSERT_GE(report.PageCount(), 2);
    EXPECT_EQ(report.PageNumber(), report.PageCount());
    QStringList printed;
    for (const TReportPage& p : report.Pages()) {
        SCOPED_TRACE(p.number);
        EXPECT_EQ(p.Texts("QRLabel2"), QStringList{"Relatório de Validação"});
        EXPECT_EQ(p.Texts("sys_Pagina"), QStringList{QStringLiteral("Página : %1").arg(p.number)});
        EXPECT_EQ(p.Texts("sys_DataHora"), QStringList{"Emissão : 12/12/2026"});
        const TReportItem* d = p.Find("sys_DataHora");
        // 500 + 200 = 700 from the left margin.
        EXPECT_DOUBLE_EQ(d->rect.right(), left + 700);  // right-aligned: the right edge stays
        ASSERT_NE(p.Find("qsp_LinhaDiv"), nullptr);
        EXPECT_EQ(p.Find("qsp_LinhaDiv")->penWidth, 2);
        EXPECT_DOUBLE_EQ(p.Find("qsp_LinhaDiv")->line.y1(), top + 172);

        const TReportItem* f = p.Find("qrlRodape");
        ASSERT_NE(f, nullptr);
        EXPECT_DOUBLE_EQ(f->rect.top(), bodyBottom);
        const auto details = p.FindAll("qrlDescricao");
        ASSERT_FALSE(details.empty());
        // The first row sits under the 179-pixel header, plus its label's own top of 4.
        EXPECT_DOUBLE_EQ(details.front()->rect.top(), top + 179 + 4);
        for (const TReportItem* item : details)
            EXPECT_LE(item->rect.top() - 4 + 26, bodyBottom);
        // The page is full: one more band would not have fitted.
        if (p.number < report.PageCount()) {
            // Adding another 26-pixel band would pass bodyBottom, so no page ends early.
            EXPECT_GT(details.back()->rect.top() - 4 + 26 + 26, bodyBottom);
        }
        // A row that moved to a new page prints that page's number.
        EXPECT_EQ(p.Texts("sys_PaginaLinha"), QStringList(QStringList::size_type(details.size()), QString::number(p.number)));
        printed << p.Texts("qrlDescricao");
    }
    // All pages together hold every row once, in order.
    EXPECT_EQ(printed, rows);
}

TEST_F(ErrorList, NoDataStillPrintsTheHeaderAndStopsAtTheFirstEmptyRow)
{
    // A single empty row ends the data at once, yet one page with the header is still produced.
    rows = {QString()};
    report.Prepare();
    ASSERT_EQ(report.PageCount(), 1);
    EXPECT_NE(report.Pages()[0].Find("QRLabel2"), nullptr);
    EXPECT_EQ(report.Pages()[0].Find("qrlDescricao"), nullptr);

    // The empty third row ends the run, so "d" is never asked for.
    rows = {"a", "b", "", "d"};
    next = 0;
    report.Prepare();
    EXPECT_EQ(report.Pages()[0].Texts("qrlDescricao"), (QStringList{"a", "b"}));
}

TEST_F(ErrorList, AWrappedDescriptionGrowsItsBandAndPushesTheNextRowDown)
{
    // Twelve repeats are far wider than the label's 267 pixels.
    const QString longText = QStringLiteral("Erro: ") + QStringLiteral("valor inválido no campo ").repeated(12);
    rows = {"curta", longText, "depois"};
    report.Prepare();
    const auto items = report.Pages()[0].FindAll("qrlDescricao");
    ASSERT_EQ(items.size(), 3u);
    const TReportItem& wrapped = *items[1];
    EXPECT_GT(wrapped.lines.size(), 3);
    // Lines break at spaces and drop them, so joining with single spaces gives back the trimmed
    // text.
    EXPECT_EQ(wrapped.lines.join(' '), longText.trimmed());
    for (const QString& l : wrapped.lines)
        EXPECT_LE(TReportEngine::TextWidth(l, wrapped.font), 267.0 + 0.5) << l.toStdString();
    // Each extra line adds one lineHeight: four lines give 17 + 3 × lineHeight.
    EXPECT_DOUBLE_EQ(wrapped.rect.height(), 17 + (wrapped.lines.size() - 1) * wrapped.lineHeight);
    EXPECT_DOUBLE_EQ(items[1]->rect.top() - items[0]->rect.top(), 26);
    // The next row moves down by exactly what the wrapped label grew.
    EXPECT_DOUBLE_EQ(items[2]->rect.top() - items[1]->rect.top(), 26 + wrapped.rect.height() - 17);
    EXPECT_EQ(items[0]->lines.size(), 1);
    EXPECT_DOUBLE_EQ(items[0]->rect.height(), 17);
}

TEST_F(ErrorList, AStretchingMemoPrintsItsLinesAndGrowsItsBand)
{
    auto* memo = new TReportMemo(detail);
    memo->setObjectName(QStringLiteral("qrmJustTec"));
    memo->SetBounds(5, 4, 400, 17);
    memo->SetAutoStretch(true);
    // The memo's lines are set afresh before each row prints. The empty middle line still takes a
    // line's height, so three lines grow the band by two lineHeights.
    detail->BeforePrint = [&](TReportBand&, bool&) { memo->SetLines({"um", "", "três"}); };
    rows = {"a", "b"};
    report.Prepare();
    const auto memos = report.Pages()[0].FindAll("qrmJustTec");
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0]->lines, (QStringList{"um", "", "três"}));
    EXPECT_DOUBLE_EQ(memos[1]->rect.top() - memos[0]->rect.top(), 26 + 2 * memos[0]->lineHeight);
}

TEST_F(ErrorList, CaptionsAndPositionsSetBeforePrintingAreWhatPrints)
{
    hidden->SetCaption(QStringLiteral("123456"));
    // The report's BeforePrint runs before layout begins, so captions and positions changed there
    // are what print. PrintReport arrives true.
    report.BeforePrint = [this](TReport&, bool& PrintReport) {
        EXPECT_TRUE(PrintReport);
        title->SetCaption(QStringLiteral("Erros na importação do arquivo"));
        // An element placed wholly left of the paper is left out of the page.
        hidden->SetLeft(-600);  // off the paper: not printed
        description->SetLeft(5);
        description->SetWidth(708);
    };
    rows = {QStringLiteral("Linha 3: data inválida")};
    report.Prepare();
    const TReportPage& p = report.Pages()[0];
    EXPECT_EQ(p.Texts("QRLabel2"), QStringList{"Erros na importação do arquivo"});
    EXPECT_EQ(p.Find("qrlRegPlano"), nullptr);
    ASSERT_NE(p.Find("qrlDescricao"), nullptr);
    // Moved to 5 and widened to 708 by BeforePrint, and offset by the margins and the 179-pixel
    // header plus 4.
    EXPECT_EQ(p.Find("qrlDescricao")->rect, QRectF(left + 5, top + 179 + 4, 708, 17));

    // Refusing in BeforePrint yields no pages at all.
    report.BeforePrint = [](TReport&, bool& PrintReport) { PrintReport = false; };
    report.Prepare();
    EXPECT_EQ(report.PageCount(), 0);
}

TEST_F(ErrorList, ABandTallerThanThePageIsCutRatherThanPushedForever)
{
    // A 2000-pixel band cannot fit any page. Each row is cut to one page of its own instead of
    // being moved to the next page again and again.
    detail->SetHeight(2000);
    rows = {"a", "b"};
    report.Prepare();
    ASSERT_EQ(report.PageCount(), 2);
    EXPECT_EQ(report.Pages()[0].Texts("qrlDescricao"), QStringList{"a"});
    EXPECT_EQ(report.Pages()[1].Texts("qrlDescricao"), QStringList{"b"});
}

TEST_F(ErrorList, LandscapeWidensThePage)
{
    TReportLabel* far = new TReportLabel(detail, QStringLiteral("longe"));
    far->setObjectName(QStringLiteral("qrlLonge"));
    // 900 is past a portrait band of about 718 pixels but inside a landscape one of about 1047.
    far->SetLeft(900);
    rows = {"a"};
    report.Prepare();
    EXPECT_EQ(report.Pages()[0].Find("qrlLonge"), nullptr);  // beyond a portrait page

    report.SetOrientation(poLandscape);
    next = 0;
    report.Prepare();
    const TReportPage& p = report.Pages()[0];
    // 297 mm across and 210 mm down, at 96 pixels per 25.4 mm.
    EXPECT_NEAR(p.size.width(), 297 * 96 / 25.4, 1e-9);
    EXPECT_NEAR(p.size.height(), 210 * 96 / 25.4, 1e-9);
    EXPECT_NEAR(report.BandWidth(), 277 * 96 / 25.4, 1e-9);
    ASSERT_NE(p.Find("qrlLonge"), nullptr);
    EXPECT_DOUBLE_EQ(p.Find("qrlLonge")->rect.left(), left + 900);
    // The footer follows the shorter landscape height.
    EXPECT_DOUBLE_EQ(p.Find("qrlRodape")->rect.top(), p.size.height() - TReport::MmToPixels(10) - 30);
}

// A conference report over a dataset: a group per plan, the plan's contracts
// as details, a summary at the end.
class Conference : public ::testing::Test {
protected:
    Conference()
    {
        data.setObjectName(QStringLiteral("qryReajContr"));
        data.FieldDefs().Add("SEQ_PLANO", TFieldType::ftInteger);
        data.FieldDefs().Add("NR_CONTRATO", TFieldType::ftString, 20);
        data.FieldDefs().Add("PC_REAJ", TFieldType::ftFloat);
        data.FieldDefs().Add("LG_INT_FRANQ_COPART", TFieldType::ftString, 1);
        data.FieldDefs().Add("DT_INIC_APLIC_REAJ", TFieldType::ftDate);
        data.CreateDataSet();
        // Plans 1, 1, 2, 3, 3. Only contracts A and C are flagged "S" and get items.
        const struct { int plan; const char* contract; double pc; const char* items; } rows[] = {
            {1, "A", 1234.5, "S"}, {1, "B", 0, "N"}, {2, "C", 7.25, "S"}, {3, "D", 10, "N"}, {3, "E", 3, "N"}};
        for (const auto& r : rows) {
            data.Append();
            data.FieldByName("SEQ_PLANO").SetAsInteger(r.plan);
            data.FieldByName("NR_CONTRATO").SetAsString(QString::fromUtf8(r.contract));
            data.FieldByName("PC_REAJ").SetAsFloat(r.pc);
            data.FieldByName("LG_INT_FRANQ_COPART").SetAsString(QString::fromUtf8(r.items));
            // Plan 2's date stays empty and prints as an empty text.
            if (r.plan != 2)
                data.FieldByName("DT_INIC_APLIC_REAJ").SetAsDateTime(EncodeDate(2026, r.plan, 1));
            data.Post();
        }
        items.FieldDefs().Add("DE_ITEM", TFieldType::ftString, 40);
        items.CreateDataSet();

        report.SetDataSet(&data);
        report.SetOrientation(poLandscape);
        group->setObjectName(QStringLiteral("QRGroup1"));
        // The header prints whenever this field's value changes between rows, and the footer
        // closes the previous group.
        group->SetExpression(QStringLiteral("qryReajContr.SEQ_PLANO"));
        group->SetFooterBand(groupFooter);
        groupFooter->setObjectName(QStringLiteral("QRBand2"));
        Field(group, "qrdPlano", "SEQ_PLANO");
        detail->setObjectName(QStringLiteral("qrbReajuste"));
        Field(detail, "qrdContrato", "NR_CONTRATO");
        pc = Field(detail, "qrdPcReaj", "PC_REAJ");
        // This mask gives two decimals and a thousands separator: 1234.5 prints as "1.234,50" in
        // the locale these tests expect.
        pc->SetMask(QStringLiteral("###,##0.00"));
        Field(detail, "qrdAplic", "DT_INIC_APLIC_REAJ")->SetMask(QStringLiteral("mm/yyyy"));
        summary->setObjectName(QStringLiteral("QRBand3"));
        sub->setObjectName(QStringLiteral("QRSubDetail1"));
        // For each detail row the sub-detail runs over the items dataset, preceded by its header
        // band.
        sub->SetDataSet(&items);
        sub->SetHeaderBand(subHeader);
        subHeader->setObjectName(QStringLiteral("GroupHeaderBand1"));
        auto* item = new TReportDBText(sub);
        item->setObjectName(QStringLiteral("qrdItem"));
        item->SetDataSet(&items);
        item->SetDataField(QStringLiteral("DE_ITEM"));
        // As the program does: the row's items are read before the row prints.
        detail->BeforePrint = [this](TReportBand&, bool&) {
            // Items are emptied on every row so none carry over. A flagged row gets its contract
            // name with 1 and 2 appended.
            items.EmptyDataSet();
            if (data.FieldByName("LG_INT_FRANQ_COPART").AsString() == "S")
                for (int i = 1; i <= 2; ++i) {
                    items.Append();
                    items.FieldByName("DE_ITEM").SetAsString(data.FieldByName("NR_CONTRATO").AsString() + QString::number(i));
                    items.Post();
                }
        };
    }

    // Creates a data-bound text in the band, reading the given field of data.
    TReportDBText* Field(TReportBand* band, const char* name, const char* field)
    {
        auto* t = new TReportDBText(band);
        t->setObjectName(QString::fromUtf8(name));
        t->SetDataSet(&data);
        t->SetDataField(QString::fromUtf8(field));
        return t;
    }

    // The bands in the order they were printed, one entry per band printed.
    QStringList BandOrder() const
    {
        QStringList out;
        QString lastBand;
        double lastTop = -1;
        for (const TReportPage& p : report.Pages())
            for (const TReportItem& item : p.items)
                if (item.band != lastBand || item.rect.top() != lastTop) {
                    out << item.band + ":" + item.text;
                    lastBand = item.band;
                    lastTop = item.rect.top();
                }
        return out;
    }

    TClientDataSet data, items;
    TReport report;
    TReportBand* group = new TReportBand(&report, rbGroupHeader, 20);
    TReportBand* detail = new TReportBand(&report, rbDetail, 20);
    TReportBand* subHeader = new TReportBand(&report, rbGroupHeader, 20);
    TReportBand* sub = new TReportBand(&report, rbSubDetail, 20);
    TReportBand* groupFooter = new TReportBand(&report, rbGroupFooter, 20);
    TReportBand* summary = new TReportBand(&report, rbSummary, 20);
    TReportDBText* pc = nullptr;
    TReportLabel* subTitle = new TReportLabel(subHeader, QStringLiteral("Fator Moderador"));
    TReportLabel* total = new TReportLabel(groupFooter, QStringLiteral("fim do plano"));
    TReportLabel* end = new TReportLabel(summary, QStringLiteral("fim"));
};

TEST_F(Conference, GroupHeadersPrintOnEachChangeOfValueWithTheirFooters)
{
    report.Prepare();
    ASSERT_EQ(report.PageCount(), 1);
    EXPECT_EQ(BandOrder(), (QStringList{
                               "QRGroup1:1", "qrbReajuste:A", "GroupHeaderBand1:Fator Moderador", "QRSubDetail1:A1",
                               "QRSubDetail1:A2", "qrbReajuste:B", "QRBand2:fim do plano",
                               "QRGroup1:2", "qrbReajuste:C", "GroupHeaderBand1:Fator Moderador", "QRSubDetail1:C1",
                               "QRSubDetail1:C2", "QRBand2:fim do plano",
                               "QRGroup1:3", "qrbReajuste:D", "qrbReajuste:E", "QRBand2:fim do plano", "QRBand3:fim"}));
    // Formatted by the mask, one value per contract.
    EXPECT_EQ(report.Pages()[0].Texts("qrdPcReaj"), (QStringList{"1.234,50", "0,00", "7,25", "10,00", "3,00"}));
    EXPECT_EQ(report.Pages()[0].Texts("qrdAplic"), (QStringList{"01/2026", "01/2026", "", "03/2026", "03/2026"}));
}

TEST_F(Conference, PrintFlagAndPrintEventDecideWhatEachRowShows)
{
    // A detail whose row says so is left out; its group still opens.
    auto fill = detail->BeforePrint;
    // The loading handler runs first, so items are still read. Contract C is then hidden, but its
    // group header and its items still print.
    detail->BeforePrint = [&](TReportBand& band, bool& PrintBand) {
        fill(band, PrintBand);
        PrintBand = data.FieldByName("NR_CONTRATO").AsString() != "C";
    };
    // Item A2 is hidden on its own, leaving A1.
    sub->BeforePrint = [&](TReportBand&, bool& PrintBand) {
        PrintBand = items.FieldByName("DE_ITEM").AsString() != "A2";
    };
    // OnPrint can replace the printed value and restyle the element for each row. Only B has a
    // zero percentage.
    pc->OnPrint = [&](TReportText& sender, QString& value) {
        const bool zero = data.FieldByName("PC_REAJ").AsFloat() == 0;
        if (zero)
            value = QStringLiteral("sem reajuste");
        sender.Font().setBold(zero);
        sender.SetFontColor(zero ? Qt::white : Qt::black);
    };
    report.Prepare();
    const TReportPage& p = report.Pages()[0];
    EXPECT_EQ(p.Texts("qrdContrato"), (QStringList{"A", "B", "D", "E"}));
    EXPECT_EQ(p.Texts("qrdPlano"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(p.Texts("qrdItem"), (QStringList{"A1", "C1", "C2"}));
    const auto values = p.FindAll("qrdPcReaj");
    ASSERT_EQ(values.size(), 4u);
    // Index 1 is B, since C was left out.
    EXPECT_EQ(values[1]->text, "sem reajuste");
    EXPECT_TRUE(values[1]->font.bold());
    EXPECT_EQ(values[1]->color, QColor(Qt::white));
    EXPECT_EQ(values[0]->text, "1.234,50");
    EXPECT_FALSE(values[0]->font.bold());
    EXPECT_EQ(values[0]->color, QColor(Qt::black));
}

// A group's header (or the header of a row's items) never ends a page: when
// its first row would not follow it on the same page, the header starts the
// next one, over that row.
TEST_F(Conference, AGroupHeaderIsNotLeftAloneAtThePageFoot)
{
    // A 60-pixel group header and a title swept in 4-pixel steps put the headers at every position
    // near the page foot.
    group->SetHeight(60);
    auto* title = new TReportBand(&report, rbTitle, 0);
    title->setObjectName(QStringLiteral("Titulo"));
    new TReportLabel(title, QStringLiteral("título"));
    int vistos = 0;
    for (double altura = 300; altura < 720; altura += 4) {
        SCOPED_TRACE(altura);
        title->SetHeight(altura);
        report.Prepare();
        for (const TReportPage& p : report.Pages()) {
            ASSERT_FALSE(p.items.empty());
            // Neither kind of header may be the last item on a page.
            EXPECT_NE(p.items.back().band, QStringLiteral("QRGroup1")) << "page " << p.number;
            EXPECT_NE(p.items.back().band, QStringLiteral("GroupHeaderBand1")) << "page " << p.number;
        }
        // Counts runs that spilled onto a second page, so the sweep is known to have reached page
        // breaks.
        vistos += report.PageCount() > 1;
    }
    EXPECT_GT(vistos, 0);
}

TEST_F(Conference, AGroupWithoutExpressionPrintsOnceAndAMissingFieldIsReported)
{
    // With no expression, the group header prints once, before the first row.
    group->SetExpression(QString());
    report.Prepare();
    EXPECT_EQ(report.Pages()[0].FindAll("qrdPlano").size(), 1u);
    EXPECT_EQ(report.Pages()[0].FindAll("QRBand2").size(), 0u);
    EXPECT_EQ(report.Pages()[0].FindAll("qrdContrato").size(), 5u);

    // A field the dataset lacks makes Prepare throw, and the pages of the previous run stay in
    // place.
    group->SetExpression(QStringLiteral("qryReajContr.SEQ_NADA"));
    const int pages = report.PageCount();
    EXPECT_THROW(report.Prepare(), Exception);
    EXPECT_EQ(report.PageCount(), pages);  // the earlier run is kept
}

}  // namespace
