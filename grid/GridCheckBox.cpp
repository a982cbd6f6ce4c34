#include "grid/GridCheckBox.h"

#include "grid/ExtGrid.h"

#include <QKeyEvent>

TGridCheckBox::TGridCheckBox(TExtStringGrid* grid) : QCheckBox(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridCheckBox"));
    hide();
    setEnabled(false);
}

void TGridCheckBox::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        e->accept();
        grid_->EndSpecialEdit(e->key(), e->modifiers());
        return;
    default:
        QCheckBox::keyPressEvent(e);
    }
}

void TGridCheckBox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason || !isVisible())
        return;
    grid_->HideCellEditor();
}
