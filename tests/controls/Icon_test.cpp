/*
 * Checks an icon class against icon files built byte by byte, so every expected pixel is known
 * without relying on an encoder. Each built file is read both by TIcon and by Qt's "ico" reader.
 * Pixels hidden by the AND mask must come out fully transparent, and shown pixels must match the
 * built colours and, where the format allows, Qt's reading. Other tests cover a round trip of an
 * image with alpha, the rejection of cut or oversized files with EInvalidGraphic, and a registered
 * clipboard format that maps back to the icon class.
 */
#include "controls/Icon.h"

#include "controls/ClipIcon.h"
#include "controls/CtlGraph.h"
#include "controls/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Appends v as two little-endian bytes; only its low 16 bits are kept.
void Add16(QByteArray& b, int v) {
    char c[2];
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(v), c);
    b.append(c, 2);
}

void Add32(QByteArray& b, std::uint32_t v) {
    char c[4];
    qToLittleEndian<std::uint32_t>(v, c);
    b.append(c, 4);
}

// An icon file of one bitmap image, made byte by byte: colour bits, then the AND
// mask (1 hides the pixel), both bottom row first and padded to 32 bits.
QByteArray IconFile(int w, int h, int bits, const QList<QRgb>& palette, const std::function<std::uint32_t(int, int)>& value,
                    const std::function<bool(int, int)>& masked) {
    // The 40-byte bitmap info header comes first; its height counts the colour rows and the mask
    // rows together, hence 2 * h.
    QByteArray img;
    Add32(img, 40);
    Add32(img, static_cast<std::uint32_t>(w));
    Add32(img, static_cast<std::uint32_t>(2 * h));
    Add16(img, 1);
    Add16(img, bits);
    // Compression, image size, both resolutions and both colour counts are all zero.
    for (int i = 0; i < 6; ++i) Add32(img, 0);
    // Depths of 8 bits or fewer carry a full palette of 2^bits entries in blue, green, red,
    // reserved order; palette.value gives 0 for entries past the list's end.
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) {
            const QRgb c = palette.value(i);
            img.append(static_cast<char>(qBlue(c))).append(static_cast<char>(qGreen(c))).append(static_cast<char>(qRed(c))).append('\0');
        }
    // Each row is padded to a multiple of 4 bytes: 16 pixels at 24 bits give (384 + 31) / 32 * 4 =
    // 48 bytes, and at 1 bit give 4 bytes.
    const int stride = ((w * bits + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bits) {
            // At 1 bit the leftmost pixel sits in the high bit of each byte; at 4 bits even
            // columns take the high nibble.
            case 1: row[x / 8] = static_cast<char>(row[x / 8] | (v << (7 - x % 8))); break;
            case 4: row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? v << 4 : v)); break;
            case 8: row[x] = static_cast<char>(v); break;
            case 24:
                row[x * 3] = static_cast<char>(qBlue(v));
                row[x * 3 + 1] = static_cast<char>(qGreen(v));
                row[x * 3 + 2] = static_cast<char>(qRed(v));
                break;
            // The 32-bit case: a little-endian QRgb stores its bytes as blue, green, red, alpha.
            default: qToLittleEndian<std::uint32_t>(v, row.data() + x * 4); break;
            }
        }
        img.append(row);
    }
    // The mask is 1 bit per pixel with the same padding, so 16 columns take 4 bytes per row.
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (masked(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        img.append(row);
    }
    // The icon directory holds a reserved 0, type 1 and a count of 1, followed by one 16-byte
    // entry.
    QByteArray file;
    Add16(file, 0);
    Add16(file, 1);
    Add16(file, 1);
    // Width and height take one byte each, followed by a colour count and a reserved byte, both 0.
    file.append(static_cast<char>(w)).append(static_cast<char>(h)).append('\0').append('\0');
    // Planes, then bits per pixel.
    Add16(file, 1);
    Add16(file, bits);
    // Size of the image data, then its offset: 22 is the 6-byte directory plus the 16-byte entry.
    Add32(file, static_cast<std::uint32_t>(img.size()));
    Add32(file, 22);
    return file + img;
}

// Qt's own reader serves as an independent reference; converting to ARGB32 makes its pixels
// directly comparable.
QImage ReadWithQt(const QByteArray& bytes) {
    QBuffer buf;
    buf.setData(bytes);
    QImageReader reader(&buf, "ico");
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(Icon, TheAndMaskHidesPixelsAtEveryColourDepth) {
    const QList<QRgb> palette = {qRgb(200, 0, 0),   qRgb(0, 150, 0),  qRgb(0, 0, 220),  qRgb(250, 250, 0),
                                 qRgb(0, 200, 200), qRgb(90, 10, 90), qRgb(30, 30, 30), qRgb(255, 255, 255)};
    const int w = 16, h = 16;
    // Masks the pixels where x + 2y is a multiple of 5, plus the whole last column.
    auto masked = [](int x, int y) { return (x + 2 * y) % 5 == 0 || x == 15; };
    struct Case {
        int bits;
        std::function<std::uint32_t(int, int)> value;
        std::function<QRgb(int, int)> colour;
        bool sameAsQt = true;
    };
    const Case cases[] = {
        {1, [](int x, int y) { return std::uint32_t((x + y) % 2); }, [&](int x, int y) { return palette[(x + y) % 2]; }},
        {4, [](int x, int y) { return std::uint32_t((x * y) % 8); }, [&](int x, int y) { return palette[(x * y) % 8]; }},
        {8, [](int x, int y) { return std::uint32_t((x + 3 * y) % 8); }, [&](int x, int y) { return palette[(x + 3 * y) % 8]; }},
        {24, [](int x, int y) { return std::uint32_t(qRgb(x * 16, y * 16, 77)); }, [](int x, int y) { return qRgb(x * 16, y * 16, 77); }},
        {32, [](int x, int y) { return std::uint32_t(qRgb(x * 15, 40, y * 15)); },
         [](int x, int y) { return qRgb(x * 15, 40, y * 15); }},
        // 32 bits whose alpha bytes are all 0 carry no alpha: the mask alone
        // decides (where Qt's reader shows nothing at all).
        {32, [](int x, int y) { return std::uint32_t(qRgb(x * 15, 40, y * 15)) & 0xFFFFFFu; },
         [](int x, int y) { return qRgb(x * 15, 40, y * 15); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const QByteArray bytes = IconFile(w, h, c.bits, palette, c.value, masked);
        TIcon icon;
        icon.LoadFromBytes(bytes);
        // TIcon's image may come in another format, so it is converted before comparing.
        const QImage img = icon.Image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(w, h));
        const QImage qt = ReadWithQt(bytes);
        ASSERT_EQ(qt.size(), QSize(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (masked(x, y)) {
                    // Masked pixels are checked only for zero alpha, not for colour.
                    ASSERT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;
                } else {
                    ASSERT_EQ(img.pixel(x, y), c.colour(x, y)) << x << "," << y;
                    // The independent reader agrees on every pixel the mask shows.
                    if (c.sameAsQt) {
                        ASSERT_EQ(img.pixel(x, y), qt.pixel(x, y)) << x << "," << y;
                    }
                }
            }
        // The icon keeps its file form byte for byte.
        EXPECT_EQ(icon.SaveToBytes(), bytes);
    }
}

TEST(Icon, PictureWithTransparencyRoundTrips) {
    QImage img(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) img.setPixel(x, y, x > y ? qRgba(0, 0, 0, 0) : qRgb(x * 10, 255 - y * 10, 60));
    TIcon icon;
    icon.AssignImage(img);
    // Qt reading the saved bytes checks the saved form on its own, apart from TIcon's loader.
    const QImage qt = ReadWithQt(icon.SaveToBytes());
    TIcon back;
    back.LoadFromBytes(icon.SaveToBytes());
    const QImage ours = back.Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb want = img.pixel(x, y);
            // Fully transparent pixels are compared only on alpha, since their colour channels
            // need not survive the round trip.
            if (qAlpha(want) == 0) {
                ASSERT_EQ(qAlpha(qt.pixel(x, y)), 0);
                ASSERT_EQ(qAlpha(ours.pixel(x, y)), 0);
            } else {
                ASSERT_EQ(qt.pixel(x, y), want);
                ASSERT_EQ(ours.pixel(x, y), want);
            }
        }
}

TEST(Icon, MalformedFilesFailAsInvalid) {
    // An 8x8 24-bit file with nothing masked: 22 header bytes, 40 info bytes, 8 colour rows of 24
    // bytes (ending at byte 254), then 8 mask rows of 4 bytes.
    const QByteArray good = IconFile(8, 8, 24, {}, [](int, int) { return std::uint32_t(qRgb(1, 2, 3)); }, [](int, int) { return false; });
    TIcon icon;
    // The cuts run 1, 8, 15 … 253, and each one ends before the mask begins.
    for (int n = 1; n < good.size() - 8 * 4; n += 7) {
        SCOPED_TRACE(n);
        // Cut inside the header or the colour bits; a mask cut short still shows the colours.
        if (n < 22 + 40 + 8 * 24) {
            EXPECT_THROW(icon.LoadFromBytes(good.left(n)), EInvalidGraphic);
        }
    }
    QByteArray wide = good;
    // Offset 22 + 4 is the info header's width field, set far past the 8 columns of data actually
    // present.
    qToLittleEndian<std::uint32_t>(100000, wide.data() + 22 + 4);
    EXPECT_THROW(icon.LoadFromBytes(wide), EInvalidGraphic);
}

TEST(Icon, IconClipboardFormatIsRegisteredOnceAndBoundToTheIconClass) {
    const unsigned format = RegisterIconClipboardFormat();
    // The id must lie in the registered-format range that starts at 0xC000.
    EXPECT_GE(format, 0xC000u);
    // Registering a second time returns the same id.
    EXPECT_EQ(RegisterIconClipboardFormat(), format);
    EXPECT_EQ(ClipboardFormatName(format), IconClipboardFormat());
    EXPECT_EQ(TPicture::ClipboardFormatClass(format), QStringLiteral("TIcon"));
    // A 4x4 opaque icon with column 0 masked, read back as an image through the format id.
    const QByteArray bytes = IconFile(4, 4, 24, {}, [](int, int) { return std::uint32_t(qRgb(9, 8, 7)); }, [](int x, int) { return x == 0; });
    const QImage img = TPicture::LoadFromClipboardFormat(format, bytes).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(img.pixel(1, 0), qRgb(9, 8, 7));
}
