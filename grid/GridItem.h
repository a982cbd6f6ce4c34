#pragma once
// A list of strings kept under an index, for grids that hold several lists.
#include <QStringList>

class TGridItem {
public:
    int Idx() const { return idx_; }
    void SetIdx(int v) { idx_ = v; }
    QStringList& Items() { return items_; }
    const QStringList& Items() const { return items_; }
    void SetItems(const QStringList& v) { items_ = v; }

private:
    int idx_ = 0;
    QStringList items_;
};
