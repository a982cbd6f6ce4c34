// Editing while rows move under the edit (Insert, header sort), the mouse
// wheel, and hidden columns seen by hints and autosizing: all driven through
// the shown grid with real keys, clicks and wheel turns.
#include "grid/ExtGrid.h"
#include "grid/ExtInplaceEdit.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A shown, focused grid: one fixed row and column, three normal columns,
// rows "A".."E" in column 1, editing on; every validation is recorded.
class GridEditDefects : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(420, 200);
        grid.SetColCount(4);
        grid.SetRowCount(6);
        grid.SetOptions(grid.Options() | goEditing);
        for (int r = 1; r < 6; ++r)
            grid.SetCells(1, r, QString(QChar(u'A' + r - 1)));
        grid.OnCellValidate = [this](QObject*, int c, int r, QString& v, bool& ok) {
            validations.push_back({c, r, v});
            if (refuse && v == *refuse)
                ok = false;
        };
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    QWidget* Focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &grid; }
    bool EditorOpen() { return grid.NormalEdit() && grid.NormalEdit()->isVisible(); }
    QStringList Column(int col)
    {
        QStringList l;
        for (int r = 1; r < grid.RowCount(); ++r)
            l << grid.Cells(col, r);
        return l;
    }
    void ClickHeader(int col)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.CellRect(col, 0).center());
    }
    void Wheel(int dy)
    {
        QWidget* w = grid.viewport();
        const QPointF at(w->rect().center());
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }

    struct Validation {
        int col, row;
        QString value;
        bool operator==(const Validation&) const = default;
    };
    TExtStringGrid grid;
    std::vector<Validation> validations;
    std::optional<QString> refuse;
};

} // namespace

TEST_F(GridEditDefects, InsertBeforeWhileEditingKeepsTheTypedTextInItsRow)
{
    grid.Navigation().SetAllowInsertRow(true);
    grid.Navigation().SetInsertPosition(pInsertBefore);
    std::vector<int> told;
    grid.OnAutoInsertRow = [&](QObject*, int ARow) { told.push_back(ARow); };
    grid.SetCol(1);
    grid.SetRow(3);
    QTest::keyClicks(&grid, QStringLiteral("xyz"));
    ASSERT_TRUE(EditorOpen());
    QTest::keyClick(Focused(), Qt::Key_Insert);

    // The edited row was judged with what was typed, then moved down.
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0], (Validation{1, 3, QStringLiteral("xyz")}));
    EXPECT_EQ(Column(1), (QStringList{"A", "B", "", "xyz", "D", "E"}));
    EXPECT_EQ(told, std::vector<int>{3});
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_FALSE(EditorOpen());

    // Typing on the new row edits the new row only.
    QTest::keyClicks(Focused(), QStringLiteral("n"));
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(Column(1), (QStringList{"A", "B", "n", "xyz", "D", "E"}));
    ASSERT_EQ(validations.size(), 2u);
    EXPECT_EQ(validations[1], (Validation{1, 3, QStringLiteral("n")}));
}

TEST_F(GridEditDefects, InsertBeforeWithARefusedValueInsertsNothing)
{
    grid.Navigation().SetAllowInsertRow(true);
    grid.Navigation().SetInsertPosition(pInsertBefore);
    refuse = QStringLiteral("bad");
    grid.SetCol(1);
    grid.SetRow(2);
    QTest::keyClicks(&grid, QStringLiteral("bad"));
    QTest::keyClick(Focused(), Qt::Key_Insert);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(Column(1), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(GridEditDefects, HeaderSortWhileEditingValidatesFirst)
{
    grid.SetSortShow(true);
    grid.SetCol(1);
    grid.SetRow(1);

    // Refused: the old value is back, the user stays in the cell, nothing sorts.
    refuse = QStringLiteral("Z");
    QTest::keyClicks(&grid, QStringLiteral("Z"));
    ASSERT_TRUE(EditorOpen());
    ClickHeader(1);
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0], (Validation{1, 1, QStringLiteral("Z")}));
    EXPECT_EQ(Column(1), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_TRUE(EditorOpen());

    // Accepted: the value is written, then the rows sort with it.
    refuse.reset();
    grid.NormalEdit()->selectAll();
    QTest::keyClicks(Focused(), QStringLiteral("Q"));
    ClickHeader(1);
    ASSERT_EQ(validations.size(), 2u);
    EXPECT_EQ(validations[1], (Validation{1, 1, QStringLiteral("Q")}));
    EXPECT_EQ(Column(1), (QStringList{"B", "C", "D", "E", "Q"}));
    EXPECT_FALSE(EditorOpen());
}

// Rows taken away by the program while the last one is being edited: when
// the focus then goes to another control of the window nothing is left to
// judge, and the handler is not asked about a row that is gone.
TEST(GridEditRowGone, LeavingAnEditWhoseRowWasTakenAwayJudgesNothing)
{
    QWidget janela;
    janela.resize(500, 260);
    auto* grid = new TExtStringGrid(&janela);
    grid->setGeometry(0, 0, 420, 200);
    auto* outro = new QLineEdit(&janela);
    outro->setGeometry(0, 210, 200, 24);
    grid->SetColCount(4);
    grid->SetRowCount(6);
    grid->SetOptions(grid->Options() | goEditing);
    for (int r = 1; r < 6; ++r)
        grid->SetCells(1, r, QString(QChar(u'A' + r - 1)));
    std::vector<int> linhas;
    grid->OnCellValidate = [&](QObject*, int, int r, QString&, bool&) {
        linhas.push_back(r);
        grid->SetCells(2, r, QStringLiteral("checked"));  // as a page's handler fills its row
    };
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    grid->setFocus();
    grid->SetCol(1);
    grid->SetRow(5);
    QTest::keyClicks(grid, QStringLiteral("xyz"));
    ASSERT_TRUE(grid->NormalEdit() && grid->NormalEdit()->isVisible());
    grid->SetRowCount(2);
    outro->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(linhas.empty());
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(QApplication::focusWidget(), outro);
}

TEST_F(GridEditDefects, WheelScrollsTheViewAndLeavesTheCurrentRow)
{
    grid.SetRowCount(200);
    int changing = 0;
    grid.OnRowChanging = [&](QObject*, int, int, bool&) { ++changing; };
    grid.SetCol(1);
    grid.SetRow(2);
    changing = 0;
    const int lines = QApplication::wheelScrollLines();

    Wheel(-120); // one notch towards the user: down
    EXPECT_EQ(grid.TopRow(), 1 + lines);
    Wheel(-60);
    Wheel(-60); // two half notches make one
    EXPECT_EQ(grid.TopRow(), 1 + 2 * lines);
    Wheel(120);
    EXPECT_EQ(grid.TopRow(), 1 + lines);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(changing, 0);

    // While a cell is edited the wheel scrolls too, and the typed text is
    // neither validated nor lost.
    grid.SetTopRow(1);
    QTest::keyClicks(&grid, QStringLiteral("w"));
    ASSERT_TRUE(EditorOpen());
    Wheel(-120);
    EXPECT_EQ(grid.TopRow(), 1 + lines);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(changing, 0);
    EXPECT_TRUE(validations.empty());
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("w"));

    // Without EnableWheel nothing moves.
    grid.SetEnableWheel(false);
    Wheel(-120);
    EXPECT_EQ(grid.TopRow(), 1 + lines);
}

TEST_F(GridEditDefects, HiddenColumnsAreSkippedByHintsAndAutosizing)
{
    grid.SetColCount(5);
    grid.SetMultilinecells(true);
    grid.SetHintShowCells(true);
    const QString wide = QStringLiteral("a hidden text much wider than anything shown");
    const QString tall = QStringLiteral("h1\r\nh2\r\nh3\r\nh4");
    for (int r = 1; r < grid.RowCount(); ++r) {
        grid.SetCells(2, r, r == 1 ? tall : wide);
        grid.SetCells(3, r, QStringLiteral("v%1").arg(r));
    }
    grid.HideColumn(2); // display column 2 now shows real column 3
    ASSERT_EQ(grid.Cells(2, 1), QStringLiteral("v1"));

    // Hint over the cell at display column 2.
    const QPoint at = grid.CellRect(2, 3).center();
    QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("v3"));
    QToolTip::hideText();

    grid.AutoSizeCol(2);
    const QFontMetrics fm(grid.font());
    EXPECT_EQ(grid.ColWidths(2), fm.horizontalAdvance(QStringLiteral("v5")) + 4);
    EXPECT_EQ(grid.RowLineCount(1), 1);
    grid.AutoSizeRow(1);
    EXPECT_EQ(grid.RowHeights(1), grid.DefaultRowHeight());

    grid.UnHideColumn(2);
    EXPECT_EQ(grid.RowLineCount(1), 4);
}
