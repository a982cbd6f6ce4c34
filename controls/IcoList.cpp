/*
 * Keeps an ordered list of owned icons, where a slot may hold no icon at all, and reports every
 * change through one OnChange callback. Each icon the list stores is a private copy whose own
 * OnChange is routed back to the list's Changed, so editing a stored icon also notifies the list's
 * owner. BeginUpdate and EndUpdate nest: while any bracket is open, notifications are dropped
 * rather than queued, and the outermost EndUpdate sends a single one. SaveToStream and
 * LoadFromStream carry the whole list as one little-endian count followed by a size-prefixed byte
 * block for each slot.
 */
#include "controls/IcoList.h"

#include "controls/CtlGraph.h"

#include <QFile>
#include <QtEndian>

void TIconList::Changed() {
    // Notifications are not counted while updateCount_ is above zero; EndUpdate sends a single one
    // in their place.
    if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TIconList::EndUpdate() {
    // An EndUpdate with no matching BeginUpdate is ignored, so the counter never goes below zero.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TIconList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TIconList::Watch(TIcon* icon) {
    // Only icons that the list owns are watched, so a change to a stored icon shows up as a change
    // to the whole list.
    if (icon) icon->OnChange = [this](TIcon*) { Changed(); };
}

std::unique_ptr<TIcon> TIconList::Copy(const TIcon* icon) {
    // A null source gives an empty slot (nullptr), which Get later returns as nullptr.
    if (!icon) return nullptr;
    auto c = std::make_unique<TIcon>();
    c->Assign(*icon);
    Watch(c.get());
    return c;
}

TIcon* TIconList::Get(int index) const {
    CheckIndex(index);
    return icons_[static_cast<std::size_t>(index)].get();
}

void TIconList::Put(int index, const TIcon* icon) {
    // Writing to index Count() appends: the new nullptr slot then passes CheckIndex and is filled
    // below. Any index beyond that throws.
    if (index == Count()) icons_.push_back(nullptr);
    CheckIndex(index);
    auto& slot = icons_[static_cast<std::size_t>(index)];
    if (!slot) {
        slot = std::make_unique<TIcon>();
        Watch(slot.get());
    }
    // A null argument leaves a real icon with no bytes in the slot, unlike Add(nullptr), which
    // leaves the slot itself empty.
    if (icon) slot->Assign(*icon);
    else slot->LoadFromBytes({});
    Changed();
}

int TIconList::Add(const TIcon* icon) {
    icons_.push_back(Copy(icon));
    Changed();
    return Count() - 1;
}

void TIconList::Insert(int index, const TIcon* icon) {
    // Unlike CheckIndex, this accepts index == Count(), so inserting at the end appends.
    if (index < 0 || index > Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    icons_.insert(icons_.begin() + index, Copy(icon));
    Changed();
}

namespace {
std::unique_ptr<TIcon> FromResource(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    auto icon = std::make_unique<TIcon>();
    icon->LoadFromBytes(f.readAll());
    return icon;
}
}  // namespace

int TIconList::AddFromResource(const QString& resourceName) {
    const auto icon = FromResource(resourceName);
    return Add(icon.get());
}

void TIconList::InsertFromResource(int index, const QString& resourceName) {
    const auto icon = FromResource(resourceName);
    Insert(index, icon.get());
}

void TIconList::Delete(int index) {
    CheckIndex(index);
    icons_.erase(icons_.begin() + index);
    Changed();
}

void TIconList::Clear() {
    BeginUpdate();
    // The loop deletes from the end inside its own bracket, so clearing n icons sends one
    // notification instead of n.
    for (int i = Count() - 1; i >= 0; --i) Delete(i);
    EndUpdate();
}

void TIconList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(icons_[static_cast<std::size_t>(index1)], icons_[static_cast<std::size_t>(index2)]);
    Changed();
}

// The icon is taken out first, and newIndex then counts positions in the shortened list. For
// example, with A B C, Move(0, 2) removes A to leave B C, then inserts A at index 2, giving B C A.
void TIconList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    auto icon = std::move(icons_[static_cast<std::size_t>(curIndex)]);
    icons_.erase(icons_.begin() + curIndex);
    icons_.insert(icons_.begin() + newIndex, std::move(icon));
    Changed();
}

int TIconList::IndexOf(const TIcon* icon) const {
    for (int i = 0; i < Count(); ++i)
        if (icons_[static_cast<std::size_t>(i)].get() == icon) return i;
    return -1;
}

void TIconList::Assign(const TIconList& source) {
    if (&source == this) return;
    BeginUpdate();
    Clear();
    for (const auto& icon : source.icons_) Add(icon.get());
    EndUpdate();
}

void TIconList::Assign(const TIcon& icon) {
    BeginUpdate();
    Clear();
    Add(&icon);
    EndUpdate();
}

void TIconList::SaveToStream(QIODevice& stream) const {
    QByteArray out(4, '\0');
    qToLittleEndian(static_cast<std::uint32_t>(Count()), out.data());
    for (const auto& icon : icons_) {
        // An empty slot and an icon with no bytes are both written with size 0, and LoadFromStream
        // reads both back as empty slots. For example, a 100-byte icon followed by an empty slot
        // comes to 4 + (4 + 100) + 4 = 112 bytes.
        const QByteArray b = icon ? icon->SaveToBytes() : QByteArray();
        QByteArray len(4, '\0');
        qToLittleEndian(static_cast<std::uint32_t>(b.size()), len.data());
        out.append(len).append(b);
    }
    // The whole property is built in memory first, so the stream gets a single write call.
    if (stream.write(out) != out.size()) throw EWriteError(QStringLiteral("Stream write error"));
}

void TIconList::LoadFromStream(QIODevice& stream) {
    auto read32 = [&stream]() {
        const QByteArray b = stream.read(4);
        if (b.size() != 4) throw EReadError(QStringLiteral("Stream read error"));
        return qFromLittleEndian<std::uint32_t>(b.constData());
    };
    // Everything is read first, so a malformed property leaves the list as it was.
    const std::uint32_t count = read32();
    std::vector<std::unique_ptr<TIcon>> icons;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t size = read32();
        // A size of 0 gives an empty slot; no icon object is made for it.
        if (size == 0) {
            icons.push_back(nullptr);
            continue;
        }
        const QByteArray b = ReadDeclared(stream, size);
        auto icon = std::make_unique<TIcon>();
        icon->LoadFromBytes(b);
        icons.push_back(std::move(icon));
    }
    BeginUpdate();
    Clear();
    icons_ = std::move(icons);
    // The icons were built outside the list and have no handler yet; watching them here makes
    // later edits notify the list.
    for (auto& icon : icons_) Watch(icon.get());
    Changed();
    EndUpdate();
}

bool TIconList::DoWrite(const TIconList* ancestor) const {
    if (Count() == 0) return false;
    if (!ancestor) return true;
    if (ancestor->Count() != Count()) return true;
    // Slots are compared by TIcon object address, not by their bytes, so equal icons held in
    // separate objects still count as different.
    for (int i = 0; i < Count(); ++i)
        if (ancestor->icons_[static_cast<std::size_t>(i)].get() != icons_[static_cast<std::size_t>(i)].get()) return true;
    return false;
}
