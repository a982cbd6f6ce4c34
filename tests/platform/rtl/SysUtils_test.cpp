/*
 * Tests text conversions that use a comma as decimal separator, a dot for thousands, dd/mm/yyyy
 * dates and Portuguese month and day names. The areas are integer and float parsing and writing,
 * FormatFloat sections, date and time parsing, FormatDateTime tokens, printf-style Format, and
 * text helpers for trimming, case, searching and comparing. ConvertMessage runs a lambda and
 * returns the EConvertError message, so tests compare the exact runtime text, and an empty result
 * means nothing was raised. The Def and Try forms are checked on the same bad input to return the
 * default or leave the output untouched. Year-less and two-digit dates depend on ThisYear.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QDate>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

QString S(const char* utf8)
{
    // Literals in these tests are UTF-8, so accented text reaches the code under test as the
    // intended characters.
    return QString::fromUtf8(utf8);
}

// The message of the EConvertError that `f` raises, or "" when it raises none.
QString ConvertMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    // Reached only when f returns normally. Exceptions of other types propagate to gtest.
    return {};
}

TDateTime Dt(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    // Adds the two serials, so the time fields must be in range or EncodeTime raises.
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, ms);
}

int ThisYear()
{
    // Read from the clock, so cases built on it shift with the year the suite runs in.
    return QDate::currentDate().year();
}

} // namespace

// ---- integers ----------------------------------------------------------------

TEST(Integers, ParseAcceptedForms)
{
    // Leading blanks, a sign, leading zeros, and hex written with $ or 0x are all accepted.
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {
        {"0", 0},           {"123", 123},          {"  42", 42},          {"-7", -7},
        {"+7", 7},          {"$FF", 255},          {"0x1f", 31},          {"-$10", -16},
        {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"$FFFFFFFF", -1}, {"007", 7},
    };
    // The same texts go to StrToInt64. Only $FFFFFFFF differs: it is -1 as a 32-bit value but
    // 4294967295 at 64 bits, so hex wraps into the target's signed width.
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(S(c.text)), c.value) << c.text;
        EXPECT_EQ(StrToInt64(S(c.text)), c.text == std::string("$FFFFFFFF") ? 0xFFFFFFFFLL : c.value) << c.text;
    }
    EXPECT_EQ(StrToInt64(S("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(S("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64(S("$FFFFFFFFFFFFFFFF")), -1);
}

TEST(Integers, RejectedFormsRaiseTheRuntimeText)
{
    // Each of these fails: trailing blanks, values outside 32 bits, decimals, exponents, a bare
    // prefix, doubled or detached signs, and a full-width digit. The message quotes the text
    // unchanged, and StrToIntDef returns its default.
    for (const char* bad : {"", " ", "12 ", "2147483648", "-2147483649", "1.0", "1,0", "abc", "0x", "$", "1e3",
                            "--1", "$100000000", "- 1", "１"}) {
        EXPECT_EQ(ConvertMessage([&] { StrToInt(S(bad)); }), S("'%1' is not a valid integer value").arg(S(bad)))
            << bad;
        EXPECT_EQ(StrToIntDef(S(bad), -99), -99) << bad;
    }
    // The 64-bit range ends exactly at the signed limits. out starting at 5 proves TryStrToInt64
    // leaves it alone on failure.
    for (const char* bad : {"9223372036854775808", "-9223372036854775809", "$10000000000000000", ""}) {
        qint64 out = 5;
        EXPECT_FALSE(TryStrToInt64(S(bad), out)) << bad;
        EXPECT_EQ(out, 5);
        EXPECT_EQ(StrToInt64Def(S(bad), 3), 3);
    }
}

TEST(Integers, Writing)
{
    EXPECT_EQ(IntToStr(-1234567), S("-1234567"));
    EXPECT_EQ(IntToStr(std::numeric_limits<qint64>::min()), S("-9223372036854775808"));
    // IntToHex pads to at least the given digit count but never cuts. A negative value is written
    // as its 64-bit pattern, so -1 gives sixteen F.
    EXPECT_EQ(IntToHex(255, 4), S("00FF"));
    EXPECT_EQ(IntToHex(0x12345, 2), S("12345"));
    EXPECT_EQ(IntToHex(-1, 4), S("FFFFFFFFFFFFFFFF"));
}

// ---- floating point ----------------------------------------------------------

TEST(Floats, ParseAcceptedForms)
{
    // The comma is the decimal point, and either side of it may be empty. Surrounding blanks, tabs
    // and line ends are skipped, and underflow such as 1e-400 reads as 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1,5", 1.5},      {" -1,5 ", -1.5}, {"+2", 2},        {"1e3", 1000},  {"1,5E-2", 0.015}, {",5", 0.5},
        {"5,", 5},         {"007", 7},       {"1e-400", 0},    {"\t3,25\r\n", 3.25}, {"-0", 0},
        {"1234567,891", 1234567.891},         {"1,7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToFloat(S(c.text)), c.value) << c.text;
}

TEST(Floats, RejectedFormsRaiseTheRuntimeText)
{
    // A dot is neither decimal nor thousands separator here. Overflow (1e400), nan, inf, a bare or
    // incomplete exponent, embedded blanks and currency text all raise with the quoted text.
    for (const char* bad : {"", " ", "1.5", "1.234,5", "abc", "1,5x", "e5", "1e", "1e+", ",", "-", "1e400", "nan",
                            "inf", "1 5", "1,5,6", "R$ 1,50"}) {
        EXPECT_EQ(ConvertMessage([&] { StrToFloat(S(bad)); }),
                  S("'%1' is not a valid floating point value").arg(S(bad)))
            << bad;
        EXPECT_EQ(StrToFloatDef(S(bad), -1), -1) << bad;
    }
}

TEST(Floats, FloatToStrUsesFifteenDigits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-1.5, "-1,5"},
        {0.1 + 0.2, "0,3"},
        {100, "100"},
        {1234.5678, "1234,5678"},
        {1.0 / 3, "0,333333333333333"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {2.5e20, "2,5E20"},
        {1e-5, "0,00001"},
        {1e-6, "1E-6"},
        {-1.23e-7, "-1,23E-7"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0,3, and 1/3 gives fifteen 3s.
    // From 1e15 up, or below 1e-5, the exponent form is used, with no plus sign or leading zeros.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), S(c.text)) << c.text;
    // NaN is checked on its own line and is written as NAN. Infinities are written as INF with
    // their sign.
    EXPECT_EQ(FloatToStr(std::nan("")), S("NAN"));
    // What FloatToStr writes, StrToFloat reads back.
    for (double v : {0.1, 1e-6, 2.5e20, -123.456, 1234567.891})
        EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v);
}

TEST(Floats, FormatFloatSections)
{
    // Format sections are positive;negative;zero. An empty negative section falls back to the
    // first section with a minus sign. In the format, '.' marks the comma output and ',' anywhere
    // marks dot grouping. A value that rounds to zero in the chosen format uses the zero form
    // without a sign: -0.004 gives 0,00, and -0.4 gives zero.
    const struct {
        const char* fmt;
        double value;
        const char* text;
    } cases[] = {
        {"##0.00;;##0.00", 1234.5, "1234,50"},
        {"##0.00;;##0.00", -1234.5, "-1234,50"},
        {"##0.00;;##0.00", 0, "0,00"},
        {"##0.00;;##0.00", -0.004, "0,00"},
        {"###,###,##0", 1234567, "1.234.567"},
        {"###,###,##0", 0, "0"},
        {"###,###,##0", 12, "12"},
        {"###,###,##0", 999.5, "1.000"},
        {"###,###,##0", -1234567, "-1.234.567"},
        {"###,###,##0", 1234567890123, "1.234.567.890.123"},
        {",0", 1234567.4, "1.234.567"},
        {",0", 0, "0"},
        {",0", -1000, "-1.000"},
        {"R$ ,0.00;-R$ ,0.00", 1234.5, "R$ 1.234,50"},
        {"R$ ,0.00;-R$ ,0.00", -1234.5, "-R$ 1.234,50"},
        {"R$ ,0.00;-R$ ,0.00", 0, "R$ 0,00"},
        {"R$ ,0.00;-R$ ,0.00", -0.001, "R$ 0,00"},
        {"R$ ,0.00;-R$ ,0.00", 1234567.891, "R$ 1.234.567,89"},
        {"0.00", 1.005, "1,01"},
        {"0.00", 2.675, "2,68"},
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.125, "-0,13"},
        {"0.00", 0.5, "0,50"},
        {"0.00", 123456789.125, "123456789,13"},
        {"0.00", 1e15, "1000000000000000,00"},
        {"0.00", 1e20, "100000000000000000000,00"},
        {"0.00", 9.995, "10,00"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"#,##0.00", -0.5, "-0,50"},
        {"#,##0.00", 100, "100,00"},
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.256, "1,26"},
        {"0.0#", 1, "1,0"},
        {"#.##", 0.5, ",5"},
        {"00000", 42, "00042"},
        {"00000-000", 12345678, "12345-678"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E+00", 0.000123, "1,23E-04"},
        {"0.00E+00", 9.999, "1,00E+01"},
        {"0.00E-00", 12345, "1,23E04"},
        {"0.00E+00", 0, "0,00E+00"},
        {"\"Total: \"0", 5, "Total: 5"},
        {"'a;b' 0", 5, "a;b 5"},
        {"0;(0);zero", 0, "zero"},
        {"0;(0);zero", -5, "(5)"},
        {"0;(0);zero", 0.4, "zero"},
        {"0;(0);zero", -0.4, "zero"},
        {"", 1.5, "1,5"},
    };
    // Rounding is half away from zero on the decimal digits, so 1.005 gives 1,01 and 2.675 gives
    // 2,68, although their binary values lie just below the half. E+00 always signs the exponent,
    // while E-00 signs only negative exponents. Quoted text is literal, even when it holds a ';'.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(S(c.fmt), c.value), S(c.text)) << c.fmt << " " << c.value;
    // FormatCurr must give 1,01 for 1.00499999, which lies below the halfway point 1.005.
    EXPECT_EQ(FormatCurr(S("0.00"), 1.00499999), S("1,01"));
}

// ---- dates and times ---------------------------------------------------------

TEST(Dates, StrToDateAcceptedForms)
{
    const int y = ThisYear();
    // A missing year takes the current one, and blanks around fields are ignored. One- and
    // two-digit years go through ExpandTwoDigitYear, while three digits such as 099 are taken
    // literally as year 99.
    const struct {
        const char* text;
        TDateTime value;
    } cases[] = {
        {"17/05/2024", EncodeDate(2024, 5, 17)},
        {" 17 / 05 / 2024 ", EncodeDate(2024, 5, 17)},
        {"1/2/2024", EncodeDate(2024, 2, 1)},
        {"29/02/2024", EncodeDate(2024, 2, 29)},
        {"17/05", EncodeDate(y, 5, 17)},
        {"1/1/0001", EncodeDate(1, 1, 1)},
        {"31/12/9999", EncodeDate(9999, 12, 31)},
        {"1/2/24", EncodeDate(ExpandTwoDigitYear(24), 2, 1)},
        {"1/2/0", EncodeDate(ExpandTwoDigitYear(0), 2, 1)},
        {"1/2/099", EncodeDate(99, 2, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDate(S(c.text)), c.value) << c.text;
}

TEST(Dates, StrToDateRejectedForms)
{
    // These are rejected: a time part, separators other than '/', out-of-range or empty fields,
    // five-digit years, a fourth field, signs and year 0. StrToDateDef returns its -3 default for
    // each.
    for (const char* bad : {"", "  ", "29/02/2023", "17/05/2024 10:00", "17-05-2024", "17.05.2024", "32/01/2024",
                            "17/13/2024", "00/01/2024", "17/00/2024", "17//2024", "17/05/20245", "17/05/2024/1",
                            "a/05/2024", "17", "/05/2024", "17/05/", "1/1/0000", "+1/05/2024", "17/05/-24"}) {
        EXPECT_EQ(ConvertMessage([&] { StrToDate(S(bad)); }), S("'%1' is not a valid date").arg(S(bad))) << bad;
        EXPECT_EQ(StrToDateDef(S(bad), -3), -3);
    }
}

TEST(Dates, TwoDigitYearWindow)
{
    const int y = ThisYear();
    EXPECT_EQ(ExpandTwoDigitYear(y % 100), y);
    // Each two-digit yy keeps its last two digits and lands in the window from ThisYear()-50 up to
    // ThisYear()+49. Larger inputs such as 150 and 2024 pass through unchanged.
    for (int yy = 0; yy < 100; ++yy) {
        const int full = ExpandTwoDigitYear(yy);
        EXPECT_EQ(full % 100, yy);
        EXPECT_GE(full, y - 50);
        EXPECT_LT(full, y + 50);
    }
    EXPECT_EQ(ExpandTwoDigitYear(150), 150);
    EXPECT_EQ(ExpandTwoDigitYear(2024), 2024);
}

TEST(Dates, TimesAndDateTimes)
{
    // Minutes are required, while seconds and dotted milliseconds are optional. An AM/PM suffix in
    // either case makes 12 AM midnight and 12 PM noon.
    const struct {
        const char* text;
        TDateTime value;
    } times[] = {
        {"10:30", EncodeTime(10, 30, 0, 0)},        {"10:30:15", EncodeTime(10, 30, 15, 0)},
        {"10:30:15.250", EncodeTime(10, 30, 15, 250)}, {"1:02 PM", EncodeTime(13, 2, 0, 0)},
        {"12:00 am", 0},                            {"12:00 PM", EncodeTime(12, 0, 0, 0)},
        {" 08:05:03 ", EncodeTime(8, 5, 3, 0)},     {"0:0", 0},
    };
    for (const auto& t : times)
        EXPECT_EQ(StrToTime(S(t.text)), t.value) << t.text;
    // With a suffix the hour must be 1 to 12, so 13:00 PM and 0:00 AM fail. A trailing dot, a
    // fourth field and signed fields fail too.
    for (const char* bad : {"24:00", "10", "10:60", "10:30:60", "", "13:00 PM", "ab:cd", "10:30:15.", "10:30 XM",
                            "10:30:15:01", "0:00 AM", "10:-5"}) {
        EXPECT_EQ(ConvertMessage([&] { StrToTime(S(bad)); }), S("'%1' is not a valid time").arg(S(bad))) << bad;
    }

    // A date, a time, or a date then a time separated by blanks are all accepted. The -1.25 case
    // again counts the time forwards from 1899-12-29.
    EXPECT_EQ(StrToDateTime(S("17/05/2024 10:30:15")), Dt(2024, 5, 17, 10, 30, 15));
    EXPECT_EQ(StrToDateTime(S(" 17/05/2024  10:30 ")), Dt(2024, 5, 17, 10, 30));
    EXPECT_EQ(StrToDateTime(S("17/05/2024")), EncodeDate(2024, 5, 17));
    EXPECT_EQ(StrToDateTime(S("10:30")), EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(StrToDateTime(S("29/12/1899 06:00")), -1.25);
    // A bad time part, or a time written before the date, raises the date-and-time message.
    for (const char* bad : {"17/05/2024 25:00", "", "17/05/2024 x", "10:30 17/05/2024"}) {
        EXPECT_EQ(ConvertMessage([&] { StrToDateTime(S(bad)); }), S("'%1' is not a valid date and time").arg(S(bad)))
            << bad;
    }
}

TEST(Dates, FormatDateTimeTokens)
{
    const TDateTime dt = Dt(2024, 5, 17, 8, 5, 3, 45); // a Friday
    // Tokens ignore letter case, and mm right after an hour means minutes, as in hh:mm. ddddd,
    // dddddd, c, t and tt expand to the short and long date and time forms. am/pm and a/p copy the
    // letter case written in the format.
    const struct {
        const char* fmt;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", "17/05/2024"},
        {"mm/dd/yyyy", "05/17/2024"},
        {"mm/yyyy", "05/2024"},
        {"ddmmyyyy", "17052024"},
        {"yyyymmdd", "20240517"},
        {"yyyy", "2024"},
        {"yy", "24"},
        {"mmmm", "maio"},
        {"mmm", "mai"},
        {"dddd", "sexta-feira"},
        {"ddd", "sex"},
        {"d/m/yy", "17/5/24"},
        {"hh:nn:ss", "08:05:03"},
        {"hh:mm", "08:05"},
        {"h:n:s.zzz", "8:5:3.045"},
        {"dd 'de' mmmm 'de' yyyy", "17 de maio de 2024"},
        {"\"dia\" d", "dia 17"},
        {"DD/MM/YYYY HH:NN", "17/05/2024 08:05"},
        {"ddddd", "17/05/2024"},
        {"dddddd", "sexta-feira, 17 de maio de 2024"},
        {"c", "17/05/2024 08:05:03"},
        {"t", "08:05"},
        {"tt", "08:05:03"},
        {"hh:nn am/pm", "08:05 am"},
        {"h AMPM", "8 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(S(c.fmt), dt), S(c.text)) << c.fmt;

    // In 12-hour form, hour 20 becomes 8 and hour 0 becomes 12. c leaves off a midnight time, and
    // year 1 still prints with four digits.
    EXPECT_EQ(FormatDateTime(S("h:nn a/p"), Dt(2024, 3, 1, 20, 5)), S("8:05 p"));
    EXPECT_EQ(FormatDateTime(S("h AM/PM"), Dt(2024, 3, 1, 0, 5)), S("12 AM"));
    EXPECT_EQ(FormatDateTime(S("mmmm"), EncodeDate(2024, 3, 1)), S("março"));
    EXPECT_EQ(FormatDateTime(S("dddd"), EncodeDate(2024, 3, 2)), S("sábado"));
    EXPECT_EQ(FormatDateTime(S("c"), EncodeDate(2024, 3, 1)), S("01/03/2024"));
    EXPECT_EQ(FormatDateTime(S("dd/mm/yyyy"), EncodeDate(1, 1, 1)), S("01/01/0001"));
    EXPECT_EQ(DateToStr(dt), S("17/05/2024"));
    EXPECT_EQ(TimeToStr(dt), S("08:05:03"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 5, 17)), S("17/05/2024"));
    EXPECT_EQ(DateTimeToStr(dt), S("17/05/2024 08:05:03"));
    // What DateToStr writes, StrToDate reads back.
    EXPECT_EQ(StrToDate(DateToStr(dt)), EncodeDate(2024, 5, 17));
}

// ---- Format ------------------------------------------------------------------

TEST(FormatText, Conversions)
{
    // '*' takes the width or precision from the next argument, and a negative width
    // left-justifies. Precision pads %d with zeros without truncating, but cuts %s. %x writes
    // 32-bit two's complement in capitals. %n and %m group thousands, with %m adding R$. %e
    // defaults to fifteen significant digits and a three-digit exponent. After N:, unnumbered
    // specifiers continue from N+1.
    const struct {
        QString result;
        const char* expected;
    } cases[] = {
        {Format(S("%d de %s de %d"), {17, "maio", 2024}), "17 de maio de 2024"},
        {Format(S("%.*d"), {5, 42}), "00042"},
        {Format(S("%.3d"), {-5}), "-005"},
        {Format(S("%.*d"), {2, 12345}), "12345"},
        {Format(S("%*.*f"), {10, 2, 3.14159}), "      3,14"},
        {Format(S("%*.*f"), {3, 2, -1234.567}), "-1234,57"},
        {Format(S("%9d"), {123}), "      123"},
        {Format(S("%-9d|"), {123}), "123      |"},
        {Format(S("%s"), {S("abc")}), "abc"},
        {Format(S("%-10s|"), {"abc"}), "abc       |"},
        {Format(S("%10s|"), {"abc"}), "       abc|"},
        {Format(S("%5.2s|"), {"abcdef"}), "   ab|"},
        {Format(S("%s%s"), {QChar(u'x'), 'y'}), "xy"},
        {Format(S("%x"), {255}), "FF"},
        {Format(S("%x"), {-1}), "FFFFFFFF"},
        {Format(S("%.4x"), {255}), "00FF"},
        {Format(S("%u"), {42u}), "42"},
        {Format(S("%d"), {1234567890123LL}), "1234567890123"},
        {Format(S("%n"), {1234567.891}), "1.234.567,89"},
        {Format(S("%.0n"), {1234567.891}), "1.234.568"},
        {Format(S("%m"), {1234.5}), "R$ 1.234,50"},
        {Format(S("%m"), {-1234.5}), "-R$ 1.234,50"},
        {Format(S("%f"), {1.005}), "1,01"},
        {Format(S("%f"), {-0.001}), "0,00"},
        {Format(S("%.1f"), {0.05}), "0,1"},
        {Format(S("%.0f"), {2.5}), "3"},
        {Format(S("%e"), {1234.5}), "1,23450000000000E+003"},
        {Format(S("%.3e"), {-0.000123}), "-1,23E-004"},
        {Format(S("%g"), {0.5}), "0,5"},
        {Format(S("%g"), {1e20}), "1E20"},
        {Format(S("%%"), {}), "%"},
        {Format(S("100%% de %d"), {5}), "100% de 5"},
        {Format(S("%1:s %0:s %s"), {"a", "b"}), "b a b"},
        {Format(S("sem argumentos"), {}), "sem argumentos"},
        {Format(S("%s"), {S("ação")}), "ação"},
        {Format(S("%.*s|%*d"), {-1, "abc", -4, 7}), "abc|7   "},
    };
    // %f drops the sign of a value that rounds to zero, as -0.001 shows.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, S(c.expected));
    // A std::vector<FormatArg> is accepted as well as a braced list.
    EXPECT_EQ(Format(S("%d-%s"), std::vector<FormatArg>{7, "x"}), S("7-x"));
}

TEST(FormatText, BadFormatsRaise)
{
    // Each case pairs a specifier with the wrong argument type, runs out of arguments, indexes
    // past them, uses an unknown letter or leaves a specifier incomplete. Every one raises the
    // same message naming the format.
    const struct {
        const char* fmt;
        std::vector<FormatArg> args;
    } cases[] = {
        {"%d", {"x"}}, {"%s", {1}},  {"%f", {1}},     {"%d", {1.5}},  {"%d", {}},       {"%", {}},
        {"%5", {1}},   {"%q", {1}},  {"%2:d", {1}},   {"%*d", {"x", 1}}, {"%d %d", {1}}, {"%p", {1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertMessage([&] { Format(S(c.fmt), c.args); }),
                  S("Format '%1' invalid or incompatible with argument").arg(S(c.fmt)))
            << c.fmt;
    }
    int x = 0;
    // %p writes two hex digits per byte of the pointer, so the length follows the platform's
    // pointer size.
    EXPECT_EQ(Format(S("%p"), {static_cast<const void*>(&x)}).size(), qsizetype(sizeof(void*) * 2));
}

// ---- texts -------------------------------------------------------------------

TEST(Texts, TrimCaseAndQuotes)
{
    // Trim removes blanks and control characters, so \x01 goes, but the no-break space U+00A0
    // stays.
    EXPECT_EQ(Trim(S("\t a b \r\n")), S("a b"));
    EXPECT_EQ(TrimLeft(S("  a ")), S("a "));
    EXPECT_EQ(TrimRight(S("  a \x01")), S("  a"));
    EXPECT_EQ(Trim(S(" \t ")), S(""));
    EXPECT_EQ(Trim(S("\u00A0a\u00A0")), S("\u00A0a\u00A0")); // only blanks and controls go
    // UpperCase and LowerCase change only ASCII letters, while the Ansi forms also change accented
    // ones.
    EXPECT_EQ(UpperCase(S("ação x")), S("AçãO X"));
    EXPECT_EQ(LowerCase(S("AÇÃO X")), S("aÇÃo x"));
    EXPECT_EQ(AnsiUpperCase(S("ação x")), S("AÇÃO X"));
    EXPECT_EQ(AnsiLowerCase(S("AÇÃO X")), S("ação x"));
    // An embedded quote is doubled, and the whole text is wrapped in quotes.
    EXPECT_EQ(QuotedStr(S("d'água")), S("'d''água'"));
    EXPECT_EQ(QuotedStr(S("")), S("''"));
    EXPECT_EQ(StringOfChar(u'-', 3), S("---"));
    EXPECT_EQ(StringOfChar(u'-', -1), S(""));
}

TEST(Texts, PosAndCopy)
{
    // Pos is 1-based and returns 0 when the needle is missing, empty or longer than the text.
    EXPECT_EQ(Pos(S("b"), S("abcb")), 2);
    EXPECT_EQ(Pos(S(""), S("abc")), 0);
    EXPECT_EQ(Pos(S("x"), S("abc")), 0);
    EXPECT_EQ(Pos(S("abcd"), S("abc")), 0);
    const QString s = S("abcdef");
    const struct {
        int index, count;
        const char* text;
    } cases[] = {{2, 3, "bcd"}, {0, 2, "ab"}, {-5, 2, "ab"}, {5, 10, "ef"}, {7, 1, ""}, {2, -1, ""}, {1, 6, "abcdef"}};
    // Copy counts from 1, and an index below 1 starts at the first character. A count past the end
    // stops there, while an index past the end or a negative count gives empty.
    for (const auto& c : cases)
        EXPECT_EQ(Copy(s, c.index, c.count), S(c.text)) << c.index << "," << c.count;
}

TEST(Texts, Comparisons)
{
    // SameText and CompareText fold only ASCII case, so Ação and AÇÃO differ, while AnsiSameText
    // treats them as equal.
    EXPECT_TRUE(SameText(S("ABC"), S("abc")));
    EXPECT_FALSE(SameText(S("Ação"), S("AÇÃO")));
    EXPECT_FALSE(SameText(S("abc"), S("abcd")));
    EXPECT_TRUE(AnsiSameText(S("Ação"), S("AÇÃO")));
    EXPECT_LT(CompareText(S("abc"), S("ABD")), 0);
    EXPECT_GT(CompareText(S("abcd"), S("ABC")), 0);
    EXPECT_EQ(CompareText(S("ABC"), S("abc")), 0);
    // Upper-casing makes "_" sort after letters.
    EXPECT_GT(CompareText(S("_"), S("a")), 0);
    EXPECT_LT(CompareStr(S("A"), S("a")), 0);
    EXPECT_EQ(CompareStr(S("a"), S("a")), 0);
    // AnsiCompareText places an accented letter between its base and the next letter, e.g. e < é <
    // f, and ignores case.
    EXPECT_LT(AnsiCompareText(S("e"), S("é")), 0);
    EXPECT_LT(AnsiCompareText(S("é"), S("f")), 0);
    EXPECT_LT(AnsiCompareText(S("Álvaro"), S("bruno")), 0);
    EXPECT_EQ(AnsiCompareText(S("É"), S("é")), 0);
    EXPECT_EQ(AnsiCompareText(S("ABC"), S("abc")), 0);
    EXPECT_LT(AnsiCompareText(S("abc"), S("ABCD")), 0);
    EXPECT_LT(AnsiCompareText(S("Abc"), S("abd")), 0);
    // AnsiCompareStr sorts by letter first and puts lowercase before uppercase only on a tie,
    // unlike CompareStr, where A comes before a by code.
    EXPECT_LT(AnsiCompareStr(S("a"), S("A")), 0);
    EXPECT_LT(AnsiCompareStr(S("A"), S("b")), 0);
    EXPECT_EQ(AnsiCompareStr(S("Ação"), S("Ação")), 0);
}
