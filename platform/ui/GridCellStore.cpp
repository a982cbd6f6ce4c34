/*
 * Keeps a string grid's cells as one record per row, each holding growable vectors of texts and
 * object pointers, plus a version counter that nearly every mutating call raises. Cell writes go
 * through RowFor, which raises the version and checks the indices, and then through Widen, which
 * grows the row's vector to reach the column. Row operations move whole records with rotate, swap
 * or move. Column operations edit each row's vectors and stamp every row through StampAll. Reads
 * outside the store return a shared empty string or nullptr.
 */
#include "platform/ui/GridCellStore.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace {
// A function-local static lets Text return a reference for cells that have no storage.
const QString& EmptyText() {
    static const QString empty;
    return empty;
}
}  // namespace

// A negative count clamps to zero; the version rises even when the count is unchanged.
void TGridCellStore::SetRowCount(int count) {
    ++version_;
    const size_t before = rows_.size();
    rows_.resize(static_cast<size_t>(std::max(0, count)));
    // Only the added rows are stamped; kept rows keep their old stamps.
    for (size_t i = before; i < rows_.size(); ++i)
        rows_[i].changed = rows_[i].made = version_;
}

const QString& TGridCellStore::Text(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0)
        return EmptyText();
    const Row& r = rows_[static_cast<size_t>(row)];
    return col < static_cast<int>(r.texts.size()) ? r.texts[static_cast<size_t>(col)] : EmptyText();
}

QObject* TGridCellStore::Object(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0)
        return nullptr;
    const Row& r = rows_[static_cast<size_t>(row)];
    return col < static_cast<int>(r.objects.size()) ? r.objects[static_cast<size_t>(col)] : nullptr;
}

void TGridCellStore::CheckRow(int row) const {
    if (row < 0 || row >= RowCount())
        throw Exception(QStringLiteral("Grid index out of range"));
}

// The version rises before the checks, so a write that throws has still moved it.
TGridCellStore::Row& TGridCellStore::RowFor(int col, int row) {
    ++version_;
    CheckRow(row);
    if (col < 0)
        throw Exception(QStringLiteral("Grid index out of range"));
    return rows_[static_cast<size_t>(row)];
}

// Example: the first row written through columns 0 to 4 reserves 1, 2, 3, 4, 5 in turn. A later
// row's write to column 0 finds widest_ at 5 and reserves 5 at once, so columns 1 to 4 need no
// further allocation.
template <typename T> void TGridCellStore::Widen(std::vector<T>& cells, int col) {
    const size_t need = static_cast<size_t>(col) + 1;
    if (cells.size() >= need)
        return;
    // Rows are filled cell by cell from the left: room for the usual width
    // at once, not twice the cells written so far.
    widest_ = std::max(widest_, need);
    if (cells.capacity() < need)
        cells.reserve(widest_);
    // A jump past the next column fills the gap with empty strings or nullptrs.
    if (cells.size() + 1 == need)
        cells.emplace_back();  // the usual step, left to right
    else
        cells.resize(need);
}

// The early exit leaves both the version and the row's storage untouched.
void TGridCellStore::SetText(int col, int row, QString value) {
    // Writing "" past a row's data needs no room.
    if (value.isEmpty() && row >= 0 && row < RowCount() && col >= RowWidth(row) && col >= 0)
        return;
    Row& r = RowFor(col, row);
    Widen(r.texts, col);
    QString& cell = r.texts[static_cast<size_t>(col)];
    // The version has already risen in RowFor; the row stamp moves only for a different text.
    if (cell != value)
        r.changed = version_;
    cell = std::move(value);
}

// The caller's strings are moved from, so they are left emptied. The row's made stamp stays as it
// was.
void TGridCellStore::AssignRow(int row, QString* texts, int count) {
    ++version_;
    CheckRow(row);
    Row& r = rows_[static_cast<size_t>(row)];
    r.objects.clear();
    r.texts.clear();
    const size_t n = static_cast<size_t>(std::max(0, count));
    widest_ = std::max(widest_, n);
    r.texts.reserve(n);
    for (size_t c = 0; c < n; ++c)
        r.texts.push_back(std::move(texts[c]));
    r.changed = version_;
}

void TGridCellStore::SetObject(int col, int row, QObject* value) {
    if (!value && row >= 0 && row < RowCount() && col >= RowWidth(row) && col >= 0)
        return;
    Row& r = RowFor(col, row);
    // Here the column lies within the texts but beyond the objects, so storing a null needs no
    // object room.
    if (!value && col >= static_cast<int>(r.objects.size()))
        return;  // already none
    Widen(r.objects, col);
    if (r.objects[static_cast<size_t>(col)] != value)
        r.changed = version_;
    r.objects[static_cast<size_t>(col)] = value;
}

int TGridCellStore::RowWidth(int row) const {
    if (row < 0 || row >= RowCount())
        return 0;
    return rows_[static_cast<size_t>(row)].Width();
}

// Cells that exist but are all "" and null still count as empty.
bool TGridCellStore::RowIsEmpty(int row) const {
    if (row < 0 || row >= RowCount())
        return true;
    const Row& r = rows_[static_cast<size_t>(row)];
    for (const QString& t : r.texts)
        if (!t.isEmpty())
            return false;
    for (const QObject* o : r.objects)
        if (o)
            return false;
    return true;
}

// Example: rows A B C D E with fromIndex 1 and toIndex 3 give A C D B E. Row stamps travel with
// their records.
void TGridCellStore::MoveRow(int fromIndex, int toIndex) {
    ++version_;
    CheckRow(fromIndex);
    CheckRow(toIndex);
    auto first = rows_.begin();
    if (fromIndex < toIndex)
        std::rotate(first + fromIndex, first + fromIndex + 1, first + toIndex + 1);
    else if (fromIndex > toIndex)
        std::rotate(first + toIndex, first + fromIndex, first + fromIndex + 1);
}

void TGridCellStore::SwapRows(int row1, int row2) {
    ++version_;
    CheckRow(row1);
    CheckRow(row2);
    if (row1 != row2)
        std::swap(rows_[static_cast<size_t>(row1)], rows_[static_cast<size_t>(row2)]);
}

// The version rises only after validation, so a rejected order leaves the store exactly as it was.
// Example: order {2, 0, 1} on rows A B C gives C A B.
void TGridCellStore::PermuteRows(const std::vector<int>& order) {
    // A row named twice would be lost: the order is checked before any move.
    if (order.size() != rows_.size())
        throw Exception(QStringLiteral("Grid index out of range"));
    std::vector<bool> seen(rows_.size());
    for (int from : order) {
        CheckRow(from);
        if (seen[static_cast<size_t>(from)])
            throw Exception(QStringLiteral("Grid index out of range"));
        seen[static_cast<size_t>(from)] = true;
    }
    ++version_;
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    for (int from : order)
        rows.push_back(std::move(rows_[static_cast<size_t>(from)]));
    rows_.swap(rows);
}

// The copy brings the source's stamps, which are then overwritten with the new version. When from
// equals to, only the version rises.
void TGridCellStore::CopyRow(int from, int to) {
    ++version_;
    CheckRow(from);
    CheckRow(to);
    if (from != to) {
        rows_[static_cast<size_t>(to)] = rows_[static_cast<size_t>(from)];
        rows_[static_cast<size_t>(to)].changed = rows_[static_cast<size_t>(to)].made = version_;
    }
}

// The index is clamped: a negative index inserts at the front, and a large one appends.
void TGridCellStore::InsertRows(int index, int count) {
    ++version_;
    if (count <= 0)
        return;
    index = std::clamp(index, 0, RowCount());
    Row made;
    made.changed = made.made = version_;
    rows_.insert(rows_.begin() + index, static_cast<size_t>(count), made);
}

void TGridCellStore::RemoveRows(int index, int count) {
    ++version_;
    if (index < 0 || index >= RowCount() || count <= 0)
        return;
    // Example: with 10 rows, index 8 and count 5 remove 2 rows.
    count = std::min(count, RowCount() - index);
    rows_.erase(rows_.begin() + index, rows_.begin() + index + count);
}

void TGridCellStore::ClearRow(int row) {
    ++version_;
    if (row >= 0 && row < RowCount()) {
        rows_[static_cast<size_t>(row)].clear();
        rows_[static_cast<size_t>(row)].changed = version_;
    }
}

void TGridCellStore::MoveColumn(int fromIndex, int toIndex) {
    ++version_;
    // Every row is stamped before the arguments are checked, so even a no-op move marks all rows
    // changed.
    StampAll();
    if (fromIndex < 0 || toIndex < 0 || fromIndex == toIndex)
        return;
    // Example: moving column 0 to 2 in a row with texts [a, b] pads it to [a, b, ""] and gives [b,
    // "", a].
    const int need = std::max(fromIndex, toIndex) + 1;
    auto move = [&](auto& cells) {
        if (static_cast<int>(cells.size()) <= std::min(fromIndex, toIndex))
            return;  // nothing of these cells moves
        if (static_cast<int>(cells.size()) < need)
            cells.resize(static_cast<size_t>(need));
        auto first = cells.begin();
        if (fromIndex < toIndex)
            std::rotate(first + fromIndex, first + fromIndex + 1, first + toIndex + 1);
        else
            std::rotate(first + toIndex, first + fromIndex, first + fromIndex + 1);
    };
    for (Row& r : rows_) {
        move(r.texts);
        move(r.objects);
    }
}

void TGridCellStore::InsertCols(int index, int count) {
    ++version_;
    StampAll();
    if (index < 0 || count <= 0)
        return;
    for (Row& r : rows_) {
        // A row whose texts end at or before the index has nothing to shift right.
        if (index < static_cast<int>(r.texts.size()))
            r.texts.insert(r.texts.begin() + index, static_cast<size_t>(count), QString());
        if (index < static_cast<int>(r.objects.size()))
            r.objects.insert(r.objects.begin() + index, static_cast<size_t>(count), nullptr);
    }
}

void TGridCellStore::RemoveCols(int index, int count) {
    ++version_;
    StampAll();
    if (index < 0 || count <= 0)
        return;
    auto remove = [&](auto& cells) {
        const int size = static_cast<int>(cells.size());
        // The erase is clipped to the row's own size.
        if (index < size)
            cells.erase(cells.begin() + index, cells.begin() + std::min(size, index + count));
    };
    for (Row& r : rows_) {
        remove(r.texts);
        remove(r.objects);
    }
}

// Stamps with the current version, so callers raise it first.
void TGridCellStore::StampAll() {
    for (Row& r : rows_)
        r.changed = version_;
}

// The row count and each row's made stamp are kept.
void TGridCellStore::Clear() {
    ++version_;
    for (Row& r : rows_) {
        r.clear();
        r.changed = version_;
    }
}
