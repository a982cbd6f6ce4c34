/*
 * Tests how a string grid hides and restores columns and rows, filters rows, moves to a cell,
 * shows scroll hints, stretches and user-sizes columns, drops linked components when they are
 * deleted, and lays out its scroll bars. The helpers fill a grid with texts "rc" (row, column) and
 * read back what is shown. Each test builds its own grid, so no state carries over between tests.
 * Several checks compare shown indices with real ones. For example, with column 1 hidden, shown
 * column 2 is real column 3, and RemapColInv maps it back.
 */
#include "grid/ExtGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads one column over the rows now shown, so hidden rows do not appear in the list.
QStringList Column(const TExtStringGrid& g, int col)
{
    QStringList l;
    for (int r = 0; r < g.RowCount(); ++r)
        l << g.Cells(col, r);
    return l;
}

// Reads one row over the columns now shown, so hidden columns do not appear in the list.
QStringList Row(const TExtStringGrid& g, int row)
{
    QStringList l;
    for (int c = 0; c < g.ColCount(); ++c)
        l << g.Cells(c, row);
    return l;
}

// Cell texts "rc" (row, column) over a grid of the given size.
void Fill(TExtStringGrid& g, int cols, int rows)
{
    // The counts are set first, so every cell written below is inside the grid.
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.SetCells(c, r, QStringLiteral("%1%2").arg(r).arg(c));
}

} // namespace

TEST(GridHidden, HiddenColumnsKeepTheirCellsAndEventsGetRealColumns)
{
    TExtStringGrid g;
    Fill(g, 5, 4);
    g.SetColWidths(1, 33);
    g.HideColumn(1);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.NumHiddenColumns(), 1);
    EXPECT_TRUE(g.IsHiddenColumn(1));
    // Row 2 reads "20", "22", "23", "24": shown column 1 now holds real column 2.
    EXPECT_EQ(Row(g, 2), (QStringList{"20", "22", "23", "24"}));
    EXPECT_EQ(g.RemapCol(2), 3);
    EXPECT_EQ(g.RemapColInv(3), 2);

    int reported = -1;
    // The event is given the real column, so shown column 2 is reported as 3.
    g.OnGetEditorType = [&](QObject*, int col, int, TEditorType&) { reported = col; };
    g.SetOptions(g.Options() | goEditing);
    g.SetCol(2);
    g.ShowEditor();
    EXPECT_EQ(reported, 3);
    g.HideEditor();

    // Rows carry the hidden cells along.
    g.SetSortColumn(2);
    g.SetSortDirection(sdDescending);
    // Row 0 stays in place as the fixed row, and rows 1 to 3 are reversed. The hidden column 1
    // moves with its rows, which is why row 1 later reads "30" to "34".
    g.QSort();
    g.UnHideColumn(1);
    EXPECT_EQ(g.ColCount(), 5);
    // The width set before hiding comes back with the column.
    EXPECT_EQ(g.ColWidths(1), 33);
    EXPECT_EQ(Row(g, 1), (QStringList{"30", "31", "32", "33", "34"}));
    EXPECT_EQ(Row(g, 3), (QStringList{"10", "11", "12", "13", "14"}));

    // Both ends of the range are hidden, so row 0 keeps only "00", "01" and "04".
    g.HideColumns(2, 3);
    EXPECT_EQ(Row(g, 0), (QStringList{"00", "01", "04"}));
    g.UnHideColumnsAll();
    EXPECT_EQ(Row(g, 0), (QStringList{"00", "01", "02", "03", "04"}));
}

TEST(GridHidden, HiddenRowsComeBackInPlace)
{
    TExtStringGrid g;
    Fill(g, 3, 8);
    g.SetRowHeights(4, 40);
    // Rows 3, 4 and 5 are hidden, and hiding 4 again does not count twice, so 8 - 3 leaves 5 rows.
    g.HideRows(3, 5);
    g.HideRow(4); // already hidden: skipped
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.NumHiddenRows(), 3);
    EXPECT_TRUE(g.IsHiddenRow(4));
    EXPECT_EQ(Column(g, 1), (QStringList{"01", "11", "21", "61", "71"}));
    // Shown row 3 is real row 6, and real row 7 is shown at row 4.
    EXPECT_EQ(g.RealRowIndex(3), 6);
    EXPECT_EQ(g.DisplRowIndex(7), 4);

    g.HideRow(1);
    // UnHideRow takes a real index. Real row 4 returns between "21" and "61", bringing its height
    // of 40 to shown row 2.
    g.UnHideRow(4);
    EXPECT_EQ(Column(g, 1), (QStringList{"01", "21", "41", "61", "71"}));
    EXPECT_EQ(g.RowHeights(2), 40);
    g.UnHideRowsAll();
    EXPECT_EQ(Column(g, 1), (QStringList{"01", "11", "21", "31", "41", "51", "61", "71"}));
    EXPECT_EQ(g.RowHeights(4), 40);
    EXPECT_EQ(g.NumHiddenRows(), 0);
}

TEST(GridHidden, FilterHidesFailingRowsAndBringsThemBack)
{
    TExtStringGrid g;
    g.SetColCount(2);
    g.SetRowCount(6);
    const QStringList values{"Nome", "10", "25", "7", "30", "2"};
    for (int r = 0; r < 6; ++r)
        g.SetCells(1, r, values[r]);
    // The condition ">9" applies to column 1. Header row 0 ("Nome") is kept, 10, 25 and 30 pass,
    // and 7 and 2 are hidden.
    g.Filter().push_back(TFilterData{1, QStringLiteral(">9"), false});
    std::vector<int> progress;
    g.OnFilterProgress = [&](QObject*, qint16 p) { progress.push_back(p); };
    g.SetFilterActive(true);
    EXPECT_EQ(Column(g, 1), (QStringList{"Nome", "10", "25", "30"}));
    // There are five data rows, so progress rises in steps of 20 up to 100.
    EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 100}));
    g.SetFilterActive(false);
    EXPECT_EQ(Column(g, 1), values);

    // No row passes: one empty row keeps the header fixed, and goes again.
    g.Filter()[0].Condition = QStringLiteral(">1000");
    g.SetFilterActive(true);
    // When no row passes, one empty row stays below the header, so the grid still has one fixed
    // row.
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(Column(g, 1), (QStringList{"Nome", ""}));
    g.SetFilterActive(false);
    EXPECT_EQ(Column(g, 1), values);
    EXPECT_EQ(g.FixedRows(), 1);
}

TEST(GridHidden, GotoCellAndScrollHints)
{
    TExtStringGrid g;
    g.resize(300, 200);
    g.show();
    Fill(g, 4, 100);
    // Column 4 is past the last column, 3, so the call is ignored and Row stays at 1.
    g.GotoCell(4, 50); // beyond ColCount: nothing
    EXPECT_EQ(g.Row(), 1);
    g.GotoCell(2, 50);
    EXPECT_EQ(g.Row(), 50);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_LE(g.TopRow(), 50);
    EXPECT_GT(g.TopRow() + g.VisibleRowCount(), 50);
    // The target row ends up around the middle of the view, not at its bottom edge.
    EXPECT_LT(g.TopRow(), 50 - g.VisibleRowCount() / 2 + 1);

    int hinted = -1;
    g.OnScrollHint = [&](QObject*, int row, QString& s) {
        hinted = row;
        s += QStringLiteral("!");
    };
    // The default text "Row : 7" goes through OnScrollHint, which appends "!".
    EXPECT_EQ(g.ScrollHintText(7), QStringLiteral("Row : 7!"));
    g.SetScrollHints(shVertical);
    emit g.verticalScrollBar()->sliderMoved(30);
    g.verticalScrollBar()->setValue(30);
    // The hint is asked for the new top row after the slider moves.
    EXPECT_EQ(hinted, g.TopRow());
}

TEST(GridHidden, StretchedLastColumnFillsTheView)
{
    TExtStringGrid g;
    g.resize(400, 200);
    g.SetColCount(3);
    g.ColumnSize().SetStretch(true);
    const int client = g.viewport()->width();
    const int used = g.ColWidths(0) + g.ColWidths(1) + 2 * g.GridLineWidth();
    // The last column takes the viewport width left after the other columns and two grid lines,
    // less one pixel. It is worked out again when column 0 changes.
    EXPECT_EQ(g.ColWidths(2), client - used - 1);
    g.SetColWidths(0, 100);
    EXPECT_EQ(g.ColWidths(2), client - (100 + g.ColWidths(1) + 2 * g.GridLineWidth()) - 1);
}

TEST(GridHidden, UserSizingEndsWithItsEventAndScalesTheOthers)
{
    TExtStringGrid g;
    g.resize(500, 200);
    g.show();
    g.SetColCount(4);
    for (int c = 0; c < 4; ++c)
        g.SetColWidths(c, 50);
    g.SetOptions(g.Options() | goColSizing);
    g.MouseActions().SetAllColumnSize(true);
    int ended = -1;
    g.OnEndColumnSize = [&](QObject*, int col) { ended = col; };
    int sortAsked = 0;
    g.SetSortShow(true);
    g.SetRowCount(4);
    g.OnCanSort = [&](QObject*, int, bool&) { ++sortAsked; };

    const QRect r = g.CellRect(1, 0);
    // This point lies one pixel past column 1's right edge in the header row, where sizing starts.
    const QPoint edge(r.right() + 1, r.center().y());
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(g.viewport(), edge + QPoint(50, 0));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, edge + QPoint(50, 0));
    EXPECT_EQ(ended, 1);
    // A 50-pixel drag widens column 1 from 50 to 100, and AllColumnSize gives the other columns
    // the same width.
    EXPECT_EQ(g.ColWidths(1), 100);
    EXPECT_EQ(g.ColWidths(0), 100);
    EXPECT_EQ(g.ColWidths(3), 100);
    EXPECT_EQ(sortAsked, 0); // a sizing is no header click
}

TEST(GridHidden, RemovedLinkedComponentsAreForgottenOneByOne)
{
    TExtStringGrid g;
    auto* pictures = new TPictureContainer;
    auto* checker = new TExtStringGridCheck;
    g.SetPictureContainer(pictures);
    g.SetCellChecker(checker);
    // Deleting the checker clears only that link; the picture container stays linked until it is
    // deleted too.
    delete checker;
    EXPECT_EQ(g.CellChecker(), nullptr);
    EXPECT_EQ(g.PictureContainer(), pictures);
    delete pictures;
    EXPECT_EQ(g.PictureContainer(), nullptr);
}

TEST(GridScrollBars, EachBarIsShownWholeAtTheScrollWidth)
{
    struct Case {
        int width;
        bool afterShowing;
    };
    // The scroll widths are applied both before and after the grid is shown.
    const Case cases[] = {{16, false}, {20, false}, {12, false}, {16, true}, {21, true}};
    for (const Case& c : cases) {
        TExtStringGrid g;
        Fill(g, 20, 100);
        g.resize(300, 200);
        if (!c.afterShowing)
            g.SetScrollWidth(c.width);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        if (c.afterShowing)
            g.SetScrollWidth(c.width);
        QApplication::processEvents();
        QScrollBar* v = g.verticalScrollBar();
        QScrollBar* h = g.horizontalScrollBar();
        // Twenty columns by 100 rows overflow a 300 by 200 grid both ways, so both bars show.
        ASSERT_TRUE(v->isVisible() && h->isVisible());
        // The bar, the slot the grid gives it, and what of it is inside the grid.
        const QRect vBar(v->mapTo(&g, QPoint(0, 0)), v->size());
        const QRect hBar(h->mapTo(&g, QPoint(0, 0)), h->size());
        EXPECT_EQ(v->width(), c.width);
        EXPECT_EQ(v->parentWidget()->width(), c.width);
        // The bar, the slot the grid gives it, and the part of the bar inside the grid all have
        // the scroll width.
        EXPECT_EQ((vBar & g.rect()).width(), c.width);
        // The bar sits flush against the inside of the frame, and the viewport ends just before
        // it.
        EXPECT_EQ(vBar.right(), g.rect().right() - g.frameWidth());
        EXPECT_EQ(g.viewport()->geometry().right() + 1, vBar.left());
        EXPECT_EQ(h->height(), c.width);
        EXPECT_EQ(h->parentWidget()->height(), c.width);
        EXPECT_EQ((hBar & g.rect()).height(), c.width);
        EXPECT_EQ(hBar.bottom(), g.rect().bottom() - g.frameWidth());
        EXPECT_EQ(g.viewport()->geometry().bottom() + 1, hBar.top());
    }
}
