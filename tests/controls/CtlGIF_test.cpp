/*
 * Tests the GIF reader and writer (TGIFImage) by building GIF byte streams by hand and checking
 * what is decoded, written, drawn and registered. MakeGif assembles a file from a GifParts
 * description and fills the raster with RawLzw data unless one is given, so each test changes only
 * the part it probes; ErrorOf turns a reading failure into its message. Pictures written by
 * TGIFImage are read back by TGIFImage and by Qt's own GIF reader through ReadWithQt, then
 * compared pixel by pixel after conversion to a common format. The memory tests run the decoder in
 * a forked child under an address-space limit, or measure the peak resident size through the test
 * support functions.
 */
#include "controls/CtlGIF.h"

#include "controls/Picture.h"
#include "tests/support/MemoriaProcesso.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <functional>

namespace {

// LZW data that a decoder reads without a table: every pixel follows a clear code.
QByteArray RawLzw(int size, const std::vector<int>& pixels) {
    // Output is the minimum code size byte, then the codes packed least significant bit first into
    // sub-blocks, then a zero terminator. A clear code precedes every pixel, so the decoder's
    // table is reset before each literal and the code width stays size + 1. For size 5 and pixels
    // {1, 2, 3}: seven 6-bit codes make 42 bits, which is five full bytes plus one byte holding
    // the last 2 bits, 9 bytes in all.
    QByteArray out(1, static_cast<char>(size));
    QByteArray bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    // w is the code width; clear is 2^size and clear + 1 is the end code, so size 5 gives 6-bit
    // codes with clear 32 and end 33.
    const int w = size + 1, clear = 1 << size;
    // put appends code above the bits already pending in acc and moves out every whole byte, so at
    // most 7 bits stay pending between calls.
    auto put = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        bits += w;
        while (bits >= 8) {
            bytes.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (int p : pixels) {
        put(clear);
        put(p);
    }
    put(clear + 1);
    // Flushes the leftover bits of the last code, padded with zeros.
    if (bits > 0) bytes.append(static_cast<char>(acc & 0xFF));
    // A sub-block holds at most 255 bytes because its length is one byte; 600 bytes would become
    // blocks of 255, 255 and 90.
    for (int i = 0; i < bytes.size(); i += 255) {
        const QByteArray part = bytes.mid(i, 255);
        out.append(static_cast<char>(part.size()));
        out.append(part);
    }
    // The zero-length block ends the image data.
    out.append('\0');
    return out;
}

// Describes a one-frame GIF for MakeGif; the defaults give a valid 4 x 2 picture with a 32-entry
// global colour table. beforeImage and afterImage are inserted as they are, before the image
// separator and before the trailer, so tests can place extensions there.
struct GifParts {
    QByteArray header = "GIF89a";
    int width = 4, height = 2;
    int screenWidth = -1, screenHeight = -1;  // the frame's size when -1
    int tableBits = 5;  // 32 entries
    QByteArray beforeImage;
    // Packed byte of the image descriptor: 0 means no local colour table and rows in order; one
    // test sets 0x40, the interlace flag.
    std::uint8_t imagePacked = 0;
    QByteArray raster;  // default: pixel i has value i % 32
    QByteArray afterImage;
    bool trailer = true;
};

// Entry i is (i * 8, 255 - i * 8, i), so entry 1 is (8, 247, 1) and entry 3 is (24, 231, 3), the
// colours the tests expect.
QByteArray ColourTable(int entries) {
    QByteArray t;
    for (int i = 0; i < entries; ++i) t.append(static_cast<char>(i * 8)).append(static_cast<char>(255 - i * 8)).append(static_cast<char>(i));
    return t;
}

// Writes, in order, the header, the logical screen descriptor, the global table, beforeImage, the
// image descriptor, the raster, afterImage and the trailer.
QByteArray MakeGif(const GifParts& p) {
    QByteArray g = p.header;
    auto add16 = [&](int v) { g.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8)); };
    add16(p.screenWidth < 0 ? p.width : p.screenWidth);
    add16(p.screenHeight < 0 ? p.height : p.screenHeight);
    // Packed screen byte: global table present, a colour resolution field, and size field
    // tableBits - 1, which declares 2^tableBits entries to match the table appended next;
    // background index and aspect ratio follow, both 0.
    g.append(static_cast<char>(0x80 | (4 << 4) | (p.tableBits - 1))).append('\0').append('\0');
    g.append(ColourTable(1 << p.tableBits));
    g.append(p.beforeImage);
    g.append(',');
    // The frame sits at the screen's top-left corner.
    add16(0);
    add16(0);
    add16(p.width);
    add16(p.height);
    g.append(static_cast<char>(p.imagePacked));
    if (p.raster.isEmpty()) {
        std::vector<int> px;
        // Default raster: pixel i has index i % table size, so in the 4 x 2 default pixel (3, 1)
        // is pixel 7 and has index 7.
        for (int i = 0; i < p.width * p.height; ++i) px.push_back(i % (1 << p.tableBits));
        g.append(RawLzw(p.tableBits, px));
    } else {
        g.append(p.raster);
    }
    g.append(p.afterImage);
    if (p.trailer) g.append(';');
    return g;
}

// Returns the message of an EInvalidGraphicOperation thrown while reading, or an empty string when
// reading succeeds; exceptions of other types are not caught here.
QString ErrorOf(const QByteArray& bytes) {
    TGIFImage gif;
    try {
        gif.ReadStream(bytes, true);
    } catch (const EInvalidGraphicOperation& e) {
        return e.Message();
    }
    return {};
}

// Indexed picture whose table has 256 entries while its pixels use only indices below colours, so
// equal arguments give equal pictures.
QImage Pattern(int w, int h, int colours) {
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table.append(qRgb(i, (i * 7) % 256, 255 - i));
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, static_cast<uint>((x * 3 + y * 5 + (x * y) % 7) % colours));
    return img;
}

// Both sides are converted to RGB32 so an indexed picture compares with a true-colour one by
// colour, not by index; a failed ASSERT ends only this helper, at the first differing pixel.
void ExpectSamePixels(const QImage& a, const QImage& b) {
    ASSERT_EQ(a.size(), b.size());
    const QImage ca = a.convertToFormat(QImage::Format_RGB32), cb = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) ASSERT_EQ(ca.pixel(x, y), cb.pixel(x, y)) << x << "," << y;
}

// Decodes with Qt's image reader, forcing the gif format instead of guessing it; a null image
// results when it cannot read.
QImage ReadWithQt(const QByteArray& bytes) {
    QBuffer buf;
    buf.setData(bytes);
    QImageReader reader(&buf, "gif");
    return reader.read();
}

}  // namespace

TEST(CtlGIF, ReadsOneFrameAndDecodesOnDemand) {
    const QByteArray bytes = MakeGif({});
    TGIFImage gif;
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    gif.LoadFromStream(buf);
    EXPECT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.Version(), 2);
    EXPECT_EQ(gif.FrameIndex(), 0);
    EXPECT_EQ(gif.GetWidth(), 4);
    EXPECT_EQ(gif.GetHeight(), 2);
    EXPECT_FALSE(gif.Frame(0).TransparentColor());
    EXPECT_FALSE(gif.Frame(0).Damaged());
    const QImage pic = gif.GetBitmap();
    // Pixel (3, 1) is pixel 1 * 4 + 3 = 7 of the default raster; pixel (1, 0) has index 1, whose
    // table colour is (8, 247, 1).
    EXPECT_EQ(pic.pixelIndex(3, 1), 7);
    EXPECT_EQ(QColor(pic.pixel(1, 0)), QColor(8, 247, 1));
    // The 32-bit length prefix form of window descriptions.
    QBuffer data;
    data.open(QIODevice::ReadWrite);
    gif.WriteData(data);
    data.seek(0);
    TGIFImage again;
    again.ReadData(data);
    // ReadData must accept exactly what WriteData produced.
    ExpectSamePixels(again.GetBitmap(), pic);
    QImage canvas(8, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    gif.Draw(painter, QRect(0, 0, 8, 4));

    // A length prefix beyond what the stream holds is refused before any
    // buffer of that length is asked for.
    struct TWatchedBuffer : QBuffer {
        // Records the largest read the decoder asks this device for.
        qint64 largestRequest = 0;
        qint64 readData(char* d, qint64 maxlen) override {
            largestRequest = std::max(largestRequest, maxlen);
            return QBuffer::readData(d, maxlen);
        }
    } forged;
    QByteArray prefixed = data.data();
    // Overwrites the first four bytes, the length prefix, with 0xFFFFFFF0 in little-endian order.
    qToLittleEndian<std::uint32_t>(0xFFFFFFF0u, prefixed.data());
    forged.setData(prefixed);
    // Unbuffered makes each read reach readData with the size the reader asked for, not
    // QIODevice's own buffered chunk sizes.
    forged.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    EXPECT_THROW(again.ReadData(forged), EInvalidGraphicOperation);
    EXPECT_LE(forged.largestRequest, prefixed.size());
}

TEST(CtlGIF, HeaderAndExtensionFailures) {
    GifParts lower;
    lower.header = "gif89A";
    // Signature letters are matched without regard to case.
    EXPECT_EQ(ErrorOf(MakeGif(lower)), QString());
    GifParts v88;
    v88.header = "GIF88a";
    EXPECT_EQ(ErrorOf(MakeGif(v88)), "Unknown GIF version");
    // A six-byte stream with a wrong signature reports the version error as well.
    EXPECT_EQ(ErrorOf("JPG89a"), "Unknown GIF version");
    GifParts ext;
    // Extension introducer followed by label 0x2A, which the reader does not know.
    ext.beforeImage = QByteArray("!\x2A\x00", 3);
    EXPECT_EQ(ErrorOf(MakeGif(ext)), "Unrecognized extension block: 2A");
    TGIFImage gif;
    // Setting a size and writing are both refused on an image with no frame.
    EXPECT_THROW(gif.SetWidth(3), EInvalidGraphicOperation);
    EXPECT_THROW(gif.WriteStream(false), EInvalidGraphicOperation);
}

TEST(CtlGIF, BadMinimumCodeSizeMarksDamaged) {
    GifParts p;
    // Raster whose first byte, the minimum code size, is 11, followed by one 2-byte sub-block;
    // reading does not throw, the frame is marked damaged and its pixels stay 0.
    p.raster = QByteArray("\x0B\x02\xFF\xFF\x00", 5);
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    EXPECT_EQ(gif.GetBitmap().pixelIndex(0, 0), 0);
    EXPECT_TRUE(gif.Frame(0).Damaged());
}

TEST(CtlGIF, LoopingExtension) {
    // Builds an application extension: introducer, label, block size 11, the 11-byte identifier,
    // then one 3-byte sub-block starting with first, and a terminator.
    auto loopExt = [](const char* id, char first) {
        QByteArray e("!\xFF\x0B", 3);
        e.append(id, 11);
        e.append('\x03').append(first).append('\x40').append('\x9C').append('\0');
        return e;
    };
    GifParts p;
    // A sub-block starting with 1 turns looping on under either identifier; one starting with 2
    // does not.
    p.beforeImage = loopExt("NETSCAPE2.0", 1);
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    EXPECT_TRUE(gif.Looping());
    EXPECT_EQ(gif.RepeatCount(), 30000);
    p.beforeImage = loopExt("NETSCAPE2.0", 2);
    gif.ReadStream(MakeGif(p), true);
    EXPECT_FALSE(gif.Looping());
    p.beforeImage = loopExt("ANIMEXTS1.0", 1);
    gif.ReadStream(MakeGif(p), true);
    EXPECT_TRUE(gif.Looping());
    // One frame writes no looping extension, two frames do.
    const QByteArray one = gif.WriteStream(false);
    EXPECT_FALSE(one.contains("NETSCAPE2.0"));
    // Adding a second frame keeps version 2 and makes the written file carry the looping
    // extension, its repeat count stored little-endian as 0x7530 = 30000.
    gif.AddFrame(Pattern(4, 2, 4));
    EXPECT_EQ(gif.Version(), 2);
    const QByteArray two = gif.WriteStream(false);
    EXPECT_TRUE(two.contains(QByteArray("NETSCAPE2.0\x03\x01\x30\x75\x00", 16)));
    // No frame is decoded on reading; each waits until its picture is asked for.
    TGIFImage back;
    back.ReadStream(two, true);
    ASSERT_EQ(back.FrameCount(), 2);
    EXPECT_TRUE(back.Looping());
    EXPECT_FALSE(back.Frame(0).HasPicture());
    EXPECT_FALSE(back.Frame(1).HasPicture());
    ExpectSamePixels(back.Frame(1).GetBitmap(), Pattern(4, 2, 4));
}

TEST(CtlGIF, CommentsBeforeImageAndBeforeTrailer) {
    GifParts p;
    // The comment before the image belongs to frame 0; the two after it belong to the image as a
    // whole.
    p.beforeImage = QByteArray("!\xFE\x03" "abc\x00", 7);
    p.afterImage = QByteArray("!\xFE\x02" "xy\x00" "!\xFE\x02" "zw\x00", 12);
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    ASSERT_EQ(gif.FrameCount(), 1);
    ASSERT_EQ(gif.Frame(0).Extensions().size(), 1u);
    EXPECT_EQ(gif.Frame(0).Extensions()[0].Data, QList<QByteArray>{"abc"});
    // Separate comment extensions after the image come back as one list with "\r\n\r\n" placed
    // between them.
    EXPECT_EQ(gif.Comment(), (QList<QByteArray>{"xy", "\r\n\r\n", "zw"}));
    // A 300-byte line is cut to one sub-block of 255 bytes.
    gif.Comment() = {QByteArray(300, 'c')};
    const QByteArray out = gif.WriteStream(false);
    EXPECT_TRUE(out.endsWith(QByteArray("!\xFE\xFF", 3) + QByteArray(255, 'c') + QByteArray("\x00;", 2)));
}

TEST(CtlGIF, InterlacedRowsFollowThePasses) {
    GifParts p;
    p.width = 1;
    p.height = 10;
    // Interlace flag set in the image descriptor.
    p.imagePacked = 0x40;
    p.raster = RawLzw(5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    const QImage pic = gif.GetBitmap();
    // Rows are stored in pass order: pass 1 rows 0 and 8, pass 2 row 4, pass 3 rows 2 and 6, pass
    // 4 the odd rows; the k-th stored row, holding value k, must land at order[k].
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(pic.pixelIndex(0, order[k]), k) << "row " << order[k];
    EXPECT_TRUE(gif.Frame(0).Interlaced());
}

TEST(CtlGIF, GraphicControlTransparencyAndDelay) {
    GifParts p;
    p.beforeImage = QByteArray("!\xF9\x04\x01\x07\x00\x28\x00", 8);  // index 40 of 32
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    // The transparency flag is set but index 40 lies beyond the 32-entry table, so no transparent
    // colour results, and the rewritten packed byte has the flag cleared; the stored delay 7 reads
    // back as 70.
    EXPECT_FALSE(gif.Frame(0).TransparentColor());
    EXPECT_EQ(gif.Frame(0).Delay(), 70);
    QByteArray out = gif.WriteStream(false);
    EXPECT_TRUE(out.contains(QByteArray("!\xF9\x04\x00\x07\x00\x28\x00", 8)));

    p.beforeImage = QByteArray("!\xF9\x04\x09\x00\x00\x03\x00", 8);  // index 3, disposal 2
    gif.ReadStream(MakeGif(p), true);
    // Transparent index 3 resolves through the global table to (24, 231, 3).
    EXPECT_EQ(gif.Frame(0).TransparentColor(), qRgb(24, 231, 3));
    EXPECT_EQ(gif.Frame(0).Disposal(), 2);
    EXPECT_TRUE(gif.GetTransparent());
}

TEST(CtlGIF, WrittenPicturesReadBack) {
    struct Case {
        const char* name;
        QImage image;
        // Expected first byte of the written raster, the LZW minimum code size.
        int minCodeSize;
    };
    QImage mono(13, 5, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) mono.setPixel(x, y, (x + y) % 3 == 0);
    QImage rgb(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) rgb.setPixel(x, y, qRgb(x * 6, y * 8, (x ^ y) * 4));  // 1200 colours
    // Expected code sizes: 2 for the 2-colour mono picture, since GIF allows no smaller, and 8 for
    // the pictures of up to 256 colours.
    const Case cases[] = {
        {"mono", mono, 2},
        {"indexed", Pattern(37, 23, 200), 8},
        // Large enough to fill the string table several times.
        {"big", Pattern(300, 200, 256), 8},
        {"truecolour", rgb, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        gif.Assign(c.image);
        const QByteArray bytes = gif.WriteStream(false);
        EXPECT_EQ(static_cast<int>(gif.Frame(0).Item().ZipData->at(0)), c.minCodeSize);
        TGIFImage back;
        back.ReadStream(bytes, true);
        EXPECT_FALSE(back.Frame(0).Damaged());
        // A true-colour picture is reduced on writing, so its expected pixels are taken from our
        // own decoding; the comparison with Qt's reader below then checks them independently.
        const QImage expected = c.image.format() == QImage::Format_RGB32 ? back.GetBitmap() : c.image;
        ExpectSamePixels(back.GetBitmap(), expected);
        // Qt's reader is used only where a gif plugin is present.
        if (QImageReader::supportedImageFormats().contains("gif")) ExpectSamePixels(ReadWithQt(bytes), back.GetBitmap());
        // A picture read from a file is written back unchanged.
        EXPECT_EQ(back.WriteStream(false), bytes);
    }
}

TEST(CtlGIF, TrueColourPictureReducedToItsColours) {
    QImage rgb(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) rgb.setPixel(x, y, qRgb((x % 5) * 50, (y % 2) * 200, 10));
    TGIFImage gif;
    gif.Assign(rgb);
    TGIFImage back;
    back.ReadStream(gif.WriteStream(false), true);
    ExpectSamePixels(back.GetBitmap(), rgb);
}

TEST(CtlGIF, ClipboardCarriesGifData) {
    TGIFImage gif;
    gif.Assign(Pattern(5, 5, 16));
    QMimeData mime;
    gif.SaveToClipboardFormat(mime);  // no encoded data yet: only the picture
    EXPECT_FALSE(mime.hasFormat(TGIFImage::ClipboardFormat()));
    // Writing creates the encoded data that the clipboard format needs.
    gif.WriteStream(false);
    gif.SaveToClipboardFormat(mime);
    EXPECT_TRUE(mime.hasFormat(TGIFImage::ClipboardFormat()));
    TGIFImage pasted;
    pasted.LoadFromClipboardFormat(mime);
    EXPECT_EQ(pasted.FrameCount(), 1);
    ExpectSamePixels(pasted.GetBitmap(), Pattern(5, 5, 16));
}

TEST(CtlGIF, MalformedInputsNeverCrash) {
    TGIFImage src;
    src.Assign(Pattern(20, 12, 64));
    src.AddFrame(Pattern(7, 9, 3));
    src.Frame(1).SetDelay(120);
    src.Comment() = {"note"};
    const QByteArray good = src.WriteStream(false);
    // Every prefix of a valid two-frame file, from empty up to one byte short, must either read or
    // throw EInvalidGraphicOperation; any other exception or a crash fails the test. Each frame is
    // decoded explicitly, since reading alone decodes none.
    for (int n = 0; n < good.size(); ++n) {
        TGIFImage gif;
        try {
            gif.ReadStream(good.left(n), true);
            for (int i = 0; i < gif.FrameCount(); ++i) gif.Frame(i).GetBitmap();
        } catch (const EInvalidGraphicOperation&) {
        }
    }
    // The fixed seed 7 makes the 300 rounds of four random byte changes the same on every run.
    QRandomGenerator rng(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = good;
        for (int k = 0; k < 4; ++k) bad[rng.bounded(static_cast<int>(bad.size()))] = static_cast<char>(rng.bounded(256));
        TGIFImage gif;
        try {
            gif.ReadStream(bad, true);
            for (int i = 0; i < gif.FrameCount(); ++i) gif.Frame(i).GetBitmap();
        } catch (const EInvalidGraphicOperation&) {
        }
    }
    // Sub-blocks that stop before the end code leave the frame damaged, not failed.
    GifParts cut;
    // Keeps the code size byte, the sub-block length and two of its data bytes, with no
    // terminator, no end code and no trailer.
    cut.raster = RawLzw(5, {1, 2, 3, 4, 5, 6, 7, 8}).left(4);
    cut.trailer = false;
    TGIFImage gif;
    gif.ReadStream(MakeGif(cut), true);
    EXPECT_TRUE(gif.Frame(0).Damaged());
}

namespace {

QImage ReadWithQtArgb(const QByteArray& bytes) { return ReadWithQt(bytes).convertToFormat(QImage::Format_ARGB32); }

// The GIF a picture is written as, read back by Qt's own GIF reader and by ours.
struct RoundTrip {
    QByteArray bytes;
    QImage qt;
    QImage ours;
};

// Writes the picture once, then decodes the same bytes with Qt and with TGIFImage, both as ARGB32.
RoundTrip WriteAndReadBack(const QImage& picture) {
    TGIFImage gif;
    gif.Assign(picture);
    RoundTrip r;
    r.bytes = gif.WriteStream(false);
    r.qt = ReadWithQtArgb(r.bytes);
    TGIFImage back;
    back.ReadStream(r.bytes, true);
    QImage decoded = back.GetBitmap().convertToFormat(QImage::Format_ARGB32);
    // Our reader gives opaque colours plus a transparent key; pixels of the key's colour, compared
    // without alpha, become fully transparent so they match Qt's ARGB output.
    if (const TOptColor key = back.Frame(0).TransparentColor()) {
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x)
                if ((decoded.pixel(x, y) | 0xFF000000u) == (*key | 0xFF000000u)) decoded.setPixel(x, y, 0);
    }
    r.ours = decoded;
    return r;
}

}  // namespace

TEST(CtlGIF, PicturesKeepTheirColoursAndTransparencyThroughAnIndependentReader) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("gif"));
    // 1 bit per pixel in two colours that are not black and white.
    QImage twoColours(13, 5, QImage::Format_Mono);
    twoColours.setColorTable({qRgb(220, 20, 30), qRgb(10, 40, 200)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) twoColours.setPixel(x, y, (x * y + x) % 3 == 0);
    // The same picture with the other bit order of 1-bit data.
    QImage twoColoursLsb = twoColours.convertToFormat(QImage::Format_MonoLSB);
    // Transparent pixels beside opaque magenta ones, which must stay magenta.
    QImage magenta(7, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            magenta.setPixel(x, y, (x + y) % 3 == 0 ? qRgba(0, 0, 0, 0) : (x % 2 ? qRgb(255, 0, 255) : qRgb(0, 128, 0)));
    // Transparency in a picture without magenta.
    QImage plain(5, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) plain.setPixel(x, y, x == y ? qRgba(0, 0, 0, 0) : qRgb(x * 40, y * 40, 90));
    struct Case {
        const char* name;
        QImage picture;
    };
    for (const Case& c : {Case{"1-bit coloured", twoColours}, Case{"1-bit coloured LSB", twoColoursLsb},
                          Case{"magenta with transparency", magenta}, Case{"transparency without magenta", plain}}) {
        SCOPED_TRACE(c.name);
        const RoundTrip r = WriteAndReadBack(c.picture);
        const QImage expected = c.picture.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(r.qt.size(), expected.size());
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb want = expected.pixel(x, y);
                // Transparent pixels are compared by alpha alone; every other pixel must match its
                // colour exactly in both readers.
                if (qAlpha(want) == 0) {
                    ASSERT_EQ(qAlpha(r.qt.pixel(x, y)), 0) << x << "," << y;
                    ASSERT_EQ(qAlpha(r.ours.pixel(x, y)), 0) << x << "," << y;
                } else {
                    ASSERT_EQ(r.qt.pixel(x, y), want) << x << "," << y;
                    ASSERT_EQ(r.ours.pixel(x, y), want) << x << "," << y;
                }
            }
    }
}

// A picture of many colours is reduced to 256, by dropping colour bits past
// 2,049 colours: its transparent pixels still come back transparent, and
// only they.
TEST(CtlGIF, TransparencySurvivesTheReductionOfAPictureOfManyColours) {
    // 3000 colours lies past the 2,049 threshold of the comment above, 200 does not.
    for (const int colours : {200, 3000}) {
        SCOPED_TRACE(colours);
        QImage picture(100, 100, QImage::Format_ARGB32);
        for (int i = 0; i < 100 * 100; ++i) {
            const int k = i % colours;
            picture.setPixel(i % 100, i / 100, qRgb(k % 256, (k * 7) % 256, k / 12));
        }
        // Row y = i / 10 receives ten points whose columns (i * 37) % 100 all differ, since 37
        // shares no factor with 100, so exactly 1000 pixels become transparent.
        for (int i = 0; i < 1000; ++i) picture.setPixel((i * 37) % 100, (i * 7) / 70, qRgba(0, 0, 0, 0));
        int transparent = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) transparent += qAlpha(picture.pixel(x, y)) == 0;
        ASSERT_GT(transparent, 900);
        const RoundTrip r = WriteAndReadBack(picture);
        ASSERT_EQ(r.qt.size(), picture.size());
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool clear = qAlpha(picture.pixel(x, y)) == 0;
                // Each pixel must be transparent exactly when the source pixel was, in both
                // readers.
                ASSERT_EQ(qAlpha(r.qt.pixel(x, y)) == 0, clear) << x << "," << y;
                ASSERT_EQ(qAlpha(r.ours.pixel(x, y)) == 0, clear) << x << "," << y;
            }
    }
}

TEST(CtlGIF, OneBitPictureIsWrittenWithItsOwnColourTable) {
    QImage img(8, 2, QImage::Format_Mono);
    img.setColorTable({qRgb(1, 2, 3), qRgb(250, 251, 252)});
    img.fill(1);
    TGIFImage gif;
    gif.Assign(img);
    gif.WriteStream(false);
    const TGIFColorTable& table = gif.Data().ColorMap;
    ASSERT_EQ(table.Count, 2u);
    EXPECT_EQ(table.Color(0), qRgb(1, 2, 3));
    EXPECT_EQ(table.Color(1), qRgb(250, 251, 252));
    // A 2-colour picture still uses minimum code size 2.
    EXPECT_EQ(static_cast<int>(gif.Frame(0).Item().ZipData->at(0)), 2);
}

TEST(CtlGIF, HugeDeclaredFramesHoldOneIndexedBitmapOfTheirSize) {
    struct Case {
        const char* name;
        int width, height, tableBits;
        QImage::Format format;
    };
    const Case cases[] = {
        {"8000 x 8000, 32 colours", 8000, 8000, 5, QImage::Format_Indexed8},
        {"8000 x 8000, 2 colours", 8000, 8000, 1, QImage::Format_Mono},
        {"65535 x 1024, 2 colours", 65535, 1024, 1, QImage::Format_Mono},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifParts p;
        p.width = c.width;
        p.height = c.height;
        p.tableBits = c.tableBits;
        // GIF codes with a minimum size of at least 2, so a 1-bit table still uses size 2. Only
        // three pixels are given; the rest of the frame stays index 0, as the last pixel's check
        // shows.
        p.raster = RawLzw(std::max(2, c.tableBits), {1, 0, 1});
        const QByteArray bytes = MakeGif(p);
        TGIFImage gif;
        gif.ReadStream(bytes, true);
        const QImage& pic = gif.Frame(0).GetBitmap();
        // A 2-entry table gives a 1-bit Mono bitmap, a 32-entry one an 8-bit Indexed8 bitmap; 8000
        // x 8000 in Mono takes 1000 bytes a row.
        EXPECT_EQ(pic.format(), c.format);
        EXPECT_EQ(pic.size(), QSize(c.width, c.height));
        EXPECT_EQ(pic.pixelIndex(0, 0), 1);
        EXPECT_EQ(pic.pixelIndex(1, 0), 0);
        EXPECT_EQ(pic.pixelIndex(2, 0), 1);
        EXPECT_EQ(pic.pixelIndex(c.width - 1, c.height - 1), 0);
    }
}

TEST(CtlGIF, FrameWithoutWidthDecodesWithoutTouchingPixels) {
    GifParts p;
    // A 0 x 0 frame decodes to a 1 x 1 bitmap whose pixel stays 0; the raster's value 3 is not
    // written to it.
    p.width = 0;
    p.height = 0;
    p.raster = RawLzw(5, {3});
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.Frame(0).GetBitmap().size(), QSize(1, 1));
    EXPECT_EQ(gif.Frame(0).GetBitmap().pixelIndex(0, 0), 0);
}

#if !defined(KVD_MEMORIA_SANITIZADA)
namespace {

// Runs body in a child process whose address space may grow by at most budget
// bytes beyond what it uses now; the child's exit code (-1 when it died).
int RunWithinMemory(qint64 budget, const std::function<int()>& body) {
    // Flushes stdio buffers so the child does not write the parent's pending output a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // VmSize in /proc/self/status is the current address space in kB; the limit set is that
        // plus budget.
        qint64 vmKb = 0;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:")) vmKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        const rlim_t limit = static_cast<rlim_t>(vmKb * 1024 + budget);
        const rlimit rl{limit, limit};
        // Exit code 90 means the size could not be read or the limit not set; 92 means body threw.
        if (vmKb == 0 || setrlimit(RLIMIT_AS, &rl) != 0) _exit(90);
        int rc = 91;
        try {
            rc = body();
        } catch (...) {
            rc = 92;
        }
        // _exit ends the child without running exit handlers or static destructors copied from the
        // parent.
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 when the child was ended by a signal rather than exiting.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(CtlGIF, HugeFramesDecodeWithinOneBitmapOfMemoryOrAreDamaged) {
    // 64 MB of indexed pixels with 24 MB to spare: a 32-bit copy would not fit.
    GifParts big;
    big.width = 8000;
    big.height = 8000;
    big.raster = RawLzw(5, {1, 2, 3});
    const QByteArray bigBytes = MakeGif(big);
    EXPECT_EQ(RunWithinMemory(88ll << 20, [&] {
                  TGIFImage gif;
                  gif.ReadStream(bigBytes, true);
                  const QImage& pic = gif.Frame(0).GetBitmap();
                  // Exit code 0 only for an 8-bit picture of the declared size; a 32-bit picture
                  // of 8000 x 8000 would need four times the 64,000,000 bytes.
                  return pic.format() == QImage::Format_Indexed8 && pic.size() == QSize(8000, 8000) ? 0 : 1;
              }),
              0);
    // 4 GB, beyond what the image library allows one picture: a damaged frame
    // for which nothing is allocated, not even address space.
    GifParts huge;
    huge.width = 65535;
    huge.height = 65535;
    huge.raster = RawLzw(5, {1, 2});
    const QByteArray hugeBytes = MakeGif(huge);
    EXPECT_EQ(RunWithinMemory(256ll << 20, [&] {
                  TGIFImage gif;
                  gif.ReadStream(hugeBytes, true);
                  // Return values 3 and 4 tell a lost frame apart from a picture that was made or
                  // a frame not marked damaged.
                  if (gif.FrameCount() != 1) return 3;
                  return gif.Frame(0).GetBitmap().isNull() && gif.Frame(0).Damaged() ? 0 : 4;
              }),
              0);
}
#endif

TEST(CtlGIF, AFrameBeyondTheImageLibrarysLimitIsDamagedAndCostsNothingToReadOrDraw) {
    struct Case {
        const char* name;
        int screen, width, height;
        int limitMb;  // 0: the library's own
        bool damaged;
    };
    // 61937 x 61937 is about 3.8e9 bytes, past the library's limit; 2000 x 1000 = 2,000,000 bytes
    // exceeds a 1 MB limit; 300 x 200 is small and decodes although it is larger than its 4 x 4
    // screen.
    const Case cases[] = {
        {"61937 x 61937 declared in a few hundred bytes", 61937, 61937, 61937, 0, true},
        {"a frame larger than its logical screen", 4, 300, 200, 0, false},
        {"a limit lowered by the program", 2000, 2000, 1000, 1, true},
    };
    // setAllocationLimit changes the limit for every later reader, so the value is saved here and
    // restored at the end of each case.
    const int limitBefore = QImageReader::allocationLimit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.limitMb > 0) QImageReader::setAllocationLimit(c.limitMb);
        GifParts p;
        p.screenWidth = p.screenHeight = c.screen;
        p.width = c.width;
        p.height = c.height;
        p.raster = RawLzw(5, {1, 2, 3});
        const QByteArray bytes = MakeGif(p);
        // The file stays under 400 bytes whatever the declared size, because the raster holds
        // three pixels.
        EXPECT_LT(bytes.size(), 400);
        // When ReiniciaPico reports success, VmHWM, the peak resident size, counts from here, and
        // the growth check below is made.
        const bool peakKnown = ReiniciaPico();
        const qint64 before = StatusKb("VmHWM");
        TGIFImage gif;
        gif.ReadStream(bytes, true);
        ASSERT_EQ(gif.FrameCount(), 1);
        EXPECT_EQ(gif.Frame(0).Damaged(), c.damaged);
        const QImage& pic = gif.Frame(0).GetBitmap();
        // Nothing was allocated for a damaged frame's pixels: there is no picture to draw.
        ASSERT_EQ(pic.isNull(), c.damaged);
        if (!c.damaged) {
            EXPECT_EQ(pic.size(), QSize(c.width, c.height));
            // Pixel (2, 0) is the raster's third value, 3.
            EXPECT_EQ(pic.pixelIndex(2, 0), 3);
        }
        QImage canvas(64, 64, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            gif.Draw(painter, canvas.rect());
        }
        // A damaged frame draws nothing and leaves the corner white; the decoded frame drawn over
        // the canvas paints it with entry 0, (0, 255, 0).
        EXPECT_EQ(canvas.pixel(63, 63) == qRgb(255, 255, 255), c.damaged);
        if (peakKnown) {
            // Reading and drawing must raise the peak by less than 16 MB.
            EXPECT_LT(StatusKb("VmHWM") - before, 16 * 1024);
        }
        QImageReader::setAllocationLimit(limitBefore);
    }
}

TEST(CtlGIF, RegisteredWithThePictureContainerAndTheClipboard) {
    const unsigned format = RegisterGIFImage();
    // Name lookup ignores case: "gif image" returns the number registered as "GIF Image".
    EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("gif image")), format);
    EXPECT_EQ(ClipboardFormatName(format), QStringLiteral("GIF Image"));
    // Extensions are looked up without regard to case as well.
    EXPECT_EQ(TPicture::FileFormatClass(QStringLiteral("GIF")), QStringLiteral("TGIFImage"));
    EXPECT_EQ(TPicture::FileFormatDescription(QStringLiteral("gif")), QStringLiteral("CompuServe GIF Image"));
    EXPECT_EQ(TPicture::ClipboardFormatClass(format), QStringLiteral("TGIFImage"));
    EXPECT_TRUE(TPicture::GraphicFilter().contains(QStringLiteral("CompuServe GIF Image (*.gif)|*.gif")));

    // A picture file and clipboard data are read by the bound class.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("figura.gif"));
    TGIFImage gif;
    gif.Assign(Pattern(9, 4, 20));
    gif.SaveToFile(file);
    ExpectSamePixels(TPicture::LoadFromFile(file), Pattern(9, 4, 20));
    QMimeData mime;
    gif.SaveToClipboardFormat(mime);
    ExpectSamePixels(TPicture::LoadFromClipboardFormat(format, mime.data(TGIFImage::ClipboardFormat())), Pattern(9, 4, 20));

    UnregisterGIFImage();
    // After unregistering, both lookups are empty and loading the file throws EInvalidGraphic.
    EXPECT_TRUE(TPicture::FileFormatClass(QStringLiteral("gif")).isEmpty());
    EXPECT_TRUE(TPicture::ClipboardFormatClass(format).isEmpty());
    EXPECT_THROW(TPicture::LoadFromFile(file), EInvalidGraphic);
    // The clipboard keeps the name's number for the whole run.
    EXPECT_EQ(RegisterGIFImage(), format);
    UnregisterGIFImage();
}
