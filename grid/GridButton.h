#pragma once
// The button of editor number 9: a click or Space asks the grid's
// OnEllipsClick, whose answer becomes the caption; arrow keys give the
// keyboard back to the grid, Escape hides it.
#include <QPushButton>

class TExtStringGrid;

class TGridButton : public QPushButton {
    Q_OBJECT
public:
    explicit TGridButton(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TExtStringGrid* grid_;
};
