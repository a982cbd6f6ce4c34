/*
 * Covers the date helpers: calendar rules, validity checks, month arithmetic, two-digit year
 * expansion, parsing typed dates in the order of a short date format, and building the default
 * display format and edit mask. Dates are TDateTime day counts whose fraction is the time of day.
 * Several helpers take a TFormatSettings so tests can swap the short date format and separator,
 * and WithShortDate builds such settings. Tests that depend on today compare against CurrentYear
 * rather than fixed years.
 */
#include "controls/DateUtil.h"
#include "platform/rtl/Exceptions.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace DateUtil;

namespace {

TFormatSettings WithShortDate(const char* fmt)
{
    TFormatSettings fs;
    fs.ShortDateFormat = QString::fromLatin1(fmt);
    return fs;
}

} // namespace

TEST(DateUtil, LeapYearsAndMonthLengths)
{
    // 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is divisible by 400,
    // so it is.
    EXPECT_FALSE(DateUtil::IsLeapYear(1900));
    EXPECT_TRUE(DateUtil::IsLeapYear(2000));
    EXPECT_TRUE(DateUtil::IsLeapYear(2004));
    EXPECT_FALSE(DateUtil::IsLeapYear(2003));
    EXPECT_EQ(DaysPerMonth(2004, 2), 29);
    EXPECT_EQ(DaysPerMonth(2003, 2), 28);
    EXPECT_EQ(DaysPerMonth(2003, 12), 31);
    EXPECT_EQ(DaysPerMonth(2003, 4), 30);
    // A month out of range gives 0 days rather than an error.
    EXPECT_EQ(DaysPerMonth(2003, 13), 0);
}

TEST(DateUtil, ValidDate)
{
    EXPECT_FALSE(ValidDate(2004, 2, 31));
    EXPECT_TRUE(ValidDate(2004, 2, 29));
    EXPECT_FALSE(ValidDate(2003, 2, 29));
    // Only years 1 to 9999 are valid.
    EXPECT_FALSE(ValidDate(0, 1, 1));
    EXPECT_FALSE(ValidDate(10000, 1, 1));
    EXPECT_TRUE(ValidDate(9999, 12, 31));
    EXPECT_FALSE(ValidDate(2004, 0, 1));
    EXPECT_FALSE(ValidDate(2004, 1, 0));
    EXPECT_TRUE(IsValidDateValue(EncodeDate(2004, 2, 29)));
    // NaN and values far outside the date range are rejected.
    EXPECT_FALSE(IsValidDateValue(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsValidDateValue(1e12));
    EXPECT_FALSE(IsValidDateValue(-1e12));
}

TEST(DateUtil, AddToDate)
{
    struct Case { int y, m, d; int days, months, years; int ey, em, ed; };
    // Each case lists the start date, the days, months and years to add, and the expected date.
    // When the target month is shorter, the day is clamped to its last day: 31 January plus one
    // month gives 29 February in 2004 and 28 in 2003. The last case adds 24 months and removes a
    // year, 12 months net.
    const Case cases[] = {
        {2004, 1, 31, 0, 1, 0, 2004, 2, 29},
        {2003, 1, 31, 0, 1, 0, 2003, 2, 28},
        {2003, 5, 1, 0, 11, 0, 2004, 4, 1},
        {2004, 1, 15, 0, -1, 0, 2003, 12, 15},
        {2004, 3, 31, 0, -13, 0, 2003, 2, 28},
        {2004, 2, 29, 0, 0, 1, 2005, 2, 28},
        {2004, 12, 31, 1, 0, 0, 2005, 1, 1},
        {2004, 1, 31, 1, 1, 0, 2004, 3, 1},
        {2004, 6, 15, 0, 24, -1, 2005, 6, 15},
    };
    for (const Case& c : cases) {
        const TDateTime r = AddToDate(EncodeDate(c.y, c.m, c.d), c.days, c.months, c.years);
        EXPECT_EQ(r, EncodeDate(c.ey, c.em, c.ed)) << c.y << "-" << c.m << "-" << c.d << " +" << c.months;
    }
    EXPECT_EQ(AddMonths(EncodeDate(2004, 1, 15), -1), EncodeDate(2003, 12, 15));
    // The time of day stays with the date.
    EXPECT_DOUBLE_EQ(AddMonths(EncodeDate(2004, 1, 31) + 0.5, 1), EncodeDate(2004, 2, 29) + 0.5);
    // Before 30/12/1899 the day counts backwards and the fraction is still the
    // time: -1.25 is 29/12/1899 06:00.
    EXPECT_DOUBLE_EQ(AddToDate(-1.25, 0, 1, 0) - EncodeDate(1900, 1, 29), 0.25);
    // Going back one month from 29/01/1900 06:00 returns to -1.25.
    EXPECT_DOUBLE_EQ(AddToDate(EncodeDate(1900, 1, 29) + 0.25, 0, -1, 0), -1.25);
    // December 9999 plus one month passes year 9999, so the conversion error is raised.
    EXPECT_THROW(AddToDate(EncodeDate(9999, 12, 1), 0, 1, 0), EConvertError);
}

TEST(DateUtil, DateParts)
{
    const TDateTime dt = EncodeDate(2004, 2, 29) + 0.75;
    // The 0.75 fraction, 18:00, does not affect the date parts.
    EXPECT_EQ(DateDay(dt), 29);
    EXPECT_EQ(DateMonth(dt), 2);
    EXPECT_EQ(DateYear(dt), 2004);
}

TEST(DateUtil, ExpandYearUsesTheCenturyWindow)
{
    TFormatSettings fs;
    fs.TwoDigitYearCenturyWindow = 50;
    // With a window of 50, each expanded two-digit year falls in the 100 years starting 50 years
    // before this year.
    const int base = CurrentYear() - 50;
    for (int yy : {0, 1, 49, 50, 99}) {
        const int got = ExpandYear(yy, fs);
        EXPECT_EQ(got % 100, yy);
        EXPECT_GE(got, base);
        EXPECT_LT(got, base + 100);
    }
    // Values of 100 and above are taken as full years and left unchanged.
    EXPECT_EQ(ExpandYear(100, fs), 100);
    EXPECT_EQ(ExpandYear(2004, fs), 2004);
    fs.TwoDigitYearCenturyWindow = 0;
    // A window of 0 keeps the year in the current century.
    EXPECT_EQ(ExpandYear(4, fs), CurrentYear() / 100 * 100 + 4);
}

TEST(DateUtil, DateOrder)
{
    EXPECT_EQ(GetDateOrder(QStringLiteral("dd/mm/yyyy")), doDMY);
    // Format letters are matched in either case.
    EXPECT_EQ(GetDateOrder(QStringLiteral("MM/DD/YY")), doMDY);
    EXPECT_EQ(GetDateOrder(QStringLiteral("yyyy-mm-dd")), doYMD);
    // A format starting with "e" is expected to read as year first.
    EXPECT_EQ(GetDateOrder(QStringLiteral("ee/mm/dd")), doYMD);
    // With no letters to decide the order, day-month-year is the result.
    EXPECT_EQ(GetDateOrder(QStringLiteral("//")), doDMY);
}

TEST(DateUtil, ScanDate)
{
    struct Case { const char* text; bool ok; int y, m, d; };
    // Spaces around the date and one trailing separator are accepted. Extra text, an impossible
    // day, an over-long number or another separator make the scan fail.
    const Case cases[] = {
        {"28/02/2004", true, 2004, 2, 28},
        {"  1/2/2004 ", true, 2004, 2, 1},
        {"1/2/2004/", true, 2004, 2, 1},
        {"31/02/2004", false, 0, 0, 0},
        {"1/2/2004x", false, 0, 0, 0},
        {"12345/1/2004", false, 0, 0, 0},
        {"1-2-2004", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // pos is one-based and starts at the first character.
        int pos = 1, y = 0, m = 0, d = 0;
        EXPECT_EQ(ScanDate(QString::fromLatin1(c.text), pos, y, m, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(y, c.y) << c.text;
            EXPECT_EQ(m, c.m) << c.text;
            EXPECT_EQ(d, c.d) << c.text;
        }
    }
    // Two numbers: day and month of this year.
    int pos = 1, y = 0, m = 0, d = 0;
    ASSERT_TRUE(ScanDate(QStringLiteral("5/6"), pos, y, m, d));
    EXPECT_EQ(y, CurrentYear());
    EXPECT_EQ(m, 6);
    EXPECT_EQ(d, 5);
    // Month first and year first orders.
    const TFormatSettings us = WithShortDate("mm/dd/yyyy");
    pos = 1;
    ASSERT_TRUE(ScanDate(QStringLiteral("2/29/2004"), pos, y, m, d, us.ShortDateFormat, us));
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    const TFormatSettings iso = WithShortDate("yyyy/mm/dd");
    pos = 1;
    // The two-digit year 04 is widened to a full year by the century window.
    ASSERT_TRUE(ScanDate(QStringLiteral("04/3/7"), pos, y, m, d, iso.ShortDateFormat, iso));
    EXPECT_EQ(y % 100, 4);
    EXPECT_GT(y, 1000);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 7);
}

TEST(DateUtil, MonthFromName)
{
    // The second argument is how many letters must match. "fev" with 3 finds February, and so does
    // the full name in capitals with 9; "fe" with 3, or a count of 0, finds nothing.
    EXPECT_EQ(MonthFromName(QStringLiteral("fev"), 3), 2);
    EXPECT_EQ(MonthFromName(QStringLiteral("FEVEREIRO"), 9), 2);
    EXPECT_EQ(MonthFromName(QStringLiteral("ju"), 2), 6); // the first of junho/julho
    EXPECT_EQ(MonthFromName(QStringLiteral("jul"), 3), 7);
    EXPECT_EQ(MonthFromName(QStringLiteral("xyz"), 3), 0);
    EXPECT_EQ(MonthFromName(QStringLiteral("fe"), 3), 0);
    EXPECT_EQ(MonthFromName(QStringLiteral("fev"), 0), 0);
}

TEST(DateUtil, StrToDateFmt)
{
    const QString fmt = QStringLiteral("DD/MM/YYYY");
    EXPECT_EQ(StrToDateFmt(fmt, QStringLiteral("28/02/2004")), EncodeDate(2004, 2, 28));
    EXPECT_EQ(StrToDateFmt(fmt, QStringLiteral("1/2/2004")), EncodeDate(2004, 2, 1)); // through the scan
    // Trailing spaces are ignored, and the two-digit year goes through ExpandYear.
    EXPECT_EQ(StrToDateFmt(fmt, QStringLiteral("01/02/04  ")),
              EncodeDate(ExpandYear(4), 2, 1));
    // A format with no day gives day 1, and one with no year gives the current year.
    EXPECT_EQ(StrToDateFmt(QStringLiteral("MM/YYYY"), QStringLiteral("03/2004")), EncodeDate(2004, 3, 1));
    EXPECT_EQ(StrToDateFmt(QStringLiteral("DD/MM"), QStringLiteral("03/04")), EncodeDate(CurrentYear(), 4, 3));
    // MMM takes a month name, here the abbreviation "mar".
    EXPECT_EQ(StrToDateFmt(QStringLiteral("DD-MMM-YYYY"), QStringLiteral("15-mar-2004")), EncodeDate(2004, 3, 15));
    // The Def variant returns the given default instead of throwing.
    EXPECT_EQ(StrToDateFmtDef(fmt, QStringLiteral("31/02/2004"), -7.0), -7.0);
    try {
        StrToDateFmt(fmt, QStringLiteral("31/02/2004"));
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31/02/2004' is not a valid date"));
    }
    // Empty or blank input, letters, an impossible day or month, and trailing text all throw.
    for (const char* bad : {"", "  /  /    ", "aa/bb/cccc", "29/02/2003", "01/13/2004", "01/01/2004 x"})
        EXPECT_THROW(StrToDateFmt(fmt, QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(DateUtil, DefaultFormatAndMask)
{
    struct Case { const char* shortFormat; bool four; const char* format; const char* mask; };
    // The format keeps the order of the short date format, in capitals, with YYYY or YY chosen by
    // the flag. The mask has a 9 per digit in the same order, then ";1;" and the blank character
    // passed in.
    const Case cases[] = {
        {"dd/mm/yyyy", true, "DD/MM/YYYY", "!99/99/9999;1; "},
        {"dd/mm/yyyy", false, "DD/MM/YY", "!99/99/99;1; "},
        {"m/d/yy", true, "MM/DD/YYYY", "!99/99/9999;1; "},
        {"m/d/yy", false, "MM/DD/YY", "!99/99/99;1; "},
        {"yyyy/mm/dd", true, "YYYY/MM/DD", "!9999/99/99;1; "},
        {"yyyy/mm/dd", false, "YY/MM/DD", "!99/99/99;1; "},
    };
    for (const Case& c : cases) {
        const TFormatSettings fs = WithShortDate(c.shortFormat);
        EXPECT_EQ(DefDateFormat(c.four, fs), QString::fromLatin1(c.format)) << c.shortFormat;
        EXPECT_EQ(DefDateMask(u' ', c.four, fs), QString::fromLatin1(c.mask)) << c.shortFormat;
    }
    EXPECT_EQ(DefDateMask(u'_', true), QStringLiteral("!99/99/9999;1;_"));
    // The separator of the settings stands in the format.
    TFormatSettings dots = WithShortDate("dd.mm.yyyy");
    dots.DateSeparator = u'.';
    EXPECT_EQ(DefDateFormat(true, dots), QStringLiteral("DD.MM.YYYY"));
    // The program's settings use four-digit years.
    EXPECT_TRUE(FormatHasFourDigitYear(FormatSettings()));
    EXPECT_FALSE(FormatHasFourDigitYear(WithShortDate("dd/mm/yy")));
    EXPECT_TRUE(FourDigitYear());
}
