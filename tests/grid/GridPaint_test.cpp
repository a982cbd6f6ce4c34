/*
 * Checks how TExtStringGrid and CellMarkup turn cell text and grid state into pixels. CellPaint
 * returns the computed paint settings for one cell and draw state: text, alignment, colours, font,
 * checkbox and URL flags. Those settings are compared directly, while Render paints the visible
 * cells into an image and reads pixels back. CellMarkup is tested on its own: its text
 * conversions, and Render with MeasureOnly set for line heights, font sizes, pictures, hidden text
 * and the anchor under a mouse point. Handlers such as OnGetAlignment and OnGetCellColor are set
 * before the call that should consult them.
 */
#include "grid/CellMarkup.h"
#include "grid/ExtGrid.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Filled first with an unusual colour, so any pixel the grid does not paint still shows it.
QImage Render(TExtStringGrid& g)
{
    QImage image(g.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(1, 2, 3));
    QPainter p(&image);
    g.PaintVisible(p, image.rect());
    p.end();
    return image;
}

// Two pixels in from the cell's bottom-right corner, away from text drawn from the left.
QColor Middle(const TExtStringGrid& g, const QImage& img, int col, int row)
{
    const QRect r = g.CellRect(col, row);
    // A corner pixel inside the cell, clear of text.
    return img.pixelColor(r.right() - 2, r.bottom() - 2);
}

} // namespace

// AutoNumAlign starts number cells right-aligned ("1.234,56" and "-7"), while "12a" stays left.
// OnGetAlignment then sees that starting value and may change it.
TEST(GridPaint, AlignmentStartsRightForNumbersWithAutoNumAlign)
{
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(1, 1, QStringLiteral("1.234,56"));
    g.SetCells(1, 2, QStringLiteral("12a"));
    g.SetCells(2, 1, QStringLiteral("-7"));
    std::vector<Qt::Alignment> seen;
    g.OnGetAlignment = [&](QObject*, int, int, Qt::Alignment& a) { seen.push_back(a); };

    EXPECT_EQ(g.CellPaint(1, 1, {}).Alignment, Qt::AlignLeft);
    g.SetAutoNumAlign(true);
    EXPECT_EQ(g.CellPaint(1, 1, {}).Alignment, Qt::AlignRight);
    EXPECT_EQ(g.CellPaint(2, 1, {}).Alignment, Qt::AlignRight);
    EXPECT_EQ(g.CellPaint(1, 2, {}).Alignment, Qt::AlignLeft);
    // Four CellPaint calls so far, each asking the handler once; the second is the first with
    // AutoNumAlign on.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], Qt::AlignRight); // the handler sees the starting value

    g.OnGetAlignment = [](QObject*, int, int, Qt::Alignment& a) { a = Qt::AlignHCenter; };
    EXPECT_EQ(g.CellPaint(1, 1, {}).Alignment, Qt::AlignHCenter);
}

// A password cell is shown as one asterisk per character, and a URL cell without its scheme unless
// URLFull is on, in URLColor and underlined. The stored cell text never changes.
TEST(GridPaint, ShownTextOfPasswordAndURLCells)
{
    TExtStringGrid g;
    g.SetCells(1, 1, QStringLiteral("segr5"));
    g.SetCells(2, 1, QStringLiteral("http://www.example.com.br"));
    g.OnIsPasswordCell = [](QObject*, int, int col, bool& pw) { pw = col == 1; };
    EXPECT_EQ(g.CellPaint(1, 1, {}).Text, QStringLiteral("*****"));
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("segr5"));

    EXPECT_FALSE(g.CellPaint(2, 1, {}).URL);
    g.SetURLShow(true);
    const TCellPaint url = g.CellPaint(2, 1, {});
    EXPECT_TRUE(url.URL);
    EXPECT_EQ(url.Text, QStringLiteral("www.example.com.br"));
    EXPECT_EQ(url.TextColor, g.URLColor());
    EXPECT_TRUE(url.Font.underline());
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("http://www.example.com.br"));
    g.SetURLFull(true);
    EXPECT_EQ(g.CellPaint(2, 1, {}).Text, QStringLiteral("http://www.example.com.br"));
}

TEST(GridPaint, SelectionColoursAndTheCellsOwn)
{
    TExtStringGrid g;
    g.resize(400, 200);
    g.SetColCount(4);
    g.SetRowCount(4);
    const QColor own(10, 200, 30);
    // Gives cell (1,1) its own green background through the brush argument; other cells keep the
    // grid colour.
    g.OnGetCellColor = [&](QObject*, int row, int col, TGridDrawState, QBrush& b, QFont&) {
        if (row == 1 && col == 1)
            b = QBrush(own);
    };
    g.SetSelection(TGridRect{1, 1, 2, 2});
    g.SetSelectionColor(QColor(200, 0, 0));
    // With the selected state the selection colour wins over the cell's own colour.
    EXPECT_EQ(g.CellPaint(1, 1, gdSelected).Background, QColor(200, 0, 0));
    EXPECT_EQ(g.CellPaint(1, 1, {}).Background, own);

    // An invalid QColor switches the selection colour off, so a selected cell keeps the brush from
    // OnGetCellColor.
    g.SetSelectionColor(QColor()); // clNone
    EXPECT_EQ(g.CellPaint(1, 1, gdSelected).Background, own);
    const QImage img = Render(g);
    EXPECT_EQ(Middle(g, img, 1, 1), own);
    EXPECT_EQ(Middle(g, img, 3, 3), g.Color());

    // Footer rows are painted as fixed cells: never in the selection colour.
    g.SetSelectionColor(QColor(200, 0, 0));
    g.SetFixedFooters(1);
    // With four rows and one footer, row 3 is the footer.
    EXPECT_TRUE(g.CellPaint(2, 3, gdSelected).Fixed);
    EXPECT_NE(g.CellPaint(2, 3, gdSelected).Background, QColor(200, 0, 0));
}

// A kind-5 checkbox is checked only when the cell text equals the check-true text exactly: "Y"
// checks it, while "y", "N" and an empty text do not, and the text itself is not shown.
// OnGetCheckTrue can supply a different check-true text.
TEST(GridPaint, CheckBoxOfKind5FollowsTheCheckTrueText)
{
    TExtStringGrid g;
    g.SetEnableGraphics(true);
    g.AddCheckBox(1, 1, false);
    g.GetCellGraphic(1, 1)->Kind = 5;
    struct Case {
        const char* text;
        bool checked;
    };
    for (const Case& c : {Case{"Y", true}, Case{"N", false}, Case{"y", false}, Case{"", false}}) {
        g.SetCells(1, 1, QString::fromUtf8(c.text));
        EXPECT_EQ(g.CellPaint(1, 1, {}).Checked, c.checked) << c.text;
        EXPECT_FALSE(g.CellPaint(1, 1, {}).ShowText);
    }
    g.OnGetCheckTrue = [](QObject*, int, int, QString& v) { v = QStringLiteral("S"); };
    g.SetCells(1, 1, QStringLiteral("S"));
    EXPECT_TRUE(g.CellPaint(1, 1, {}).Checked);
    (void)Render(g); // every graphic kind paints without failing
}

// Between BeginUpdate and EndUpdate, PaintVisible draws nothing, so the image keeps its fill
// colour.
TEST(GridPaint, NothingIsPaintedWhileUpdatesAreSuspended)
{
    TExtStringGrid g;
    g.resize(300, 200);
    g.BeginUpdate();
    const QImage held = Render(g);
    EXPECT_EQ(held.pixelColor(50, 50), QColor(1, 2, 3));
    g.EndUpdate();
    EXPECT_NE(Render(g).pixelColor(50, 50), QColor(1, 2, 3));
}

// Puts markup, rich text, a formula, multi-line text, a sort header, fixed right columns, a
// footer, a node, four-sided borders and a selection rectangle on one grid, and needs only that
// painting them all completes.
TEST(GridPaint, EveryTextKindAndGraphicPaints)
{
    TExtStringGrid g;
    g.resize(600, 300);
    g.SetEnableGraphics(true);
    g.SetColCount(6);
    g.SetRowCount(6);
    g.SetSortShow(true);
    g.SetSortColumn(1);
    g.SetCells(1, 0, QStringLiteral("<B>Nome</B>"));
    g.SetCells(1, 1, QStringLiteral("<A href=\"x\">link</A> <FONT color=\"clred\">red</FONT>"));
    g.SetCells(2, 1, QStringLiteral("{\\rtf1 x}"));
    g.SetCells(3, 1, QStringLiteral("=A1"));
    g.SetCells(4, 1, QStringLiteral("linha 1\r\nlinha 2"));
    g.SetFixedRightCols(1);
    g.SetFixedFooters(1);
    g.AddNode(2, 0);
    g.OnGetCellBorder = [](QObject*, int, int, QPen&, TCellBorders& b) { b = 1 | 2 | 4 | 8; };
    g.SetSelectionRectangle(true);
    const QImage img = Render(g);
    EXPECT_FALSE(img.isNull());
}

// StripMarkup turns <BR> into CRLF, drops the tags and decodes entities. ReplaceEntities decodes
// known entities in any case and leaves unknown ones. TextToMarkup turns CRLF into <BR>, or into a
// lone CR when its second argument is false. ColorFromText reads #RRGGBB and colour names in any
// case.
TEST(CellMarkup, StripAndEntities)
{
    EXPECT_EQ(CellMarkup::StripMarkup(QStringLiteral("um<BR>dois")), QStringLiteral("um\r\ndois"));
    EXPECT_EQ(CellMarkup::StripMarkup(QStringLiteral("<B>a</B> &amp; b &lt;c&gt;")), QStringLiteral("a & b <c>"));
    EXPECT_EQ(CellMarkup::ReplaceEntities(QStringLiteral("&AMP;x&foo;")), QStringLiteral("&x&foo;"));
    EXPECT_EQ(CellMarkup::TextToMarkup(QStringLiteral("a\r\nb"), true), QStringLiteral("a<BR>b"));
    EXPECT_EQ(CellMarkup::TextToMarkup(QStringLiteral("a\r\nb"), false), QStringLiteral("a\rb"));
    EXPECT_EQ(CellMarkup::ColorFromText(QStringLiteral("#FF8000")), QColor(255, 128, 0));
    EXPECT_EQ(CellMarkup::ColorFromText(QStringLiteral("ClRed")), QColor(255, 0, 0));
}

namespace {

// MeasureOnly makes Render compute sizes and the anchor or picture under Mouse without drawing;
// (-1,-1) puts the mouse nowhere.
CellMarkup::TRenderResult Measure(const QString& text, const std::vector<QPixmap>* images = nullptr,
                                  QPoint mouse = QPoint(-1, -1))
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    CellMarkup::TRenderParams prm;
    prm.Rect = QRect(0, 0, 400, 200);
    prm.MeasureOnly = true;
    prm.Images = images;
    prm.Mouse = mouse;
    const CellMarkup::TRenderResult res = CellMarkup::Render(p, text, prm);
    p.end();
    // Measuring paints nothing.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    return res;
}

} // namespace

// A second line at least doubles the height, less one pixel for rounding. SIZE 3 measures like 12
// points, SIZE 20 like 20 points. With four 30x40 pictures, IDX:5 is past the list and adds
// nothing, while IDX:3 adds its 30-pixel width and 40-pixel height. Its alt text is reported
// because the mouse is 5 pixels past the text, over the picture.
TEST(CellMarkup, MeasuresLinesSizesAndPictures)
{
    const auto one = Measure(QStringLiteral("<B>x</B>"));
    const auto two = Measure(QStringLiteral("<B>x</B><BR>y"));
    EXPECT_GT(one.Height, 0);
    EXPECT_GE(two.Height, 2 * one.Height - 1);

    // SIZE 1-5 are fixed point sizes, other numbers are points.
    QFont f12;
    f12.setPointSize(12);
    QFont f20;
    f20.setPointSize(20);
    EXPECT_EQ(Measure(QStringLiteral("<FONT size=\"3\">M</FONT>")).Height, QFontMetrics(f12).height());
    EXPECT_EQ(Measure(QStringLiteral("<FONT size=\"20\">M</FONT>")).Height, QFontMetrics(f20).height());

    std::vector<QPixmap> images(4, QPixmap(30, 40));
    const auto text = Measure(QStringLiteral("<B>a</B>"), &images);
    EXPECT_EQ(Measure(QStringLiteral("<B>a</B><IMG src=\"IDX:5\">"), &images).Width, text.Width);
    const auto pic = Measure(QStringLiteral("<B>a</B><IMG src=\"IDX:3\" alt=\"foto\">"), &images, QPoint(text.Width + 5, 5));
    EXPECT_EQ(pic.Width, text.Width + 30);
    EXPECT_EQ(pic.Height, 40);
    EXPECT_EQ(pic.ImageAlt, QStringLiteral("foto"));

    // Hidden text takes no room.
    EXPECT_EQ(Measure(QStringLiteral("<B>a</B><Z>escondido</Z>")).Width, text.Width);
}

// The mouse three pixels past "ab " lies on the link, so its href and rectangle are reported; at x
// = 2 it is over "ab" and no anchor is hit.
TEST(CellMarkup, AnchorUnderTheMouse)
{
    const auto plain = Measure(QStringLiteral("<B>ab</B> "));
    const auto hit = Measure(QStringLiteral("<B>ab</B> <A href=\"cell://R2C3\">ir</A>"), nullptr,
                             QPoint(plain.Width + 3, 5));
    EXPECT_EQ(hit.AnchorCount, 1);
    EXPECT_TRUE(hit.OnAnchor);
    EXPECT_EQ(hit.Anchor, QStringLiteral("cell://R2C3"));
    EXPECT_TRUE(hit.AnchorRect.contains(QPoint(plain.Width + 3, 5)));
    const auto miss = Measure(QStringLiteral("<B>ab</B> <A href=\"x\">ir</A>"), nullptr, QPoint(2, 5));
    EXPECT_FALSE(miss.OnAnchor);
}

// With disjunct row selection the row marks decide the colour: marked row 2 gets the selection
// colour with no draw state, and unmarked row 1 keeps the grid colour even when passed gdSelected.
TEST(GridPaint, DisjunctRowSelectionColoursMarkedRowsOnly)
{
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetOptions(g.Options() | goRowSelect);
    g.MouseActions().SetDisjunctRowSelect(true);
    g.SetSelectionColor(QColor(200, 0, 0));
    g.SetRowSelected(2, true);
    EXPECT_EQ(g.CellPaint(1, 2, {}).Background, QColor(200, 0, 0));
    EXPECT_EQ(g.CellPaint(1, 1, gdSelected).Background, g.Color());
}

namespace {

// The columns of the rectangle where a pixel of the colour lies.
std::pair<int, int> ColumnsOf(const QImage& img, const QRect& r, const QColor& c)
{
    // Left at INT_MAX and INT_MIN when no pixel of the colour lies in the rectangle; callers test
    // first against INT_MAX.
    int first = INT_MAX, last = INT_MIN;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) == c.rgb()) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

int CountWhere(const QImage& img, const QRect& r, const std::function<bool(QColor)>& f)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += f(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

} // namespace

// The first cell's rich text is bold in colour-table entry 1, red; the second is plain, in Arial,
// and must paint dark letters and no red. The test asks for more than 20 matching pixels in each
// cell.
TEST(GridPaint, RichTextCellsShowTheirFormattedText)
{
    TExtStringGrid g;
    g.resize(400, 200);
    g.SetColWidths(1, 150);
    g.SetCells(1, 1, QStringLiteral(R"({\rtf1\ansi{\colortbl ;\red255\green0\blue0;}\cf1\b XXXXXXXX})"));
    g.SetCells(2, 1, QStringLiteral(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 XXXXXXXX})"));
    const QImage img = Render(g);
    auto red = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    auto dark = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
    EXPECT_GT(CountWhere(img, g.CellRect(1, 1), red), 20);
    EXPECT_GT(CountWhere(img, g.CellRect(2, 1), dark), 20);
    EXPECT_EQ(CountWhere(img, g.CellRect(2, 1), red), 0);
    // No control words in sight: the raw text would be far wider than the letters.
    EXPECT_EQ(CountWhere(img, g.CellRect(1, 1).adjusted(110, 0, 0, 0), red), 0);
}

// A sort glyph of its own colour, 8 by 6, lets the indicator be found in the header. Left-aligned
// text puts it 10 pixels after the text; right-aligned text puts it 10 pixels before, with its
// 8-pixel width also taken off; centred text puts it 8 pixels from the cell's left edge. Each
// position is allowed 1 pixel of error.
TEST(GridPaint, TheSortIndicatorKeepsItsDistanceFromTheText)
{
    TExtStringGrid g;
    g.resize(500, 200);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetColWidths(1, 150);
    g.SetSortShow(true);
    g.SetSortColumn(1);
    g.SetCells(1, 0, QStringLiteral("Nome"));
    // Glyphs of their own colour stand for the indicator.
    const QColor mark(255, 0, 255);
    QPixmap glyph(8, 6);
    glyph.fill(mark);
    g.SetSortUpGlyph(glyph);
    g.SetSortDownGlyph(glyph);
    const QRect head = g.CellRect(1, 0);
    const int textWidth = QFontMetrics(g.FixedFont()).horizontalAdvance(QStringLiteral("Nome"));
    struct Case {
        Qt::Alignment align;
        int expectFirst; // the indicator's leftmost column
    };
    const int textLeft = head.left() + g.XOffset();
    const int textRight = head.right() - 2;
    const Case cases[] = {
        {Qt::AlignLeft, textLeft + textWidth + 10},
        {Qt::AlignRight, textRight - textWidth - 10 - 8},
        {Qt::AlignHCenter, head.left() + 8},
    };
    for (const Case& c : cases) {
        g.OnGetAlignment = [&](QObject*, int ARow, int, Qt::Alignment& a) {
            if (ARow == 0)
                a = c.align;
        };
        const QImage img = Render(g);
        const auto [first, last] = ColumnsOf(img, head, mark);
        ASSERT_NE(first, INT_MAX) << int(c.align);
        EXPECT_LE(std::abs(first - c.expectFirst), 1) << int(c.align) << " " << first;
        // Seven columns from the first to the last coloured pixel: the 8-pixel glyph drawn
        // unscaled.
        EXPECT_EQ(last - first, 7);
    }
}

// With FixedAsButtons, a pressed header cell shows the palette's dark colour at its top edge,
// three pixels from the left. Only the pressed cell shows it, and only while held.
TEST(GridPaint, FixedCellsPressAsButtonsAndZoomedFontsGrow)
{
    TExtStringGrid g;
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetFixedAsButtons(true);
    g.resize(400, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const QRect head = g.CellRect(2, 0);
    const QColor dark = g.palette().color(QPalette::Dark);
    const QPoint topLeft = head.topLeft() + QPoint(3, 0);
    EXPECT_NE(Render(g).pixel(topLeft), dark.rgb());
    QTest::mousePress(g.viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
    EXPECT_EQ(Render(g).pixel(topLeft), dark.rgb());
    EXPECT_NE(Render(g).pixel(g.CellRect(3, 0).topLeft() + QPoint(3, 0)), dark.rgb()); // only the pressed one
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
    EXPECT_NE(Render(g).pixel(topLeft), dark.rgb());
    // Without both fixed lines nothing is pressed.
    g.SetOptions(g.Options() & ~TGridOptions(goFixedHorzLine));
    QTest::mousePress(g.viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
    EXPECT_NE(Render(g).pixel(topLeft), dark.rgb());
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, Qt::NoModifier, head.center());

    const double base = g.CellPaint(1, 1, {}).Font.pointSizeF();
    g.Zoom(3);
    // Zoom also grows the fonts by the level in points, both the normal font and the fixed one.
    EXPECT_EQ(g.CellPaint(1, 1, {}).Font.pointSizeF(), base + 3);
    EXPECT_EQ(g.CellPaint(1, 0, {}).Font.pointSizeF(), g.FixedFont().pointSizeF() + 3);
    g.Zoom(-5);
    // Zoom adds to the current level: 3 and then -5 leave -2.
    EXPECT_EQ(g.CellPaint(1, 1, {}).Font.pointSizeF(), base - 2);
}

// The node line is drawn in column 0, six pixels from the left. It runs the full height of rows
// inside a group, and stops at the middle of a group's last row (row 3 for the first node, row 6
// for the second). Column 1 has none of it.
TEST(GridPaint, RowsUnderANodeAreJoinedToItsBox)
{
    TExtStringGrid g;
    g.resize(400, 300);
    g.SetColCount(3);
    g.SetRowCount(7);
    g.SetEnableGraphics(true);
    g.CellNode().SetNodeColor(QColor(200, 0, 200));
    g.AddNode(1, 3); // rows 1..3
    g.AddNode(4, 0); // rows 4..6
    const QImage img = Render(g);
    const QColor line(200, 0, 200);
    // Counts line-coloured pixels at x = left + 6 between the two offsets from the top of the
    // row's column-0 cell.
    auto onLine = [&](int row, int fromY, int toY) {
        const QRect r = g.CellRect(0, row);
        int n = 0;
        for (int y = r.top() + fromY; y <= r.top() + toY; ++y)
            n += img.pixel(r.left() + 6, y) == line.rgb() ? 1 : 0;
        return n;
    };
    const int h = g.CellRect(0, 2).height();
    EXPECT_GT(onLine(2, 0, h - 1), h / 3);      // a row inside the group: through
    EXPECT_GT(onLine(3, 0, h / 2), h / 6);      // the group's last row: down to its middle
    EXPECT_EQ(onLine(3, h / 2 + 2, h - 1), 0);  // ... and no further
    EXPECT_GT(onLine(6, 0, h / 2), h / 6);
    EXPECT_EQ(ColumnsOf(img, g.CellRect(1, 2), line).first, INT_MAX); // only in the first column
}

// The soft look paints the widget frame in the palette's dark colour at the middle of each edge;
// the standard look differs from it at one edge or more.
TEST(GridPaint, TheSoftLookFramesTheWindowFlat)
{
    TExtStringGrid g;
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    ASSERT_GT(g.frameWidth(), 0);
    const QRgb flat = g.palette().color(QPalette::Dark).rgb();
    g.SetLook(glSoft);
    const QImage soft = g.grab().toImage();
    const int w = soft.width(), h = soft.height();
    for (const QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
        EXPECT_EQ(soft.pixel(p), flat) << p.x() << "," << p.y();
    g.SetLook(glStandard);
    const QImage standard = g.grab().toImage();
    int differ = 0;
    for (const QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
        differ += standard.pixel(p) != flat ? 1 : 0;
    EXPECT_GT(differ, 0);
}
