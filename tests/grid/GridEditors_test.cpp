// The text and rich editors as the user meets them: keys typed on the
// focused editor, clicks on the grid, the cells read back.
#include "grid/ExtGrid.h"
#include "grid/ExtInplaceEdit.h"
#include "grid/ExtRichEdit.h"
#include "grid/RichTextCodec.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <map>

namespace {

// A shown, focused grid: one fixed row and column, three normal columns and
// rows, editing on; editor numbers per column; validations recorded.
class GridEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(460, 260);
        grid.SetColCount(4);
        grid.SetRowCount(4);
        grid.SetOptions(grid.Options() | goEditing);
        grid.OnGetEditorType = [this](QObject*, int c, int, TEditorType& k) {
            if (auto it = kinds.find(c); it != kinds.end())
                k = it->second;
        };
        grid.OnCellValidate = [this](QObject*, int, int, QString& v, bool&) { validated << v; };
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    QWidget* Focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &grid; }
    void Click(int col, int row)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.CellRect(col, row).center());
    }

    TExtStringGrid grid;
    std::map<int, TEditorType> kinds;
    QStringList validated;
};

} // namespace

TEST_F(GridEditors, KeypadDotTypesTheDecimalSeparatorWhenAsked)
{
    struct Case {
        bool excel;
        Qt::KeyboardModifiers mods;
        QString typed;
    } cases[] = {
        {true, Qt::KeypadModifier, "1,5"},
        {true, Qt::NoModifier, "1.5"},
        {false, Qt::KeypadModifier, "1.5"},
    };
    kinds[1] = 0;
    for (const Case& c : cases) {
        grid.SetExcelStyleDecimalSeparator(c.excel);
        grid.SetCol(1);
        grid.SetRow(1);
        QTest::keyClicks(&grid, QStringLiteral("1"));
        ASSERT_EQ(QApplication::focusWidget(), grid.NormalEdit());
        QTest::keyClick(Focused(), Qt::Key_Period, c.mods);
        QTest::keyClicks(Focused(), QStringLiteral("5"));
        QTest::keyClick(Focused(), Qt::Key_Return);
        EXPECT_EQ(grid.Cells(1, 1), c.typed) << c.excel << " " << int(c.mods);
    }
}

TEST_F(GridEditors, RichEditorLoadsAndSavesRichText)
{
    kinds[2] = 26;
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\b Bold} plain}");
    grid.SetCells(2, 1, rtf);
    grid.SetCol(2);
    grid.SetRow(1);

    // Opened and left untouched: nothing is judged, the cell keeps its text.
    QTest::keyClick(&grid, Qt::Key_F2);
    TExtRichEdit* rich = grid.RichEdit();
    ASSERT_TRUE(rich->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), rich);
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("Bold plain"));
    EXPECT_EQ(rich->textCursor().position(), rich->toPlainText().size()); // caret at the end
    Click(1, 2);
    EXPECT_FALSE(rich->isVisible());
    EXPECT_TRUE(validated.isEmpty());
    EXPECT_EQ(grid.Cells(2, 1), rtf);

    // Typed into: the cell gets rich text with its formatting kept.
    grid.SetCol(2);
    grid.SetRow(1);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), rich);
    QTest::keyClicks(Focused(), QStringLiteral(" more"));
    Click(1, 2);
    const QString saved = grid.Cells(2, 1);
    ASSERT_TRUE(RichTextCodec::IsRichText(saved)) << saved.toStdString();
    EXPECT_EQ(RichTextCodec::PlainText(saved), QStringLiteral("Bold plain more"));
    ASSERT_EQ(validated.size(), 1);
    EXPECT_EQ(validated[0], saved);
    QTextDocument doc;
    RichTextCodec::Read(saved, &doc);
    const QTextBlock block = doc.firstBlock();
    ASSERT_TRUE(block.isValid());
    EXPECT_EQ(block.begin().fragment().text(), QStringLiteral("Bold"));
    EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);

    // A plain cell is edited as text and saved as rich text.
    grid.SetCells(2, 2, QStringLiteral("simple"));
    grid.SetCol(2);
    grid.SetRow(2);
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClicks(Focused(), QStringLiteral("!"));
    Click(1, 1);
    EXPECT_EQ(RichTextCodec::PlainText(grid.Cells(2, 2)), QStringLiteral("simple!"));
}

TEST_F(GridEditors, MultiLineCellsAreEditedOnSeveralLines)
{
    grid.SetMultilinecells(true);
    grid.SetDefaultRowHeight(40);
    grid.SetCells(1, 2, QStringLiteral("linha1\r\nlinha2"));
    grid.SetCol(1);
    grid.SetRow(2);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.NormalEdit()->MultiLine());
    auto* lines = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->document()->blockCount(), 2);
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("linha1\nlinha2"));

    // Up from the second line stays in the text; from the first the grid moves.
    QTest::keyClick(Focused(), Qt::Key_Up);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(QApplication::focusWidget(), lines);
    QTest::keyClick(Focused(), Qt::Key_End);
    QTest::keyClicks(Focused(), QStringLiteral("a"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("linha1a\r\nlinha2"));
    QTest::keyClick(Focused(), Qt::Key_Down); // to the last line: still here
    EXPECT_EQ(grid.Row(), 2);
    QTest::keyClick(Focused(), Qt::Key_Down); // from the last line: the next row
    EXPECT_EQ(grid.Row(), 3);
    ASSERT_EQ(validated.size(), 1);
    EXPECT_EQ(validated[0], QStringLiteral("linha1a\r\nlinha2"));

    // Tab leaves for the next cell as on one line.
    grid.SetOptions(grid.Options() | goTabs);
    grid.SetRow(2);
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClicks(Focused(), QStringLiteral("b"));
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("linha1a\r\nlinha2b"));
    ASSERT_EQ(validated.size(), 2);
    grid.SetCol(1);

    // Escape puts the starting text back, in the cell and in the view.
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClicks(Focused(), QStringLiteral("zz"));
    QTest::keyClick(Focused(), Qt::Key_Escape);
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("linha1a\r\nlinha2b"));
    EXPECT_EQ(grid.NormalEdit()->LinesView()->toPlainText(), QStringLiteral("linha1a\nlinha2b"));
    QTest::keyClick(Focused(), Qt::Key_Escape);

    // Up from the first line of a new edit leaves at once.
    grid.SetRow(2);
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(Focused(), Qt::Key_Home);
    QTest::keyClick(Focused(), Qt::Key_Up); // second line -> first
    QTest::keyClick(Focused(), Qt::Key_Up); // first -> the row above
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(GridEditors, CtrlEnterBreaksTheLineAndGrowsTheRow)
{
    grid.SetMultilinecells(true);
    grid.SizeWhileTyping().SetHeight(true);
    grid.SetCol(1);
    grid.SetRow(1);
    const int before = grid.RowHeights(1);
    QTest::keyClicks(&grid, QStringLiteral("ab"));
    QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_GT(grid.RowHeights(1), before);
    const int grown = grid.RowHeights(1);
    QTest::keyClicks(Focused(), QStringLiteral("cd"));
    EXPECT_EQ(grid.NormalEdit()->LinesView()->document()->blockCount(), 2);
    EXPECT_EQ(grid.NormalEdit()->height(), grown); // the editor follows its row

    // Backspace at the start of a line joins it to the line before.
    QTest::keyClick(Focused(), Qt::Key_Home);
    QTest::keyClick(Focused(), Qt::Key_Backspace);
    EXPECT_EQ(grid.NormalEdit()->text(), QStringLiteral("abcd"));
    QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(Focused(), Qt::Key_Return); // Enter ends the edit
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("ab\r\ncd"));
    ASSERT_EQ(validated.size(), 1);
    EXPECT_EQ(validated[0], QStringLiteral("ab\r\ncd"));

    // Without Multilinecells the editor stays on one line and Ctrl+Enter
    // breaks nothing.
    grid.SetMultilinecells(false);
    grid.SetRow(2);
    QTest::keyClicks(&grid, QStringLiteral("x"));
    EXPECT_FALSE(grid.NormalEdit()->MultiLine());
    EXPECT_EQ(QApplication::focusWidget(), grid.NormalEdit());
    QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("x"));
}

TEST_F(GridEditors, DirectEditPutsTheCaretUnderTheMouse)
{
    grid.MouseActions().SetDirectEdit(true);
    grid.MouseActions().SetCaretPositioning(true);
    grid.SetCells(1, 1, QStringLiteral("abcdef"));
    grid.SetCol(1);
    grid.SetRow(1);
    const QRect r = grid.CellRect(1, 1);
    const QFontMetrics fm(grid.font());
    // Just after "abc" (half-way into "d" would round either way).
    const QPoint at(r.left() + 2 + fm.horizontalAdvance(QStringLiteral("abc")) + 1, r.center().y());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(grid.NormalEdit()->isVisible());
    EXPECT_FALSE(grid.NormalEdit()->hasSelectedText());
    EXPECT_EQ(grid.NormalEdit()->cursorPosition(), 3);
    QTest::keyClicks(Focused(), QStringLiteral("X"));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("abcXdef"));
}
