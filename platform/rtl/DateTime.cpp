/*
 * Converts between calendar fields and the day-count doubles declared in the header, and between
 * those doubles, Qt's date types and the database's ISO text. Decoding functions pass a value
 * through Split, which gives a whole day relative to 30/12/1899 and the milliseconds of that day,
 * then add Epoch before calling CivilFromDays. Encoding runs the other way, through DaysFromCivil,
 * minus Epoch, and Combine. The only shared data are constants, and the current date and time come
 * from Qt's clock.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = 86400000;

// Days from 01/01/0001 (day 1) in the proleptic Gregorian calendar.
qint64 DaysFromCivil(int y, int m, int d)
{
    // Days before each month in a common year; March (index 2) starts after 31 + 28 = 59 days.
    static constexpr int cumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const qint64 py = y - 1;
    // Days in all years before y, with Gregorian leap days. Worked case: for 30/12/1899, py = 1898
    // gives 692770 + 474 - 18 + 4 = 693230, and adding 334 + 30 gives 693594, which is Epoch.
    qint64 days = py * 365 + py / 4 - py / 100 + py / 400;
    days += cumulative[m - 1] + d;
    // The leap day only counts once February is past.
    if (m > 2 && IsLeapYear(y))
        ++days;
    return days;
}

// 30/12/1899 counted the same way; a constant, so that dates built by other
// units' static initialisers do not depend on the order of initialisation.
constexpr qint64 Epoch = 693594;

// Works in 400-year eras of 146097 days, with years starting on 1 March, so the leap day is the
// last day of a year. Worked case: Epoch 693594 gives z 693899, era 4, doe 109511, yoe 299, doy
// 304, mp 9, which yields 30/12/1899.
void CivilFromDays(qint64 days, int& y, int& m, int& d)
{
    // Shift to a 0-based day count from 01/03/0000 so that leap days fall last.
    const qint64 z = days + 305; // 01/01/0001 is day 306 of the year starting 01/03/0000
    // Floor division, so that day counts before 01/03/0000 land in a negative era.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp 0 is March and mp 11 is February; (153 * mp + 2) / 5 is the offset of that month's first
    // day.
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year that began in the previous calendar
    // year.
    y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Splits a value into its calendar day (relative to 30/12/1899) and the
// milliseconds of the day; a time that rounds to a whole day moves to the
// following midnight.
void Split(TDateTime dt, qint64& day, qint64& msOfDay)
{
    // A value beyond the calendar (garbage read from a file or a column) is
    // pinned to its ends rather than overflowing the arithmetic below.
    constexpr double First = -693593; // 01/01/0001
    constexpr double Last = 2958465;  // 31/12/9999
    // NaN becomes day 0 (30/12/1899), and the infinities go to whichever end of the calendar
    // matches their sign.
    if (!std::isfinite(dt) || dt < First - 1 || dt > Last + 1) {
        day = std::isnan(dt) ? 0 : qint64(dt < 0 ? First : Last);
        msOfDay = 0;
        return;
    }
    const double whole = std::trunc(dt);
    day = qint64(whole);
    // fabs because on negative days the fraction is still the time: -1.25 gives day -1 and
    // 21600000 ms, which is 06:00.
    msOfDay = std::llround(std::fabs(dt - whole) * double(MSecsPerDay));
    // For example, 0.9999999999 rounds to 86400000 ms, so the value becomes midnight of day 1.
    if (msOfDay >= MSecsPerDay) {
        msOfDay = 0;
        ++day;
    }
}

// The inverse of Split: on days before the epoch the time still counts forwards.
TDateTime Combine(qint64 day, qint64 msOfDay)
{
    const double frac = double(msOfDay) / double(MSecsPerDay);
    // Day -1 with 21600000 ms gives -1.25, the inverse of the Split example.
    return day < 0 ? double(day) - frac : double(day) + frac;
}

} // namespace

bool IsLeapYear(int y)
{
    return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0);
}

int DaysInMonth(int y, int m)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returning 0 makes TryEncodeDate reject any day for a bad month.
    if (m < 1 || m > 12)
        return 0;
    return (m == 2 && IsLeapYear(y)) ? 29 : days[m - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime& out)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        return false;
    // 01/01/1900 is day 693596, so it encodes as 2.
    out = double(DaysFromCivil(y, m, d) - Epoch);
    return true;
}

TDateTime EncodeDate(int y, int m, int d)
{
    TDateTime r = 0;
    if (!TryEncodeDate(y, m, d, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

void DecodeDate(TDateTime dt, int& y, int& m, int& d)
{
    qint64 day = 0, ms = 0;
    Split(dt, day, ms);
    // Only the rounding in Split can move the date; the time of day is dropped.
    CivilFromDays(day + Epoch, y, m, d);
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out)
{
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        return false;
    // For example, 12:00 gives 43200000 / 86400000 = 0.5.
    out = double(((qint64(h) * 60 + n) * 60 + s) * 1000 + ms) / double(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(int h, int n, int s, int ms)
{
    TDateTime r = 0;
    if (!TryEncodeTime(h, n, s, ms, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms)
{
    qint64 day = 0, t = 0;
    Split(dt, day, t);
    // The day part is ignored, so any date with the same fraction gives the same fields.
    ms = int(t % 1000);
    t /= 1000;
    s = int(t % 60);
    t /= 60;
    n = int(t % 60);
    h = int(t / 60);
}

TDateTime Date()
{
    return FromQDate(QDate::currentDate());
}

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Time()
{
    const QTime t = QTime::currentTime();
    // Only the fraction; the day part is 0.
    return EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

int DayOfWeek(TDateTime dt)
{
    qint64 day = 0, ms = 0;
    Split(dt, day, ms);
    // 30/12/1899 was a Saturday.
    qint64 r = (day + 6) % 7;
    if (r < 0)
        r += 7;
    return int(r) + 1;
}

TDateTime IncMonth(TDateTime dt, int months)
{
    qint64 day = 0, ms = 0;
    Split(dt, day, ms);
    int y = 0, m = 0, d = 0;
    CivilFromDays(day + Epoch, y, m, d);
    // Months counted from year 0. For 31/01/2024 plus 1, total is 24289, which gives ny 2024 and
    // nm 2; the day is then clamped to 29.
    const qint64 total = qint64(y) * 12 + (m - 1) + months;
    // Floor division, so a negative total still gives a month from 1 to 12.
    const qint64 ny = total >= 0 ? total / 12 : (total - 11) / 12;
    const int nm = int(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    const int nd = std::min(d, DaysInMonth(int(ny), nm));
    // Combine puts the original milliseconds back on the new day.
    return Combine(qint64(EncodeDate(int(ny), nm, nd)), ms);
}

QDate ToQDate(TDateTime dt)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(dt, y, m, d);
    return QDate(y, m, d);
}

TDateTime FromQDate(const QDate& d)
{
    // An invalid or out-of-range QDate becomes 0, which is 30/12/1899.
    if (!d.isValid())
        return 0;
    TDateTime r = 0;
    if (!TryEncodeDate(d.year(), d.month(), d.day(), r))
        return 0;
    return r;
}

QDateTime ToQDateTime(TDateTime dt)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(dt, h, n, s, ms);
    return QDateTime(ToQDate(dt), QTime(h, n, s, ms));
}

TDateTime FromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const QTime t = dt.time();
    const qint64 ms = qint64(t.msecsSinceStartOfDay());
    return Combine(qint64(FromQDate(dt.date())), ms);
}

QString DateToIso(TDateTime dt)
{
    qint64 day = 0, ms = 0;
    Split(dt, day, ms);
    int y = 0, m = 0, d = 0;
    CivilFromDays(day + Epoch, y, m, d);
    QString r = QStringLiteral("%1-%2-%3")
                    .arg(y, 4, 10, QLatin1Char('0'))
                    .arg(m, 2, 10, QLatin1Char('0'))
                    .arg(d, 2, 10, QLatin1Char('0'));
    // Milliseconds are dropped. A time under one second writes the date alone, which matches the
    // two forms IsoToDate accepts.
    const qint64 secs = ms / 1000;
    if (secs != 0) {
        r += QStringLiteral(" %1:%2:%3")
                 .arg(int(secs / 3600), 2, 10, QLatin1Char('0'))
                 .arg(int(secs / 60 % 60), 2, 10, QLatin1Char('0'))
                 .arg(int(secs % 60), 2, 10, QLatin1Char('0'));
    }
    return r;
}

namespace {

bool ReadDigits(const QString& s, int pos, int count, int& out)
{
    out = 0;
    for (int i = pos; i < pos + count; ++i) {
        const QChar c = s.at(i);
        if (c < u'0' || c > u'9')
            return false;
        out = out * 10 + (c.unicode() - u'0');
    }
    return true;
}

} // namespace

bool IsoToDate(const QString& s, TDateTime& out)
{
    // A fixed length lets every index below be read without bounds checks.
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    int y = 0, m = 0, d = 0;
    if (!ReadDigits(s, 0, 4, y) || !ReadDigits(s, 5, 2, m) || !ReadDigits(s, 8, 2, d))
        return false;
    TDateTime date = 0;
    if (!TryEncodeDate(y, m, d, date))
        return false;
    if (s.size() == 10) {
        out = date;
        return true;
    }
    if (s.at(10) != u' ' || s.at(13) != u':' || s.at(16) != u':')
        return false;
    int h = 0, n = 0, sec = 0;
    if (!ReadDigits(s, 11, 2, h) || !ReadDigits(s, 14, 2, n) || !ReadDigits(s, 17, 2, sec))
        return false;
    // ReadDigits checks only that characters are digits; TryEncodeDate has already checked the
    // date ranges.
    if (h > 23 || n > 59 || sec > 59)
        return false;
    out = Combine(qint64(date), ((qint64(h) * 60 + n) * 60 + sec) * 1000);
    return true;
}
