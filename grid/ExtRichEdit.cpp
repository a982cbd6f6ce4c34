/*
 * Hosts a rich-text editor on the grid's viewport, hidden until shown, and loads a cell's text
 * into it through RichTextCodec. CellText gives the loaded text back unchanged unless the document
 * was modified. Every text change calls RequestResize, which records the needed size and, while
 * the editor is visible on a grid using SizeWhileTyping.Height, grows the current row. Focus loss
 * and Escape are passed to GridEditorExit.
 */
#include "grid/ExtRichEdit.h"

#include "grid/ExtGrid.h"
#include "grid/GridEditorExit.h"
#include "grid/RichTextCodec.h"

#include <QTextDocument>
#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <memory>

TExtRichEdit::TExtRichEdit(TExtStringGrid* grid) : QTextEdit(grid->viewport()), grid_(grid)
{
    setObjectName(QStringLiteral("ExtRichEdit"));
    setFrameStyle(QFrame::NoFrame);
    hide();
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        // The Destroying test stops selection notifications from reaching the grid while it is
        // being torn down.
        if (grid_->OnRichEditSelectionChange && !grid_->Destroying())
            grid_->OnRichEditSelectionChange(grid_);
    });
    // The control asks for its text's size whenever the text changes.
    connect(this, &QTextEdit::textChanged, this, [this] { RequestResize(document()->size()); });
}

void TExtRichEdit::LoadCellText(const QString& text)
{
    // Clearing or reading the text fires textChanged, so RequestResize runs during the load;
    // loading_ lets it record the size without growing the row.
    loading_ = true;
    if (text.isEmpty())
        clear();
    else
        RichTextCodec::Read(text, document());
    loading_ = false;
    loadedText_ = text;
    // Clearing the modified flag after the load keeps CellText returning loadedText_ until the
    // user edits.
    document()->setModified(false);
    moveCursor(QTextCursor::End);
}

QString TExtRichEdit::CellText() const
{
    if (!document()->isModified())
        return loadedText_;
    return RichTextCodec::Write(document());
}

void TExtRichEdit::RequestResize(QSizeF docSize)
{
    if (docSize.isEmpty() && !document()->isEmpty()) {
        // A control never shown has not laid its text out: a copy is, at
        // the control's width.
        std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(lineWrapMode() == NoWrap ? -1.0 : std::max(1, width() - 2 * frameWidth()));
        docSize = copy->size();
    }
    // Example: a document of 120.3 by 33.2 with a frame width of 1 and no viewport margins gives
    // reqWidth_ 121 + 2 = 123 and reqHeight_ 34 + 2 = 36.
    const int margins = 2 * frameWidth() + viewportMargins().top() + viewportMargins().bottom();
    reqWidth_ = static_cast<int>(std::ceil(docSize.width())) + 2 * frameWidth();
    reqHeight_ = static_cast<int>(std::ceil(docSize.height())) + margins;
    if (loading_ || !isVisible() || grid_->Destroying() || !grid_->SizeWhileTyping().Height())
        return;
    const int row = grid_->Row();
    // The row only grows: a request no taller than the row's current height leaves it as it is.
    if (row < 0 || row >= grid_->RowCount() || reqHeight_ <= grid_->RowHeights(row))
        return;
    if (geometry().top() + reqHeight_ > grid_->viewport()->height())
        return; // it would not fit inside the grid
    grid_->SetRowHeights(row, reqHeight_);
    resize(width(), reqHeight_);
    // The text keeps 2 pixels from the grown editor's edges.
    setViewportMargins(2, 2, 2, 2);
}

void TExtRichEdit::focusOutEvent(QFocusEvent* e)
{
    QTextEdit::focusOutEvent(e);
    GridEditorExit::FocusLost(grid_, this, e);
}

void TExtRichEdit::keyPressEvent(QKeyEvent* e)
{
    if (!isVisible() || !GridEditorExit::EndOnKey(grid_, e, {Qt::Key_Escape}))
        QTextEdit::keyPressEvent(e);
}
