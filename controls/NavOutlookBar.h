#pragma once
// The navigation bar of the main window: a stack of group headers, one group
// open at a time, whose page (a scrolling container) fills the space between
// the headers above it and the headers below it.
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <vector>

class TNavOutlookGroup;

// How a switch of the open group slides its page.
struct TNavAnimationPlan {
    int Frames = 21;      // steps 0..20
    int StepOffset = 1;   // pixels per step, negative when the new header lies above the old
    int StepMs = 0;       // time each frame is held
};

class TNavOutlookBar : public QWidget {
    Q_OBJECT
public:
    explicit TNavOutlookBar(QWidget* parent = nullptr);
    ~TNavOutlookBar() override;

    TNavOutlookGroup* ActiveGroup() const { return active_; }
    void SetActiveGroup(TNavOutlookGroup* group);

    // 1: headers stacked vertically; 0: side by side with vertical text.
    int Orientation() const { return orientation_; }
    void SetOrientation(int value);

    int GroupCount() const { return static_cast<int>(groups_.size()); }
    TNavOutlookGroup* Groups(int index) const;
    int IndexOf(const TNavOutlookGroup* group) const;

    int HeaderSize() const { return headerSize_; }
    QRect HeaderRect(int index) const;
    QRect ClientRect() const { return clientRect_; }
    TNavOutlookGroup* GroupAt(const QPoint& pos) const;
    TNavOutlookGroup* HotGroup() const { return hot_; }
    TNavOutlookGroup* PressedGroup() const { return pressed_ ? pressedGroup_ : nullptr; }

    // The last switch animation: its plan and the frames it drew.
    static TNavAnimationPlan PlanAnimation(int clientExtent, int groupCount, int headerSize, bool newAbove);
    int LastAnimationFrames() const { return lastFrames_; }
    TNavAnimationPlan LastAnimationPlan() const { return lastPlan_; }

    std::function<void(QObject* Sender, TNavOutlookGroup* NewGroup, bool& AllowChange)> OnBeforeChangeActiveGroup;
    std::function<void(QObject* Sender)> OnChangeActiveGroup;
    std::function<void(QObject* Sender)> OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TNavOutlookGroup;
    void AddGroup(TNavOutlookGroup* group);
    void RemoveGroup(TNavOutlookGroup* group);
    void MoveGroup(TNavOutlookGroup* group, int newIndex);
    void GroupDestroying(TNavOutlookGroup* group);
    void Relayout();
    void RecalcClientRect();
    // The area whose picture slides when the open group goes from one index to another.
    QRect AnimationArea(int oldIndex, int newIndex) const;
    void Animate(const QPixmap& before, const QRect& area, bool newAbove);
    void SetHot(TNavOutlookGroup* group);

    std::vector<TNavOutlookGroup*> groups_;
    TNavOutlookGroup* active_ = nullptr;
    TNavOutlookGroup* previous_ = nullptr;
    TNavOutlookGroup* pressedGroup_ = nullptr;
    bool pressed_ = false;
    TNavOutlookGroup* hot_ = nullptr;
    int orientation_ = 1;
    int headerSize_ = 0;
    QRect clientRect_;
    bool destroying_ = false;
    int lastFrames_ = 0;
    TNavAnimationPlan lastPlan_;
};

// One group of the bar: its header caption and its page of buttons. The page's
// content widget has a vertical layout ready for the buttons.
class TNavOutlookGroup : public QScrollArea {
    Q_OBJECT
public:
    explicit TNavOutlookGroup(TNavOutlookBar* bar = nullptr);
    ~TNavOutlookGroup() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    int Index() const;
    void SetIndex(int index);
    TNavOutlookBar* OutlookBar() const { return bar_; }
    // Moves the group to another bar (nullptr takes it out of its bar).
    void SetOutlookBar(TNavOutlookBar* bar);
    QWidget* Page() const { return page_; }

private:
    friend class TNavOutlookBar;
    TNavOutlookBar* bar_ = nullptr;
    QString caption_;
    QWidget* page_ = nullptr;
};
