/*
 * A floating-point number edit with a drop-down calculator, where value_ is the one stored value
 * and the edit text is always rebuilt from it. DataChanged writes the plain text of value_, and
 * with FormatOnEditing it then adds group separators while the control has focus. KeyPress and
 * IsValidChar refuse any key that would leave the text unreadable as a number. Leaving the control
 * parses the text back into value_ and range-checks it, pulling focus back if that throws. Without
 * focus, paintEvent draws DisplayText in the display format. The formatting_ flag keeps Change
 * from re-formatting text the control writes itself.
 */
#include "controls/NumEdit.h"

#include "controls/Calculator.h"
#include "controls/WinUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

// ---- TCustomNumEdit ----------------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : TCustomComboEdit(parent)
{
    // The editor starts left-aligned. alignment_ (right by default) is used for the unfocused
    // painting, and for editing only once FormatOnEditing is on.
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    calculator_ = new TPopupCalculator(this);
    SetPopup(calculator_);
    SetGlyphKind(gkDropDown);
    // Puts the initial text from value_ 0; with zeroEmpty_ true by default that text is empty.
    DataChanged();
}

bool TCustomNumEdit::CanAcceptPopupValue(QVariant& value)
{
    Q_UNUSED(value);
    // A popup value is refused while the calculator shows its error state.
    return calculator_ && calculator_->Calculator()->Status() != TLocCalculator::csError;
}

void TCustomNumEdit::TakeValue(const QVariant& value)
{
    // SetValue clamps into the range and rewrites the text; the edit is then flagged as changed by
    // the user.
    SetValue(value.toDouble());
    setModified(true);
}

void TCustomNumEdit::PassValueToPopup(const QVariant& value)
{
    Q_UNUSED(value);
    if (!calculator_)
        return;
    // Starts from the stored value, so if Value() throws on unreadable text, value_ (which
    // ReformatEditText only assigns after a successful parse) is what the calculator gets.
    double v = value_;
    try {
        v = Value();
    } catch (const Exception&) {
        // A text that is no number starts the calculator from the last value.
    }
    // The beep setting is copied on every drop-down, so later changes to BeepOnError reach the
    // calculator too.
    calculator_->Calculator()->SetBeepOnError(beepOnError_);
    calculator_->WriteValue(v);
}

void TCustomNumEdit::keyPressEvent(QKeyEvent* event)
{
    // While the calculator shows, the keys it understands are its own.
    if (PopupVisible() && calculator_ && Popup() == calculator_) {
        const int key = event->key();
        // Keys the calculator takes as commands are consumed before the edit sees them.
        if (calculator_->PopupKeyDown(key, event->modifiers())) {
            event->accept();
            return;
        }
        const QString texto = event->text();
        if (!texto.isEmpty()) {
            QChar ch = texto.at(0);
            // Example with decimal "," and group ".": a typed "." is the group separator and
            // becomes a null char, so it is not sent; a typed "," stays the decimal separator.
            if (ch == u'.' || ch == u',')
                ch = ch == FormatSettings().ThousandSeparator ? QChar() : FormatSettings().DecimalSeparator;
            if (!ch.isNull() && TLocCalculator::IsCalcKey(ch)) {
                calculator_->PopupKeyPress(ch);
                event->accept();
                return;
            }
        }
    }
    // A window's cancel button takes Escape before the control sees it: the
    // control resets its text only where nothing closes on Escape.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        !PopupVisible()) {
        if (auto* form = qobject_cast<TForm*>(window())) {
            const QAbstractButton* cancela = form->CancelButton();
            if (cancela && cancela->isEnabled() && cancela->isVisible()) {
                // An ignored key event travels on to the parent widgets, so the form's cancel
                // button gets it.
                event->ignore();
                return;
            }
        }
    }
    TCustomComboEdit::keyPressEvent(event);
}

TCustomNumEdit::~TCustomNumEdit() = default;

// Example with decimal "," and group ".": " 1.234,5 " is trimmed and loses the "." to give
// "1234,5". With decimal "." and group " ", a typed "1,5" has its "," turned into "." and gives
// "1.5". If both separators are the same character nothing is removed.
QString TCustomNumEdit::TextToValText(const QString& text)
{
    const TFormatSettings& fs = FormatSettings();
    QString s = Trim(text);
    if (fs.DecimalSeparator != fs.ThousandSeparator)
        s.remove(fs.ThousandSeparator);
    for (QChar c : {QChar(u'.'), QChar(u',')})
        if (fs.DecimalSeparator != c && fs.ThousandSeparator != c)
            s.replace(c, fs.DecimalSeparator);
    // "" becomes "0" and "-" becomes "-0", so an empty or half-typed number parses as zero.
    if (s.isEmpty())
        return QStringLiteral("0");
    if (s == QLatin1String("-"))
        return QStringLiteral("-0");
    return s;
}

QString TCustomNumEdit::EditTextOfValue(double value) const
{
    // With ZeroEmpty, a zero value shows as an empty edit.
    if (value == 0.0 && zeroEmpty_)
        return {};
    QString fmt = QStringLiteral("0");
    // One "#" per kept decimal, e.g. three places give "0.###".
    if (decimalPlaces_ > 0)
        fmt += QLatin1Char('.') + QString(decimalPlaces_, QLatin1Char('#'));
    return FormatFloat(fmt, value);
}

QString TCustomNumEdit::DisplayText() const
{
    // A non-null empty format is an explicit choice: it shows "0." plus CurrencyDecimals zeros,
    // e.g. "0.00". A null format falls through to DisplayFormat(), which gives the default.
    if (!displayFormat_.isNull() && displayFormat_.isEmpty())
        return FormatFloat(QStringLiteral("0.") + QString(FormatSettings().CurrencyDecimals, QLatin1Char('0')),
                           value_);
    return FormatFloat(DisplayFormat(), value_);
}

double TCustomNumEdit::CheckValue(double value, bool raise) const
{
    double result = value;
    // Equal bounds mean no range. If max > min, both bounds clamp. Otherwise max 0 keeps only the
    // lower bound (min 10, max 0: 5 becomes 10, 50 stays), and min 0 keeps only the upper bound
    // (min 0, max -5: -2 becomes -5). Any other reversed pair clamps nothing.
    if (minValue_ != maxValue_) {
        if (maxValue_ > minValue_) {
            if (value < minValue_)
                result = minValue_;
            else if (value > maxValue_)
                result = maxValue_;
        } else if (maxValue_ == 0.0) {
            if (value < minValue_)
                result = minValue_;
        } else if (minValue_ == 0.0) {
            if (value > maxValue_)
                result = maxValue_;
        }
    }
    // Raises only when clamping changed the value; the bounds are printed with DecimalPlaces
    // digits.
    if (raise && result != value)
        throw ERangeError(Format(QStringLiteral("Value must be between %.*f and %.*f"),
                                 {decimalPlaces_, minValue_, decimalPlaces_, maxValue_}));
    return result;
}

double TCustomNumEdit::Value()
{
    // Reading reparses the current text first, so typed but not yet committed digits are included.
    ReformatEditText();
    return value_;
}

void TCustomNumEdit::ReformatEditText()
{
    // A text that is no number is reported, never read as zero.
    const double v = StrToFloat(TextToValText(EditText()));
    value_ = CheckValue(v, false);
}

void TCustomNumEdit::SetValue(double value)
{
    value_ = CheckValue(value, false);
    DataChanged();
}

void TCustomNumEdit::SetText(const QString& value)
{
    // Parsed, clamped, then rewritten by DataChanged in the plain edit format.
    value_ = CheckValue(StrToFloat(TextToValText(value)), false);
    DataChanged();
}

void TCustomNumEdit::SetDecimalPlaces(int value)
{
    // Negative counts are taken as 0, which also blocks typing a decimal separator.
    value = std::max(0, value);
    if (value == decimalPlaces_)
        return;
    decimalPlaces_ = value;
    DataChanged();
}

void TCustomNumEdit::SetDisplayFormat(const QString& value)
{
    // An explicit empty format shows the plain fixed format.
    const QString stored = value.isEmpty() ? QStringLiteral("") : value;
    // The null flag is compared too, because QString treats null and empty as equal; every empty
    // input, null included, is stored as a non-null empty string.
    if (stored == displayFormat_ && stored.isNull() == displayFormat_.isNull())
        return;
    displayFormat_ = stored;
    DataChanged();
}

void TCustomNumEdit::SetMinValue(double value)
{
    if (value == minValue_)
        return;
    minValue_ = value;
    // Re-clamps the current value against the new bound and rewrites the text.
    SetValue(value_);
}

void TCustomNumEdit::SetMaxValue(double value)
{
    if (value == maxValue_)
        return;
    maxValue_ = value;
    SetValue(value_);
}

void TCustomNumEdit::SetZeroEmpty(bool value)
{
    if (value == zeroEmpty_)
        return;
    zeroEmpty_ = value;
    DataChanged();
}

void TCustomNumEdit::SetAlignment(Qt::Alignment value)
{
    // Only the horizontal bits are kept; vertical centring is always added back.
    alignment_ = value & Qt::AlignHorizontal_Mask;
    setAlignment((formatOnEditing_ ? alignment_ : Qt::AlignLeft) | Qt::AlignVCenter);
    update();
}

void TCustomNumEdit::SetFormatOnEditing(bool value)
{
    if (value == formatOnEditing_)
        return;
    formatOnEditing_ = value;
    setAlignment((formatOnEditing_ ? alignment_ : Qt::AlignLeft) | Qt::AlignVCenter);
    // While focused, turning the option on groups the text at once; turning it off reparses and
    // rewrites it plain, dropping the group separators.
    if (focused_) {
        if (formatOnEditing_)
            FormatTextWhileEditing();
        else {
            ReformatEditText();
            DataChanged();
        }
    }
}

void TCustomNumEdit::SetMaxLength(int value)
{
    // 0 means no limit; IsValidChar checks only counts above 0.
    numMaxLength_ = std::max(0, value);
}

void TCustomNumEdit::DataChanged()
{
    const bool was = formatting_;
    // Keeps Change from formatting during the write; the old flag is restored so nested calls
    // leave it as it was.
    formatting_ = true;
    SetEditText(EditTextOfValue(value_));
    formatting_ = was;
    // Grouping is applied afterwards, once, on the finished plain text.
    if (focused_ && formatOnEditing_)
        FormatTextWhileEditing();
    update();
}

void TCustomNumEdit::FormatTextWhileEditing()
{
    const QString old = EditText();
    // An empty or lone "-" text is left alone so typing can continue.
    if (old.isEmpty() || old == QLatin1String("-"))
        return;
    const TFormatSettings& fs = FormatSettings();
    QString plain = TextToValText(old);
    // Example with decimal "," and group ".": "-1234567,89" splits into "-", "1234567" and ",89".
    // Inserting at 4 and then 1 gives "1.234.567", so the text becomes "-1.234.567,89".
    if (DisplayFormat().contains(QLatin1Char(','))) {
        QString sign;
        if (plain.startsWith(QLatin1Char('-'))) {
            sign = QStringLiteral("-");
            plain.remove(0, 1);
        }
        qsizetype end = plain.indexOf(fs.DecimalSeparator);
        if (end < 0)
            end = plain.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
        if (end < 0)
            end = plain.size();
        QString inteiro = plain.left(end);
        const QString resto = plain.mid(end);
        // Inserting from the right keeps the positions still to be filled unchanged.
        for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
            inteiro.insert(i, fs.ThousandSeparator);
        plain = sign + inteiro + resto;
    }
    if (plain == old)
        return;
    // The caret stays after the same digit.
    const int caret = cursorPosition() + int(plain.size() - old.size());
    const bool was = formatting_;
    formatting_ = true;
    // The modified flag is saved and put back, so regrouping alone never marks the edit as
    // changed.
    const bool modificado = isModified();
    SetDisplayText(plain, std::clamp(caret, 0, int(plain.size())));
    setModified(modificado);
    formatting_ = was;
}

void TCustomNumEdit::Change()
{
    // Text written while formatting_ is set is not regrouped again.
    if (formatOnEditing_ && focused_ && !formatting_)
        FormatTextWhileEditing();
    TCustomComboEdit::Change();
}

bool TCustomNumEdit::IsValidChar(QChar key) const
{
    const TFormatSettings& fs = FormatSettings();
    QString text = EditText();
    // The candidate text is the current text with the key replacing the selection, or inserted at
    // the caret.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    text.replace(start, length, QString(key));
    const QString s = TextToValText(text);
    // The length limit ignores group separators, so only what the user typed counts.
    if (numMaxLength_ > 0 && Trim(text).remove(fs.ThousandSeparator).size() > numMaxLength_)
        return false;
    const qsizetype sep = s.indexOf(fs.DecimalSeparator);
    if (sep >= 0) {
        // Digits after the decimal separator are counted up to any exponent. With two places,
        // "1,234" is refused.
        qsizetype end = s.indexOf(QLatin1Char('E'), sep, Qt::CaseInsensitive);
        if (end < 0)
            end = s.size();
        if (end - sep - 1 > decimalPlaces_)
            return false;
    }
    double v = 0;
    // Appending "0" accepts unfinished input such as "1," or "1e".
    if (!TryStrToFloat(s, v) && !TryStrToFloat(s + QLatin1Char('0'), v))
        return false;
    // A range that starts at zero or above refuses a minus sign.
    if (minValue_ >= 0 && maxValue_ > 0 && (v < 0 || s.startsWith(QLatin1Char('-'))))
        return false;
    return true;
}

void TCustomNumEdit::Refused()
{
    // Refused keys beep only when BeepOnError is set.
    if (beepOnError_)
        DefaultBeep();
}

void TCustomNumEdit::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    TCustomComboEdit::KeyDown(Key, Shift);
}

void TCustomNumEdit::KeyPress(QChar& Key)
{
    TCustomComboEdit::KeyPress(Key);
    // The base may already have swallowed the key by nulling it.
    if (Key.isNull())
        return;
    const TFormatSettings& fs = FormatSettings();
    // Escape (char 27) throws the typing away: the text is rebuilt from value_, selected and the
    // key consumed.
    if (Key == QChar(27)) {
        DataChanged();
        selectAll();
        Key = QChar();
        return;
    }
    // Other control characters such as Backspace pass unfiltered.
    if (Key < QLatin1Char(' '))
        return;
    if ((Key == u'.' || Key == u',') && Key != fs.ThousandSeparator)
        Key = fs.DecimalSeparator;
    // A typed group separator is taken when the number stays valid without it.
    bool aceita = Key.isDigit() || Key == u'-' || Key == fs.DecimalSeparator || Key == fs.ThousandSeparator;
    // Decimals only where kept.
    if (Key == fs.DecimalSeparator && decimalPlaces_ == 0)
        aceita = false;
    // Even a key of an accepted kind is refused when read-only or when the resulting text would be
    // no valid number.
    if (aceita && (ReadOnly() || !IsValidChar(Key)))
        aceita = false;
    if (!aceita) {
        // Nulling the key drops it.
        Key = QChar();
        Refused();
    }
}

void TCustomNumEdit::focusInEvent(QFocusEvent* event)
{
    // focused_ is set first, so the formatting below and later DataChanged calls see the focus.
    focused_ = true;
    if (formatOnEditing_)
        FormatTextWhileEditing();
    TCustomComboEdit::focusInEvent(event);
    update();
}

void TCustomNumEdit::ExitCheck()
{
    // The range check runs on the raw parsed text before ReformatEditText clamps it silently;
    // otherwise an out-of-range value would never raise.
    if (checkOnExit_)
        CheckValue(StrToFloat(TextToValText(EditText())), true);
    ReformatEditText();
    // Reached only when no exception was thrown; on failure focused_ stays true and the typed text
    // keeps showing.
    focused_ = false;
    DataChanged();
    setCursorPosition(0);
}

void TCustomNumEdit::focusOutEvent(QFocusEvent* event)
{
    try {
        ExitCheck();
    } catch (const Exception& e) {
        // The base still handles the lost focus before the error is shown.
        TCustomComboEdit::focusOutEvent(event);
        HandleException(e);
        // The value must be put right before the control can be left.
        QTimer::singleShot(0, this, [this] {
            setFocus();
            selectAll();
        });
        return;
    }
    TCustomComboEdit::focusOutEvent(event);
    update();
}

void TCustomNumEdit::paintEvent(QPaintEvent* event)
{
    // While focused, or while a failed exit is pending, the plain edit text is painted; otherwise
    // the formatted DisplayText is painted with alignment_.
    if (hasFocus() || focused_) {
        TCustomComboEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    PaintComboEdit(this, DisplayText(), alignment_, false, painter);
}

// ---- TCurrencyEdit -------------------------------------------------------------------

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : TCustomNumEdit(parent)
{
    // Zero button width: no calculator button is shown.
    SetButtonWidth(0);
}

QString TCurrencyEdit::CurrencyDisplayFormat()
{
    const TFormatSettings& fs = FormatSettings();
    // E.g. two currency decimals give ",0.00".
    const QString numero = QStringLiteral(",0.") + QString(fs.CurrencyDecimals, QLatin1Char('0'));
    QString simbolo;
    for (QChar c : fs.CurrencyString) {
        // A "," or "." in the symbol is quoted so the format takes it literally.
        if (c == u',' || c == u'.')
            simbolo += QLatin1Char('\'') + c + QLatin1Char('\'');
        else
            simbolo += c;
    }
    QString formato;
    // With symbol "$": 0 gives "$,0.00", 1 gives ",0.00$", 2 gives "$ ,0.00", and any other value
    // gives ",0.00 $".
    switch (fs.CurrencyFormat) {
    case 0: formato = simbolo + numero; break;
    case 1: formato = numero + simbolo; break;
    case 2: formato = simbolo + QLatin1Char(' ') + numero; break;
    default: formato = numero + QLatin1Char(' ') + simbolo; break;
    }
    // Positive and negative sections; the negative one is the same format with a leading minus.
    return Format(QStringLiteral("%s;-%s"), {formato, formato});
}
