// The text and rich editors as the user meets them: keys typed on the
// focused editor, clicks on the grid, the cells read back.
#include "grid/ExtGrid.h"
#include "grid/ExtInplaceEdit.h"
#include "grid/ExtRichEdit.h"
#include "grid/RichTextCodec.h"

#include <QApplication>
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
