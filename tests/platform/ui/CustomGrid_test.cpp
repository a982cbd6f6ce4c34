/*
 * Tests TStringGrid's keyboard, mouse, editing, scrolling and painting, and the TGridCellStore
 * that holds its cells. The GridTest fixture shows a focused 5 x 6 grid with editing and tab
 * navigation on. It records every OnSetEditText call in written, so tests can check both the cell
 * text and what the editor committed. Cells are addressed as (column, row), with row 0 and column
 * 0 fixed. The cell store tests cover how rows and columns shift as records, the stamps a row
 * carries, and permutations that either apply fully or are refused.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/ui/GridCellStore.h"
#include "platform/ui/GridInplaceEdit.h"
#include "platform/ui/GridStringGrid.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown, focused 5 x 6 grid with one fixed row and column.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.resize(420, 200);
        grid.SetColCount(5);
        grid.SetRowCount(6);
        // goEditing lets typing open the in-place editor, and goTabs makes Tab move between cells
        // instead of leaving the grid.
        grid.SetOptions(grid.Options() | goEditing | goTabs);
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        // Key clicks below go to the focus widget, so the window must be active before any test
        // starts.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        // Each commit through the editor is recorded as column, row and value.
        grid.OnSetEditText = [this](QObject*, int c, int r, const QString& v) { written.push_back({c, r, v}); };
    }
    // Keys go where the user's keys would: to whatever has the focus.
    QWidget* Focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &grid; }
    TInplaceEdit* Editor() { return grid.InplaceEditor(); }
    // The editor object can still exist while hidden after a commit, so visibility is what tells
    // that it is open.
    bool EditorOpen() { return Editor() && Editor()->isVisible(); }

    struct Write {
        int col, row;
        QString value;
    };
    TStringGrid grid;
    std::vector<Write> written;
};

TEST_F(GridTest, TypingOpensTheEditorAndEnterCommitsThroughSetEditText) {
    grid.SetCells(1, 1, QStringLiteral("old"));
    // Typing on the grid opens the editor on the current cell (1, 1), with the typed character in
    // place of the old text.
    QTest::keyClicks(&grid, QStringLiteral("a"));  // the first character replaces the text
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(QApplication::focusWidget(), Editor());
    // The editor now has the focus, so further keys must go to it rather than to the grid.
    QTest::keyClicks(Focused(), QStringLiteral("bc"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_FALSE(EditorOpen());
    EXPECT_FALSE(grid.EditorMode());
    // Return closes the editor and gives the focus back to the grid, so the next key navigates
    // again.
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("abc"));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back().col, 1);
    EXPECT_EQ(written.back().row, 1);
    EXPECT_EQ(written.back().value, QStringLiteral("abc"));
}

TEST_F(GridTest, EscapeRestoresTheTextTheCellHadWhenEditingBegan) {
    grid.SetCells(1, 1, QStringLiteral("old"));
    // Nothing is selected after F2, so typed text appends: old plus xyz gives oldxyz.
    QTest::keyClick(&grid, Qt::Key_F2);  // caret at the end, nothing selected
    ASSERT_TRUE(EditorOpen());
    QTest::keyClicks(Focused(), QStringLiteral("xyz"));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("oldxyz"));  // each change reaches the cell
    QTest::keyClick(Focused(), Qt::Key_Escape);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("old"));
    // Escape also writes the restored text back through OnSetEditText, not only into the cell.
    EXPECT_EQ(written.back().value, QStringLiteral("old"));
}

TEST_F(GridTest, EditorTakesTheCellsMaskAndAnEmptiedMaskWritesEmpty) {
    // Only column 2 gets a mask; the other columns edit as plain text.
    grid.OnGetEditMask = [](QObject*, int c, int, QString& mask) {
        if (c == 2)
            mask = QStringLiteral("!99\\/9999;1");
    };
    grid.SetCol(2);
    // The six typed digits 032024 fill the mask, and the cell keeps 03/2024 with the slash
    // included.
    QTest::keyClicks(&grid, QStringLiteral("032024"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("03/2024"));

    QTest::keyClick(&grid, Qt::Key_Return);  // Enter opens with the whole text selected
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Editor()->EditText(), QStringLiteral("03/2024"));
    // With the whole text selected, one Backspace clears it, and committing the emptied mask
    // stores an empty string.
    QTest::keyClick(Focused(), Qt::Key_Backspace);
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(2, 1), QString());
}

TEST_F(GridTest, ArrowsAndTabNavigateSkippingHiddenAndNonStopColumns) {
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    // A width of -1 hides column 2, and column 3 stops being a tab stop, which affects Tab but not
    // the arrow keys.
    grid.SetColWidths(2, -1);
    grid.SetTabStops(3, false);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 3);  // the hidden column is stepped over
    grid.SetCol(1);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), 4);  // hidden and non-stop columns are skipped
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), 1);  // past the last column: next row's first normal column
    EXPECT_EQ(grid.Row(), 2);
    // Backtab from (1, 2) wraps back to the last normal column of the row above, (4, 1).
    QTest::keyClick(&grid, Qt::Key_Backtab);
    EXPECT_EQ(grid.Col(), 4);
    EXPECT_EQ(grid.Row(), 1);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.Col(), 4);
    EXPECT_EQ(grid.Row(), 5);
    QTest::keyClick(&grid, Qt::Key_Tab);  // from the last cell to the first
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    // Shift+Down extends the selection one row down from (1, 1) instead of only moving the current
    // cell.
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 1, 2}));
}

TEST_F(GridTest, TabInsideTheEditorMovesOnAndCommits) {
    QTest::keyClicks(&grid, QStringLiteral("v"));
    ASSERT_TRUE(EditorOpen());
    // Tab from inside the editor commits v into (1, 1), closes the editor and moves on to column
    // 2.
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("v"));
}

TEST_F(GridTest, HiddenColumnKeepsItsDataAndTakesNoSpace) {
    grid.SetCells(2, 3, QStringLiteral("kept"));
    // Column 3's place is taken before hiding, to check that the cells to its right shift left.
    const QRect before = grid.CellRect(3, 1);
    grid.SetColWidths(2, -1);
    EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("kept"));
    EXPECT_TRUE(grid.CellRect(2, 1).isEmpty());
    const QRect after = grid.CellRect(3, 1);
    // Column 3 now starts one grid line after column 1 ends, as if column 2 were not there.
    EXPECT_EQ(after.left(), grid.CellRect(1, 1).right() + 1 + grid.GridLineWidth());
    EXPECT_LT(after.left(), before.left());
    // Hit testing agrees with the layout: a point just inside the shifted cell maps to column 3,
    // row 1.
    EXPECT_EQ(grid.MouseCoord(after.left() + 1, after.top() + 1), (TGridCoord{3, 1}));
    // Showing the column again with width 30 brings the same data back.
    grid.SetColWidths(2, 30);
    EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("kept"));
}

TEST_F(GridTest, RefusedSelectCellKeepsTheCurrentCell) {
    // The handler refuses row 3 wherever the move comes from: a key, a mouse click or a program
    // call.
    grid.OnSelectCell = [](QObject*, int, int r, bool& can) { can = r != 3; };
    grid.SetRow(2);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    const QRect r = grid.CellRect(1, 3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(grid.Row(), 2);
    grid.SetRow(4);  // a program move asks too
    EXPECT_EQ(grid.Row(), 4);
    // Setting row 3 from the program is refused too, so the row stays at 4.
    grid.SetRow(3);
    EXPECT_EQ(grid.Row(), 4);
}

TEST_F(GridTest, ClickOnTheCurrentCellOfAFocusedGridEdits) {
    const QRect r = grid.CellRect(2, 2);
    // The first click only moves the current cell; a second click on the now current cell of the
    // focused grid opens the editor.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_FALSE(EditorOpen());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(EditorOpen());
}

TEST_F(GridTest, DeleteAndMoveRowCarryCellsObjectsAndHeights) {
    QObject a, b, c;
    for (int r = 1; r < 6; ++r)
        grid.SetCells(1, r, QString(QChar('A' + r - 1)));
    grid.SetObjects(2, 2, &a);
    grid.SetObjects(2, 3, &b);
    grid.SetObjects(2, 4, &c);
    grid.SetRowHeights(4, 40);
    grid.DeleteRow(2);  // A,B,C,D,E -> A,C,D,E
    EXPECT_EQ(grid.RowCount(), 5);
    // Cols(1) lists column 1 from row 0, so the fixed row's empty text comes first.
    EXPECT_EQ(grid.Cols(1), (QStringList{QString(), "A", "C", "D", "E"}));
    EXPECT_EQ(grid.Objects(2, 2), &b);
    EXPECT_EQ(grid.Objects(2, 3), &c);
    // Row 4's height of 40 moved up with its row to 3.
    EXPECT_EQ(grid.RowHeights(3), 40);
    grid.MoveRow(4, 1);  // E to the top
    EXPECT_EQ(grid.Cols(1), (QStringList{QString(), "E", "A", "C", "D"}));
    // MoveRow(4, 1) brought E to row 1 and pushed the 40-high row from 3 down to 4.
    EXPECT_EQ(grid.RowHeights(4), 40);
    grid.SetRowCount(6);  // a new row is empty
    EXPECT_EQ(grid.Cells(1, 5), QString());
    EXPECT_EQ(grid.Objects(2, 5), nullptr);

    // Block insertion and removal: rows move under an unchanged current row.
    grid.SetRow(2);
    // Two blank rows of default height go in at row 2 and push A, C and D down by two; the current
    // row stays 2 instead of following A.
    grid.InsertBlankRows(2, 2);
    EXPECT_EQ(grid.Cols(1), (QStringList{QString(), "E", QString(), QString(), "A", "C", "D", QString()}));
    EXPECT_EQ(grid.Objects(2, 5), &b);
    EXPECT_EQ(grid.RowHeights(2), grid.DefaultRowHeight());
    EXPECT_EQ(grid.RowHeights(6), 40);
    EXPECT_EQ(grid.Row(), 2);
    // DeleteRows(1, 3) removes E and the two blank rows, leaving A, C, D and the empty last row,
    // with b back at row 2.
    grid.DeleteRows(1, 3);
    EXPECT_EQ(grid.Cols(1), (QStringList{QString(), "A", "C", "D", QString()}));
    EXPECT_EQ(grid.Objects(2, 2), &b);
    // Deleting more rows than exist, starting at row 0, still leaves one row, and the fixed row
    // count drops to 0 to stay below the count.
    grid.DeleteRows(0, 100);  // one empty row remains
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.Cells(1, 0), QString());
}

TEST_F(GridTest, MoveColumnCarriesCellsAndWidths) {
    grid.SetCells(1, 1, QStringLiteral("one"));
    grid.SetColWidths(1, 90);
    // MoveColumn(1, 3) carries both the text and the width of 90 over to column 3.
    grid.MoveColumn(1, 3);
    EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("one"));
    EXPECT_EQ(grid.ColWidths(3), 90);
    EXPECT_EQ(grid.Col(), 3);  // the current cell follows its column
}

TEST_F(GridTest, FixedCountsStayBelowTheCounts) {
    // SetFixedRows(6) on a 6-row grid must throw, because the fixed count has to stay below the
    // row count; the message is checked word for word.
    try {
        grid.SetFixedRows(6);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fixed row count must be less than row count"));
    }
    try {
        grid.SetFixedCols(5);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fixed column count must be less than column count"));
    }
    grid.SetRowCount(1);  // lowers the fixed rows
    EXPECT_EQ(grid.FixedRows(), 0);
    // Only row 0 is left, so row 1 is out of range and writing there throws.
    EXPECT_THROW(grid.SetCells(0, 1, QStringLiteral("x")), Exception);
}

TEST_F(GridTest, ColumnsPastTheCountKeepTheirData) {
    grid.SetCells(4, 2, QStringLiteral("parked"));
    // Shrinking the count to 3 leaves column 4 out of the grid without erasing it, and growing
    // back to 5 shows the same text.
    grid.SetColCount(3);
    EXPECT_EQ(grid.Cells(4, 2), QStringLiteral("parked"));
    grid.SetColCount(5);
    EXPECT_EQ(grid.Cells(4, 2), QStringLiteral("parked"));
}

TEST_F(GridTest, MouseSizesAndMovesColumnsInTheFixedRow) {
    grid.SetOptions(grid.Options() | goColSizing | goColMoving);
    grid.SetCells(1, 2, QStringLiteral("moved"));
    const QRect head = grid.CellRect(1, 0);
    // Dragging the divider one pixel past column 1's right edge 30 px to the right widens column 1
    // by 30.
    const int edge = head.right() + 1;  // the dividing line after column 1
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(edge, head.center().y()));
    QTest::mouseMove(grid.viewport(), QPoint(edge + 30, head.center().y()));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(edge + 30, head.center().y()));
    EXPECT_EQ(grid.ColWidths(1), head.width() + 30);

    const QRect from = grid.CellRect(1, 0);
    const QRect to = grid.CellRect(3, 0);
    // A drag that starts inside a header cell moves the column instead: column 1, now wider, lands
    // at 3 with its cells and its width.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from.center());
    QTest::mouseMove(grid.viewport(), to.center());
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to.center());
    EXPECT_EQ(grid.Cells(3, 2), QStringLiteral("moved"));
    EXPECT_EQ(grid.ColWidths(3), head.width() + 30);
}

TEST_F(GridTest, ScrollingFollowsTheCurrentCellAndTheScrollBar) {
    grid.SetRowCount(200);
    int topChanges = 0;
    grid.OnTopLeftChanged = [&](QObject*) { ++topChanges; };
    // PageDown moves the current row by a page and scrolls so that it stays in view, firing
    // OnTopLeftChanged once.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_GT(grid.Row(), 1);
    EXPECT_GT(grid.TopRow(), 1);
    EXPECT_GE(grid.Row(), grid.TopRow());
    EXPECT_LT(grid.Row(), grid.TopRow() + grid.VisibleRowCount());
    EXPECT_EQ(topChanges, 1);
    // The scroll bar counts scrollable rows only, so its value of 100 means top row 100 plus the
    // fixed rows.
    grid.verticalScrollBar()->setValue(100);
    EXPECT_EQ(grid.TopRow(), 100 + grid.FixedRows());
    grid.SetTopRow(100000);  // clamped: the last row ends the view
    EXPECT_EQ(grid.TopRow() + grid.VisibleRowCount(), 200);
    // Ctrl+Home brings both the view and the current cell back to the first scrollable row.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.Row(), 1);
}

// OnEnter and OnExit fire only when the focus passes between the grid and another control of the
// same window; moving into the grid's own editor or to another window fires neither.
TEST(GridFocus, EnterAndExitFireOnlyWhenTheFocusMovesWithinTheWindow) {
    QWidget window;
    auto* grid = new TStringGrid(&window);
    auto* other = new QLineEdit(&window);  // another control of the same window
    grid->setGeometry(0, 0, 300, 150);
    other->setGeometry(0, 160, 100, 20);
    grid->SetOptions(grid->Options() | goEditing);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    int enters = 0;
    int exits = 0;
    grid->OnEnter = [&](QObject*) { ++enters; };
    grid->OnExit = [&](QObject*) { ++exits; };
    grid->setFocus();
    EXPECT_EQ(enters, 1);
    QTest::keyClicks(grid, QStringLiteral("q"));  // into the editor: still inside
    ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
    EXPECT_EQ(exits, 0);

    QWidget box;  // another window taking the focus is no leaving
    box.show();
    // Another window becoming active leaves the grid's focus within its own window, so no exit
    // fires, and coming back is no new enter.
    QApplication::setActiveWindow(&box);
    box.setFocus();
    EXPECT_EQ(exits, 0);
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(enters, 1);

    other->setFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(grid->InplaceEditor()->isVisible());  // leaving closes the editor, keeping the text
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("q"));
    grid->setFocus();
    EXPECT_EQ(enters, 2);
}

TEST(GridPaint, PaintsOnlyTheCellsInView) {
    TStringGrid grid;
    grid.resize(300, 200);
    // With 100000 rows, painting must touch only the rows in view and not the whole grid.
    grid.SetRowCount(100000);
    grid.SetRow(50000);
    EXPECT_LE(grid.TopRow(), 50000);
    EXPECT_GE(grid.TopRow() + grid.VisibleRowCount(), 50000);
    int cells = 0;
    int lowestRow = INT_MAX;
    grid.OnDrawCell = [&](QObject*, int, int r, const QRect&, TGridDrawState s) {
        ++cells;
        // Fixed cells are left out, so lowestRow ends as the first scrollable row that was
        // painted.
        if (!(s & gdFixed))
            lowestRow = std::min(lowestRow, r);
    };
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    grid.PaintVisible(p, image.rect());
    EXPECT_GT(cells, 0);
    EXPECT_LE(cells, (grid.VisibleRowCount() + 2) * grid.ColCount());
    // The topmost painted non-fixed row is exactly TopRow, so nothing above the view was drawn.
    EXPECT_EQ(lowestRow, grid.TopRow());
}

// The cell store on its own: rows move as records.
TEST(GridCellStore, InsertRemoveAndMoveShiftRows) {
    TGridCellStore s;
    s.SetRowCount(5);
    for (int r = 0; r < 5; ++r)
        s.SetText(0, r, QString::number(r));
    // Two empty rows at 2 push row 2's record down to 4: 0, 1, empty, empty, 2, 3, 4.
    s.InsertRows(2, 2);
    EXPECT_EQ(s.RowCount(), 7);
    EXPECT_EQ(s.Text(0, 2), QString());
    EXPECT_EQ(s.Text(0, 4), QStringLiteral("2"));
    s.RemoveRows(2, 2);
    EXPECT_EQ(s.Text(0, 2), QStringLiteral("2"));
    s.RemoveRows(3, 100);  // clamped to the rows there are
    EXPECT_EQ(s.RowCount(), 3);
    s.RemoveRows(-1, 1);  // ignored
    EXPECT_EQ(s.RowCount(), 3);
    // MoveRow(0, 2) takes record 0 out and puts it at 2, so rows 1 and 2 shift up and the order
    // becomes 1, 2, 0.
    s.MoveRow(0, 2);
    EXPECT_EQ(s.Text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(s.Text(0, 2), QStringLiteral("0"));
    s.SetText(3, 1, QStringLiteral("x"));
    // Inserting a column at 1 shifts the text at column 3 to column 4; removing columns 0 and 1
    // then brings it to column 2.
    s.InsertCols(1, 1);
    EXPECT_EQ(s.Text(4, 1), QStringLiteral("x"));
    s.RemoveCols(0, 2);
    EXPECT_EQ(s.Text(2, 1), QStringLiteral("x"));
    // Row 3 is past the three rows, so writing there throws, while reading past the rows returns
    // an empty string.
    EXPECT_THROW(s.SetText(0, 3, QStringLiteral("y")), Exception);
    EXPECT_EQ(s.Text(0, 99), QString());
}

// A permutation moves each record once; an order that names a row twice (or
// one that is not there) would lose a row, so it is refused before anything
// moves.
// A row's stamps tell whether its cells differ from those it held at a
// version remembered earlier, and whether its record is newer than that.
TEST(GridCellStore, RowStampsFollowRealChangesAndTheRecords) {
    TGridCellStore s;
    s.SetRowCount(4);
    for (int r = 0; r < 4; ++r)
        s.SetText(0, r, QString::number(r));
    // visto remembers the store's version; a row's RowChanged or RowMade stamp above it means that
    // its cells or its record changed afterwards.
    const quint64 visto = s.Version();
    auto mudou = [&](int r) { return s.RowChanged(r) > visto; };
    auto nova = [&](int r) { return s.RowMade(r) > visto; };

    s.SetText(0, 1, QStringLiteral("1"));  // the text it held
    s.SetText(5, 1, QString());            // nothing past its data
    // SwapRows and MoveRow raise the store's version, yet each record keeps its stamps, so no row
    // reads as changed or new.
    s.SwapRows(0, 3);
    s.MoveRow(3, 1);
    EXPECT_GT(s.Version(), visto);
    for (int r = 0; r < 4; ++r) {
        EXPECT_FALSE(mudou(r)) << r;
        EXPECT_FALSE(nova(r)) << r;
    }

    s.SetText(0, 2, QStringLiteral("x"));  // rows now 3, 0, x, 2
    EXPECT_TRUE(mudou(2));
    EXPECT_FALSE(nova(2));
    s.InsertRows(1, 1);                    // 3, new, 0, x, 2
    EXPECT_TRUE(mudou(1) && nova(1));
    EXPECT_TRUE(mudou(3));                 // the changed record moved down
    EXPECT_FALSE(mudou(2) || mudou(4));
    // CopyRow(0, 2) overwrites row 2 with a copy of row 0's record, so row 2 reads as both changed
    // and new.
    s.CopyRow(0, 2);
    EXPECT_TRUE(mudou(2) && nova(2));
    // Growing to 6 rows adds rows whose records are new.
    s.SetRowCount(6);
    EXPECT_TRUE(nova(5));
    QObject tag;
    // Setting an object counts as a change to the row but leaves the record as it was made.
    s.SetObject(1, 4, &tag);
    EXPECT_TRUE(mudou(4));
    EXPECT_FALSE(nova(4));
    // Removing the new record at row 1 leaves row 0 unchanged.
    s.RemoveRows(1, 1);
    EXPECT_FALSE(mudou(0));

    // A whole row loaded at once: its texts from the first column, nothing else kept.
    const quint64 antes = s.Version();
    QString textos[] = {QString(), QStringLiteral("a"), QStringLiteral("b")};
    // AssignRow fills row 3 from column 0 with three texts and drops objects and anything past
    // them, so RowWidth becomes 3 and the record reads as changed, not new.
    s.AssignRow(3, textos, 3);
    EXPECT_EQ(s.Text(1, 3), QStringLiteral("a"));
    EXPECT_EQ(s.Text(2, 3), QStringLiteral("b"));
    EXPECT_EQ(s.Object(1, 3), nullptr);
    EXPECT_EQ(s.RowWidth(3), 3);
    EXPECT_GT(s.RowChanged(3), antes);
    EXPECT_LE(s.RowMade(3), antes);
    // RowCount itself is one past the last row, so assigning there throws.
    EXPECT_THROW(s.AssignRow(s.RowCount(), textos, 3), Exception);
}

TEST(GridCellStore, PermuteRowsMovesEachRecordOnceOrNothing) {
    TGridCellStore s;
    s.SetRowCount(4);
    QObject tag;
    for (int r = 0; r < 4; ++r)
        s.SetText(0, r, QString::number(r));
    s.SetObject(1, 2, &tag);
    // The order {2, 0, 3, 1} puts old row 2 at 0, row 0 at 1, row 3 at 2 and row 1 at 3, and the
    // object on row 2 travels with its record.
    s.PermuteRows({2, 0, 3, 1});
    EXPECT_EQ(s.Text(0, 0), QStringLiteral("2"));
    EXPECT_EQ(s.Object(1, 0), &tag);
    EXPECT_EQ(s.Text(0, 1), QStringLiteral("0"));
    EXPECT_EQ(s.Text(0, 2), QStringLiteral("3"));
    EXPECT_EQ(s.Text(0, 3), QStringLiteral("1"));
    // A repeated index, a short list, an index past the rows and a negative index each throw, and
    // the rows keep the last good order.
    for (const std::vector<int>& bad : {std::vector<int>{0, 0, 1, 2}, std::vector<int>{0, 1, 2},
                                        std::vector<int>{0, 1, 2, 4}, std::vector<int>{-1, 1, 2, 3}}) {
        EXPECT_THROW(s.PermuteRows(bad), Exception);
        EXPECT_EQ(s.Text(0, 0), QStringLiteral("2"));
        EXPECT_EQ(s.Text(0, 3), QStringLiteral("1"));
    }
}

}  // namespace
