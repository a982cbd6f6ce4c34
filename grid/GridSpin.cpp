/*
 * Created hidden and disabled in the grid's viewport. Button clicks step through the base class
 * and report to the grid handler matching SpinType, for the current row and the column passed
 * through RemapCol; keys step, jump, end the edit through EndSpecialEdit, or go to the base
 * handler.
 */
#include "grid/GridSpin.h"

#include "grid/ExtGrid.h"

#include <QKeyEvent>

TGridSpin::TGridSpin(TExtStringGrid* grid) : TGrdSpinEdit(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridSpin"));
    // Range 0 to 100, step 1 and no border by default.
    SetMinValue(0);
    SetMaxValue(100);
    SetIncrement(1);
    SetBorderStyle(false);
    hide();
    setEnabled(false);
}

void TGridSpin::UpClick()
{
    TGrdSpinEdit::UpClick();
    // The base steps first, so FireSpin reads the new value.
    FireSpin(true);
}

void TGridSpin::DownClick()
{
    TGrdSpinEdit::DownClick();
    FireSpin(false);
}

void TGridSpin::FireSpin(bool up)
{
    // No handler runs while the grid is being destroyed.
    if (grid_->Destroying())
        return;
    const int col = grid_->RemapCol(grid_->Col());
    const int row = grid_->Row();
    switch (SpinType()) {
    case sptNormal:
        if (grid_->OnSpinClick)
            grid_->OnSpinClick(grid_, col, row, Value(), up);
        break;
    case sptFloat:
        if (grid_->OnFloatSpinClick)
            grid_->OnFloatSpinClick(grid_, col, row, FloatValue(), up);
        break;
    case sptDate:
        if (grid_->OnDateSpinClick)
            grid_->OnDateSpinClick(grid_, col, row, DateValue(), up);
        break;
    case sptTime:
        if (grid_->OnTimeSpinClick)
            grid_->OnTimeSpinClick(grid_, col, row, TimeValue(), up);
        break;
    }
}

void TGridSpin::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    const bool numeric = SpinType() == sptNormal || SpinType() == sptFloat;
    switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Date and time spins pass these four keys to the base handler.
        if (!numeric)
            break;
        const bool isFloat = SpinType() == sptFloat;
        if (Key == Qt::Key_PageUp) {
            // No clamping: with Value 98, Increment 5 and MaxValue 100, 103 is over the limit and
            // the value stays 98.
            if (isFloat ? FloatValue() + IncrementFloat() <= MaxFloatValue() : Value() + Increment() <= MaxValue())
                isFloat ? SetFloatValue(FloatValue() + IncrementFloat()) : SetValue(Value() + Increment());
        } else if (Key == Qt::Key_PageDown) {
            if (isFloat ? FloatValue() - IncrementFloat() >= MinFloatValue() : Value() - Increment() >= MinValue())
                isFloat ? SetFloatValue(FloatValue() - IncrementFloat()) : SetValue(Value() - Increment());
        } else if (Key == Qt::Key_End) {
            // End jumps to the minimum, Home (the else branch) to the maximum.
            isFloat ? SetFloatValue(MinFloatValue()) : SetValue(MinValue());
        } else {
            isFloat ? SetFloatValue(MaxFloatValue()) : SetValue(MaxValue());
        }
        // All four keys report through OnSpinClick with Value(), up being false only for PageDown.
        if (grid_->OnSpinClick && !grid_->Destroying())
            grid_->OnSpinClick(grid_, grid_->RemapCol(grid_->Col()), grid_->Row(), Value(), Key != Qt::Key_PageDown);
        Key = 0;
        return;
    }
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int k = Key;
        // Cleared before the grid call; when EndSpecialEdit returns false the spin calls
        // end(false) itself.
        Key = 0;
        if (!grid_->EndSpecialEdit(k, Shift))
            end(false);
        return;
    }
    default:
        break;
    }
    TGrdSpinEdit::KeyDown(Key, Shift);
}

void TGridSpin::DoExit()
{
    // The value is the grid's to judge when the editor hides.
    if (OnExit)
        OnExit(this);
    // Only a still-visible editor is hidden, so an exit after the grid already hid it does nothing
    // more.
    if (isVisible())
        grid_->HideCellEditor();
}

bool TGridSpin::event(QEvent* e)
{
    // With goTabs, Tab and Backtab go to the spin's own key handling instead of moving the focus.
    if (e->type() == QEvent::KeyPress && (grid_->Options() & goTabs)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return TGrdSpinEdit::event(e);
}
