/*
 * Grid-bound subclasses of the edit-with-button controls. Leaving keys go to the grid's
 * EndSpecialEdit, Tab is caught in event() when the grid has goTabs, and on exit the grid hides
 * its cell editor. The plain editor also filters typed characters for kinds 23 and 24 through
 * GridEditKind, and takes its text from the grid's EllipsClick.
 */
#include "grid/GridEditBtn.h"

#include "grid/ExtGrid.h"
#include "grid/GridEditKind.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Keys that end an edit-with-button edit.
bool LeavingKey(int key)
{
    // Left and Right are not in this list, so they keep moving the caret inside the text.
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool TabForGrid(QEvent* e, TExtStringGrid* grid)
{
    // QWidget::event would use Tab and Backtab to move the focus before keyPressEvent sees them;
    // routing them here lets the grid handle them instead.
    if (e->type() != QEvent::KeyPress || !(grid->Options() & goTabs))
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TGridEditBtn::TGridEditBtn(TExtStringGrid* grid) : TGrdEditBtn(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridEditBtn"));
    SetButtonCaption(QStringLiteral("..."));
    SetBorderStyle(false);
    hide();
    setEnabled(false);
}

void TGridEditBtn::ClickButton()
{
    SetText(grid_->EllipsClick(Text()));
    TGrdEditBtn::ClickButton();
}

void TGridEditBtn::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    if (LeavingKey(Key)) {
        const int k = Key;
        Key = 0;
        // If the grid does not end the edit, the caret moves to the end of the text with nothing
        // selected.
        if (!grid_->EndSpecialEdit(k, Shift))
            end(false);
        return;
    }
    TGrdEditBtn::KeyDown(Key, Shift);
}

void TGridEditBtn::KeyPress(QChar& Key)
{
    if (Key.isNull())
        return;
    const int kind = grid_->EditorType();
    if (kind == 23 || kind == 24) {
        // The filter sees the selection's start and length, or the caret with length 0. Typing
        // over a selected "-" is therefore judged as replacing it.
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int len = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
        const GridEditKind::TCharVerdict v = kind == 23 ? GridEditKind::SignedIntegerChar(Key, text(), start, len)
                                                        : GridEditKind::NumberChar(Key, text(), start, len);
        if (v.action == GridEditKind::TCharVerdict::Beep)
            QApplication::beep();
        if (v.action != GridEditKind::TCharVerdict::Accept) {
            Key = QChar();
            return;
        }
    }
    TGrdEditBtn::KeyPress(Key);
}

void TGridEditBtn::DoExit()
{
    if (OnExit)
        OnExit(this);
    // OnExit may already have hidden the editor, so the grid is asked to hide it only while it is
    // still visible.
    if (isVisible())
        grid_->HideCellEditor();
}

bool TGridEditBtn::event(QEvent* e)
{
    if (TabForGrid(e, grid_)) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return TGrdEditBtn::event(e);
}

TGridUnitEditBtn::TGridUnitEditBtn(TExtStringGrid* grid) : TGrdUnitEditBtn(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridUnitEditBtn"));
    SetButtonCaption(QStringLiteral("..."));
    SetBorderStyle(false);
    hide();
    setEnabled(false);
}

void TGridUnitEditBtn::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    if (LeavingKey(Key)) {
        const int k = Key;
        Key = 0;
        if (!grid_->EndSpecialEdit(k, Shift))
            end(false);
        return;
    }
    TGrdUnitEditBtn::KeyDown(Key, Shift);
}

void TGridUnitEditBtn::DoExit()
{
    if (OnExit)
        OnExit(this);
    if (isVisible())
        grid_->HideCellEditor();
}

bool TGridUnitEditBtn::event(QEvent* e)
{
    if (TabForGrid(e, grid_)) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return TGrdUnitEditBtn::event(e);
}
