/*
 * Implements the shared text routines as free functions with no state of their own. The
 * locale-dependent ones read FormatSettings on each call for the separators and the short date
 * format. The row filter is layered: MatchFilter splits the condition at join characters, and
 * MatchPart picks a comparison or a wildcard match for each part. CompareOperand tries
 * TextToNumber, which is NumberKind followed by CleanNumber and TryCleanToFloat, then
 * DateFromLocale, then plain text order. The two drawing routines only paint onto the painter they
 * are given.
 */
#include "grid/ExtUtil.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>

namespace ExtUtil {

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Digits only, at least one.
bool AllDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!IsDigit(c))
            return false;
    return true;
}

} // namespace

// ---- classification ----------------------------------------------------------

TTextKind TextKind(const QString& s, bool allowMarkup)
{
    // Texts of one character or none are plain, so a lone "=" is not a formula.
    if (s.size() <= 1)
        return tkPlain;
    if (s.startsWith(u'='))
        return tkFormula;
    // Rich text is tested before markup, so a rich text containing "</" is still classed as rich.
    if (s.startsWith(QLatin1String("{\\")))
        return tkRichText;
    if (allowMarkup && (s.contains(QLatin1String("</")) || s.contains(QLatin1String("<B")) ||
                        s.contains(QLatin1String("<I"))))
        return tkMarkup;
    return tkPlain;
}

TNumberKind NumberKind(const QString& s)
{
    if (s.isEmpty())
        return nkNone;
    const QChar dec = FormatSettings().DecimalSeparator;
    const QChar tho = FormatSettings().ThousandSeparator;
    // Only one leading "-" is skipped. A lone "-" leaves an empty rest that AllDigits refuses, and
    // the loop then finds no digit, so the result is nkNone.
    const int start = s.startsWith(u'-') ? 1 : 0;
    if (AllDigits(QStringView(s).mid(start)))
        return nkInteger;

    bool digit = false;
    int decimalAt = -1;
    int lastThousands = -1;
    // Example with "," for thousands and "." for decimals: "1,234.5" gives nkFloat. In "1,23,456"
    // the second mark at index 4 is only 2 characters after the first at index 1, so the result is
    // nkNone.
    for (int i = start; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (IsDigit(c)) {
            digit = true;
        } else if (c == dec) {
            if (decimalAt >= 0)
                return nkNone;
            decimalAt = i;
        } else if (c == tho) {
            // A group mark needs a digit on both sides, stands before the
            // decimal part and leaves three characters to the previous one.
            if (decimalAt >= 0 || i == start || !IsDigit(s.at(i - 1)) || i + 1 >= s.size() ||
                !IsDigit(s.at(i + 1)))
                return nkNone;
            if (lastThousands >= 0 && i - lastThousands - 1 < 3)
                return nkNone;
            lastThousands = i;
        } else {
            return nkNone; // a second "-", a "-" inside, or any other character
        }
    }
    // A text of separators only, such as ".", holds no digit and is refused.
    return digit ? nkFloat : nkNone;
}

bool IsURL(const QString& s)
{
    return s.contains(QLatin1String("://")) || s.contains(QLatin1String("mailto:"));
}

QString StripURLProtocol(const QString& s)
{
    int i = s.indexOf(QLatin1String("://"));
    if (i >= 0)
        return s.mid(i + 3);
    i = s.indexOf(QLatin1String("mailto:"));
    if (i >= 0)
        return s.mid(i + 7);
    return s;
}

bool CellReference(const QString& s, int& row, int& col)
{
    // The first "C" after the "R" splits row from column, and "R1C" is too short to pass.
    if (s.size() < 4 || s.at(0).toUpper() != u'R')
        return false;
    int c = -1;
    for (int i = 1; i < s.size(); ++i)
        if (s.at(i).toUpper() == u'C') {
            c = i;
            break;
        }
    if (c < 0)
        return false;
    const QString r = s.mid(1, c - 1);
    const QString k = s.mid(c + 1);
    // At most nine digits keeps toInt inside int's range. An empty part, as in "RC5", fails
    // AllDigits.
    if (!AllDigits(r) || !AllDigits(k) || r.size() > 9 || k.size() > 9)
        return false;
    row = r.toInt();
    col = k.toInt();
    return true;
}

// ---- numbers and dates -------------------------------------------------------

QString CleanNumber(const QString& s)
{
    const QChar dec = FormatSettings().DecimalSeparator;
    const QChar tho = FormatSettings().ThousandSeparator;
    QString t = Trim(s);
    bool negative = false;
    // Example: "(12.5)" is marked negative and continues as "12.5".
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    // Leading characters that cannot start a number are skipped: with "," for thousands,
    // "$1,234.50" becomes "1234.50".
    int i = 0;
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (IsDigit(c) || c == u'-' || c == u'.' || c == dec)
            break;
        ++i;
    }
    QString out;
    out.reserve(t.size() - i + 1);
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == tho)
            continue;
        if (c == dec)
            out += u'.';
        else if (IsDigit(c) || c == u'-' || c == u'.')
            out += c;
        else
            break;
    }
    // The sign is added only if it is not already there, so "(-5)" stays "-5".
    if (negative && !out.isEmpty() && !out.startsWith(u'-'))
        out.prepend(u'-');
    return out;
}

bool TryCleanToFloat(const QString& cleaned, double& out)
{
    // The shape is checked before converting: an optional leading "-", digits, and at most one
    // ".". A second "." or any other character refuses the text.
    int i = cleaned.startsWith(u'-') ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; i < cleaned.size(); ++i) {
        const QChar c = cleaned.at(i);
        if (IsDigit(c))
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double v = cleaned.toDouble(&ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

bool TextToNumber(const QString& s, double& out)
{
    // NumberKind runs first, so a text such as "12abc" is refused even though CleanNumber alone
    // would cut it down to "12".
    if (NumberKind(s) == nkNone)
        return false;
    return TryCleanToFloat(CleanNumber(s), out);
}

namespace {

bool MakeDate(int y, int m, int d, TDateTime& out)
{
    // Only the plain ranges are checked here; TryEncodeDate decides whether the day exists in that
    // month.
    if (d < 1 || d > 31 || m < 1 || m > 12)
        return false;
    return TryEncodeDate(y, m, d, out);
}

TDateTime FixedOrderDate(const QString& s, bool dayFirst)
{
    QChar sep;
    // The separators are tried in the order "/", ".", "-". In "01.02-2020" the "." wins, the split
    // gives two parts, and the result is 0.
    for (QChar c : {QChar(u'/'), QChar(u'.'), QChar(u'-')})
        if (s.contains(c)) {
            sep = c;
            break;
        }
    if (sep.isNull())
        return 0;
    const QStringList parts = Trim(s).split(sep);
    if (parts.size() != 3)
        return 0;
    for (const QString& p : parts)
        if (!AllDigits(p) || p.size() > 4)
            return 0;
    const int a = parts[0].toInt();
    const int b = parts[1].toInt();
    int y = parts[2].toInt();
    // Example: a year of "24" gives 2024 and "26" gives 1926, while a year of three or four digits
    // is used as written.
    if (parts[2].size() <= 2)
        y += y <= 25 ? 2000 : 1900;
    TDateTime dt = 0;
    // Example: "05/03/2024" read day first is 5 March, and read month first is 3 May.
    if (!MakeDate(y, dayFirst ? b : a, dayFirst ? a : b, dt))
        return 0;
    return dt;
}

} // namespace

bool DateFromLocale(const QString& s, TDateTime& date)
{
    // Upper-casing lets "dd/MM/yyyy" and "d/m/y" both be found. Sorting the first positions of D,
    // M and Y gives the field order: "MM/dd/yyyy" gives M, D, Y.
    const QString fmt = FormatSettings().ShortDateFormat.toUpper();
    struct Field { int at; char which; };
    std::array<Field, 3> order{{{static_cast<int>(fmt.indexOf(u'D')), 'D'},
                                {static_cast<int>(fmt.indexOf(u'M')), 'M'},
                                {static_cast<int>(fmt.indexOf(u'Y')), 'Y'}}};
    for (const Field& f : order)
        if (f.at < 0)
            return false;
    std::sort(order.begin(), order.end(), [](const Field& a, const Field& b) { return a.at < b.at; });

    // The text is split at the date separator exactly and nothing is trimmed, so a blank next to a
    // part makes that part fail AllDigits.
    const QStringList parts = s.split(FormatSettings().DateSeparator);
    if (parts.size() != 3)
        return false;
    int d = 0, m = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        if (!AllDigits(parts[i]) || parts[i].size() > 4)
            return false;
        const int v = parts[i].toInt();
        switch (order[i].which) {
        case 'D': d = v; break;
        case 'M': m = v; break;
        default:
            y = parts[i].size() <= 2 ? ExpandTwoDigitYear(v) : v;
            break;
        }
    }
    TDateTime dt = 0;
    if (!MakeDate(y, m, d, dt))
        return false;
    date = dt;
    return true;
}

TDateTime DayFirstDate(const QString& s) { return FixedOrderDate(s, true); }
TDateTime MonthFirstDate(const QString& s) { return FixedOrderDate(s, false); }

TDateTime StepDate(TDateTime date, int years, int months, int days, TDateTime time)
{
    // The time is added only when no step is given; a date that is stepped keeps no added time.
    if (years == 0 && months == 0 && days == 0)
        return date + time;
    TDateTime r = date;
    // Years are folded into months: 1 year and 2 months give IncMonth by 14.
    if (years != 0 || months != 0)
        r = IncMonth(r, years * 12 + months);
    return r + days;
}

// ---- texts for exchange ------------------------------------------------------

QString CSVQuotes(const QString& s)
{
    QString t = s;
    // Only CR LF pairs become LF; a lone CR is kept.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return u'"' + t + u'"';
}

QString LFToCRLF(const QString& s)
{
    // A text with no LF is returned as it is, without building a copy.
    if (!s.contains(u'\n'))
        return s;
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        if (c == u'\n')
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

QString TildeToCRLF(const QString& s)
{
    QString t = s;
    return t.replace(u'~', QLatin1String("\r\n"));
}

QString BackslashNToCR(const QString& s)
{
    QString t = s;
    return t.replace(QLatin1String("\\n"), QLatin1String("\r"));
}

QString CollapseChar(const QString& s, QChar c)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s)
        if (!(ch == c && !out.isEmpty() && out.back() == c))
            out += ch;
    return out;
}

int SingleCharPos(const QString& s, QChar c, int& count)
{
    count = 0;
    int first = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) != c)
            continue;
        // A doubled pair is skipped as one unit. Example with "'": in "a''b'c" the pair at 1 and 2
        // is passed over and the single one at 4 is returned, with count 1.
        if (i + 1 < s.size() && s.at(i + 1) == c) {
            ++i; // a doubled character stands for itself
            continue;
        }
        if (first < 0)
            first = i;
        ++count;
    }
    return first;
}

QString FirstLine(const QString& s, QString& rest, bool keepRest)
{
    // Only a CR splits the text; a lone LF stays inside the first line.
    const int cr = s.indexOf(u'\r');
    if (cr < 0) {
        rest.clear();
        return s;
    }
    QString after = s.mid(cr + 1);
    if (after.startsWith(u'\n'))
        after.remove(0, 1);
    rest = keepRest ? after : QString();
    return s.left(cr);
}

int LineCount(const QString& s, bool multiLine)
{
    // Each CR adds one line, so "a\r\nb" has 2 lines. When multiLine is not set, the answer is 1
    // whatever the text holds.
    return multiLine ? 1 + static_cast<int>(s.count(u'\r')) : 1;
}

QString OemToAnsi(const QString& s)
{
    QByteArray bytes;
    bytes.reserve(s.size());
    for (QChar c : s) {
        // A character above 255 cannot be one byte of the code page, so the text comes back
        // unchanged. An unavailable decoder or a decoding error below also returns it unchanged.
        if (c.unicode() > 255)
            return s; // not a text of single bytes: nothing to convert
        bytes += static_cast<char>(c.unicode());
    }
    QStringDecoder dec("IBM 850");
    if (!dec.isValid())
        return s;
    QString out = dec.decode(bytes);
    if (dec.hasError())
        return s;
    return out;
}

QString FillText(const QString& s, QChar c) { return QString(s.size(), c); }

QString ProperCase(const QString& s)
{
    auto separator = [](QChar c) {
        return c == u' ' || c == u'\'' || c == u',' || c == u'-' || c == u'.';
    };
    QString out = s;
    bool wordStart = true;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A space, apostrophe, comma, hyphen or full stop starts a new word.
        if (separator(c)) {
            wordStart = true;
            continue;
        }
        if (wordStart)
            out[i] = c.toUpper();
        else if (c >= u'A' && c <= u'Z')
            out[i] = c.toLower();
        wordStart = false;
    }
    // Example: "mcdonald" becomes "Mcdonald" in the first pass, then "McDonald" here. The test i +
    // 2 < size makes sure a character follows the "Mc".
    for (int i = 0; i + 2 < out.size(); ++i)
        if ((i == 0 || out.at(i - 1) == u' ') && out.mid(i, 2) == QLatin1String("Mc"))
            out[i + 2] = out.at(i + 2).toUpper();
    // The test is made on an upper-case copy: "henry ii" becomes "Henry Ii" in the first pass and
    // ends as "Henry II".
    const QString up = out.toUpper();
    if (up.endsWith(QLatin1String(" II"))) {
        out[out.size() - 1] = u'I';
        out[out.size() - 2] = u'I';
    } else if (up.endsWith(QLatin1String(" I"))) {
        out[out.size() - 1] = u'I';
    }
    return out;
}

// ---- small routines ----------------------------------------------------------

int PosCaseless(const QString& sub, const QString& s)
{
    if (sub.isEmpty())
        return 0;
    // indexOf gives -1 when the text is absent, and adding 1 turns that into 0 and any hit into a
    // 1-based position.
    return static_cast<int>(s.indexOf(sub, 0, Qt::CaseInsensitive)) + 1;
}

bool PtInRect(const QRect& r, const QPoint& p)
{
    // QRect's right() and bottom() are the last pixels inside it, so the inclusive tests cover
    // exactly the rectangle.
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

int FirstCharInSet(const QString& s, const QString& set)
{
    for (int i = 0; i < s.size(); ++i)
        if (set.contains(s.at(i)))
            return i;
    return -1;
}

// ---- filter matching ---------------------------------------------------------

bool MatchWildcard(const QString& pattern, const QString& value)
{
    // Greedy walk that remembers only the last "*": on a mismatch the last
    // star swallows one more character. Never revisits earlier stars, so the
    // work is bounded by pattern length times value length.
    int p = 0, v = 0;
    int star = -1, mark = 0;
    const int pn = pattern.size();
    const int vn = value.size();
    while (v < vn) {
        if (p < pn && pattern.at(p) == u'*') {
            star = p++;
            mark = v;
        } else if (p < pn && (pattern.at(p) == u'?' || pattern.at(p) == value.at(v))) {
            ++p;
            ++v;
        } else if (star >= 0) {
            p = star + 1;
            // Example: pattern "a*c" against "abbc": the "*" first takes nothing, "c" fails
            // against "b", so the star takes one more character and the match restarts at the next
            // position, until "c" meets "c".
            v = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest, so "ab*" matches "ab".
    while (p < pn && pattern.at(p) == u'*')
        ++p;
    return p == pn;
}

namespace {

bool IsJoin(QChar c) { return c == u'&' || c == u';' || c == u'^'; }

QString Operand(const QString& part, int from)
{
    int i = from;
    // Blanks and "!" after the operator are skipped, and the operand ends at a blank, "&", "|",
    // "<" or ">". Example: in ">=10 <20" the operand after ">=" is "10".
    while (i < part.size() && (IsBlank(part.at(i)) || part.at(i) == u'!'))
        ++i;
    int j = i;
    while (j < part.size()) {
        const QChar c = part.at(j);
        if (IsBlank(c) || c == u'&' || c == u'|' || c == u'<' || c == u'>')
            break;
        ++j;
    }
    return part.mid(i, j - i);
}

// <0, 0, >0 as value stands before, equal to or after the operand.
int CompareOperand(const QString& value, const QString& operand)
{
    double a = 0, b = 0;
    if (TextToNumber(value, a) && TextToNumber(operand, b))
        return a < b ? -1 : (a > b ? 1 : 0);
    TDateTime da = 0, db = 0;
    if (DateFromLocale(value, da) && DateFromLocale(operand, db))
        return da < db ? -1 : (da > db ? 1 : 0);
    // Only the first 255 characters of each text are compared.
    return QString::compare(value.left(255), operand.left(255), Qt::CaseSensitive);
}

bool MatchPart(QString part, QString value, bool caseSensitive)
{
    // Both texts are upper-cased, so ignoring case applies to comparisons and wildcards alike.
    if (!caseSensitive) {
        part = part.toUpper();
        value = value.toUpper();
    }
    const bool negate = part.contains(u'!');
    const int gt = static_cast<int>(part.indexOf(u'>'));
    const int lt = static_cast<int>(part.indexOf(u'<'));
    // When both bounds are present they must both hold: ">5<10" accepts 7 and refuses 12.
    if (gt >= 0 || lt >= 0) {
        bool ok = true;
        if (gt >= 0) {
            const bool orEqual = gt + 1 < part.size() && part.at(gt + 1) == u'=';
            const int c = CompareOperand(value, Operand(part, gt + (orEqual ? 2 : 1)));
            ok = ok && (orEqual ? c >= 0 : c > 0);
        }
        if (lt >= 0) {
            const bool orEqual = lt + 1 < part.size() && part.at(lt + 1) == u'=';
            const int c = CompareOperand(value, Operand(part, lt + (orEqual ? 2 : 1)));
            ok = ok && (orEqual ? c <= 0 : c < 0);
        }
        return negate ? !ok : ok;
    }
    QString pattern = part;
    // Every "!" is removed from the pattern before matching, and the result is inverted.
    pattern.remove(u'!');
    const bool m = MatchWildcard(pattern, value);
    return negate ? !m : m;
}

} // namespace

bool MatchFilter(const QString& condition, const QString& value, bool caseSensitive)
{
    const QString cond = Trim(condition);
    // Blanks next to a join character belong to nothing.
    QString clean;
    clean.reserve(cond.size());
    for (int i = 0; i < cond.size(); ++i) {
        const QChar c = cond.at(i);
        if (IsBlank(c)) {
            int j = i;
            while (j < cond.size() && IsBlank(cond.at(j)))
                ++j;
            const bool beforeJoin = j < cond.size() && IsJoin(cond.at(j));
            const bool afterJoin = !clean.isEmpty() && IsJoin(clean.back());
            if (!beforeJoin && !afterJoin)
                clean += cond.mid(i, j - i);
            i = j - 1;
            continue;
        }
        clean += c;
    }

    // An empty condition gives a single empty part, which as a wildcard pattern matches only an
    // empty value.
    bool result = false;
    QChar join; // null before the first part
    int start = 0;
    // The loop runs to size inclusive, so the last part is evaluated when the end is reached.
    for (int i = 0; i <= clean.size(); ++i) {
        if (i < clean.size() && !IsJoin(clean.at(i)))
            continue;
        const bool r = MatchPart(clean.mid(start, i - start), value, caseSensitive);
        // The parts are combined strictly left to right: "a&b;c" means (a and b) or c, and "a;b&c"
        // means (a or b) and c.
        if (join.isNull())
            result = r;
        else if (join == u'&')
            result = result && r;
        else
            result = result || r;
        if (i < clean.size())
            join = clean.at(i);
        start = i + 1;
    }
    return result;
}

// ---- drawing -----------------------------------------------------------------

void DrawTransparentBitmap(QPainter& p, const QPixmap& bmp, const QRect& r, const QColor& background)
{
    if (bmp.isNull())
        return;
    QPixmap pix = bmp;
    // The mask leaves out every pixel of exactly the background colour, and a copy is masked, so
    // bmp itself keeps no mask.
    pix.setMask(pix.createMaskFromColor(background, Qt::MaskInColor));
    p.drawPixmap(r, pix);
}

void DrawErrorUnderline(QPainter& p, const QRect& r, const QFont& font, const QString& text, int from, int len)
{
    if (from < 0 || len <= 0 || from >= text.size())
        return;
    const QFontMetrics fm(font);
    // The start is the 2-pixel margin plus the width of the text before the marked characters.
    const int x0 = r.left() + 2 + fm.horizontalAdvance(text.left(from));
    const int x1 = x0 + fm.horizontalAdvance(text.mid(from, len));
    // y is one pixel below the baseline of a text whose top lies 2 pixels inside r.
    const int y = r.top() + 2 + fm.ascent() + 1;
    QPolygon zig;
    bool down = false;
    // Points are placed every 2 pixels, alternating between y and y + 2. Example: a run from x0 to
    // x0 + 6 gives 4 points.
    for (int x = x0; x <= x1; x += 2, down = !down)
        zig << QPoint(x, down ? y + 2 : y);
    p.save();
    p.setPen(QColor(255, 0, 0));
    p.drawPolyline(zig);
    p.restore();
}

} // namespace ExtUtil
