/*
 * Builds a keypad calculator from tool buttons and a display label, and funnels every button click
 * and key press into CalcKey as one character. There, a small state machine (first entry, valid
 * entry, error) edits the display text and folds it into a running operand under the pending
 * operator. The display string is the only holder of the current value and is parsed back whenever
 * a number is needed. A separate memory register is shown as an "M" mark. TPopupCalculator embeds
 * one calculator in a popup, writes its starting value and closes the popup as soon as a result is
 * produced.
 */
#include "controls/Calculator.h"

#include "controls/WinUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The locale's decimal separator serves as the button caption, the accepted key and the character
// swapped in for the dot when a number is shown, so all three stay in step.
QChar Separador()
{
    return FormatSettings().DecimalSeparator;
}

}  // namespace

TLocCalculator::TLocCalculator(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LocCalculator"));
    setFocusPolicy(Qt::StrongFocus);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(2, 2, 2, 2);
    coluna->setSpacing(1);
    lblDisplay_ = new QLabel(this);
    lblDisplay_->setObjectName(QStringLiteral("lblDisplay"));
    lblDisplay_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDisplay_->setFrameShape(QFrame::Panel);
    lblDisplay_->setFrameShadow(QFrame::Sunken);
    lblDisplay_->setAutoFillBackground(true);
    coluna->addWidget(lblDisplay_);
    auto* grade = new QGridLayout;
    grade->setSpacing(0);
    coluna->addLayout(grade);

    const QString sep(Separador());
    const QStringList linhas[] = {
        {"MC", "MR", "MS", "MP", "C"},  {"7", "8", "9", "/", "<-"}, {"4", "5", "6", "*", "sqrt"},
        {"1", "2", "3", "-", "%"},      {"0", sep, "\u00B1", "+", "1/x"}, {"="}};
    const QColor navy(0, 0, 128), purple(128, 0, 128), maroon(128, 0, 0);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < linhas[r].size(); ++c) {
            const QString texto = linhas[r].at(c);
            auto* b = new QToolButton(this);
            b->setText(texto);
            b->setAutoRaise(true);
            b->setFocusPolicy(Qt::NoFocus);
            // Narrow columns, but never narrower than the caption: the
            // columns of the wider captions grow, and the pop-up with them.
            const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            // A caption 20 pixels wide with a 2-pixel frame needs 20 + 4 + 2 = 26 pixels, while a
            // one-digit caption stays at the 19-pixel floor.
            b->setMinimumSize(std::max(19, b->fontMetrics().horizontalAdvance(texto) + 2 * frame + 2), 15);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            QColor cor = palette().color(QPalette::ButtonText);
            if (texto == "sqrt" || texto == "%" || texto == "1/x" || texto.startsWith(u'M'))
                cor = navy;
            else if (texto == "/" || texto == "*" || texto == "-" || texto == "+" || texto == "=")
                cor = purple;
            else if (texto == "<-" || texto == "C")
                cor = maroon;
            QPalette p = b->palette();
            p.setColor(QPalette::ButtonText, cor);
            b->setPalette(p);
            // The last row holds only "=", which spans all five columns.
            grade->addWidget(b, r, c, 1, r == 5 ? 5 : 1);
            botoes_ << b;
            connect(b, &QToolButton::clicked, this, [this, texto] {
                // Captions become the characters CalcKey knows. The two-letter memory captions go
                // to MemoryKey, "<-" becomes backspace (8), and the square root, reciprocal and
                // sign captions become 'Q', 'R' and '_'. Every other caption is sent as its own
                // first character.
                if (texto.startsWith(u'M') && texto.size() == 2)
                    MemoryKey(texto);
                else if (texto == "<-")
                    CalcKey(QChar(8));
                else if (texto == "sqrt")
                    CalcKey(u'Q');
                else if (texto == "1/x")
                    CalcKey(u'R');
                else if (texto == "\u00B1")
                    CalcKey(u'_');
                else
                    CalcKey(texto.at(0));
            });
        }
    UpdateLabel();
}

TLocCalculator::~TLocCalculator() = default;

QToolButton* TLocCalculator::Botao(const QString& caption) const
{
    for (QToolButton* b : botoes_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TLocCalculator::SetPrecision(int value)
{
    // Fewer than two digits are never allowed. This limit caps both the digits that can be typed
    // and the significant digits shown.
    precision_ = std::max(2, value);
}

void TLocCalculator::Refused() const
{
    if (beepOnError_)
        DefaultBeep();
}

void TLocCalculator::UpdateLabel()
{
    lblDisplay_->setText(display_);
    // The "M" mark appears whenever memory holds a non-zero value.
    lblDisplay_->setToolTip(memory_ != 0.0 ? QStringLiteral("M") : QString());
    lblDisplay_->setText((memory_ != 0.0 ? QStringLiteral("M  ") : QString()) + display_);
}

void TLocCalculator::Mostra(double value)
{
    // Numbers are shown with precision significant digits and an upper-case exponent. With 15
    // digits, 1e20 becomes "1E+20" and 1/3 becomes "0.333333333333333" before the dot is swapped
    // for the separator.
    QString s = QString::number(value, 'g', std::max(2, precision_)).toUpper();
    s.replace(u'.', Separador());
    display_ = s;
    UpdateLabel();
}

void TLocCalculator::Erro()
{
    status_ = csError;
    display_ = QStringLiteral("Error");
    UpdateLabel();
}

double TLocCalculator::DisplayValue() const
{
    double v = 0;
    // Text that does not parse, such as "Error", counts as zero.
    return TryStrToFloat(display_, v) ? v : 0.0;
}

double TLocCalculator::Value()
{
    // In the error state, the caller gets zero, plus a beep when beeping is on.
    if (status_ == csError) {
        Refused();
        return 0.0;
    }
    return DisplayValue();
}

void TLocCalculator::SetValue(double value)
{
    Mostra(value);
    // csFirst makes the next digit start a new number, and the '=' operator keeps the next
    // operator from combining with an older operand.
    status_ = csFirst;
    operator_ = u'=';
}

void TLocCalculator::Clear()
{
    display_ = QStringLiteral("0");
    operand_ = 0.0;
    operator_ = u'=';
    status_ = csFirst;
    UpdateLabel();
}

bool TLocCalculator::IsCalcKey(QChar key)
{
    const QChar k = key.toUpper();
    // Upper-casing lets 'q', 'r' and 'c' count as the square root, reciprocal and clear keys. The
    // characters 8, 13 and 27 are backspace, Enter and Escape.
    return k.isDigit() || k == Separador() || QStringLiteral("+-*/%=QR_C").contains(k) || k == QChar(8) ||
           k == QChar(13) || k == QChar(27);
}

bool TLocCalculator::CalcKey(QChar key)
{
    QChar k = key.toUpper();
    if (k == QChar(13))
        k = u'=';
    if (k == QChar(27))
        k = u'C';
    if (!IsCalcKey(k))
        return false;
    // While in error, only clear works. Other keys beep but still report as handled, so they are
    // not passed on.
    if (status_ == csError && k != u'C') {
        Refused();
        return true;
    }
    if (k.isDigit() || k == Separador()) {
        // The first digit after a result or an operator replaces the display instead of appending
        // to it.
        if (status_ == csFirst) {
            status_ = csValid;
            display_ = QStringLiteral("0");
        }
        if (k == Separador()) {
            if (!display_.contains(Separador()))
                display_ += k;
        } else {
            int digitos = 0;
            for (QChar c : display_)
                digitos += c.isDigit() ? 1 : 0;
            // Digits are counted, not characters, so the sign and separator are free. With
            // precision 15 a sixteenth digit is refused, but a lone "0" may always be replaced.
            if (digitos >= precision_ && !(display_ == QLatin1String("0"))) {
                Refused();
                return true;
            }
            if (display_ == QLatin1String("0"))
                display_ = k;
            else if (display_ == QLatin1String("-0"))
                display_ = QStringLiteral("-") + k;
            else
                display_ += k;
        }
        UpdateLabel();
        return true;
    }
    if (k == QChar(8)) {
        if (status_ == csValid) {
            const bool sinal = display_.startsWith(u'-');
            // Deleting the last digit, or the digit after a lone minus, leaves "0" rather than an
            // empty display or a bare "-".
            if (display_.size() == 1 || (sinal && display_.size() == 2))
                display_ = QStringLiteral("0");
            else
                display_.chop(1);
            UpdateLabel();
        }
        return true;
    }
    if (k == u'C') {
        Clear();
        return true;
    }
    if (k == u'_') {
        // A plain "0" is left without a minus sign.
        if (display_.startsWith(u'-'))
            display_.remove(0, 1);
        else if (display_ != QLatin1String("0"))
            display_.prepend(u'-');
        UpdateLabel();
        return true;
    }
    if (k == u'Q' || k == u'R') {
        const double v = DisplayValue();
        // The square root of a negative number and the reciprocal of zero are errors. Any other
        // result ends the entry.
        if (k == u'Q' ? v < 0 : v == 0.0) {
            Erro();
            return true;
        }
        Mostra(k == u'Q' ? std::sqrt(v) : 1.0 / v);
        status_ = csFirst;
        return true;
    }
    // + - * / % =
    if (status_ == csValid) {
        status_ = csFirst;
        double r = DisplayValue();
        // Percent scales the entry by the pending operator. With 200 pending under '+', entering
        // 10 % gives 200 * 10 / 100 = 20 and then 220. Under '*', it gives 10 / 100 = 0.1 and then
        // 20.
        if (k == u'%') {
            if (operator_ == u'+' || operator_ == u'-')
                r = operand_ * r / 100.0;
            else if (operator_ == u'*' || operator_ == u'/')
                r = r / 100.0;
        }
        // The pending operator is applied left to right: for 2 + 3 *, the '*' computes 5, shows it
        // and keeps it as the operand.
        switch (operator_.unicode()) {
        case u'+': r = operand_ + r; break;
        case u'-': r = operand_ - r; break;
        case u'*': r = operand_ * r; break;
        case u'/':
            if (r == 0.0) {
                Erro();
                return true;
            }
            r = operand_ / r;
            break;
        default: break;
        }
        operand_ = r;
        Mostra(r);
    } else {
        // With no fresh entry, as right after an operator, only the operand is refreshed, so a
        // second operator in a row simply replaces the first.
        operand_ = DisplayValue();
    }
    // After percent, the pending operator becomes '=', so the next operator starts from the shown
    // result.
    operator_ = (k == u'%') ? QChar(u'=') : k;
    // OnResult fires only for '=' and '%', once the display holds the result.
    if ((k == u'=' || k == u'%') && status_ != csError && OnResult)
        OnResult(this);
    return true;
}

void TLocCalculator::MemoryKey(const QString& key)
{
    // Memory keys do nothing in the error state.
    if (status_ == csError)
        return;
    if (key == QLatin1String("MP"))
        memory_ += DisplayValue();
    else if (key == QLatin1String("MS"))
        memory_ = DisplayValue();
    else if (key == QLatin1String("MR")) {
        Mostra(memory_);
        // A recalled value counts as an entry, so the next operator uses it and further digits
        // extend it. Every other memory key ends the entry.
        status_ = csValid;
    } else if (key == QLatin1String("MC"))
        memory_ = 0.0;
    if (key != QLatin1String("MR"))
        status_ = csFirst;
    UpdateLabel();
}

void TLocCalculator::CopyToClipboard() const
{
    QApplication::clipboard()->setText(display_);
}

void TLocCalculator::PasteFromClipboard()
{
    QString s = QApplication::clipboard()->text();
    // Currency symbols, surrounding spaces and thousand separators are removed before parsing, so
    // "1,234.50" under comma grouping becomes 1234.5. Anything still unparsable only beeps.
    s.remove(FormatSettings().CurrencyString);
    s = Trim(s);
    s.remove(FormatSettings().ThousandSeparator);
    double v = 0;
    if (!TryStrToFloat(s, v)) {
        Refused();
        return;
    }
    Mostra(v);
    status_ = csValid;
}

void TLocCalculator::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    QChar ch;
    // Special keys become the same control characters the buttons send, and any other key uses the
    // first character of its text. Keys the calculator rejects go on to the frame.
    if (event->key() == Qt::Key_Backspace)
        ch = QChar(8);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ch = QChar(13);
    else if (event->key() == Qt::Key_Escape)
        ch = QChar(27);
    else if (!event->text().isEmpty())
        ch = event->text().at(0);
    if (ch.isNull() || !CalcKey(ch))
        QFrame::keyPressEvent(event);
}

// ---- TPopupCalculator ----------------------------------------------------------------

TPopupCalculator::TPopupCalculator(QWidget* owner) : TPopupWindow(owner)
{
    setObjectName(QStringLiteral("PopupCalculator"));
    setAutoFillBackground(true);
    QPalette p = palette();
    // The popup's background takes the button colour, so the raised-on-hover buttons blend into
    // it.
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    calculator_ = new TLocCalculator(this);
    calculator_->SetPrecision(15);
    l->addWidget(calculator_);
    // 104 x 127 unless the captions need more room in the program's font.
    setFixedSize(l->totalMinimumSize().expandedTo(QSize(104, 127)));
    // A finished '=' or '%' closes the popup as accepted.
    calculator_->OnResult = [this](QObject*) { FinishPopup(true); };
}

TPopupCalculator::~TPopupCalculator() = default;

QVariant TPopupCalculator::ReadValue() const
{
    // An error state reads back as zero.
    return calculator_->Value();
}

void TPopupCalculator::WriteValue(const QVariant& value)
{
    calculator_->Clear();
    // Clearing first drops any error, operand and pending operator; an invalid variant starts at
    // zero.
    calculator_->SetValue(value.isValid() ? value.toDouble() : 0.0);
}

bool TPopupCalculator::PopupKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier) {
        if (key == Qt::Key_C) {
            calculator_->CopyToClipboard();
            return true;
        }
        if (key == Qt::Key_V) {
            calculator_->PasteFromClipboard();
            return true;
        }
    }
    // Backspace, Enter and Escape go to the calculator and count as handled when it accepts them.
    // Other keys return false and are left to the caller.
    if (key == Qt::Key_Backspace)
        return calculator_->CalcKey(QChar(8));
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return calculator_->CalcKey(QChar(13));
    if (key == Qt::Key_Escape)
        return calculator_->CalcKey(QChar(27));
    return false;
}

void TPopupCalculator::PopupKeyPress(QChar ch)
{
    calculator_->CalcKey(ch);
}
