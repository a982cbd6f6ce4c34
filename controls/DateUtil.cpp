/*
 * Implements calendar arithmetic on day-number date values and the parsing of typed dates. Dates
 * go through the platform's DecodeDate and EncodeDate, while the time of day is carried separately
 * by TimeOf and WithTime, so day arithmetic works on either side of day zero. Parsing first tries
 * ParseByFormat, which reads each field at the fixed columns the format gives it. When that fails
 * it falls back to ScanDate, which reads separator-delimited numbers in the settings' date order.
 * Both end in ValidDate, and two-digit years pass through ExpandYear's century window.
 */
#include "controls/DateUtil.h"
#include "platform/rtl/Exceptions.h"
#include <QDate>
#include <cmath>

namespace DateUtil {

namespace {

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 01/01/0001 and 31/12/9999 as day numbers.
constexpr double kMinDate = -693593.0;
constexpr double kMaxDate = 2958466.0; // exclusive: the whole last day

// The time of day of a value, whatever the sign of its day part.
double TimeOf(TDateTime dt)
{
    // For -1.25 trunc gives -1 and the difference is -0.25, so the time is 0.25 for either sign.
    return std::fabs(dt - std::trunc(dt));
}

TDateTime WithTime(TDateTime day, double time)
{
    // A negative day number carries its time with the opposite sign: day -2 with time 0.25 gives
    // -2.25, which TimeOf reads back as 0.25.
    return day < 0 ? day - time : day + time;
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QChar Upper(QChar c)
{
    return c.toUpper();
}

// Reads at most 4 digits at pos; false when there is no digit.
bool ScanNumber(const QString& s, int& pos, int& value, int& digits)
{
    value = 0;
    digits = 0;
    // pos is 1-based, so the character at pos is s.at(pos - 1).
    int i = pos - 1;
    while (i < s.size() && IsDigit(s.at(i)) && digits < 4) {
        value = value * 10 + (s.at(i).unicode() - u'0');
        ++digits;
        ++i;
    }
    // A fifth digit makes the number too large for a date part.
    if (digits == 4 && i < s.size() && IsDigit(s.at(i)))
        return false;
    if (digits == 0)
        return false;
    // pos moves only on success, to just past the last digit; on failure it stays where it was.
    pos = i + 1;
    return true;
}

bool ScanChar(const QString& s, int& pos, QChar c)
{
    if (pos - 1 < s.size() && s.at(pos - 1) == c) {
        ++pos;
        return true;
    }
    return false;
}

void ScanBlanks(const QString& s, int& pos)
{
    while (pos - 1 < s.size() && s.at(pos - 1) == u' ')
        ++pos;
}

// The positions (0-based start, length) of the first run of letter ch (any case)
// in the format; length 0 when the format has none.
void FindField(const QString& format, QChar ch, int& start, int& len)
{
    start = -1;
    len = 0;
    const QChar up = Upper(ch);
    for (int i = 0; i < format.size(); ++i) {
        if (Upper(format.at(i)) == up) {
            start = i;
            while (i < format.size() && Upper(format.at(i)) == up) {
                ++len;
                ++i;
            }
            return;
        }
    }
}

enum class Field { Absent, Number, Bad };

// The number found in the text at the format's positions of the field.
Field ExtractField(const QString& format, const QString& text, QChar ch, int& value, int& digits)
{
    int start = 0;
    int len = 0;
    FindField(format, ch, start, len);
    if (len == 0)
        return Field::Absent;
    // The text is read at the same 0-based columns the field has in the format, and surrounding
    // blanks are dropped: with "dd/mm/yyyy", the text " 3/04/2004" gives " 3", read as 3.
    const QString part = text.mid(start, len).trimmed();
    value = 0;
    digits = 0;
    // An empty slot, or one of more than 4 characters, is Bad rather than Absent, so the caller
    // rejects the text.
    if (part.isEmpty() || part.size() > 4)
        return Field::Bad;
    for (QChar c : part) {
        if (!IsDigit(c))
            return Field::Bad;
        value = value * 10 + (c.unicode() - u'0');
        ++digits;
    }
    return Field::Number;
}

bool ParseByFormat(const QString& format, const QString& text, int& y, int& m, int& d,
                   const TFormatSettings& fs)
{
    int digits = 0;
    int ms = 0;
    int mlen = 0;
    FindField(format, u'm', ms, mlen);
    // Three or more m's mean a month name, matched by the prefix that fills the slot; with English
    // long month names, "mmm" reads "Jan" as 1.
    if (mlen >= 3) {
        const QString part = text.mid(ms, mlen).trimmed();
        m = part.isEmpty() ? 0 : MonthFromName(part, static_cast<int>(part.size()), fs);
        if (m == 0)
            return false;
    } else {
        // A format without a month cannot be parsed by columns, and the caller then falls back to
        // ScanDate.
        switch (ExtractField(format, text, u'm', m, digits)) {
        case Field::Absent: return false;
        case Field::Bad: return false;
        case Field::Number: break;
        }
    }
    switch (ExtractField(format, text, u'd', d, digits)) {
    // A missing day becomes 1 and a missing year the current year; only a malformed field fails.
    case Field::Absent: d = 1; break;
    case Field::Bad: return false;
    case Field::Number: break;
    }
    switch (ExtractField(format, text, u'y', y, digits)) {
    case Field::Absent: y = CurrentYear(); break;
    case Field::Bad: return false;
    case Field::Number:
        // Only years written with one or two digits are expanded: "04" goes through the century
        // window, while "0004" stays year 4.
        if (digits <= 2)
            y = ExpandYear(y, fs);
        break;
    }
    // Characters past the format's fields must be blanks only.
    for (int i = static_cast<int>(format.size()); i < text.size(); ++i)
        if (text.at(i) != u' ')
            return false;
    return ValidDate(y, m, d);
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysPerMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    int n = kDaysInMonth[month - 1];
    if (month == 2 && IsLeapYear(year))
        ++n;
    return n;
}

int DateDay(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    ::DecodeDate(date, y, m, d);
    return d;
}

int DateMonth(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    ::DecodeDate(date, y, m, d);
    return m;
}

int DateYear(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    ::DecodeDate(date, y, m, d);
    return y;
}

TDateTime AddToDate(TDateTime date, int days, int months, int years)
{
    int y = 0, m = 0, d = 0;
    ::DecodeDate(date, y, m, d);
    // Whole years of the month count move y and the remainder moves m, with division truncating
    // toward zero. From January with months = -14, y drops by 1 and m becomes -1, which wraps to
    // 11 and drops y once more: November two years earlier.
    y += years + months / 12;
    m += months % 12;
    if (m < 1) {
        m += 12;
        --y;
    } else if (m > 12) {
        m -= 12;
        ++y;
    }
    // The day is clamped to the new month, so 31 January plus one month gives 28 or 29 February.
    const int last = DaysPerMonth(y, m);
    if (d > last)
        d = last;
    // Days are added to the encoded day number after the clamp, and the original time of day is
    // then reattached.
    return WithTime(::EncodeDate(y, m, d) + days, TimeOf(date));
}

TDateTime AddMonths(TDateTime date, int months)
{
    return AddToDate(date, 0, months, 0);
}

bool ValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysPerMonth(year, month);
}

bool IsValidDateValue(TDateTime date)
{
    // Non-finite and out-of-range values are refused before DecodeDate is called on them.
    if (!std::isfinite(date) || date < kMinDate || date >= kMaxDate)
        return false;
    int y = 0, m = 0, d = 0;
    ::DecodeDate(date, y, m, d);
    return ValidDate(y, m, d);
}

int CurrentYear()
{
    return QDate::currentDate().year();
}

int ExpandYear(int year, const TFormatSettings& fs)
{
    if (year >= 100)
        return year;
    // The base is the current year minus the window. The two-digit year is put in the base's
    // century and, with a positive window, moved one century on if it falls before the base. With
    // year 2024 and window 50, the base is 1974: 30 gives 1930, below 1974, so 2030, while 80
    // gives 1980.
    const int window = fs.TwoDigitYearCenturyWindow;
    const int base = CurrentYear() - window;
    int result = year + base / 100 * 100;
    if (window > 0 && result < base)
        result += 100;
    return result;
}

TDateOrder GetDateOrder(const QString& format)
{
    // The first of D, E/Y or M in the format decides the order, and E counts as a year letter. A
    // format with none of them gives DMY.
    for (QChar c : format) {
        switch (Upper(c).unicode()) {
        case u'D': return doDMY;
        case u'E':
        case u'Y': return doYMD;
        case u'M': return doMDY;
        default: break;
        }
    }
    return doDMY;
}

bool ScanDate(const QString& text, int& pos, int& year, int& month, int& day,
              const QString& format, const TFormatSettings& fs)
{
    year = month = day = 0;
    // Any pos below 1 starts at the text's first character.
    if (pos < 1)
        pos = 1;
    const TDateOrder order = GetDateOrder(format);
    ScanBlanks(text, pos);
    if (fs.ShortDateFormat.startsWith(u'g')) {
        // An era prefix ("A.D. 2004"): skip to the first digit.
        while (pos - 1 < text.size() && !IsDigit(text.at(pos - 1)))
            ++pos;
    }
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    // At least two numbers joined by the date separator are required.
    if (!(ScanNumber(text, pos, n1, l1) && ScanChar(text, pos, fs.DateSeparator) &&
          ScanNumber(text, pos, n2, l2)))
        return false;
    if (ScanChar(text, pos, fs.DateSeparator) && ScanNumber(text, pos, n3, l3)) {
        switch (order) {
        case doMDY: year = n3; month = n1; day = n2; break;
        case doDMY: year = n3; month = n2; day = n1; break;
        case doYMD: year = n1; month = n2; day = n3; break;
        }
        // The year's own digit count decides expansion, so "04" is expanded but "0004" is taken as
        // year 4.
        const int yearDigits = order == doYMD ? l1 : l3;
        if (yearDigits <= 2)
            year = ExpandYear(year, fs);
        // A trailing separator is allowed and skipped.
        ScanChar(text, pos, fs.DateSeparator);
    } else {
        year = CurrentYear();
        // With only two numbers, DMY reads day then month, while both MDY and YMD read month then
        // day.
        if (order == doDMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    }
    ScanBlanks(text, pos);
    if (fs.ShortDateFormat.contains(QStringLiteral("ddd"), Qt::CaseInsensitive)) {
        // A weekday name or time marks after the date.
        while (pos - 1 < text.size() && (text.at(pos - 1).isLetter() || text.at(pos - 1) == u'.'))
            ++pos;
        ScanBlanks(text, pos);
    }
    // The whole text must be consumed, which means pos has moved past the last character.
    return ValidDate(year, month, day) && pos > text.size();
}

bool ScanDate(const QString& text, int& pos, int& year, int& month, int& day)
{
    return ScanDate(text, pos, year, month, day, FormatSettings().ShortDateFormat, FormatSettings());
}

int MonthFromName(const QString& text, int len, const TFormatSettings& fs)
{
    // A len below 1 or longer than the text gives 0, and only the first 12 names are searched.
    if (len < 1 || text.size() < len)
        return 0;
    const QString wanted = text.left(len);
    for (int i = 0; i < fs.LongMonthNames.size() && i < 12; ++i) {
        const QString& name = fs.LongMonthNames.at(i);
        // The first match in calendar order wins, so a prefix shared by two names yields the
        // earlier month.
        if (name.size() >= len && QString::compare(name.left(len), wanted, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

bool TryStrToDateFmt(const QString& format, const QString& text, TDateTime& out,
                     const TFormatSettings& fs)
{
    int y = 0, m = 0, d = 0;
    // Column parsing runs first and the free scan only when it fails. Either result still has to
    // pass TryEncodeDate.
    bool ok = ParseByFormat(format, text, y, m, d, fs);
    if (!ok) {
        int pos = 1;
        ok = ScanDate(text, pos, y, m, d, format, fs);
    }
    if (ok)
        ok = ::TryEncodeDate(y, m, d, out);
    return ok;
}

TDateTime StrToDateFmt(const QString& format, const QString& text, const TFormatSettings& fs)
{
    TDateTime result = NullDate;
    if (!TryStrToDateFmt(format, text, result, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return result;
}

TDateTime StrToDateFmtDef(const QString& format, const QString& text, TDateTime def,
                          const TFormatSettings& fs)
{
    TDateTime result = NullDate;
    return TryStrToDateFmt(format, text, result, fs) ? result : def;
}

bool FormatHasFourDigitYear(const TFormatSettings& fs)
{
    // Upper-casing makes "yyyy" and "YYYY" count alike.
    return fs.ShortDateFormat.toUpper().contains(QStringLiteral("YYYY"));
}

bool FourDigitYear()
{
    // The settings are pinned for the whole run, so the answer never changes.
    return FormatHasFourDigitYear(FormatSettings());
}

QString DefDateFormat(bool fourDigitYear, const TFormatSettings& fs)
{
    const QString y = fourDigitYear ? QStringLiteral("YYYY") : QStringLiteral("YY");
    const QString sep(fs.DateSeparator);
    // Only the order is taken from the short date format; the separator comes from DateSeparator.
    switch (GetDateOrder(fs.ShortDateFormat)) {
    case doMDY: return QStringLiteral("MM") + sep + QStringLiteral("DD") + sep + y;
    case doYMD: return y + sep + QStringLiteral("MM") + sep + QStringLiteral("DD");
    case doDMY: break;
    }
    return QStringLiteral("DD") + sep + QStringLiteral("MM") + sep + y;
}

QString DefDateMask(QChar blanksChar, bool fourDigitYear, const TFormatSettings& fs)
{
    QString mask;
    // The mask always uses "/" whatever the settings' separator, and the two-digit form has one
    // layout for every date order.
    if (!fourDigitYear)
        mask = QStringLiteral("!99/99/99;1;");
    else if (GetDateOrder(fs.ShortDateFormat) == doYMD)
        mask = QStringLiteral("!9999/99/99;1;");
    else
        mask = QStringLiteral("!99/99/9999;1;");
    return mask + blanksChar;
}

} // namespace DateUtil
