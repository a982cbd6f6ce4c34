/*
 * Checks TExtStringGrid's sorting from start to finish: sort styles set by OnGetFormat or found
 * from the text, where blank cells go, ties broken by the columns to the right, fixed footers and
 * node groups, indexed multi-column sorts, custom and raw compare handlers, and header clicks.
 * Fill builds a grid with one header row and a fixed column 0 that numbers the data rows, so after
 * a sort that column shows where each row came from. Column reads one column from row 1 down for
 * the assertions. ReferenceSort replays a partition sort on plain string lists, so the exact order
 * of equal rows after a header click can be checked against it.
 */
#include "grid/ExtGrid.h"
#include "platform/rtl/Exceptions.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads column col from row from down to the last row; the default of 1 skips the header row.
QStringList Column(const TExtStringGrid& g, int col, int from = 1)
{
    QStringList l;
    for (int r = from; r < g.RowCount(); ++r)
        l << g.Cells(col, r);
    return l;
}

// One header row, one fixed column numbering the rows, data from column 1.
void Fill(TExtStringGrid& g, const QList<QStringList>& rows)
{
    // One more column than the data, for the numbering column 0. An empty list still gets two
    // columns.
    g.SetColCount(rows.isEmpty() ? 2 : static_cast<int>(rows[0].size()) + 1);
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        g.SetCells(0, r + 1, QString::number(r + 1));
        for (int c = 0; c < rows[r].size(); ++c)
            g.SetCells(c + 1, r + 1, rows[r][c]);
    }
}

// Wraps each text as a one-column row for Fill.
QList<QStringList> Singles(const QStringList& l)
{
    QList<QStringList> rows;
    for (const QString& s : l)
        rows << QStringList{s};
    return rows;
}

} // namespace

TEST(GridSort, StylesOrderTexts)
{
    struct Case {
        const char* name;
        int style; // -1: leave OnGetFormat unset (automatic detection)
        QStringList input;
        QStringList ascending;
    };
    // Automatic detection orders plain numbers, comma-decimal numbers with dot thousands, and
    // day/month/year dates by their values. Style 1 compares code units, so "100" comes before
    // "9".
    const Case cases[] = {
        {"automatic numbers", -1, {"10", "9", "100"}, {"9", "10", "100"}},
        {"byte-wise", 1, {"10", "9", "100"}, {"10", "100", "9"}},
        {"automatic thousands", -1, {"1.234,50", "999,00", "-2,5"}, {"-2,5", "999,00", "1.234,50"}},
        {"automatic dates", -1, {"15/03/2020", "01/12/2019", "02/01/2021"},
         {"01/12/2019", "15/03/2020", "02/01/2021"}},
        {"upper case", 4, {"b", "A", "c", "D"}, {"A", "b", "c", "D"}},
        {"markup stripped", 13, {"<B>b</B>", "a", "<I>c</I>"}, {"a", "<B>b</B>", "<I>c</I>"}},
        {"numeric with a prefix", 2, {"R$ 10", "R$ 9", "R$ 100"}, {"R$ 9", "R$ 10", "R$ 100"}},
        {"day first", 6, {"3-2-2020", "1.3.2020", "31/1/2020"}, {"31/1/2020", "3-2-2020", "1.3.2020"}},
    };
    for (const Case& c : cases) {
        TExtStringGrid g;
        Fill(g, Singles(c.input));
        g.SetSortColumn(1);
        // OnGetFormat is set only for explicit styles. The lambda captures the loop's c by
        // reference, which stays valid because QSort runs within the same iteration. Style 2 also
        // needs "R$ " given as the prefix.
        if (c.style >= 0)
            g.OnGetFormat = [&](QObject*, int, TSortStyle& s, QString& pre, QString&) {
                s = c.style;
                if (c.style == 2)
                    pre = QStringLiteral("R$ ");
            };
        g.QSort();
        EXPECT_EQ(Column(g, 1), c.ascending) << c.name;
        // For every style, the descending run over the already ascending column must give the
        // exact reverse.
        g.SetSortDirection(sdDescending);
        g.QSort();
        QStringList reversed(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(Column(g, 1), reversed) << c.name;
    }
}

TEST(GridSort, BlanksStayAtTheirEndInBothDirections)
{
    // With SortIgnoreBlanks, the two empty cells go to the end that blFirst or blLast names, in
    // either direction; only the non-blank texts flip.
    for (const TSortBlankPosition pos : {blFirst, blLast}) {
        for (const TSortDirection dir : {sdAscending, sdDescending}) {
            TExtStringGrid g;
            Fill(g, Singles({"b", "", "c", "a", ""}));
            g.SetSortIgnoreBlanks(true);
            g.SetSortBlankPosition(pos);
            g.SetSortDirection(dir);
            g.SetSortColumn(1);
            g.QSort();
            const QStringList got = Column(g, 1);
            const QStringList texts = dir == sdAscending ? QStringList{"a", "b", "c"} : QStringList{"c", "b", "a"};
            const QStringList expected = pos == blFirst ? QStringList{"", ""} + texts : texts + QStringList{"", ""};
            EXPECT_EQ(got, expected) << pos << dir;
        }
    }
}

TEST(GridSort, TiesGoToTheColumnsOnTheRightOnly)
{
    TExtStringGrid g;
    // Columns: 1 left of the sort column, 2 the sort column, 3 the tie-break.
    Fill(g, {{"z", "1", "c"}, {"y", "1", "a"}, {"x", "0", "b"}, {"w", "1", "b"}});
    // The three rows tied on "1" are ordered by column 3 alone, giving a, b, c and so y, w, z in
    // column 1. Ordering by column 1 would have given w, y, z, so the column to the left is never
    // consulted.
    g.SetSortColumn(2);
    g.QSort();
    EXPECT_EQ(Column(g, 2), (QStringList{"0", "1", "1", "1"}));
    EXPECT_EQ(Column(g, 3), (QStringList{"b", "a", "b", "c"}));
    // The rows moved whole; the fixed column went with them.
    EXPECT_EQ(Column(g, 1), (QStringList{"x", "y", "w", "z"}));
    EXPECT_EQ(Column(g, 0), (QStringList{"3", "2", "4", "1"}));
    EXPECT_EQ(g.RowCount(), 5); // the spare rows are gone
}

TEST(GridSort, NormalCellsOnlyKeepsTheRowNumbers)
{
    TExtStringGrid g;
    Fill(g, Singles({"c", "a", "b"}));
    // With SortNormalCellsOnly, the fixed column 0 stays put and keeps 1, 2, 3 while the data
    // column is sorted.
    g.SetSortNormalCellsOnly(true);
    g.SetSortColumn(1);
    g.QSort();
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Column(g, 0), (QStringList{"1", "2", "3"}));
}

TEST(GridSort, FootersAndGroupsStayInPlace)
{
    TExtStringGrid g;
    Fill(g, Singles({"c", "a", "b", "total"}));
    // The last row is a fixed footer, so "total" stays last even in a descending sort.
    g.SetFixedFooters(1);
    g.SetSortColumn(1);
    g.SetSortDirection(sdDescending);
    g.QSort();
    EXPECT_EQ(Column(g, 1), (QStringList{"c", "b", "a", "total"}));

    TExtStringGrid n;
    n.SetEnableGraphics(true);
    Fill(n, Singles({"G1", "b", "a", "G0", "z", "y", "x"}));
    // Rows 1 and 4 are nodes. QSortGroup sorts the rows under each node on their own and leaves
    // both node rows in place, still marked as nodes.
    n.AddNode(1, 0);
    n.AddNode(4, 0);
    n.SetSortColumn(1);
    n.QSortGroup();
    EXPECT_EQ(Column(n, 1), (QStringList{"G1", "a", "b", "G0", "x", "y", "z"}));
    EXPECT_TRUE(n.IsNode(1));
    EXPECT_TRUE(n.IsNode(4));
}

TEST(GridSort, IndexedSortUsesEachColumnsDirection)
{
    TExtStringGrid g;
    Fill(g, {{"a", "1"}, {"b", "2"}, {"a", "3"}, {"b", "1"}});
    // With no indexes the indexed sort throws the grid error and moves nothing.
    EXPECT_THROW(g.QSortIndexed(), EExtGridError);
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "b", "a", "b"}));

    // Column 1 ascending, then column 2 descending among ties: the two "a" rows give 3 then 1, and
    // the two "b" rows give 2 then 1.
    g.SortIndexes().AddIndex(1, true);
    g.SortIndexes().AddIndex(2, false);
    g.QSortIndexed();
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "a", "b", "b"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"3", "1", "2", "1"}));
}

TEST(GridSort, CustomAndRawComparisonsAndTheCurrentRow)
{
    TExtStringGrid g;
    Fill(g, Singles({"aaa", "b", "cc"}));
    // Style 8 passes comparisons to OnCustomCompare, which here orders by length: b, cc, aaa.
    g.OnGetFormat = [](QObject*, int, TSortStyle& s, QString&, QString&) { s = 8; };
    g.OnCustomCompare = [](QObject*, const QString& a, const QString& b, int& res) {
        res = static_cast<int>(a.size() - b.size());
    };
    g.SetSortColumn(1);
    g.SetRow(3);
    g.QSort();
    EXPECT_EQ(Column(g, 1), (QStringList{"b", "cc", "aaa"}));
    // Row() is still 3 after the sort, though a different text now sits in that row.
    EXPECT_EQ(g.Row(), 3);

    int rawCalls = 0;
    // Style 12 calls OnRawCompare with the column and two row numbers. The handler negates the
    // text comparison, so the result is descending by text.
    g.OnGetFormat = [](QObject*, int, TSortStyle& s, QString&, QString&) { s = 12; };
    g.OnRawCompare = [&](QObject* sender, int col, int r1, int r2, int& res) {
        ++rawCalls;
        auto* grid = static_cast<TExtStringGrid*>(sender);
        res = -grid->Cells(col, r1).compare(grid->Cells(col, r2));
    };
    g.QSort();
    EXPECT_GT(rawCalls, 0);
    EXPECT_EQ(Column(g, 1), (QStringList{"cc", "b", "aaa"}));
}

// A row's cells, object, check box, mark and height move together; a
// comparison that fails half-way leaves every row where it was.
TEST(GridSort, RowsMoveWholeAndAFailedSortMovesNothing)
{
    TExtStringGrid g;
    g.SetEnableGraphics(true);
    Fill(g, {{"d", "4"}, {"b", "2"}, {"a", "1"}, {"c", "3"}});
    QObject tag;
    g.SetObjects(2, 2, &tag);          // row "b"
    g.AddCheckBox(2, 4, true);         // row "c"
    g.SetRowSelected(1, true);         // row "d"
    g.SetRowHeights(3, 40);            // row "a"
    g.SetSortColumn(1);
    g.QSort();
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"1", "2", "3", "4"}));
    // Each attribute followed its row: "a" went from row 3 to row 1 with height 40, "b" stayed in
    // row 2 with the object, "c" went from row 4 to row 3 with its check box, and "d" went from
    // row 1 to row 4 with its selection.
    EXPECT_EQ(g.Objects(2, 2), &tag);
    EXPECT_TRUE(g.HasCheckBox(2, 3));
    EXPECT_FALSE(g.HasCheckBox(2, 4));
    EXPECT_TRUE(g.RowSelected(4));
    EXPECT_FALSE(g.RowSelected(1));
    EXPECT_EQ(g.RowHeights(1), 40);
    EXPECT_EQ(g.RowHeights(3), g.DefaultRowHeight());

    // Reversing the rows swaps some of them; the last comparison fails.
    int calls = 0;
    int failAt = -1;
    auto reversed = [&](QObject*, const QString& a, const QString& b, int& res) {
        if (++calls == failAt)
            throw Exception(QStringLiteral("comparison failed"));
        res = -a.compare(b);
    };
    auto custom = [](QObject*, int, TSortStyle& s, QString&, QString&) { s = 8; };
    // A dry run on a plain grid with the same four sorted texts counts the comparisons that
    // reversing them takes. failAt is then set to that count, so the same run on g fails on its
    // last comparison, after some swaps would have been made.
    TExtStringGrid dry;
    Fill(dry, Singles({"a", "b", "c", "d"}));
    dry.SetSortColumn(1);
    dry.OnGetFormat = custom;
    dry.OnCustomCompare = reversed;
    dry.QSort();
    ASSERT_EQ(Column(dry, 1), (QStringList{"d", "c", "b", "a"}));
    failAt = calls;
    calls = 0;
    g.OnGetFormat = custom;
    g.OnCustomCompare = reversed;
    // The throw leaves column 1, the fixed column's 3, 2, 4, 1 from the first sort, the object and
    // the height exactly as they were before this call.
    EXPECT_THROW(g.QSort(), Exception);
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(Column(g, 0), (QStringList{"3", "2", "4", "1"}));
    EXPECT_EQ(g.Objects(2, 2), &tag);
    EXPECT_EQ(g.RowHeights(1), 40);
}

// The sort reads each row's text once; a handler that changes cells or rows
// under it stops it with an error, and the rows stay as they were.
TEST(GridSort, AHandlerThatChangesTheCellsStopsTheSort)
{
    struct Caso {
        const char* nome;
        int style;
        std::function<void(TExtStringGrid&)> muda;
    };
    // Each case changes the grid from a different handler: style 1 in OnGetFormat, style 8 in
    // OnCustomCompare, style 12 in OnRawCompare.
    const std::vector<Caso> casos = {
        {"format writes a cell", 1, [](TExtStringGrid& g) { g.SetCells(1, 2, QStringLiteral("novo texto")); }},
        {"custom removes a row", 8, [](TExtStringGrid& g) { g.RemoveRows(1, 1); }},
        {"raw inserts a row", 12, [](TExtStringGrid& g) { g.InsertRows(1, 1); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TExtStringGrid g;
        Fill(g, Singles({"d", "b", "a", "c"}));
        g.SetSortColumn(1);
        bool feito = false;
        // Runs c.muda on the first handler call only, so the grid changes exactly once during the
        // sort.
        auto mudaUmaVez = [&] {
            if (!feito) {
                feito = true;
                c.muda(g);
            }
        };
        g.OnGetFormat = [&](QObject*, int, TSortStyle& s, QString&, QString&) {
            s = c.style;
            if (c.style == 1)
                mudaUmaVez();
        };
        g.OnCustomCompare = [&](QObject*, const QString& a, const QString& b, int& res) {
            mudaUmaVez();
            res = a.compare(b);
        };
        g.OnRawCompare = [&](QObject*, int col, int r1, int r2, int& res) {
            mudaUmaVez();
            res = g.Cells(col, r1).compare(g.Cells(col, r2));
        };
        // Refills the grid with the starting texts and takes that column as antes.
        const QStringList antes = [&] {
            Fill(g, Singles({"d", "b", "a", "c"}));
            return Column(g, 1);
        }();
        // The sort must stop with EExtGridError, and the handler's change must have happened.
        EXPECT_THROW(g.QSort(), EExtGridError);
        EXPECT_TRUE(feito);
        // Only the handler's own change is there.
        const QStringList depois = Column(g, 1);
        // The column length changes only through the handler's own removal (style 8) or insertion
        // (style 12). For style 1 the column is the start plus the written cell, so no row moved.
        EXPECT_EQ(depois.size(), antes.size() + (c.style == 8 ? -1 : c.style == 12 ? 1 : 0));
        if (c.style == 1) {
            EXPECT_EQ(depois, (QStringList{"d", "novo texto", "a", "c"}));
        }
    }
}

TEST(GridSort, LargeSortedAndEqualInputs)
{
    // Already sorted, reversed and all-equal keys must neither recurse deeply
    // nor lose rows.
    for (int pattern = 0; pattern < 3; ++pattern) {
        TExtStringGrid g;
        const int n = 3000;
        g.SetColCount(2);
        g.SetRowCount(n + 1);
        for (int r = 1; r <= n; ++r)
            g.SetCells(1, r, QString::number(pattern == 0 ? r : pattern == 1 ? n - r : 7));
        g.SetSortColumn(1);
        g.QSort();
        // Checks numeric order row by row; ASSERT stops at the first break, so one failure does
        // not flood the output.
        for (int r = 2; r <= n; ++r)
            ASSERT_LE(g.Cells(1, r - 1).toInt(), g.Cells(1, r).toInt()) << pattern << " row " << r;
        EXPECT_EQ(g.RowCount(), n + 1);
    }
}

namespace {

// Clicks the centre of column col's header cell on the viewport, with optional modifiers.
void ClickHeader(TExtStringGrid& g, int col, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QRect r = g.CellRect(col, 0);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mods, r.center());
}

} // namespace

TEST(GridSort, HeaderClicks)
{
    TExtStringGrid g;
    g.resize(400, 300);
    g.show();
    Fill(g, {{"b", "2"}, {"c", "1"}, {"a", "3"}});
    g.SetSortShow(true);
    int clicked = -1;
    g.OnClickSort = [&](QObject*, int col) { clicked = col; };

    // The first click on a column sorts it ascending and reports the column to OnClickSort.
    ClickHeader(g, 1);
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(clicked, 1);
    ClickHeader(g, 1); // the same column flips the direction
    EXPECT_EQ(Column(g, 1), (QStringList{"c", "b", "a"}));
    ClickHeader(g, 2); // another column starts ascending
    EXPECT_EQ(g.SortDirection(), sdAscending);
    EXPECT_EQ(Column(g, 2), (QStringList{"1", "2", "3"}));

    // OnCanSort clearing doSort stops the click from sorting, so column 2 keeps its order.
    g.OnCanSort = [](QObject*, int, bool& doSort) { doSort = false; };
    ClickHeader(g, 1);
    EXPECT_EQ(Column(g, 2), (QStringList{"1", "2", "3"}));
    g.OnCanSort = nullptr;

    // With the index list: Shift adds a column, a plain click starts over.
    g.SetSortIndexShow(true);
    // A click on column 2 and a Shift-click on column 1 put both in the index list. A plain click
    // on column 1 then replaces the list with column 1 alone and sorts by it.
    ClickHeader(g, 2);
    ClickHeader(g, 1, Qt::ShiftModifier);
    ASSERT_EQ(g.SortIndexes().Count(), 2);
    ClickHeader(g, 1);
    ASSERT_EQ(g.SortIndexes().Count(), 1);
    EXPECT_EQ(TSortIndexList::Column(g.SortIndexes().Items(0)), 1);
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "b", "c"}));
}

// With column moving on, a press on a header starts a move; a click that
// moved nothing still sorts, a drag that moved the column does not.
TEST(GridSort, HeaderClicksSortWithColumnMovingOn)
{
    TExtStringGrid g;
    g.resize(400, 300);
    g.show();
    Fill(g, {{"b", "2"}, {"c", "1"}, {"a", "3"}});
    // goColMoving makes a press on a header start a column move.
    g.SetOptions(g.Options() | goColMoving);
    g.SetSortShow(true);

    ClickHeader(g, 1);
    EXPECT_EQ(Column(g, 1), (QStringList{"a", "b", "c"}));

    const QPoint from = g.CellRect(2, 0).center();
    const QPoint to = g.CellRect(1, 0).center();
    QTest::mousePress(g.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(g.viewport(), to);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    // Dragging column 2's header onto column 1 swaps the columns without sorting. Column 1 now
    // holds the numbers 3, 2, 1 that the first sort left in column 2.
    EXPECT_EQ(Column(g, 1), (QStringList{"3", "2", "1"})); // moved, not sorted
    EXPECT_EQ(Column(g, 2), (QStringList{"a", "b", "c"}));
}

TEST(GridSort, TwoRowGridIsNeverSortedByAClick)
{
    TExtStringGrid g;
    g.resize(400, 300);
    g.show();
    // One data row plus the header makes two rows, and a header click then never asks OnCanSort.
    Fill(g, {{"b"}});
    g.SetSortShow(true);
    bool asked = false;
    g.OnCanSort = [&](QObject*, int, bool&) { asked = true; };
    ClickHeader(g, 1);
    EXPECT_FALSE(asked);
}

namespace {

// The partition sort as the grid has always run it, on plain rows: the
// middle row copied aside as the pivot, equal rows never swapped. Rows equal
// in every compared column come out in the order this walk leaves them.
struct ReferenceSort {
    std::vector<QStringList> rows; // rows[0] is the header
    int cols = 0;
    // When set, Cmp moves on to the next columns to the right on equal values.
    bool full = true;

    // Returns -1, 0 or 1 for column col. With full set, a tie moves on to col + 1 until col
    // reaches cols - 2. With 3 columns, column 1 and then column 2 are compared, and column 2 is
    // the last.
    int Cmp(const QStringList& a, const QStringList& b, int col) const
    {
        for (;;) {
            const int c = a[col].compare(b[col]);
            const int res = c > 0 ? 1 : c < 0 ? -1 : 0;
            if (res != 0 || !full || col > cols - 2)
                return res;
            ++col;
        }
    }
    // Partition sort over rows[left..right]. d is 1 for ascending and -1 for descending, so a Cmp
    // result equal to d means the row belongs further on. The pivot is copied before any swap, so
    // swaps never change it. Rows that compare equal are stepped past without being swapped.
    void Sort(int col, int left, int right, int d)
    {
        const QStringList pivot = rows[static_cast<size_t>((left + right) / 2)];
        int i = left, j = right;
        do {
            // The scans stop at the range ends, so i never passes right and j never passes left.
            while (Cmp(pivot, rows[i], col) == d && i < right)
                ++i;
            while (Cmp(rows[j], pivot, col) == d && j > left)
                --j;
            if (i <= j) {
                if (i != j && Cmp(rows[i], rows[j], col) != 0)
                    std::swap(rows[i], rows[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            Sort(col, left, j, d);
        if (i < right)
            Sort(col, i, right, d);
    }
};

} // namespace

TEST(GridSort, HeaderSortKeepsThePartitionOrderOfEqualRows)
{
    // Column 0 tells the rows apart but never takes part; columns 1 and 2
    // repeat, so many rows compare equal and their order shows the walk.
    constexpr int kRows = 3000;
    for (auto [full, autoFormat] : {std::pair{true, true}, {true, false}, {false, true}}) {
        TExtStringGrid g;
        g.resize(300, 200);
        g.SetColCount(3);
        g.SetRowCount(kRows + 1);
        g.SetSortShow(true);
        g.SetSortFull(full);
        g.SetSortAutoFormat(autoFormat); // letters: detected as plain text
        ReferenceSort ref;
        ref.cols = 3;
        ref.full = full;
        ref.rows.push_back({"", "", ""});
        // A fixed linear congruential generator from seed 7 gives the same rows on every run.
        // Column 1 gets one of seven letters from 'a', and column 2 one of three letters from 'p'.
        quint32 seed = 7;
        for (int r = 1; r <= kRows; ++r) {
            seed = seed * 1103515245u + 12345u;
            const QStringList row{QString::number(r), QString(QChar(u'a' + (seed >> 16) % 7)),
                                  QString(QChar(u'p' + (seed >> 8) % 3))};
            ref.rows.push_back(row);
            for (int c = 0; c < 3; ++c)
                g.SetCells(c, r, row[c]);
        }
        g.show();
        int calls = 0;
        // Counts OnGetFormat calls and checks that none of them names column 0.
        g.OnGetFormat = [&](QObject*, int ACol, TSortStyle&, QString&, QString&) {
            ++calls;
            EXPECT_GE(ACol, 1);
        };
        for (int d : {1, -1}) { // the first click sorts ascending, the second descending
            calls = 0;
            QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.CellRect(1, 0).center());
            // The reference sorts its rows as the grid has just sorted them. On the second pass
            // both are re-sorted descending from the ascending result.
            ref.Sort(1, 1, kRows, d);
            QStringList got, want;
            for (int r = 1; r <= kRows; ++r) {
                got << g.Cells(0, r);
                want << ref.rows[static_cast<size_t>(r)][0];
            }
            // Column 0 tells the rows apart, so comparing it checks the order of equal rows, not
            // only the order of the keys.
            ASSERT_EQ(got, want) << "full " << full << " direction " << d;
            EXPECT_GT(calls, kRows); // asked for every comparison
        }
    }
}

TEST(GridSort, ByteWiseOrderIsTheCodeUnitOrder)
{
    // Long common starts, prefixes of each other, case, accents and
    // characters beyond the first plane.
    const QString longStart = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QStringList texts{longStart + "2",     longStart + "10", longStart,         longStart.left(16),
                      longStart.left(17),  "abc",            "abd",             "ab",
                      "Abc",               QString::fromUtf8("Ábc"), QString::fromUtf8("\xF0\x9F\x98\x80x"),
                      QString::fromUtf8("\xEF\xBC\xA1"), "b",  longStart + "1"};
    TExtStringGrid g;
    Fill(g, Singles(texts));
    g.SetSortAutoFormat(false);
    g.SetSortColumn(1);
    g.QSort();
    // With automatic format off, the grid must match QString::compare. That compare works on
    // UTF-16 code units, so a prefix sorts before its longer forms and upper-case letters sort
    // before lower-case ones.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    EXPECT_EQ(Column(g, 1), texts);
}
