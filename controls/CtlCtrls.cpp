/*
 * Draws and drives speed buttons whose per-state glyph images are prepared once and kept in shared
 * lists, one per glyph size. A button's TCtlButtonGlyph takes a list from TGlyphCache::GetList on
 * its first StateImage call, adds the prepared image and remembers its index. Invalidate deletes
 * those slots and hands the list back through ReturnList, which drops an empty list, and the cache
 * with its last list. The cache is found again by object name as a direct child of the application
 * object. Mouse release, the drop-down menu and ButtonClick each settle Down and the shown state
 * the same way before Click fires, and group members release each other through ButtonPressed.
 */
#include "controls/CtlCtrls.h"
#include "controls/WinUtils.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>

// ---- TGlyphList --------------------------------------------------------------

int TGlyphList::Add(const QPixmap& image)
{
    // A freed slot is reused before the list grows, so indexes held by other glyphs stay valid;
    // e.g. with slots 0 to 2 used and 1 deleted, the next Add returns 1.
    const auto free = std::find(used_.begin(), used_.end(), false);
    int index = 0;
    if (free == used_.end()) {
        index = static_cast<int>(images_.size());
        images_.push_back(image);
        used_.push_back(true);
    } else {
        index = static_cast<int>(free - used_.begin());
        images_[index] = image;
        used_[index] = true;
    }
    // This counts live slots, not Capacity; ReturnList frees the list only when it reaches zero.
    ++used_count_;
    return index;
}

void TGlyphList::Delete(int index)
{
    // Out-of-range or already freed indexes are ignored, so a second Delete of one slot cannot
    // lower the count again.
    if (index < 0 || index >= Capacity() || !used_[index])
        return;
    used_[index] = false;
    // Dropping the pixmap releases its memory while the slot waits for reuse.
    images_[index] = QPixmap();
    --used_count_;
}

QPixmap TGlyphList::Image(int index) const
{
    // A freed or unknown index gives a null pixmap rather than an old image.
    if (index < 0 || index >= Capacity() || !used_[index])
        return QPixmap();
    return images_[index];
}

// ---- TGlyphCache -------------------------------------------------------------

namespace {
// The object name by which Instance finds the single cache among the application's children.
const char* const kCacheName = "CtlGlyphCache";
}

TGlyphCache::TGlyphCache(QObject* parent) : QObject(parent)
{
    setObjectName(QString::fromLatin1(kCacheName));
}

TGlyphCache* TGlyphCache::Instance()
{
    // Without an application object there is nowhere to look, nor a parent for a new cache.
    if (!qApp)
        return nullptr;
    return qApp->findChild<TGlyphCache*>(QString::fromLatin1(kCacheName), Qt::FindDirectChildrenOnly);
}

TGlyphList* TGlyphCache::FindList(QSize size) const
{
    for (const auto& list : lists_)
        if (list->Size() == size)
            return list.get();
    return nullptr;
}

TGlyphList* TGlyphCache::GetList(QSize size)
{
    // The cache is made lazily with the application as its parent, so the application destroys it
    // if lists are still held at that point.
    TGlyphCache* cache = Instance();
    if (!cache)
        cache = new TGlyphCache(qApp);
    if (TGlyphList* list = cache->FindList(size))
        return list;
    // Lists are held through unique_ptr, so the raw pointers handed to glyphs stay put while
    // lists_ reallocates.
    cache->lists_.push_back(std::make_unique<TGlyphList>(size));
    return cache->lists_.back().get();
}

void TGlyphCache::ReturnList(TGlyphList* list)
{
    TGlyphCache* cache = Instance();
    // A list that still holds images of other glyphs stays; the caller only forgets its pointer.
    if (!cache || !list || list->Count() > 0)
        return;
    // Erasing destroys the list; with no list left the cache deletes itself, and the next GetList
    // makes a fresh one.
    std::erase_if(cache->lists_, [list](const auto& p) { return p.get() == list; });
    if (cache->lists_.empty())
        delete cache;
}

// ---- TCtlButtonGlyph ---------------------------------------------------------

TCtlButtonGlyph::~TCtlButtonGlyph()
{
    // The button's slots go back to the shared list instead of staying taken.
    Invalidate();
}

void TCtlButtonGlyph::SetGlyph(const QPixmap& glyph)
{
    // Images prepared from the old bitmap no longer match, so they are freed before the new one is
    // stored.
    Invalidate();
    glyph_ = glyph;
}

void TCtlButtonGlyph::SetNumGlyphs(int value)
{
    // At most four pictures side by side; e.g. 7 becomes 4 and 0 becomes 1.
    value = std::clamp(value, 1, 4);
    if (value == num_glyphs_)
        return;
    Invalidate();
    num_glyphs_ = value;
}

QSize TCtlButtonGlyph::GlyphSize() const
{
    if (glyph_.isNull())
        return QSize(0, 0);
    // E.g. a 64x16 bitmap with four glyphs gives 16x16 pictures; integer division drops leftover
    // columns.
    return QSize(glyph_.width() / num_glyphs_, glyph_.height());
}

void TCtlButtonGlyph::Invalidate()
{
    // Nothing was prepared yet, so there is nothing to return.
    if (!list_)
        return;
    for (int& index : indexes_) {
        if (index >= 0)
            list_->Delete(index);
        // Resetting each index to -1 makes StateImage prepare every state again in the next list
        // it takes.
        index = -1;
    }
    // ReturnList may destroy the list, so list_ must not be used after this call.
    TGlyphCache::ReturnList(list_);
    list_ = nullptr;
}

QImage TCtlButtonGlyph::PrepareImage(TCtlButtonState state) const
{
    const QImage source = glyph_.toImage();
    // A bitmap with real transparency needs no key colour; a plain one keys
    // out the colour of its bottom-left pixel.
    QColor key;
    if (!source.hasAlphaChannel() || qAlpha(source.pixel(0, source.height() - 1)) != 0)
        key = BitmapTransparentColor(source);
    const QSize size = GlyphSize();
    auto part = [&](int index) {
        // A state whose picture the bitmap lacks falls back to the up picture; e.g. with two
        // pictures the down state uses picture 0.
        if (index >= num_glyphs_)
            index = 0;
        return source.copy(index * size.width(), 0, size.width(), size.height());
    };
    const QPalette palette = QApplication::palette();
    switch (state) {
    case rbsUp: return MaskedImage(part(0), key);
    case rbsDown: return MaskedImage(part(2), key);
    case rbsExclusive: return MaskedImage(part(3), key);
    case rbsDisabled:
        // With a picture of its own the disabled state uses it as is; otherwise the up picture is
        // embossed in the palette's light and dark colours.
        if (num_glyphs_ > 1)
            return MaskedImage(part(1), key);
        return CreateDisabledBitmap(part(0), key, palette.color(QPalette::Light), palette.color(QPalette::Dark));
    // The inactive state has no picture in the bitmap; it always grays the up picture.
    case rbsInactive: return CreateGrayedBitmap(part(0), key);
    }
    return QImage();
}

QPixmap TCtlButtonGlyph::StateImage(TCtlButtonState state)
{
    // A bitmap narrower than its glyph count gives an empty picture size, and nothing is cached.
    if (glyph_.isNull() || GlyphSize().isEmpty())
        return QPixmap();
    // The image prepared earlier for this state is returned without preparing it again.
    if (list_ && indexes_[state] >= 0)
        return list_->Image(indexes_[state]);
    const QPixmap image = QPixmap::fromImage(PrepareImage(state));
    // The list is taken on the first preparation only, and its size comes from GlyphSize; changing
    // the bitmap or the count goes through Invalidate, which returns the list first.
    if (!list_)
        list_ = TGlyphCache::GetList(GlyphSize());
    indexes_[state] = list_->Add(image);
    return image;
}

// ---- TCtlSpeedButton ---------------------------------------------------------

TCtlSpeedButton::TCtlSpeedButton(QWidget* parent) : QWidget(parent)
{
    // A default face of 25x25, matching sizeHint.
    resize(25, 25);
    repeat_timer_ = new QTimer(this);
    repeat_timer_->setObjectName(QStringLiteral("RepeatTimer"));
    // The timer only drives click repeat while the button is held; mousePressEvent starts it.
    connect(repeat_timer_, &QTimer::timeout, this, [this] { TimerExpired(); });
}

TCtlSpeedButton::~TCtlSpeedButton()
{
    repeat_timer_->stop();
    // The menu may outlive the button while still having it as an event filter.
    if (menu_)
        menu_->removeEventFilter(this);
}

QSize TCtlSpeedButton::sizeHint() const
{
    return QSize(25, 25);
}

void TCtlSpeedButton::Invalidate()
{
    glyph_.Invalidate();
    update();
}

void TCtlSpeedButton::SetAllowAllUp(bool value)
{
    allow_all_up_ = value;
}

void TCtlSpeedButton::SetAllowTimer(bool value)
{
    allow_timer_ = value;
    // Stopping here also ends a repeat already running.
    if (!value)
        repeat_timer_->stop();
}

void TCtlSpeedButton::SetGroupIndex(int value)
{
    if (value == group_index_)
        return;
    group_index_ = value;
    // A button that leaves every group cannot stay down.
    if (group_index_ == 0 && down_) {
        down_ = false;
        state_ = rbsUp;
        update();
    }
    // Joining a group while down pushes the group's other members up.
    UpdateExclusive();
}

void TCtlSpeedButton::SetDown(bool value)
{
    // Only a grouped button can be down.
    if (group_index_ == 0)
        value = false;
    if (value == down_)
        return;
    // Without AllowAllUp one button of the group always stays down.
    if (down_ && !allow_all_up_)
        return;
    // Going down shows the exclusive face and releases the other members of the group.
    down_ = value;
    state_ = value ? rbsExclusive : rbsUp;
    update();
    if (value)
        UpdateExclusive();
}

void TCtlSpeedButton::UpdateExclusive()
{
    // Only a grouped button that is down releases others, and its siblings are the parent's direct
    // children.
    if (group_index_ == 0 || !down_ || !parentWidget())
        return;
    // Each sibling checks the group index itself in ButtonPressed, so buttons of other groups
    // ignore the call.
    for (TCtlSpeedButton* other :
         parentWidget()->findChildren<TCtlSpeedButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this)
            other->ButtonPressed(group_index_, this);
}

void TCtlSpeedButton::ButtonPressed(int groupIndex, TCtlSpeedButton* sender)
{
    // The sender stays down; a matching sibling that is down goes up without firing its click.
    if (groupIndex != group_index_ || sender == this || !down_)
        return;
    down_ = false;
    state_ = rbsUp;
    update();
}

void TCtlSpeedButton::SetDropDownMenu(QMenu* menu)
{
    // The menu is held through QPointer, so a deleted menu reads as none.
    menu_ = menu;
    update();
}

void TCtlSpeedButton::SetCaption(const QString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    update();
}

void TCtlSpeedButton::SetFlat(bool value)
{
    if (value == flat_)
        return;
    flat_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetGlyph(const QPixmap& value)
{
    glyph_.SetGlyph(value);
    update();
}

void TCtlSpeedButton::SetGrayedInactive(bool value)
{
    if (value == grayed_inactive_)
        return;
    grayed_inactive_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetLayout(TButtonLayout value)
{
    if (value == layout_)
        return;
    layout_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetMargin(int value)
{
    // -1 lets CalcLayout centre the content; values below -1 are refused.
    if (value == margin_ || value < -1)
        return;
    margin_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetMarkDropDown(bool value)
{
    if (value == mark_drop_down_)
        return;
    mark_drop_down_ = value;
    update();
}

void TCtlSpeedButton::SetNumGlyphs(int value)
{
    glyph_.SetNumGlyphs(value);
    update();
}

void TCtlSpeedButton::SetSpacing(int value)
{
    if (value == spacing_)
        return;
    spacing_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetStyle(TButtonStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetTransparent(bool value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetWordWrap(bool value)
{
    if (value == word_wrap_)
        return;
    word_wrap_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetAlignment(Qt::Alignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

void TCtlSpeedButton::SetAction(QAction* action)
{
    // The old action's signals to this button are cut so its changes no longer arrive here.
    if (action_)
        disconnect(action_, nullptr, this, nullptr);
    action_ = action;
    if (action) {
        connect(action, &QAction::changed, this, [this] { ActionChanged(); });
        // Caption, enabled state, tooltip and visibility are copied at once and again on each
        // change.
        ActionChanged();
    }
}

void TCtlSpeedButton::ActionChanged()
{
    if (!action_)
        return;
    SetCaption(action_->text());
    setEnabled(action_->isEnabled());
    setToolTip(action_->toolTip());
    setVisible(action_->isVisible());
}

TCtlButtonState TCtlSpeedButton::GlyphState() const
{
    // Disabled wins over every other state.
    if (!isEnabled())
        return rbsDisabled;
    if (state_ != rbsUp)
        return state_;
    // A flat button with GrayedInactive shows the gray glyph only while up and with the mouse
    // outside.
    if (flat_ && grayed_inactive_ && !mouse_in_control_)
        return rbsInactive;
    return rbsUp;
}

void TCtlSpeedButton::SetState(TCtlButtonState state)
{
    if (state == state_)
        return;
    state_ = state;
    // repaint, not update, so the pressed face is drawn before ButtonClick's 20 ms wait, during
    // which no events run.
    repaint();
}

TCtlSpeedButton::TLayoutRects TCtlSpeedButton::CalcLayout() const
{
    TLayoutRects r;
    QRect client = rect();
    const bool pressed = state_ == rbsDown || state_ == rbsExclusive;
    // A pressed face shifts glyph and caption one pixel right and down.
    const QPoint offset = pressed ? QPoint(1, 1) : QPoint(0, 0);

    const QSize glyph = glyph_.GlyphSize();
    QSize text(0, 0);
    if (!caption_.isEmpty()) {
        const QFontMetrics fm(font());
        // Wrapped text is measured in the button width less 4 pixels, at least 1.
        if (word_wrap_)
            text = fm.boundingRect(QRect(0, 0, std::max(client.width() - 4, 1), 0),
                                   Qt::TextWordWrap | Qt::TextShowMnemonic | static_cast<int>(alignment_), caption_)
                       .size();
        else
            text = fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, caption_);
    }

    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    QPoint glyphPos;
    QPoint textPos;
    if (horizontal) {
        // Centring across the layout axis; e.g. height 25 and glyph 16 give y = (25 - 16 + 1) / 2
        // = 5.
        glyphPos.setY((client.height() - glyph.height() + 1) / 2);
        textPos.setY((client.height() - text.height() + 1) / 2);
    } else {
        glyphPos.setX((client.width() - glyph.width() + 1) / 2);
        textPos.setX((client.width() - text.width() + 1) / 2);
    }

    const int extent = horizontal ? client.width() : client.height();
    const int glyphExtent = horizontal ? glyph.width() : glyph.height();
    const int textExtent = horizontal ? text.width() : text.height();
    int spacing = spacing_;
    int margin = margin_;
    // With only a glyph or only a caption there is no gap between them.
    if (glyphExtent == 0 || textExtent == 0)
        spacing = 0;
    // Margin and spacing both -1 split the free space in three; e.g. width 60, glyph 16, text 20
    // give margin = spacing = 8.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (extent - glyphExtent - textExtent) / 3;
            spacing = margin;
        } else {
            // Margin -1 alone centres the glyph, gap and text; e.g. height 25, glyph 16 and no
            // caption (spacing forced to 0) give margin 5.
            margin = (extent - (glyphExtent + spacing + textExtent) + 1) / 2;
        }
    } else if (spacing == -1) {
        // A fixed margin with spacing -1 gives the gap half of what is left; e.g. width 60, margin
        // 4, glyph 16, text 20 give spacing 10.
        spacing = (extent - margin - glyphExtent - textExtent) / 2;
    }

    switch (layout_) {
    case blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + glyph.width() + spacing);
        break;
    case blGlyphRight:
        // Right and bottom layouts count the margin from the far edge and put the caption before
        // the glyph.
        glyphPos.setX(client.width() - margin - glyph.width());
        textPos.setX(glyphPos.x() - spacing - text.width());
        break;
    case blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + glyph.height() + spacing);
        break;
    case blGlyphBottom:
        glyphPos.setY(client.height() - margin - glyph.height());
        textPos.setY(glyphPos.y() - spacing - text.height());
        break;
    }
    r.Glyph = QRect(glyphPos + client.topLeft() + offset, glyph);
    r.Text = QRect(textPos + client.topLeft() + offset, text);

    // The mark exists only with a menu set; it goes right of the glyph, else right of the caption,
    // else in the middle.
    if (mark_drop_down_ && menu_) {
        constexpr int kMarkWidth = 7;
        constexpr int kMarkHeight = 4;
        int x = 0;
        if (!glyph.isEmpty())
            x = r.Glyph.right() + 1 + 1;
        else if (!caption_.isEmpty())
            x = r.Text.right() + 1 + 3;
        else
            x = (client.left() + client.right() + 1 - kMarkWidth) / 2 + offset.x();
        // Vertically centred; e.g. height 25 gives y = (25 - 4) / 2 = 10, plus the pressed offset.
        const int y = (client.height() - kMarkHeight) / 2 + offset.y();
        r.Mark = QRect(x, y, kMarkWidth, kMarkHeight);
    }
    return r;
}

void TCtlSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter);
}

void TCtlSpeedButton::Paint(QPainter& painter)
{
    const QPalette& pal = palette();
    const QRect client = rect();
    const bool pressed = state_ == rbsDown || state_ == rbsExclusive;

    // A transparent button shows the parent's image beneath it instead of the button colour.
    if (transparent_)
        CopyParentImage(this, painter);
    else
        painter.fillRect(client, pal.color(QPalette::Button));
    if (state_ == rbsExclusive && !transparent_) {
        // The face of a button held down in its group: face and highlight dithered.
        painter.fillRect(client, QBrush(pal.color(QPalette::Light), Qt::Dense4Pattern));
    }
    // A flat button draws its frame only while hovered, pressed or down; a raised one always shows
    // a raised or sunken frame.
    if (!flat_ || mouse_in_control_ || pressed || down_) {
        if (flat_)
            qDrawShadePanel(&painter, client, pal, pressed, 1);
        else
            qDrawWinButton(&painter, client, pal, pressed);
    }

    const TLayoutRects r = CalcLayout();
    if (!glyph_.IsEmpty())
        painter.drawPixmap(r.Glyph.topLeft(), glyph_.StateImage(GlyphState()));

    if (!caption_.isEmpty()) {
        int flags = Qt::TextShowMnemonic;
        flags |= word_wrap_ ? (Qt::TextWordWrap | static_cast<int>(alignment_)) : (Qt::TextSingleLine | Qt::AlignCenter);
        painter.setBackgroundMode(Qt::TransparentMode);
        if (isEnabled()) {
            painter.setPen(pal.color(QPalette::ButtonText));
            painter.drawText(r.Text, flags, caption_);
        } else {
            painter.setPen(pal.color(QPalette::Light));
            // Disabled text is embossed: a light copy one pixel down and right under the dark one.
            painter.drawText(r.Text.translated(1, 1), flags, caption_);
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawText(r.Text, flags, caption_);
        }
    }

    if (!r.Mark.isEmpty()) {
        const QColor color = isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark);
        // A small downward arrow: rows of 7, 5, 3 and 1 pixels.
        for (int row = 0; row < r.Mark.height(); ++row)
            painter.fillRect(r.Mark.left() + row, r.Mark.top() + row, r.Mark.width() - 2 * row, 1, color);
    }
}

void TCtlSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Other mouse buttons, and any press on a disabled button, go to QWidget.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    press_pos_ = event->position().toPoint();
    over_ = true;
    // A button already down keeps its exclusive face while pressed.
    if (!down_)
        SetState(rbsDown);
    dragging_ = true;
    repeated_ = false;
    if (menu_) {
        // With a menu the press opens it and returns, so no repeat timer runs.
        OpenMenu();
        return;
    }
    if (allow_timer_) {
        // The first tick comes after InitPause; TimerExpired then switches to RepeatInterval.
        repeat_timer_->setInterval(init_pause_);
        repeat_timer_->start();
    }
}

void TCtlSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as a second press.
    mousePressEvent(event);
}

void TCtlSpeedButton::OpenMenu()
{
    // exec runs a nested event loop in which button or menu can be deleted; these guarded pointers
    // tell afterwards.
    QPointer<TCtlSpeedButton> self(this);
    QPointer<QMenu> menu(menu_);
    menu_tracking_ = true;
    const QPoint at = menu_position_ == dmpBottom ? mapToGlobal(QPoint(0, height())) : mapToGlobal(QPoint(width(), 0));
    menu->installEventFilter(this);
    menu->exec(at);
    // The button is gone, so none of its members may be touched.
    if (!self)
        return;
    if (menu)
        menu->removeEventFilter(this);
    menu_tracking_ = false;
    // The menu took the release: it is simulated now that the menu is gone.
    DoMouseUp(press_pos_);
}

bool TCtlSpeedButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == menu_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // The click on this button that closes the menu must not open it again.
        const auto* me = static_cast<QMouseEvent*>(event);
        const QRect global(mapToGlobal(QPoint(0, 0)), size());
        // WA_NoMouseReplay keeps the closing click from being delivered again to this button.
        if (me->button() == Qt::LeftButton && global.contains(me->globalPosition().toPoint()))
            menu_->setAttribute(Qt::WA_NoMouseReplay);
    }
    return QWidget::eventFilter(watched, event);
}

void TCtlSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = rect().contains(event->position().toPoint());
    // Hover is tracked even without a press, so a flat frame follows the mouse.
    if (over != mouse_in_control_) {
        mouse_in_control_ = over;
        update();
    }
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    over_ = over;
    // While held, leaving shows the button up and coming back shows it down; a button already down
    // keeps its face.
    if (!down_)
        SetState(over ? rbsDown : rbsUp);
}

void TCtlSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    DoMouseUp(event->position().toPoint());
}

void TCtlSpeedButton::DoMouseUp(const QPoint& pos)
{
    // Stopped on every release so that no repeat fires after it.
    repeat_timer_->stop();
    if (!dragging_)
        return;
    dragging_ = false;
    over_ = false;
    const bool over = rect().contains(pos);
    // A release outside cancels, and a release after repeats have fired clicks no more.
    const bool click = over && !repeated_;
    // A grouped button goes down on click and, with AllowAllUp, goes up when clicked again while
    // down.
    if (group_index_ != 0 && over) {
        if (!down_)
            SetDown(true);
        else if (allow_all_up_)
            SetDown(false);
    }
    SetState(down_ ? rbsExclusive : rbsUp);
    if (click)
        Click();
}

void TCtlSpeedButton::TimerExpired()
{
    // Only the first tick waited InitPause; later ticks use RepeatInterval.
    repeat_timer_->setInterval(repeat_interval_);
    // Ticks while the mouse is outside only wait; coming back resumes the clicks.
    if (dragging_ && over_ && isEnabled()) {
        repeated_ = true;
        Click();
    }
}

void TCtlSpeedButton::ButtonClick()
{
    // Ignored while this button's menu is open.
    if (!isEnabled() || menu_tracking_)
        return;
    QPointer<TCtlSpeedButton> self(this);
    SetState(rbsDown);
    QElapsedTimer held;
    held.start();
    // Sleeps in slices until 20 ms have passed; no events are processed meanwhile.
    while (held.elapsed() < 20)
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(1, 20 - held.elapsed())));
    if (group_index_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allow_all_up_)
            SetDown(false);
    }
    SetState(down_ ? rbsExclusive : rbsUp);
    Click();
}

void TCtlSpeedButton::Click()
{
    QPointer<TCtlSpeedButton> self(this);
    // A set OnClick takes the place of triggering the action.
    if (OnClick)
        OnClick(this);
    else if (action_)
        action_->trigger();
    // The click handler may have deleted the button.
    if (!self)
        return;
    // A nonzero ModalResult closes the enclosing dialog with that result.
    if (modal_result_ != 0)
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(modal_result_);
}

void TCtlSpeedButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Disabled buttons do not light up on hover.
    if (!mouse_in_control_ && isEnabled()) {
        mouse_in_control_ = true;
        update();
    }
}

void TCtlSpeedButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (mouse_in_control_) {
        mouse_in_control_ = false;
        update();
    }
}

void TCtlSpeedButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Disabling in the middle of a press drops the drag and stops repeat, so no later release
        // or tick clicks.
        if (!isEnabled()) {
            repeat_timer_->stop();
            dragging_ = false;
            mouse_in_control_ = false;
        }
        update();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        // Both change the drawn face: prepared glyphs are freed and the button repainted.
        Invalidate();
        break;
    default: break;
    }
}
