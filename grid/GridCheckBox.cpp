/*
 * Check box editor created hidden and disabled on the grid's viewport. Leaving keys go to
 * GridEditorExit, and any key it does not take, such as Space, is handled by QCheckBox.
 */
#include "grid/GridCheckBox.h"

#include "grid/ExtGrid.h"
#include "grid/GridEditorExit.h"

#include <QKeyEvent>

TGridCheckBox::TGridCheckBox(TExtStringGrid* grid) : QCheckBox(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridCheckBox"));
    hide();
    setEnabled(false);
}

void TGridCheckBox::keyPressEvent(QKeyEvent* e)
{
    if (!GridEditorExit::EndOnKey(grid_, e,
                                  {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,
                                   Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}))
        QCheckBox::keyPressEvent(e);
}

void TGridCheckBox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    GridEditorExit::FocusLost(grid_, this, e);
}
