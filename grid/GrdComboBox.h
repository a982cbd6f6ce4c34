/*
 * Declares the grid's combo box, TGrdCustomCombo, which gives QComboBox named getters and setters.
 * Some of them map straight onto QComboBox calls. The rest keep their own member, which
 * paintEvent, showPopup or SetStyle reads. TGrdComboBox only inherits the constructors.
 */
#pragma once
// The flat combo box of the grid's editors: a combo whose frame and drop-down
// button are drawn flat, with a settable button width and drop-down width.
#include <QComboBox>
#include <QStringList>
#include <functional>

// Only csDropDown and csSimple make the combo editable, and csSimple also hides the flat button.
enum TComboStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TGrdCustomCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TGrdCustomCombo(QWidget* parent = nullptr);

    // Values outside 14..32 are ignored.
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v);
    // The control's 3D look is the opposite of Flat.
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool Etched() const { return etched_; }
    void SetEtched(bool v);
    bool FocusBorder() const { return focusBorder_; }
    void SetFocusBorder(bool v) { focusBorder_ = v; }
    bool AutoFocus() const { return autoFocus_; }
    void SetAutoFocus(bool v) { autoFocus_ = v; }
    // Width of the open list (0: the control's width).
    int DropWidth() const { return dropWidth_; }
    void SetDropWidth(int v);
    // Maps to QComboBox's max visible items; the constructor sets it to 8.
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int v) { setMaxVisibleItems(v); }
    TComboStyle Style() const { return style_; }
    void SetStyle(TComboStyle s);
    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { itemHeight_ = v; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    // Text and ItemIndex read QComboBox state directly, so there is no copy that could go stale.
    QString Text() const { return currentText(); }
    void SetText(const QString& s);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
    // True from showPopup until hidePopup, because those overrides set and clear it.
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool v);

    // Called at the start of showPopup with this combo as Sender.
    std::function<void(QObject* Sender)> OnDropDown;
    std::function<void(QObject* Sender, int Index, const QRect& Rect)> OnDrawItem;
    std::function<void(QObject* Sender, int Index, int& Height)> OnMeasureItem;

    // Public overrides, so that SetDroppedDown and outside callers open and close the list through
    // the same flag-keeping path.
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Set in the constructor from the style, since it has no default initializer.
    int buttonWidth_;
    bool flat_ = true;
    bool etched_ = false;
    bool focusBorder_ = false;
    bool autoFocus_ = false;
    int dropWidth_ = 0;
    TComboStyle style_ = csDropDown;
    int itemHeight_ = 0;
    // 0 means the line edit's cap stays at 32767.
    int maxLength_ = 0;
    bool sorted_ = false;
    // Kept by enterEvent and leaveEvent for the flat button's raised edge.
    bool mouseInside_ = false;
    bool droppedDown_ = false;
};

// Inherits every constructor and adds nothing.
class TGrdComboBox : public TGrdCustomCombo {
    Q_OBJECT
public:
    using TGrdCustomCombo::TGrdCustomCombo;
};
