/*
 * Rules for the grid's numbered editor kinds. FamilyOf maps a number to the editor family that
 * shows it. FilterChar judges each typed character against the current text and selection.
 * ComposePaste and PasteByKind build and check the text that a paste would leave. A TCharVerdict
 * either accepts a character, possibly changed, or drops it silently, beeps, or asks for a line
 * break.
 */
#include "grid/GridEditKind.h"

#include "grid/ExtUtil.h"
#include "platform/rtl/FormatSettings.h"

namespace GridEditKind {

TEditorFamily FamilyOf(TEditorType kind)
{
    switch (kind) {
    case 0: case 11: case 12: case 13: case 14: case 15: case 16: case 18: case 19:
        return efInplace;
    case 1: case 20: case 21: case 22:
        return efSpin;
    case 2: case 3:
        return efCombo;
    case 4: case 23: case 24:
        return efEditBtn;
    case 5:
        return efCheckBox;
    case 6: case 7: case 8:
        return efDatePicker;
    case 9:
        return efButton;
    case 17:
        return efUnitEditBtn;
    case 25:
        return efEditLink;
    case 26:
        return efRichEdit;
    default:
        return efNone; // 10, and every number beyond 26
    }
}

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

TCharVerdict Verdict(TCharVerdict::Action a, QChar ch = QChar())
{
    TCharVerdict v;
    v.action = a;
    v.ch = ch;
    return v;
}

// Does the selection [selStart, selStart + selLength) cover position i?
bool Covers(int selStart, int selLength, int i) { return i >= selStart && i < selStart + selLength; }

} // namespace

TCharVerdict SignedIntegerChar(QChar ch, const QString& text, int selStart, int selLength)
{
    // Backspace, Tab and Enter pass before any rule here, so the caller can still edit and leave.
    if (ch == kBackspace || ch == kTab || ch == kEnter)
        return Verdict(TCharVerdict::Accept, ch);
    const int minus = static_cast<int>(text.indexOf(u'-'));
    const bool minusStays = minus >= 0 && !Covers(selStart, selLength, minus);
    if (ch == u'-') {
        // A minus is taken only at the start of a text that has none. With "-5", even selecting
        // the "-" and typing "-" beeps.
        if (minus >= 0 || selStart != 0)
            return Verdict(TCharVerdict::Beep);
        return Verdict(TCharVerdict::Accept, ch);
    }
    if (IsDigit(ch)) {
        // A digit in front of the sign would leave no integer behind.
        if (minusStays && selStart <= minus)
            return Verdict(TCharVerdict::Beep);
        return Verdict(TCharVerdict::Accept, ch);
    }
    return Verdict(TCharVerdict::Beep);
}

TCharVerdict NumberChar(QChar ch, const QString& text, int selStart, int selLength)
{
    if (ch == kBackspace || ch == kTab || ch == kEnter)
        return Verdict(TCharVerdict::Accept, ch);
    if (IsDigit(ch))
        return Verdict(TCharVerdict::Accept, ch);
    if (ch == u'.' || ch == u',') {
        const int at = static_cast<int>(text.indexOf(ch));
        // Only the same separator counts here. A "." typed into "1.5" outside the selection is
        // dropped without a beep, while typing over the selected "." is taken.
        if (at >= 0 && !Covers(selStart, selLength, at))
            return Verdict(TCharVerdict::Drop);
        return Verdict(TCharVerdict::Accept, ch);
    }
    if (ch == u'-') {
        const int minus = static_cast<int>(text.indexOf(u'-'));
        // Without a minus, the caret must be at 0. With one, the selection must cover it, so "-"
        // typed over a selected "-3" replaces the sign.
        if (minus < 0 ? selStart == 0 : Covers(selStart, selLength, minus))
            return Verdict(TCharVerdict::Accept, ch);
        return Verdict(TCharVerdict::Beep);
    }
    return Verdict(TCharVerdict::Drop);
}

TCharVerdict FilterChar(const TCharContext& c)
{
    QChar ch = c.ch;
    // The keypad's "." becomes the locale decimal separator only when excelStyleDecimal is set.
    if (c.fromKeypadDot && ch == u'.' && c.excelStyleDecimal)
        ch = FormatSettings().DecimalSeparator;

    // At the limit with nothing selected, only Backspace, Escape, and Enter when advanceOnEnter is
    // set get through. With a limit of 5 and the text "abcde", an "x" is dropped.
    if (c.lengthLimit > 0 && c.text.size() >= c.lengthLimit && c.selLength == 0) {
        const bool passes = ch == kBackspace || ch == kEscape || (ch == kEnter && c.advanceOnEnter);
        if (!passes)
            return Verdict(TCharVerdict::Drop);
    }

    const TEditorType k = c.kind;
    // This check comes before the per-kind switch, so Enter in these kinds yields a line break
    // whatever the switch would return.
    if ((k == 0 || k == 14 || k == 15 || k == 16 || k == 17) && ch == kEnter && c.lineFeedOnEnter)
        return Verdict(TCharVerdict::LineBreak);

    switch (k) {
    case 0:
    case 16:
        return Verdict(TCharVerdict::Accept, ch);
    case 11:
        return SignedIntegerChar(ch, c.text, c.selStart, c.selLength);
    case 12:
        if (ch == kBackspace || ch == kTab || ch == kEnter || IsDigit(ch))
            return Verdict(TCharVerdict::Accept, ch);
        return Verdict(TCharVerdict::Beep);
    case 13:
        return NumberChar(ch, c.text, c.selStart, c.selLength);
    case 14:
    case 19:
        return Verdict(TCharVerdict::Accept, ch.toUpper());
    case 18:
        return Verdict(TCharVerdict::Accept, ch.toLower());
    case 15: {
        TCharVerdict v = Verdict(TCharVerdict::Accept, ch);
        v.properCase = true;
        return v;
    }
    default:
        return Verdict(TCharVerdict::Drop);
    }
}

QString ComposePaste(const QString& text, int selStart, int selLength, const QString& clip)
{
    // Out-of-range selections are clamped. For "abc", start 5 becomes start 3 with length 0, so
    // the clip is appended; start 1 with length 10 becomes length 2.
    const int start = qBound(0, selStart, static_cast<int>(text.size()));
    const int len = qBound(0, selLength, static_cast<int>(text.size()) - start);
    QString r = text;
    r.replace(start, len, clip);
    return r;
}

std::optional<QString> PasteByKind(TEditorType kind, const QString& composed, int lengthLimit)
{
    // The length limit is checked first and rejects the whole paste; a nullopt result means the
    // paste is refused.
    if (lengthLimit > 0 && composed.size() > lengthLimit)
        return std::nullopt;
    switch (kind) {
    case 11:
        if (ExtUtil::NumberKind(composed) != ExtUtil::nkInteger)
            return std::nullopt;
        return composed;
    case 12:
        // Digits only, as typing allows: a sign would be an integer but not
        // something this cell can hold.
        if (ExtUtil::NumberKind(composed) != ExtUtil::nkInteger || composed.startsWith(u'-'))
            return std::nullopt;
        return composed;
    case 13:
        if (ExtUtil::NumberKind(composed) == ExtUtil::nkNone)
            return std::nullopt;
        return composed;
    case 15:
        return ExtUtil::ProperCase(composed);
    case 18:
        return composed.toLower();
    case 19:
        return composed.toUpper();
    default:
        return composed;
    }
}

} // namespace GridEditKind
