/*
 * Supports spin editors: clamping values to bounds, finding which date or time field the caret is
 * in and stepping it, converting values to and from text with the system format settings, and
 * judging each typed character. FilterSpinChar may rewrite the character it hands back through ch,
 * so the caller inserts that character rather than the one typed.
 */
#include "grid/SpinCalc.h"

#include "grid/ExtUtil.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace SpinCalc {

int ClampInt(int v, int minV, int maxV)
{
    // Equal bounds mean no limit: ClampInt(50, 0, 0) returns 50.
    if (minV == maxV)
        return v;
    return v < minV ? minV : (v > maxV ? maxV : v);
}

double ClampFloat(double v, double minV, double maxV)
{
    // There is also no limit when the maximum is not above the minimum, which includes a NaN
    // bound.
    if (!(maxV > minV))
        return v;
    return v < minV ? minV : (v > maxV ? maxV : v);
}

int FieldAt(const QString& text, int caret, QChar separator)
{
    const int first = static_cast<int>(text.indexOf(separator));
    // The field is counted by the separators before the caret: in "12:34:56", caret 2 gives 0,
    // caret 3 gives 1, and caret 6 gives 2.
    if (first < 0 || caret <= first)
        return 0;
    const int second = static_cast<int>(text.indexOf(separator, first + 1));
    if (second < 0 || caret <= second)
        return 1;
    return 2;
}

TDateTime StepDateField(TDateTime d, int field, int dir)
{
    const QString fmt = FormatSettings().ShortDateFormat.toUpper();
    // The letters of the format in their order of appearance.
    QString order;
    for (QChar c : fmt)
        if ((c == u'D' || c == u'M' || c == u'Y') && !order.contains(c))
            order += c;
    // The field index goes through the order of D, M and Y in the short date format: with
    // "dd/MM/yyyy", field 2 steps the year. A field beyond the letters found steps the day.
    const QChar which = field >= 0 && field < order.size() ? order.at(field) : QChar(u'D');
    if (which == u'Y')
        return ExtUtil::StepDate(d, dir, 0, 0, 0);
    if (which == u'M')
        return ExtUtil::StepDate(d, 0, dir, 0, 0);
    return ExtUtil::StepDate(d, 0, 0, dir, 0);
}

TDateTime StepTimeField(TDateTime t, int field, int dir)
{
    static const double steps[] = {1.0 / 24, 1.0 / (24 * 60), 1.0 / (24 * 60 * 60)};
    // The field is held to 0..2: hour, minute, second.
    const double step = steps[field < 0 ? 0 : (field > 2 ? 2 : field)];
    // Work in whole seconds so repeated steps never drift.
    const qint64 secs = qRound64((t + dir * step) * 86400.0);
    return static_cast<double>(secs) / 86400.0;
}

QString IntText(int v) { return IntToStr(v); }

QString FloatText(double v, int precision)
{
    // Precision 2 gives the format "0.00", so 3.14159 becomes 3.14 with the configured decimal
    // separator.
    if (precision > 0)
        return FormatFloat(QStringLiteral("0.") + QString(precision, u'0'), v);
    return FloatToStr(v);
}

QString DateText(TDateTime d) { return DateToStr(d); }
QString TimeText(TDateTime t) { return TimeToStr(t); }

bool ReadInt(const QString& s, int& v)
{
    return TryStrToInt(Trim(s), v);
}

bool ReadFloat(const QString& s, double& v)
{
    return ExtUtil::TextToNumber(Trim(s), v);
}

bool ReadDate(const QString& s, TDateTime& v) { return TryStrToDate(s, v); }
bool ReadTime(const QString& s, TDateTime& v) { return TryStrToTime(s, v); }

TSpinCharVerdict FilterSpinChar(const TSpinCharContext& c, QChar& ch)
{
    const TFormatSettings& fs = FormatSettings();
    ch = c.ch;
    const bool control = ch.unicode() < 32;
    if (!c.editorEnabled)
        return control && ch != QChar(8) ? scAccept : scDrop;
    if (control)
        return ch == QChar(13) ? scBeep : scAccept;

    const bool digit = ch >= u'0' && ch <= u'9';
    // Digits, signs and both number separators pass for every type; each character is judged
    // alone, not the resulting text.
    bool valid = digit || ch == u'+' || ch == u'-' || ch == fs.DecimalSeparator || ch == fs.ThousandSeparator;
    if (c.type == sptTime && ch == fs.TimeSeparator)
        valid = true;
    if (c.type == sptDate && ch == fs.DateSeparator)
        valid = true;
    if (!valid)
        return scBeep;

    // The text as it stands once the selection is gone.
    QString rest = c.text;
    // Removing the selection first means typing over a selected decimal separator is not refused
    // as a second one.
    rest.remove(c.selStart, c.selLength);

    if (c.type == sptFloat) {
        // In a float editor a typed thousands separator becomes the decimal separator and is
        // checked as one.
        if (ch == fs.ThousandSeparator)
            ch = fs.DecimalSeparator;
        const int sep = static_cast<int>(rest.indexOf(fs.DecimalSeparator));
        if (ch == fs.DecimalSeparator && sep >= 0)
            return scDrop;
        // With precision 2, text "3.14" and the caret after "4", 4-1-1 = 2 digits already follow
        // the separator, so another digit is dropped.
        if (digit && c.precision > 0 && c.selLength == 0 && sep >= 0 && c.selStart > sep &&
            rest.size() - sep - 1 >= c.precision)
            return scDrop;
    }
    // At most two time separators, as in hh:mm:ss.
    if (c.type == sptTime && ch == fs.TimeSeparator && rest.count(fs.TimeSeparator) >= 2)
        return scDrop;
    return scAccept;
}

} // namespace SpinCalc
