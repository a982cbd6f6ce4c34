/*
 * Implements the integer list's edits and the sort-column list, whose entries pack a column number
 * with a direction flag in the top bit that Column and Descending unpack.
 */
#include "grid/IntList.h"

#include <algorithm>

int TIntList::Add(int v)
{
    items_.push_back(v);
    return Count() - 1;
}

void TIntList::Insert(int i, int v)
{
    // An out-of-range index inserts at the nearer end: -3 inserts at the front, Count()+5 appends.
    i = std::clamp(i, 0, Count());
    items_.insert(items_.begin() + i, v);
}

void TIntList::Delete(int i)
{
    if (i >= 0 && i < Count())
        items_.erase(items_.begin() + i);
}

int TIntList::IndexOf(int v) const
{
    const auto it = std::find(items_.begin(), items_.end(), v);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TSortIndexList::AddIndex(int col, bool ascending)
{
    // The column's own top bit is cleared first, so only the flag sets the direction; column 3
    // descending is stored as 0x80000003, a negative int.
    std::uint32_t e = static_cast<std::uint32_t>(col) & ~kDescending;
    if (!ascending)
        e |= kDescending;
    return Add(static_cast<int>(e));
}

int TSortIndexList::FindIndex(int col) const
{
    for (int i = 0; i < Count(); ++i)
        if (Column(items_[static_cast<std::size_t>(i)]) == col)
            return i;
    return -1;
}

void TSortIndexList::ToggleIndex(int col)
{
    const int i = FindIndex(col);
    // Only the first entry for the column flips; any later duplicate keeps its direction.
    if (i >= 0)
        items_[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<std::uint32_t>(items_[static_cast<std::size_t>(i)]) ^ kDescending);
}
