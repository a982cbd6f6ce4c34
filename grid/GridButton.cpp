#include "grid/GridButton.h"

#include "grid/ExtGrid.h"

#include <QKeyEvent>

TGridButton::TGridButton(TExtStringGrid* grid) : QPushButton(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("GridButton"));
    hide();
    setEnabled(false);
    connect(this, &QPushButton::clicked, this, [this] { setText(grid_->EllipsClick(text())); });
}

void TGridButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        grid_->HideCellEditor();
        grid_->setFocus();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void TGridButton::keyReleaseEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        e->accept();
        grid_->EndSpecialEdit(e->key(), e->modifiers());
        return;
    default:
        QPushButton::keyReleaseEvent(e);
    }
}

void TGridButton::focusOutEvent(QFocusEvent* e)
{
    QPushButton::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason || !isVisible())
        return;
    grid_->HideCellEditor();
}
