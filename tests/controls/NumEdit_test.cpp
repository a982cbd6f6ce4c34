/*
 * Tests a currency edit the way a user meets it: keys are typed into a shown, focused window,
 * focus moves to a neighbouring line edit, and the edit's text, value and errors are read back.
 * The expected strings use "," to separate decimals and "." to group thousands. SetUp shows and
 * activates the window before each test, because the per-key filtering and the exit checks depend
 * on focus really being in the edit.
 */
#include "controls/NumEdit.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/DialogResponder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A currency edit on a shown window next to another control, focused.
struct NumEditFixture : ::testing::Test {
    QWidget window;
    // Both controls are children of window and are deleted with it.
    TCurrencyEdit* edit = new TCurrencyEdit(&window);
    QLineEdit* other = new QLineEdit(&window);

    void SetUp() override
    {
        window.resize(300, 100);
        edit->setGeometry(10, 10, 121, 21);
        other->setGeometry(10, 40, 121, 21);
        window.show();
        window.activateWindow();
        // Stops the test rather than typing into an inactive window, where key events might not
        // reach the edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        // Lets the focus-in handling run before the first keystroke.
        QApplication::processEvents();
    }
    // Sends one key click per character, so the edit filters each key as if it were typed.
    void Type(const QString& keys) { QTest::keyClicks(edit, keys); }
};

TEST_F(NumEditFixture, DecimalsAreLimitedToDecimalPlaces)
{
    struct Caso {
        int casas;
        QString teclas;
        QString texto;
    };
    const Caso casos[] = {
        {0, "12,5", "125"},       // no decimal separator with no decimals
        {0, "12.5", "12.5"},      // "." is the group separator here: "125" stays a number
        {2, "1,234", "1,23"},     // a third decimal refused
        {2, "1,5", "1,5"},
        {2, "1.5", "1.5"},
        {2, "1.234,56", "1.234,56"},
        {2, "1a-2", "12"},        // letters and a minus after digits refused
    };
    for (const Caso& c : casos) {
        // Each case starts from an empty text with that case's decimal places.
        edit->SetDecimalPlaces(c.casas);
        edit->SetEditText({});
        Type(c.teclas);
        EXPECT_EQ(edit->EditText(), c.texto) << c.teclas.toStdString();
    }
}

TEST_F(NumEditFixture, TypedGroupSeparatorsAreTakenAndDroppedFromTheValue)
{
    edit->SetDecimalPlaces(2);
    edit->SetEditText({});
    Type("1.234,5");
    EXPECT_EQ(edit->EditText(), "1.234,5");
    // The value ignores the group separator: "1.234,5" gives 1234.5.
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
}

TEST_F(NumEditFixture, RangeClampsAndCheckOnExitRaises)
{
    edit->SetMinValue(0);
    edit->SetMaxValue(100);
    edit->SetValue(150);
    // SetValue clamps out-of-range values to the range rather than refusing them.
    EXPECT_EQ(edit->Value(), 100);
    edit->SetValue(-3);
    EXPECT_EQ(edit->Value(), 0);

    // A minus cannot be typed into a non-negative range.
    edit->SetEditText({});
    Type("-5");
    EXPECT_EQ(edit->EditText(), "5");

    // With CheckOnExit set, ExitCheck on an out-of-range text throws ERangeError, and its message
    // shows the bounds with two decimals.
    edit->SetCheckOnExit(true);
    edit->SetEditText("150");
    try {
        edit->ExitCheck();
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), "Value must be between 0,00 and 100,00");
    }
    // Leaving the control shows the error and keeps the focus there.
    ScriptedDialogs boxes;
    // Expect registers the message box that must appear; Pending returning 0 afterwards shows that
    // it did.
    boxes.Expect("Value must be between 0,00 and 100,00", 1);
    other->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(boxes.Pending(), 0u);
    EXPECT_TRUE(edit->hasFocus());
    // The text "150" is reported clamped to the maximum.
    EXPECT_EQ(edit->Value(), 100);
    edit->SetValue(50);
}

TEST_F(NumEditFixture, ZeroEmptyAndTextParsing)
{
    // With ZeroEmpty on, a zero value shows as empty text; turning it off shows "0".
    edit->SetValue(0);
    EXPECT_EQ(edit->EditText(), "");
    EXPECT_EQ(edit->Value(), 0);
    edit->SetZeroEmpty(false);
    EXPECT_EQ(edit->EditText(), "0");

    // SetText accepts group separators, but the edit text keeps only the decimal separator.
    edit->SetText("1.234,5");
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
    EXPECT_EQ(edit->EditText(), "1234,5");
    // Spaces and group separators are stripped; empty text becomes "0" and a lone minus becomes
    // "-0".
    EXPECT_EQ(TCustomNumEdit::TextToValText(" 1.234.567,25 "), "1234567,25");
    EXPECT_EQ(TCustomNumEdit::TextToValText(""), "0");
    EXPECT_EQ(TCustomNumEdit::TextToValText("-"), "-0");
    edit->SetEditText("abc");
    // Text that isn't a number makes Value throw EConvertError.
    EXPECT_THROW(edit->Value(), EConvertError);
    edit->SetValue(1);
}

TEST_F(NumEditFixture, FormatsWhileEditingWithTheCaretAtTheEnd)
{
    edit->SetDecimalPlaces(0);
    // With ",0" and FormatOnEditing, group separators are inserted as the digits are typed.
    edit->SetDisplayFormat(",0");
    edit->SetFormatOnEditing(true);
    edit->SetMaxLength(8);
    edit->SetEditText({});
    Type("1234567");
    EXPECT_EQ(edit->EditText(), "1.234.567");
    // The caret sits after all 9 characters, separators included.
    EXPECT_EQ(edit->cursorPosition(), 9);
    // The limit counts digits: the separators never cut one off.
    Type("89");
    EXPECT_EQ(edit->EditText(), "12.345.678");
    EXPECT_EQ(edit->Value(), 12345678);

    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->DisplayText(), "12.345.678");
    // On leaving, the display text keeps its format while the edit text holds plain digits.
    EXPECT_EQ(edit->EditText(), "12345678");
}

TEST_F(NumEditFixture, EscapeRestoresTheValue)
{
    edit->SetValue(42);
    edit->SetEditText("4299");
    // Escape restores the text of the last set value and selects all of it.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->EditText(), "42");
    EXPECT_EQ(edit->selectedText(), "42");
}

TEST(CurrencyEdit, DefaultsAndCurrencyFormat)
{
    TCurrencyEdit edit;
    // The defaults are no button and two decimals; in the display format the minus comes before
    // the currency sign.
    EXPECT_EQ(edit.ButtonWidth(), 0);
    EXPECT_EQ(edit.DecimalPlaces(), 2);
    EXPECT_EQ(TCurrencyEdit::CurrencyDisplayFormat(), "R$ ,0.00;-R$ ,0.00");
    edit.SetValue(-1234.5);
    EXPECT_EQ(edit.DisplayText(), "-R$ 1.234,50");
}

}  // namespace
