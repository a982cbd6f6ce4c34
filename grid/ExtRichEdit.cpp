#include "grid/ExtRichEdit.h"

#include "grid/ExtGrid.h"

#include <QFocusEvent>

TExtRichEdit::TExtRichEdit(TExtStringGrid* grid) : QTextEdit(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("ExtRichEdit"));
    setFrameStyle(QFrame::NoFrame);
    hide();
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (grid_->OnRichEditSelectionChange && !grid_->Destroying())
            grid_->OnRichEditSelectionChange(grid_);
    });
}

void TExtRichEdit::focusOutEvent(QFocusEvent* e)
{
    QTextEdit::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason || !isVisible())
        return;
    grid_->HideCellEditor();
}
