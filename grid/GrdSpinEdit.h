#pragma once
// The spin edit: a masked edit with two auto-repeating arrow buttons at its
// right edge that step an integer, a float, a date or a time. The buttons and
// Up/Down step the value; typing is limited to what the spin type can hold.
#include "grid/SpinCalc.h"
#include "platform/ui/MaskEdit.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>
#include <functional>

enum TSpinDirection { spVertical, spHorizontal };

// An arrow button that clicks again and again while held: first after 400 ms,
// then every 100 ms, as long as the mouse stays over it.
class TExtTimerSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    enum TArrow { arUp, arDown };
    TExtTimerSpeedButton(TArrow arrow, QWidget* parent);

    bool Repeat() const { return autoRepeat(); }
    void SetRepeat(bool v) { setAutoRepeat(v); }
    QPixmap Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& g);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TArrow arrow_;
    QPixmap glyph_;
    bool flat_ = false;
    bool transparent_ = false;
};

class TGrdSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TGrdSpinButton(QWidget* parent = nullptr);

    TSpinDirection Direction() const { return direction_; }
    void SetDirection(TSpinDirection d);
    QPixmap UpGlyph() const { return up_->Glyph(); }
    void SetUpGlyph(const QPixmap& g) { up_->SetGlyph(g); }
    QPixmap DownGlyph() const { return down_->Glyph(); }
    void SetDownGlyph(const QPixmap& g) { down_->SetGlyph(g); }
    int UpNumGlyphs() const { return upNumGlyphs_; }
    void SetUpNumGlyphs(int n) { upNumGlyphs_ = n; }
    int DownNumGlyphs() const { return downNumGlyphs_; }
    void SetDownNumGlyphs(int n) { downNumGlyphs_ = n; }
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* w) { focusControl_ = w; }
    void SetFlat(bool v);
    void SetTransparent(bool v);

    TExtTimerSpeedButton* UpButton() const { return up_; }
    TExtTimerSpeedButton* DownButton() const { return down_; }

    std::function<void(QObject* Sender)> OnUpClick;
    std::function<void(QObject* Sender)> OnDownClick;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Arrange();
    void Clicked(bool up);

    TExtTimerSpeedButton* up_;
    TExtTimerSpeedButton* down_;
    TSpinDirection direction_ = spVertical;
    int upNumGlyphs_ = 1;
    int downNumGlyphs_ = 1;
    QWidget* focusControl_ = nullptr;
};

class TGrdSpinEdit : public TMaskEdit {
    Q_OBJECT
public:
    explicit TGrdSpinEdit(QWidget* parent = nullptr);
    ~TGrdSpinEdit() override;

    TSpinType SpinType() const { return spinType_; }
    void SetSpinType(TSpinType t);

    // The text read as the spin type's value (0 when it holds none); writing
    // clamps to the range and shows the value.
    int Value() const;
    void SetValue(int v);
    double FloatValue() const;
    void SetFloatValue(double v);
    TDateTime DateValue() const;
    void SetDateValue(TDateTime v);
    TDateTime TimeValue() const;
    void SetTimeValue(TDateTime v);

    int MinValue() const { return minValue_; }
    void SetMinValue(int v) { minValue_ = v; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int v) { maxValue_ = v; }
    double MinFloatValue() const { return minFloat_; }
    void SetMinFloatValue(double v) { minFloat_ = v; }
    double MaxFloatValue() const { return maxFloat_; }
    void SetMaxFloatValue(double v) { maxFloat_ = v; }
    TDateTime MinDateValue() const { return minDate_; }
    void SetMinDateValue(TDateTime v) { minDate_ = v; }
    TDateTime MaxDateValue() const { return maxDate_; }
    void SetMaxDateValue(TDateTime v) { maxDate_ = v; }
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    double IncrementFloat() const { return incrementFloat_; }
    void SetIncrementFloat(double v) { incrementFloat_ = v; }
    int Precision() const { return precision_; }
    void SetPrecision(int v);
    TSpinDirection Direction() const { return button_->Direction(); }
    void SetDirection(TSpinDirection d) { button_->SetDirection(d); }
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool v) { editorEnabled_ = v; }
    bool ReturnIsTab() const { return returnIsTab_; }
    void SetReturnIsTab(bool v) { returnIsTab_ = v; }
    bool SpinFlat() const { return spinFlat_; }
    void SetSpinFlat(bool v);
    bool SpinTransparent() const { return spinTransparent_; }
    void SetSpinTransparent(bool v);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool BorderStyle() const { return hasFrame(); }
    void SetBorderStyle(bool single) { setFrame(single); }

    TGrdSpinButton* Button() const { return button_; }

    // One step up or down, by the spin type (dates and times by the field
    // under the caret). A read-only spin beeps instead.
    virtual void UpClick();
    virtual void DownClick();

    void CutToClipboard() override;
    void PasteFromClipboard() override;
    // Writes the clamped value back when the text shows something else (as
    // leaving the control does).
    void CheckValue();

protected:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar& Key) override;
    void DoEnter() override;
    void DoExit() override;
    void resizeEvent(QResizeEvent* e) override;
    void Step(int dir);

private:
    void PlaceButton();
    void FitHeight();

    TGrdSpinButton* button_;
    TSpinType spinType_ = sptNormal;
    int minValue_ = 0;
    int maxValue_ = 100;
    double minFloat_ = 0;
    double maxFloat_ = 100.0;
    TDateTime minDate_ = 0;
    TDateTime maxDate_ = 0;
    int increment_ = 1;
    double incrementFloat_ = 0;
    int precision_ = 0;
    bool editorEnabled_ = true;
    bool returnIsTab_ = false;
    bool spinFlat_ = false;
    bool spinTransparent_ = false;
    bool autoSelect_ = true;
    bool autoSize_ = true;
};
