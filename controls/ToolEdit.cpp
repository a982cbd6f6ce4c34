/*
 * Provides a line edit with a button at its right edge, plus subclasses that use the button to
 * pick a file, a folder or a date. TCustomComboEdit owns a button container and, optionally, a
 * TPopupWindow. A click goes through ButtonClick to ButtonAction, which subclasses override to run
 * a dialog or to toggle the pop-up. OpenPopup hands the edit's text to the pop-up, installs an
 * application-wide event filter so outside presses close it, and may make the edit read-only;
 * PopupCloseUp undoes each step and, on acceptance, brings the value back through
 * CanAcceptPopupValue and TakeValue. The date edit converts between text and TDateTime with a mask
 * built from its date format.
 */
#include "controls/ToolEdit.h"

#include "controls/BrowseFolderDlg.h"
#include "controls/DateUtil.h"
#include "controls/PickDate.h"
#include "controls/Picture.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <cmath>

namespace {

// Keeps only Shift, Control and Alt, so keypad or meta flags on an event do not stop a key from
// matching a click key or a modifier test.
Qt::KeyboardModifiers ShiftCtrlAlt(Qt::KeyboardModifiers m)
{
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

// The two default button pictures, drawn once. Images, not pixmaps, so that
// nothing platform-bound outlives the application object.
const QImage& FileEditImage()
{
    // Built on first use and kept in a function-local static, so every file or folder edit shares
    // one 13x11 picture.
    static const QImage image = [] {
        QImage img(13, 11, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        // A small folder.
        p.setPen(QColor(0x80, 0x80, 0x00));
        p.setBrush(QColor(0xff, 0xff, 0x80));
        p.drawRect(0, 2, 11, 7);
        p.drawLine(1, 1, 4, 1);
        p.setBrush(QColor(0xc0, 0xc0, 0x40));
        p.drawPolygon(QPolygon({QPoint(2, 4), QPoint(12, 4), QPoint(10, 9), QPoint(0, 9)}));
        return img;
    }();
    return image;
}

// Draws one calendar face, with grey ink and fill when disabled. The dot loops cover x = 3, 5, 7,
// 9, 11 and y = 6, 8, 10, which gives a grid of 5 by 3 dots.
QImage CalendarPicture(bool disabled)
{
    QImage img(15, 13, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QColor ink = disabled ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);
    p.setPen(ink);
    p.setBrush(disabled ? QColor(0xd4, 0xd0, 0xc8) : QColor(Qt::white));
    p.drawRect(1, 1, 12, 11);
    p.fillRect(2, 2, 11, 3, disabled ? QColor(0xa0, 0xa0, 0xa0) : QColor(0x80, 0x00, 0x00));
    for (int y = 6; y <= 10; y += 2)
        for (int x = 3; x <= 11; x += 2)
            img.setPixel(x, y, ink.rgba());
    return img;
}

// Up and disabled images side by side.
const QImage& DateEditImage()
{
    // The result is twice the width of one face: the enabled face sits at x 0 and the disabled one
    // at x = face width, so the image holds two frames of equal width.
    static const QImage image = [] {
        const QImage up = CalendarPicture(false);
        const QImage off = CalendarPicture(true);
        QImage img(up.width() * 2, up.height(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.drawImage(0, 0, up);
        p.drawImage(up.width(), 0, off);
        return img;
    }();
    return image;
}

// Draws three 2x2 dots spaced s apart and centred in a strip 6 pixels narrower than the button.
// For buttonWidth 22: w = 16, s = clamp(5, 1, 3) = 3, total = 12, and the dots start at x 2, 7 and
// 12. On tiny widths x can be negative, and the bounds test skips any pixel outside the image.
QPixmap EllipsisBitmap(int buttonWidth)
{
    const int w = std::max(buttonWidth - 6, 1);
    QImage img(w, 4, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const int s = std::clamp((w - 6) / 2, 1, 3);
    const int total = 3 * 2 + 2 * s;
    int x = (w - total) / 2;
    for (int dot = 0; dot < 3; ++dot, x += 2 + s)
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 1; dy < 3; ++dy)
                if (x + dx >= 0 && x + dx < w)
                    img.setPixel(x + dx, dy, qRgb(0, 0, 0));
    return QPixmap::fromImage(img);
}

// Draws a downward triangle 4 rows high in which row r runs from x0+r to x0+6-r, so 7 pixels at
// the top and 1 at the bottom. Because the image is at least 7 wide, x0 is never negative. For
// width 17 the image is 11 wide and x0 = 2.
QPixmap DropDownBitmap(int width)
{
    QImage img(std::max(width - 6, 7), 4, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::black);
    const int x0 = (img.width() - 7) / 2;
    for (int row = 0; row < 4; ++row)
        p.drawLine(x0 + row, row, x0 + 6 - row, row);
    return QPixmap::fromImage(img);
}

// The folder of a path ("" for a bare name).
QString FolderOf(const QString& path)
{
    // Using max(slash, 1) keeps the root slash: "/etc" gives "/", "/a/b.txt" gives "/a" and
    // "b.txt" gives "".
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(std::max(slash, 1));
}

bool DirectoryExists(const QString& dir)
{
    // An empty name is rejected without asking the file system.
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

QString QuotedIfBlank(const QString& name)
{
    // Wraps a name containing a space in double quotes unless it already starts with one, so "my
    // file.txt" becomes "\"my file.txt\"". FirstItem later reads this back as a single item.
    return name.contains(u' ') && !name.startsWith(u'"') ? u'"' + name + u'"' : name;
}

// shellBrowser selects TBrowseFolderDlg; otherwise SelectDirectory runs with "/" as its root. When
// the browser is cancelled, dir is left as it was and the function returns false.
bool RunFolderDialog(bool shellBrowser, const QString& prompt, QString& dir)
{
    if (shellBrowser) {
        TBrowseFolderDlg dlg;
        dlg.SetTitle(prompt);
        dlg.SetFolder(dir);
        if (!dlg.Execute())
            return false;
        dir = dlg.Folder();
        return true;
    }
    return SelectDirectory(prompt, QStringLiteral("/"), dir);
}

} // namespace

// ---- TPopupWindow -----------------------------------------------------------------

TPopupWindow::TPopupWindow(QWidget* owner)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), owner_(owner)
{
    // Because the window does not activate, the edit keeps keyboard focus while the pop-up shows.
    // Keys therefore reach the edit, which forwards them through PopupKeyDown and PopupKeyPress.
    // The window stays hidden until ShowAt.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    hide();
}

// The base pop-up handles no keys; subclasses override these two hooks.
bool TPopupWindow::PopupKeyDown(int, Qt::KeyboardModifiers)
{
    return false;
}

void TPopupWindow::PopupKeyPress(QChar)
{
}

// Reports the close through OnCloseUp, which SetPopup points at the owning edit's PopupCloseUp.
// Without a handler, closing does nothing here.
void TPopupWindow::FinishPopup(bool accept)
{
    if (OnCloseUp)
        OnCloseUp(this, accept);
}

// screenPos is in global coordinates, as computed by OpenPopup.
void TPopupWindow::ShowAt(const QPoint& screenPos)
{
    move(screenPos);
    show();
    raise();
}

void TPopupWindow::HidePopup()
{
    hide();
}

// A left release inside the frame accepts the value; one that ends outside, such as after dragging
// away, closes the pop-up without accepting.
void TPopupWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FinishPopup(rect().contains(event->position().toPoint()));
    QFrame::mouseReleaseEvent(event);
}

// ---- TEditButton --------------------------------------------------------------------

TEditButton::TEditButton(QWidget* parent) : TCtlSpeedButton(parent)
{
    // The button never takes focus, so pressing it leaves keyboard focus in the edit.
    setFocusPolicy(Qt::NoFocus);
}

// OnPress fires on the press, before the base class turns the release into a click. This lets the
// combo edit close a visible pop-up before the click arrives.
void TEditButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnPress)
        OnPress();
    TCtlSpeedButton::mousePressEvent(event);
}

// When the button is not held down, its two leftmost columns are redrawn in the button and light
// colours, which marks it off from the text area.
void TEditButton::Paint(QPainter& p)
{
    TCtlSpeedButton::Paint(p);
    if (State() != rbsDown && State() != rbsExclusive) {
        p.setPen(palette().color(QPalette::Button));
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(1, 0, 1, height() - 1);
    }
}

// ---- TCustomComboEdit -----------------------------------------------------------------

TCustomComboEdit::TCustomComboEdit(QWidget* parent) : TMaskEdit(parent)
{
    // The container is the button's only parent and is the part UpdateButtonLayout moves and
    // shows. PaintComboEdit reads its width as the button width.
    container_ = new QWidget(this);
    container_->setObjectName(QStringLiteral("ButtonContainer"));
    button_ = new TEditButton(container_);
    button_->setObjectName(QStringLiteral("Button"));
    // A press that closed the pop-up sets IgnoreNextClick, so the click that follows is dropped
    // once instead of reopening the pop-up.
    button_->OnClick = [this](QObject*) {
        if (button_->IgnoreNextClick()) {
            button_->SetIgnoreNextClick(false);
            return;
        }
        ButtonClick();
    };
    button_->OnPress = [this] {
        if (popupVisible_) {
            // The press closes the pop-up; the click that follows must not reopen it.
            PopupCloseUp(this, true);
            button_->SetIgnoreNextClick(true);
        } else if (focusPolicy() != Qt::NoFocus && !hasFocus()) {
            setFocus(Qt::MouseFocusReason);
        }
    };
    // Lays out once at the initial size so the button is placed before any resize event arrives.
    resize(121, 21);
    UpdateButtonLayout();
}

// Removing the application filter matters if the edit is destroyed while a pop-up is open, because
// OpenPopup installed the filter on qApp.
TCustomComboEdit::~TCustomComboEdit()
{
    // The button must not call back into a half-destroyed edit.
    button_->OnClick = nullptr;
    button_->OnPress = nullptr;
    if (popup_)
        popup_->OnCloseUp = nullptr;
    qApp->removeEventFilter(this);
}

// suppressChange_ lets CheckValidDate rewrite the text without raising a change notification.
void TCustomComboEdit::Change()
{
    if (!suppressChange_)
        TMaskEdit::Change();
}

void TCustomComboEdit::SetReadOnly(bool value)
{
    readOnly_ = value;
    UpdateEditReadOnly();
}

void TCustomComboEdit::SetDirectInput(bool value)
{
    directInput_ = value;
    UpdateEditReadOnly();
}

bool TCustomComboEdit::IsReadOnly() const
{
    return readOnly_;
}

void TCustomComboEdit::UpdateEditReadOnly()
{
    // The widget is read-only when the caller asked for it, when direct input is off, or while a
    // pop-up opened with disableEdit is visible. readOnly_ keeps only the caller's choice, and
    // IsReadOnly reports that choice rather than the widget's state.
    setReadOnly(readOnly_ || !directInput_ || (popupVisible_ && popupDisablesEdit_));
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind value)
{
    glyphKind_ = value;
    UpdateGlyph();
}

QPixmap TCustomComboEdit::Glyph() const
{
    return customGlyph_;
}

void TCustomComboEdit::SetGlyph(const QPixmap& value)
{
    customGlyph_ = value;
    // Assigning a picture switches the kind to gkCustom, so later SetNumGlyphs calls apply to it.
    glyphKind_ = gkCustom;
    UpdateGlyph();
}

int TCustomComboEdit::NumGlyphs() const
{
    // In the default kind the subclass decides the frame count; the custom count is the value
    // clamped by SetNumGlyphs.
    return glyphKind_ == gkDefault ? DefaultNumGlyphs() : customNumGlyphs_;
}

void TCustomComboEdit::SetNumGlyphs(int value)
{
    customNumGlyphs_ = std::clamp(value, 1, 4);
    if (glyphKind_ == gkCustom)
        UpdateGlyph();
}

void TCustomComboEdit::UpdateGlyph()
{
    // In the default kind the button widens to one frame plus 6 but never narrows; for example, a
    // 30-wide two-frame image gives 30/2 + 6 = 21. The drop-down kind takes the style's scroll bar
    // width, and the ellipsis kind is redrawn at the current width.
    switch (glyphKind_) {
    case gkCustom:
        button_->SetNumGlyphs(customNumGlyphs_);
        button_->SetGlyph(customGlyph_);
        break;
    case gkDefault: {
        const QPixmap bmp = DefaultButtonBitmap();
        const int count = DefaultNumGlyphs();
        button_->SetNumGlyphs(count);
        button_->SetGlyph(bmp);
        if (!bmp.isNull())
            buttonWidth_ = std::max(bmp.width() / count + 6, buttonWidth_);
        break;
    }
    case gkDropDown:
        buttonWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        button_->SetNumGlyphs(1);
        button_->SetGlyph(DropDownBitmap(buttonWidth_));
        break;
    case gkEllipsis:
        button_->SetNumGlyphs(1);
        button_->SetGlyph(EllipsisBitmap(buttonWidth_));
        break;
    }
    UpdateButtonLayout();
}

void TCustomComboEdit::SetButtonWidth(int value)
{
    // Only the ellipsis picture depends on the width, so it is the only one redrawn here.
    buttonWidth_ = value;
    if (glyphKind_ == gkEllipsis)
        button_->SetGlyph(EllipsisBitmap(buttonWidth_));
    UpdateButtonLayout();
}

QString TCustomComboEdit::ButtonHint() const
{
    return button_->toolTip();
}

void TCustomComboEdit::SetButtonHint(const QString& value)
{
    button_->setToolTip(value);
}

void TCustomComboEdit::UpdateButtonLayout()
{
    // A width below 2 hides the button and returns the whole width to the text.
    if (buttonWidth_ < 2) {
        container_->hide();
        setTextMargins(0, 0, 0, 0);
        return;
    }
    // The container sits inside the frame at the right edge and fills the inner height. The right
    // text margin is the button width plus 2. For example, width 121, height 21, frame 2 and
    // button 21 give a container at x 98, 17 pixels high.
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int h = std::max(height() - 2 * frame, 1);
    container_->setGeometry(width() - frame - buttonWidth_, frame, buttonWidth_, h);
    button_->setGeometry(0, 0, buttonWidth_, h);
    container_->show();
    setTextMargins(0, 0, buttonWidth_ + 2, 0);
}

int TCustomComboEdit::MinimumHeight() const
{
    // The smaller text height of the two fonts, four border widths and one pixel.
    const int textHeight = std::min(fontMetrics().height(), QFontMetrics(QApplication::font()).height());
    // For a 13-pixel font height this gives 13 + 4 + 1 = 18.
    return textHeight + 4 * 1 + 1;
}

QSize TCustomComboEdit::minimumSizeHint() const
{
    QSize s = TMaskEdit::minimumSizeHint();
    s.setHeight(MinimumHeight());
    return s;
}

void TCustomComboEdit::resizeEvent(QResizeEvent* event)
{
    TMaskEdit::resizeEvent(event);
    // Too low to show a line of text: grow back.
    const int minHeight = MinimumHeight();
    // The resize here triggers a nested resizeEvent, which lays out the button, so this call
    // returns without doing so.
    if (height() < minHeight) {
        resize(width(), minHeight);
        return;
    }
    UpdateButtonLayout();
}

void TCustomComboEdit::changeEvent(QEvent* event)
{
    TMaskEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateButtonLayout();
    // The pop-up is a separate top-level window, so it is given the edit's layout direction
    // explicitly.
    if (event->type() == QEvent::LayoutDirectionChange && popup_)
        popup_->setLayoutDirection(layoutDirection());
}

// The edit owns its pop-up: replacing it deletes the old one. Passing the same pointer does
// nothing.
void TCustomComboEdit::SetPopup(TPopupWindow* popup)
{
    if (popup_ == popup)
        return;
    // A visible pop-up is closed without accepting before it is swapped out.
    if (popupVisible_)
        ClosePopupQuietly();
    if (popup_) {
        // Clearing the callback first keeps the deleted pop-up from calling back during its own
        // destruction.
        popup_->OnCloseUp = nullptr;
        delete popup_;
    }
    popup_ = popup;
    if (popup_)
        popup_->OnCloseUp = [this](QObject* sender, bool accept) { PopupCloseUp(sender, accept); };
}

void TCustomComboEdit::ButtonClick()
{
    // A read-only edit ignores the button unless alwaysEnable_ is set. OnButtonClick runs before
    // the subclass action.
    if (readOnly_ && !alwaysEnable_)
        return;
    if (OnButtonClick)
        OnButtonClick(this);
    ButtonAction();
}

// Toggles the pop-up; with no pop-up, the base class does nothing.
void TCustomComboEdit::ButtonAction()
{
    if (!popup_)
        return;
    if (!popupVisible_)
        OpenPopup(true);
    else
        PopupCloseUp(this, true);
}

// Places the pop-up below the edit, or above it when it would pass the screen bottom. epaRight
// aligns the right edges, falling back to the left edge if that leaves the screen. Otherwise the
// left edges align, shifting left on overflow; for example, an edit at x 1800, 100 wide, with a
// 200-wide pop-up on a 1920 screen gives x 1700. The final clamp keeps x on screen. A fixed
// rectangle stands in when the widget has no screen.
void TCustomComboEdit::OpenPopup(bool disableEdit)
{
    if (!popup_ || popupVisible_)
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    const int pw = popup_->width();
    const int ph = popup_->height();
    int y = origin.y() + height();
    if (y + ph > screenRect.bottom() + 1)
        y = origin.y() - ph;
    int x;
    if (popupAlign_ == epaRight) {
        x = origin.x() - (pw - width());
        if (x < screenRect.left())
            x = origin.x();
    } else {
        x = origin.x();
        if (x + pw > screenRect.right() + 1)
            x -= pw - width();
    }
    x = std::clamp(x, screenRect.left(), std::max(screenRect.left(), screenRect.right() + 1 - pw));

    // Blank text goes to the pop-up as a null QVariant.
    PassValueToPopup(text().trimmed().isEmpty() ? QVariant() : QVariant(text()));
    // Focus is taken before showing, so keys typed while the pop-up is up reach this edit.
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    ShowPopupAt(QPoint(x, y));
    // State is set only after the pop-up is shown; UpdateEditReadOnly reads popupDisablesEdit_.
    popupVisible_ = true;
    popupDisablesEdit_ = disableEdit;
    UpdateEditReadOnly();
    // Any press outside the edit, its button and its pop-up closes the pop-up.
    qApp->installEventFilter(this);
    PopupChanged();
}

void TCustomComboEdit::ShowPopupAt(const QPoint& screenPos)
{
    popup_->ShowAt(screenPos);
}

void TCustomComboEdit::HidePopupWindow()
{
    if (popup_)
        popup_->HidePopup();
}

// The base class accepts every value unchanged; subclasses may veto it or rewrite it in place.
bool TCustomComboEdit::CanAcceptPopupValue(QVariant&)
{
    return true;
}

void TCustomComboEdit::TakeValue(const QVariant& value)
{
    // The text and modified flag change only when the value's string differs from the current
    // text.
    const QString s = value.toString();
    if (s != text()) {
        setText(s);
        setModified(true);
    }
}

void TCustomComboEdit::PassValueToPopup(const QVariant& value)
{
    if (popup_)
        popup_->WriteValue(value);
}

QVariant TCustomComboEdit::ReadPopupValue()
{
    return popup_ ? popup_->ReadValue() : QVariant();
}

void TCustomComboEdit::PopupCloseUp(QObject*, bool Accept)
{
    // closing_ blocks re-entry, for example when the focus change below leads to focusOutEvent
    // calling ClosePopupQuietly.
    if (!popupVisible_ || closing_)
        return;
    closing_ = true;
    qApp->removeEventFilter(this);
    // The value is read before hiding, while the pop-up still holds it.
    QVariant value = ReadPopupValue();
    HidePopupWindow();
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    // State is cleared before TakeValue, so the edit is writable again when the value is taken.
    popupDisablesEdit_ = false;
    popupVisible_ = false;
    UpdateEditReadOnly();
    update();
    // Acceptance needs the caller's request, the subclass's consent and a writable edit, unless
    // alwaysEnable_ is set.
    if (Accept && CanAcceptPopupValue(value) && (!readOnly_ || alwaysEnable_)) {
        TakeValue(value);
        if (hasFocus())
            selectAll();
    }
    closing_ = false;
    PopupChanged();
}

// Closes without taking the pop-up's value.
void TCustomComboEdit::ClosePopupQuietly()
{
    PopupCloseUp(this, false);
}

bool TCustomComboEdit::IsClickKey(const QKeyEvent* event) const
{
    // Only the first key of the clickKey_ sequence is compared, using the narrowed modifiers.
    if (clickKey_.isEmpty())
        return false;
    const Qt::KeyboardModifiers mods = ShiftCtrlAlt(event->modifiers());
    return QKeyCombination(mods, Qt::Key(event->key())) == clickKey_[0];
}

void TCustomComboEdit::keyPressEvent(QKeyEvent* event)
{
    // The click key acts only when the button has a width.
    if (IsClickKey(event) && buttonWidth_ > 0) {
        ButtonClick();
        event->accept();
        return;
    }
    const int key = event->key();
    // While a pop-up is visible, Return and Enter accept and Escape cancels; all other keys go to
    // the base edit.
    if (popupVisible_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        PopupCloseUp(this, key != Qt::Key_Escape);
        event->accept();
        return;
    }
    TMaskEdit::keyPressEvent(event);
}

void TCustomComboEdit::focusInEvent(QFocusEvent* event)
{
    TMaskEdit::focusInEvent(event);
}

void TCustomComboEdit::focusOutEvent(QFocusEvent* event)
{
    // A focus move caused by a pop-up keeps it open; any other focus loss closes it without
    // accepting.
    if (popupVisible_ && event->reason() != Qt::PopupFocusReason)
        ClosePopupQuietly();
    TMaskEdit::focusOutEvent(event);
}

void TCustomComboEdit::mousePressEvent(QMouseEvent* event)
{
    // A left press in the text area closes the pop-up without accepting.
    if (popupVisible_ && event->button() == Qt::LeftButton)
        ClosePopupQuietly();
    TMaskEdit::mousePressEvent(event);
}

bool TCustomComboEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on qApp, so it sees presses anywhere in the application. Presses on the
    // edit, its button (a descendant) or the pop-up are left alone. The filter never consumes an
    // event; it returns the base result.
    if (popupVisible_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const bool ours = w == this || isAncestorOf(w) || (popup_ && (w == popup_ || popup_->isAncestorOf(w)));
        if (!ours)
            ClosePopupQuietly();
    }
    return TMaskEdit::eventFilter(watched, event);
}

// ---- unfocused text --------------------------------------------------------------------

bool PaintComboEdit(TCustomComboEdit* editor, const QString& text, Qt::Alignment alignment, bool standardPaint,
                    QPainter& painter)
{
    // For a right-to-left standard paint, it only sets the alignment and returns false, so the
    // caller paints normally. Otherwise it draws the frame, background and text itself and returns
    // true.
    if (standardPaint && editor->layoutDirection() == Qt::RightToLeft) {
        editor->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        return false;
    }
    QRect r = editor->rect();
    const QPalette& pal = editor->palette();
    if (editor->hasFrame()) {
        painter.setPen(pal.color(QPalette::Shadow));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    painter.fillRect(r, pal.color(editor->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    const QFontMetrics fm(editor->font());
    // The margin is a quarter of the smaller of the two font heights, for example 3 for a 13-pixel
    // font.
    const int margin = editor->hasFrame()
                           ? std::min(fm.height(), QFontMetrics(QApplication::font()).height()) / 4
                           : 0;
    const int buttonWidth = editor->ButtonContainer()->isVisible() ? editor->ButtonContainer()->width() : 0;
    // Adds 1 pixel when the button shows and the pop-up does not. For width 121, button 21, text
    // 40 and margin 3: right alignment gives x = 121 - 21 - 41 - 3 - 2 = 54, and centring gives
    // (121 - 21 - 41) / 2 = 29. While the pop-up is visible the text stays at the margin.
    const int textWidth = fm.horizontalAdvance(text) + (!editor->PopupVisible() && buttonWidth ? 1 : 0);
    int x = margin;
    if (!editor->PopupVisible()) {
        if (alignment & Qt::AlignRight)
            x = editor->width() - buttonWidth - textWidth - margin - 2;
        else if (alignment & Qt::AlignHCenter)
            x = (editor->width() - buttonWidth - textWidth) / 2;
    }
    painter.setPen(pal.color(editor->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(editor->font());
    painter.drawText(QRect(x, r.top(), editor->width() - buttonWidth - x, r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    return true;
}

// ---- TFileDirEdit -------------------------------------------------------------------

TFileDirEdit::TFileDirEdit(QWidget* parent) : TCustomComboEdit(parent)
{
    // Uses the folder picture from FileEditImage.
    SetGlyphKind(gkDefault);
}

QPixmap TFileDirEdit::DefaultButtonBitmap() const
{
    return QPixmap::fromImage(FileEditImage());
}

void TFileDirEdit::SetAcceptFiles(bool value)
{
    acceptFiles_ = value;
    // Drops are accepted exactly when the flag is set.
    setAcceptDrops(value);
}

QString TFileDirEdit::LongPathText() const
{
    // Paths here have one form only; the multiple-directory text is tidied.
    if (!multipleNames_)
        return text();
    // Removes blank items but keeps the rest untrimmed, so "a;;b; " becomes "a;b".
    QStringList items;
    for (const QString& item : text().split(u';'))
        if (!item.trimmed().isEmpty())
            items << item;
    return items.join(u';');
}

QString TFileDirEdit::ShortPathText() const
{
    return LongPathText();
}

void TFileDirEdit::DropFiles(const QStringList& names)
{
    // Clears the previous list, truncates each name to 255 characters, and stops after the first
    // name unless multiple names are allowed. OnDropFiles fires even when no local files were
    // dropped.
    if (!names.isEmpty()) {
        ClearDroppedList();
        for (const QString& name : names) {
            TakeDroppedName(name.left(255));
            if (!multipleNames_)
                break;
        }
    }
    if (OnDropFiles)
        OnDropFiles(this);
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Only URL drags are taken while acceptFiles_ is set; anything else goes to the base edit.
    if (acceptFiles_ && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    TCustomComboEdit::dragEnterEvent(event);
}

void TFileDirEdit::dropEvent(QDropEvent* event)
{
    if (!acceptFiles_ || !event->mimeData()->hasUrls()) {
        TCustomComboEdit::dropEvent(event);
        return;
    }
    QStringList names;
    // URLs that are not local files are skipped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    DropFiles(names);
    event->acceptProposedAction();
}

// ---- TFilenameEdit ------------------------------------------------------------------

TFilenameEdit::TFilenameEdit(QWidget* parent) : TFileDirEdit(parent)
{
}

QString TFilenameEdit::NormalizeFileName(const QString& text)
{
    // Trims the text and removes one pair of enclosing quotes, so ` "a b" ` gives `a b`.
    QString s = text.trimmed();
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"'))
        s = s.mid(1, s.size() - 2);
    return s;
}

bool TFilenameEdit::ValidFileName(const QString& name)
{
    // Rejects blank names, control characters, and any path component longer than 255 characters.
    if (name.trimmed().isEmpty())
        return false;
    for (QChar c : name)
        if (c.unicode() < 32)
            return false;
    for (const QString& part : name.split(u'/'))
        if (part.size() > 255)
            return false;
    return true;
}

QString TFilenameEdit::FirstItem(const QString& text)
{
    // Split as a command line: blanks part the items, double quotes group blanks
    // into an item and are dropped.
    QString item;
    bool quoted = false;
    qsizetype i = 0;
    // An unclosed quote runs to the end, so `"my file.txt -x` gives `my file.txt -x`, while `"my
    // file.txt" -x` gives `my file.txt`.
    while (i < text.size() && text[i].isSpace())
        ++i;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c.isSpace() && !quoted)
            break;
        else
            item += c;
    }
    return item;
}

QString TFilenameEdit::FileName() const
{
    // When the whole text names an existing file it is returned as is, so an unquoted name with
    // spaces still works; otherwise the first item is returned.
    if (!text().isEmpty() && QFileInfo(text()).isFile())
        return text();
    return FirstItem(text());
}

void TFilenameEdit::SetFileName(const QString& value)
{
    // Empty input clears the text. Invalid input throws EComboEditError and leaves the text
    // unchanged. A valid name is stored quoted if it contains a blank.
    if (value.isEmpty()) {
        setText(QString());
    } else {
        const QString name = NormalizeFileName(value);
        if (!ValidFileName(name))
            throw EComboEditError(Format(QStringLiteral("Invalid file name - %s"), {value}));
        setText(QuotedIfBlank(name));
    }
    // The dropped list is cleared on every call, including the ones made from TakeDroppedName.
    ClearDroppedList();
}

void TFilenameEdit::TakeDroppedName(const QString& name)
{
    // The first dropped name sets the text (and clears files_) before being appended, so files_
    // ends up as every dropped name while the text shows the first one.
    if (!multipleNames_ || files_.isEmpty())
        SetFileName(name);
    files_ << name;
}

void TFilenameEdit::ClearDroppedList()
{
    files_.clear();
}

void TFilenameEdit::ButtonAction()
{
    // OnBeforeDialog may change the starting name or cancel by clearing action.
    QString name = FileName();
    bool action = true;
    if (OnBeforeDialog)
        OnBeforeDialog(this, name, action);
    if (!action)
        return;
    FileDialogRequest request;
    request.kind = dialogKind_ == dkSave || dialogKind_ == dkSavePicture ? FileDialogRequest::Kind::Save
                                                                         : FileDialogRequest::Kind::Open;
    request.picture = dialogKind_ == dkOpenPicture || dialogKind_ == dkSavePicture;
    request.caption = dialogTitle_;
    request.filter = filter_;
    // A picture dialog left with the default filter offers the picture formats.
    if (request.picture && filter_ == QLatin1String("All files (*.*)|*.*") && !TPicture::GraphicFilter().isEmpty())
        request.filter = TPicture::GraphicFilter() + QLatin1Char('|') + filter_;
    request.filterIndex = filterIndex_;
    request.defaultExt = defaultExt_;
    request.initialDir = initialDir_;
    request.options = dialogOptions_;
    request.history = historyList_;
    request.comboBox = fileEditStyle_ == fsComboBox;
    // A valid current name supplies the start folder, if that folder exists, and the suggested
    // file name.
    if (ValidFileName(name)) {
        const QString folder = FolderOf(name);
        if (DirectoryExists(folder))
            request.initialDir = folder;
        const QString filePart = QFileInfo(name).fileName();
        request.fileName = ValidFileName(filePart) ? name : QString();
    }
    const std::optional<QString> answer = ::RunFileDialog(request);
    // An empty answer counts as a cancel.
    action = answer.has_value() && !answer->isEmpty();
    const QString chosen = action ? *answer : QString();
    if (action)
        name = chosen;
    if (isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    // OnAfterDialog sees either the chosen name or, after a cancel, the earlier one, and may
    // change it or veto the result.
    if (OnAfterDialog)
        OnAfterDialog(this, name, action);
    if (action) {
        setText(QuotedIfBlank(name));
        setModified(true);
        // The folder remembered is that of the dialog's answer, not of any name OnAfterDialog
        // substituted.
        const QString folder = FolderOf(chosen.isEmpty() ? name : chosen);
        if (!folder.isEmpty())
            initialDir_ = folder;
    }
}

// ---- TDirectoryEdit -----------------------------------------------------------------

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : TFileDirEdit(parent)
{
}

void TDirectoryEdit::TakeDroppedName(const QString& name)
{
    const QFileInfo info(name);
    // A dropped file becomes its folder. With multiple names allowed, each folder is appended
    // after a semicolon.
    const QString dir = info.isFile() ? FolderOf(name) : name;
    if (multipleNames_ && !text().isEmpty())
        setText(text() + u';' + dir);
    else
        setText(dir);
}

void TDirectoryEdit::ButtonAction()
{
    // Starts from the current text, then initialDir_, then the root. A folder that does not exist
    // also falls back to the root.
    QString name = text();
    bool action = true;
    if (OnBeforeDialog)
        OnBeforeDialog(this, name, action);
    if (!action)
        return;
    // A missing folder starts the browser at the root.
    if (name.isEmpty())
        name = initialDir_.isEmpty() ? QStringLiteral("/") : initialDir_;
    if (!DirectoryExists(name))
        name = QStringLiteral("/");
    // dkWin32 selects the browser dialog; any other kind uses SelectDirectory.
    action = RunFolderDialog(dialogKind_ == dkWin32, dialogText_, name);
    if (isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    if (OnAfterDialog)
        OnAfterDialog(this, name, action);
    if (!action)
        return;
    // Selected text is deleted first, so the new folder replaces the selection or is appended
    // after a semicolon.
    if (hasSelectedText())
        del();
    if (multipleNames_ && !text().isEmpty())
        setText(text() + u';' + name);
    else
        setText(name);
    setModified(true);
    // Only a folder that exists is remembered as the next start.
    if (DirectoryExists(name))
        initialDir_ = name;
}

// ---- TCustomDateEdit ----------------------------------------------------------------

TCustomDateEdit::TCustomDateEdit(QWidget* parent) : TCustomComboEdit(parent)
{
    // The colour is set before CreatePopup, which applies it. RefreshDateMask runs after the
    // pop-up exists so ConfigurePopup reaches it. dateFormat_ is still empty at that point, so the
    // remembered date is NullDate.
    popupColor_ = palette().color(QPalette::Button);
    SetGlyphKind(gkDefault);
    CreatePopup();
    RefreshDateMask();
}

TCustomDateEdit::~TCustomDateEdit()
{
    // Deletes the calendar while the date edit is still whole; the base destructor would only
    // clear the callback.
    SetPopup(nullptr);
}

QPixmap TCustomDateEdit::DefaultButtonBitmap() const
{
    return QPixmap::fromImage(DateEditImage());
}

void TCustomDateEdit::CreatePopup()
{
    TPopupWindow* popup = MakePopupCalendar(this, layoutDirection());
    QPalette pal = popup->palette();
    pal.setColor(QPalette::Window, popupColor_);
    popup->setPalette(pal);
    // autoFill makes the Window colour set just above actually paint the background.
    popup->setAutoFillBackground(true);
    SetPopup(popup);
    ConfigurePopup();
}

void TCustomDateEdit::ConfigurePopup()
{
    if (Popup())
        ConfigurePopupCalendar(Popup(), startOfWeek_, weekends_, weekendColor_, calendarHints_, UseFourDigitYears());
}

bool TCustomDateEdit::UseFourDigitYears() const
{
    // dyFour and dyTwo force the digit count; any other value follows DateUtil::FourDigitYear.
    switch (yearDigits_) {
    case dyFour:
        return true;
    case dyTwo:
        return false;
    default:
        return DateUtil::FourDigitYear();
    }
}

void TCustomDateEdit::RefreshDateMask()
{
    // The date is read with the old format before the format changes, then rewritten in the new
    // one by ApplyDate. For example, switching to four-digit years rewrites the year in full.
    const TDateTime remembered = dateFormat_.isEmpty() ? DateUtil::NullDate : GetDate();
    const QString format = DateUtil::DefDateFormat(UseFourDigitYears());
    const QString mask = DateUtil::DefDateMask(blanksChar_, UseFourDigitYears());
    if (mask != EditMask() || format != dateFormat_) {
        dateFormat_ = format;
        SetEditMask(QString());
        SetEditMask(mask);
    }
    ConfigurePopup();
    ApplyDate(remembered);
}

void TCustomDateEdit::SetBlanksChar(QChar value)
{
    // Control characters become a space; an unchanged character does nothing.
    if (value.unicode() < 32)
        value = u' ';
    if (value == blanksChar_)
        return;
    blanksChar_ = value;
    RefreshDateMask();
}

void TCustomDateEdit::SetYearDigits(TYearDigits value)
{
    if (value == yearDigits_)
        return;
    yearDigits_ = value;
    RefreshDateMask();
}

void TCustomDateEdit::SetCalendarHints(const QStringList& value)
{
    // Keeps at most the first four hints.
    calendarHints_ = value.mid(0, 4);
    ConfigurePopup();
}

void TCustomDateEdit::SetCalendarStyle(TCalendarStyle value)
{
    if (value == CalendarStyle())
        return;
    // csDialog drops the pop-up, so ButtonAction falls back to the modal date dialog; any other
    // style builds a new calendar.
    if (value == csDialog)
        SetPopup(nullptr);
    else
        CreatePopup();
}

void TCustomDateEdit::SetPopupColor(const QColor& value)
{
    popupColor_ = value;
    if (Popup()) {
        QPalette pal = Popup()->palette();
        pal.setColor(QPalette::Window, value);
        Popup()->setPalette(pal);
    }
}

void TCustomDateEdit::SetStartOfWeek(TDayOfWeekName value)
{
    startOfWeek_ = value;
    ConfigurePopup();
}

void TCustomDateEdit::SetWeekends(const TDaysOfWeek& value)
{
    weekends_ = value;
    ConfigurePopup();
}

void TCustomDateEdit::SetWeekendColor(const QColor& value)
{
    weekendColor_ = value;
    ConfigurePopup();
}

bool TCustomDateEdit::TextIsEmpty() const
{
    // Text holding only spaces, the blanks character and the date separator, such as an untouched
    // mask, counts as empty.
    const QChar sep = FormatSettings().DateSeparator;
    for (QChar c : text())
        if (c != u' ' && c != blanksChar_ && c != sep)
            return false;
    return true;
}

bool TCustomDateEdit::TryTextToDate(TDateTime& out) const
{
    // A day or month may stand after blanks (" 1/ 3/2004"), but each needs a
    // digit, and the year needs all its digits: "25/12/202 " is a year still
    // being typed, not the year 202.
    const QString t = text();
    if (t.size() < dateFormat_.size())
        return false;
    // Walks the format in runs of the same letter, for example "dd", "mm" and "yyyy" in
    // "dd/mm/yyyy". Separator positions are not checked here but are left to TryStrToDateFmt.
    for (qsizetype i = 0; i < dateFormat_.size();) {
        const QChar part = dateFormat_[i].toUpper();
        qsizetype end = i;
        while (end < dateFormat_.size() && dateFormat_[end].toUpper() == part)
            ++end;
        if (part.isLetter()) {
            qsizetype k = i;
            if (part != u'Y')
                while (k < end && (t[k] == u' ' || t[k] == blanksChar_))
                    ++k;
            if (k == end)
                return false;
            for (; k < end; ++k)
                if (!t[k].isDigit())
                    return false;
        }
        i = end;
    }
    return DateUtil::TryStrToDateFmt(dateFormat_, t, out);
}

TDateTime TCustomDateEdit::GetDate() const
{
    // std::trunc drops the time part of the current moment. Text that cannot be parsed also
    // returns the fallback instead of raising an error.
    const TDateTime fallback = defaultToday_ ? std::trunc(::Date()) : DateUtil::NullDate;
    if (TextIsEmpty())
        return fallback;
    TDateTime d;
    if (TryTextToDate(d))
        return d;
    return fallback;
}

void TCustomDateEdit::ApplyDate(TDateTime value)
{
    // Invalid and null dates become today when defaultToday_ is set; otherwise the text is
    // cleared.
    if (!DateUtil::IsValidDateValue(value) || value == DateUtil::NullDate)
        value = defaultToday_ ? std::trunc(::Date()) : DateUtil::NullDate;
    setText(value == DateUtil::NullDate ? QString() : FormatDateTime(dateFormat_, value));
}

void TCustomDateEdit::SetDate(TDateTime value)
{
    const TDateTime before = GetDate();
    ApplyDate(value);
    // The modified flag is set only when the resulting date differs, and is cleared when it does
    // not.
    setModified(GetDate() != before);
}

void TCustomDateEdit::SetDateAndSelect(TDateTime value)
{
    SetDate(value);
    if (DirectInput())
        selectAll();
}

void TCustomDateEdit::CheckValidDate()
{
    if (TextIsEmpty())
        return;
    // Change notifications stay suppressed while the text is reformatted; the previous setting is
    // restored on both the normal and the throwing path.
    const bool was = suppressChange_;
    suppressChange_ = true;
    try {
        TDateTime d;
        // An unreadable date throws EConvertError and leaves the typed text unchanged; a readable
        // one is rewritten in the edit's format.
        if (!TryTextToDate(d))
            throw EConvertError(Format(QStringLiteral("'%s' is not a valid date"), {text()}));
        SetDate(d);
    } catch (...) {
        suppressChange_ = was;
        throw;
    }
    suppressChange_ = was;
}

bool TCustomDateEdit::CanAcceptPopupValue(QVariant& value)
{
    // A null or empty value means NullDate. OnAcceptDate may change the date or reject it, and an
    // accepted date replaces the value in place.
    TDateTime d = value.isNull() || value.toString().isEmpty() ? DateUtil::NullDate : value.toDouble();
    bool action = true;
    if (OnAcceptDate)
        OnAcceptDate(this, d, action);
    if (action)
        value = d;
    return action;
}

void TCustomDateEdit::TakeValue(const QVariant& value)
{
    // The value holds a TDateTime number, as set by CanAcceptPopupValue.
    SetDate(value.toDouble());
}

void TCustomDateEdit::PassValueToPopup(const QVariant&)
{
    // The given value is ignored: the calendar gets the edit's date, or today when the text is
    // empty or unreadable.
    if (!Popup())
        return;
    TDateTime d;
    if (TextIsEmpty() || !TryTextToDate(d))
        d = std::trunc(::Date());
    Popup()->WriteValue(d);
}

void TCustomDateEdit::ButtonAction()
{
    // With a pop-up the base toggle runs; without one, the modal date dialog runs instead.
    if (Popup()) {
        TCustomComboEdit::ButtonAction();
        return;
    }
    TDateTime d = GetDate();
    const bool ok = RunDateDialog(d, dialogTitle_, startOfWeek_, weekends_, weekendColor_, calendarHints_);
    if (isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    if (!ok)
        return;
    bool action = true;
    if (OnAcceptDate)
        OnAcceptDate(this, d, action);
    if (!action)
        return;
    if (hasFocus())
        SetDateAndSelect(d);
    else
        SetDate(d);
}

void TCustomDateEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    const Qt::KeyboardModifiers mods = ShiftCtrlAlt(event->modifiers());
    const QString typed = event->text();
    const QChar ch = typed.isEmpty() ? QChar() : typed.at(0);

    // While the calendar is shown, page and arrow keys plus keypad + and - go to it as key
    // presses, and the characters + - T t go to it as characters. Alt+Down is left for the base
    // edit.
    if (PopupVisible() && Popup()) {
        const bool calendarKey = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up ||
                                 key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right ||
                                 ((key == Qt::Key_Plus || key == Qt::Key_Minus) && keypad);
        const bool calendarChar = ch == u'+' || ch == u'-' || ch == u'T' || ch == u't';
        if ((calendarKey && !(key == Qt::Key_Down && mods == Qt::AltModifier)) || calendarChar) {
            if (calendarKey)
                Popup()->PopupKeyDown(key, event->modifiers());
            if (calendarChar)
                Popup()->PopupKeyPress(ch);
            event->accept();
            return;
        }
    } else if (DirectInput()) {
        // Keypad + and - step the date by one day, starting from today when the text is empty; a
        // step that leaves the valid range is ignored.
        if ((key == Qt::Key_Plus || key == Qt::Key_Minus) && keypad && mods == Qt::NoModifier) {
            if (!ReadOnly()) {
                const TDateTime base = TextIsEmpty() ? std::trunc(::Date()) : GetDate();
                const TDateTime next = base + (key == Qt::Key_Plus ? 1 : -1);
                if (DateUtil::IsValidDateValue(next))
                    SetDate(next);
            }
            event->accept();
            return;
        }
        // Other + and - characters are swallowed so they never enter the mask.
        if (ch == u'+' || ch == u'-') {
            event->accept();
            return;
        }
        // T or t sets today's date unless the edit is read-only.
        if (ch == u'T' || ch == u't') {
            if (!ReadOnly())
                SetDate(std::trunc(::Date()));
            event->accept();
            return;
        }
    }
    TCustomComboEdit::keyPressEvent(event);
}

void TCustomDateEdit::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, so any visible pop-up is already closed without accepting.
    TCustomComboEdit::focusOutEvent(event);
    // Only leaving the edit for another control of the window counts; the
    // window losing activation (another application, its own closing) does not.
    if (!checkOnExit_ || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    try {
        // On success the text is reformatted; on failure HandleException reports the error while
        // the queued call returns focus to the edit.
        CheckValidDate();
    } catch (const std::exception& e) {
        // The text stays as typed and the user is sent back to it once the
        // focus change under way has finished.
        QMetaObject::invokeMethod(
            this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        HandleException(e);
    }
}

// ---- TDateEdit ----------------------------------------------------------------------

TDateEdit::TDateEdit(QWidget* parent) : TCustomDateEdit(parent)
{
}
