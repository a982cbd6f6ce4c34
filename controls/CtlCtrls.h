#pragma once
// The speed button of the entry controls: a push button without a window of
// its own that draws a glyph and a caption in one of four layouts, can stay
// down in a group, repeat its click while held and open a drop-down menu. The
// prepared glyph images of every button live in shared lists, one per glyph
// size, so that many buttons with glyphs of one size use one list.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTimer;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
enum TDropDownMenuPos { dmpBottom, dmpRight };
// The faces a button can show; rbsInactive is the gray glyph of a flat button
// while the mouse is elsewhere.
enum TCtlButtonState { rbsUp, rbsDisabled, rbsDown, rbsExclusive, rbsInactive };
inline constexpr int kButtonStateCount = 5;

// One image list of the shared cache: images of one size, the used slots kept
// in a bit set so that a freed slot is taken again before the list grows.
class TGlyphList {
public:
    explicit TGlyphList(QSize size) : size_(size) {}

    QSize Size() const { return size_; }
    // Stores the image in the first free slot and returns its index.
    int Add(const QPixmap& image);
    void Delete(int index);
    QPixmap Image(int index) const;
    // Slots in use, and slots allocated.
    int Count() const { return used_count_; }
    int Capacity() const { return static_cast<int>(images_.size()); }

private:
    QSize size_;
    std::vector<QPixmap> images_;
    std::vector<bool> used_;
    int used_count_ = 0;
};

// The program's glyph lists. It exists while some list holds an image: it is
// made on first use (owned by the application object) and goes with its last
// list.
class TGlyphCache : public QObject {
    Q_OBJECT
public:
    // The cache, or nullptr when no button holds an image.
    static TGlyphCache* Instance();
    // The list for images of the size, made when there is none.
    static TGlyphList* GetList(QSize size);
    // Frees the list when it holds no more images, and the cache with its last list.
    static void ReturnList(TGlyphList* list);

    int ListCount() const { return static_cast<int>(lists_.size()); }
    TGlyphList* FindList(QSize size) const;

private:
    explicit TGlyphCache(QObject* parent);
    std::vector<std::unique_ptr<TGlyphList>> lists_;
};

// The glyph of one button: the source bitmap, how many pictures it holds side
// by side (up, disabled, down, exclusive) and, per state, the index of the
// prepared image in the shared list of its size (-1 while not prepared).
class TCtlButtonGlyph {
public:
    TCtlButtonGlyph() = default;
    ~TCtlButtonGlyph();
    TCtlButtonGlyph(const TCtlButtonGlyph&) = delete;
    TCtlButtonGlyph& operator=(const TCtlButtonGlyph&) = delete;

    const QPixmap& Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return num_glyphs_; }
    void SetNumGlyphs(int value);
    // The size of one picture: the bitmap's width divided by NumGlyphs.
    QSize GlyphSize() const;
    bool IsEmpty() const { return glyph_.isNull(); }

    // The prepared image of the state (prepared on first use).
    QPixmap StateImage(TCtlButtonState state);
    int ImageIndex(TCtlButtonState state) const { return indexes_[state]; }
    TGlyphList* List() const { return list_; }
    // Returns every prepared image to the cache.
    void Invalidate();

private:
    QImage PrepareImage(TCtlButtonState state) const;

    QPixmap glyph_;
    int num_glyphs_ = 1;
    int indexes_[kButtonStateCount] = {-1, -1, -1, -1, -1};
    TGlyphList* list_ = nullptr;
};

class TCtlSpeedButton : public QWidget {
    Q_OBJECT
public:
    explicit TCtlSpeedButton(QWidget* parent = nullptr);
    ~TCtlSpeedButton() override;

    bool AllowAllUp() const { return allow_all_up_; }
    void SetAllowAllUp(bool value);
    bool AllowTimer() const { return allow_timer_; }
    void SetAllowTimer(bool value);
    int GroupIndex() const { return group_index_; }
    void SetGroupIndex(int value);
    bool Down() const { return down_; }
    void SetDown(bool value);
    QMenu* DropDownMenu() const { return menu_; }
    void SetDropDownMenu(QMenu* menu);
    TDropDownMenuPos MenuPosition() const { return menu_position_; }
    void SetMenuPosition(TDropDownMenuPos value) { menu_position_ = value; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    QPixmap Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(const QPixmap& value);
    bool GrayedInactive() const { return grayed_inactive_; }
    void SetGrayedInactive(bool value);
    int InitPause() const { return init_pause_; }
    void SetInitPause(quint16 value) { init_pause_ = value; }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return margin_; }
    void SetMargin(int value);
    bool MarkDropDown() const { return mark_drop_down_; }
    void SetMarkDropDown(bool value);
    int ModalResult() const { return modal_result_; }
    void SetModalResult(int value) { modal_result_ = value; }
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int value);
    int RepeatInterval() const { return repeat_interval_; }
    void SetRepeatInterval(quint16 value) { repeat_interval_ = value; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool value);
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment value);
    QAction* Action() const { return action_; }
    void SetAction(QAction* action);

    TCtlButtonState State() const { return state_; }
    bool MouseInControl() const { return mouse_in_control_; }
    bool MenuTracking() const { return menu_tracking_; }
    TCtlButtonGlyph& ButtonGlyph() { return glyph_; }

    // Clicks from the program: the button shows pressed for 20 ms, then is
    // released (a group button toggles Down) and its click fires.
    void ButtonClick();
    // Fires the click: the action, OnClick and the modal result of the window.
    virtual void Click();

    // Where glyph, caption and drop-down mark go in the current state.
    struct TLayoutRects {
        QRect Glyph;
        QRect Text;
        QRect Mark;
    };
    TLayoutRects CalcLayout() const;

    std::function<void(QObject* Sender)> OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // One tick of the repeat timer.
    virtual void TimerExpired();
    // Draws the whole face; descendants may draw their own.
    virtual void Paint(QPainter& painter);
    // The state that the glyph shows (the inactive gray one included).
    TCtlButtonState GlyphState() const;

private:
    void SetState(TCtlButtonState state);
    void UpdateExclusive();
    // Called by a sibling of the same group that went down.
    void ButtonPressed(int groupIndex, TCtlSpeedButton* sender);
    void DoMouseUp(const QPoint& pos);
    void OpenMenu();
    void Invalidate();
    void ActionChanged();

    TCtlButtonGlyph glyph_;
    bool allow_all_up_ = false;
    bool allow_timer_ = false;
    int group_index_ = 0;
    bool down_ = false;
    QPointer<QMenu> menu_;
    TDropDownMenuPos menu_position_ = dmpBottom;
    QString caption_;
    bool flat_ = false;
    bool grayed_inactive_ = true;
    quint16 init_pause_ = 500;
    quint16 repeat_interval_ = 100;
    TButtonLayout layout_ = blGlyphTop;
    int margin_ = -1;
    bool mark_drop_down_ = true;
    int modal_result_ = 0;
    int spacing_ = 1;
    TButtonStyle style_ = bsAutoDetect;
    bool transparent_ = false;
    bool word_wrap_ = false;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    QPointer<QAction> action_;

    TCtlButtonState state_ = rbsUp;
    bool mouse_in_control_ = false;
    bool menu_tracking_ = false;
    bool dragging_ = false;
    bool repeated_ = false;
    bool over_ = false;
    QPoint press_pos_;
    QTimer* repeat_timer_ = nullptr;
};
