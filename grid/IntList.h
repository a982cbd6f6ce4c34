#pragma once
// Lists of 32-bit integers. TSortIndexList keeps sort columns: the top bit of
// an entry (0x80000000, so a negative entry) marks a descending column.
#include <cstddef>
#include <cstdint>
#include <vector>

class TIntList {
public:
    virtual ~TIntList() = default;
    int Count() const { return static_cast<int>(items_.size()); }
    int Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    void SetItems(int i, int v) { items_.at(static_cast<std::size_t>(i)) = v; }
    int Add(int v);
    void Insert(int i, int v);
    void Delete(int i);
    void Clear() { items_.clear(); }
    int IndexOf(int v) const;

protected:
    std::vector<int> items_;
};

class TSortIndexList : public TIntList {
public:
    static constexpr std::uint32_t kDescending = 0x80000000u;

    static int Column(int entry) { return static_cast<int>(static_cast<std::uint32_t>(entry) & ~kDescending); }
    static bool Descending(int entry) { return (static_cast<std::uint32_t>(entry) & kDescending) != 0; }

    // Adds the column with the given direction.
    int AddIndex(int col, bool ascending);
    // The position of the column (direction ignored), -1 when absent.
    int FindIndex(int col) const;
    // Flips the direction of the column when present.
    void ToggleIndex(int col);
};
