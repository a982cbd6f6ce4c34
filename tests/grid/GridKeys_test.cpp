/*
 * Drives TExtStringGrid through key presses, mouse events, direct calls and sizing calls, then
 * checks the cells, the current cell, the selection and which handler callbacks ran, with what
 * arguments. Fill gives each grid a column of single letters under one fixed row and fixed column,
 * and Column reads that column back so that inserts, deletes and pastes can be compared as lists.
 * The GridMouse fixture shows a 400 by 300 grid and waits for it to be exposed, since cell
 * rectangles, hovering and clicks need a real window. Each test sets its permissions and handlers
 * before the event that should use them.
 */
#include "grid/ExtGrid.h"
#include "tests/grid/DicaMostrada.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Rows "A", "B", ... in column 1 under one fixed row and column.
void Fill(TExtStringGrid& g, const QStringList& rows)
{
    // Three columns: the fixed column 0, column 1 with the letters, and an empty column 2 used for
    // second values, checkboxes and links.
    g.SetColCount(3);
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        g.SetCells(1, r + 1, rows.at(r));
}

// Starts at row 1 so the fixed header row is never compared.
QStringList Column(const TExtStringGrid& g, int col)
{
    QStringList l;
    for (int r = 1; r < g.RowCount(); ++r)
        l << g.Cells(col, r);
    return l;
}

} // namespace

// Current row 3 holds "C". After inserts an empty row 4 and announces 4; before inserts at 3,
// pushing "C" down to 4, and announces 3. In both cases the new row becomes current.
// OnCanInsertRow is always asked about the current row, 3.
TEST(GridKeys, InsertKeyAsksThenInsertsAfterOrBefore)
{
    struct Case {
        TInsertPosition pos;
        QStringList rows;
        int told;
        int current;
    } cases[] = {
        {pInsertAfter, {"A", "B", "C", "", "D"}, 4, 4},
        {pInsertBefore, {"A", "B", "", "C", "D"}, 3, 3},
    };
    // A fresh grid for each case, so the refusals at the end of one case cannot touch the next.
    for (const Case& c : cases) {
        TExtStringGrid g;
        Fill(g, {"A", "B", "C", "D"});
        g.Navigation().SetAllowInsertRow(true);
        g.Navigation().SetInsertPosition(c.pos);
        g.SetRow(3);
        std::vector<int> asked, told;
        g.OnCanInsertRow = [&](QObject*, int ARow, bool& CanInsert) {
            // The question arrives with CanInsert already true, so a handler that does nothing
            // allows the insert.
            EXPECT_TRUE(CanInsert);
            asked.push_back(ARow);
        };
        g.OnAutoInsertRow = [&](QObject*, int ARow) { told.push_back(ARow); };
        QTest::keyClick(&g, Qt::Key_Insert);
        EXPECT_EQ(Column(g, 1), c.rows);
        EXPECT_EQ(asked, std::vector<int>{3});
        EXPECT_EQ(told, std::vector<int>{c.told});
        EXPECT_EQ(g.Row(), c.current);

        // Refused: nothing changes; with Ctrl or Shift held nothing is asked.
        g.OnCanInsertRow = [&](QObject*, int, bool& CanInsert) { CanInsert = false; };
        QTest::keyClick(&g, Qt::Key_Insert);
        QTest::keyClick(&g, Qt::Key_Insert, Qt::ControlModifier);
        // Header plus five rows after the one accepted insert: the refused key and the Ctrl key
        // added nothing.
        EXPECT_EQ(g.RowCount(), 6);
        EXPECT_EQ(told.size(), 1u);
    }
}

// OnCanDeleteRow can refuse, a grid with a single normal row empties that row rather than removing
// it, and a grid whose only row is a footer asks nothing.
TEST(GridKeys, DeleteKeyRemovesOrEmptiesTheRow)
{
    TExtStringGrid g;
    Fill(g, {"A", "B"});
    g.SetCells(2, 1, QStringLiteral("a2"));
    g.Navigation().SetAllowDeleteRow(true);
    std::vector<int> told;
    bool allow = true;
    g.OnCanDeleteRow = [&](QObject*, int, bool& CanDelete) { CanDelete = allow; };
    g.OnAutoDeleteRow = [&](QObject*, int ARow) { told.push_back(ARow); };

    // allow is read each time the handler runs, so changing it between key presses refuses the
    // first Delete and lets the next two through.
    g.SetRow(1);
    allow = false;
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(Column(g, 1), (QStringList{"A", "B"}));

    allow = true;
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(Column(g, 1), QStringList{"B"});
    g.SetCells(2, 1, QStringLiteral("b2"));
    // The only normal row is emptied, not removed, and still told.
    QTest::keyClick(&g, Qt::Key_Delete);
    // The header plus one row: the last normal row is never removed, only every one of its cells
    // cleared.
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(1, 1), QString());
    EXPECT_EQ(g.Cells(2, 1), QString());
    // Row 1 twice: first for removing "A", then for emptying "B", which had moved up to row 1.
    EXPECT_EQ(told, (std::vector<int>{1, 1}));

    // No normal row at all: nothing is asked.
    TExtStringGrid empty;
    // With one row, no fixed rows and one footer, that row is the footer and no normal row is left
    // to delete.
    empty.SetRowCount(1);
    empty.SetFixedRows(0);
    empty.SetFixedFooters(1);
    empty.Navigation().SetAllowDeleteRow(true);
    bool asked = false;
    empty.OnCanDeleteRow = [&](QObject*, int, bool&) { asked = true; };
    QTest::keyClick(&empty, Qt::Key_Delete);
    EXPECT_FALSE(asked);
}

// With clipboard short-cuts on, Shift+Delete cuts the current cell, Ctrl+Insert copies and
// Shift+Insert pastes, taking these keys away from row deletion and insertion. The handler set
// here allows every row delete, because it leaves the incoming value as it is.
TEST(GridKeys, ClipboardShortCutsWinOverRowKeys)
{
    TExtStringGrid g;
    Fill(g, {"A", "B", "C"});
    g.SetOptions(g.Options() | goEditing);
    g.Navigation().SetAllowDeleteRow(true);
    g.Navigation().SetAllowInsertRow(true);
    g.OnCanDeleteRow = [](QObject*, int, bool&) {};
    g.SetCol(1);
    g.SetRow(2);

    // Without the short-cuts Shift+Delete deletes the row.
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Column(g, 1), (QStringList{"A", "C"}));

    // From here Shift+Delete goes to the cut path. Current cell is column 1, row 2, which holds
    // "C" after "B" was deleted.
    g.Navigation().SetAllowClipboardShortCuts(true);
    int cutsAsked = 0;
    bool allowCut = false;
    // Counts the questions and answers with allowCut, so the first cut is refused and the second
    // allowed.
    g.OnClipboardCut = [&](QObject*, bool& Allow) {
        ++cutsAsked;
        Allow = allowCut;
    };
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Column(g, 1), (QStringList{"A", "C"}));
    // A refused cut leaves both the cells and the clipboard as they were.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    allowCut = true;
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(cutsAsked, 2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("C"));
    // An allowed cut copies the cell text and empties only that cell; the row itself stays.
    EXPECT_EQ(Column(g, 1), (QStringList{"A", ""}));

    // Ctrl+Insert copies and never inserts; Shift+Insert pastes.
    g.SetRow(1);
    QTest::keyClick(&g, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A"));
    // Still the header plus two rows: Ctrl+Insert put "A" on the clipboard and inserted no row.
    EXPECT_EQ(g.RowCount(), 3);
    g.SetRow(2);
    QTest::keyClick(&g, Qt::Key_Insert, Qt::ShiftModifier);
    // The paste writes the clipboard's "A" into column 1 of row 2.
    EXPECT_EQ(Column(g, 1), (QStringList{"A", "A"}));
}

// The checkbox in column 2, row 1, is the current cell, so Space flips it rather than typing into
// the cell or opening the editor.
TEST(GridKeys, SpaceTogglesACheckBoxAndTypesNothing)
{
    TExtStringGrid g;
    Fill(g, {"A", "B"});
    g.SetEnableGraphics(true);
    g.SetOptions(g.Options() | goEditing);
    g.AddCheckBox(2, 1, false);
    std::vector<bool> states;
    g.OnCheckBoxClick = [&](QObject*, int ACol, int ARow, bool State) {
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(ARow, 1);
        states.push_back(State);
    };
    g.SetCol(2);
    g.SetRow(1);
    QTest::keyClick(&g, Qt::Key_Space);
    QTest::keyClick(&g, Qt::Key_Space);
    // Each press reports the new state: false to true, then back to false.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(g.Cells(2, 1), QString());
    EXPECT_FALSE(g.EditorMode());

    // A cell that may not be edited keeps its state.
    g.OnCanEditCell = [](QObject*, int, int, bool& CanEdit) { CanEdit = false; };
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(states.size(), 2u);
    EXPECT_FALSE(g.GetCheckBoxState(2, 1));
}

// AdvanceCell moves from the given cell, forward when the third argument is true. Two rows give
// row count 3, and column 2, row 2 is the last normal cell.
TEST(GridKeys, AdvancingPastTheLastCellAddsARowOnlyWhenAllowed)
{
    TExtStringGrid g;
    Fill(g, {"A", "B"});
    g.SetOptions(g.Options() | goEditing);
    g.Navigation().SetAdvanceOnEnter(true);
    g.Navigation().SetAdvanceInsert(true);
    bool canAdd = false;
    std::vector<int> added;
    g.OnCanAddRow = [&](QObject*, bool& CanAdd) { CanAdd = canAdd; };
    g.OnAutoAddRow = [&](QObject*, int ARow) { added.push_back(ARow); };
    g.SetCol(2);
    g.SetRow(2);
    // OnCanAddRow answers false, so no row is added and the current row stays 2.
    g.AdvanceCell(g.Col(), g.Row(), true, false, false);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Row(), 2);
    canAdd = true;
    // Allowed now: row 3 is added and announced, and the walk goes on to its first normal column.
    g.AdvanceCell(g.Col(), g.Row(), true, false, false);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(added, std::vector<int>{3});
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 3);

    // With a footer the new row goes above it and the footer keeps its text.
    g.SetFixedFooters(1);
    g.SetCells(1, 3, QStringLiteral("Total"));
    g.SetCol(2);
    g.SetRow(2);
    g.AdvanceCell(2, 2, true, false, false);
    EXPECT_EQ(Column(g, 1), (QStringList{"A", "B", "", "Total"}));
    EXPECT_EQ(added, (std::vector<int>{3, 3}));
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(1, 3));
    g.SetFixedFooters(0);
    // Without the footer, four rows (header plus three) are left for the wrapping checks below.
    g.SetRowCount(4);

    // Without AdvanceInsert the walk wraps; backward from the first cell to the last.
    g.Navigation().SetAdvanceInsert(false);
    g.SetCol(2);
    g.SetRow(3);
    // Forward from the last cell (2,3) wraps to the first normal cell (1,1); backward from (1,1)
    // wraps to (2,3).
    g.AdvanceCell(2, 3, true, false, false);
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(1, 1));
    g.AdvanceCell(1, 1, false, false, false);
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(2, 3));

    // Cells that cannot be edited are walked past; none at all: the walk ends in place.
    g.OnCanEditCell = [](QObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol == 2; };
    g.SetCol(2);
    g.SetRow(1);
    g.AdvanceCell(2, 1, true, false, false);
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(2, 2));
    g.OnCanEditCell = [](QObject*, int, int, bool& CanEdit) { CanEdit = false; };
    // With no cell editable the walk finds no target and the current cell stays (2,2).
    g.AdvanceCell(2, 2, true, false, false);
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(2, 2));

    // Without AdvanceOnEnter nothing moves unless forced.
    g.OnCanEditCell = nullptr;
    g.Navigation().SetAdvanceOnEnter(false);
    g.AdvanceCell(2, 2, true, false, false);
    EXPECT_EQ(g.Col(), 2);
    g.AdvanceCell(2, 2, true, false, true);
    // Forced from (2,2), the last column, the walk goes to the first normal column of the next
    // row.
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(1, 3));
}

// With AutoGotoWhenSorted on, typed characters search column 1 of rows alfa, beta, bravo, carta
// (rows 1 to 4) and move to the first row that starts with the search text. The text is kept in
// upper case, as SearchText shows.
TEST(GridKeys, TypedAheadSearchFindsTheFirstRowStartingWithTheText)
{
    TExtStringGrid g;
    Fill(g, {"alfa", "beta", "bravo", "carta"});
    g.Navigation().SetAutoGotoWhenSorted(true);
    QTest::keyClicks(&g, QStringLiteral("b"));
    EXPECT_EQ(g.Row(), 2);
    QTest::keyClicks(&g, QStringLiteral("r")); // not incremental: "R" alone
    EXPECT_EQ(g.Row(), 2);
    g.Navigation().SetAutoGotoIncremental(true);
    // Home moves, and any navigation clears the incremental search text, so "c" starts a new
    // search that lands on "carta", row 4.
    QTest::keyClick(&g, Qt::Key_Home); // navigation starts a new search
    QTest::keyClicks(&g, QStringLiteral("c"));
    EXPECT_EQ(g.Row(), 4);
    // Backspace drops the "C", so the next "b" starts a search text of "B", and "R" makes it "BR",
    // which matches "bravo" at row 3.
    QTest::keyClick(&g, Qt::Key_Backspace);
    QTest::keyClicks(&g, QStringLiteral("b"));
    EXPECT_EQ(g.SearchText(), QStringLiteral("B"));
    QTest::keyClicks(&g, QStringLiteral("R"));
    EXPECT_EQ(g.Row(), 3);
}

// With disjunct row selection, Space toggles the current row's mark and Ctrl+arrow moves while
// keeping the marks. From row 1: Space marks it, and after Ctrl+Down both rows 1 and 2 are marked.
// A plain Down then leaves only the new row 3 marked, and cell selection follows the row marks.
TEST(GridKeys, DisjunctRowSelectionByKeys)
{
    TExtStringGrid g;
    Fill(g, {"A", "B", "C", "D"});
    g.MouseActions().SetDisjunctRowSelect(true);
    g.SetRow(1);
    QTest::keyClick(&g, Qt::Key_Space);
    QTest::keyClick(&g, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(g.RowSelected(1));
    EXPECT_TRUE(g.RowSelected(2));
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_FALSE(g.RowSelected(2));
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.RowSelectCount(), 1);
    EXPECT_TRUE(g.RowSelected(3));
    EXPECT_TRUE(g.IsCellSelected(2, 3));
    EXPECT_FALSE(g.IsCellSelected(2, 1));
}

// Shown on screen so that CellRect, hovering, hints and clicks on the viewport behave as in use.
class GridMouse : public ::testing::Test {
protected:
    TExtStringGrid grid;
    void SetUp() override
    {
        Fill(grid, {"A", "B", "C", "D"});
        grid.resize(400, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    void ClickAt(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, m, p);
    }
    // A point dx pixels right of the cell's left edge at its vertical centre, where text, anchors,
    // checkboxes and node boxes begin.
    QPoint Inside(int col, int row, int dx = 4)
    {
        const QRect r = grid.CellRect(col, row);
        return QPoint(r.left() + dx, r.center().y());
    }
};

TEST_F(GridMouse, CellAnchorsMoveInsideTheGridAndAskFirst)
{
    grid.SetCells(1, 1, QStringLiteral("<A href=\"CELL://R3C2\">ir</A>"));
    grid.SetCells(1, 2, QStringLiteral("<A href=\"CELL://R99C2\">fora</A>"));
    QString told;
    bool autoHandle = false;
    grid.OnAnchorClick = [&](QObject*, int, int, const QString& Anchor, bool& AutoHandle) {
        told = Anchor;
        AutoHandle = autoHandle;
    };
    ClickAt(Inside(1, 1));
    EXPECT_EQ(told, QStringLiteral("CELL://R3C2"));
    // AutoHandle was left false, so the click reported the anchor without moving.
    EXPECT_EQ(grid.Row(), 1);
    autoHandle = true;
    ClickAt(Inside(1, 1));
    EXPECT_EQ(std::pair(grid.Col(), grid.Row()), std::pair(2, 3));
    ClickAt(Inside(1, 2)); // a row the grid has not: nowhere
    EXPECT_EQ(std::pair(grid.Col(), grid.Row()), std::pair(2, 3));
}

// A click on a checkbox reports the new state on press and on release and makes that cell current.
// Clicks on a node box in column 0 contract and then expand its group.
TEST_F(GridMouse, CheckBoxClicksNodesAndCellButtons)
{
    grid.SetEnableGraphics(true);
    grid.SetOptions(grid.Options() | goEditing);
    grid.AddCheckBox(2, 2, false);
    std::vector<bool> clicked, released;
    grid.OnCheckBoxClick = [&](QObject*, int, int, bool s) { clicked.push_back(s); };
    grid.OnCheckBoxMouseUp = [&](QObject*, int, int, bool s) { released.push_back(s); };
    ClickAt(Inside(2, 2));
    EXPECT_EQ(clicked, std::vector<bool>{true});
    EXPECT_EQ(released, std::vector<bool>{true});
    EXPECT_EQ(std::pair(grid.Col(), grid.Row()), std::pair(2, 2));

    // The node at row 1 covers the rows before the next node at row 3, so contracting it hides
    // only "B".
    grid.AddNode(1, 0);
    grid.AddNode(3, 0);
    std::vector<std::pair<int, int>> contracted, expanded;
    grid.OnContractNode = [&](QObject*, int r, int real) { contracted.push_back({r, real}); };
    grid.OnExpandNode = [&](QObject*, int r, int real) { expanded.push_back({r, real}); };
    // Two pixels from the left edge of the fixed column, over the node box of row 1.
    ClickAt(Inside(0, 1, 2));
    EXPECT_EQ(Column(grid, 1), (QStringList{"A", "C", "D"}));
    ClickAt(Inside(0, 1, 2));
    EXPECT_EQ(Column(grid, 1), (QStringList{"A", "B", "C", "D"}));
    // Each event gives the displayed row and the real row, both 1 here.
    EXPECT_EQ(contracted, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(expanded, (std::vector<std::pair<int, int>>{{1, 1}}));
}

// With row, column and whole-grid selection on, a click in a fixed zone selects the matching range
// of normal cells. Fixed column at row 2 gives columns 1 to 2 of row 2, the header of column 2
// gives rows 1 to 4 of it, and the corner cell gives all normal cells. Each click follows a move,
// so the grid has seen the pointer over the zone first.
TEST_F(GridMouse, ZonesSelectWholeRowsColumnsAndTheGrid)
{
    grid.SetOptions(grid.Options() | goRangeSelect);
    grid.MouseActions().SetRowSelect(true);
    grid.MouseActions().SetColSelect(true);
    grid.MouseActions().SetAllSelect(true);
    struct Case {
        int col, row;
        TGridRect sel;
    } cases[] = {
        {0, 2, TGridRect{1, 2, 2, 2}},
        {2, 0, TGridRect{2, 1, 2, 4}},
        {0, 0, TGridRect{1, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        const QPoint p = grid.CellRect(c.col, c.row).center();
        QTest::mouseMove(grid.viewport(), p);
        ClickAt(p);
        EXPECT_EQ(grid.Selection(), c.sel) << c.col << "," << c.row;
    }
    grid.MouseActions().SetRowSelect(false);
    const QPoint p = grid.CellRect(0, 3).center();
    QTest::mouseMove(grid.viewport(), p);
    // With row selection off, hovering the fixed column is no zone at all.
    EXPECT_EQ(grid.MouseZone(), 0);
}

// A move of (2,1) pixels with the left button held, right after a press, stays below the drag
// start distance, so OnOleDragStart must not fire.
TEST_F(GridMouse, ASmallMoveAfterAPressStartsNoDrag)
{
    grid.SetOleDropSource(true);
    int started = 0;
    grid.OnOleDragStart = [&](QObject*, int, int) { ++started; };
    const QPoint p = Inside(1, 2, 10);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QMouseEvent small(QEvent::MouseMove, QPointF(p + QPoint(2, 1)), grid.viewport()->mapToGlobal(QPointF(p)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &small);
    EXPECT_EQ(started, 0);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

// BlinkOn changes with the grid's own timer; waiting up to 3000 ms must see it flip at least once.
TEST_F(GridMouse, TheBlinkPhaseFlipsWithTheTimer)
{
    const bool before = grid.BlinkOn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.BlinkOn() != before; }, 3000));
}

// The mouse resting on a cell: a text too wide for its column shows over
// the cell itself, any other hint 6 pixels below the cell.
TEST_F(GridMouse, CellHintsShowWhereTheGridPutsThem)
{
    // The window must be active for tooltips to show.
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.SetCells(1, 1, QStringLiteral("um texto bem mais largo que a coluna"));
    grid.SetHintShowLargeText(true);
    QTest::mouseMove(grid.viewport(), Inside(1, 1));
    QWidget* hint = ShownHint();
    ASSERT_NE(hint, nullptr);
    // The hint window lands exactly on the cell's top-left corner, in global coordinates.
    EXPECT_EQ(hint->pos(), grid.viewport()->mapToGlobal(grid.CellRect(1, 1).topLeft()));
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));

    grid.OnGridHint = [](QObject*, int, int, QString& h) { h = QStringLiteral("dica"); };
    QTest::mouseMove(grid.viewport(), Inside(2, 3));
    hint = ShownHint();
    ASSERT_NE(hint, nullptr);
    const QRect r = grid.CellRect(2, 3);
    // QRect::bottom() is the last pixel row of the cell, so bottom() + 1 is the first pixel below
    // it, and 6 more gives the hint's top.
    EXPECT_EQ(hint->pos(), grid.viewport()->mapToGlobal(QPoint(r.left(), r.bottom() + 1 + 6)));
    QToolTip::hideText();
}

// CellHint returns true whenever the point is over a cell, even when the hint is empty, and false
// off the cells. Large-text hints come only with HintShowLargeText and only for text wider than
// its column. OnGetHint's text is used as it is: here column 2, row 3 gives "2/3".
TEST_F(GridMouse, CellHintsAskTheGrid)
{
    grid.SetCells(1, 1, QStringLiteral("um texto bem mais largo que a coluna"));
    QString hint;
    QPoint pos;
    ASSERT_TRUE(grid.CellHint(Inside(1, 1).x(), Inside(1, 1).y(), hint, pos));
    EXPECT_EQ(hint, QString());
    grid.SetHintShowLargeText(true);
    ASSERT_TRUE(grid.CellHint(Inside(1, 1).x(), Inside(1, 1).y(), hint, pos));
    EXPECT_EQ(hint, grid.Cells(1, 1));
    ASSERT_TRUE(grid.CellHint(Inside(1, 2).x(), Inside(1, 2).y(), hint, pos));
    EXPECT_EQ(hint, QString()); // "B" fits
    grid.OnGridHint = [](QObject*, int ARow, int ACol, QString& h) { h = QString("%1/%2").arg(ACol).arg(ARow); };
    ASSERT_TRUE(grid.CellHint(Inside(2, 3).x(), Inside(2, 3).y(), hint, pos));
    EXPECT_EQ(hint, QStringLiteral("2/3"));
    // Near the corner of the 400 by 300 viewport, past the last row and column, so no cell is hit.
    EXPECT_FALSE(grid.CellHint(390, 290, hint, pos));
    EXPECT_EQ(TExtStringGrid::SizingHintText(true, 80), QStringLiteral("cw=<b>80</b>"));
}

// Zoom adds to the zoom level only within the allowed levels: 11 is refused, leaving level 0 and
// the widths unchanged. At -5 every width and height shrinks by 5, except a column only 3 pixels
// wide, which keeps its size.
TEST(GridSizing, ZoomStaysWithinItsLevelsAndKeepsNarrowSizes)
{
    TExtStringGrid g;
    Fill(g, {"A", "B"});
    g.SetColWidths(1, 3);
    const int w2 = g.ColWidths(2);
    const int h1 = g.RowHeights(1);
    g.Zoom(11);
    EXPECT_EQ(g.ZoomLevel(), 0);
    EXPECT_EQ(g.ColWidths(2), w2);
    g.Zoom(-5);
    EXPECT_EQ(g.ZoomLevel(), -5);
    EXPECT_EQ(g.ColWidths(1), 3);
    EXPECT_EQ(g.ColWidths(2), w2 - 5);
    EXPECT_EQ(g.RowHeights(1), h1 - 5);
}

// AutoSizeCol sets a column to its widest text plus 4. With the second argument true it only
// grows, so a shorter text leaves the width. AutoSizeRow makes a row taller when its text wraps in
// a narrow column. RowLineCount counts CRLF-separated lines, and SwapRows moves row heights
// together with the cells.
TEST(GridSizing, AutoSizeAndRows)
{
    TExtStringGrid g;
    Fill(g, {"curto", "um texto bem mais comprido"});
    g.AutoSizeCol(1);
    const int fit = g.ColWidths(1);
    EXPECT_EQ(fit, QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("um texto bem mais comprido")) + 4);
    g.SetCells(1, 2, QStringLiteral("x"));
    // Now "x" is the widest text, yet the width stays at the earlier fit.
    g.AutoSizeCol(1, true);
    EXPECT_EQ(g.ColWidths(1), fit);
    g.AutoSizeCol(1);
    EXPECT_LT(g.ColWidths(1), fit);

    g.SetCells(2, 1, QStringLiteral("palavra palavra palavra palavra palavra"));
    g.SetColWidths(2, 60);
    // Five words in a 60-pixel column wrap onto more than one line, so row 1 grows; row 2's short
    // texts keep the default height.
    g.AutoSizeRow(1);
    EXPECT_GT(g.RowHeights(1), g.DefaultRowHeight());
    g.AutoSizeRow(2);
    EXPECT_EQ(g.RowHeights(2), g.DefaultRowHeight());

    g.SetMultilinecells(true);
    g.SetCells(2, 2, QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(g.RowLineCount(2), 3);
    EXPECT_EQ(g.RowLineCount(1), 1);

    g.SetRowHeights(1, 40);
    g.SwapRows(1, 2);
    EXPECT_EQ(g.RowHeights(2), 40);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("curto"));
    EXPECT_EQ(g.GetVersionString(), QStringLiteral("1.94 July 31, 2001"));
}

// Switching AutoSize on fits each normal column to its widest text plus 4, then adds 10 more. The
// fixed column keeps its width, and switching off keeps the current widths.
TEST(GridSizing, SwitchingAutoSizeOnFitsTheColumnsWithRoomToSpare)
{
    TExtStringGrid g;
    Fill(g, {"curto", "um texto bem mais comprido"});
    g.SetCells(2, 1, QStringLiteral("ab"));
    const int fixedWidth = g.ColWidths(0);
    const QFontMetrics fm(g.font());
    g.SetAutoSize(true);
    EXPECT_TRUE(g.AutoSize());
    EXPECT_EQ(g.ColWidths(1), fm.horizontalAdvance(QStringLiteral("um texto bem mais comprido")) + 4 + 10);
    EXPECT_EQ(g.ColWidths(2), fm.horizontalAdvance(QStringLiteral("ab")) + 4 + 10);
    EXPECT_EQ(g.ColWidths(0), fixedWidth);
    // Switching it off leaves the widths as they are.
    g.SetColWidths(1, 30);
    g.SetAutoSize(false);
    EXPECT_EQ(g.ColWidths(1), 30);
}

// With SynchWithGrid on, column widths scale with the grid width: from 300 to 600 pixels, 100 and
// 50 become about 200 and 100.
TEST(GridSizing, ColumnsFollowTheGridWidthWhenSynchronised)
{
    TExtStringGrid g;
    Fill(g, {"A"});
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.SetColWidths(1, 100);
    g.SetColWidths(2, 50);
    g.ColumnSize().SetSynchWithGrid(true);
    g.resize(600, 200);
    QApplication::processEvents();
    // Rounded at each resize step the window system makes.
    EXPECT_NEAR(g.ColWidths(1), 200, 2);
    EXPECT_NEAR(g.ColWidths(2), 100, 2);
}

// Dragging the border of column 1's header asks OnColumnSize; refusing keeps the width.
TEST_F(GridMouse, SizingPermissionWheelZoomPanningAndAnchorHover)
{
    grid.SetOptions(grid.Options() | goColSizing);
    std::vector<int> asked;
    grid.OnColumnSize = [&](QObject*, int ACol, bool& Allow) {
        asked.push_back(ACol);
        Allow = false;
    };
    const QRect head = grid.CellRect(1, 0);
    // One pixel right of the header's last pixel: the border between columns 1 and 2.
    const QPoint border(head.right() + 1, head.center().y());
    const int before = grid.ColWidths(1);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, border);
    QTest::mouseMove(grid.viewport(), border + QPoint(30, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, border + QPoint(30, 0));
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), 1);
    EXPECT_EQ(grid.ColWidths(1), before);

    // Ctrl+wheel towards the user zooms in by the step, only when enabled.
    grid.SetWheelZoom(true);
    grid.SetZoomStep(2);
    const QPoint mid = grid.CellRect(1, 1).center();
    // An angle delta of -120 is one wheel notch towards the user; with Ctrl held and WheelZoom on,
    // the level rises by the zoom step, 2, and every width grows by 2.
    QWheelEvent towards(QPointF(mid), grid.viewport()->mapToGlobal(QPointF(mid)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &towards);
    EXPECT_EQ(grid.ZoomLevel(), 2);
    EXPECT_EQ(grid.ColWidths(1), before + 2);

    // A middle click starts panning; any key ends it.
    QTest::mouseClick(grid.viewport(), Qt::MiddleButton, Qt::NoModifier, mid);
    EXPECT_TRUE(grid.Panning());
    const int row = grid.Row();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_FALSE(grid.Panning());
    // The key that ended panning was not used to move the current row.
    EXPECT_EQ(grid.Row(), row);

    grid.SetCells(2, 2, QStringLiteral("<A href=\"x\">link</A>"));
    QStringList seen;
    grid.OnAnchorEnter = [&](QObject*, int, int, const QString& a) { seen << u'+' + a; };
    grid.OnAnchorExit = [&](QObject*, int, int, const QString& a) { seen << u'-' + a; };
    // Moving onto the link reports it entering, and moving to another cell reports it leaving,
    // each with its href.
    QTest::mouseMove(grid.viewport(), Inside(2, 2));
    QTest::mouseMove(grid.viewport(), grid.CellRect(2, 3).center());
    EXPECT_EQ(seen, (QStringList{"+x", "-x"}));
}

// Column 3 is a fixed right column, so Tab from column 2 goes to the next row's column 1. From the
// last row it wraps to the first normal cell (1,1).
TEST(GridKeys, TabFromTheLastNormalColumnSkipsTheRightFixedColumns)
{
    TExtStringGrid g;
    Fill(g, {"A", "B"});
    g.SetColCount(4);
    g.SetFixedRightCols(1);
    g.SetOptions(g.Options() | goTabs);
    g.SetCol(2);
    g.SetRow(1);
    QTest::keyClick(&g, Qt::Key_Tab);
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(1, 2));
    g.SetCol(2);
    QTest::keyClick(&g, Qt::Key_Tab);
    EXPECT_EQ(std::pair(g.Col(), g.Row()), std::pair(1, 1));
}

// A plain character is taken by the typed-ahead search and never reaches the window's short-cuts;
// the same key with Alt does. fired adds 1 for the plain action and 10 for the Alt one, so the
// total shows which ran.
TEST_F(GridMouse, PlainCharactersStayWithTheGridAndAltReachesTheWindow)
{
    grid.Navigation().SetAutoGotoWhenSorted(true);
    grid.activateWindow();
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    int fired = 0;
    QAction plain(&grid), withAlt(&grid);
    plain.setShortcut(QKeySequence(Qt::Key_C));
    withAlt.setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    grid.addAction(&plain);
    grid.addAction(&withAlt);
    QObject::connect(&plain, &QAction::triggered, [&] { fired += 1; });
    QObject::connect(&withAlt, &QAction::triggered, [&] { fired += 10; });
    QTest::keyClick(&grid, Qt::Key_C);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(grid.Row(), 3); // the search took the character
    QTest::keyClick(&grid, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(fired, 10);
}
