/*
 * Tests for TExtStringGrid: construction defaults, row and column insertion, removal and clearing,
 * typed cell access, events, the editors, banded colours and fixed cells, headers, filters and
 * check boxes, column-width storage in an INI file, and focus. The small helpers build a grid
 * whose column 1 holds one letter per row and read that column back, so a whole row operation can
 * be checked with one list comparison. The ExtGridEdit fixture shows and focuses a grid, picks an
 * editor kind per column from its kinds map, and records every validation, which a test can refuse
 * through validator. Keys go to the grid or to the focused widget, because an opened editor takes
 * the focus.
 */
#include "grid/ExtGrid.h"
#include "grid/ExtInplaceEdit.h"
#include "grid/GridButton.h"
#include "grid/GridCheckBox.h"
#include "grid/GridCombo.h"
#include "grid/GridDatePicker.h"
#include "grid/GridEditBtn.h"
#include "grid/GridSpin.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/IniFile.h"
#include "tests/support/DialogResponder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Reads column col from every row, the fixed row included, so each expected list starts with the
// fixed row's cell, which is normally "".
QStringList Column(const TExtStringGrid& g, int col)
{
    QStringList l;
    for (int r = 0; r < g.RowCount(); ++r)
        l << g.Cells(col, r);
    return l;
}

// Turns UTF-8 literals into a QStringList for comparison with Column.
QStringList Q(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* s : items)
        l << QString::fromUtf8(s);
    return l;
}

// A grid of one fixed row and column whose column 1 holds the row letters.
void Fill(TExtStringGrid& g, std::initializer_list<const char*> rows)
{
    // The grid gets one more row than there are letters, so row 0 stays the fixed row and the
    // letters fill rows 1 onwards. Five letters give six rows.
    g.SetColCount(3);
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    int r = 1;
    for (const char* s : rows)
        g.SetCells(1, r++, QString::fromUtf8(s));
}

} // namespace

TEST(ExtGridConstruction, DefaultsAndHiddenEditors)
{
    TExtStringGrid g;
    EXPECT_EQ(g.DefaultRowHeight(), 21);
    EXPECT_EQ(g.FloatFormat(), QStringLiteral("%.2f"));
    EXPECT_EQ(g.Look(), glSoft);
    EXPECT_TRUE(g.SortFull());
    EXPECT_TRUE(g.SortAutoFormat());
    EXPECT_TRUE(g.EnableHTML());
    EXPECT_TRUE(g.EnableWheel());
    EXPECT_TRUE(g.OleAcceptFiles());
    EXPECT_TRUE(g.OleAcceptText());
    EXPECT_FALSE(g.OleDropTarget());
    EXPECT_EQ(g.VAlignment(), vtaTop);
    EXPECT_TRUE(g.ActiveCellFont().bold());
    EXPECT_EQ(g.PrintSettings().PageNumSep(), QStringLiteral("/"));
    EXPECT_EQ(g.PrintSettings().DateFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(g.HTMLSettings().Width(), 100);
    EXPECT_EQ(g.Navigation().InsertPosition(), pInsertBefore);
    EXPECT_EQ(g.ColumnSize().Location(), clRegistry);
    // The version number is expected as 94 in the upper 16 bits and 1 in the lower ones.
    EXPECT_EQ(g.GetVersionNr(), (94 << 16) | 1);
    QString t, f;
    // On a fresh grid, the check box texts for cell (1,1) default to "Y" and "N".
    g.GetCheckTrue(1, 1, t);
    g.GetCheckFalse(1, 1, f);
    EXPECT_EQ(t, QStringLiteral("Y"));
    EXPECT_EQ(f, QStringLiteral("N"));
    // Every special editor already exists right after construction but starts hidden and disabled.
    const std::vector<QWidget*> editors = {g.Combobox(), g.SpinEdit(),   g.CheckBox(),
                                           g.BtnEdit(),  g.BtnUnitEdit(), g.GridButton()};
    for (QWidget* w : editors) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->isEnabled());
    }
    // The text editor comes with the first edit.
    EXPECT_EQ(g.NormalEdit(), nullptr);
}

TEST(ExtGridRows, RemoveRowsShiftsOnceAndClampsItsArguments)
{
    // Each case is a start row, a count, and the expected column 1 after removing rows from A..E
    // at rows 1..5. {3,1} drops C. {4,10} is cut down to the two rows that are left, so D and E
    // go. An index of -1, a count of 0 or an index past the last row (6) leave the grid as it was.
    struct Case { int index, count; std::initializer_list<const char*> expected; };
    const Case cases[] = {
        {3, 1, {"", "A", "B", "D", "E"}},
        {1, 2, {"", "C", "D", "E"}},
        {4, 10, {"", "A", "B", "C"}},
        {5, 1, {"", "A", "B", "C", "D"}},
        {-1, 1, {"", "A", "B", "C", "D", "E"}},
        {2, 0, {"", "A", "B", "C", "D", "E"}},
        {6, 1, {"", "A", "B", "C", "D", "E"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh grid so that one removal cannot affect the next.
        TExtStringGrid g;
        Fill(g, {"A", "B", "C", "D", "E"});
        g.RemoveRows(c.index, c.count);
        EXPECT_EQ(Column(g, 1), Q(c.expected)) << c.index << "," << c.count;
    }
}

TEST(ExtGridRows, RemoveRowsKeepFootersKeepsTheFootersAndTheCurrentRowAboveThem)
{
    TExtStringGrid g;
    Fill(g, {"A", "B", "C", "D", "T"});
    // With one fixed footer, row 5 ("T") counts as the footer.
    g.SetFixedFooters(1);
    g.RemoveRowsKeepFooters(5, 1); // the footer itself stays
    EXPECT_EQ(Column(g, 1), Q({"", "A", "B", "C", "D", "T"}));
    // The current row is put on D (row 4) before the removal. Rows 3 and 4 go, because the count
    // of 5 stops at the footer. That leaves A, B and T, and the current row is expected to land on
    // 2, the last row above the footer.
    g.SetSelection(TGridRect{1, 4, 1, 4});
    g.RemoveRowsKeepFooters(3, 5); // only the rows above the footer go
    EXPECT_EQ(Column(g, 1), Q({"", "A", "B", "T"}));
    EXPECT_EQ(g.Row(), 2);
    // A negative index and a zero count are both expected to change nothing.
    g.RemoveRowsKeepFooters(-1, 1);
    g.RemoveRowsKeepFooters(1, 0);
    EXPECT_EQ(Column(g, 1), Q({"", "A", "B", "T"}));
}

TEST(ExtGridRows, InsertRowsMovesObjectsAndHeightsAndLeavesNewRowsEmpty)
{
    TExtStringGrid g;
    Fill(g, {"A", "B", "C"});
    // Objects on rows 2 and 3 of column 2, and a height of 40 on row 2, check that per-row data
    // moves along with its row.
    QObject objB, objC;
    g.SetObjects(2, 2, &objB);
    g.SetObjects(2, 3, &objC);
    g.SetRowHeights(2, 40);
    g.SetCells(7, 2, QStringLiteral("parked")); // a column beyond ColCount moves with its row

    // Inserting two rows at 2 pushes B and C down to rows 4 and 5. The new rows 2 and 3 get empty
    // cells, null objects and the default height.
    g.InsertRows(2, 2);
    EXPECT_EQ(Column(g, 1), Q({"", "A", "", "", "B", "C"}));
    EXPECT_EQ(g.Objects(2, 4), &objB);
    EXPECT_EQ(g.Objects(2, 5), &objC);
    EXPECT_EQ(g.Objects(2, 2), nullptr);
    EXPECT_EQ(g.Objects(2, 3), nullptr);
    EXPECT_EQ(g.RowHeights(4), 40);
    EXPECT_EQ(g.RowHeights(2), g.DefaultRowHeight());
    EXPECT_EQ(g.Cells(7, 4), QStringLiteral("parked"));

    // Appending, as the program does.
    g.InsertRows(g.RowCount(), 1);
    // Inserting at RowCount appends a row, so the grid grows from 6 to 7 rows and the new last row
    // is empty with the default height.
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cells(1, 6), QString());
    EXPECT_EQ(g.RowHeights(6), g.DefaultRowHeight());
    // An index of -1 and a count of 0 are expected to be ignored, so the row count stays 7.
    g.InsertRows(-1, 1);
    g.InsertRows(1, 0);
    EXPECT_EQ(g.RowCount(), 7);
}

TEST(ExtGridRows, RowMarksFollowTheRowsAndBadRowsRaise)
{
    TExtStringGrid g;
    Fill(g, {"A", "B", "C", "D"});
    // D is marked on row 4. Removing row 2 moves the mark to row 3, and inserting at row 1 moves
    // it to row 4, so the marks follow their rows.
    g.SetRowSelected(4, true);
    g.RemoveRows(2, 1);
    EXPECT_TRUE(g.RowSelected(3));
    EXPECT_EQ(g.RowSelectCount(), 1);
    g.InsertRows(1, 1);
    EXPECT_TRUE(g.RowSelected(4));
    g.SetRowSelected(2, true);
    // After the insertion, A is on row 2 and D on row 4. Marking row 2 and removing the marked
    // rows deletes both, which leaves the empty inserted row and C.
    g.RemoveSelectedRows();
    EXPECT_EQ(Column(g, 1), Q({"", "", "C"}));
    // Row 10 does not exist, so the call is expected to raise EExtGridError with this message.
    // ADD_FAILURE flags the case where the call returns normally.
    try {
        g.RowSelected(10);
        ADD_FAILURE() << "no error";
    } catch (const EExtGridError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid Row accessed"));
    }
}

TEST(ExtGridRows, ClearingAndCellsChanged)
{
    TExtStringGrid g;
    Fill(g, {"A", "B", "C"});
    g.SetCells(0, 0, QStringLiteral("head"));
    std::vector<TGridRect> changes;
    g.OnCellsChanged = [&](QObject*, const TGridRect& r) { changes.push_back(r); };
    // A count of zero clears nothing and sends no OnCellsChanged.
    g.ClearRows(1, 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(Column(g, 1), Q({"", "A", "B", "C"}));
    g.ClearRows(2, 1);
    EXPECT_EQ(Column(g, 1), Q({"", "A", "", "C"}));
    ASSERT_EQ(changes.size(), 1u);
    // Clearing one row sends exactly one notification, and its rectangle covers that row across
    // the three columns.
    EXPECT_EQ(changes[0], (TGridRect{0, 2, 2, 2}));
    // ClearAll also empties the fixed cells, such as the header written at (0,0).
    g.ClearAll();
    EXPECT_EQ(Column(g, 1), Q({"", "", "", ""}));
    EXPECT_EQ(g.Cells(0, 0), QString());

    TExtStringGrid cols;
    cols.SetColCount(4);
    cols.SetRowCount(2);
    for (int c = 0; c < 4; ++c)
        cols.SetCells(c, 1, QString::number(c));
    cols.SetColWidths(3, 90);
    // Removing columns 1 and 2 out of four moves column 3 to index 1 with its width of 90.
    // Inserting at 1 then moves it on to index 2, still with its width.
    cols.RemoveCols(1, 2);
    EXPECT_EQ(cols.ColCount(), 2);
    EXPECT_EQ(cols.Cells(1, 1), QStringLiteral("3"));
    EXPECT_EQ(cols.ColWidths(1), 90);
    cols.InsertCols(1, 1);
    EXPECT_EQ(cols.Cells(2, 1), QStringLiteral("3"));
    EXPECT_EQ(cols.Cells(1, 1), QString());
    EXPECT_EQ(cols.ColWidths(2), 90);
}

TEST(ExtGridRows, SwapRowsAndFixedRowAlways)
{
    TExtStringGrid g;
    Fill(g, {"A", "B", "C"});
    // SwapRows exchanges whole rows, so A and C change places while B stays.
    g.SwapRows(1, 3);
    EXPECT_EQ(Column(g, 1), Q({"", "C", "B", "A"}));

    TExtStringGrid h;
    // With FixedRowAlways and a single row, FixedRows is expected to read 1 even though no row is
    // left below it.
    h.SetFixedRowAlways(true);
    h.SetRowCount(1);
    EXPECT_EQ(h.FixedRows(), 1); // reads 1 while the base allows none
    EXPECT_TRUE(h.IsFixedCell(0, 1));
    h.SetRowCount(3);
    EXPECT_EQ(h.FixedRows(), 1);
    EXPECT_FALSE(h.IsFixedCell(0, 1));
}

TEST(ExtGridCells, TypedAccessUsesThePinnedSeparators)
{
    TExtStringGrid g;
    g.SetFloatCells(1, 1, 1234.5);
    // SetFloatCells writes two decimals with a comma as the decimal separator. FloatCells also
    // reads a dot as the thousands separator, so "1.234,50" gives 1234.5.
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("1234,50"));
    EXPECT_DOUBLE_EQ(g.FloatCells(1, 1), 1234.5);
    g.SetCells(1, 1, QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(g.FloatCells(1, 1), 1234.5);
    g.SetIntCells(2, 1, -7);
    EXPECT_EQ(g.IntCells(2, 1), -7);
    g.SetDateCells(3, 1, EncodeDate(2021, 3, 4));
    // Dates are written as dd/mm/yyyy and read back to the same value.
    EXPECT_EQ(g.Cells(3, 1), QStringLiteral("04/03/2021"));
    EXPECT_EQ(g.DateCells(3, 1), EncodeDate(2021, 3, 4));
    g.SetCells(2, 2, QStringLiteral("1-2"));
    // Text that is not an integer raises EExtGridError, while an empty cell such as (4,4) reads as
    // 0.
    EXPECT_THROW(g.IntCells(2, 2), EExtGridError);
    EXPECT_EQ(g.IntCells(4, 4), 0); // empty
}

TEST(ExtGridEvents, NoneFireDuringDestruction)
{
    int calls = 0;
    {
        // The handlers are set on a live grid, which is then deleted. The counter staying at 0
        // shows that no handler runs while the grid is torn down.
        auto* g = new TExtStringGrid;
        Fill(*g, {"A", "B"});
        g->OnCellsChanged = [&](QObject*, const TGridRect&) { ++calls; };
        g->OnCellValidate = [&](QObject*, int, int, QString&, bool&) { ++calls; };
        g->OnRowChanging = [&](QObject*, int, int, bool&) { ++calls; };
        delete g;
    }
    EXPECT_EQ(calls, 0);
}

namespace {

// A shown and focused grid: one fixed row and column, four normal columns,
// three normal rows, editing and Tab navigation on.
class ExtGridEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(520, 220);
        grid.SetColCount(5);
        grid.SetRowCount(4);
        // goEditing lets a key press open an editor, and goTabs makes Tab move between cells.
        grid.SetOptions(grid.Options() | goEditing | goTabs);
        // Columns listed in kinds get that editor kind. Other columns keep whatever kind the grid
        // passes in.
        grid.OnGetEditorType = [this](QObject*, int c, int, TEditorType& k) {
            auto it = kinds.find(c);
            if (it != kinds.end())
                k = it->second;
        };
        // Every validation is recorded first. The test's validator, if one is set, can then refuse
        // the value by clearing ok.
        grid.OnCellValidate = [this](QObject*, int c, int r, QString& v, bool& ok) {
            validations.push_back({c, r, v});
            if (validator)
                validator(v, ok);
        };
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        // The test waits for the window to become active so that the key clicks reach the grid.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    // An opened editor holds the focus, so keys sent to this widget reach the editor. When nothing
    // has the focus, the grid itself is used.
    QWidget* Focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &grid; }
    // NormalEdit stays null until the first edit, so the pointer is checked before its visibility.
    bool TextEditorOpen() { return grid.NormalEdit() && grid.NormalEdit()->isVisible(); }
    void GoTo(int col, int row)
    {
        grid.SetCol(col);
        grid.SetRow(row);
    }

    struct Validation {
        int col, row;
        QString value;
    };
    TExtStringGrid grid;
    std::map<int, TEditorType> kinds;
    std::vector<Validation> validations;
    std::function<void(QString&, bool&)> validator;
};

} // namespace

TEST_F(ExtGridEdit, SignedIntegerCellTakesDigitsAndEnterValidates)
{
    // Kind 11 is the signed-integer filter.
    kinds[1] = 11;
    grid.SetCells(1, 1, QStringLiteral("5"));
    GoTo(1, 1);
    QTest::keyClicks(&grid, QStringLiteral("a")); // refused even as the first key
    // The 'x' and the second '-' are refused, leaving "-12", which shows that a minus is only
    // taken at the start.
    QTest::keyClicks(Focused(), QStringLiteral("-1x2-"));
    ASSERT_TRUE(TextEditorOpen());
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("-12"));
    // Return closes the editor, writes the text and validates it once, with the column, row and
    // new value.
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_FALSE(TextEditorOpen());
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("-12"));
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].col, 1);
    EXPECT_EQ(validations[0].row, 1);
    EXPECT_EQ(validations[0].value, QStringLiteral("-12"));

    // Opening and leaving without a change asks nothing.
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(Focused(), Qt::Key_Return);
    // F2 followed by Return with the text unchanged adds no validation.
    EXPECT_EQ(validations.size(), 1u);
}

TEST_F(ExtGridEdit, RefusedValueKeepsTheEditorOnTheCellUntilAccepted)
{
    kinds[2] = 11;
    grid.SetCells(2, 1, QStringLiteral("5"));
    GoTo(2, 1);
    // The validator refuses any value of 100 or more.
    validator = [](QString& v, bool& ok) { ok = v.toInt() < 100; };
    QTest::keyClicks(&grid, QStringLiteral("123"));
    // When the value is refused, the editor stays on the same cell with the focus, the cell keeps
    // "5", and the editor text goes back to "5".
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_TRUE(TextEditorOpen());
    EXPECT_EQ(QApplication::focusWidget(), grid.NormalEdit());
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("5"));
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("5"));

    // Leaving for another cell asks again and stays.
    grid.NormalEdit()->selectAll();
    QTest::keyClicks(Focused(), QStringLiteral("456"));
    // Down with a refused "456" asks again (the second validation) and keeps the row at 1.
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(validations.size(), 2u);

    grid.NormalEdit()->selectAll();
    QTest::keyClicks(Focused(), QStringLiteral("42"));
    // The accepted "42" is written, and the Down then moves the cursor to row 2.
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("42"));
}

TEST_F(ExtGridEdit, EscapeRestoresTheOldText)
{
    grid.SetCells(1, 2, QStringLiteral("old"));
    GoTo(1, 2);
    QTest::keyClicks(&grid, QStringLiteral("new"));
    // Typed text is already in the cell while the editor is open. Escape puts back "old" and asks
    // for no validation.
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("new"));
    QTest::keyClick(Focused(), Qt::Key_Escape);
    EXPECT_FALSE(TextEditorOpen());
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("old"));
    EXPECT_TRUE(validations.empty());
}

TEST_F(ExtGridEdit, TabAtTheEndOfARowGoesToTheNextRowsFirstNormalColumn)
{
    GoTo(4, 1);
    // Tab from the last column (4) wraps to column 1 of the next row, because column 0 is fixed.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);
    // The same from inside an editor.
    GoTo(4, 2);
    QTest::keyClicks(&grid, QStringLiteral("x"));
    ASSERT_TRUE(TextEditorOpen());
    // A Tab from an open editor also writes the typed "x" before it wraps.
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Cells(4, 2), QStringLiteral("x"));
}

TEST_F(ExtGridEdit, ListOnlyComboOpensOnTheCellsItemAndWritesTheChoice)
{
    // Kind 3 is the list-only combo. Its items come from the grid's combo list.
    kinds[3] = 3;
    grid.ClearComboItems();
    for (const char* s : {"Alfa", "Beta", "Gama"})
        grid.AddComboItem(QString::fromUtf8(s));

    grid.SetCells(3, 1, QStringLiteral("Beta"));
    GoTo(3, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    TGridCombo* combo = grid.Combobox();
    ASSERT_TRUE(combo->isVisible());
    // The combo opens on the item that matches the cell text and takes the focus.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(QApplication::focusWidget(), combo);
    QTest::keyClick(combo, Qt::Key_Down); // stays in the list
    EXPECT_EQ(combo->currentText(), QStringLiteral("Gama"));
    // Return closes the combo, writes the choice and validates it once.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("Gama"));
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].value, QStringLiteral("Gama"));

    // A text not in the list opens on the default item (the first one unless set).
    grid.SetCells(3, 2, QStringLiteral("Delta"));
    GoTo(3, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    // "Delta" is not in the list, so the combo opens on item 0. Escape then leaves the cell text
    // as it was.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Alfa"));
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(grid.Cells(3, 2), QStringLiteral("Delta"));
    grid.SetDefaultComboIndex(2);
    // With a default index of 2, the same unmatched text opens on "Gama".
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Gama"));

    // The wheel stops at the last item.
    std::vector<int> changes;
    // The combo stands on "Gama", the last item (index 2). A wheel step down (negative delta)
    // keeps it there and sends no OnComboChange. A step up moves it to index 1 and reports that
    // index once.
    grid.OnComboChange = [&](QObject*, int, int, int i, const QString&) { changes.push_back(i); };
    QWheelEvent down(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &down);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(changes.empty());
    QWheelEvent up(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &up);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(ExtGridEdit, UpperCaseCellTurnsPastedTextUpper)
{
    // Kind 19 upper-cases both pasted and typed text. Kind 14 upper-cases typing only, so a paste
    // of "abc" stays lower case and only the typed "d" becomes "D".
    kinds[1] = 19;
    kinds[2] = 14;
    GoTo(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(TextEditorOpen());
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    grid.NormalEdit()->PasteFromClipboard();
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("ABC"));
    QTest::keyClicks(Focused(), QStringLiteral("d"));
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("ABCD"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("ABCD"));

    // Kind 14 upper-cases typing only.
    GoTo(2, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    grid.NormalEdit()->PasteFromClipboard();
    QTest::keyClicks(Focused(), QStringLiteral("d"));
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("abcD"));
    QTest::keyClick(Focused(), Qt::Key_Escape);

    // A signed-integer cell refuses a paste with a letter in it.
    kinds[3] = 11;
    GoTo(3, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    grid.NormalEdit()->PasteFromClipboard();
    EXPECT_EQ(grid.NormalEdit()->text(), QString());
}

TEST_F(ExtGridEdit, MaxEditLengthStopsTyping)
{
    grid.SetMaxEditLength(3);
    GoTo(1, 1);
    QTest::keyClicks(&grid, QStringLiteral("abcdef"));
    // With a limit of 3, only "abc" of "abcdef" gets in. Backspace still works when the text is at
    // the limit.
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("abc"));
    QTest::keyClick(Focused(), Qt::Key_Backspace);
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("ab"));
}

TEST_F(ExtGridEdit, SpecialEditorValueGoesThroughValidation)
{
    // Kind 1 opens the spin editor, which starts from the cell's integer.
    kinds[4] = 1;
    grid.SetCells(4, 1, QStringLiteral("7"));
    GoTo(4, 1);
    validator = [](QString& v, bool& ok) { ok = v != QStringLiteral("9"); };
    QTest::keyClick(&grid, Qt::Key_F2);
    TGridSpin* spin = grid.SpinEdit();
    ASSERT_TRUE(spin->isVisible());
    EXPECT_EQ(spin->Value(), 7);
    // Two clicks up make 9, which the validator refuses on Tab. The spin stays open and both it
    // and the cell go back to 7.
    spin->UpClick();
    spin->UpClick();
    QTest::keyClick(spin, Qt::Key_Tab); // 9 is refused: the spin stays
    EXPECT_TRUE(spin->isVisible());
    EXPECT_EQ(grid.Cells(4, 1), QStringLiteral("7"));
    EXPECT_EQ(spin->text(), QStringLiteral("7"));
    spin->UpClick();
    // One click up makes 8, which is accepted. The Tab writes it, closes the spin and, since
    // column 4 is the last one, wraps to column 1 of row 2. This is the second validation.
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_FALSE(spin->isVisible());
    EXPECT_EQ(grid.Cells(4, 1), QStringLiteral("8"));
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);
    ASSERT_EQ(validations.size(), 2u);
    EXPECT_EQ(validations[1].value, QStringLiteral("8"));

    // Leaving by a click elsewhere validates too.
    GoTo(4, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    spin->UpClick();
    // Moving to another cell through the setters also writes the spin value (the empty cell ends
    // as "1") and validates it, for the third time.
    GoTo(1, 3);
    EXPECT_FALSE(spin->isVisible());
    EXPECT_EQ(grid.Cells(4, 2), QStringLiteral("1"));
    EXPECT_EQ(validations.size(), 3u);
}

TEST_F(ExtGridEdit, SpinOnATextCellShowsTheErrorAndEditingGoesOn)
{
    kinds[4] = 1;
    grid.SetCells(4, 1, QStringLiteral("abc"));
    GoTo(4, 1);
    {
        // ScriptedDialogs answers the expected message box with IDOK. Pending being 0 shows that
        // the box was actually shown.
        ScriptedDialogs boxes;
        boxes.Expect(QStringLiteral("Cell does not contain integer value"), IDOK);
        grid.ShowEditor();
        EXPECT_EQ(boxes.Pending(), 0u);
    }
    // After the error, neither the spin nor any special editor stays active.
    EXPECT_FALSE(grid.SpinEdit()->isVisible());
    EXPECT_FALSE(grid.SpecialEditorActive());
    grid.HideEditor();
    // Other cells still edit, and moving away asks nothing about the failed one.
    GoTo(1, 1);
    QTest::keyClicks(&grid, QStringLiteral("ok"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("ok"));
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].col, 1);
}

TEST_F(ExtGridEdit, CellSelectionAsksAllThreeAndTheLastAnswerCounts)
{
    std::vector<std::string> asked;
    // The row handler refuses every move. The cell handler receives that refusal in allow and
    // flips it, so the move down to row 2 goes ahead.
    grid.OnRowChanging = [&](QObject*, int o, int n, bool& allow) {
        asked.push_back("row " + std::to_string(o) + ">" + std::to_string(n));
        allow = false;
    };
    grid.OnColChanging = [&](QObject*, int o, int n, bool&) {
        asked.push_back("col " + std::to_string(o) + ">" + std::to_string(n));
    };
    grid.OnCellChanging = [&](QObject*, int, int, int, int, bool& allow) {
        asked.push_back("cell");
        allow = !allow; // the earlier refusal is overturned
    };
    GoTo(1, 1);
    asked.clear();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    // Only the row actually changes, so the order is row, then cell, and the column handler is not
    // called.
    EXPECT_EQ(asked, (std::vector<std::string>{"row 1>2", "cell"}));

    // Without the cell handler, the row refusal stands and the cursor stays on row 2.
    grid.OnCellChanging = nullptr;
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);

    // A cell the user may not edit gets no editor.
    grid.OnRowChanging = nullptr;
    // The third argument is the column. Column 3 may not be edited, so typing there opens nothing
    // and writes nothing.
    grid.OnCanEditCell = [](QObject*, int, int c, bool& can) { can = c != 3; };
    GoTo(3, 1);
    QTest::keyClicks(&grid, QStringLiteral("x"));
    EXPECT_FALSE(TextEditorOpen());
    EXPECT_EQ(grid.Cells(3, 1), QString());
    GoTo(2, 1);
    QTest::keyClicks(&grid, QStringLiteral("y"));
    EXPECT_TRUE(TextEditorOpen());
}

TEST_F(ExtGridEdit, NoEditorKindShowsNothing)
{
    // Kind 10 gives no editor: F2 and typing show nothing, and the cell stays empty.
    kinds[1] = 10;
    GoTo(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClicks(&grid, QStringLiteral("x"));
    EXPECT_FALSE(TextEditorOpen());
    EXPECT_FALSE(grid.SpecialEditorActive());
    EXPECT_EQ(grid.Cells(1, 1), QString());
}

TEST(ExtGridLook, BandsFontsAndFixedCells)
{
    TExtStringGrid g;
    g.SetColCount(5);
    g.SetRowCount(8);
    // With 8 rows and 5 columns, row 7 becomes a footer and column 4 a right fixed column.
    g.SetFixedFooters(1);
    g.SetFixedRightCols(1);
    g.Bands().SetActive(true);
    g.Bands().SetPrimaryColor(QColor(1, 1, 1));
    g.Bands().SetSecondaryColor(QColor(2, 2, 2));
    const QColor given(9, 9, 9);
    // Starts each query from the given colour, so a result equal to given means the grid left the
    // brush alone.
    auto brushOf = [&](int col, int row) {
        QBrush b(given);
        QFont f;
        g.GetCellColor(col, row, TGridDrawState(), b, f);
        return b.color();
    };
    struct Case { int col, row; QColor expected; };
    // With the default band length, rows alternate from row 1: row 1 primary, row 2 secondary, row
    // 3 primary, row 6 secondary. The fixed row 0, the fixed column 0, the right column 4 and the
    // footer row 7 keep the given brush.
    const Case cases[] = {
        {1, 1, QColor(1, 1, 1)}, {1, 2, QColor(2, 2, 2)}, {2, 3, QColor(1, 1, 1)}, {3, 6, QColor(2, 2, 2)},
        {1, 0, given},           {0, 1, given},           {4, 1, given},           {1, 7, given},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brushOf(c.col, c.row), c.expected) << c.col << "," << c.row;
    // A primary length of 2 puts rows 1 and 2 in the primary colour and row 3 in the secondary
    // one.
    g.Bands().SetPrimaryLength(2);
    EXPECT_EQ(brushOf(1, 2), QColor(1, 1, 1));
    EXPECT_EQ(brushOf(1, 3), QColor(2, 2, 2));

    // The event has the last word.
    g.OnGetCellColor = [](QObject*, int, int, TGridDrawState, QBrush& b, QFont&) { b = QBrush(Qt::red); };
    EXPECT_EQ(brushOf(1, 1), QColor(Qt::red));

    // IsFixedCell takes the row first: (7,1) is in the footer and (1,4) in the right fixed column.
    EXPECT_TRUE(g.IsFixedCell(7, 1));
    EXPECT_TRUE(g.IsFixedCell(1, 4));
    EXPECT_FALSE(g.IsFixedCell(1, 1));
    // The handler receives the computed answer and can only add fixed cells here, such as (2,2).
    g.OnIsFixedCell = [](QObject*, int r, int c, bool& fixed) { fixed = fixed || (r == 2 && c == 2); };
    EXPECT_TRUE(g.IsFixedCell(2, 2));
}

TEST(ExtGridLook, HeadersFilterRowsAndCheckBoxes)
{
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    // The literal holds a backslash and an 'n', and the header is expected to turn them into "\r".
    // Column 2 has no header and stays empty.
    g.SetColumnHeaders(Q({"Nome", "Valor\\nR$"}));
    EXPECT_EQ(g.Cells(0, 0), QStringLiteral("Nome"));
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("Valor\rR$"));
    EXPECT_EQ(g.Cells(2, 0), QString());

    g.SetCells(1, 1, QStringLiteral("15"));
    g.SetCells(2, 1, QStringLiteral("Ana"));
    g.SetCells(1, 2, QStringLiteral("3"));
    g.SetCells(2, 2, QStringLiteral("Bia"));
    // Row 1 passes with 15 against ">10" and "Ana" against "a*". Row 2 fails because 3 is not
    // above 10.
    g.Filter() = {TFilterData{1, QStringLiteral(">10"), false}, TFilterData{2, QStringLiteral("a*"), false}};
    EXPECT_TRUE(g.MatchFilterRow(1));
    EXPECT_FALSE(g.MatchFilterRow(2));

    g.AddCheckBox(1, 1, false);
    // A check box is only reported while graphics are enabled.
    EXPECT_FALSE(g.HasCheckBox(1, 1)); // graphics are off
    g.SetEnableGraphics(true);
    EXPECT_TRUE(g.HasCheckBox(1, 1));
    EXPECT_TRUE(g.ToggleCheckBox(1, 1, true));
    EXPECT_TRUE(g.GetCheckBoxState(1, 1));
    g.OnCanEditCell = [](QObject*, int, int, bool& can) { can = false; };
    // When OnCanEditCell refuses, the toggle returns false and the state stays checked.
    EXPECT_FALSE(g.ToggleCheckBox(1, 1, true));
    EXPECT_TRUE(g.GetCheckBoxState(1, 1));
    // A row inserted above carries the graphic down with its row.
    g.InsertRows(1, 1);
    EXPECT_TRUE(g.HasCheckBox(1, 2));
    EXPECT_FALSE(g.HasCheckBox(1, 1));
}

TEST(ExtGridLook, ColumnWidthsStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("grid.ini"));
    {
        TExtStringGrid g;
        g.SetColCount(3);
        g.ColumnSize().SetSave(true);
        g.ColumnSize().SetLocation(clIniFile);
        g.ColumnSize().SetKey(ini);
        g.ColumnSize().SetSection(QStringLiteral("Contratos"));
        g.SetColWidths(1, 77);
    }
    ASSERT_TRUE(QFile::exists(ini));
    TIniFile file(ini);
    EXPECT_EQ(file.ReadInteger(QStringLiteral("Contratos"), QStringLiteral("Col1"), -1), 77);
    // Col2 is removed so that the next grid finds a stored Col1 but no Col2.
    file.DeleteKey(QStringLiteral("Contratos"), QStringLiteral("Col2"));

    TExtStringGrid h;
    h.SetColCount(3);
    h.SetColWidths(2, 33);
    h.ColumnSize().SetSave(true);
    h.ColumnSize().SetLocation(clIniFile);
    h.ColumnSize().SetKey(ini);
    h.ColumnSize().SetSection(QStringLiteral("Contratos"));
    // The load sets column 1 to 77 and leaves the width of 33, set before the load, in column 2.
    h.LoadColumnSizes();
    EXPECT_EQ(h.ColWidths(1), 77);
    EXPECT_EQ(h.ColWidths(2), 33); // missing value: width kept

    // Without a section nothing is read or written.
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    {
        TExtStringGrid g;
        g.ColumnSize().SetSave(true);
        g.ColumnSize().SetLocation(clIniFile);
        g.ColumnSize().SetKey(other);
    }
    // With no section set, the grid writes nothing on destruction, so the file is never created.
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(ExtGridEdit, EditorsWithAButtonAndAUnit)
{
    // Kind 4 is an edit with a button, kind 17 an edit with a unit, and kind 23 a button edit with
    // the signed-integer filter.
    kinds[1] = 4;
    kinds[2] = 17;
    kinds[3] = 23;
    // The ellipsis handler gets the current text with its column and row and may replace the text.
    // Here it appends both, giving "abc:1:1".
    grid.OnEllipsClick = [](QObject*, int c, int r, QString& s) {
        s = QStringLiteral("%1:%2:%3").arg(s).arg(c).arg(r);
    };
    grid.SetCells(1, 1, QStringLiteral("abc"));
    GoTo(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    TGridEditBtn* edit = grid.BtnEdit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    edit->ClickButton();
    EXPECT_EQ(edit->Text(), QStringLiteral("abc:1:1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("abc:1:1"));

    grid.SetCells(2, 1, QStringLiteral("12,5kg"));
    GoTo(2, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    TGridUnitEditBtn* unit = grid.BtnUnitEdit();
    ASSERT_TRUE(unit->isVisible());
    // "12,5kg" is split into the number "12,5" and the unit "kg". Changing the unit to "g" writes
    // "12,5g".
    EXPECT_EQ(unit->Text(), QStringLiteral("12,5"));
    EXPECT_EQ(unit->UnitID(), QStringLiteral("kg"));
    unit->SetUnitID(QStringLiteral("g"));
    QTest::keyClick(unit, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("12,5g"));

    // Kind 23 filters as a signed integer; the typed key that opens it is the first one in.
    GoTo(3, 1);
    QTest::keyClicks(&grid, QStringLiteral("4"));
    // Lets the typed "4" open the editor before the editor is looked up.
    QApplication::processEvents();
    edit = grid.BtnEdit();
    ASSERT_TRUE(edit->isVisible());
    // The 'x' is refused, and so is the '-' because it is not first, so "4" and "2" make "42".
    // Escape then leaves the cell empty, as it was before.
    QTest::keyClicks(edit, QStringLiteral("x-2"));
    EXPECT_EQ(edit->Text(), QStringLiteral("42"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(grid.Cells(3, 1), QString());
}

TEST_F(ExtGridEdit, ProperCaseWhileTypingAndWalkingOutOfTheText)
{
    // Kind 15 capitalises the first letter of each word while typing.
    kinds[1] = 15;
    grid.Navigation().SetCursorWalkEditor(true);
    GoTo(1, 1);
    QTest::keyClicks(&grid, QStringLiteral("maria da silva"));
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("Maria Da Silva"));
    // With CursorWalkEditor on, Right with the caret at the end writes the text and moves to the
    // next cell. Left with the caret at the start, after Home, moves back.
    QTest::keyClick(Focused(), Qt::Key_Right); // caret at the end: the next cell
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("Maria Da Silva"));
    QTest::keyClicks(&grid, QStringLiteral("b"));
    QTest::keyClick(Focused(), Qt::Key_Home);
    QTest::keyClick(Focused(), Qt::Key_Left); // caret at the start: back
    EXPECT_EQ(grid.Col(), 1);
}

TEST_F(ExtGridEdit, DatePickerOpensOnTheCellsDateOrToday)
{
    // Kind 6 opens the date picker. It reads the cell as dd/mm/yyyy and writes the chosen date in
    // the same form.
    kinds[1] = 6;
    grid.SetCells(1, 1, QStringLiteral("31/12/2020"));
    GoTo(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    TGridDatePicker* picker = grid.DateTimePicker();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->Date(), EncodeDate(2020, 12, 31));
    picker->SetDate(EncodeDate(2021, 1, 2));
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("02/01/2021"));

    grid.SetCells(1, 2, QStringLiteral("31/02/2020"));
    GoTo(1, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    // "31/02/2020" is not a valid date, so the picker is expected to open on Date(). Escape keeps
    // the cell text.
    EXPECT_EQ(picker->Date(), Date());
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("31/02/2020"));
}

TEST(ExtGridFocus, SpecialEditorsKeepTheFocusInsideTheGrid)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* before = new QLineEdit(&form);
    auto* grid = new TExtStringGrid(&form);
    auto* after = new QLineEdit(&form);
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetOptions(grid->Options() | goEditing);
    grid->AddComboItem(QStringLiteral("Um"));
    grid->AddComboItem(QStringLiteral("Dois"));
    // Every cell uses the combo, so the form shows whether focus moves between the grid and its
    // editors count as entering or leaving the grid.
    grid->OnGetEditorType = [](QObject*, int, int, TEditorType& k) { k = 3; };
    int enters = 0, exits = 0;
    grid->OnEnter = [&](QObject*) { ++enters; };
    grid->OnExit = [&](QObject*) { ++exits; };
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    before->setFocus();

    grid->setFocus();
    EXPECT_EQ(enters, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(grid->Combobox()->isVisible());
    // Down moves from "Um" to "Dois". Return writes it and gives the focus back to the grid, with
    // no OnExit and no second OnEnter.
    QTest::keyClick(grid->Combobox(), Qt::Key_Down);
    QTest::keyClick(grid->Combobox(), Qt::Key_Return);
    EXPECT_FALSE(grid->Combobox()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Dois"));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);

    // Leaving the grid from an open editor writes the value and leaves once.
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClick(grid->Combobox(), Qt::Key_Up);
    // Moving the focus to the edit below closes the open combo, writes "Um" and counts one exit.
    after->setFocus();
    EXPECT_FALSE(grid->Combobox()->isVisible());
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Um"));
    EXPECT_EQ(exits, 1);

    // The program may open an editor on a grid without the focus.
    grid->ShowEditor();
    EXPECT_TRUE(grid->Combobox()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid->Combobox());
    EXPECT_EQ(enters, 2);
}

TEST_F(ExtGridEdit, AnEditorLeftOpenAfterEnterStillValidatesLaterTyping)
{
    grid.SetMaxEditLength(2);
    GoTo(1, 1);
    QTest::keyClicks(&grid, QStringLiteral("ab"));
    QTest::keyClick(Focused(), Qt::Key_Return); // the full text keeps the Enter out
    ASSERT_TRUE(TextEditorOpen());
    // The Return was still validated once, even though the editor stayed open.
    ASSERT_EQ(validations.size(), 1u);
    QTest::keyClick(Focused(), Qt::Key_Backspace);
    QTest::keyClicks(Focused(), QStringLiteral("c"));
    // The later edit "ac" is validated again when Down leaves the cell, and the cursor then moves
    // to row 2.
    QTest::keyClick(Focused(), Qt::Key_Down);
    ASSERT_EQ(validations.size(), 2u);
    EXPECT_EQ(validations[1].value, QStringLiteral("ac"));
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(ExtGridEdit, ClicksTellTheirCellAndDirectEditOpensTheEditor)
{
    std::vector<std::pair<int, int>> clicks;
    // OnClickCell reports the row first, so clicking CellRect(2,3), which is column 2 and row 3,
    // records (3,2).
    grid.OnClickCell = [&](QObject*, int r, int c) { clicks.push_back({r, c}); };
    grid.MouseActions().SetDirectEdit(true);
    const QRect cell = grid.CellRect(2, 3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(3, 2));
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_TRUE(TextEditorOpen());
}

// Keys typed faster than the editor opens are already waiting in the window's
// queue when the first one opens it; they must still reach the cell in the
// order they were typed, whatever the editor.
TEST_F(ExtGridEdit, KeysQueuedBeforeTheEditorOpensKeepTheirOrder)
{
    kinds[2] = 1;  // spin
    kinds[3] = 4;  // edit with a button
    kinds[4] = 23; // edit with a button, signed integer
    // The maximum is raised so that 4215 fits in the spin.
    grid.SpinEdit()->SetMaxValue(99999);
    for (int col : {1, 2, 3, 4}) {
        GoTo(col, 1);
        QWindow* window = grid.windowHandle();
        // Each digit's press and release are posted to the window without being processed, so all
        // eight events are queued before the first press opens the editor. processEvents then
        // delivers them in order. Column 1 uses the default text editor.
        for (QChar c : QStringLiteral("4215")) {
            const int key = Qt::Key_0 + c.digitValue();
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
        QCoreApplication::processEvents();
        QTest::keyClick(Focused(), Qt::Key_Return);
        EXPECT_EQ(grid.Cells(col, 1), QStringLiteral("4215")) << "column " << col;
    }
}

// With DirectComboDrop the press on the cell opens the list; its release
// lands on the list and must pick nothing, while a quick pick right after
// is the user's choice.
TEST_F(ExtGridEdit, DirectComboDropTakesAQuickPickButNotTheOpeningRelease)
{
    kinds[3] = 3;
    grid.ClearComboItems();
    for (const char* s : {"Alfa", "Beta", "Gama", "Delta"})
        grid.AddComboItem(QString::fromUtf8(s));
    grid.MouseActions().SetDirectComboDrop(true);
    grid.SetCells(3, 1, QStringLiteral("Alfa"));
    QWindow* window = grid.windowHandle();
    // CellRect is in viewport coordinates. Mapping to the grid, which is the top-level widget
    // here, gives the window coordinates that QTest expects.
    const QPoint cell = grid.viewport()->mapTo(&grid, grid.CellRect(3, 1).center());

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, cell);
    TGridCombo* combo = grid.Combobox();
    ASSERT_TRUE(combo->isVisible());
    QWidget* list = combo->view()->window();
    // The popup list shows asynchronously, so the test waits up to two seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_TRUE(list->isVisible()); // the opening release picked nothing
    EXPECT_EQ(combo->currentText(), QStringLiteral("Alfa"));
    // Nor does the second click of a double click on the cell.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Alfa"));

    const QRect item = combo->view()->visualRect(combo->model()->index(2, 0));
    ASSERT_TRUE(item.isValid());
    // The rectangle of item 2 ("Gama") is mapped from the view's viewport into the popup window, 8
    // pixels inside its left edge.
    const QPoint at = combo->view()->viewport()->mapTo(list, QPoint(item.left() + 8, item.center().y()));
    QTest::mouseClick(list->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 2000));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Gama"));
    // Return writes the item picked in the list to the cell.
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("Gama"));

    // The opening press dragged onto an item and let go there picks it.
    const QPoint below = grid.viewport()->mapTo(&grid, grid.CellRect(3, 2).center());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, below);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    // Waiting past the double-click interval keeps this press from pairing with the earlier click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect beta = combo->view()->visualRect(combo->model()->index(1, 0));
    // The point over "Beta" is taken in grid coordinates, because the moves and the release are
    // sent to the grid's window.
    const QPoint onBeta = grid.mapFromGlobal(combo->view()->viewport()->mapToGlobal(QPoint(8, beta.center().y())));
    // A small first move starts the drag, and the second move lands on the item.
    QTest::mouseMove(window, below + QPoint(0, 3));
    QTest::mouseMove(window, onBeta);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onBeta);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 2000));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
}
