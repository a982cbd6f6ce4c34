/*
 * Tests a date type that is a serial day count. Serial 0 is 1899-12-30, and the fraction is the
 * time of day. The tests cover EncodeDate/DecodeDate and EncodeTime/DecodeTime, the calendar
 * helpers, IncMonth, the Qt conversions and ISO text. Decoded collects DecodeDate's output
 * parameters into a Ymd, so one case can compare year, month and day together. The tests pin known
 * serials, walk every day from year 1 to 9999 against QDate, and require impossible dates and
 * times to raise EConvertError with fixed messages. Infinite, NaN and out-of-range values must be
 * pinned to the calendar's ends.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct Ymd {
    int y, m, d;
};

Ymd Decoded(TDateTime dt)
{
    Ymd r{};
    DecodeDate(dt, r.y, r.m, r.d);
    return r;
}

// Built before main, as another unit's constant date would be.
const TDateTime kDataEstatica = EncodeDate(2004, 1, 31);

} // namespace

TEST(DateTime, DatesBuiltBeforeMainAreRight)
{
    // 38017 is 2004-01-31 counted from 1899-12-30. A different value here would mean EncodeDate
    // depends on something not yet set up while this unit's statics are built.
    EXPECT_EQ(kDataEstatica, 38017);
}

TEST(DateTime, SerialNumbersOfKnownDays)
{
    const struct {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},     {1899, 12, 31, 1},     {1900, 1, 1, 2},           {1900, 3, 1, 61},
        {2000, 1, 1, 36526},   {2000, 2, 29, 36585},  {2024, 2, 29, 45351},      {9999, 12, 31, 2958465},
        {1, 1, 1, -693593},    {1899, 12, 29, -1},
    };
    // Each case is checked both ways. The 1900-03-01 = 61 case shows 1900 has no 29 February: day
    // 2 plus 31 January days plus 28 February days gives 61.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        const Ymd back = Decoded(c.serial);
        EXPECT_EQ(back.y, c.y);
        EXPECT_EQ(back.m, c.m);
        EXPECT_EQ(back.d, c.d);
    }
}

TEST(DateTime, EveryDayRoundTripsAndAgreesWithQDate)
{
    const QDate first(1, 1, 1);
    // Covers all 3652059 days from 0001-01-01 to 9999-12-31. Adding 693593 moves serial -693593
    // onto day 0 of QDate counting from first. ASSERT stops at the first mismatch so a broken
    // range reports once.
    for (double serial = -693593; serial <= 2958465; serial += 1) {
        const Ymd d = Decoded(serial);
        ASSERT_EQ(EncodeDate(d.y, d.m, d.d), serial);
        ASSERT_EQ(ToQDate(serial), first.addDays(qint64(serial) + 693593)) << serial;
    }
}

TEST(DateTime, ImpossibleDatesAndTimesRaise)
{
    const int dates[][3] = {{2023, 2, 29}, {2024, 2, 30}, {2024, 4, 31}, {0, 1, 1},
                            {10000, 1, 1}, {2024, 0, 1},  {2024, 13, 1}, {2024, 1, 0}};
    for (const auto& d : dates) {
        // out starts at 123, so the next check proves a failed TryEncodeDate leaves its output
        // untouched.
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], out));
        EXPECT_EQ(out, 123);
        try {
            EncodeDate(d[0], d[1], d[2]);
            ADD_FAILURE() << d[0] << "-" << d[1] << "-" << d[2];
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to date encode"));
        }
    }
    // Each row puts one field one step past its limit or below zero. Milliseconds run only from 0
    // to 999.
    const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times) {
        try {
            EncodeTime(t[0], t[1], t[2], t[3]);
            ADD_FAILURE() << t[0] << ":" << t[1] << ":" << t[2] << "." << t[3];
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument to time encode"));
        }
    }
}

TEST(DateTime, TimeOfDayDecodesToTheMillisecond)
{
    int h = 0, n = 0, s = 0, ms = 0;
    for (int t : {0, 1, 999, 43200000, 45296789, 86399999}) {
        // Splits t milliseconds into fields, e.g. 45296789 is 12:34:56.789. Added to a whole day,
        // the time must rebuild exactly and must not spill into the date.
        const TDateTime dt = EncodeDate(2024, 5, 17) + EncodeTime(t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000);
        DecodeTime(dt, h, n, s, ms);
        EXPECT_EQ(((h * 60 + n) * 60 + s) * 1000 + ms, t);
        const Ymd d = Decoded(dt);
        EXPECT_EQ(d.d, 17);
    }
    // Float noise just under midnight belongs to the next day, not to 23:59:59.999+.
    const TDateTime almost = EncodeDate(2024, 5, 18) - 1e-10;
    // 1e-10 of a day is far below a millisecond. Decoding must round up to midnight of the 18th,
    // not truncate to 23:59:59.999 on the 17th.
    DecodeTime(almost, h, n, s, ms);
    EXPECT_EQ(h + n + s + ms, 0);
    EXPECT_EQ(Decoded(almost).d, 18);
}

TEST(DateTime, NegativeValuesKeepTheTimeForwards)
{
    int h = 0, n = 0, s = 0, ms = 0;
    // -1.25 is a day and a quarter before serial 0. The date goes back to 1899-12-29, but the
    // quarter still counts forwards from that midnight, giving 06:00 rather than 18:00.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(n, 0);
    const Ymd d = Decoded(-1.25);
    EXPECT_EQ(d.y, 1899);
    EXPECT_EQ(d.m, 12);
    EXPECT_EQ(d.d, 29);
    EXPECT_EQ(ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(FromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

TEST(DateTime, ValuesBeyondTheCalendarArePinned)
{
    const struct {
        double value;
        int y, m, d;
    } cases[] = {{1e300, 9999, 12, 31}, {-1e300, 1, 1, 1}, {std::numeric_limits<double>::infinity(), 9999, 12, 31},
                 {std::numeric_limits<double>::quiet_NaN(), 1899, 12, 30}};
    // Huge or infinite values clamp to 9999-12-31 or 0001-01-01, and NaN falls to serial 0. Each
    // result must still give a valid QDateTime and a weekday.
    for (const auto& c : cases) {
        const Ymd d = Decoded(c.value);
        EXPECT_EQ(d.y, c.y);
        EXPECT_EQ(d.m, c.m);
        EXPECT_EQ(d.d, c.d);
        EXPECT_TRUE(ToQDateTime(c.value).isValid());
        EXPECT_GE(DayOfWeek(c.value), 1);
    }
}

TEST(DateTime, CalendarHelpers)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
    // Weekdays run from 1 = Sunday to 7 = Saturday. The time fraction does not move the day, and
    // -1.5 counts as the 29th, like -1.25 above.
    EXPECT_EQ(DayOfWeek(0), 7);                          // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 19)), 1);     // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 17) + 0.9), 6); // Friday evening
    EXPECT_EQ(DayOfWeek(-1.5), 6);                       // Friday 29/12/1899
}

TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime)
{
    const struct {
        Ymd from;
        int months;
        Ymd to;
    } cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},  {{2023, 3, 31}, -1, {2023, 2, 28}},
        {{2024, 12, 15}, 1, {2025, 1, 15}},  {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 5, 10}, -13, {2023, 4, 10}},
        {{2024, 2, 29}, 12, {2025, 2, 28}},  {{2024, 5, 10}, 0, {2024, 5, 10}},
    };
    for (const auto& c : cases) {
        // The 0.75 fraction (18:00) rides along, so each case also proves the time survives. When
        // the target month is too short for the day, as with 31 January plus one month, the day is
        // clamped to the month's last day.
        const TDateTime from = EncodeDate(c.from.y, c.from.m, c.from.d) + 0.75;
        const TDateTime to = IncMonth(from, c.months);
        EXPECT_DOUBLE_EQ(to, EncodeDate(c.to.y, c.to.m, c.to.d) + 0.75) << c.from.y << "-" << c.from.m << " " << c.months;
    }
    // Stepping past December 9999 leaves the calendar and must raise EConvertError.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateTime, QtConversions)
{
    EXPECT_EQ(FromQDate(QDate(2024, 5, 17)), EncodeDate(2024, 5, 17));
    // An invalid QDate or QDateTime maps to serial 0, and ToQDate drops the time fraction.
    EXPECT_EQ(FromQDate(QDate()), 0);
    EXPECT_EQ(ToQDate(EncodeDate(2024, 5, 17) + 0.5), QDate(2024, 5, 17));
    const QDateTime qdt(QDate(2024, 5, 17), QTime(13, 45, 30, 250));
    EXPECT_EQ(ToQDateTime(FromQDateTime(qdt)), qdt);
    EXPECT_EQ(FromQDateTime(QDateTime()), 0);
}

TEST(DateTime, CurrentDateAndTimeAgree)
{
    // Date() must be a whole number, and Now() no more than one day later. The 1.0001 bound still
    // holds if midnight passes between the two calls.
    const TDateTime today = Date();
    EXPECT_EQ(today, double(qint64(today)));
    EXPECT_EQ(ToQDate(today), QDate::currentDate());
    const TDateTime now = Now();
    EXPECT_GE(now, today);
    EXPECT_LT(now, today + 1.0001);
    EXPECT_GE(Time(), 0);
    EXPECT_LT(Time(), 1);
}

TEST(DateTime, IsoForms)
{
    const struct {
        TDateTime value;
        const char* iso;
    } written[] = {
        {EncodeDate(2024, 2, 29), "2024-02-29"},
        {EncodeDate(2024, 2, 29) + EncodeTime(8, 5, 3, 0), "2024-02-29 08:05:03"},
        {EncodeDate(1, 1, 1), "0001-01-01"},
        {-1.25, "1899-12-29 06:00:00"},
        {EncodeDate(2024, 2, 29) + EncodeTime(0, 0, 0, 400), "2024-02-29"},
    };
    // Each text must come out of DateToIso and read back to itself. A time that is zero at
    // whole-second precision, such as 400 ms, is written as the date alone.
    for (const auto& w : written) {
        EXPECT_EQ(DateToIso(w.value), QString::fromLatin1(w.iso));
        TDateTime back = 0;
        ASSERT_TRUE(IsoToDate(QString::fromLatin1(w.iso), back)) << w.iso;
        EXPECT_EQ(DateToIso(back), QString::fromLatin1(w.iso));
    }
    TDateTime back = 0;
    ASSERT_TRUE(IsoToDate(QStringLiteral("1899-12-29 06:00:00"), back));
    EXPECT_EQ(back, -1.25);

    // These are rejected: single-digit fields, impossible days, the T separator, hour 24, missing
    // seconds, a trailing space and stray letters. out must stay at 7 for each of them.
    for (const char* bad : {"", "2024-2-29", "2023-02-29", "2024-02-29T08:05:03", "2024-02-29 24:00:00",
                            "2024-02-29 08:05", "29/02/2024", "2024-02-29 ", "x024-02-29", "2024-02-29 08:05:6x"}) {
        TDateTime out = 7;
        EXPECT_FALSE(IsoToDate(QString::fromLatin1(bad), out)) << bad;
        EXPECT_EQ(out, 7);
    }
}
