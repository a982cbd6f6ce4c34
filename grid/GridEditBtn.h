#pragma once
// The edit-with-button editors: 4 (any text), 23 (signed integer) and 24
// (number), and 17 with a unit chosen from a list. The button's action is the
// grid's (OnEllipsClick); the leaving keys go to the grid.
#include "grid/GrdEditBtn.h"

class TExtStringGrid;

class TGridEditBtn : public TGrdEditBtn {
    Q_OBJECT
public:
    explicit TGridEditBtn(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }
    void ClickButton() override;

protected:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar& Key) override;
    void DoExit() override;
    bool event(QEvent* e) override;

private:
    TExtStringGrid* grid_;
};

class TGridUnitEditBtn : public TGrdUnitEditBtn {
    Q_OBJECT
public:
    explicit TGridUnitEditBtn(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }

protected:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void DoExit() override;
    bool event(QEvent* e) override;

private:
    TExtStringGrid* grid_;
};
