/*
 * Draws a column (or a row) of clickable group headers with one group open at a time. The open
 * group's page fills clientRect_: the headers up to and including the open one sit at the start,
 * and the rest sit at the end. Relayout computes the header size from the font, recomputes
 * clientRect_, shows and places only the active group, and then repaints. It runs on every resize,
 * font change, orientation change and group-list change. SetActiveGroup grabs a picture of the
 * area before relaying out, then slides that picture away over the new layout in a short blocking
 * animation. Groups register themselves through AddGroup, are parented to the bar and report their
 * destruction through GroupDestroying. The bar keeps raw pointers to them and clears each one in
 * RemoveGroup.
 */
#include "controls/NavOutlookBar.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBorder = 2;
constexpr int kSteps = 20;

} // namespace

// ---- TNavOutlookBar ----------------------------------------------------------

TNavOutlookBar::TNavOutlookBar(QWidget* parent) : QWidget(parent)
{
    // Tracking is needed so that mouseMoveEvent can update the hot header without a button held
    // down.
    setMouseTracking(true);
    resize(150, 300);
    Relayout();
}

TNavOutlookBar::~TNavOutlookBar()
{
    // The groups are destroyed with the widget's children after this body runs:
    // they must no longer reach back into the bar.
    destroying_ = true;
    // Clearing bar_ stops each group's destructor from calling GroupDestroying on a bar that is
    // being torn down.
    for (TNavOutlookGroup* group : groups_)
        group->bar_ = nullptr;
    groups_.clear();
}

QSize TNavOutlookBar::sizeHint() const
{
    return QSize(150, 300);
}

TNavOutlookGroup* TNavOutlookBar::Groups(int index) const
{
    if (index < 0 || index >= GroupCount())
        return nullptr;
    return groups_[static_cast<size_t>(index)];
}

int TNavOutlookBar::IndexOf(const TNavOutlookGroup* group) const
{
    const auto it = std::find(groups_.begin(), groups_.end(), group);
    return it == groups_.end() ? -1 : static_cast<int>(it - groups_.begin());
}

void TNavOutlookBar::SetOrientation(int value)
{
    // Any nonzero value means stacked headers (1).
    value = value == 0 ? 0 : 1;
    if (value == orientation_)
        return;
    orientation_ = value;
    Relayout();
}

QRect TNavOutlookBar::HeaderRect(int index) const
{
    const int count = GroupCount();
    if (index < 0 || index >= count)
        return QRect();
    const int h = headerSize_;
    // Without an open group every header stacks at the start.
    const int active = active_ ? IndexOf(active_) : count - 1;
    const int extent = orientation_ == 1 ? height() : width();
    const int cross = orientation_ == 1 ? width() : height();
    int from = 0;
    int to = 0;
    if (index <= active) {
        from = kBorder + index * h;
        to = kBorder + (index + 1) * h;
    } else {
        from = extent - (count - index) * h - kBorder;
        to = extent - (count - 1 - index) * h - kBorder;
    }
    if (orientation_ == 1)
        return QRect(QPoint(kBorder, from), QPoint(cross - kBorder - 1, to - 1));
    return QRect(QPoint(from, kBorder), QPoint(to - 1, cross - kBorder - 1));
}

void TNavOutlookBar::RecalcClientRect()
{
    const int count = GroupCount();
    const int h = headerSize_;
    const int active = active_ ? IndexOf(active_) : count - 1;
    const int before = active + 1;
    const int after = count - before;
    // The page gets everything between the headers: with the numbers above, before=1 and after=2
    // give 22..257 along the stack. That ends just before header 1 starts at 258.
    if (orientation_ == 1)
        clientRect_ = QRect(QPoint(kBorder, kBorder + before * h),
                            QPoint(width() - kBorder - 1, height() - kBorder - after * h - 1));
    else
        clientRect_ = QRect(QPoint(kBorder + before * h, kBorder),
                            QPoint(width() - kBorder - after * h - 1, height() - kBorder - 1));
    // When the headers take up more than the bar's length, the page shrinks to zero size rather
    // than taking a negative one.
    if (clientRect_.width() < 0)
        clientRect_.setWidth(0);
    if (clientRect_.height() < 0)
        clientRect_.setHeight(0);
}

TNavOutlookGroup* TNavOutlookBar::GroupAt(const QPoint& pos) const
{
    for (int i = 0; i < GroupCount(); ++i)
        if (HeaderRect(i).contains(pos))
            return groups_[static_cast<size_t>(i)];
    return nullptr;
}

void TNavOutlookBar::Relayout()
{
    // The header height follows the current font, so a font change needs a full relayout.
    headerSize_ = QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("Wg")).height() + 8;
    RecalcClientRect();
    // Only the active group stays visible and on top; every other page is hidden until it is
    // opened.
    for (TNavOutlookGroup* group : groups_) {
        if (group == active_) {
            group->setGeometry(clientRect_);
            group->show();
            group->raise();
        } else {
            group->hide();
        }
    }
    update();
}

void TNavOutlookBar::SetActiveGroup(TNavOutlookGroup* group)
{
    if (!group || group->bar_ != this)
        return;
    if (group == active_) {
        update();
        return;
    }
    if (OnBeforeChangeActiveGroup) {
        bool allowChange = true;
        OnBeforeChangeActiveGroup(this, group, allowChange);
        if (!allowChange)
            return;
        // The handler may have taken the group away.
        if (group->bar_ != this)
            return;
    }
    const int oldIndex = IndexOf(active_);
    const int newIndex = IndexOf(group);
    QPixmap before;
    QRect area;
    // The old page must be grabbed before Relayout moves the headers. A hidden bar, or a switch
    // with no group open before it, skips the animation.
    if (active_ && isVisible()) {
        area = AnimationArea(oldIndex, newIndex);
        if (!area.isEmpty())
            before = grab(area);
    }
    previous_ = active_;
    active_ = group;
    Relayout();
    // By this point the new layout is already in place underneath, so the overlay's sliding
    // picture uncovers it.
    if (!before.isNull())
        Animate(before, area, newIndex < oldIndex);
    previous_ = active_;
    if (OnChangeActiveGroup)
        OnChangeActiveGroup(this);
}

TNavAnimationPlan TNavOutlookBar::PlanAnimation(int clientExtent, int groupCount, int headerSize, bool newAbove)
{
    TNavAnimationPlan plan;
    // The slide covers the space left after all the headers. For example, extent 300 with 3
    // headers of 20 gives distance 240, StepOffset 12, total round(240/3) = 80 and StepMs 4. When
    // distance is 0 or less, the offset is 1 and frames take no time.
    const int distance = clientExtent - groupCount * headerSize;
    plan.Frames = kSteps + 1;
    plan.StepOffset = std::max(distance / kSteps, 1);
    if (newAbove)
        plan.StepOffset = -plan.StepOffset;
    const int total = distance > 0 ? static_cast<int>(std::lround(distance / 3.0)) : 0;
    plan.StepMs = static_cast<int>(std::lround(total / static_cast<double>(kSteps)));
    return plan;
}

QRect TNavOutlookBar::AnimationArea(int oldIndex, int newIndex) const
{
    // From the end of the headers that stay at the start to the start of the
    // headers that stay at the end: the old page and the headers that move.
    const int count = GroupCount();
    const int h = headerSize_;
    const int low = std::min(oldIndex, newIndex);
    const int high = std::max(oldIndex, newIndex);
    const int extent = orientation_ == 1 ? height() : width();
    const int cross = orientation_ == 1 ? width() : height();
    // For example, old 0 and new 2 with count 3, h=20 and extent 300 give 22..297. That is the old
    // page plus headers 1 and 2, which change sides.
    const int from = kBorder + (low + 1) * h;
    const int to = extent - (count - 1 - high) * h - kBorder;
    if (to <= from)
        return QRect();
    if (orientation_ == 1)
        return QRect(kBorder, from, cross - 2 * kBorder, to - from);
    return QRect(from, kBorder, to - from, cross - 2 * kBorder);
}

void TNavOutlookBar::Animate(const QPixmap& before, const QRect& area, bool newAbove)
{
    const int extent = orientation_ == 1 ? height() : width();
    lastPlan_ = PlanAnimation(extent, GroupCount(), headerSize_, newAbove);
    lastFrames_ = 0;
    const QColor face = palette().color(QPalette::Button);

    // The picture slides over a plain face; the strip it uncovers stays face.
    QLabel overlay(this);
    overlay.setGeometry(area);
    overlay.show();
    overlay.raise();
    for (int step = 0; step < lastPlan_.Frames; ++step) {
        QElapsedTimer clock;
        clock.start();
        QPixmap frame(area.size());
        frame.fill(face);
        {
            QPainter painter(&frame);
            // Step 0 shows the picture unmoved; step 20 moves it by 20 * StepOffset, which is the
            // whole slide distance when StepOffset is not rounded up to 1.
            const int shift = -step * lastPlan_.StepOffset;
            if (orientation_ == 1)
                painter.drawPixmap(0, shift, before);
            else
                painter.drawPixmap(shift, 0, before);
        }
        overlay.setPixmap(frame);
        overlay.repaint();
        ++lastFrames_;
        // Any time already spent drawing the frame is taken off its hold, and frames slower than
        // StepMs do not sleep at all.
        const qint64 rest = lastPlan_.StepMs - clock.elapsed();
        if (rest > 0)
            QThread::msleep(static_cast<unsigned long>(rest));
    }
}

void TNavOutlookBar::SetHot(TNavOutlookGroup* group)
{
    if (group == hot_)
        return;
    hot_ = group;
    update();
}

void TNavOutlookBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    for (int i = 0; i < GroupCount(); ++i) {
        TNavOutlookGroup* group = groups_[static_cast<size_t>(i)];
        const QRect r = HeaderRect(i);
        const bool pressed = pressed_ && group == pressedGroup_;
        const bool sunken = group == active_ || pressed;
        painter.fillRect(r, pal.color(QPalette::Button));
        qDrawShadePanel(&painter, r, pal, sunken, 1);
        // The hot header gets a second, inset panel as its hover outline.
        if (group == hot_)
            qDrawShadePanel(&painter, r.adjusted(1, 1, -1, -1), pal, sunken, 1);
        QRect textRect = r.adjusted(2, 2, -2, -2);
        if (pressed)
            textRect.translate(1, 1);
        painter.setPen(pal.color(QPalette::ButtonText));
        if (orientation_ == 1) {
            painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, group->Caption());
        } else {
            // Side-by-side headers read from bottom to top.
            painter.save();
            // The origin moves to the bottom-left corner and the axes turn by 270 degrees, so x
            // runs upward. The width and height of the text rect are therefore swapped.
            painter.translate(textRect.left(), textRect.bottom() + 1);
            painter.rotate(270);
            painter.drawText(QRect(0, 0, textRect.height(), textRect.width()), Qt::AlignCenter | Qt::TextSingleLine,
                             group->Caption());
            painter.restore();
        }
    }
}

void TNavOutlookBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TNavOutlookBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Relayout();
}

void TNavOutlookBar::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a header is handled; anything else goes to QWidget.
    TNavOutlookGroup* group = event->button() == Qt::LeftButton ? GroupAt(event->position().toPoint()) : nullptr;
    if (!group) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressedGroup_ = group;
    pressed_ = true;
    update();
}

void TNavOutlookBar::mouseMoveEvent(QMouseEvent* event)
{
    SetHot(GroupAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void TNavOutlookBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    TNavOutlookGroup* group = pressedGroup_;
    pressed_ = false;
    pressedGroup_ = nullptr;
    update();
    // The release may land on any point inside the bar, not only on the pressed header, and the
    // pressed group is still the one that opens.
    if (!rect().contains(event->position().toPoint()) || !group)
        return;
    SetActiveGroup(group);
    if (OnClick)
        OnClick(this);
}

void TNavOutlookBar::leaveEvent(QEvent* event)
{
    SetHot(nullptr);
    QWidget::leaveEvent(event);
}

bool TNavOutlookBar::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer went from a header onto a group's page: the bar itself is
    // not left (the page is its child), so no leave event clears the header.
    if (event->type() == QEvent::Enter && IndexOf(qobject_cast<TNavOutlookGroup*>(watched)) >= 0)
        SetHot(nullptr);
    // The filter only watches: every event still reaches the group.
    return QWidget::eventFilter(watched, event);
}

void TNavOutlookBar::AddGroup(TNavOutlookGroup* group)
{
    if (IndexOf(group) >= 0)
        return;
    // The group must be in groups_ and own bar_ before SetActiveGroup, which rejects groups of
    // other bars.
    groups_.push_back(group);
    group->bar_ = this;
    group->installEventFilter(this);
    if (group->parentWidget() != this)
        group->setParent(this);
    // Relayout runs first so the header size and page area include the new header before any
    // animation area is measured.
    Relayout();
    SetActiveGroup(group);
}

void TNavOutlookBar::RemoveGroup(TNavOutlookGroup* group)
{
    const int index = IndexOf(group);
    if (index < 0)
        return;
    groups_.erase(groups_.begin() + index);
    group->bar_ = nullptr;
    group->removeEventFilter(this);
    if (active_ == group)
        active_ = nullptr;
    if (previous_ == group)
        previous_ = nullptr;
    if (hot_ == group)
        hot_ = nullptr;
    if (pressedGroup_ == group) {
        pressedGroup_ = nullptr;
        pressed_ = false;
    }
    Relayout();
}

void TNavOutlookBar::MoveGroup(TNavOutlookGroup* group, int newIndex)
{
    const int index = IndexOf(group);
    if (index < 0)
        return;
    newIndex = std::clamp(newIndex, 0, GroupCount() - 1);
    if (newIndex == index)
        return;
    groups_.erase(groups_.begin() + index);
    groups_.insert(groups_.begin() + newIndex, group);
    Relayout();
}

void TNavOutlookBar::GroupDestroying(TNavOutlookGroup* group)
{
    if (destroying_)
        return;
    // Another group is opened before this one is removed: the first group, or the second when the
    // dying group is first.
    if (GroupCount() > 1)
        SetActiveGroup(groups_[IndexOf(group) == 0 ? 1 : 0]);
    RemoveGroup(group);
}

// ---- TNavOutlookGroup --------------------------------------------------------

TNavOutlookGroup::TNavOutlookGroup(TNavOutlookBar* bar) : QScrollArea(bar)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    page_ = new QWidget;
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->setAlignment(Qt::AlignTop);
    setWidget(page_);
    // The group starts hidden, and Relayout shows it only if it becomes the active group.
    hide();
    if (bar)
        bar->AddGroup(this);
}

TNavOutlookGroup::~TNavOutlookGroup()
{
    if (bar_)
        bar_->GroupDestroying(this);
}

void TNavOutlookGroup::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    if (bar_)
        bar_->update();
}

int TNavOutlookGroup::Index() const
{
    return bar_ ? bar_->IndexOf(this) : -1;
}

void TNavOutlookGroup::SetIndex(int index)
{
    if (bar_)
        bar_->MoveGroup(this, index);
}

void TNavOutlookGroup::SetOutlookBar(TNavOutlookBar* bar)
{
    if (bar == bar_)
        return;
    if (bar_)
        bar_->RemoveGroup(this);
    // RemoveGroup has already let go of the group. With nullptr the group ends up without a parent
    // widget, still hidden.
    setParent(bar);
    hide();
    if (bar)
        bar->AddGroup(this);
}
