#pragma once
// The cells of a string grid: one text and one object reference per cell,
// kept per row so that inserting, removing and moving rows moves row records
// only, never the cells' texts. A row holds as many columns as were written;
// columns beyond the grid's column count keep their data (a grid may park
// columns there). Objects are not owned; a row holds room for them only once
// one of its cells has one, and a row's room for texts is the width of the
// widest row written, so that a grid of 100,000 rows costs little more than
// its texts.
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

class TGridCellStore {
public:
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Growing adds empty rows; shrinking drops the rows beyond.
    void SetRowCount(int count);

    // Reads outside the store give "" and nullptr.
    const QString& Text(int col, int row) const;
    QObject* Object(int col, int row) const;
    // Writes need 0 <= row < RowCount() and col >= 0; anything else raises
    // Exception "Grid index out of range".
    void SetText(int col, int row, QString value);
    void SetObject(int col, int row, QObject* value);
    // Row `row` (0 <= row < RowCount(), else Exception "Grid index out of
    // range") receives the texts of columns 0 to count - 1, taken from
    // `texts`, in place of all it held (objects included): a whole row loaded
    // at once.
    void AssignRow(int row, QString* texts, int count);

    // A hint for long scans (sorting): brings the row's record of the cell,
    // or with `text` the cell's characters, towards the processor's cache.
    // Issue the row a few steps before the text; nothing else changes.
    void Prefetch(int col, int row, bool text) const {
        if (row < 0 || row >= RowCount())
            return;
        const Row& r = rows_[static_cast<size_t>(row)];
        if (!text) {
            __builtin_prefetch(r.texts.data());
        } else if (col >= 0 && col < static_cast<int>(r.texts.size())) {
            __builtin_prefetch(r.texts[static_cast<size_t>(col)].constData());
        }
    }

    // Grows with every change of a cell or of the rows and columns: one who
    // holds on to texts or row numbers can tell that they may be stale.
    quint64 Version() const { return version_; }
    // The version at which the row was made (inserted, added, copied into,
    // cleared) or one of its cells last took a different text or object:
    // a row whose stamp is not above a version remembered earlier holds
    // the same cells as then. A cell written with the text it already holds
    // leaves the stamp alone.
    quint64 RowChanged(int row) const {
        return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)].changed : version_;
    }
    // The version at which the row's record was made: inserted, added or
    // copied into. Moving rows keeps their records.
    quint64 RowMade(int row) const {
        return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)].made : version_;
    }

    // The number of columns a row holds data for.
    int RowWidth(int row) const;
    bool RowIsEmpty(int row) const;

    // Row records move; cells are not copied.
    void MoveRow(int fromIndex, int toIndex);
    // Exchanges two row records in constant time.
    void SwapRows(int row1, int row2);
    // Row p receives the record of row order[p]; `order` must hold each row
    // number once (else Exception "Grid index out of range", nothing moved).
    void PermuteRows(const std::vector<int>& order);
    // Row `to` becomes a copy of row `from` (texts and object references).
    void CopyRow(int from, int to);
    void InsertRows(int index, int count);
    void RemoveRows(int index, int count);
    void ClearRow(int row);
    // Column operations touch every row that holds data past the column.
    void MoveColumn(int fromIndex, int toIndex);
    void InsertCols(int index, int count);
    void RemoveCols(int index, int count);
    void Clear();

private:
    struct Row {
        std::vector<QString> texts;
        std::vector<QObject*> objects;  // empty until a cell of the row has one
        quint64 changed = 0;
        quint64 made = 0;

        int Width() const { return static_cast<int>(std::max(texts.size(), objects.size())); }
        void clear() { texts.clear(); objects.clear(); }
    };
    // The row, for a change of the cell (col, row), its texts (or objects)
    // holding the column.
    Row& RowFor(int col, int row);
    template <typename T> void Widen(std::vector<T>& cells, int col);
    void CheckRow(int row) const;
    // A change of every row (the column operations).
    void StampAll();

    std::vector<Row> rows_;
    size_t widest_ = 0;  // the most columns a row was given
    quint64 version_ = 0;
};
