/*
 * Checks how RGB images are turned into 8-bit palette DIB streams by several mapping methods.
 * Results are read back both from the raw header bytes and through LoadBitmapFromDIB. The Dib
 * helper reads the bits-per-pixel field, the important-colour count and the palette entries at
 * their standard BMP offsets, after a 14-byte file header and a 40-byte info header. Convert wraps
 * ConvertBitmapToStream so each test can inspect the stream directly. Later tests cover indexed
 * images passing through unchanged, conversion by colour count, and the errors raised for empty,
 * cut-short or oversized bitmaps.
 */
#include "controls/CtlGraph.h"

#include "tests/support/DialogResponder.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct Dib {
    QByteArray bytes;
    int bits() const { return qFromLittleEndian<std::uint16_t>(bytes.constData() + 28); }
    std::uint32_t important() const { return qFromLittleEndian<std::uint32_t>(bytes.constData() + 50); }
    QRgb entry(int i) const {
        // Entries are four bytes each, stored blue, green, red, reserved, so p[2] is red; entry 0
        // starts at byte 54.
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + 54 + i * 4;
        return qRgb(p[2], p[1], p[0]);
    }
    QImage image() const { return LoadBitmapFromDIB(bytes); }
};

Dib Convert(const QImage& img, TPixelFormat pf, TMappingMethod m) { return Dib{ConvertBitmapToStream(img, pf, m)}; }

QImage Filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

}  // namespace

TEST(CtlGraph, HistogramKeepsFewColoursAndPadsWithGrey) {
    QImage img(10, 3, QImage::Format_RGB32);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 3; ++y) img.setPixel(x, y, qRgb(x * 20, 100, 7));
    // Column 5 already holds qRgb(100, 100, 7) in all three rows, so this extra pixel gives that
    // colour 4 pixels. No other colour has more than 3, and column 4 drops to 2.
    img.setPixel(4, 0, qRgb(100, 100, 7));
    const Dib d = Convert(img, pf8bit, mmHistogram);
    EXPECT_EQ(d.bits(), 8);
    std::vector<QRgb> first(10);
    for (int i = 0; i < 10; ++i) first[i] = d.entry(i);
    EXPECT_EQ(first[0], qRgb(100, 100, 7));  // the most frequent colour comes first
    for (int x = 0; x < 10; ++x) EXPECT_NE(std::find(first.begin(), first.end(), qRgb(x * 20, 100, 7)), first.end());
    // Ten distinct colours fill only the first ten slots; the other 246 are expected to be padded
    // with mid grey.
    for (int i = 10; i < 256; ++i) ASSERT_EQ(d.entry(i), qRgb(128, 128, 128));
    const QImage back = d.image();
    // Row 2 is untouched by the extra pixel, so each column must map back to its exact colour.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(back.pixel(x, 2), qRgb(x * 20, 100, 7));
    EXPECT_EQ(back.pixel(4, 0), qRgb(100, 100, 7));
}

TEST(CtlGraph, HistogramDropsBlueBitFirstPastItsLimit) {
    QImage img(100, 30, QImage::Format_RGB32);  // 3000 distinct colours
    // Red takes the 12 odd values 1 to 221 and blue runs 0 to 249, so each entry's parity shows
    // whether that channel lost its lowest bit.
    for (int i = 0; i < 3000; ++i) img.setPixel(i % 100, i / 100, qRgb((i % 12) * 20 + 1, 0, i / 12));
    const Dib d = Convert(img, pf8bit, mmHistogram);
    for (int i = 0; i < 256; ++i) {
        // There are too many colours for 256 entries. The expected palette has every blue even
        // while every red stays odd, so only blue has lost its lowest bit.
        ASSERT_EQ(qBlue(d.entry(i)) % 2, 0) << i;
        ASSERT_EQ(qRed(d.entry(i)) % 2, 1) << i;  // red still whole
    }
}

TEST(CtlGraph, MedianCutBoxes) {
    const Dib white = Convert(Filled(4, 4, qRgb(255, 255, 255)), pf8bit, mmQuantize);
    // A single colour fills one box, so exactly one entry is counted as important.
    EXPECT_EQ(white.important(), 1u);
    EXPECT_EQ(white.entry(0), qRgb(255, 255, 255));
    // A single near-black colour is expected to come out as pure black in entry 0.
    EXPECT_EQ(Convert(Filled(2, 2, qRgb(5, 5, 5)), pf8bit, mmQuantize).entry(0), qRgb(0, 0, 0));
    // Two far colours split into two boxes, each pixel on its own box.
    QImage two = Filled(4, 2, qRgb(250, 0, 0));
    for (int x = 0; x < 4; ++x) two.setPixel(x, 1, qRgb(0, 0, 250));
    const Dib d = Convert(two, pf8bit, mmQuantize);
    const QImage back = d.image();
    EXPECT_NE(back.pixelIndex(0, 0), back.pixelIndex(0, 1));
    // The two boxes come back at 255 rather than the 250 that went in.
    EXPECT_EQ(qRed(back.pixel(0, 0)), 255);
    EXPECT_EQ(qBlue(back.pixel(0, 1)), 255);
}

TEST(CtlGraph, FixedPalettesAndLevels) {
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(2, 0, qRgb(0, 0, 255));
    const QImage gray = Convert(img, pf8bit, mmGrayscale).image();
    // The weights 77, 150 and 29 over 256: a full channel lands one below its weight.
    EXPECT_EQ(gray.pixelIndex(0, 0), 76);
    EXPECT_EQ(gray.pixelIndex(1, 0), 149);
    EXPECT_EQ(gray.pixelIndex(2, 0), 28);
    // The weights add up to 256, so white gives 255 * 256 / 256 = 255 with nothing lost.
    EXPECT_EQ(Convert(Filled(1, 1, qRgb(255, 255, 255)), pf8bit, mmGrayscale).image().pixelIndex(0, 0), 255);
    // With 8 levels, the boundary between index 0 and index 1 lies between 18 and 19.
    EXPECT_EQ(NearestLevelIndex(8, 18), 0);
    EXPECT_EQ(NearestLevelIndex(8, 19), 1);
    const Dib t784 = Convert(img, pf8bit, mmTrunc784);
    // 224 = 7 * 8 * 4 combinations of red, green and blue levels.
    EXPECT_EQ(t784.important(), 224u);
    // Pure red sits at red level 6, the top of 7, with green and blue at 0: (6 * 8 + 0) * 4 + 0 =
    // 192. Red is the most significant digit and blue the least.
    EXPECT_EQ(t784.image().pixelIndex(0, 0), (6 * 8 + 0) * 4 + 0);
    EXPECT_EQ(t784.entry(224), qRgb(128, 128, 128));
    const Dib t666 = Convert(img, pf8bit, mmTrunc666);
    EXPECT_EQ(t666.important(), 216u);
    // 216 = 6 * 6 * 6. Pure blue has red and green at 0 and blue at level 5, the top of 6, so its
    // index is 5.
    EXPECT_EQ(t666.image().pixelIndex(2, 0), 5);
    // Channel pattern: column + row decides the channel shown.
    const QImage tripel = Convert(Filled(3, 1, qRgb(200, 100, 40)), pf8bit, mmTripel).image();
    // Each pixel keeps one channel divided by 4 inside a block of 64 entries: red 200 / 4 = 50 at
    // offset 0, green 100 / 4 = 25 at offset 64, blue 40 / 4 = 10 at offset 128.
    EXPECT_EQ(tripel.pixelIndex(0, 0), 50);
    EXPECT_EQ(tripel.pixelIndex(1, 0), 64 + 25);
    EXPECT_EQ(tripel.pixelIndex(2, 0), 128 + 10);
}

TEST(CtlGraph, OwnFormatAndFailures) {
    QImage idx(3, 3, QImage::Format_Indexed8);
    idx.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    idx.fill(1);
    // An image already indexed comes out byte for byte as PackBitmapAsDIB writes it, even though 8
    // bits and quantizing were asked for.
    EXPECT_EQ(ConvertBitmapToStream(idx, pf8bit, mmQuantize), PackBitmapAsDIB(idx));
    // Two colours fit in 1 bit per pixel, and 16 colours in 4.
    EXPECT_EQ(Dib{ConvertBitmapForColors(idx, 2)}.bits(), 1);
    EXPECT_EQ(Dib{ConvertBitmapForColors(Filled(2, 2, qRgb(9, 9, 9)), 16)}.bits(), 4);
    try {
        ConvertBitmapToStream(QImage(), pf8bit, mmHistogram);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
    ScriptedDialogs dialogs;
    dialogs.Expect("Function not yet implemented", mrOk);
    EXPECT_THROW(ConvertBitmapToStream(Filled(2, 2, 0), pf16bit, mmHistogram), EAbort);
    // Three bytes cannot hold a bitmap header, so loading fails.
    EXPECT_THROW(LoadBitmapFromDIB(QByteArray("BM\x10", 3)), EInvalidGraphic);
    // Declared dimensions whose pixels the file does not hold.
    QByteArray big = PackBitmapAsDIB(Filled(2, 2, qRgb(1, 2, 3)));
    // Bytes 18 and 22 are the info header's width and height; 30000 by 30000 far exceeds the 2 by
    // 2 pixel data present.
    qToLittleEndian<std::int32_t>(30000, big.data() + 18);
    qToLittleEndian<std::int32_t>(30000, big.data() + 22);
    EXPECT_THROW(LoadBitmapFromDIB(big), EInvalidGraphic);
}
