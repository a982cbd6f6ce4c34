#pragma once
// The spin editor of editor numbers 1 (integer), 20 (float), 21 (time) and
// 22 (date). PgUp/PgDn step within the range, Home/End jump to its ends; the
// leaving keys go to the grid, which validates the value.
#include "grid/GrdSpinEdit.h"

class TExtStringGrid;

class TGridSpin : public TGrdSpinEdit {
    Q_OBJECT
public:
    explicit TGridSpin(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }

    void UpClick() override;
    void DownClick() override;

protected:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void DoExit() override;
    bool event(QEvent* e) override;

private:
    void FireSpin(bool up);

    TExtStringGrid* grid_;
};
