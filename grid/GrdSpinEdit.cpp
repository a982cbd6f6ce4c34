/*
 * Implements the spin edit and its two arrow buttons. TExtTimerSpeedButton is an auto-repeating
 * button that paints a bevel, unless it is flat and not pressed, and then a glyph or a style
 * arrow. TGrdSpinButton lays out two of these and turns their clicks into OnUpClick or
 * OnDownClick, after focusing the control it serves. TGrdSpinEdit wires those callbacks to Step,
 * which reads the text as the spin type's value, moves it by one increment (or one date or time
 * field under the caret) and writes it back clamped. SpinCalc does the parsing, formatting,
 * clamping and key filtering, and leaving the control runs CheckValue on whatever was typed.
 */
#include "grid/GrdSpinEdit.h"

#include "platform/rtl/FormatSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

// ---- TExtTimerSpeedButton ------------------------------------------------------

TExtTimerSpeedButton::TExtTimerSpeedButton(TArrow arrow, QWidget* parent) : QAbstractButton(parent), arrow_(arrow)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRepeat(true);
    setAutoRepeatDelay(400);
    setAutoRepeatInterval(100);
}

void TExtTimerSpeedButton::SetGlyph(const QPixmap& g)
{
    glyph_ = g;
    update();
}

void TExtTimerSpeedButton::SetFlat(bool v)
{
    flat_ = v;
    update();
}

void TExtTimerSpeedButton::SetTransparent(bool v)
{
    transparent_ = v;
    update();
}

void TExtTimerSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton frame;
    frame.initFrom(this);
    frame.rect = rect();
    if (isDown())
        frame.state |= QStyle::State_Sunken;
    else
        frame.state |= QStyle::State_Raised;
    // A transparent button skips the background fill so the parent shows through.
    if (!transparent_)
        p.fillRect(rect(), palette().button());
    // A flat button shows its bevel only while pressed.
    if (!flat_ || isDown())
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &frame, &p, this);

    if (!glyph_.isNull()) {
        const QPoint at = rect().center() - QPoint(glyph_.width() / 2, glyph_.height() / 2) +
                          (isDown() ? QPoint(1, 1) : QPoint());
        p.drawPixmap(at, glyph_);
        return;
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow is inset 2 pixels and moves one pixel right and down while pressed.
    arrow.rect = rect().adjusted(2, 2, -2, -2).translated(isDown() ? QPoint(1, 1) : QPoint());
    style()->drawPrimitive(arrow_ == arUp ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p,
                           this);
}

// ---- TGrdSpinButton ------------------------------------------------------------

TGrdSpinButton::TGrdSpinButton(QWidget* parent)
    : QWidget(parent),
      up_(new TExtTimerSpeedButton(TExtTimerSpeedButton::arUp, this)),
      down_(new TExtTimerSpeedButton(TExtTimerSpeedButton::arDown, this))
{
    setObjectName(QStringLiteral("GrdSpinButton"));
    resize(15, 25);
    // Every click, including each auto-repeat, goes through Clicked with its direction.
    connect(up_, &QAbstractButton::clicked, this, [this] { Clicked(true); });
    connect(down_, &QAbstractButton::clicked, this, [this] { Clicked(false); });
    Arrange();
}

void TGrdSpinButton::SetDirection(TSpinDirection d)
{
    direction_ = d;
    Arrange();
}

void TGrdSpinButton::SetFlat(bool v)
{
    up_->SetFlat(v);
    down_->SetFlat(v);
}

void TGrdSpinButton::SetTransparent(bool v)
{
    up_->SetTransparent(v);
    down_->SetTransparent(v);
}

void TGrdSpinButton::resizeEvent(QResizeEvent*) { Arrange(); }

void TGrdSpinButton::Arrange()
{
    const int w = width();
    const int h = height();
    if (direction_ == spVertical) {
        up_->setGeometry(0, 0, w, h / 2);
        // The lower half gets the odd pixel: height 17 gives up 8 and down 9.
        down_->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        // Horizontally, down is on the left and up on the right, and up gets the odd pixel.
        down_->setGeometry(0, 0, w / 2, h);
        up_->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

void TGrdSpinButton::Clicked(bool up)
{
    // Focus goes to the served control first, so a step acts on a focused edit.
    if (focusControl_ && !focusControl_->hasFocus() && focusControl_->isEnabled())
        focusControl_->setFocus();
    if (up) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (OnDownClick) {
        OnDownClick(this);
    }
}

// ---- TGrdSpinEdit --------------------------------------------------------------

TGrdSpinEdit::TGrdSpinEdit(QWidget* parent) : TMaskEdit(parent), button_(new TGrdSpinButton(this))
{
    button_->resize(15, 17);
    // This makes every button click focus this edit before stepping.
    button_->SetFocusControl(this);
    button_->OnUpClick = [this](QObject*) { UpClick(); };
    button_->OnDownClick = [this](QObject*) { DownClick(); };
    SetText(QStringLiteral("0"));
    PlaceButton();
    // FitHeight can only enlarge the initial height, never shrink it.
    FitHeight();
}

TGrdSpinEdit::~TGrdSpinEdit() = default;

void TGrdSpinEdit::SetSpinType(TSpinType t)
{
    spinType_ = t;
}

int TGrdSpinEdit::Value() const
{
    int v = 0;
    // Text that does not parse reads as 0, not as the last good value.
    return SpinCalc::ReadInt(text(), v) ? v : 0;
}

void TGrdSpinEdit::SetValue(int v)
{
    SetText(SpinCalc::IntText(SpinCalc::ClampInt(v, minValue_, maxValue_)));
}

double TGrdSpinEdit::FloatValue() const
{
    double v = 0;
    return SpinCalc::ReadFloat(text(), v) ? v : 0;
}

void TGrdSpinEdit::SetFloatValue(double v)
{
    SetText(SpinCalc::FloatText(SpinCalc::ClampFloat(v, minFloat_, maxFloat_), precision_));
}

TDateTime TGrdSpinEdit::DateValue() const
{
    TDateTime v = 0;
    return SpinCalc::ReadDate(text(), v) ? v : 0;
}

void TGrdSpinEdit::SetDateValue(TDateTime v)
{
    // Dates and times share the minDate_ and maxDate_ range.
    SetText(SpinCalc::DateText(SpinCalc::ClampFloat(v, minDate_, maxDate_)));
}

TDateTime TGrdSpinEdit::TimeValue() const
{
    TDateTime v = 0;
    return SpinCalc::ReadTime(text(), v) ? v : 0;
}

void TGrdSpinEdit::SetTimeValue(TDateTime v)
{
    SetText(SpinCalc::TimeText(SpinCalc::ClampFloat(v, minDate_, maxDate_)));
}

void TGrdSpinEdit::SetPrecision(int v)
{
    // Negative precision becomes 0.
    precision_ = v < 0 ? 0 : v;
}

void TGrdSpinEdit::SetSpinFlat(bool v)
{
    spinFlat_ = v;
    // The flag is also passed on to both arrow buttons.
    button_->SetFlat(v);
}

void TGrdSpinEdit::SetSpinTransparent(bool v)
{
    spinTransparent_ = v;
    button_->SetTransparent(v);
}

void TGrdSpinEdit::SetAutoSize(bool v)
{
    autoSize_ = v;
    // Turning AutoSize on grows a control that is too short straight away.
    FitHeight();
}

void TGrdSpinEdit::UpClick() { Step(+1); }
void TGrdSpinEdit::DownClick() { Step(-1); }

void TGrdSpinEdit::Step(int dir)
{
    // A read-only spin beeps and leaves its text and modified state as they are.
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    // The caret is read before the setters replace the text.
    const int caret = cursorPosition();
    switch (spinType_) {
    case sptNormal:
        // For example, with text "5", Increment 1 and MaxValue 100, Up gives 6; at "100", Up gives
        // 101, which is clamped back to 100.
        SetValue(Value() + dir * increment_);
        break;
    case sptFloat:
        SetFloatValue(FloatValue() + dir * incrementFloat_);
        break;
    case sptDate: {
        // The field under the caret is found with the locale's date separator, and only that field
        // is stepped.
        const int field = SpinCalc::FieldAt(text(), caret, FormatSettings().DateSeparator);
        SetDateValue(SpinCalc::StepDateField(DateValue(), field, dir));
        // The caret goes back where it was, capped at the new text length, so repeated steps keep
        // hitting the same field.
        setCursorPosition(qMin(caret, static_cast<int>(text().size())));
        break;
    }
    case sptTime: {
        const int field = SpinCalc::FieldAt(text(), caret, FormatSettings().TimeSeparator);
        SetTimeValue(SpinCalc::StepTimeField(TimeValue(), field, dir));
        setCursorPosition(qMin(caret, static_cast<int>(text().size())));
        break;
    }
    }
    // Marks the edit modified even when clamping kept the same text.
    SetModified(true);
}

void TGrdSpinEdit::CheckValue()
{
    QString shown;
    switch (spinType_) {
    case sptNormal:
        shown = SpinCalc::IntText(SpinCalc::ClampInt(Value(), minValue_, maxValue_));
        break;
    case sptFloat:
        shown = SpinCalc::FloatText(SpinCalc::ClampFloat(FloatValue(), minFloat_, maxFloat_), precision_);
        break;
    case sptDate:
        shown = SpinCalc::DateText(SpinCalc::ClampFloat(DateValue(), minDate_, maxDate_));
        break;
    case sptTime:
        shown = SpinCalc::TimeText(SpinCalc::ClampFloat(TimeValue(), minDate_, maxDate_));
        break;
    }
    // Text is rewritten only when it differs, so text already in range is left as it is.
    if (shown != text())
        SetText(shown);
}

void TGrdSpinEdit::CutToClipboard()
{
    // With EditorEnabled off, or when read-only, cut and paste are ignored.
    if (editorEnabled_ && !ReadOnly())
        TMaskEdit::CutToClipboard();
}

void TGrdSpinEdit::PasteFromClipboard()
{
    if (editorEnabled_ && !ReadOnly())
        TMaskEdit::PasteFromClipboard();
}

void TGrdSpinEdit::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    switch (Key) {
    case Qt::Key_Up:
        // The Up and Down arrows step like the buttons and are consumed.
        UpClick();
        Key = 0;
        break;
    case Qt::Key_Down:
        DownClick();
        Key = 0;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (returnIsTab_) {
            // The Tab acts now: a key typed behind the Enter belongs to the
            // control the Tab moves to.
            Key = 0;
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(this, &tab);
        }
        break;
    case Qt::Key_Delete:
        // Delete is swallowed while typing is disabled.
        if (!editorEnabled_)
            Key = 0;
        break;
    default:
        break;
    }
    // Only keys not consumed above reach the masked edit; with ReturnIsTab on, Enter is consumed
    // and a synthetic Tab is sent instead.
    if (Key != 0)
        TMaskEdit::KeyDown(Key, Shift);
}

void TGrdSpinEdit::KeyPress(QChar& Key)
{
    SpinCalc::TSpinCharContext c;
    c.type = spinType_;
    c.ch = Key;
    c.text = text();
    // With no selection, the caret is the selection start and the length is 0.
    c.selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    c.selLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    c.precision = precision_;
    c.editorEnabled = editorEnabled_;
    QChar out;
    // SpinCalc judges each typed character: beep and drop it, drop it silently, or accept it,
    // possibly changed to the character in out.
    switch (SpinCalc::FilterSpinChar(c, out)) {
    case SpinCalc::scBeep:
        QApplication::beep();
        Key = QChar();
        return;
    case SpinCalc::scDrop:
        Key = QChar();
        return;
    case SpinCalc::scAccept:
        Key = out;
        break;
    }
    // Only accepted characters, as rewritten, reach the masked edit.
    TMaskEdit::KeyPress(Key);
}

void TGrdSpinEdit::DoEnter()
{
    TMaskEdit::DoEnter();
    if (autoSelect_)
        selectAll();
}

void TGrdSpinEdit::DoExit()
{
    // The value is clamped before the base exit handling runs, so that handling sees the corrected
    // text.
    CheckValue();
    TMaskEdit::DoExit();
}

void TGrdSpinEdit::resizeEvent(QResizeEvent* e)
{
    TMaskEdit::resizeEvent(e);
    PlaceButton();
}

void TGrdSpinEdit::PlaceButton()
{
    const int h = qMin(17, height());
    // Same placement as the button edit: 15 wide, at most 17 tall, centred vertically and inside
    // the frame.
    button_->setGeometry(width() - 15 - (hasFrame() ? 2 : 0), (height() - h) / 2, 15, h);
    // The right margin is fixed at 17, the button width plus 2.
    setTextMargins(0, 0, 15 + 2, 0);
}

void TGrdSpinEdit::FitHeight()
{
    if (!autoSize_)
        return;
    const QFontMetrics fm(font());
    // A quarter of the text height of air, plus the border when there is one.
    int h = fm.height() + fm.height() / 4 + 2;
    if (hasFrame())
        h += 4;
    // Only grows the control; a taller control keeps its height.
    if (height() < h)
        resize(width(), h);
}
