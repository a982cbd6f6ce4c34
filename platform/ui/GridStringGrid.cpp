/*
 * Keeps a text and an object per cell in a TGridCellStore and keeps that store in step with the
 * base grid. Size changes, column and row moves, inserts and deletes update the store first, then
 * run the base handler. Each cell write repaints the cell. It also refreshes the in-place editor
 * when that editor shows the cell, unless the write came from the editor itself through
 * SetEditText, which the updatingFromEditor_ flag marks.
 */
#include "platform/ui/GridStringGrid.h"

#include <QPainter>

TStringGrid::TStringGrid(QWidget* parent) : TCustomGrid(parent) {
    // The store is told only the row count; columns are not sized here.
    store_.SetRowCount(RowCount());
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetCells(int ACol, int ARow, const QString& Value) {
    // Copies the text and uses the moving overload, so both paths repaint and refresh the editor
    // the same way.
    SetCells(ACol, ARow, QString(Value));
}

void TStringGrid::SetCells(int ACol, int ARow, QString&& Value) {
    store_.SetText(ACol, ARow, std::move(Value));
    InvalidateCell(ACol, ARow);
    // A program change of the edited cell shows in the open editor.
    if (!updatingFromEditor_ && ACol == InplaceCol() && ARow == InplaceRow())
        InvalidateEditor();
}

void TStringGrid::SetObjects(int ACol, int ARow, QObject* Value) { store_.SetObject(ACol, ARow, Value); }

void TStringGrid::SetRowCells(int ARow, QString* texts, int count) {
    store_.AssignRow(ARow, texts, count);
    InvalidateRow(ARow);
    // A whole-row write refreshes the editor when the edited cell is anywhere in that row,
    // whatever its column.
    if (!updatingFromEditor_ && ARow == InplaceRow())
        InvalidateEditor();
}

QStringList TStringGrid::Cols(int ACol) const {
    QStringList list;
    list.reserve(RowCount());
    for (int r = 0; r < RowCount(); ++r)
        list.append(store_.Text(ACol, r));
    return list;
}

void TStringGrid::SetCols(int ACol, const QStringList& Value) {
    // Texts past RowCount are dropped; for example, five texts on a three-row grid write rows 0 to
    // 2 only.
    const int n = std::min(static_cast<int>(Value.size()), RowCount());
    for (int r = 0; r < n; ++r)
        SetCells(ACol, r, Value[r]);
}

QStringList TStringGrid::Rows(int ARow) const {
    QStringList list;
    list.reserve(ColCount());
    for (int c = 0; c < ColCount(); ++c)
        list.append(store_.Text(c, ARow));
    return list;
}

void TStringGrid::SetRows(int ARow, const QStringList& Value) {
    // There is no clamp to ColCount here, unlike SetCols, so every given text is written.
    for (int c = 0; c < static_cast<int>(Value.size()); ++c)
        SetCells(c, ARow, Value[c]);
}

void TStringGrid::DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    if (DefaultDrawing()) {
        const QString& text = store_.Text(ACol, ARow);
        if (!text.isEmpty() && Canvas())
            Canvas()->drawText(ARect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    TCustomGrid::DrawCell(ACol, ARow, ARect, AState);
}

QString TStringGrid::GetEditText(int ACol, int ARow) {
    QString value = store_.Text(ACol, ARow);
    // The handler may replace the text the editor gets, through the reference.
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TStringGrid::SetEditText(int ACol, int ARow, const QString& Value) {
    {
        // The flag keeps SetCells from refreshing the editor that is sending this text. The old
        // value is put back on both exits, so a nested call keeps its own setting.
        const bool old = updatingFromEditor_;
        updatingFromEditor_ = true;
        try {
            // An unchanged text writes nothing and repaints nothing.
            if (store_.Text(ACol, ARow) != Value)
                SetCells(ACol, ARow, Value);
        } catch (...) {
            updatingFromEditor_ = old;
            throw;
        }
        updatingFromEditor_ = old;
    }
    TCustomGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
    store_.SetRowCount(RowCount());
    TCustomGrid::SizeChanged(OldColCount, OldRowCount);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
    store_.MoveColumn(FromIndex, ToIndex);
    TCustomGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
    store_.MoveRow(FromIndex, ToIndex);
    TCustomGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::RowsInserted(int Index, int Count) {
    store_.InsertRows(Index, Count);
    TCustomGrid::RowsInserted(Index, Count);
}

void TStringGrid::RowsDeleted(int Index, int Count) {
    store_.RemoveRows(Index, Count);
    TCustomGrid::RowsDeleted(Index, Count);
}
