/*
 * Builds and holds an icon from icon-file bytes. The raw bytes are kept so that storing or copying
 * reproduces them exactly, and the first image is decoded into a QImage for drawing. LoadFromBytes
 * checks the 6-byte file header, then ReadFirstIconImage reads the first directory entry. That
 * image is either a PNG, handed to Qt, or an uncompressed bitmap decoded by hand with its AND mask
 * applied. Assign copies both the bytes and the image, and AssignImage encodes a picture with Qt's
 * "ico" writer and then loads the result back, so the bytes and the image always come from the
 * same data. Each change fires OnChange.
 */
#include "controls/Icon.h"

#include "controls/CtlGraph.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {
[[noreturn]] void Invalid() { throw EInvalidGraphic(QStringLiteral("Icon image is not valid")); }

std::uint32_t U32(const uchar* p) { return qFromLittleEndian<std::uint32_t>(p); }
std::uint16_t U16(const uchar* p) { return qFromLittleEndian<std::uint16_t>(p); }

// The first image of an icon file. Bitmap images are read here so that the AND
// mask hides its pixels at every colour depth; compressed (PNG) images carry
// their own transparency.
QImage ReadFirstIconImage(const QByteArray& bytes) {
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 6 + 16) Invalid();
    // The 6-byte file header is followed by the first 16-byte directory entry. Bytes 8 and 12 of
    // that entry hold the image's size and its offset into the file.
    const std::uint32_t resSize = U32(d + 6 + 8);
    const std::uint32_t offset = U32(d + 6 + 12);
    if (offset >= size || resSize == 0) Invalid();
    // A size that runs past the end of the file is cut down to the bytes that are actually there.
    const qint64 avail = std::min<qint64>(resSize, size - offset);
    const uchar* img = d + offset;
    if (avail >= 8 && std::memcmp(img, "\x89PNG", 4) == 0) {
        QImage png = QImage::fromData(QByteArrayView(img, avail), "png");
        if (png.isNull()) Invalid();
        return png.convertToFormat(QImage::Format_ARGB32);
    }
    if (avail < 40) Invalid();
    const std::uint32_t hdr = U32(img);
    const std::int32_t w = static_cast<std::int32_t>(U32(img + 4));
    const std::int32_t h2 = static_cast<std::int32_t>(U32(img + 8));
    const int bits = U16(img + 14);
    const std::uint32_t compression = U32(img + 16);
    const std::uint32_t clrUsed = U32(img + 32);
    if (hdr < 40 || hdr > avail || w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || compression != 0) Invalid();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Invalid();
    // The stored height covers the colour rows and the mask rows. A height of 1 cannot be halved,
    // so it is used as it is.
    const int h = h2 / 2 > 0 ? h2 / 2 : h2;  // the height counts the colour and the mask rows
    // Bitmaps of 8 bits or fewer per pixel carry a palette of clrUsed entries when that is below
    // 2^bits, and 2^bits entries otherwise. Deeper bitmaps have no palette.
    const qint64 entries = bits <= 8 ? (clrUsed > 0 && clrUsed < (1u << bits) ? clrUsed : (1u << bits)) : 0;
    const qint64 palOff = hdr;
    const qint64 xorOff = palOff + entries * 4;
    // Each row is padded to a multiple of 4 bytes. For example, at w=32 and 4 bits per pixel with
    // 16 palette entries: the colour rows start at 40 + 64 = 104 and are ((128 + 31) / 32) * 4 =
    // 16 bytes each. The mask starts at 104 + 16 * 32 = 616, its rows are 4 bytes, and it ends at
    // 744.
    const qint64 xorStride = ((static_cast<qint64>(w) * bits + 31) / 32) * 4;
    const qint64 andOff = xorOff + xorStride * h;
    const qint64 andStride = ((static_cast<qint64>(w) + 31) / 32) * 4;
    if (andOff > avail) Invalid();
    // A file cut short in its mask still shows its colours.
    const bool hasMask = andOff + andStride * h <= avail;
    QList<QRgb> palette;
    for (qint64 i = 0; i < entries; ++i) {
        const uchar* e = img + palOff + i * 4;
        palette.append(qRgb(e[2], e[1], e[0]));
    }
    bool anyAlpha = false;
    // A 32-bit bitmap whose alpha bytes are all zero is drawn opaque. Otherwise every pixel would
    // come out fully transparent.
    if (bits == 32)
        for (int y = 0; y < h && !anyAlpha; ++y)
            for (int x = 0; x < w && !anyAlpha; ++x) anyAlpha = img[xorOff + xorStride * y + x * 4 + 3] != 0;
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) Invalid();
    for (int y = 0; y < h; ++y) {
        // Bitmap rows are stored bottom-up, so output row y reads stored row h-1-y.
        const uchar* row = img + xorOff + xorStride * (h - 1 - y);
        const uchar* mask = img + andOff + andStride * (h - 1 - y);
        auto* t = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = 0;
            switch (bits) {
            case 1: c = palette.value((row[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: c = palette.value(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15); break;
            case 8: c = palette.value(row[x]); break;
            case 24: c = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            default:
                c = anyAlpha ? qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3])
                             : qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                break;
            }
            // A set mask bit makes the pixel fully transparent, whatever its colour depth.
            if (hasMask && ((mask[x / 8] >> (7 - x % 8)) & 1)) c = 0;
            t[x] = c;
        }
    }
    return out;
}
}  // namespace

void TIcon::Changed() {
    if (OnChange) OnChange(this);
}

void TIcon::LoadFromBytes(const QByteArray& bytes) {
    QImage img;
    if (!bytes.isEmpty()) {
        if (bytes.size() < 6 || qFromLittleEndian<std::uint16_t>(bytes.constData()) != 0 ||
            qFromLittleEndian<std::uint16_t>(bytes.constData() + 2) != 1 ||
            qFromLittleEndian<std::uint16_t>(bytes.constData() + 4) == 0)
            Invalid();
        img = ReadFirstIconImage(bytes);
    }
    // Both members are set only after decoding succeeds, so a throw leaves the icon as it was.
    // Empty input clears both.
    bytes_ = bytes;
    image_ = img;
    Changed();
}

void TIcon::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(fileName));
    LoadFromBytes(f.readAll());
}

void TIcon::Assign(const TIcon& source) {
    if (&source == this) return;
    bytes_ = source.bytes_;
    image_ = source.image_;
    Changed();
}

void TIcon::AssignImage(const QImage& image) {
    if (image.isNull()) {
        bytes_.clear();
        image_ = QImage();
        Changed();
        return;
    }
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "ico");
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) Invalid();
    // Loading the encoded bytes back gives the same validation, decoding and change notification
    // as any other source.
    LoadFromBytes(buf.data());
}
