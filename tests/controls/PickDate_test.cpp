/*
 * Tests a month calendar grid, its popup and its date dialog. The grid's row 0 holds the weekday
 * names and the day rows start at row 1, with columns ordered from the chosen start of week;
 * CellOfDay finds where a day lands by scanning DayAt. Further tests cover month and year steps
 * that clamp the day, part setters that ignore impossible values, keyboard and mouse selection,
 * the popup's title, hints and closing, the modal dialog driven from a zero-delay timer, and the
 * step-button glyphs. The expected strings are Portuguese month and weekday names.
 */
#include "controls/PickDate.h"

#include "platform/rtl/DateTime.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Builds a TDateTime for a year, month and day through EncodeDate.
TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

TDateTime Today()
{
    // Drops the time fraction so the result compares equal to the calendar's whole-day dates.
    return std::trunc(Date());
}

// Where day n of the calendar's month is shown.
std::pair<int, int> CellOfDay(const TCtlCalendar& cal, int n)
{
    // Starts at row 1 because row 0 is the weekday header; gives (-1, -1) when the day isn't
    // shown.
    for (int r = 1; r < TCtlCalendar::RowCount; ++r)
        for (int c = 0; c < TCtlCalendar::ColCount; ++c)
            if (cal.DayAt(c, r) == n)
                return {c, r};
    return {-1, -1};
}

// The expected cells of day 1 and of the last day for one month and start of week.
struct PlacementCase {
    int year, month;
    TDayOfWeekName start;
    int firstCol, firstRow;
    int lastCol, lastRow;
};

} // namespace

TEST(CalendarLayout, DayPlacementFollowsTheStartOfWeek)
{
    const PlacementCase cases[] = {
        // February 2004 starts on a Sunday: the day before Monday lands in the last column.
        {2004, 2, Mon, 6, 1, 6, 5},
        // March 2004 starts on a Monday: row 1, column 0.
        {2004, 3, Mon, 0, 1, 2, 5},
        {2004, 2, Sun, 0, 1, 0, 5},
        // August 2004 starts on a Sunday and needs the sixth row with Monday first.
        {2004, 8, Mon, 6, 1, 1, 6},
        {2004, 8, Sun, 0, 1, 2, 5},
        // February 2010 starts on a Monday and fills exactly four rows.
        {2010, 2, Mon, 0, 1, 6, 4},
        {2010, 2, Sat, 2, 1, 1, 5},
        {9999, 12, Mon, 2, 1, 4, 5},
    };
    // One calendar is reused for every case, so each case sets the start of week before setting
    // the date.
    TCtlCalendar cal;
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2 start %3").arg(c.month).arg(c.year).arg(c.start).toStdString());
        cal.SetStartOfWeek(c.start);
        // The date set is day 1, so the selected cell must equal the first-day cell.
        cal.SetCalendarDate(D(c.year, c.month, 1));
        EXPECT_EQ(CellOfDay(cal, 1), std::make_pair(c.firstCol, c.firstRow));
        // DaysInMonth gives the last day, for example 29 for February 2004.
        EXPECT_EQ(CellOfDay(cal, DaysInMonth(c.year, c.month)), std::make_pair(c.lastCol, c.lastRow));
        // The selection sits on the selected day.
        EXPECT_EQ(std::make_pair(cal.Col(), cal.Row()), std::make_pair(c.firstCol, c.firstRow));
    }
}

TEST(CalendarLayout, HeaderNamesWeekdaysAndEmptyCellsStayEmpty)
{
    TCtlCalendar cal;
    cal.SetCalendarDate(D(2004, 2, 10));
    // With no start of week set, column 0 shows Monday ("seg").
    EXPECT_EQ(cal.CellText(0, 0), QStringLiteral("seg"));
    EXPECT_EQ(cal.CellText(6, 0), QStringLiteral("dom"));
    cal.SetStartOfWeek(Sun);
    EXPECT_EQ(cal.CellText(0, 0), QStringLiteral("dom"));
    EXPECT_EQ(cal.CellText(6, 0), QStringLiteral("sáb"));
    EXPECT_EQ(cal.CellText(0, 1), QStringLiteral("1"));
    // With Sunday first, 29 February lands in row 5, column 0, so column 1 of that row is empty.
    EXPECT_EQ(cal.CellText(1, 5), QString());  // 30 February does not exist
    // DayAt gives 0 for a header cell.
    EXPECT_EQ(cal.DayAt(0, 0), 0);
}

TEST(CalendarDates, StepsKeepTheDayWithinTheMonthReached)
{
    struct Step {
        TDateTime from;
        void (TCtlCalendar::*step)();
        TDateTime to;
    };
    // A step keeps the day if the month it reaches has that day, and otherwise drops to the
    // month's last day: 31 January 2004 plus one month gives 29 February.
    const Step steps[] = {
        {D(2004, 1, 31), &TCtlCalendar::NextMonth, D(2004, 2, 29)},
        {D(2003, 1, 31), &TCtlCalendar::NextMonth, D(2003, 2, 28)},
        {D(2004, 3, 31), &TCtlCalendar::PrevMonth, D(2004, 2, 29)},
        {D(2004, 1, 15), &TCtlCalendar::PrevMonth, D(2003, 12, 15)},
        {D(2004, 12, 31), &TCtlCalendar::NextMonth, D(2005, 1, 31)},
        {D(2004, 2, 29), &TCtlCalendar::NextYear, D(2005, 2, 28)},
        {D(2004, 2, 29), &TCtlCalendar::PrevYear, D(2003, 2, 28)},
        // Steps past the years 1..9999 are ignored.
        {D(9999, 12, 31), &TCtlCalendar::NextMonth, D(9999, 12, 31)},
        {D(9999, 6, 1), &TCtlCalendar::NextYear, D(9999, 6, 1)},
        {D(1, 1, 1), &TCtlCalendar::PrevMonth, D(1, 1, 1)},
        {D(1, 6, 1), &TCtlCalendar::PrevYear, D(1, 6, 1)},
    };
    TCtlCalendar cal;
    for (const Step& s : steps) {
        cal.SetCalendarDate(s.from);
        (cal.*s.step)();
        EXPECT_EQ(cal.CalendarDate(), s.to) << DateToIso(s.from).toStdString();
    }
}

TEST(CalendarDates, SettingPartsIgnoresImpossibleValuesAndReportsChanges)
{
    TCtlCalendar cal;
    int changes = 0;
    cal.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &cal);
        ++changes;
    };
    // Setting a date raises one notice, and UseCurrentDate still reads true afterwards.
    cal.SetCalendarDate(D(2004, 1, 31));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(cal.UseCurrentDate());

    // Out-of-range parts and setting the current month again change nothing and raise no notice.
    cal.SetMonth(13);
    cal.SetMonth(0);
    cal.SetDay(32);
    cal.SetYear(0);
    cal.SetYear(10000);
    cal.SetMonth(1);  // unchanged
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cal.CalendarDate(), D(2004, 1, 31));

    cal.SetMonth(2);  // the day drops to the month's last
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 29));
    EXPECT_FALSE(cal.UseCurrentDate());
    // There is no 30 February in 2004: the day stays 29 and no notice is raised, as the total of
    // three below shows.
    cal.SetDay(30);
    EXPECT_EQ(cal.Day(), 29);
    cal.SetYear(2005);  // no 29 February in 2005
    EXPECT_EQ(cal.CalendarDate(), D(2005, 2, 28));
    EXPECT_EQ(changes, 3);

    // Turning UseCurrentDate on moves the date to today.
    cal.SetUseCurrentDate(true);
    EXPECT_EQ(cal.CalendarDate(), Today());
}

TEST(CalendarKeys, ArrowsCrossMonthsAndGridMovesSkipEmptyCells)
{
    TCtlCalendar cal;
    cal.resize(183, 98);
    cal.SetCalendarDate(D(2004, 1, 31));
    // Right from the month's last day crosses into the next month, and the keypad plus and minus
    // keys step a day the same way.
    QTest::keyClick(&cal, Qt::Key_Right);
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 1));
    QTest::keyClick(&cal, Qt::Key_Left);
    EXPECT_EQ(cal.CalendarDate(), D(2004, 1, 31));
    QTest::keyClick(&cal, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 1));
    QTest::keyClick(&cal, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(cal.CalendarDate(), D(2004, 1, 31));

    // 1 February 2004 sits in row 1; the cell above is the header.
    cal.SetCalendarDate(D(2004, 2, 1));
    // Up from row 1 would reach the header, so the date stays where it is.
    QTest::keyClick(&cal, Qt::Key_Up);
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 1));
    QTest::keyClick(&cal, Qt::Key_Down);
    // Down moves one row, which is seven days.
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 8));
    // The first column of row 5 is 23 February; row 6 holds nothing.
    cal.SetCalendarDate(D(2004, 2, 23));
    QTest::keyClick(&cal, Qt::Key_Down);
    // The cell below holds no day, so the date stays.
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 23));

    // T jumps to today.
    QTest::keyClick(&cal, Qt::Key_T);
    EXPECT_EQ(cal.CalendarDate(), Today());
}

TEST(CalendarMouse, ClicksSelectDaysOnlyAndNotWhenReadOnly)
{
    TCtlCalendar cal;
    cal.resize(7 * 30 + 6, 7 * 20 + 6);
    cal.SetCalendarDate(D(2004, 2, 10));
    // Row 1, column 0 is empty in February 2004 (Monday first).
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(0, 1).center());
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 10));
    // With Monday first, row 3 holds 9–15 February, so column 2 is the 11th.
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(2, 3).center());
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 11));
    // A read-only calendar ignores clicks on days.
    cal.SetReadOnly(true);
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(3, 3).center());
    EXPECT_EQ(cal.CalendarDate(), D(2004, 2, 11));
}

TEST(PopupCalendar, TitleHintsAndClosingByRelease)
{
    QWidget owner;
    TPopupWindow* popup = MakePopupCalendar(&owner);
    // MakePopupCalendar returns the TPopupWindow base, and qobject_cast confirms that it is a
    // TPopupCalendar.
    auto* cal = qobject_cast<TPopupCalendar*>(popup);
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(popup->size(), QSize(187, 124));

    popup->WriteValue(D(2004, 2, 10));
    EXPECT_EQ(cal->TitleLabel()->text(), QStringLiteral("fevereiro, 2004"));
    EXPECT_EQ(popup->ReadValue().toDouble(), D(2004, 2, 10));
    // Blank texts show today.
    popup->WriteValue(QStringLiteral("  /  /    "));
    EXPECT_EQ(popup->ReadValue().toDouble(), Today());
    popup->WriteValue(QVariant());
    EXPECT_EQ(popup->ReadValue().toDouble(), Today());

    ConfigurePopupCalendar(popup, Sun, TDaysOfWeek{Sat, Sun}, Qt::blue,
                           {QStringLiteral("Ano anterior|longo"), QString(), QStringLiteral("Próximo mês"),
                            QStringLiteral("Próximo ano"), QStringLiteral("quinta")},
                           true);
    // Text after "|" in a hint is dropped, and an empty entry keeps the default English hint.
    EXPECT_EQ(cal->StepButton(0)->toolTip(), QStringLiteral("Ano anterior"));
    EXPECT_EQ(cal->StepButton(1)->toolTip(), QStringLiteral("Previous Month"));
    EXPECT_EQ(cal->StepButton(3)->toolTip(), QStringLiteral("Próximo ano"));
    EXPECT_EQ(cal->Calendar()->StartOfWeek(), Sun);

    // Page keys step months (Ctrl: years); other keys go to the grid.
    popup->WriteValue(D(2004, 1, 31));
    // PageDown steps a month with the day clamped (31 January 2004 to 29 February); Ctrl+PageUp
    // then steps back a year to 28 February 2003.
    popup->PopupKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(popup->ReadValue().toDouble(), D(2004, 2, 29));
    popup->PopupKeyDown(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(popup->ReadValue().toDouble(), D(2003, 2, 28));
    // Right is passed to the grid and crosses into March, and the title follows.
    popup->PopupKeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(popup->ReadValue().toDouble(), D(2003, 3, 1));
    EXPECT_EQ(cal->TitleLabel()->text(), QStringLiteral("março, 2003"));

    std::vector<bool> closes;
    popup->OnCloseUp = [&](QObject*, bool accept) { closes.push_back(accept); };
    TLocCalendar* grid = cal->Calendar();
    popup->WriteValue(D(2004, 2, 10));
    // Sunday first: 1 February 2004 is in column 0, so row 5 column 1 onwards is empty.
    const QPoint empty = grid->CellRect(1, 5).center();
    // A click on an empty cell neither closes the popup nor changes the date.
    QTest::mouseClick(grid, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(popup->ReadValue().toDouble(), D(2004, 2, 10));
    // With Sunday first, row 2 holds 8–14 February, so column 3 is the 11th; a click on a day
    // closes the popup with accept true.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(3, 2).center());
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE(closes[0]);
    EXPECT_EQ(popup->ReadValue().toDouble(), D(2004, 2, 11));
}

TEST(DateDialog, KeysStepMonthsAndEnterConfirms)
{
    TDateTime date = D(2004, 1, 31);
    QString title;
    // RunDateDialog blocks in a modal loop, so the checks are queued on a zero timer and run once
    // the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        EXPECT_EQ(dlg->TitleLabel->text(), QStringLiteral("janeiro, 2004"));
        // Tab steps a month (to 29 February 2004), Ctrl+PageDown steps a year (to 28 February
        // 2005) and Return confirms.
        QTest::keyClick(dlg->Calendar, Qt::Key_Tab);
        EXPECT_EQ(dlg->TitleLabel->text(), QStringLiteral("fevereiro, 2004"));
        QTest::keyClick(dlg->Calendar, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(dlg->Calendar, Qt::Key_Return);
    });
    // Returns true on confirm and writes the chosen date back into date.
    EXPECT_TRUE(RunDateDialog(date, QStringLiteral("Data"), Mon, TDaysOfWeek{Sun}, Qt::red, {}));
    EXPECT_EQ(title, QStringLiteral("Data"));
    EXPECT_EQ(date, D(2005, 2, 28));

    // Escape leaves the date alone; a null date starts at today.
    TDateTime empty = 0;
    // Starts at -1 so that a callback that never ran would show.
    TDateTime shown = -1;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = dlg->Calendar->CalendarDate();
        QTest::keyClick(dlg->Calendar, Qt::Key_Right);
        QTest::keyClick(dlg->Calendar, Qt::Key_Escape);
    });
    // Escape returns false and leaves the date at 0, even after Right moved the shown day.
    EXPECT_FALSE(RunDateDialog(empty, QString(), Mon, TDaysOfWeek{Sun}, Qt::red, {}));
    EXPECT_EQ(shown, Today());
    EXPECT_EQ(empty, 0);
}

TEST(StepButtons, GlyphsKeepTheirSeeThroughCornerFree)
{
    // The button takes the bottom-left pixel as the see-through colour: it must
    // not belong to the arrow, or the arrow vanishes.
    for (TStepGlyph kind : {TStepGlyph::PrevYear, TStepGlyph::PrevMonth, TStepGlyph::NextMonth, TStepGlyph::NextYear}) {
        // The bottom-left pixel must be transparent, and more than 10 inked pixels show that the
        // arrow was actually drawn.
        const QImage img = StepButtonGlyph(kind).toImage();
        EXPECT_EQ(qAlpha(img.pixel(0, img.height() - 1)), 0);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ink += qAlpha(img.pixel(x, y)) != 0;
        EXPECT_GT(ink, 10);
    }
}
