#pragma once
// An edit with a small button at its right edge; the button (or F4) fires
// OnClickBtn. The unit variant keeps a unit chosen from a pop-up list and
// shows it between the text and the button.
#include "platform/ui/MaskEdit.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QStringList>
#include <functional>

class TGrdEditButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TGrdEditButton(QWidget* parent = nullptr);
    QPixmap Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& g);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n) { numGlyphs_ = n; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap glyph_;
    int numGlyphs_ = 1;
};

class TGrdEditBtn : public TMaskEdit {
    Q_OBJECT
public:
    explicit TGrdEditBtn(QWidget* parent = nullptr);
    ~TGrdEditBtn() override;

    QString ButtonCaption() const { return button_->text(); }
    void SetButtonCaption(const QString& s) { button_->setText(s); }
    QPixmap Glyph() const { return button_->Glyph(); }
    void SetGlyph(const QPixmap& g) { button_->SetGlyph(g); }
    int NumGlyphs() const { return button_->NumGlyphs(); }
    void SetNumGlyphs(int n) { button_->SetNumGlyphs(n); }
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool v) { editorEnabled_ = v; }
    bool RightAlign() const { return alignment() & Qt::AlignRight; }
    void SetRightAlign(bool v) { setAlignment(v ? Qt::AlignRight : Qt::AlignLeft); }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    bool BorderStyle() const { return hasFrame(); }
    void SetBorderStyle(bool single) { setFrame(single); }

    TGrdEditButton* Button() const { return button_; }

    std::function<void(QObject* Sender)> OnClickBtn;

    // The button's action: fires OnClickBtn.
    virtual void ClickButton();

protected:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void DoEnter() override;
    void resizeEvent(QResizeEvent* e) override;
    // Pixels kept free between the text and the button.
    virtual int ExtraSpace() const { return 0; }
    void PlaceButton();

private:
    TGrdEditButton* button_;
    bool editorEnabled_ = true;
    bool autoSelect_ = true;
    bool autoSize_ = true;
};

class TGrdUnitEditBtn : public TGrdEditBtn {
    Q_OBJECT
public:
    explicit TGrdUnitEditBtn(QWidget* parent = nullptr);

    QStringList Units() const { return units_; }
    void SetUnits(const QStringList& u) { units_ = u; }
    QString UnitID() const { return unitID_; }
    void SetUnitID(const QString& u);
    int UnitSpace() const { return unitSpace_; }
    void SetUnitSpace(int v);

    // Opens the list of units at the button; a choice becomes UnitID.
    void ClickButton() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    int ExtraSpace() const override { return unitSpace_; }

private:
    QStringList units_;
    QString unitID_;
    int unitSpace_ = 20;
};
