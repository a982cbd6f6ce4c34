#pragma once
// The grid's in-place editor: a masked edit placed over the current cell. It
// takes its text, mask and length limit from the grid (GetEditText,
// GetEditMask, GetEditLimit), hands every change back through SetEditText,
// and leaves navigation keys and the Enter/Escape characters to the grid.
#include "platform/ui/MaskEdit.h"

class TCustomGrid;

class TInplaceEdit : public TMaskEdit {
    Q_OBJECT
public:
    explicit TInplaceEdit(TCustomGrid* grid);
    ~TInplaceEdit() override;

    TCustomGrid* Grid() const { return grid_; }
    // Refills text, mask and limit for the grid's current cell and selects
    // the whole text.
    virtual void UpdateContents();
    // Caret to the end, nothing selected.
    void Deselect();
    // Delivers a character typed on the grid that opened the editor.
    void PostChar(QChar Ch);

protected:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar& Key) override;
    void Change() override;
    // The grid's own focus tracking decides about leaving; a half-filled
    // mask is the grid user's to judge.
    void DoExit() override;
    void DoEnter() override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Tab stays in the grid when the grid tabs between cells.
    bool event(QEvent* e) override;

private:
    void PushTyped();

    TCustomGrid* grid_;
    bool updating_ = false;
    int limitCol_ = -1;  // the cell the length limit was taken for
    int limitRow_ = -1;
};
