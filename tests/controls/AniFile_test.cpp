/*
 * Builds animated-cursor files byte by byte in RIFF form and checks that TAnimatedCursorImage
 * reads their frames, hotspots, rates, sequence and info text. It also checks conversion to a GIF,
 * a horizontal strip and an icon list, and that malformed or truncated input is rejected with
 * EReadError. The helpers nest: U32 and Chunk encode little-endian chunks, IconBytes and Anih
 * supply chunk bodies, Riff wraps them, and TwoFrameCursor assembles the shared two-frame sample
 * that extra chunks can be spliced into.
 */
#include "controls/AniFile.h"

#include "controls/CtlGIF.h"
#include "controls/CtlGraph.h"
#include "controls/IcoList.h"
#include "tests/support/DialogResponder.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray U32(std::uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Chunk(const char* id, const QByteArray& data) {
    QByteArray c(id, 4);
    c.append(U32(static_cast<std::uint32_t>(data.size()))).append(data);
    // RIFF chunks start on even offsets, so an odd-sized body gets one pad byte that the size
    // field does not count; "Autor" (5 bytes) below takes this path.
    if (data.size() % 2) c.append('\0');
    return c;
}

QByteArray IconBytes(QRgb colour, bool asCursor, int hotX = 0, int hotY = 0) {
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(colour);
    TIcon icon;
    icon.AssignImage(img);
    QByteArray b = icon.SaveToBytes();
    if (asCursor) {
        // Patches the saved icon into cursor form: the type word at offset 2 becomes 2, and the
        // first directory entry, which starts after the 6-byte header, carries the hotspot at its
        // bytes 4 and 6.
        qToLittleEndian<std::uint16_t>(2, b.data() + 2);
        qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(hotX), b.data() + 6 + 4);
        qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(hotY), b.data() + 6 + 6);
    }
    return b;
}

QByteArray Anih(std::uint32_t frames, std::uint32_t steps, std::uint32_t rate, std::uint32_t flags) {
    // Nine 32-bit fields, hence the size 36: size, frames, steps, four zeroed fields, default rate
    // in jiffies, then flags, where the value 1 marks frames stored as icon chunks.
    QByteArray h = U32(36) + U32(frames) + U32(steps) + U32(0) + U32(0) + U32(0) + U32(0) + U32(rate) + U32(flags);
    return Chunk("anih", h);
}

QByteArray Riff(const QByteArray& body, const char* form = "ACON") {
    // The RIFF size counts the 4-byte form type plus the body, not the 8-byte RIFF tag and size.
    return QByteArray("RIFF") + U32(static_cast<std::uint32_t>(body.size() + 4)) + QByteArray(form, 4) + body;
}

QByteArray TwoFrameCursor(const QByteArray& extra = {}) {
    const QByteArray fram = QByteArray("fram") + Chunk("icon", IconBytes(qRgb(255, 0, 0), true, 3, 5)) +
                            Chunk("icon", IconBytes(qRgb(0, 0, 255), false));
    // The rate chunk holds one entry for two steps, so frame 0 gets 12 jiffies and frame 1 falls
    // back to the header's 10; any extra chunk lands before the frame list.
    return Riff(Anih(2, 2, 10, 1) + Chunk("rate", U32(12)) + extra + Chunk("LIST", fram));
}

}  // namespace

TEST(AniFile, ReadsFramesWithHotspotsAndRates) {
    TAnimatedCursorImage cur;
    QBuffer buf;
    buf.setData(TwoFrameCursor());
    buf.open(QIODevice::ReadOnly);
    cur.LoadFromStream(buf);
    ASSERT_EQ(cur.IconCount(), 2);
    EXPECT_EQ(cur.Header().cSteps, 2u);
    EXPECT_EQ(cur.Frame(0).JiffRate(), 12u);
    EXPECT_EQ(cur.Frame(1).JiffRate(), 10u);
    EXPECT_FALSE(cur.Frame(0).IsIcon());
    EXPECT_EQ(cur.Frame(0).HotSpot(), QPoint(3, 5));
    EXPECT_TRUE(cur.Frame(1).IsIcon());
    // An icon frame has no stored hotspot and reports the middle of its 8x8 image.
    EXPECT_EQ(cur.Frame(1).HotSpot(), QPoint(4, 4));
    EXPECT_EQ(cur.Icons(1)->Image().pixel(1, 1), qRgb(0, 0, 255));

    // A sequence chunk makes the first frame show the second icon.
    TAnimatedCursorImage seq;
    seq.LoadFromBytes(TwoFrameCursor(Chunk("seq ", U32(1))));
    EXPECT_EQ(seq.Icons(0)->Image().pixel(1, 1), qRgb(0, 0, 255));

    TGIFImage gif;
    gif.Assign(cur);
    ASSERT_EQ(gif.FrameCount(), 2);
    // Delays are jiffies (1/60 s) turned into milliseconds: 12 gives 200, and 10 gives 166.67, cut
    // to 166.
    EXPECT_EQ(gif.Frame(0).Delay(), 200);
    EXPECT_EQ(gif.Frame(1).Delay(), 166);
    TGIFImage back;
    back.ReadStream(gif.WriteStream(false), true);
    EXPECT_EQ(back.GetBitmap().pixel(2, 2), qRgb(255, 0, 0));

    QImage strip;
    cur.AssignTo(strip, qRgb(255, 255, 255));
    // The strip lays frames side by side, so x=12 falls in the second, blue frame.
    EXPECT_EQ(strip.size(), QSize(16, 8));
    EXPECT_EQ(strip.pixel(12, 4), qRgb(0, 0, 255));
    TIconList list;
    cur.AssignTo(list);
    EXPECT_EQ(list.Count(), 2);
}

TEST(AniFile, MalformedFilesFail) {
    const QByteArray onlyBadIcon = QByteArray("fram") + Chunk("icon", QByteArray("\0\0\3\0\1\0", 6));
    // Each case breaks one rule: wrong RIFF tag, wrong form type, icon flag cleared, zero steps,
    // an unreadable only icon, and a file cut after its tag.
    const QByteArray cases[] = {
        QByteArray("RIFX") + TwoFrameCursor().mid(4),
        Riff(Anih(2, 2, 10, 1), "AVI "),
        Riff(Anih(2, 2, 10, 0) + Chunk("LIST", QByteArray("fram") + Chunk("icon", IconBytes(0, false)))),
        Riff(Anih(2, 0, 10, 1) + Chunk("LIST", QByteArray("fram") + Chunk("icon", IconBytes(0, false)))),
        Riff(Anih(2, 2, 10, 1) + Chunk("LIST", onlyBadIcon)),
        QByteArray("RIFF"),
    };
    for (const QByteArray& c : cases) {
        TAnimatedCursorImage cur;
        EXPECT_THROW(cur.LoadFromBytes(c), EReadError);
    }
    const QByteArray good = TwoFrameCursor();
    // Every prefix, in steps of 3 bytes, must either load or throw EReadError; any other exception
    // escapes the try and fails the test.
    for (int n = 0; n < good.size(); n += 3) {
        TAnimatedCursorImage cur;
        try {
            cur.LoadFromBytes(good.left(n));
        } catch (const EReadError&) {
        }
    }
}

TEST(AniFile, TitleIsCutAndSavingIsRefused) {
    const QByteArray info = QByteArray("INFO") + Chunk("INAM", QByteArray(300, 'T')) + Chunk("IART", "Autor");
    TAnimatedCursorImage cur;
    cur.LoadFromBytes(TwoFrameCursor(Chunk("LIST", info)));
    // The 300-character name comes back cut to 255.
    EXPECT_EQ(cur.Title(), QString(255, 'T'));
    EXPECT_EQ(cur.Creator(), "Autor");
    ScriptedDialogs dialogs;
    // Saving shows this message, answered OK, then aborts before writing a byte and leaves the
    // loaded frames untouched.
    dialogs.Expect("Function not yet implemented", mrOk);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(cur.SaveToStream(out), EAbort);
    EXPECT_TRUE(out.data().isEmpty());
    EXPECT_EQ(cur.IconCount(), 2);
}
