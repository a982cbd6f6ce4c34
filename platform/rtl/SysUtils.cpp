/*
 * Implements the old runtime's text conversions over the pinned pt-BR settings: integer, float,
 * date and time parsing and printing, the FormatFloat picture language, the printf-like Format,
 * and string comparison helpers. Floats go through ToDecimal, which takes correctly rounded
 * significant digits from std::to_chars, and then through ScaledDigits, which rounds half away
 * from zero on those decimal digits. FormatFloat splits a picture into sections, tokenizes the
 * chosen one, measures it with Analyse and renders it with FormatSection. Date work builds on
 * DateTime's encoders and the settings' separators and names, and only the two-digit-year and
 * yearless-date rules read the clock.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Codec.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// ---- shared helpers ----------------------------------------------------------

bool IsBlank(QChar c)
{
    // Every code unit up to the space counts as blank, including tab, newline and NUL.
    return c.unicode() <= u' ';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// -1 tells ParseInteger that the character is not hexadecimal.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Only A-Z change; accented letters stay as they are.
char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Replaces every "%s" in the text; this is not printf formatting.
QString Quoted(const QString& fmt, const QString& s)
{
    return QString(fmt).replace(QStringLiteral("%s"), s);
}

[[noreturn]] void ThrowConvert(const char* fmt, const QString& s)
{
    throw EConvertError(Quoted(QString::fromLatin1(fmt), s));
}

// digits is a minimum width and never truncates: (255, 4) gives "00FF".
QString HexText(quint64 v, int digits)
{
    QString r = QString::number(v, 16).toUpper();
    if (r.size() < digits)
        r.prepend(QString(digits - r.size(), u'0'));
    return r;
}

// ---- decimal representation of doubles ---------------------------------------

// A non-negative finite value as significant digits d1 d2 ... dn and the power of
// ten of d1 (value = d1.d2...dn x 10^exp). Rounded to `sig` digits.
struct Decimal {
    // Digits only, with no sign or point; trailing zeros up to the requested count are kept.
    std::string digits;
    int exp = 0;
};

Decimal ToDecimal(double a, int sig = 15)
{
    // 17 significant digits are enough to tell any two doubles apart.
    sig = std::clamp(sig, 1, 17);
    char buf[64];
    // sig - 1 fraction digits in scientific form give sig significant digits: 1234.5 gives
    // "1.23450000000000e+03", which is digits "123450000000000" and exp 3.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(a), std::chars_format::scientific, sig - 1);
    Decimal d;
    const char* p = buf;
    // Skips the '.' and keeps only the digits.
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    if (p < res.ptr) {
        ++p;
        int e = 0;
        // from_chars does not accept a leading '+', so it is stepped over.
        std::from_chars(*p == '+' ? p + 1 : p, res.ptr, e);
        d.exp = e;
    }
    // Zero gets exponent 0 whatever was printed, so callers can treat it uniformly.
    if (d.digits.find_first_not_of('0') == std::string::npos)
        d.exp = 0;
    return d;
}

// The value times 10^decimals as an integer digit string without leading zeros
// (empty for zero), rounding half away from zero on the significant digits.
std::string ScaledDigits(const Decimal& d, int decimals)
{
    // The number of digits kept before the cut. 0.005 with 2 decimals gives keep 0 and an empty n;
    // its first digit '5' rounds up to "1", which is 0.01. 0.0005 gives keep -1, which is zero.
    const long keep = long(d.exp) + 1 + decimals;
    if (keep < 0)
        return {};
    std::string n;
    bool up = false;
    if (keep < long(d.digits.size())) {
        n = d.digits.substr(0, size_t(keep));
        up = d.digits[size_t(keep)] >= '5';
    } else {
        // Pads with zeros when more decimals are asked for than there are significant digits.
        n = d.digits + std::string(size_t(keep) - d.digits.size(), '0');
    }
    if (up) {
        long i = long(n.size()) - 1;
        // Carries through the nines: "999" rounded up becomes "1000".
        while (i >= 0 && n[size_t(i)] == '9')
            n[size_t(i--)] = '0';
        if (i < 0)
            n.insert(n.begin(), '1');
        else
            ++n[size_t(i)];
    }
    // Leading zeros are stripped so that an empty string means zero.
    const size_t first = n.find_first_not_of('0');
    return first == std::string::npos ? std::string() : n.substr(first);
}

// Integer digits (empty for zero) and exactly `decimals` fraction digits.
void FixedParts(double a, int decimals, QString& intPart, QString& fracPart)
{
    decimals = std::clamp(decimals, 0, 400);
    const std::string n = ScaledDigits(ToDecimal(a), decimals);
    // The value is below 1: 0.05 with 2 decimals gives n "5", an empty integer part and fraction
    // "05".
    if (long(n.size()) <= decimals) {
        intPart.clear();
        fracPart = QString(decimals - int(n.size()), u'0') + QString::fromLatin1(n.data(), qsizetype(n.size()));
    } else {
        // n "12345" with 2 decimals splits into "123" and "45".
        const size_t split = n.size() - size_t(decimals);
        intPart = QString::fromLatin1(n.data(), qsizetype(split));
        fracPart = QString::fromLatin1(n.data() + split, qsizetype(decimals));
    }
}

// Puts a separator before each group of three digits counted from the right: "1234567" becomes
// "1.234.567".
QString Grouped(const QString& digits)
{
    const QChar sep = FormatSettings().ThousandSeparator;
    QString r;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        r += digits.at(i);
        const qsizetype rest = n - 1 - i;
        if (rest > 0 && rest % 3 == 0)
            r += sep;
    }
    return r;
}

// Fixed notation of |a| with the pinned separators.
QString FixedText(double a, int decimals, bool grouping)
{
    QString ip, fp;
    FixedParts(a, decimals, ip, fp);
    // FixedParts leaves the integer part empty below 1, and the text needs a "0" there.
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    QString r = grouping ? Grouped(ip) : ip;
    // With 0 decimals no separator is written.
    if (!fp.isEmpty())
        r += FormatSettings().DecimalSeparator + fp;
    return r;
}

// True when the value rounds to zero at that many decimals (0.004 with 2 decimals), so callers can
// avoid writing "-0,00".
bool FixedIsZero(double a, int decimals)
{
    return ScaledDigits(ToDecimal(a), std::clamp(decimals, 0, 400)).empty();
}

QString NonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString GeneralText(double v, int precision)
{
    if (!std::isfinite(v))
        return NonFinite(v);
    // Must come first: trimming the all-zero digits of zero would leave nothing for digits.at(0)
    // below.
    if (v == 0)
        return QStringLiteral("0");
    precision = std::clamp(precision, 1, 17);
    Decimal d = ToDecimal(v, precision);
    // Trailing zeros are dropped, so 1.5 prints as "1,5".
    const size_t last = d.digits.find_last_not_of('0');
    d.digits.resize(last + 1);
    const QChar dec = FormatSettings().DecimalSeparator;
    QString r = v < 0 ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
    // Switches to exponent form at 10^precision or below 10^-5: 0.00001 prints "0,00001", 0.000001
    // prints "1E-6", and 1e15 at precision 15 prints "1E15".
    if (d.exp >= precision || d.exp < -5) {
        r += digits.at(0);
        if (digits.size() > 1)
            r += dec + digits.mid(1);
        r += u'E';
        if (d.exp < 0)
            r += u'-';
        r += QString::number(std::abs(d.exp));
    } else if (d.exp >= 0) {
        // 123.45 (exp 2) splits after 3 digits into "123,45"; 1200 (digits "12") is padded to
        // "1200".
        const int intLen = d.exp + 1;
        if (digits.size() <= intLen) {
            r += digits + QString(intLen - digits.size(), u'0');
        } else {
            r += digits.left(intLen) + dec + digits.mid(intLen);
        }
    } else {
        r += u'0';
        r += dec;
        // Zeros between the point and the first significant digit: 0.012 (exp -2) gives "0,012".
        r += QString(-d.exp - 1, u'0') + digits;
    }
    return r;
}

// ---- FormatFloat sections ----------------------------------------------------

struct Tok {
    enum Type { Lit, Zero, Hash, Point, Comma, Exp } type;
    QString text;       // Lit: the text; Exp: the letter
    bool plus = false;  // Exp: always show the sign
    int expDigits = 0;  // Exp: minimum exponent digits
};

// A ';' inside quotes does not split. The quote characters stay in the section for Tokenize to
// handle.
QStringList SplitSections(const QString& fmt)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    return sections;
}

std::vector<Tok> Tokenize(const QString& s)
{
    std::vector<Tok> toks;
    bool seenPoint = false;
    // Merges neighbouring literal characters into one token.
    auto lit = [&toks](const QString& t) {
        if (!toks.empty() && toks.back().type == Tok::Lit)
            toks.back().text += t;
        else
            toks.push_back(Tok{Tok::Lit, t});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the section as literal text.
            const qsizetype end = s.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            lit(s.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0') {
            toks.push_back(Tok{Tok::Zero, {}});
        } else if (c == u'#') {
            toks.push_back(Tok{Tok::Hash, {}});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            toks.push_back(Tok{Tok::Point, {}});
        } else if (c == u',') {
            toks.push_back(Tok{Tok::Comma, {}});
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            Tok t{Tok::Exp, QString(c)};
            t.plus = s.at(i + 1) == u'+';
            i += 2;
            while (i < s.size() && s.at(i) == u'0') {
                ++t.expDigits;
                ++i;
            }
            // Steps back so that the loop's ++i lands on the first character after the exponent.
            --i;
            toks.push_back(t);
        } else {
            lit(QString(c));
        }
    }
    return toks;
}

// What a section needs, measured by Analyse. "#,##0.00#" gives 4 integer placeholders, 1 integer
// zero, minInt 1, maxDec 3, minDec 2 and grouping.
struct SectionShape {
    int intPlaceholders = 0;
    int minInt = 0;
    int intZeros = 0;
    int maxDec = 0;
    int minDec = 0;
    bool grouping = false;
    bool scientific = false;
};

SectionShape Analyse(const std::vector<Tok>& toks)
{
    SectionShape sh;
    bool inFrac = false;
    bool seenZero = false;
    for (const Tok& t : toks) {
        // Placeholders after the exponent do not shape the mantissa.
        if (t.type == Tok::Exp) {
            sh.scientific = true;
            break;
        }
        switch (t.type) {
        case Tok::Point:
            inFrac = true;
            break;
        case Tok::Comma:
            if (!inFrac)
                sh.grouping = true;
            break;
        case Tok::Zero:
        case Tok::Hash:
            if (inFrac) {
                ++sh.maxDec;
                if (t.type == Tok::Zero)
                    sh.minDec = sh.maxDec;
            } else {
                ++sh.intPlaceholders;
                if (t.type == Tok::Zero) {
                    seenZero = true;
                    ++sh.intZeros;
                }
                if (seenZero)
                    ++sh.minInt;
            }
            break;
        default:
            break;
        }
    }
    return sh;
}

// Whether |a| shows as zero in this section.
bool SectionRoundsToZero(const QString& section, double a)
{
    // A scientific section shows zero only for an exact zero.
    const SectionShape sh = Analyse(Tokenize(section));
    if (sh.scientific)
        return a == 0;
    return FixedIsZero(a, sh.maxDec);
}

QString FormatSection(const QString& section, double a)
{
    const std::vector<Tok> toks = Tokenize(section);
    const SectionShape sh = Analyse(toks);
    const TFormatSettings& fs = FormatSettings();

    QString intDigits, fracDigits;
    int exponent = 0;
    if (sh.scientific) {
        // Digits before the point in scientific form, at least one: "00.0E+0" keeps two.
        const int intLen = std::max(1, sh.intZeros);
        if (a != 0) {
            const Decimal d = ToDecimal(a);
            // The digits are re-read as if the exponent were intLen - 1, which turns them into
            // intLen integer digits plus maxDec decimals. 12345 with "0.00E+00" gives n "123" and
            // exponent 4, so "1,23E+04".
            std::string n = ScaledDigits(Decimal{d.digits, intLen - 1}, sh.maxDec);
            exponent = d.exp - (intLen - 1);
            // 9.999 with "0.00E+0" rounds to "1000"; dropping a digit and raising the exponent
            // gives "1,00E+1".
            if (int(n.size()) > intLen + sh.maxDec) { // rounding carried into a new digit
                n.pop_back();
                ++exponent;
            }
            intDigits = QString::fromLatin1(n.data(), intLen);
            fracDigits = QString::fromLatin1(n.data() + intLen, qsizetype(n.size()) - intLen);
        } else {
            intDigits = QString(intLen, u'0');
            fracDigits = QString(sh.maxDec, u'0');
        }
    } else {
        // Leading '0' placeholders pad the integer digits: 0.5 with "0.0" gives "0,5", while "#.0"
        // gives ",5".
        FixedParts(a, sh.maxDec, intDigits, fracDigits);
        if (intDigits.size() < sh.minInt)
            intDigits.prepend(QString(sh.minInt - intDigits.size(), u'0'));
    }
    // Optional '#' decimals lose their trailing zeros, down to minDec: 1.5 with "0.00#" gives
    // "1,50".
    while (fracDigits.size() > sh.minDec && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);

    const bool grouping = sh.grouping && !sh.scientific;
    const qsizetype n = intDigits.size();
    // The surplus of integer digits over placeholders. With 12345 and "00" the first placeholder
    // writes "1234" and the second "5". A negative offset leaves the leading placeholders empty.
    const qsizetype offset = n - sh.intPlaceholders;
    QString out;
    auto emitDigits = [&](qsizetype from, qsizetype to) { // inclusive range
        for (qsizetype k = std::max<qsizetype>(from, 0); k <= to && k < n; ++k) {
            out += intDigits.at(k);
            const qsizetype rest = n - 1 - k;
            // Separators go by the digit's place from the right, whatever position the commas have
            // in the picture.
            if (grouping && rest > 0 && rest % 3 == 0)
                out += fs.ThousandSeparator;
        }
    };

    bool inFrac = false;
    bool afterExp = false;
    int intIndex = 0;
    int fracIndex = 0;
    bool intEmitted = false;
    for (const Tok& t : toks) {
        switch (t.type) {
        case Tok::Lit:
            out += t.text;
            break;
        case Tok::Comma:
            break;
        case Tok::Zero:
        case Tok::Hash:
            if (afterExp)
                break;
            if (inFrac) {
                if (fracIndex < fracDigits.size())
                    out += fracDigits.at(fracIndex);
                ++fracIndex;
            } else if (sh.scientific) {
                if (!intEmitted)
                    out += intDigits;
                intEmitted = true;
            } else {
                const qsizetype last = intIndex + offset;
                emitDigits(intIndex == 0 ? 0 : last, last);
                intEmitted = true;
                ++intIndex;
            }
            break;
        case Tok::Point:
            if (!intEmitted) {
                // No integer placeholder: the integer digits still show.
                emitDigits(0, n - 1);
                intEmitted = true;
            }
            inFrac = true;
            // With no fraction digits left after trimming there is no separator: 1 with "0.##"
            // gives "1".
            if (!fracDigits.isEmpty())
                out += fs.DecimalSeparator;
            break;
        case Tok::Exp: {
            afterExp = true;
            out += t.text;
            // '-' for a negative exponent; '+' only when the picture has "E+".
            if (exponent < 0)
                out += u'-';
            else if (t.plus)
                out += u'+';
            QString e = QString::number(std::abs(exponent));
            if (e.size() < t.expDigits)
                e.prepend(QString(t.expDigits - e.size(), u'0'));
            out += e;
            break;
        }
        }
    }
    return out;
}

// ---- number parsing ----------------------------------------------------------

bool ParseInteger(const QString& s, bool is32, qint64& out)
{
    qsizetype i = 0;
    const qsizetype len = s.size();
    // Only leading blanks are skipped, so "12 " fails on the trailing space.
    while (i < len && IsBlank(s.at(i)))
        ++i;
    bool neg = false;
    if (i < len && (s.at(i) == u'-' || s.at(i) == u'+')) {
        neg = s.at(i) == u'-';
        ++i;
    }
    bool hex = false;
    // "$" or "0x" after the sign selects hexadecimal.
    if (i < len && s.at(i) == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < len && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    // Rejects text with no digits, such as "", "-" or "$".
    if (i >= len)
        return false;
    quint64 v = 0;
    if (hex) {
        const quint64 limit = is32 ? 0xFFFFFFFFull : ~0ull;
        for (; i < len; ++i) {
            const int h = HexValue(s.at(i));
            // Checks room for one more nibble before shifting, which caps 32-bit text at 8
            // significant hex digits.
            if (h < 0 || v > (limit >> 4))
                return false;
            v = (v << 4) | quint64(h);
        }
        // Hexadecimal text is the bit pattern: $FFFFFFFF is -1.
        const qint64 sv = is32 ? qint64(qint32(quint32(v))) : qint64(v);
        out = neg ? -sv : sv;
        return true;
    }
    // A negative value may have one more unit of magnitude, so "-2147483648" fits in 32 bits.
    const quint64 limit = is32 ? (neg ? 2147483648ull : 2147483647ull)
                               : (neg ? 9223372036854775808ull : 9223372036854775807ull);
    for (; i < len; ++i) {
        const QChar c = s.at(i);
        if (!IsDigit(c))
            return false;
        const quint64 digit = quint64(c.unicode() - u'0');
        // Equivalent to v * 10 + digit <= limit, tested without overflowing.
        if (v > (limit - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    // 0 - v wraps in unsigned arithmetic, so a magnitude of 2^63 becomes the minimum qint64.
    out = neg ? qint64(0 - v) : qint64(v);
    return true;
}

bool ParseFloat(const QString& s, double& out)
{
    // Only the pinned ',' is a decimal point and no grouping is accepted, so "1.5" and "1.000"
    // fail.
    const QString t = Trim(s);
    const QChar dec = FormatSettings().DecimalSeparator;
    std::string buf;
    qsizetype i = 0;
    const qsizetype len = t.size();
    if (i < len && (t.at(i) == u'+' || t.at(i) == u'-')) {
        if (t.at(i) == u'-')
            buf.push_back('-');
        ++i;
    }
    std::string intPart, fracPart;
    while (i < len && IsDigit(t.at(i)))
        intPart.push_back(char(t.at(i++).unicode()));
    if (i < len && t.at(i) == dec) {
        ++i;
        while (i < len && IsDigit(t.at(i)))
            fracPart.push_back(char(t.at(i++).unicode()));
    }
    // At least one digit is needed on either side: ",5" and "5," both parse, "," alone does not.
    if (intPart.empty() && fracPart.empty())
        return false;
    long exp10 = 0;
    std::string expPart;
    if (i < len && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ++i;
        if (i < len && (t.at(i) == u'+' || t.at(i) == u'-'))
            expPart.push_back(char(t.at(i++).unicode()));
        const size_t signLen = expPart.size();
        while (i < len && IsDigit(t.at(i)))
            expPart.push_back(char(t.at(i++).unicode()));
        if (expPart.size() == signLen)
            return false;
        // Only the magnitude matters for telling overflow from underflow.
        const std::string digits = expPart.substr(signLen);
        // Beyond 6 digits the magnitude is capped; it is used only to tell overflow from
        // underflow, and buf keeps the full exponent.
        exp10 = digits.size() > 6 ? 1000000 : std::stol(digits);
        if (!expPart.empty() && expPart[0] == '-')
            exp10 = -exp10;
    }
    if (i != len)
        return false;
    // Rebuilt in the form from_chars reads: "-,5E3" becomes "-0.5e3".
    buf += intPart.empty() ? std::string("0") : intPart;
    if (!fracPart.empty())
        buf += '.' + fracPart;
    if (!expPart.empty())
        buf += 'e' + expPart;
    double v = 0;
    const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    // If the digits before the point plus the exponent are positive the value overflowed and fails
    // ("1E400"); otherwise it underflowed to a signed zero ("1E-400").
    if (res.ec == std::errc::result_out_of_range) {
        const size_t firstSig = intPart.find_first_not_of('0');
        const long magnitude = (firstSig == std::string::npos ? 0 : long(intPart.size() - firstSig)) + exp10;
        if (magnitude > 0)
            return false;
        v = buf[0] == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || res.ptr != buf.data() + buf.size()) {
        return false;
    }
    out = v;
    return true;
}

// ---- date and time parsing ---------------------------------------------------

// The order of day, month and year in the short date format, as 'd','m','y'.
QString DateOrder()
{
    // "dd/mm/yyyy" gives "dmy"; letters missing from the format are appended in d, m, y order.
    QString order;
    for (const QChar c : FormatSettings().ShortDateFormat) {
        const QChar l = QChar(AsciiLower(c.unicode()));
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
    }
    for (const QChar c : {QChar(u'd'), QChar(u'm'), QChar(u'y')}) {
        if (!order.contains(c))
            order += c;
    }
    return order;
}

bool ParseDate(const QString& s, TDateTime& out)
{
    const QStringList parts = s.split(FormatSettings().DateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    QString order = DateOrder();
    // Two parts are the day and month in format order, and the year comes from the clock.
    if (parts.size() == 2)
        order.remove(u'y');
    int d = 0, m = 0, y = 0;
    bool hasYear = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString p = Trim(parts.at(i));
        // Each part is 1 to 4 digits, with blanks around it trimmed.
        if (p.isEmpty() || p.size() > 4)
            return false;
        int v = 0;
        for (const QChar c : p) {
            if (!IsDigit(c))
                return false;
            v = v * 10 + (c.unicode() - u'0');
        }
        switch (order.at(i).unicode()) {
        case u'd':
            d = v;
            break;
        case u'm':
            m = v;
            break;
        default:
            // One or two written digits go through the century window; "0024" keeps year 24.
            y = p.size() <= 2 ? ExpandTwoDigitYear(v) : v;
            hasYear = true;
            break;
        }
    }
    // Only a date without its year asks the clock (which reads the time zone).
    if (!hasYear)
        y = QDate::currentDate().year();
    // TryEncodeDate rejects impossible dates such as 31/02.
    return TryEncodeDate(y, m, d, out);
}

bool ParseTime(const QString& s, TDateTime& out)
{
    const TFormatSettings& fs = FormatSettings();
    QString t = Trim(s);
    int ampm = 0; // 1 AM, 2 PM
    for (int k = 0; k < 2; ++k) {
        const QString& marker = k == 0 ? fs.TimeAMString : fs.TimePMString;
        // The marker needs text before it and matches in any case: "10:30 pm".
        if (t.size() > marker.size() && t.endsWith(marker, Qt::CaseInsensitive)) {
            ampm = k + 1;
            t = TrimRight(t.left(t.size() - marker.size()));
            break;
        }
    }
    int fields[3] = {0, 0, 0};
    int nFields = 0;
    int ms = 0;
    qsizetype i = 0;
    const qsizetype len = t.size();
    while (true) {
        while (i < len && t.at(i) == u' ')
            ++i;
        const qsizetype start = i;
        int v = 0;
        // At most 4 digits per field; a fifth digit is neither a separator nor the end, so parsing
        // fails.
        while (i < len && IsDigit(t.at(i)) && i - start < 4)
            v = v * 10 + (t.at(i++).unicode() - u'0');
        if (i == start)
            return false;
        while (i < len && t.at(i) == u' ')
            ++i;
        fields[nFields++] = v;
        // At most three fields; a further separator ends the loop and fails the i != len test.
        if (i < len && t.at(i) == fs.TimeSeparator && nFields < 3) {
            ++i;
            continue;
        }
        break;
    }
    // Only after seconds: ".5" gives 500 ms and ".25" gives 250. Digits past the third add less
    // than 1 each and are truncated away.
    if (nFields >= 3 && i < len && t.at(i) == u'.') {
        ++i;
        const qsizetype start = i;
        double scale = 100;
        while (i < len && IsDigit(t.at(i))) {
            ms += int((t.at(i++).unicode() - u'0') * scale);
            scale /= 10;
        }
        if (i == start)
            return false;
    }
    // Hour and minute are required, so "10" alone fails.
    if (i != len || nFields < 2)
        return false;
    int h = fields[0];
    if (ampm != 0) {
        if (h < 1 || h > 12)
            return false;
        // 12 AM becomes 0 and 12 PM becomes 12; 1 PM becomes 13.
        if (h == 12)
            h = 0;
        if (ampm == 2)
            h += 12;
    }
    // Out-of-range fields such as "25:00" fail here.
    return TryEncodeTime(h, fields[1], fields[2], ms, out);
}

TDateTime CombineDateTime(TDateTime date, TDateTime time)
{
    // On dates before the epoch the time is subtracted, so the fraction still counts forward, as
    // in DateTime's Combine.
    return date < 0 ? date - time : date + time;
}

// ---- FormatDateTime ----------------------------------------------------------

QString Pad(int v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

// what is given in lower case; a match that runs past the end of s is false.
bool StartsWithCI(const QString& s, qsizetype at, const char* what)
{
    for (qsizetype k = 0; what[k]; ++k) {
        if (at + k >= s.size() || AsciiLower(s.at(at + k).unicode()) != char16_t(what[k]))
            return false;
    }
    return true;
}

// Any unquoted AM/PM marker anywhere in the format switches every "h" to 12-hour form, even an "h"
// that comes before the marker.
bool UsesTwelveHours(const QString& fmt)
{
    QChar quote;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (StartsWithCI(fmt, i, "am/pm") || StartsWithCI(fmt, i, "a/p") || StartsWithCI(fmt, i, "ampm")) {
            return true;
        }
    }
    return false;
}

void AppendDateTime(QString& out, const QString& fmt, TDateTime dt, int depth)
{
    // Codes such as "c", "ddddd" and "t" expand into the settings' formats; the depth cap stops
    // expansion that would never end.
    if (depth > 2)
        return;
    const TFormatSettings& fs = FormatSettings();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    const bool twelve = UsesTwelveHours(fmt);
    bool afterHour = false;

    qsizetype i = 0;
    const qsizetype len = fmt.size();
    // Consumes a run of one letter in any case and returns its length.
    auto run = [&](char16_t lower) {
        qsizetype k = i;
        while (k < len && AsciiLower(fmt.at(k).unicode()) == lower)
            ++k;
        const int count = int(k - i);
        i = k;
        return count;
    };
    while (i < len) {
        const QChar c = fmt.at(i);
        const char16_t lc = AsciiLower(c.unicode());
        switch (lc) {
        case u'"':
        case u'\'': {
            const qsizetype end = fmt.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? len : end;
            out += fmt.mid(i + 1, stop - i - 1);
            // An unclosed quote sets i past len, which ends the loop.
            i = stop + 1;
            break;
        }
        case u'd': {
            const int n = run(u'd');
            switch (n) {
            case 1: out += QString::number(d); break;
            case 2: out += Pad(d, 2); break;
            case 3: out += fs.ShortDayNames.at(DayOfWeek(dt) - 1); break;
            case 4: out += fs.LongDayNames.at(DayOfWeek(dt) - 1); break;
            case 5: AppendDateTime(out, fs.ShortDateFormat, dt, depth + 1); break;
            default: AppendDateTime(out, fs.LongDateFormat, dt, depth + 1); break;
            }
            afterHour = false;
            break;
        }
        case u'm': {
            const int n = run(u'm');
            // "m" or "mm" right after an hour code means minutes. ':' and other literals keep the
            // flag, so "hh:mm" shows minutes, while "mmm" is still a month name.
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(mi) : Pad(mi, 2);
            else if (n == 1)
                out += QString::number(mo);
            else if (n == 2)
                out += Pad(mo, 2);
            else if (n == 3)
                out += fs.ShortMonthNames.at(mo - 1);
            else
                out += fs.LongMonthNames.at(mo - 1);
            afterHour = false;
            break;
        }
        case u'y': {
            const int n = run(u'y');
            // 2024 with "yy" gives "24"; three or more y's give four digits.
            out += n <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
            afterHour = false;
            break;
        }
        case u'h': {
            const int n = run(u'h');
            int hh = h;
            if (twelve) {
                // Hours 0 and 12 both show as 12.
                hh = h % 12;
                if (hh == 0)
                    hh = 12;
            }
            out += n == 1 ? QString::number(hh) : Pad(hh, 2);
            afterHour = true;
            break;
        }
        case u'n': {
            const int n = run(u'n');
            out += n == 1 ? QString::number(mi) : Pad(mi, 2);
            afterHour = false;
            break;
        }
        case u's': {
            const int n = run(u's');
            out += n == 1 ? QString::number(s) : Pad(s, 2);
            afterHour = false;
            break;
        }
        case u'z': {
            const int n = run(u'z');
            out += n == 1 ? QString::number(ms) : Pad(ms, 3);
            afterHour = false;
            break;
        }
        case u't': {
            const int n = run(u't');
            AppendDateTime(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, depth + 1);
            afterHour = false;
            break;
        }
        case u'c': {
            ++i;
            AppendDateTime(out, fs.ShortDateFormat, dt, depth + 1);
            // Midnight shows the date alone.
            if (h != 0 || mi != 0 || s != 0 || ms != 0) {
                out += u' ';
                AppendDateTime(out, fs.LongTimeFormat, dt, depth + 1);
            }
            afterHour = false;
            break;
        }
        case u'a':
            if (StartsWithCI(fmt, i, "am/pm")) {
                // The case of the leading 'a' sets the output's case: "AM/PM" gives "PM", "am/pm"
                // gives "pm".
                const bool upper = c.isUpper();
                const QString t = h < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                out += upper ? t.toUpper() : t;
                i += 5;
            } else if (StartsWithCI(fmt, i, "a/p")) {
                const QChar t = h < 12 ? QChar(u'a') : QChar(u'p');
                out += c.isUpper() ? t.toUpper() : t;
                i += 3;
            } else if (StartsWithCI(fmt, i, "ampm")) {
                // "ampm" uses the settings' strings rather than a fixed spelling.
                out += h < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        case u'/':
            // '/' and ':' become the pinned separators.
            out += fs.DateSeparator;
            ++i;
            break;
        case u':':
            out += fs.TimeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
    }
}

// ---- Format ------------------------------------------------------------------

QString Currency(double v, int decimals)
{
    const TFormatSettings& fs = FormatSettings();
    const QString num = FixedText(std::fabs(v), decimals, true);
    const QString& cur = fs.CurrencyString;
    // Non-negative values, and negatives that round to zero, take the positive pattern, so -0.001
    // gives "R$ 0,00". The default pattern 2 gives "R$ 1.234,50".
    if (!(v < 0) || FixedIsZero(std::fabs(v), decimals)) {
        switch (fs.CurrencyFormat) {
        case 0: return cur + num;
        case 1: return num + cur;
        case 3: return num + u' ' + cur;
        default: return cur + u' ' + num;
        }
    }
    // NegCurrFormat 9, the default, falls to the last branch: "-R$ 1.234,50".
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + cur + num + u')';
    case 1: return u'-' + cur + num;
    case 2: return cur + u'-' + num;
    case 3: return cur + num + u'-';
    case 4: return u'(' + num + cur + u')';
    case 5: return u'-' + num + cur;
    case 6: return num + u'-' + cur;
    case 7: return num + cur + u'-';
    case 8: return u'-' + num + u' ' + cur;
    case 10: return num + u' ' + cur + u'-';
    case 11: return cur + u' ' + num + u'-';
    case 12: return cur + u' ' + u'-' + num;
    case 13: return num + u'-' + u' ' + cur;
    case 14: return u'(' + cur + u' ' + num + u')';
    case 15: return u'(' + num + u' ' + cur + u')';
    default: return u'-' + cur + u' ' + num;
    }
}

QString ScientificText(double v, int precision)
{
    if (!std::isfinite(v))
        return NonFinite(v);
    precision = std::clamp(precision, 1, 17);
    // Unlike GeneralText, all precision digits are kept and the exponent is padded to 3 digits
    // with a sign: 1500 at precision 3 gives "1,50E+003".
    const Decimal d = ToDecimal(v, precision);
    QString r = v < 0 ? QStringLiteral("-") : QString();
    r += QChar(char16_t(d.digits[0]));
    if (d.digits.size() > 1)
        r += FormatSettings().DecimalSeparator + QString::fromLatin1(d.digits.data() + 1, qsizetype(d.digits.size() - 1));
    r += d.exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    r += Pad(std::abs(d.exp), 3);
    return r;
}

// GCC 12 reports the optional precision below as maybe-uninitialized when it
// inlines the switch; every read is behind a has-value test. Clang has no such
// warning and would report the unknown group instead.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
QString FormatImpl(const QString& fmt, const FormatArg* args, size_t count)
{
    // Widths and precisions beyond this are mistakes, not layouts.
    constexpr long long MaxField = 1 << 16;
    auto fail = [&fmt]() -> EConvertError {
        return EConvertError(Quoted(QStringLiteral("Format '%s' invalid or incompatible with argument"), fmt));
    };
    QString out;
    size_t argIndex = 0;
    const qsizetype len = fmt.size();
    qsizetype i = 0;
    // Running out of arguments fails the whole format.
    auto nextArg = [&]() -> const FormatArg& {
        if (argIndex >= count)
            throw fail();
        return args[argIndex++];
    };
    // '*' takes the value from the next argument and clamps it; a non-integer argument fails.
    // Written digits are capped at MaxField.
    auto readNumber = [&]() -> std::optional<long long> {
        if (i < len && fmt.at(i) == u'*') {
            ++i;
            const FormatArg& a = nextArg();
            if (a.kind() == FormatArg::Kind::Integer)
                return std::clamp<long long>(a.asInt(), -MaxField, MaxField);
            if (a.kind() == FormatArg::Kind::Unsigned)
                return (long long)std::min<unsigned long long>(a.asUnsigned(), MaxField);
            throw fail();
        }
        if (i >= len || !IsDigit(fmt.at(i)))
            return std::nullopt;
        long long v = 0;
        while (i < len && IsDigit(fmt.at(i))) {
            v = std::min<long long>(v * 10 + (fmt.at(i).unicode() - u'0'), MaxField);
            ++i;
        }
        return v;
    };

    while (i < len) {
        const QChar c = fmt.at(i);
        if (c != u'%') {
            const qsizetype next = fmt.indexOf(u'%', i);
            const qsizetype stop = next < 0 ? len : next;
            out += QStringView(fmt).mid(i, stop - i);
            i = stop;
            continue;
        }
        ++i;
        if (i < len && fmt.at(i) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        bool left = false;
        std::optional<long long> width = readNumber();
        // "%1:d": a number followed by ':' is a 0-based argument index. Later specifiers continue
        // from there, and an index past the end fails in nextArg.
        if (width && i < len && fmt.at(i) == u':') {
            ++i;
            if (*width < 0)
                throw fail();
            argIndex = size_t(*width);
            width.reset();
        }
        // '-' is accepted only where no width was read yet, as in "%-10s".
        if (!width) {
            if (i < len && fmt.at(i) == u'-') {
                left = true;
                ++i;
            }
            width = readNumber();
        }
        std::optional<long long> prec;
        if (i < len && fmt.at(i) == u'.') {
            ++i;
            prec = readNumber();
            // "%.d" means precision 0.
            if (!prec)
                prec = 0;
            else if (*prec < 0) // a negative precision from "*" means none
                prec.reset();
        }
        if (i >= len)
            throw fail();
        const char16_t type = AsciiLower(fmt.at(i).unicode());
        ++i;
        const FormatArg& arg = nextArg();
        const auto kind = arg.kind();
        const bool isInt = kind == FormatArg::Kind::Integer || kind == FormatArg::Kind::Unsigned;
        QString text;
        switch (type) {
        case u'd':
        case u'u':
        case u'x': {
            if (!isInt)
                throw fail();
            bool neg = false;
            quint64 mag = 0;
            if (kind == FormatArg::Kind::Unsigned) {
                mag = arg.asUnsigned();
            } else {
                const long long v = arg.asInt();
                // Only 'd' is signed. For 'u' and 'x', a value that fits in 32 bits shows its
                // 32-bit pattern ("%x" of -1 gives "FFFFFFFF") and a larger one its 64-bit
                // pattern.
                if (type == u'd') {
                    neg = v < 0;
                    mag = neg ? 0 - quint64(v) : quint64(v);
                } else if (v >= INT32_MIN && v <= INT32_MAX) {
                    mag = quint32(qint32(v)); // a 32-bit integer's bit pattern
                } else {
                    mag = quint64(v);
                }
            }
            text = type == u'x' ? QString::number(mag, 16).toUpper() : QString::number(mag);
            // Precision is a minimum digit count, padded before the sign is added: "%.3d" of -5
            // gives "-005".
            if (prec && text.size() < *prec)
                text.prepend(QString(qsizetype(*prec - text.size()), u'0'));
            if (neg)
                text.prepend(u'-');
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            if (kind != FormatArg::Kind::Float)
                throw fail();
            const double v = arg.asFloat();
            if (!std::isfinite(v)) {
                text = NonFinite(v);
            } else if (type == u'e') {
                // Default precisions are 15 for 'e' and 'g', CurrencyDecimals for 'm', and 2
                // decimals for 'f' and 'n'.
                text = ScientificText(v, prec ? int(*prec) : 15);
            } else if (type == u'g') {
                text = GeneralText(v, prec ? int(*prec) : 15);
            } else if (type == u'm') {
                text = Currency(v, prec ? int(*prec) : FormatSettings().CurrencyDecimals);
            } else {
                const int decimals = prec ? int(*prec) : 2;
                // 'n' groups thousands and 'f' does not; the minus is added only when the value
                // does not round to zero.
                text = FixedText(std::fabs(v), decimals, type == u'n');
                if (v < 0 && !FixedIsZero(std::fabs(v), decimals))
                    text.prepend(u'-');
            }
            break;
        }
        case u's':
            if (kind != FormatArg::Kind::String && kind != FormatArg::Kind::Char)
                throw fail();
            text = arg.asString();
            // For strings, precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (const long long limit = prec.value_or(-1); limit >= 0 && text.size() > limit)
                text.truncate(qsizetype(limit));
            break;
        case u'p':
            if (kind != FormatArg::Kind::Pointer)
                throw fail();
            // Two hex digits per byte of a pointer, so 16 digits on a 64-bit build.
            text = HexText(quint64(reinterpret_cast<std::uintptr_t>(arg.asPointer())), int(sizeof(void*) * 2));
            break;
        default:
            throw fail();
        }
        if (width) {
            long long w = *width;
            // A negative width from '*' left-aligns. Width only pads and never cuts the text.
            if (w < 0) {
                left = true;
                w = -w;
            }
            if (text.size() < w) {
                const QString pad(qsizetype(w - text.size()), u' ');
                text = left ? text + pad : pad + text;
            }
        }
        out += text;
    }
    return out;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Primary comparison key: without accents, case folded.
QString BaseLetters(const QString& s)
{
    // Decomposing and dropping combining marks turns "É" into "E", and case folding then gives
    // "e".
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        r += c;
    }
    return r.toCaseFolded();
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// ---- integers ----------------------------------------------------------------

QString IntToStr(qint64 v)
{
    return QString::number(v);
}

QString IntToHex(qint64 v, int digits)
{
    // A negative value prints its 64-bit pattern: -1 gives sixteen F's.
    return HexText(quint64(v), digits);
}

bool TryStrToInt(const QString& s, int& out)
{
    qint64 v = 0;
    if (!ParseInteger(s, true, v))
        return false;
    // ParseInteger has already limited the value to 32 bits, so the narrowing keeps it.
    out = int(v);
    return true;
}

bool TryStrToInt64(const QString& s, qint64& out)
{
    return ParseInteger(s, false, out);
}

int StrToInt(const QString& s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        ThrowConvert("'%s' is not a valid integer value", s);
    return v;
}

qint64 StrToInt64(const QString& s)
{
    qint64 v = 0;
    if (!TryStrToInt64(s, v))
        ThrowConvert("'%s' is not a valid integer value", s);
    return v;
}

int StrToIntDef(const QString& s, int def)
{
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64Def(const QString& s, qint64 def)
{
    qint64 v = 0;
    return TryStrToInt64(s, v) ? v : def;
}

// ---- floating point ----------------------------------------------------------

bool TryStrToFloat(const QString& s, double& out)
{
    return ParseFloat(s, out);
}

double StrToFloat(const QString& s)
{
    double v = 0;
    if (!ParseFloat(s, v))
        ThrowConvert("'%s' is not a valid floating point value", s);
    return v;
}

double StrToFloatDef(const QString& s, double def)
{
    double v = 0;
    return ParseFloat(s, v) ? v : def;
}

QString FloatToStr(double v)
{
    return GeneralText(v, 15);
}

QString FormatFloat(const QString& fmt, double v)
{
    // An empty picture, NaN or infinity falls back to the general form.
    if (fmt.isEmpty() || !std::isfinite(v))
        return FloatToStr(v);
    const QStringList sections = SplitSections(fmt);
    // Missing sections are empty strings, which the checks below treat as absent.
    auto section = [&sections](int k) -> QString { return k < sections.size() ? sections.at(k) : QString(); };
    const QString zeroSection = section(2);
    const double a = std::fabs(v);

    QString chosen = section(0);
    bool minus = false;
    // A negative value uses the second section as written, or the first with a '-' in front.
    if (v < 0) {
        if (!section(1).isEmpty())
            chosen = section(1);
        else
            minus = true;
    }
    // A value that shows as zero is written as zero, never as "-0".
    if (v == 0 || SectionRoundsToZero(chosen, a)) {
        minus = false;
        if (!zeroSection.isEmpty())
            chosen = zeroSection;
        else
            chosen = section(0);
    }
    // An empty section, as in ";;", falls back to the general form.
    if (chosen.isEmpty())
        return FloatToStr(minus ? -a : a);
    const QString body = FormatSection(chosen, a);
    return minus ? u'-' + body : body;
}

QString FormatCurr(const QString& fmt, double v)
{
    // Currency holds four decimals.
    const double scaled = v * 10000.0;
    // Rounds half away from zero at the fourth decimal.
    const double rounded = (scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5)) / 10000.0;
    // If scaling overflows to infinity, the unrounded value is formatted.
    return FormatFloat(fmt, std::isfinite(scaled) ? rounded : v);
}

// ---- dates -------------------------------------------------------------------

int ExpandTwoDigitYear(int year)
{
    // Only 0 to 99 are expanded; other years pass through.
    if (year < 0 || year >= 100)
        return year;
    const int window = FormatSettings().TwoDigitYearCenturyWindow;
    // In 2024 with window 50 the pivot is 1974: "74" gives 1974, "73" gives 2073, and "24" gives
    // 2024.
    const int pivot = QDate::currentDate().year() - window;
    int r = year + (pivot / 100) * 100;
    if (window > 0 && r < pivot)
        r += 100;
    return r;
}

bool TryStrToDate(const QString& s, TDateTime& out)
{
    return ParseDate(s, out);
}

TDateTime StrToDate(const QString& s)
{
    TDateTime v = 0;
    if (!ParseDate(s, v))
        ThrowConvert("'%s' is not a valid date", s);
    return v;
}

TDateTime StrToDateDef(const QString& s, TDateTime def)
{
    TDateTime v = 0;
    return ParseDate(s, v) ? v : def;
}

bool TryStrToTime(const QString& s, TDateTime& out)
{
    return ParseTime(s, out);
}

TDateTime StrToTime(const QString& s)
{
    TDateTime v = 0;
    if (!ParseTime(s, v))
        ThrowConvert("'%s' is not a valid time", s);
    return v;
}

bool TryStrToDateTime(const QString& s, TDateTime& out)
{
    const QString t = Trim(s);
    qsizetype blank = 0;
    // Splits at the first blank: text with no blank is tried as a date and then as a time, so
    // "10/03" is a date and "10:30" is a time on day 0.
    while (blank < t.size() && !IsBlank(t.at(blank)))
        ++blank;
    TDateTime date = 0, time = 0;
    if (blank == t.size()) {
        if (ParseDate(t, date)) {
            out = date;
            return true;
        }
        if (ParseTime(t, time)) {
            out = time;
            return true;
        }
        return false;
    }
    // The time part keeps its leading blank, which ParseTime trims.
    if (!ParseDate(t.left(blank), date) || !ParseTime(t.mid(blank), time))
        return false;
    out = CombineDateTime(date, time);
    return true;
}

TDateTime StrToDateTime(const QString& s)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(s, v))
        ThrowConvert("'%s' is not a valid date and time", s);
    return v;
}

QString DateToStr(TDateTime dt)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, dt);
}

QString TimeToStr(TDateTime dt)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, dt);
}

QString DateTimeToStr(TDateTime dt)
{
    // "c" is the short date, plus the long time unless the time is midnight.
    return FormatDateTime(QStringLiteral("c"), dt);
}

QString FormatDateTime(const QString& fmt, TDateTime dt)
{
    QString out;
    // An empty format means "c".
    AppendDateTime(out, fmt.isEmpty() ? QStringLiteral("c") : fmt, dt, 0);
    return out;
}

// ---- Format ------------------------------------------------------------------

QString Format(const QString& fmt, std::initializer_list<FormatArg> args)
{
    return FormatImpl(fmt, args.begin(), args.size());
}

QString Format(const QString& fmt, const std::vector<FormatArg>& args)
{
    return FormatImpl(fmt, args.data(), args.size());
}

// ---- texts -------------------------------------------------------------------

QString Trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s.at(b)))
        ++b;
    while (e > b && IsBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && IsBlank(s.at(b)))
        ++b;
    return s.mid(b);
}

QString TrimRight(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && IsBlank(s.at(e - 1)))
        --e;
    return s.left(e);
}

// ASCII letters only, so "ç" stays as it is; AnsiUpperCase follows the code-page rule instead.
QString UpperCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = QChar(AsciiUpper(c.unicode()));
    return r;
}

QString LowerCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = QChar(AsciiLower(c.unicode()));
    return r;
}

QString AnsiUpperCase(const QString& s)
{
    return Win1252::UpperCase(s);
}

QString AnsiLowerCase(const QString& s)
{
    // Full Unicode lowering through Qt.
    return s.toLower();
}

QString QuotedStr(const QString& s)
{
    QString r = s;
    // Doubles every single quote: d'água becomes 'd''água'.
    r.replace(u'\'', QStringLiteral("''"));
    return u'\'' + r + u'\'';
}

QString StringOfChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

int Pos(const QString& sub, const QString& s)
{
    if (sub.isEmpty())
        return 0;
    // A 1-based position, with 0 for not found or an empty needle.
    return int(s.indexOf(sub)) + 1;
}

QString Copy(const QString& s, int index1, int count)
{
    if (count <= 0)
        return QString();
    // Index is 1-based, and anything below 1 counts as 1 without shortening count: Copy("abcdef",
    // 0, 3) gives "abc", and Copy("abcdef", 5, 10) gives "ef".
    const qsizetype start = std::max(index1, 1) - 1;
    if (start >= s.size())
        return QString();
    return s.mid(start, std::min<qsizetype>(count, s.size() - start));
}

int CompareStr(const QString& a, const QString& b)
{
    // Compares UTF-16 code units and reduces the result to -1, 0 or 1.
    return Sign(QString::compare(a, b, Qt::CaseSensitive));
}

int CompareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = AsciiUpper(a.at(i).unicode());
        const char16_t y = AsciiUpper(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one sorts first.
    return Sign(int(a.size() > b.size()) - int(a.size() < b.size()));
}

bool SameText(const QString& a, const QString& b)
{
    // Texts of different length are never equal, so length is tested before comparing.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(const QString& a, const QString& b)
{
    // Plain ASCII needs no normalisation; grids sort long columns of it.
    const auto ascii = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    // For ASCII-only texts: case-insensitive code-unit order with no normalisation.
    if (ascii(a) && ascii(b)) {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t x = AsciiLower(a.at(i).unicode());
            const char16_t y = AsciiLower(b.at(i).unicode());
            if (x != y)
                return x < y ? -1 : 1;
        }
        return int(a.size() > b.size()) - int(a.size() < b.size());
    }
    // Letters first, then accents, so "e" < "é" < "f".
    const int primary = Sign(QString::compare(BaseLetters(a), BaseLetters(b), Qt::CaseSensitive));
    if (primary != 0)
        return primary;
    return Sign(QString::compare(a.toCaseFolded(), b.toCaseFolded(), Qt::CaseSensitive));
}

int AnsiCompareStr(const QString& a, const QString& b)
{
    const int folded = AnsiCompareText(a, b);
    if (folded != 0)
        return folded;
    // Same letters and accents: lower case sorts before upper case.
    auto swapped = [](const QString& s) {
        QString r = s;
        for (QChar& c : r)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        return r;
    };
    // Swapping the case makes lower case sort first: "a" and "A" become "A" and "a", so "a" sorts
    // before "A".
    return Sign(QString::compare(swapped(a), swapped(b), Qt::CaseSensitive));
}

bool AnsiSameText(const QString& a, const QString& b)
{
    // Case-insensitive through Qt; accents still count.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}
