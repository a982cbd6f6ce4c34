#include "platform/ui/GridCellStore.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace {
const QString& EmptyText() {
    static const QString empty;
    return empty;
}
}  // namespace

void TGridCellStore::SetRowCount(int count) {
    ++version_;
    rows_.resize(static_cast<size_t>(std::max(0, count)));
}

const QString& TGridCellStore::Text(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0)
        return EmptyText();
    const Row& r = rows_[static_cast<size_t>(row)];
    return col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)].text : EmptyText();
}

QObject* TGridCellStore::Object(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0)
        return nullptr;
    const Row& r = rows_[static_cast<size_t>(row)];
    return col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)].object : nullptr;
}

void TGridCellStore::CheckRow(int row) const {
    if (row < 0 || row >= RowCount())
        throw Exception(QStringLiteral("Grid index out of range"));
}

TGridCellStore::Cell& TGridCellStore::CellRef(int col, int row) {
    ++version_;
    CheckRow(row);
    if (col < 0)
        throw Exception(QStringLiteral("Grid index out of range"));
    Row& r = rows_[static_cast<size_t>(row)];
    if (col >= static_cast<int>(r.size()))
        r.resize(static_cast<size_t>(col) + 1);
    return r[static_cast<size_t>(col)];
}

void TGridCellStore::SetText(int col, int row, const QString& value) {
    // Writing "" past a row's data needs no room.
    if (value.isEmpty() && row >= 0 && row < RowCount() && col >= RowWidth(row) && col >= 0)
        return;
    CellRef(col, row).text = value;
}

void TGridCellStore::SetObject(int col, int row, QObject* value) {
    if (!value && row >= 0 && row < RowCount() && col >= RowWidth(row) && col >= 0)
        return;
    CellRef(col, row).object = value;
}

int TGridCellStore::RowWidth(int row) const {
    if (row < 0 || row >= RowCount())
        return 0;
    return static_cast<int>(rows_[static_cast<size_t>(row)].size());
}

bool TGridCellStore::RowIsEmpty(int row) const {
    if (row < 0 || row >= RowCount())
        return true;
    for (const Cell& c : rows_[static_cast<size_t>(row)])
        if (!c.text.isEmpty() || c.object)
            return false;
    return true;
}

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
        rows_[static_cast<size_t>(row1)].swap(rows_[static_cast<size_t>(row2)]);
}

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

void TGridCellStore::CopyRow(int from, int to) {
    ++version_;
    CheckRow(from);
    CheckRow(to);
    if (from != to)
        rows_[static_cast<size_t>(to)] = rows_[static_cast<size_t>(from)];
}

void TGridCellStore::InsertRows(int index, int count) {
    ++version_;
    if (count <= 0)
        return;
    index = std::clamp(index, 0, RowCount());
    rows_.insert(rows_.begin() + index, static_cast<size_t>(count), Row());
}

void TGridCellStore::RemoveRows(int index, int count) {
    ++version_;
    if (index < 0 || index >= RowCount() || count <= 0)
        return;
    count = std::min(count, RowCount() - index);
    rows_.erase(rows_.begin() + index, rows_.begin() + index + count);
}

void TGridCellStore::ClearRow(int row) {
    ++version_;
    if (row >= 0 && row < RowCount())
        rows_[static_cast<size_t>(row)].clear();
}

void TGridCellStore::MoveColumn(int fromIndex, int toIndex) {
    ++version_;
    if (fromIndex < 0 || toIndex < 0 || fromIndex == toIndex)
        return;
    const int need = std::max(fromIndex, toIndex) + 1;
    for (Row& r : rows_) {
        if (static_cast<int>(r.size()) <= std::min(fromIndex, toIndex))
            continue;  // nothing of this row moves
        if (static_cast<int>(r.size()) < need)
            r.resize(static_cast<size_t>(need));
        auto first = r.begin();
        if (fromIndex < toIndex)
            std::rotate(first + fromIndex, first + fromIndex + 1, first + toIndex + 1);
        else
            std::rotate(first + toIndex, first + fromIndex, first + fromIndex + 1);
    }
}

void TGridCellStore::InsertCols(int index, int count) {
    ++version_;
    if (index < 0 || count <= 0)
        return;
    for (Row& r : rows_)
        if (index < static_cast<int>(r.size()))
            r.insert(r.begin() + index, static_cast<size_t>(count), Cell());
}

void TGridCellStore::RemoveCols(int index, int count) {
    ++version_;
    if (index < 0 || count <= 0)
        return;
    for (Row& r : rows_) {
        const int size = static_cast<int>(r.size());
        if (index >= size)
            continue;
        r.erase(r.begin() + index, r.begin() + std::min(size, index + count));
    }
}

void TGridCellStore::Clear() {
    ++version_;
    for (Row& r : rows_)
        r.clear();
}
