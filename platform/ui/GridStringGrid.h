#pragma once
// The string grid: the base grid with a text and an object reference per
// cell. Cells move with their rows and columns; the editor reads and writes
// the cell texts; the default painting draws the text of each cell.
#include "platform/ui/CustomGrid.h"
#include "platform/ui/GridCellStore.h"

#include <QStringList>

class TStringGrid : public TCustomGrid {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    // Reads outside the grid give "" (nullptr); writes need a row below
    // RowCount and a column >= 0 (columns past ColCount keep their data),
    // otherwise Exception "Grid index out of range".
    QString Cells(int ACol, int ARow) const { return store_.Text(ACol, ARow); }
    void SetCells(int ACol, int ARow, const QString& Value);
    // The same, the text moved into the cell (a load of many rows).
    void SetCells(int ACol, int ARow, QString&& Value);
    QObject* Objects(int ACol, int ARow) const { return store_.Object(ACol, ARow); }
    void SetObjects(int ACol, int ARow, QObject* Value);
    // One column (row) as a list of ColCount (RowCount) texts; setting writes
    // the given texts from the first cell on.
    QStringList Cols(int ACol) const;
    void SetCols(int ACol, const QStringList& Value);
    QStringList Rows(int ARow) const;
    void SetRows(int ARow, const QStringList& Value);
    // Row ARow takes the texts of its first `count` columns from `texts` (moved
    // from), in place of all it held; one repaint of the row.
    void SetRowCells(int ARow, QString* texts, int count);

    const TGridCellStore& CellStore() const { return store_; }

    void DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    // The cell's text, then OnGetEditText.
    QString GetEditText(int ACol, int ARow) override;
    // Writes the cell, then OnSetEditText.
    void SetEditText(int ACol, int ARow, const QString& Value) override;

protected:
    TGridCellStore& CellStore() { return store_; }
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void RowsInserted(int Index, int Count) override;
    void RowsDeleted(int Index, int Count) override;

private:
    TGridCellStore store_;
    bool updatingFromEditor_ = false;
};
