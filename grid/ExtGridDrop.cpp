// TExtStringGrid: what a drop on the grid does.
#include "ExtGrid.h"

#include "ArrowWindow.h"
#include "CellMarkup.h"
#include "ExtInplaceEdit.h"
#include "ExtUtil.h"
#include "GrdDD.h"
#include "GridEditKind.h"
#include "RichTextCodec.h"

#include <QScopedValueRollback>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <memory>

QString TExtStringGrid::CellPlainText(int ACol, int ARow) const
{
    // Markup is stripped only when the text holds a closing tag, the same test ExchangeCellText
    // uses.
    const QString t = Cells(ACol, ARow);
    return t.contains(QStringLiteral("</")) ? CellMarkup::StripMarkup(t) : t;
}

void TExtStringGrid::HideDropArrows()
{
    // Null slots in arrows_ are skipped.
    for (TArrowWindow* a : arrows_)
        if (a)
            a->hide();
}

void TExtStringGrid::ShowDropArrows(const QMimeData* data, int ACol, int ARow)
{
    int sourceCol = -1;
    const int kinds = GrdDD::KindsOf(data, OleDropRTF());
    // A column drag shows the two header arrows, but only when the base grid has a header row.
    if ((kinds & GrdDD::dkColumn) && GrdDD::ReadColumn(data, sourceCol) && TStringGrid::FixedRows() > 0) {
        // The border the column lands at, marked above and below the header.
        const QRect head = CellRect(ACol, 0);
        // A header cell with an empty rectangle is treated as off screen, so no arrow shows.
        if (head.isEmpty()) {
            HideDropArrows();
            return;
        }
        const int x = RemapCol(ACol) > sourceCol ? head.right() + 1 : head.left();
        TArrowWindow* down = arrows_[1];
        TArrowWindow* up = arrows_[0];
        // Arrow 1 sits above the header and arrow 0 below it, both centred on x; positions are
        // mapped to screen coordinates.
        down->move(viewport()->mapToGlobal(QPoint(x - down->width() / 2, head.top() - down->height())));
        up->move(viewport()->mapToGlobal(QPoint(x - up->width() / 2, head.bottom() + 1)));
        down->show();
        up->show();
        arrows_[2]->hide();
        arrows_[3]->hide();
        return;
    }
    // Text with row insertion shows arrow 2 alone, just left of the viewport and centred on the
    // top border of the row under the pointer, never above the first non-fixed row.
    if ((kinds & GrdDD::dkText) && OleInsertRows() && ARow >= 0) {
        // The rows go in above the row under the pointer.
        const QRect cell =
            CellRect(TStringGrid::FixedCols() > 0 ? 0 : LeftCol(), std::max(ARow, TStringGrid::FixedRows()));
        if (cell.isEmpty()) {
            HideDropArrows();
            return;
        }
        TArrowWindow* right = arrows_[2];
        right->move(viewport()->mapToGlobal(QPoint(-right->width(), cell.top() - right->height() / 2)));
        right->show();
        arrows_[0]->hide();
        arrows_[1]->hide();
        arrows_[3]->hide();
        return;
    }
    HideDropArrows();
}

// The first matching kind decides, in the order column, files, rich text, text, even when that
// branch ends up doing nothing; the result tells DropEvent whether to accept the drop.
bool TExtStringGrid::OleDropAt(const QMimeData* data, int ACol, int ARow)
{
    bool done = false;
    const int kinds = GrdDD::KindsOf(data, OleDropRTF());
    // OnOleDrop may veto; with no handler everything is allowed. For files it is asked once per
    // matching file.
    auto allowed = [&](int row, int col) {
        bool allow = true;
        if (OnOleDrop)
            OnOleDrop(this, row, col, data, allow);
        return allow;
    };

    int sourceCol = -1;
    // A column drop is left entirely to OnOleDropCol and counts as done even without a handler.
    if ((kinds & GrdDD::dkColumn) && GrdDD::ReadColumn(data, sourceCol)) {
        if (OnOleDropCol)
            OnOleDropCol(this, ARow, sourceCol, ACol);
        done = true;
    } else if ((kinds & GrdDD::dkFiles) && OleAcceptFiles()) {
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString name = url.toLocalFile();
            const QString ext = QFileInfo(name).suffix().toUpper();
            // Only local files ending in CSV or XLS, in any letter case, are taken; others are
            // skipped without notice.
            if (ext != u"CSV" && ext != u"XLS")
                continue;
            if (!allowed(ARow, ACol))
                continue;
            if (ext == u"CSV")
                ImportCsvFile(name);
            else
                ImportSpreadsheetFile(name);
            done = true;
        }
    } else if ((kinds & GrdDD::dkRichText) && ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount()) {
        if (allowed(ARow, ACol)) {
            // Any NUL terminator and what follows it are cut off.
            QByteArray raw = data->data(GrdDD::RichTextFormat());
            const auto nul = raw.indexOf('\0');
            if (nul >= 0)
                raw.truncate(nul);
            SetCells(ACol, ARow, QString::fromLatin1(raw));
            CellsChanged(TGridRect{ACol, ARow, ACol, ARow});
            done = true;
        }
    } else if ((kinds & GrdDD::dkText) && OleAcceptText() && ARow >= 0 && ARow < RowCount()) {
        const QString text = data->text();
        int cols = 0, rows = 0;
        MeasureClipboardText(text, cols, rows);
        // Empty text is refused, since MeasureClipboardText reports 0 rows for it.
        if (rows > 0 && allowed(ARow, ACol)) {
            int row = ARow;
            // Insertion makes room for every line first, never among the fixed rows, so the paste
            // writes into new rows.
            if (OleInsertRows()) {
                row = std::max(row, FixedRows());
                InsertRows(row, rows);
            }
            int col = ACol;
            // Row-selecting grids paste from column 0 or the first non-fixed column, depending on
            // OleEntireRows; otherwise the column is only pushed out of the fixed area.
            if (Options() & goRowSelect)
                col = OleEntireRows() ? 0 : FixedCols();
            else if (col < FixedCols())
                col = FixedCols();
            PasteTextAt(col, row, text);
            if (OnOleDropped)
                OnOleDropped(this, lastExchanged_);
            done = true;
        }
    }
    // The arrows are hidden in every case, dropped or not.
    HideDropArrows();
    return done;
}

bool TExtStringGrid::DropEvent(QEvent* e)
{
    // Returns true for the drag events it handled; false lets other handling of the event go on.
    if (!OleDropTarget() || destroying_)
        return false;
    // The drag is taken or refused as a whole by what it offers; the cell
    // under the pointer is judged on each move and at the drop, so a drag
    // that comes in over blank space still reaches the cells.
    auto offersAccepted = [this](const QMimeData* data) {
        // A fresh target is built for each check, so the current settings apply.
        GrdDD::TGridDropTarget target;
        target.AcceptFiles = OleAcceptFiles();
        target.AcceptText = OleAcceptText();
        target.AcceptColumns = true;
        target.AllowRichText = OleDropRTF();
        return target.DragEnter(data);
    };
    auto cellAt = [this](const QPointF& at, int& col, int& row) {
        col = row = -1;
        // A point off the cells leaves -1, which fails the check.
        MouseToCell(at.toPoint().x(), at.toPoint().y(), col, row);
        return col >= 0 && row >= 0;
    };
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(e);
        if (!offersAccepted(de->mimeData())) {
            de->ignore();
            HideDropArrows();
            return true;
        }
        int col = -1, row = -1;
        bool allow = cellAt(de->position(), col, row);
        // OnOleDragOver can refuse the spot, but it is asked only for a cell under the pointer.
        if (allow && OnOleDragOver)
            OnOleDragOver(this, row, col, allow);
        if (allow) {
            de->acceptProposedAction();
            ShowDropArrows(de->mimeData(), col, row);
        } else {
            // Refusing the entry would refuse the whole drag: it is taken,
            // and the move that follows at once refuses this spot.
            if (e->type() == QEvent::DragEnter)
                de->acceptProposedAction();
            else
                de->ignore();
            HideDropArrows();
        }
        return true;
    }
    case QEvent::DragLeave:
        HideDropArrows();
        return true;
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        int col = -1, row = -1;
        // A drop is accepted only when the data is wanted, it lands on a cell and OleDropAt did
        // something; otherwise it is ignored.
        if (offersAccepted(de->mimeData()) && cellAt(de->position(), col, row) &&
            OleDropAt(de->mimeData(), col, row))
            de->acceptProposedAction();
        else {
            de->ignore();
            HideDropArrows();
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- dragging from the grid -------------------------------------------------------------------

Qt::DropAction TExtStringGrid::ExecDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    // QDrag::exec blocks in its own event loop until the drag ends, so the grid may be deleted
    // meanwhile; StartOleDrag checks for that after the call.
    return drag->exec(actions, defaultAction);
}

QPixmap TExtStringGrid::ColumnDragPixmap(int ACol) const
{
    // The header cell as it looks, at the column's size.
    const int w = std::max(1, ColWidths(ACol));
    // Both sides are at least one pixel, so a zero-width column still gets a pixmap.
    const int h = std::max(1, RowHeights(0));
    QPixmap pm(w, h);
    pm.fill(FixedColor());
    QPainter p(&pm);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(FixedFont());
    QString text = Cells(ACol, 0);
    // Markup is stripped only when TextKind reports markup under this grid's HTML setting.
    if (ExtUtil::TextKind(text, EnableHTML()) == ExtUtil::tkMarkup)
        text = CellMarkup::StripMarkup(text);
    p.drawText(QRect(2, 0, w - 4, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    return pm;
}

void TExtStringGrid::StartOleDrag(int ACol, int ARow, Qt::KeyboardModifiers Shift)
{
    const int fc = TStringGrid::FixedCols();
    const int fr = TStringGrid::FixedRows();
    // A press on a header row over a non-fixed column drags the column; a press on any other fixed
    // cell starts nothing, and one on a data cell drags the selection.
    const bool columnDrag = ARow < fr && ACol >= fc;
    if (!columnDrag && (ACol < fc || ARow < fr))
        return;
    const int real = RemapCol(ACol);
    const TGridRect dragged = Selection();

    std::unique_ptr<QMimeData> data;
    if (columnDrag) {
        data.reset(GrdDD::MakeColumnData(real));
    } else {
        QString rich;
        // Rich text rides along only for a single-cell selection whose cell is rich.
        if (OleDropRTF() && dragged.Left == dragged.Right && dragged.Top == dragged.Bottom &&
            RichTextCodec::IsRichText(Cells(dragged.Left, dragged.Top)))
            rich = Cells(dragged.Left, dragged.Top);
        data.reset(GrdDD::MakeTextData(SelectionAsText(), rich, OleDropRTF()));
    }
    bool allow = true;
    // OnOleDrag sees the data before the drag begins and can veto it; destroying_ is checked again
    // after each handler.
    if (OnOleDrag)
        OnOleDrag(this, ARow, real, data.get(), allow);
    if (!allow || destroying_)
        return;
    if (OnOleDragStart)
        OnOleDragStart(this, ARow, real);
    if (destroying_)
        return;
    // The press became a drag: it edits nothing.
    pressEditHeld_ = false;

    // The release goes to the drag: the press's selecting and header click end here.
    sortPressCol_ = sortPressRow_ = -1;
    if (pressedFixedCol_ >= 0) {
        InvalidateCell(pressedFixedCol_, pressedFixedRow_);
        pressedFixedCol_ = pressedFixedRow_ = -1;
    }
    // MouseUp is sent at the press point so the base grid closes the press it began.
    TStringGrid::MouseUp(Qt::LeftButton, Shift, pressPoint_.x(), pressPoint_.y());

    QPointer<QDrag> drag = new QDrag(viewport());
    // QDrag takes ownership of the data here.
    drag->setMimeData(data.release());
    if (columnDrag) {
        const QPixmap pm = ColumnDragPixmap(ACol);
        drag->setPixmap(pm);
        // The drag window's top-left corner at the cursor, raised by its height.
        drag->setHotSpot(QPoint(0, pm.height()));
    }
    QPointer<TExtStringGrid> self(this);
    // Column drags can only move; cell drags may copy or move, with move as the default.
    const Qt::DropAction effect =
        ExecDrag(drag, columnDrag ? Qt::MoveAction : Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // The QPointer shows whether the drag object still exists; if so it is deleted later, not at
    // once.
    if (drag)
        drag->deleteLater();
    // self turns null if the grid was deleted during the drag, and then nothing more may touch it.
    if (!self || destroying_)
        return;
    HideDropArrows();

    // A move removes the source: whole rows when row-selecting with OleRemoveRows, else the
    // dragged cells are emptied. The rectangle is the one taken before the drag.
    if (!columnDrag && effect == Qt::MoveAction) {
        if (OleRemoveRows() && (Options() & goRowSelect)) {
            if (mouseActions_.DisjunctRowSelect())
                RemoveSelectedRows();
            else if (dragged.Top >= fr && dragged.Bottom < RowCount())
                RemoveRows(dragged.Top, dragged.Bottom - dragged.Top + 1);
        } else if (dragged.Left >= 0 && dragged.Top >= 0) {
            for (int r = dragged.Top; r <= dragged.Bottom && r < RowCount(); ++r)
                for (int c = dragged.Left; c <= dragged.Right && c < ColCount(); ++c)
                    SetCells(c, r, QString());
            CellsChanged(dragged);
        }
        InvalidateGrid();
    }
    // OnOleDragStop gets 2 for a move, 1 for a copy and 0 for any other result.
    if (OnOleDragStop)
        OnOleDragStop(this, effect == Qt::MoveAction ? 2 : effect == Qt::CopyAction ? 1 : 0);
}

void TExtStringGrid::OpenHeldPressEditor(int X, int Y)
{
    if (!pressEditHeld_ || destroying_)
        return;
    // The held press is used up before anything else, so it opens an editor at most once.
    pressEditHeld_ = false;
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    // The release must be over the current cell, else nothing opens.
    if (col != Col() || row != Row())
        return;
    // What the press would have opened: the list of a list cell that drops
    // at the first click, else the cell's editor, caret where it was clicked.
    if (mouseActions_.DirectComboDrop() && OpenComboList(col, row))
        return;
    const bool wasEditing = EditorMode();
    ShowEditor();
    // The caret is placed only when this call opened the editor, so an editor already open keeps
    // its caret.
    if (!wasEditing && EditorMode() && mouseActions_.CaretPositioning())
        if (TExtInplaceEdit* e = NormalEdit(); e && e->isVisible())
            e->PlaceCaretAt(e->mapFrom(viewport(), QPoint(X, Y)));
}

// ---- external editors ---------------------------------------------------------------------------

void TExtStringGrid::EditorValueToCell(const QString& Value)
{
    const int col = Col();
    const int row = Row();
    // Nothing happens without a current cell inside the grid.
    if (col < 0 || row < 0 || row >= RowCount() || col >= ColCount())
        return;
    // An unchanged value is not written again, but the cell is repainted either way.
    if (Cells(col, row) != Value)
        SetCells(col, row, Value);
    InvalidateCell(col, row);
}

void TExtStringGrid::FinishEditLink()
{
    if (!editLink_ || destroying_)
        return;
    // The link's value reaches the cell before the editor closes.
    EditorValueToCell(editLink_->GetEditorValue());
    // Session flags are reset only when the open special editor belongs to the edit-link family.
    const bool wasUp = session_.SpecialEditor() && GridEditKind::FamilyOf(session_.Kind()) == GridEditKind::efEditLink;
    if (wasUp) {
        session_.SetSpecialEditor(false);
        session_.SetEditorShown(false);
        session_.SetEditPending(false);
        session_.SetStartKey(QChar());
    }
    {
        // The focus coming back must not reopen the editor.
        const QScopedValueRollback restore(closingEditor_, true);
        TStringGrid::HideEditor();
        // The grid takes the focus before the link's window goes.
        FocusGrid();
    }
    // When the link's popup is visible only the popup is hidden; otherwise the control itself is.
    if (QWidget* w = editLink_->GetControl(); w && w->isVisible()) {
        if (linkPopup_ && linkPopup_->isVisible())
            linkPopup_->hide();
        else
            w->hide();
    }
}
