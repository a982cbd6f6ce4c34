/*
 * Positions are checked and throw EExtGridError naming the bad position; lookups by index scan
 * from the front and take the first match.
 */
#include "grid/GridItemCollection.h"

#include "platform/rtl/Exceptions.h"

namespace {

[[noreturn]] void OutOfRange(int I)
{
    throw EExtGridError(QStringLiteral("List index out of bounds (%1)").arg(I));
}

} // namespace

TGridItem& TGridItemCollection::Add(int Idx)
{
    // A deque keeps references to existing items valid on emplace_back.
    items_.emplace_back();
    items_.back().SetIdx(Idx);
    return items_.back();
}

TGridItem& TGridItemCollection::Items(int I)
{
    if (I < 0 || I >= Count())
        OutOfRange(I);
    return items_[static_cast<size_t>(I)];
}

const TGridItem& TGridItemCollection::Items(int I) const
{
    if (I < 0 || I >= Count())
        OutOfRange(I);
    return items_[static_cast<size_t>(I)];
}

TGridItem* TGridItemCollection::FindItem(int Idx)
{
    for (TGridItem& it : items_)
        if (it.Idx() == Idx)
            return &it;
    return nullptr;
}

QStringList& TGridItemCollection::ListOf(int Idx)
{
    if (TGridItem* it = FindItem(Idx))
        return it->Items();
    // ListOf(5) with no item 5 appends one, so Count grows by one and the next call finds it.
    return Add(Idx).Items();
}

void TGridItemCollection::Delete(int I)
{
    if (I < 0 || I >= Count())
        OutOfRange(I);
    items_.erase(items_.begin() + I);
}
