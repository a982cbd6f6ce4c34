// TExtStringGrid: what a drop on the grid does.
#include "ExtGrid.h"

#include "ArrowWindow.h"
#include "CellMarkup.h"
#include "GrdDD.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QUrl>

QString TExtStringGrid::CellPlainText(int ACol, int ARow) const
{
    const QString t = Cells(ACol, ARow);
    return t.contains(QStringLiteral("</")) ? CellMarkup::StripMarkup(t) : t;
}

void TExtStringGrid::HideDropArrows()
{
    for (TArrowWindow* a : arrows_)
        if (a)
            a->hide();
}

bool TExtStringGrid::OleDropAt(const QMimeData* data, int ACol, int ARow)
{
    bool done = false;
    const int kinds = GrdDD::KindsOf(data, OleDropRTF());
    auto allowed = [&](int row, int col) {
        bool allow = true;
        if (OnOleDrop)
            OnOleDrop(this, row, col, data, allow);
        return allow;
    };

    int sourceCol = -1;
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
        if (rows > 0 && allowed(ARow, ACol)) {
            int row = ARow;
            if (OleInsertRows()) {
                row = std::max(row, FixedRows());
                InsertRows(row, rows);
            }
            int col = ACol;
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
    HideDropArrows();
    return done;
}

bool TExtStringGrid::DropEvent(QEvent* e)
{
    if (!OleDropTarget() || destroying_)
        return false;
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(e);
        const int kinds = GrdDD::KindsOf(de->mimeData(), OleDropRTF());
        int col = -1, row = -1;
        MouseToCell(de->position().toPoint().x(), de->position().toPoint().y(), col, row);
        bool allow = kinds != 0 && col >= 0 && row >= 0;
        if (allow && OnOleDragOver)
            OnOleDragOver(this, row, col, allow);
        if (allow)
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    case QEvent::DragLeave:
        HideDropArrows();
        return true;
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        int col = -1, row = -1;
        MouseToCell(de->position().toPoint().x(), de->position().toPoint().y(), col, row);
        if (OleDropAt(de->mimeData(), col, row))
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    default:
        return false;
    }
}
