#pragma once
// An ordered list of icons that a window description stores as one binary
// property ("Icons"). A slot may be empty.
#include "controls/Icon.h"

#include <QIODevice>
#include <functional>
#include <memory>
#include <vector>

class TIconList {
public:
    TIconList() = default;
    TIconList(const TIconList&) = delete;
    TIconList& operator=(const TIconList&) = delete;

    int Count() const { return static_cast<int>(icons_.size()); }
    // The icon at an index; nullptr for an empty slot.
    TIcon* Get(int index) const;
    void Put(int index, const TIcon* icon);
    int Add(const TIcon* icon);
    void Insert(int index, const TIcon* icon);
    // Icons kept as program resources (a Qt resource path stands for module + name).
    int AddFromResource(const QString& resourceName);
    void InsertFromResource(int index, const QString& resourceName);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    int IndexOf(const TIcon* icon) const;
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    void Assign(const TIconList& source);
    void Assign(const TIcon& icon);
    void Assign(std::nullptr_t) { Clear(); }

    // The "Icons" property: a 32-bit count, then per icon a 32-bit size and its bytes.
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    // Whether the property is stored, against the ancestor's list when inherited.
    bool DoWrite(const TIconList* ancestor) const;

    std::function<void(TIconList* sender)> OnChange;

private:
    void Changed();
    void CheckIndex(int index) const;
    std::unique_ptr<TIcon> Copy(const TIcon* icon);
    void Watch(TIcon* icon);

    std::vector<std::unique_ptr<TIcon>> icons_;
    int updateCount_ = 0;
};
