#pragma once
// The combo editor of editor numbers 2 (editable) and 3 (list only). Leaving
// keys go to the grid, which validates the text; the wheel steps through the
// items without running past either end.
#include "grid/GrdComboBox.h"

#include <QElapsedTimer>

class TExtStringGrid;

class TGridCombo : public TGrdComboBox {
    Q_OBJECT
public:
    explicit TGridCombo(TExtStringGrid* grid);
    TExtStringGrid* Grid() const { return grid_; }
    // The drop-down width fitted to the widest item (never below the control).
    void SizeDropDownWidth();
    void showPopup() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void FireChange();
    // Completes the typed text from the items (the grid's Lookup).
    void Complete();
    bool ListOnly() const;
    // A key typed in the open list that closes it and ends the edit through
    // the grid.
    bool ListKeyToGrid(QKeyEvent* k);
    // True for a mouse event on the open list that belongs to the click
    // that opened it.
    bool SwallowListClick(QEvent* e);

    TExtStringGrid* grid_;
    QElapsedTimer shownAt_;
    // Where the click that opened the list was let go (or first seen on it).
    QPoint clickPoint_;
    bool haveClickPoint_ = false;
    bool openingRelease_ = false;
    bool swallowRelease_ = false;
};
