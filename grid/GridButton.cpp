#include "grid/GridButton.h"

#include "grid/ExtGrid.h"
#include "grid/GridEditorExit.h"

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
    // Escape hides the button; Enter ends its edit as in any other editor
    // (only Space and a click press it), and neither reaches the window.
    if (!GridEditorExit::EndOnKey(grid_, e, {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}))
        QPushButton::keyPressEvent(e);
}

void TGridButton::keyReleaseEvent(QKeyEvent* e)
{
    // The button leaves on the release of an arrow key.
    if (!GridEditorExit::EndOnKey(grid_, e, {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}))
        QPushButton::keyReleaseEvent(e);
}

void TGridButton::focusOutEvent(QFocusEvent* e)
{
    QPushButton::focusOutEvent(e);
    GridEditorExit::FocusLost(grid_, this, e);
}
