#pragma once
// The check box of editor number 5: Space and a click toggle it; Enter, the
// page keys and the arrows hand the keyboard back to the grid.
#include <QCheckBox>

class TExtStringGrid;

class TGridCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TGridCheckBox(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TExtStringGrid* grid_;
};
