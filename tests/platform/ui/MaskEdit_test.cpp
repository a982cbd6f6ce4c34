/*
 * Tests TMaskEdit typing, deleting, pasting and Escape through an edit mask. It also covers the
 * length limit and OnKeyPress filter of an unmasked edit, and the validation error for an
 * incomplete mask, both when ValidateEdit is called directly and when focus leaves. EditText is
 * the shown text with its blanks. Text keeps the literals when the mask's second field is 1 and
 * strips them when it is 0. The fixture shows and focuses one edit before each test so that key
 * clicks reach it.
 */
#include "platform/ui/MaskEdit.h"
#include "tests/support/DialogResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MaskEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit.show();
        edit.setFocus();
    }
    TMaskEdit edit;
};

TEST_F(MaskEditTest, TypingFillsPositionsAndTextFollowsTheSaveLiteralsField) {
    // Mask fields are separated by ';': the pattern first, then 1 to keep literals in Text. Text
    // is still empty while every position is blank, as __/____ shows.
    edit.SetEditMask(QStringLiteral("!99\\/9999;1"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("__/____"));
    EXPECT_EQ(edit.Text(), QString());
    QTest::keyClicks(&edit, QStringLiteral("03x2024"));  // "x" has no place and is dropped
    EXPECT_EQ(edit.EditText(), QStringLiteral("03/2024"));
    EXPECT_EQ(edit.Text(), QStringLiteral("03/2024"));
    EXPECT_TRUE(edit.Modified());

    // Here the second field is 0 and the third sets '_' as the blank. Typing 123456 shows 12345-6,
    // while Text drops the hyphen.
    edit.SetEditMask(QStringLiteral("99999\\-9;0;_"));
    edit.SetText(QString());
    QTest::keyClicks(&edit, QStringLiteral("123456"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("12345-6"));
    EXPECT_EQ(edit.Text(), QStringLiteral("123456"));
}

TEST_F(MaskEditTest, BackspaceAndDeleteBlankPositionsAndAnEmptiedEditReadsEmpty) {
    edit.SetEditMask(QStringLiteral("!99\\/9999;1"));
    edit.SetText(QStringLiteral("03/2024"));
    edit.setCursorPosition(3);
    // The cursor at 3 sits just after the slash. Backspace skips the literal and blanks the 3, and
    // Delete at the same spot blanks the 2 after it.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.EditText(), QStringLiteral("0_/2024"));
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.EditText(), QStringLiteral("0_/_024"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.EditText(), QStringLiteral("__/____"));
    // Once every position is blank, Text reads empty rather than holding the lone literal slash.
    EXPECT_EQ(edit.Text(), QString());
}

TEST_F(MaskEditTest, PasteGoesThroughTheMask) {
    edit.SetEditMask(QStringLiteral("99\\.999\\.999\\/9999\\-99;0;_"));
    // The clipboard holds letters and punctuation around the number. Only the digits land in the 9
    // positions, so Text ends up with the 14 digits alone.
    QApplication::clipboard()->setText(QStringLiteral("CNPJ 12.345.678/0001-90"));
    edit.setCursorPosition(0);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.EditText(), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(edit.Text(), QStringLiteral("12345678000190"));
}

TEST_F(MaskEditTest, UnmaskedEditHonoursMaxLengthAndKeyPressFilters) {
    // The limit cuts typing at three characters. SetMaxLength(0) then lifts it. The filter drops a
    // key by setting it to a null QChar and rewrites it by assignment, so a1b2 yields AB.
    edit.SetMaxLength(3);
    QTest::keyClicks(&edit, QStringLiteral("abcdef"));
    EXPECT_EQ(edit.Text(), QStringLiteral("abc"));

    edit.SetMaxLength(0);
    edit.SetText(QString());
    edit.OnKeyPress = [](QObject*, QChar& key) {
        if (key.isDigit())
            key = QChar();
        else
            key = key.toUpper();
    };
    QTest::keyClicks(&edit, QStringLiteral("a1b2"));
    EXPECT_EQ(edit.Text(), QStringLiteral("AB"));
}

// An untouched edit passes even though it is empty. After one letter in a two-letter mask,
// ValidateEdit throws EDBEditError and moves the cursor to position 1, the first blank. Filling
// that blank makes validation pass.
TEST_F(MaskEditTest, ValidateEditRaisesOnlyForAModifiedIncompleteMask) {
    edit.SetEditMask(QStringLiteral("AA"));
    EXPECT_NO_THROW(edit.ValidateEdit());  // untouched
    QTest::keyClicks(&edit, QStringLiteral("S"));
    try {
        edit.ValidateEdit();
        FAIL() << "no error";
    } catch (const EDBEditError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid input value. Use escape key to abandon changes"));
    }
    EXPECT_EQ(edit.cursorPosition(), 1);  // at the missing position
    QTest::keyClicks(&edit, QStringLiteral("P"));
    EXPECT_NO_THROW(edit.ValidateEdit());
}

TEST(MaskEditFocus, LeavingAnIncompleteMaskShowsTheErrorAndKeepsTheFocus) {
    QWidget window;
    auto* edit = new TMaskEdit(&window);
    auto* other = new TMaskEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->SetEditMask(QStringLiteral("AA"));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("S"));
    // Moving focus to the other edit raises the validation box. ScriptedDialogs answers it with
    // IDOK, Pending of 0 shows it appeared, and the focus is pulled back to the incomplete edit.
    ScriptedDialogs boxes;
    boxes.Expect(QStringLiteral("Invalid input value. Use escape key to abandon changes"), IDOK);
    other->setFocus();
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(MaskEditTest, EscapeAbandonsTheChangesOfAMaskedEdit) {
    // Select-all then 12 replaces the whole content, as 12/____ shows. Escape restores the text
    // from before the edit and clears Modified.
    edit.SetEditMask(QStringLiteral("!99\\/9999;1"));
    edit.SetText(QStringLiteral("01/2020"));
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("12"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("12/____"));
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.Text(), QStringLiteral("01/2020"));
    EXPECT_FALSE(edit.Modified());
}

}  // namespace
