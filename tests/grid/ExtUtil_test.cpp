/*
 * Checks the ExtUtil helpers for number, text and date recognition, filter and wildcard matching,
 * name casing, line and quote handling, and small parsing routines. Most tests are tables of
 * cases: each row pairs an input with its expected result and streams the input into the failure
 * message, so a failing row names itself. The tests share no state, and each one builds its own
 * values.
 */
#include "grid/ExtUtil.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

using namespace ExtUtil;

namespace {
// Q decodes the literal as UTF-8, so accented inputs such as "ÉDSON" reach the helpers as the
// intended characters.
QString Q(const char* s) { return QString::fromUtf8(s); }
} // namespace

TEST(ExtUtil, NumberKind)
{
    struct Case { const char* text; TNumberKind kind; };
    // The rows outline the accepted shapes: an optional leading minus, digits, "." only between
    // groups of three digits, and at most one "," as the decimal mark. "1.234.567" counts as a
    // float even with no comma. "1.23.456" fails on its two-digit group, ".123" fails on the
    // leading dot, "1,234.5" fails because a dot follows the comma, and surrounding spaces are not
    // trimmed.
    const Case cases[] = {
        {"", nkNone},          {"0", nkInteger},        {"-5", nkInteger},       {"007", nkInteger},
        {"-", nkNone},         {"5-", nkNone},          {"1-2", nkNone},         {"--5", nkNone},
        {"12.345,67", nkFloat}, {"1.234.567", nkFloat}, {"1,5", nkFloat},        {",5", nkFloat},
        {"-1.234,5", nkFloat}, {"1.2.3", nkNone},       {"1.23.456", nkNone},    {".123", nkNone},
        {"1,2,3", nkNone},     {"1,234.5", nkNone},     {"1.", nkNone},          {",", nkNone},
        {"abc", nkNone},       {" 5", nkNone},          {"5 ", nkNone},          {"-,", nkNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberKind(Q(c.text)), c.kind) << c.text;
}

TEST(ExtUtil, TextKind)
{
    struct Case { const char* text; bool markup; TTextKind kind; };
    // A formula needs something after "=", since "=" alone is plain, and "{\rtf1" marks rich text.
    // Markup is recognised only with the flag set: uppercase "<B>" and "<I>" and a closing "</i>"
    // count, while lowercase "<b>" and "<P>" stay plain.
    const Case cases[] = {
        {"", true, tkPlain},         {"=", true, tkPlain},          {"=A1+1", true, tkFormula},
        {"{\\rtf1 x}", true, tkRichText}, {"<B>x", true, tkMarkup}, {"<B>x", false, tkPlain},
        {"a</i>", true, tkMarkup},   {"<I>a", true, tkMarkup},      {"<b>x", true, tkPlain},
        {"<P>x", true, tkPlain},     {"texto", true, tkPlain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextKind(Q(c.text), c.markup), c.kind) << c.text;
}

TEST(ExtUtil, CleanNumberAndConversion)
{
    struct Case { const char* text; const char* cleaned; };
    // CleanNumber drops thousands dots and leading text such as "R$ ", turns "," into "." and
    // parentheses into a minus, and cuts at the first trailing letter ("12abc" gives "12"). Text
    // with no digits becomes empty, and "(-4)" gives "-4" rather than a double minus.
    const Case cases[] = {
        {"1.234,50", "1234.50"}, {"R$ 12,5", "12.5"}, {"(15)", "-15"}, {" 7 ", "7"},
        {"12abc", "12"},         {"-3,2x", "-3.2"},   {"abc", ""},     {"(-4)", "-4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanNumber(Q(c.text)), Q(c.cleaned)) << c.text;

    double v = 0;
    EXPECT_TRUE(TryCleanToFloat(QStringLiteral("1234.50"), v));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    // TryCleanToFloat takes only the cleaned dot-decimal form, so a lone sign or dot, an exponent,
    // a second dot and an inner minus all fail.
    for (const char* bad : {"", "-", "1-2", "1.2.3", "1e5", "."})
        EXPECT_FALSE(TryCleanToFloat(Q(bad), v)) << bad;
    // TextToNumber reads the locale form "12.345,67" as 12345.67 but rejects a currency prefix, so
    // it does not strip text the way CleanNumber does.
    EXPECT_TRUE(TextToNumber(QStringLiteral("12.345,67"), v));
    EXPECT_DOUBLE_EQ(v, 12345.67);
    EXPECT_FALSE(TextToNumber(QStringLiteral("R$ 1"), v));
}

TEST(ExtUtil, DateReaders)
{
    TDateTime d = 0;
    // DateFromLocale accepts only "/" with day first. It checks leap years (29/02/2024 passes,
    // 29/02/2023 fails) and rejects day or month 0, month 13, day 32, missing or extra parts, and
    // "-" separators.
    ASSERT_TRUE(DateFromLocale(QStringLiteral("31/12/2001"), d));
    EXPECT_EQ(d, EncodeDate(2001, 12, 31));
    ASSERT_TRUE(DateFromLocale(QStringLiteral("29/02/2024"), d));
    EXPECT_EQ(d, EncodeDate(2024, 2, 29));
    // The expected year comes from ExpandTwoDigitYear, so this case follows whatever century rule
    // that function applies.
    ASSERT_TRUE(DateFromLocale(QStringLiteral("5/6/07"), d));
    EXPECT_EQ(d, EncodeDate(ExpandTwoDigitYear(7), 6, 5));
    for (const char* bad : {"31/02/2001", "29/02/2023", "0/1/2001", "1/0/2001", "1/13/2001", "32/1/2001",
                            "a/1/2001", "1/1", "1/1/2001/1", "", "1-1-2001"})
        EXPECT_FALSE(DateFromLocale(Q(bad), d)) << bad;

    struct Case { const char* text; bool dayFirst; int y, m, day; };
    // DayFirstDate and MonthFirstDate return 0 instead of a flag and also accept "." and "-". With
    // two-digit years, "25" gives 2025 while "26" and "99" give 1926 and 1999. A lone year, 31
    // February, a zero day or month, and two parts all give 0.
    const Case cases[] = {
        {"01/02/25", true, 2025, 2, 1},   {"01/02/26", true, 1926, 2, 1},  {"01.02.2010", true, 2010, 2, 1},
        {"31-12-99", true, 1999, 12, 31}, {"02/01/25", false, 2025, 2, 1}, {"12/31/2000", false, 2000, 12, 31},
        {"2010", true, 0, 0, 0},          {"31/02/2020", true, 0, 0, 0},   {"00/01/2020", true, 0, 0, 0},
        {"01/00/2020", false, 0, 0, 0},   {"1/2", true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TDateTime got = c.dayFirst ? DayFirstDate(Q(c.text)) : MonthFirstDate(Q(c.text));
        // A row with y equal to 0 expects the 0 failure value.
        EXPECT_EQ(got, c.y ? EncodeDate(c.y, c.m, c.day) : 0.0) << c.text;
    }
}

TEST(ExtUtil, StepDateClampsTheDay)
{
    struct Case { int y, m, d, years, months, days; int ey, em, ed; };
    // StepDate clamps the day to the target month: 31 Jan 2021 plus one month gives 28 Feb, but 29
    // Feb in 2020, and 29 Feb 2020 plus one year gives 28 Feb 2021. Months carry into the year
    // both ways (Nov plus 3 gives Feb of the next year). Days then move across the year end, and
    // 31 May plus 1 year 1 month gives 30 June.
    const Case cases[] = {
        {2021, 1, 31, 0, 1, 0, 2021, 2, 28},  {2020, 1, 31, 0, 1, 0, 2020, 2, 29},
        {2020, 2, 29, 1, 0, 0, 2021, 2, 28},  {2021, 3, 31, 0, -1, 0, 2021, 2, 28},
        {2021, 11, 15, 0, 3, 0, 2022, 2, 15}, {2021, 1, 15, 0, -1, 0, 2020, 12, 15},
        {2021, 12, 31, 0, 0, 1, 2022, 1, 1},  {2021, 5, 31, 1, 1, 0, 2022, 6, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepDate(EncodeDate(c.y, c.m, c.d), c.years, c.months, c.days, 0), EncodeDate(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d << " +" << c.years << "y" << c.months << "m" << c.days << "d";
    // The last argument is added as a day fraction: day 100 plus 0.5 gives 100.5.
    EXPECT_DOUBLE_EQ(StepDate(100, 0, 0, 0, 0.5), 100.5);
}

TEST(ExtUtil, FilterMatching)
{
    struct Case { const char* cond; const char* value; bool cs; bool match; };
    // Comparisons run numerically on locale numbers ("9,5" < 10, and "1.001" is above "1.000"
    // because the dot groups thousands), as dates on dates, and otherwise as text (">B" on "C").
    // "*" and "?" are wildcards, "!" negates, ";" and "^" mean or, and "&" means and, with spaces
    // ignored around "&" and at the ends. "X;A*&*Z" fails on "X", so "&" splits first: the
    // condition reads (X or A*) and *Z.
    const Case cases[] = {
        {">10", "11", false, true},          {">10", "9", false, false},        {">=10", "10", false, true},
        {">10", "10", false, false},         {"<10", "9,5", false, true},       {"<=10", "10", false, true},
        {">1.000", "999", false, false},     {">1.000", "1.001", false, true},
        {"<=01/01/2001", "31/12/2000", false, true}, {"<=01/01/2001", "02/01/2001", false, false},
        {"A*", "ABC", false, true},          {"A*", "BAC", false, false},       {"!A*", "XYZ", false, true},
        {"!A*", "ABC", false, false},        {"A*;B*", "BX", false, true},      {"A*;B*", "CX", false, false},
        {"A*^B*", "BX", false, true},        {">1&<5", "3", false, true},       {">1&<5", "7", false, false},
        {">1 & <5", "3", false, true},       {"  >1&<5  ", "1", false, false},  {"abc", "ABC", false, true},
        {"abc", "ABC", true, false},         {"a?c", "abc", false, true},       {"a?c", "ac", false, false},
        {"!>5", "3", false, true},           {"!>5", "8", false, false},        {"A*&*C", "ABC", false, true},
        {"A*&*C", "ABD", false, false},      {">B", "C", false, true},          {">B", "A", false, false},
        {"X;A*&*Z", "X", false, false},      {"*", "", false, true},            {"", "", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFilter(Q(c.cond), Q(c.value), c.cs), c.match) << c.cond << " ~ " << c.value;
}

TEST(ExtUtil, WildcardIsNotExponential)
{
    struct Case { const char* pattern; const char* value; bool match; };
    // The pattern must cover the whole value ("a*b" fails on "axxbc"), "?" takes exactly one
    // character, "**" acts as one star, and an empty pattern rejects a non-empty value.
    const Case cases[] = {
        {"*", "anything", true},  {"a*b", "ab", true},     {"a*b", "axxb", true}, {"a*b", "axxbc", false},
        {"*b*", "abc", true},     {"??", "abc", false},    {"???", "abc", true},  {"a**c", "abc", true},
        {"", "x", false},         {"*a*a", "aXa", true},   {"*a*a", "aXb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(Q(c.pattern), Q(c.value)), c.match) << c.pattern << " ~ " << c.value;

    // Many stars over a long run that never matches: a backtracking matcher
    // would not finish.
    const QString value(20000, u'a');
    const QString pattern = QString(QStringLiteral("*a")).repeated(40) + QStringLiteral("*b");
    EXPECT_FALSE(MatchWildcard(pattern, value));
    // Adding the final 'b' must make the same long input match, so the fast path cannot just
    // reject long values.
    EXPECT_TRUE(MatchWildcard(pattern, value + u'b'));
}

TEST(ExtUtil, ProperCase)
{
    struct Case { const char* text; const char* proper; };
    // Each word is capitalised after a space, apostrophe, hyphen, dot or comma, and the rest is
    // lowered, accented capitals included. "ii" and "i" become Roman numerals and "mcdonald"
    // becomes "McDonald", yet "DA" becomes "Da".
    const Case cases[] = {
        {"john mcdonald ii", "John McDonald II"}, {"MARIA DA SILVA", "Maria Da Silva"},
        {"o'neil-smith", "O'Neil-Smith"},         {"louis i", "Louis I"},
        {"ÉDSON ÁVILA", "Édson Ávila"},           {"", ""},
        {"a.b,c", "A.B,C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProperCase(Q(c.text)), Q(c.proper)) << c.text;
}

TEST(ExtUtil, ExchangeTexts)
{
    // CSVQuotes wraps the text in double quotes and turns each CRLF into a lone LF.
    EXPECT_EQ(CSVQuotes(QStringLiteral("a\r\nb")), QStringLiteral("\"a\nb\""));
    EXPECT_EQ(LFToCRLF(QStringLiteral("a\nb\n")), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(TildeToCRLF(QStringLiteral("a~b")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(BackslashNToCR(QStringLiteral("a\\nb")), QStringLiteral("a\rb"));
    // CollapseChar squeezes each run of the character into one and keeps the single ones at the
    // ends.
    EXPECT_EQ(CollapseChar(QStringLiteral(",a,,,b,,"), u','), QStringLiteral(",a,b,"));
    // FillText replaces every character with the fill character, keeping the length.
    EXPECT_EQ(FillText(QStringLiteral("abc"), u'*'), QStringLiteral("***"));

    int count = 0;
    // Doubled quotes are skipped as escaped pairs. The result is the zero-based index of the first
    // single quote (4 here), and count receives the number of single quotes (2). A text with only
    // a doubled pair gives -1 and 0.
    EXPECT_EQ(SingleCharPos(QStringLiteral("a\"\"b\"c\""), u'"', count), 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(SingleCharPos(QStringLiteral("a\"\"b"), u'"', count), -1);
    EXPECT_EQ(count, 0);

    QString rest;
    // FirstLine splits at the first CRLF, or at a lone CR when its flag is set, and passes the
    // remainder back in rest. With the flag off, "ab\rcd" still returns "ab" but rest is cleared,
    // and text with no break returns whole with an empty rest.
    EXPECT_EQ(FirstLine(QStringLiteral("ab\r\ncd\re"), rest, true), QStringLiteral("ab"));
    EXPECT_EQ(rest, QStringLiteral("cd\re"));
    EXPECT_EQ(FirstLine(QStringLiteral("ab\rcd"), rest, false), QStringLiteral("ab"));
    EXPECT_TRUE(rest.isEmpty());
    EXPECT_EQ(FirstLine(QStringLiteral("abc"), rest, true), QStringLiteral("abc"));
    EXPECT_TRUE(rest.isEmpty());
    // A lone CR counts as a line break only with the flag set: 3 lines against 1.
    EXPECT_EQ(LineCount(QStringLiteral("a\rb\rc"), true), 3);
    EXPECT_EQ(LineCount(QStringLiteral("a\rb\rc"), false), 1);
    // 0x82 is "é" in code page 850.
    EXPECT_EQ(OemToAnsi(QString(QChar(0x82))), QStringLiteral("é"));
}

TEST(ExtUtil, ReferencesAndSmallRoutines)
{
    int r = 0, c = 0;
    // CellReference reads R<row>C<col> in either case. Both numbers are required, and trailing
    // text fails.
    EXPECT_TRUE(CellReference(QStringLiteral("R12C3"), r, c));
    EXPECT_EQ(r, 12);
    EXPECT_EQ(c, 3);
    EXPECT_TRUE(CellReference(QStringLiteral("r1c2"), r, c));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 2);
    for (const char* bad : {"R1C", "RC12", "R1X2", "X1C2", "R1C2a"})
        EXPECT_FALSE(CellReference(Q(bad), r, c)) << bad;

    EXPECT_TRUE(IsURL(QStringLiteral("http://x.com")));
    EXPECT_TRUE(IsURL(QStringLiteral("mailto:a@b")));
    EXPECT_FALSE(IsURL(QStringLiteral("www.x.com")));
    EXPECT_EQ(StripURLProtocol(QStringLiteral("https://x.com/a")), QStringLiteral("x.com/a"));
    EXPECT_EQ(StripURLProtocol(QStringLiteral("mailto:a@b")), QStringLiteral("a@b"));

    // PosCaseless is one-based with 0 for no match ("LO" in "hello" is 4), while FirstCharInSet
    // gives 3 for ';' in "abc;d", a zero-based index.
    EXPECT_EQ(PosCaseless(QStringLiteral("LO"), QStringLiteral("hello")), 4);
    EXPECT_EQ(PosCaseless(QStringLiteral("x"), QStringLiteral("hello")), 0);
    EXPECT_EQ(FirstCharInSet(QStringLiteral("abc;d"), QStringLiteral(";,")), 3);
    // The rectangle's right edge is exclusive: QRect(0,0,10,10) spans 0 to 9, so x = 10 is
    // outside.
    EXPECT_TRUE(PtInRect(QRect(0, 0, 10, 10), QPoint(9, 9)));
    EXPECT_FALSE(PtInRect(QRect(0, 0, 10, 10), QPoint(10, 5)));
}
