#include "controls/CtlGIF.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// LZW data that a decoder reads without a table: every pixel follows a clear code.
QByteArray RawLzw(int size, const std::vector<int>& pixels) {
    QByteArray out(1, static_cast<char>(size));
    QByteArray bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    const int w = size + 1, clear = 1 << size;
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
    if (bits > 0) bytes.append(static_cast<char>(acc & 0xFF));
    for (int i = 0; i < bytes.size(); i += 255) {
        const QByteArray part = bytes.mid(i, 255);
        out.append(static_cast<char>(part.size()));
        out.append(part);
    }
    out.append('\0');
    return out;
}

struct GifParts {
    QByteArray header = "GIF89a";
    int width = 4, height = 2;
    int tableBits = 5;  // 32 entries
    QByteArray beforeImage;
    std::uint8_t imagePacked = 0;
    QByteArray raster;  // default: pixel i has value i % 32
    QByteArray afterImage;
    bool trailer = true;
};

QByteArray ColourTable(int entries) {
    QByteArray t;
    for (int i = 0; i < entries; ++i) t.append(static_cast<char>(i * 8)).append(static_cast<char>(255 - i * 8)).append(static_cast<char>(i));
    return t;
}

QByteArray MakeGif(const GifParts& p) {
    QByteArray g = p.header;
    auto add16 = [&](int v) { g.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8)); };
    add16(p.width);
    add16(p.height);
    g.append(static_cast<char>(0x80 | (4 << 4) | (p.tableBits - 1))).append('\0').append('\0');
    g.append(ColourTable(1 << p.tableBits));
    g.append(p.beforeImage);
    g.append(',');
    add16(0);
    add16(0);
    add16(p.width);
    add16(p.height);
    g.append(static_cast<char>(p.imagePacked));
    if (p.raster.isEmpty()) {
        std::vector<int> px;
        for (int i = 0; i < p.width * p.height; ++i) px.push_back(i % (1 << p.tableBits));
        g.append(RawLzw(p.tableBits, px));
    } else {
        g.append(p.raster);
    }
    g.append(p.afterImage);
    if (p.trailer) g.append(';');
    return g;
}

QString ErrorOf(const QByteArray& bytes) {
    TGIFImage gif;
    try {
        gif.ReadStream(bytes, true);
    } catch (const EInvalidGraphicOperation& e) {
        return e.Message();
    }
    return {};
}

QImage Pattern(int w, int h, int colours) {
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table.append(qRgb(i, (i * 7) % 256, 255 - i));
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, static_cast<uint>((x * 3 + y * 5 + (x * y) % 7) % colours));
    return img;
}

void ExpectSamePixels(const QImage& a, const QImage& b) {
    ASSERT_EQ(a.size(), b.size());
    const QImage ca = a.convertToFormat(QImage::Format_RGB32), cb = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) ASSERT_EQ(ca.pixel(x, y), cb.pixel(x, y)) << x << "," << y;
}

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
    EXPECT_EQ(pic.pixelIndex(3, 1), 7);
    EXPECT_EQ(QColor(pic.pixel(1, 0)), QColor(8, 247, 1));
    // The 32-bit length prefix form of window descriptions.
    QBuffer data;
    data.open(QIODevice::ReadWrite);
    gif.WriteData(data);
    data.seek(0);
    TGIFImage again;
    again.ReadData(data);
    ExpectSamePixels(again.GetBitmap(), pic);
    QImage canvas(8, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    gif.Draw(painter, QRect(0, 0, 8, 4));
}

TEST(CtlGIF, HeaderAndExtensionFailures) {
    GifParts lower;
    lower.header = "gif89A";
    EXPECT_EQ(ErrorOf(MakeGif(lower)), QString());
    GifParts v88;
    v88.header = "GIF88a";
    EXPECT_EQ(ErrorOf(MakeGif(v88)), "Unknown GIF version");
    EXPECT_EQ(ErrorOf("JPG89a"), "Unknown GIF version");
    GifParts ext;
    ext.beforeImage = QByteArray("!\x2A\x00", 3);
    EXPECT_EQ(ErrorOf(MakeGif(ext)), "Unrecognized extension block: 2A");
    TGIFImage gif;
    EXPECT_THROW(gif.SetWidth(3), EInvalidGraphicOperation);
    EXPECT_THROW(gif.WriteStream(false), EInvalidGraphicOperation);
}

TEST(CtlGIF, BadMinimumCodeSizeMarksDamaged) {
    GifParts p;
    p.raster = QByteArray("\x0B\x02\xFF\xFF\x00", 5);
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    EXPECT_TRUE(gif.Frame(0).Damaged());
    EXPECT_EQ(gif.GetBitmap().pixelIndex(0, 0), 0);
}

TEST(CtlGIF, LoopingExtension) {
    auto loopExt = [](const char* id, char first) {
        QByteArray e("!\xFF\x0B", 3);
        e.append(id, 11);
        e.append('\x03').append(first).append('\x40').append('\x9C').append('\0');
        return e;
    };
    GifParts p;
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
    gif.AddFrame(Pattern(4, 2, 4));
    EXPECT_EQ(gif.Version(), 2);
    const QByteArray two = gif.WriteStream(false);
    EXPECT_TRUE(two.contains(QByteArray("NETSCAPE2.0\x03\x01\x30\x75\x00", 16)));
    // Only the first frame is decoded on reading; the others wait until asked.
    TGIFImage back;
    back.ReadStream(two, true);
    ASSERT_EQ(back.FrameCount(), 2);
    EXPECT_TRUE(back.Looping());
    EXPECT_TRUE(back.Frame(0).HasPicture());
    EXPECT_FALSE(back.Frame(1).HasPicture());
    ExpectSamePixels(back.Frame(1).GetBitmap(), Pattern(4, 2, 4));
}

TEST(CtlGIF, CommentsBeforeImageAndBeforeTrailer) {
    GifParts p;
    p.beforeImage = QByteArray("!\xFE\x03" "abc\x00", 7);
    p.afterImage = QByteArray("!\xFE\x02" "xy\x00" "!\xFE\x02" "zw\x00", 12);
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    ASSERT_EQ(gif.FrameCount(), 1);
    ASSERT_EQ(gif.Frame(0).Extensions().size(), 1u);
    EXPECT_EQ(gif.Frame(0).Extensions()[0].Data, QList<QByteArray>{"abc"});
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
    p.imagePacked = 0x40;
    p.raster = RawLzw(5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    const QImage pic = gif.GetBitmap();
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(pic.pixelIndex(0, order[k]), k) << "row " << order[k];
    EXPECT_TRUE(gif.Frame(0).Interlaced());
}

TEST(CtlGIF, GraphicControlTransparencyAndDelay) {
    GifParts p;
    p.beforeImage = QByteArray("!\xF9\x04\x01\x07\x00\x28\x00", 8);  // index 40 of 32
    TGIFImage gif;
    gif.ReadStream(MakeGif(p), true);
    EXPECT_FALSE(gif.Frame(0).TransparentColor());
    EXPECT_EQ(gif.Frame(0).Delay(), 70);
    QByteArray out = gif.WriteStream(false);
    EXPECT_TRUE(out.contains(QByteArray("!\xF9\x04\x00\x07\x00\x28\x00", 8)));

    p.beforeImage = QByteArray("!\xF9\x04\x09\x00\x00\x03\x00", 8);  // index 3, disposal 2
    gif.ReadStream(MakeGif(p), true);
    EXPECT_EQ(gif.Frame(0).TransparentColor(), qRgb(24, 231, 3));
    EXPECT_EQ(gif.Frame(0).Disposal(), 2);
    EXPECT_TRUE(gif.GetTransparent());
}

TEST(CtlGIF, WrittenPicturesReadBack) {
    struct Case {
        const char* name;
        QImage image;
        int minCodeSize;
    };
    QImage mono(13, 5, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) mono.setPixel(x, y, (x + y) % 3 == 0);
    QImage rgb(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) rgb.setPixel(x, y, qRgb(x * 6, y * 8, (x ^ y) * 4));  // 1200 colours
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
        const QImage expected = c.image.format() == QImage::Format_RGB32 ? back.GetBitmap() : c.image;
        ExpectSamePixels(back.GetBitmap(), expected);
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
    for (int n = 0; n < good.size(); ++n) {
        TGIFImage gif;
        try {
            gif.ReadStream(good.left(n), true);
            for (int i = 0; i < gif.FrameCount(); ++i) gif.Frame(i).GetBitmap();
        } catch (const EInvalidGraphicOperation&) {
        }
    }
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
    // A descriptor claiming a huge picture fails cleanly and drops that frame.
    GifParts huge;
    huge.width = 60000;
    huge.height = 60000;
    huge.raster = RawLzw(5, {1, 2});
    TGIFImage big;
    EXPECT_THROW(big.ReadStream(MakeGif(huge), true), EInvalidGraphicOperation);
    EXPECT_EQ(big.FrameCount(), 0);
    // Sub-blocks that stop before the end code leave the frame damaged, not failed.
    GifParts cut;
    cut.raster = RawLzw(5, {1, 2, 3, 4, 5, 6, 7, 8}).left(4);
    cut.trailer = false;
    TGIFImage gif;
    gif.ReadStream(MakeGif(cut), true);
    EXPECT_TRUE(gif.Frame(0).Damaged());
}
