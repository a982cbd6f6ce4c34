#include "controls/Calculator.h"
#include "controls/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Keys as typed: "Q" square root, "R" reciprocal, "_" sign, "<" backspace,
// "E" Enter, "X" Escape.
QString Calcula(TLocCalculator& calc, const QString& teclas)
{
    for (QChar c : teclas) {
        if (c == u'<')
            c = QChar(8);
        else if (c == u'E')
            c = QChar(13);
        else if (c == u'X')
            c = QChar(27);
        calc.CalcKey(c);
    }
    return calc.DisplayText();
}

TEST(LocCalculator, KeySequences)
{
    struct Caso {
        const char* teclas;
        const char* display;
    };
    const Caso casos[] = {
        {"12+3=", "15"},
        {"2+3*4=", "20"},          // left to right, each operation completed in turn
        {"7/2E", "3,5"},
        {"200+10%", "220"},        // a percentage of the first operand
        {"50*10%", "5"},
        {"9Q", "3"},
        {"4R", "0,25"},
        {"5_", "-5"},
        {"123<<", "1"},
        {"7<", "0"},
        {"5_<", "0"},
        {"1,5,2", "1,52"},         // a second separator is ignored
        {"12X", "0"},
        {"1/0=", "Error"},
        {"4_Q", "Error"},
        {"0R", "Error"},
        {"1/0=5+", "Error"},       // after an error only C counts
        {"1/0=C7", "7"},
    };
    for (const Caso& c : casos) {
        TLocCalculator calc;
        calc.SetBeepOnError(false);
        EXPECT_EQ(Calcula(calc, QString::fromUtf8(c.teclas)), QString::fromUtf8(c.display)) << c.teclas;
    }
}

TEST(LocCalculator, PrecisionMemoryAndClipboard)
{
    TLocCalculator calc;
    calc.SetBeepOnError(false);
    Calcula(calc, "1234567890123456789");
    EXPECT_EQ(calc.DisplayText(), "123456789012345");

    calc.Clear();
    Calcula(calc, "8");
    calc.MemoryKey("MS");
    Calcula(calc, "+2=");
    calc.MemoryKey("MP");
    EXPECT_EQ(calc.Memory(), 18);
    calc.MemoryKey("MR");
    EXPECT_EQ(calc.DisplayText(), "18");
    calc.MemoryKey("MC");
    EXPECT_EQ(calc.Memory(), 0);

    QApplication::clipboard()->setText("R$ 1.234,5");
    calc.PasteFromClipboard();
    EXPECT_EQ(calc.DisplayText(), "1234,5");
    calc.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "1234,5");

    Calcula(calc, "C1/0=");
    EXPECT_EQ(calc.Value(), 0);
}

// A numeric edit in an active window, holding the focus.
class PopupCalculator : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 100);
        edit = new TCustomNumEdit(&window);
        edit->setGeometry(10, 10, 121, 21);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }
    QWidget window;
    TCustomNumEdit* edit = nullptr;
};

TEST_F(PopupCalculator, EqualsHandsTheResultToTheEdit)
{
    edit->SetValue(2);
    edit->ButtonClick();
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(edit->Calculator()->Calculator()->DisplayText(), "2");
    QTest::keyClicks(edit, "*3");
    EXPECT_EQ(edit->Text(), "2");  // the keys went to the calculator
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->Value(), 6);

    // An error on the display is never taken as the value.
    edit->ButtonClick();
    edit->Calculator()->Calculator()->SetBeepOnError(false);
    QTest::keyClicks(edit, "/0");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Calculator()->Calculator()->DisplayText(), "Error");
    QTest::keyClick(edit, Qt::Key_Escape);  // "C"
    EXPECT_EQ(edit->Calculator()->Calculator()->DisplayText(), "0");
    edit->PopupCloseUp(edit, true);
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(PopupCalculator, EveryCaptionShowsWholeInItsButton)
{
    edit->ButtonClick();
    ASSERT_TRUE(edit->PopupVisible());
    TPopupCalculator* popup = edit->Calculator();
    EXPECT_GE(popup->width(), 104);
    EXPECT_GE(popup->height(), 127);
    const QList<QToolButton*> buttons = popup->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 26);
    for (QToolButton* b : buttons) {
        SCOPED_TRACE(b->text().toStdString());
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        // Inside the button's frame, with a pixel clear on each side, so that
        // neighbouring captions do not run together.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 2 * frame + 2, b->width());
        EXPECT_TRUE(popup->rect().contains(QRect(b->mapTo(popup, QPoint(0, 0)), b->size())));
    }
    edit->PopupCloseUp(edit, false);
}

}  // namespace
