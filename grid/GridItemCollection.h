#pragma once
// The string lists a grid keeps under indexes: items in the order added,
// found by their index.
#include "grid/GridItem.h"

#include <deque>

class TGridItemCollection {
public:
    // A new item at the end, with the given index and an empty list; the
    // reference stays valid while items are only added.
    TGridItem& Add(int Idx);
    int Count() const { return static_cast<int>(items_.size()); }
    // The item at a position; EExtGridError outside 0 .. Count - 1.
    TGridItem& Items(int I);
    const TGridItem& Items(int I) const;
    // The first item with the index, nullptr when none.
    TGridItem* FindItem(int Idx);
    // The list under an index, made when it is asked for the first time.
    QStringList& ListOf(int Idx);
    void Delete(int I);
    void Clear() { items_.clear(); }

private:
    std::deque<TGridItem> items_;
};
