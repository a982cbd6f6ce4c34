/*
 * Static helpers for the editors' focus-out and key handlers; both act only through the grid's
 * HideCellEditor and EndSpecialEdit.
 */
#include "grid/GridEditorExit.h"

#include "grid/ExtGrid.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

bool GridEditorExit::LeftByUser(const QWidget* editor, const QFocusEvent* e)
{
    // An editor already hidden counts as not left, so FocusLost does nothing for it.
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason && editor->isVisible();
}

void GridEditorExit::FocusLost(TExtStringGrid* grid, const QWidget* editor, const QFocusEvent* e)
{
    if (LeftByUser(editor, e))
        grid->HideCellEditor();
}

bool GridEditorExit::EndOnKey(TExtStringGrid* grid, QKeyEvent* e, std::initializer_list<int> keys)
{
    if (std::find(keys.begin(), keys.end(), e->key()) == keys.end())
        return false;
    e->accept();
    grid->EndSpecialEdit(e->key(), e->modifiers());
    return true;
}
