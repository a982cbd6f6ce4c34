// The packed pages of the preview give back the page model as it was laid out.
#include "platform/report/ReportPageStore.h"

#include <gtest/gtest.h>

namespace {

// Every text field is set to a value other than its default, so any field the store drops or
// alters shows up. The rect and lineHeight have fractional parts so that doubles are checked bit
// for bit.
TReportItem Texto(const QString& name, const QString& text, const QStringList& lines, const QFont& font)
{
    TReportItem i;
    i.kind = TReportItem::Kind::Text;
    i.name = name;
    i.band = QStringLiteral("QRBand1");
    i.rect = QRectF(37.795275590551185, 12.25, 267, 28.5);
    i.text = text;
    i.lines = lines;
    i.font = font;
    i.color = Qt::white;
    i.alignment = Qt::AlignRight;
    i.lineHeight = 10.734375;
    i.clip = true;
    return i;
}

// Compares field by field rather than whole items, so a failure names the field that differs.
void EsperaIgual(const TReportItem& a, const TReportItem& b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.band, b.band);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.lineHeight, b.lineHeight);
    EXPECT_EQ(a.clip, b.clip);
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.penWidth, b.penWidth);
    EXPECT_EQ(a.penColor, b.penColor);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.target, b.target);
}

TEST(ReportPageStore, PagesComeBackAsTheyWereLaidOut)
{
    QFont negrito;
    negrito.setBold(true);
    negrito.setPointSize(7);
    // A small filled image, so the image field is compared by content after the round trip.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::blue);

    TReportPage p1;
    p1.number = 1;
    // A landscape size with long fractions, which must come back unrounded.
    p1.size = QSizeF(1122.5196850393702, 793.7007874015749);
    p1.items.push_back(Texto(QStringLiteral("qrlDescricao"), QStringLiteral("uma linha"), {"uma linha"}, negrito));
    // The text keeps trailing spaces that its lines do not, so text and lines must be stored
    // separately.
    p1.items.push_back(Texto(QStringLiteral("qrmJustTec"), QStringLiteral("duas palavras  "),
                             {"duas", "palavras"}, QFont()));
    // An empty text with no lines must come back empty rather than as one blank line.
    p1.items.push_back(Texto(QStringLiteral("vazio"), QString(), {}, QFont()));
    TReportItem linha;
    linha.kind = TReportItem::Kind::Line;
    linha.name = QStringLiteral("qsp_LinhaDiv");
    linha.rect = QRectF(0, 90, 700, 4);
    linha.line = QLineF(0, 92, 700, 92);
    linha.penWidth = 2;
    linha.penColor = Qt::red;
    p1.items.push_back(linha);
    // Copies the line's geometry and pen so the rect kind is checked with the same fields set.
    TReportItem moldura = linha;
    moldura.kind = TReportItem::Kind::Rect;
    p1.items.push_back(moldura);
    TReportItem imagem;
    imagem.kind = TReportItem::Kind::Image;
    imagem.name = QStringLiteral("QRImage1");
    imagem.rect = QRectF(10, 10, 64, 64);
    imagem.image = logo;
    imagem.target = QRectF(20, 30, 8, 4);
    p1.items.push_back(imagem);
    // The second page keeps only the first text item, so its contents are checked apart from the
    // first page's.
    TReportPage p2 = p1;
    p2.number = 2;
    p2.items.resize(1);
    // Letters of every width the texts may carry.
    p2.items[0].text = QStringLiteral("ação — € 中文 😀");
    p2.items[0].lines = QStringList{QStringLiteral("ação — € 中文 😀")};

    TReportPageStore store;
    store.Add(p1);
    store.Add(p2);
    ASSERT_EQ(store.Count(), 2);
    // Pages are found by their number, not their position. Numbers 0 and 3 lie outside the stored
    // 1 and 2 and give an empty page instead of failing.
    EXPECT_EQ(store.Page(0).items.size(), 0u);
    EXPECT_EQ(store.Page(3).items.size(), 0u);
    for (const TReportPage* original : {&p1, &p2}) {
        const TReportPage lida = store.Page(original->number);
        EXPECT_EQ(lida.number, original->number);
        EXPECT_EQ(lida.size, original->size);
        ASSERT_EQ(lida.items.size(), original->items.size());
        for (size_t i = 0; i < lida.items.size(); ++i) {
            SCOPED_TRACE(i);
            EsperaIgual(lida.items[i], original->items[i]);
        }
    }
}

}  // namespace

namespace {

// A report whose positions never repeat: past the store's table of positions
// they are kept whole, and still come back exactly.
TEST(ReportPageStore, PositionsThatNeverRepeatComeBackExactly)
{
    // 40 pages of 2000 lines each give 80000 distinct vertical positions.
    TReportPageStore store;
    const int paginas = 40, itens = 2000;
    for (int n = 1; n <= paginas; ++n) {
        TReportPage p;
        p.number = n;
        p.size = QSizeF(793.7, 1122.5);
        for (int i = 0; i < itens; ++i) {
            TReportItem linha;
            linha.kind = TReportItem::Kind::Line;
            linha.name = QStringLiteral("qsp");
            // Adding one third makes each y a fraction with no exact binary form. On page 1, item
            // 0 sits at 10000.333…, and its line ends 0.125 lower.
            const double y = n * 1e4 + i + 1.0 / 3;
            linha.rect = QRectF(0, y, 700, 1);
            linha.line = QLineF(0, y, 700, y + 0.125);
            p.items.push_back(linha);
        }
        store.Add(p);
    }
    // First, middle and last pages, with the first and last item of each, sample the whole range.
    for (int n : {1, paginas / 2, paginas}) {
        const TReportPage p = store.Page(n);
        ASSERT_EQ(p.items.size(), size_t(itens));
        for (int i : {0, itens - 1}) {
            const double y = n * 1e4 + i + 1.0 / 3;
            // Compared exactly, so any rounding in storage fails the test.
            EXPECT_EQ(p.items[size_t(i)].rect, QRectF(0, y, 700, 1));
            EXPECT_EQ(p.items[size_t(i)].line, QLineF(0, y, 700, y + 0.125));
        }
    }
}

}  // namespace
