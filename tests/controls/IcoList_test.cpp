/*
 * Tests an icon list's stream form, its edits and its change notices. MakeIcon makes solid-colour
 * icons, so one pixel's colour is enough to tell the slots apart. The saved form checked here is a
 * 32-bit little-endian count, then for each slot a 32-bit length followed by that many bytes of
 * the icon's own saved form, with a length of 0 for an empty slot. A failed load must throw
 * EReadError and keep what the list held before, and OnChange is counted to pin how many notices
 * each operation raises.
 */
#include "controls/IcoList.h"

#include "controls/CtlGraph.h"

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// The caller owns the returned icon; each test keeps its unique_ptr alive for the whole test and
// hands the list only raw pointers.
std::unique_ptr<TIcon> MakeIcon(QRgb colour, int size = 16) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    auto icon = std::make_unique<TIcon>();
    icon->AssignImage(img);
    return icon;
}

// A stream that remembers the largest read asked of it: a reader allocates
// what it asks for.
class TWatchedBuffer : public QBuffer {
public:
    // The largest maxlen seen across all readData calls; it stays 0 if nothing is ever read.
    qint64 largestRequest = 0;

protected:
    // Records the request before delegating, so the size is counted even when fewer bytes come
    // back.
    qint64 readData(char* data, qint64 maxlen) override {
        largestRequest = std::max(largestRequest, maxlen);
        return QBuffer::readData(data, maxlen);
    }
};
}  // namespace

TEST(IcoList, AForgedIconSizeIsRefusedBeforeAnythingIsAllocated) {
    // One icon declared 4 GiB long in a 1,150-byte property.
    QByteArray bytes(1150, '\x11');
    qToLittleEndian<std::uint32_t>(1, bytes.data());
    // The single icon's length field is set to the largest 32-bit value, far past the 1,142 bytes
    // that follow it.
    qToLittleEndian<std::uint32_t>(0xFFFFFFFFu, bytes.data() + 4);
    TWatchedBuffer stream;
    stream.setData(bytes);
    // Unbuffered, so each read the loader makes reaches readData with its own size instead of a
    // QIODevice buffer-sized chunk.
    stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    TIconList list;
    const auto kept = MakeIcon(qRgb(0, 255, 0));
    list.Add(kept.get());
    EXPECT_THROW(list.LoadFromStream(stream), EReadError);
    // No request larger than the whole property shows that the declared length was checked against
    // the remaining bytes before a buffer that size was asked for.
    EXPECT_LE(stream.largestRequest, bytes.size());
    EXPECT_EQ(list.Count(), 1);
}

TEST(IcoList, StoresEmptySlotsAndReadsThemBack) {
    TIconList list;
    const auto a = MakeIcon(qRgb(255, 0, 0)), c = MakeIcon(qRgb(0, 0, 255), 32);
    list.Add(a.get());
    list.Add(nullptr);
    list.Add(c.get());
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    list.SaveToStream(buf);
    const QByteArray bytes = buf.data();
    const auto n = a->SaveToBytes().size(), m = c->SaveToBytes().size();
    // 16 is four 4-byte fields: the count, a's length, the empty slot's zero length and c's
    // length.
    ASSERT_EQ(bytes.size(), 16 + n + m);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(bytes.constData()), 3u);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(bytes.constData() + 4), static_cast<std::uint32_t>(n));
    // The empty slot's zero length comes after the count (4), a's length (4) and a's n bytes.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(bytes.constData() + 8 + n), 0u);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(bytes.constData() + 12 + n), static_cast<std::uint32_t>(m));

    TIconList back;
    int changes = 0;
    back.OnChange = [&](TIconList*) { ++changes; };
    // Rewinds, because SaveToStream left the position at the end.
    buf.seek(0);
    back.LoadFromStream(buf);
    EXPECT_EQ(changes, 1);  // the whole list under one update
    ASSERT_EQ(back.Count(), 3);
    // A zero-length entry reads back as a null slot.
    EXPECT_EQ(back.Get(1), nullptr);
    EXPECT_EQ(back.Get(2)->Width(), 32);
    EXPECT_EQ(back.Get(0)->Image().pixel(3, 3), qRgb(255, 0, 0));
    // A truncated property leaves the list as it was.
    QBuffer cut;
    // Dropping the last 5 bytes makes the property end before its declared contents do.
    cut.setData(bytes.left(bytes.size() - 5));
    cut.open(QIODevice::ReadOnly);
    EXPECT_THROW(back.LoadFromStream(cut), EReadError);
    EXPECT_EQ(back.Count(), 3);
}

TEST(IcoList, EditingNotifiesAndKeepsOrder) {
    TIconList list;
    int changes = 0;
    list.OnChange = [&](TIconList*) { ++changes; };
    const auto r = MakeIcon(qRgb(255, 0, 0)), g = MakeIcon(qRgb(0, 255, 0)), b = MakeIcon(qRgb(0, 0, 255));
    // Between BeginUpdate and EndUpdate the three edits raise no notice, and EndUpdate raises
    // exactly one.
    list.BeginUpdate();
    list.Add(r.get());
    list.Add(g.get());
    // Insert at 0 gives the order b, r, g.
    list.Insert(0, b.get());
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    auto colourAt = [&](int i) { return list.Get(i)->Image().pixel(0, 0); };
    EXPECT_EQ(colourAt(0), qRgb(0, 0, 255));
    // Order is now r, g, b.
    list.Move(0, 2);
    EXPECT_EQ(colourAt(2), qRgb(0, 0, 255));
    // Order is now g, r, b.
    list.Exchange(0, 1);
    EXPECT_EQ(colourAt(0), qRgb(0, 255, 0));
    list.Put(3, r.get());  // the index equal to the count appends
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf(list.Get(3)), 3);
    list.Get(3)->AssignImage(QImage());  // a stored icon's own change
    // The count includes a notice from the stored icon's own image change, not only from edits
    // made through the list.
    EXPECT_EQ(changes, 6);
    // The last slot is index 3, so index 9 throws.
    EXPECT_THROW(list.Get(9), EListError);
    TIconList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 4);
    // Assign gives the copy its own icon objects rather than the same pointers.
    EXPECT_NE(copy.Get(0), list.Get(0));
    // DoWrite is true against another list, even one just assigned from it, and false against the
    // list itself or null.
    EXPECT_TRUE(copy.DoWrite(&list));
    EXPECT_FALSE(list.DoWrite(&list));
    copy.Assign(*r);
    EXPECT_EQ(copy.Count(), 1);
    // Assigning a single icon leaves one slot; assigning nullptr empties the list.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_FALSE(copy.DoWrite(nullptr));
}
