/*
 * Reads, decodes, encodes and writes GIF pictures as Qt images. ReadStream walks the header, the
 * global colour table, the extension blocks and the image descriptors through GifReader, and turns
 * each descriptor into a TGIFFrame whose TGIFItem keeps the raster still encoded. The pixels are
 * produced only when asked for: GetBitmap calls Decode, which runs DecodeLzw into a zeroed one-bit
 * or eight-bit indexed picture. Writing runs the other way. WriteStream encodes every frame that
 * lacks encoded data (Encode, then EncodeLzw), refreshes its graphic-control extension and
 * serialises the header, tables, extensions and frames. TGIFImage owns the frames and a shared
 * TGIFData holding the global table and comment; frames call back into their owner for progress
 * and the logical screen size.
 */
#include "controls/CtlGIF.h"

#include "controls/AniFile.h"
#include "controls/Picture.h"

#include <QApplication>
#include <QPalette>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Messages carried by EInvalidGraphicOperation through Fail. kNoData is raised when there is
// nothing to encode, and kEncodingError when a converted bitmap comes back at a depth that a GIF
// table cannot hold.
const QString kUnknownVersion = QStringLiteral("Unknown GIF version");
const QString kReadError = QStringLiteral("Stream read error");
const QString kWrongColors = QStringLiteral("Wrong number of colors; must be a power of 2");
const QString kNoData = QStringLiteral("No GIF Data to write");
const QString kEncodingError = QStringLiteral("GIF image encoding error");

// Extension labels that WriteStream looks up by TExtension::Kind, so their order has to follow the
// kind enumeration; ReadExtension maps these same four labels back to kinds.
constexpr std::array<std::uint8_t, 4> kLabels{0xF9, 0x01, 0xFF, 0xFE};

// Marked noreturn, so helpers such as BitsOfCount can end with a call to it and need no return
// statement.
[[noreturn]] void Fail(const QString& message) { throw EInvalidGraphicOperation(message); }

// Bits of an accepted colour-table size; fails for any other count.
std::uint8_t BitsOfCount(std::uint32_t count) {
    // Only powers of two from 2 to 256 pass: 16 gives 4, while 24, 1 and 0 all fail.
    for (std::uint8_t b = 1; b <= 8; ++b)
        if (count == (1u << b)) return b;
    Fail(kWrongColors);
}

// The smallest n >= 1 with 2^n >= count.
std::uint8_t BitsFor(std::uint32_t count) {
    // The result is capped at 8: a count of 3 gives 2, 256 gives 8, 300 also gives 8, and 0 or 1
    // give 1.
    std::uint8_t n = 1;
    while (n < 8 && (1u << n) < count) ++n;
    return n;
}

// Each line becomes one data sub-block with its length byte in front, and a zero byte closes the
// sequence. A line longer than 255 bytes is cut at 255, and an empty line is skipped because a
// zero length would end the sequence early.
void AddSubBlocks(QByteArray& out, const QList<QByteArray>& lines) {
    for (const QByteArray& l : lines) {
        const int n = std::min<int>(255, l.size());
        if (n == 0) continue;
        out.append(static_cast<char>(n));
        out.append(l.constData(), n);
    }
    out.append('\0');
}

// Writes at least 2^bits RGB triples and pads the rest with black. For example, Count 5 with bits
// 3 writes 8 entries, the last three zero.
void AddTable(QByteArray& out, const TGIFColorTable& t, std::uint8_t bits) {
    // The table is written whole for its size field, so readers find the next block.
    const std::uint32_t n = std::max<std::uint32_t>(t.Count, 1u << bits);
    for (std::uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) out.append(static_cast<char>(i < t.Count && i < 256 ? t.Colors[i][c] : 0));
}

// GIF stores 16-bit values low byte first.
void Add16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

}  // namespace

// Bounds-checked reading over the copy of the picture's bytes.
class GifReader {
public:
    // Keeps only a reference to the bytes, so the array must outlive the reader; ReadStream's byte
    // array lives through the whole parse.
    explicit GifReader(const QByteArray& b) : b_(b) {}
    bool AtEnd() const { return pos_ >= b_.size(); }
    qsizetype Pos() const { return pos_; }
    qsizetype Size() const { return b_.size(); }
    std::uint8_t Byte() {
        // Past the end this throws kReadError instead of returning a value, so a truncated header
        // fails the load.
        if (AtEnd()) Fail(kReadError);
        return static_cast<std::uint8_t>(b_[pos_++]);
    }
    std::uint16_t Word() {
        // The low byte is read in its own statement so that the two reads happen in a fixed order.
        // Bytes 0x34 0x12 give 0x1234.
        const std::uint8_t lo = Byte();
        return static_cast<std::uint16_t>(lo | (Byte() << 8));
    }
    QByteArray Bytes(qsizetype n) {
        // The remaining length is checked before anything is copied, so a short file fails and
        // never yields a partial table.
        if (b_.size() - pos_ < n) Fail(kReadError);
        QByteArray r = b_.mid(pos_, n);
        pos_ += n;
        return r;
    }
    // The next block byte: zeros skipped, ";" at the end of the data.
    std::uint8_t NextBlock() {
        // Reaching the end of the data is reported as the trailer byte, so the block loop in
        // ReadStream ends quietly on truncated data.
        while (!AtEnd()) {
            const auto c = static_cast<std::uint8_t>(b_[pos_++]);
            if (c != 0) return c;
        }
        return ';';
    }
    // Reads length-prefixed sub-blocks until a zero length. A sub-block that claims more bytes
    // than remain is shortened to what remains, and running out of data ends the list without an
    // error.
    QList<QByteArray> SubBlocks() {
        QList<QByteArray> lines;
        while (!AtEnd()) {
            const auto n = static_cast<std::uint8_t>(b_[pos_++]);
            if (n == 0) break;
            const qsizetype take = std::min<qsizetype>(n, b_.size() - pos_);
            lines.append(b_.mid(pos_, take));
            pos_ += take;
        }
        return lines;
    }
    void ReadTable(TGIFColorTable& t, std::uint8_t bits) {
        // Count is set to 2^bits and 3*Count bytes are required: bits 8 means 768 bytes. Bits
        // never exceed 8 here because callers derive them from three packed bits plus one.
        t.Count = 1u << bits;
        const QByteArray raw = Bytes(static_cast<qsizetype>(t.Count) * 3);
        for (std::uint32_t i = 0; i < t.Count; ++i)
            for (int c = 0; c < 3; ++c) t.Colors[i][c] = static_cast<std::uint8_t>(raw[i * 3 + c]);
    }
    // Encoded data: min code size and whole sub-blocks; false when a sub-block ran
    // past the end of the data.
    bool CopyRaster(QByteArray& out) {
        // The minimum code size byte is read with Byte, so its absence throws. After it, each
        // sub-block's length byte and data are copied, up to and including the zero terminator.
        out.append(static_cast<char>(Byte()));
        while (!AtEnd()) {
            const auto n = static_cast<std::uint8_t>(b_[pos_]);
            // A sub-block longer than what remains is not copied at all, and the position moves to
            // the end so that the block loop stops.
            if (b_.size() - pos_ - 1 < n) {
                pos_ = b_.size();
                return false;
            }
            out.append(b_.constData() + pos_, n + 1);
            pos_ += n + 1;
            if (n == 0) break;
        }
        return true;
    }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

namespace {

// Called after the '!' introducer. An unknown label fails with its value in two hex digits: a
// label of 0x2C shows as 2C.
TExtension ReadExtension(GifReader& r) {
    const std::uint8_t label = r.Byte();
    TExtension e;
    switch (label) {
    case 0xF9: e.Kind = etGraphic; break;
    case 0xFE: e.Kind = etComment; break;
    case 0x01: e.Kind = etPlainText; break;
    case 0xFF: e.Kind = etApplication; break;
    default:
        Fail(QStringLiteral("Unrecognized extension block: %1")
                 .arg(QString::number(label, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
    }
    // The fixed part is sized by FixedSize. For a graphic-control block its 6 bytes also take in
    // the block terminator, which is why only the other kinds read sub-blocks after it.
    const QByteArray fixed = r.Bytes(e.FixedSize());
    std::copy(fixed.begin(), fixed.end(), e.Fixed.begin());
    if (e.Kind != etGraphic) e.Data = r.SubBlocks();
    return e;
}

// LZW decoding straight into the zeroed picture (one bit or one byte per pixel),
// so that no second copy of a frame is ever held; returns false when the data
// were damaged.
bool DecodeLzw(const QByteArray& zip, int bits, bool interlaced, QImage& picture) {
    const int width = picture.width(), height = picture.height();
    const bool mono = picture.format() == QImage::Format_Mono;
    // Empty encoded data counts as failure. A picture with no pixels but with data succeeds
    // without decoding anything.
    if (zip.isEmpty() || width <= 0 || height <= 0) return !zip.isEmpty();
    bool damaged = false;
    // Codes at or below this mask are literal pixel indexes: bits 4 gives 15.
    const int pixelMask = (1 << bits) - 1;
    int size = static_cast<std::uint8_t>(zip[0]);
    // A minimum code size outside 2..9 marks the frame damaged. It is clamped only so that the
    // code width below stays defined while leading clear codes are drained; the picture then stays
    // zeroed.
    const bool badSize = size < 2 || size > 9;
    if (badSize) {
        size = std::clamp(size, 2, 9);
        damaged = true;
    }
    // Code reader over the sub-blocks, least-significant bit first.
    qsizetype blockPos = 1;
    int blockLeft = 0;
    std::uint32_t bitBuf = 0;
    int bitCount = 0;
    bool exhausted = false;
    // Fills bitBuf least-significant bit first, one byte at a time, crossing sub-block boundaries.
    // With bytes 0x8C 0x2D and width 3, the first code is 4 and the next is 1. At most 19 bits are
    // held, which fits 32 bits. It returns -1 and sets exhausted when the data or the sub-blocks
    // run out.
    auto readCode = [&](int bitsWanted) -> int {
        while (bitCount < bitsWanted) {
            if (blockLeft == 0) {
                if (blockPos >= zip.size()) {
                    exhausted = true;
                    return -1;
                }
                blockLeft = static_cast<std::uint8_t>(zip[blockPos++]);
                if (blockLeft == 0) {
                    exhausted = true;
                    return -1;
                }
            }
            if (blockPos >= zip.size()) {
                exhausted = true;
                return -1;
            }
            bitBuf |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(zip[blockPos++])) << bitCount;
            bitCount += 8;
            --blockLeft;
        }
        const int code = static_cast<int>(bitBuf & ((1u << bitsWanted) - 1));
        bitBuf >>= bitsWanted;
        bitCount -= bitsWanted;
        return code;
    };

    int x = 0, row = 0, pass = 0;
    // Interlaced rows come in four passes. For a height of 10: pass 0 gives rows 0 and 8, pass 1
    // gives row 4, pass 2 gives rows 2 and 6, and pass 3 gives rows 1, 3, 5, 7 and 9.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    // The scan line is fetched again only when the row changes.
    uchar* line = height > 0 ? picture.scanLine(0) : nullptr;
    int lineOf = 0;
    auto output = [&](int pixel) {
        // Pixels past the last row are dropped, so surplus codes do no harm.
        if (row >= height) return;
        if (row != lineOf) {
            line = picture.scanLine(row);
            lineOf = row;
        }
        if (mono) {
            // Mono pictures pack eight pixels per byte, most significant bit first, and only odd
            // indexes set a bit because the raster starts zeroed. For x = 10 this is byte 1, mask
            // 0x20.
            if (pixel & 1) line[x >> 3] = static_cast<uchar>(line[x >> 3] | (0x80 >> (x & 7)));
        } else {
            line[x] = static_cast<uchar>(pixel);
        }
        if (++x < width) return;
        x = 0;
        if (!interlaced) {
            ++row;
            return;
        }
        row += kStep[pass];
        // When a pass runs past the bottom, the next pass starts. After the fourth pass the row is
        // pinned at height, which ends the output.
        while (row >= height && pass < 3) {
            ++pass;
            row = kStart[pass];
        }
        if (row >= height) row = height;
    };

    // Size 8 gives a clear code of 256 and an end code of 257, with 258 as the first free code.
    const int clear = 1 << size, end = clear + 1;
    if (badSize) {
        // With a bad size, codes are read only until the first one that is not a clear code, and
        // the frame is reported damaged.
        for (;;) {
            const int c = readCode(size + 1);
            if (c != clear) break;
        }
        return false;
    }
    // The tables hold 4096 entries, the most 12-bit codes can name. The stack needs one slot more,
    // for a chain of 4096 plus its first pixel.
    std::vector<std::uint16_t> prefix(4096, 0), suffix(4096, 0), stack(4097, 0);
    int codeWidth = size + 1, nextFree = clear + 2, oldCode = 0, firstChar = 0;
    bool full = false;
    int code = readCode(codeWidth);
    // Decoding stops at the end code, when the data run out, or once every row has been filled.
    while (code >= 0 && code != end && row < height) {
        // A clear code resets the width and the table. The code after it is a literal, emitted
        // directly, and it seeds oldCode.
        if (code == clear) {
            codeWidth = size + 1;
            nextFree = clear + 2;
            full = false;
            code = readCode(codeWidth);
            if (code < 0 || code == end) break;
            oldCode = code;
            firstChar = code & pixelMask;
            output(firstChar);
        } else {
            int c = code, sp = 0;
            // A code not yet in the table names oldCode's string followed by that string's first
            // pixel. That pixel is pushed first so that it comes out last.
            if (c >= nextFree) {
                stack[sp++] = static_cast<std::uint16_t>(firstChar);
                c = oldCode;
            }
            bool chainTooLong = false;
            // The chain is walked through prefixes, pushing suffixes; the stack reverses them into
            // pixel order.
            while (c > pixelMask) {
                // A chain longer than the table can only come from damaged data that loops, so
                // decoding stops here.
                if (sp >= 4096) {
                    chainTooLong = true;
                    break;
                }
                stack[sp++] = suffix[c];
                c = prefix[c];
            }
            if (chainTooLong) {
                damaged = true;
                break;
            }
            firstChar = c & pixelMask;
            stack[sp++] = static_cast<std::uint16_t>(firstChar);
            while (sp > 0) output(stack[--sp]);
            // The new entry is oldCode's string plus the first pixel just decoded. After entry
            // 511, nextFree reaches 512 and the width goes from 9 to 10. At width 12 the table
            // fills at 4096 and no entries are added until the next clear code.
            if (!full) {
                prefix[nextFree] = static_cast<std::uint16_t>(oldCode);
                suffix[nextFree] = static_cast<std::uint16_t>(firstChar);
                ++nextFree;
                if (nextFree >= (1 << codeWidth)) {
                    if (codeWidth < 12) ++codeWidth;
                    else full = true;
                }
            }
            oldCode = code;
        }
        code = readCode(codeWidth);
    }
    // Running out of data before the last row counts as damage; an end code that comes early does
    // not.
    if (exhausted && row < height) damaged = true;
    return !damaged;
}

// LZW encoding of one index per pixel into the encoded-data form.
QByteArray EncodeLzw(const std::vector<std::uint8_t>& pixels, int bits) {
    // An open-addressed hash table from (prefix code, pixel) to code. It has far more slots than
    // the 4096 codes it can hold, so probing always finds a free slot.
    constexpr int kSlots = 17777;
    struct Entry {
        std::uint16_t prefix = 0xFFFF;
        std::uint16_t pixel = 0;
        std::uint16_t code = 0;
    };
    // One-bit pixels are coded with a minimum size of 2. Other depths use their own bit count: 4
    // or 8 as Encode passes them.
    const int size = bits == 1 ? 2 : bits;
    QByteArray out;
    out.append(static_cast<char>(size));
    QByteArray block;
    std::uint32_t acc = 0;
    int accBits = 0;
    // Appends a code of the given width, least-significant bit first, and flushes whole bytes into
    // a sub-block. A sub-block goes out with its length byte as soon as it reaches 255 bytes.
    auto put = [&](int code, int width) {
        acc |= static_cast<std::uint32_t>(code) << accBits;
        accBits += width;
        while (accBits >= 8) {
            block.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            accBits -= 8;
            if (block.size() == 255) {
                out.append(static_cast<char>(255));
                out.append(block);
                block.clear();
            }
        }
    };
    const int clear = 1 << size, end = clear + 1;
    std::vector<Entry> table(kSlots);
    std::vector<bool> used(kSlots, false);
    int width = size + 1, next = clear + 2;
    auto reset = [&] {
        std::fill(used.begin(), used.end(), false);
        width = size + 1;
        next = clear + 2;
    };
    put(clear, width);
    bool inHand = false;
    int str = 0;
    // hash is a function of the pixels of the current string and its length, len. Matches are
    // confirmed by comparing the prefix code and the pixel, so the hash only decides where probing
    // starts.
    std::uint64_t hash = 0;
    int len = 0;
    for (const std::uint8_t p : pixels) {
        if (!inHand) {
            str = p;
            hash = static_cast<std::uint64_t>(p + 3) * 301 % kSlots;
            len = 1;
            inHand = true;
            continue;
        }
        // The slot for the string extended by p is derived from the string's own hash, so the same
        // pixel run always probes from the same place.
        const std::uint64_t h = hash * static_cast<std::uint64_t>(p + len + 1 + 4) % kSlots;
        std::size_t slot = h;
        bool found = false;
        while (used[slot]) {
            if (table[slot].prefix == str && table[slot].pixel == p) {
                found = true;
                break;
            }
            slot = (slot + 1) % kSlots;
        }
        // A string already in the table keeps growing; only when a string is not found is it
        // emitted.
        if (found) {
            str = table[slot].code;
            hash = h;
            ++len;
            continue;
        }
        put(str, width);
        used[slot] = true;
        table[slot] = Entry{static_cast<std::uint16_t>(str), p, static_cast<std::uint16_t>(next)};
        const int added = next++;
        // The width grows once the code just assigned equals 2^width: at width 9, assigning 512
        // moves to width 10.
        if (added == (1 << width) && width < 12) ++width;
        str = p;
        hash = static_cast<std::uint64_t>(p + 3) * 301 % kSlots;
        len = 1;
        // Once code 4094 has been handed out, the pending single pixel is emitted, followed by a
        // clear code, and both coders start over with a fresh table.
        if (added >= 4094) {
            put(str, width);
            put(clear, width);
            reset();
            inHand = false;
        }
    }
    // What remains is flushed: the last string, the end code, and then zero padding up to a whole
    // byte.
    if (inHand) put(str, width);
    put(end, width);
    if (accBits > 0) put(0, 8 - accBits);
    // The partial sub-block, if any, goes out before the zero terminator.
    if (!block.isEmpty()) {
        out.append(static_cast<char>(block.size()));
        out.append(block);
    }
    out.append('\0');
    return out;
}

}  // namespace

int TGIFColorTable::IndexOf(QRgb c) const {
    // The alpha of c is forced to opaque before comparing, so only the RGB values matter. The
    // first match wins, and -1 means none.
    for (std::uint32_t i = 0; i < Count && i < 256; ++i)
        if (Color(i) == (c | 0xFF000000u)) return static_cast<int>(i);
    return -1;
}

// These are the sizes of the fixed parts. Graphic control is a size byte, four data bytes and its
// terminator; application is a size byte and 11 identifier bytes; plain text is a size byte and 12
// bytes; a comment has no fixed part.
int TExtension::FixedSize() const {
    switch (Kind) {
    case etGraphic: return 6;
    case etPlainText: return 13;
    case etApplication: return 12;
    default: return 0;
    }
}

// ---- frame ---------------------------------------------------------------------------
TGIFFrame::TGIFFrame(TGIFImage* owner) : owner_(owner), item_(std::make_shared<TGIFItem>()) {}

// Before decoding these give the declared size, and afterwards the decoded picture's size.
int TGIFFrame::RasterWidth() const { return picture_.isNull() ? item_->Width : picture_.width(); }
int TGIFFrame::RasterHeight() const { return picture_.isNull() ? item_->Height : picture_.height(); }

const QImage& TGIFFrame::GetBitmap() {
    // Decoding happens only while no picture is held and encoded data exist.
    if (picture_.isNull() && item_->ZipData && !item_->ZipData->isEmpty()) Decode();
    return picture_;
}

// Returns the lines of the last comment extension, adding an empty one when there is none.
// UpdateExtensions later drops comments left empty, so asking for one without filling it writes
// nothing.
QList<QByteArray>& TGIFFrame::Comment() {
    for (auto it = extensions_.rbegin(); it != extensions_.rend(); ++it)
        if (it->Kind == etComment) return it->Data;
    TExtension e;
    e.Kind = etComment;
    extensions_.push_back(e);
    return extensions_.back().Data;
}

namespace {

// Cleanup passed to QImage, so the buffer from calloc is released with the last copy of the image.
void FreeRaster(void* data) { std::free(data); }

// A zeroed picture of one bit or one byte per pixel. The memory comes zeroed from
// the system, so a frame that claims a huge size costs only what its data fill;
// a size that cannot be had at all fails.
QImage ZeroedRaster(int width, int height, QImage::Format format) {
    const int depth = format == QImage::Format_Mono ? 1 : 8;
    // Rows are rounded up to 32-bit boundaries: width 10 gives 4 bytes per row at one bit and 12
    // bytes at eight bits.
    const qint64 stride = ((static_cast<qint64>(width) * depth + 31) / 32) * 4;
    const qint64 bytes = stride * height;
    void* data = bytes > 0 ? std::calloc(static_cast<std::size_t>(bytes), 1) : nullptr;
    if (!data)
        Fail(QStringLiteral("Memória insuficiente para a imagem GIF de %1 x %2 pontos.").arg(width).arg(height));
    // QImage wraps the buffer in place, so the zeroed memory becomes the raster that DecodeLzw
    // fills.
    QImage img(static_cast<uchar*>(data), width, height, static_cast<qsizetype>(stride), format, FreeRaster, data);
    if (img.isNull()) {
        std::free(data);
        Fail(QStringLiteral("Memória insuficiente para a imagem GIF de %1 x %2 pontos.").arg(width).arg(height));
    }
    return img;
}

}  // namespace

namespace {

// A frame of more pixels than the image library allows for one picture: a
// few bytes of a file may declare one, and nothing may be allocated for it.
// Larger than its logical screen is no fault: only the library's own limit counts.
bool BeyondAllocationLimit(const TGIFItem& it) {
    // QImageReader's limit is in megabytes and is compared here against the pixel count. A limit
    // of 256 allows 268435456 pixels, so 20000 x 20000 is beyond it. A limit of zero turns the
    // check off.
    const int limitMb = QImageReader::allocationLimit();
    return limitMb > 0 && static_cast<qint64>(it.Width) * it.Height > static_cast<qint64>(limitMb) * 1024 * 1024;
}

}  // namespace

// The same bit-depth test that Decode makes, without decoding, so that ReadStream can reject the
// first frame at load time.
void TGIFFrame::CheckDecodable() const {
    const int bits = item_->BitsPerPixel;
    if (item_->ZipData && !item_->ZipData->isEmpty() && (bits < 1 || bits > 8)) Fail(kWrongColors);
}

void TGIFFrame::Decode() {
    const TGIFItem& it = *item_;
    const int bits = it.BitsPerPixel;
    if (bits < 1 || bits > 8) Fail(kWrongColors);
    if (BeyondAllocationLimit(it)) {
        damaged_ = true;
        return;
    }
    // One bit per pixel gives a mono picture; 2 to 8 bits give an 8-bit indexed one. The table has
    // 2^bitCount entries with missing colours in grey: at bits 3, entries 8..15 are grey.
    const int bitCount = bits == 1 ? 1 : bits <= 4 ? 4 : 8;
    if (owner_) owner_->Progress(psStarting, 0);
    QList<QRgb> table(1 << bitCount, qRgb(128, 128, 128));
    for (std::uint32_t i = 0; i < it.ColorMap.Count && i < static_cast<std::uint32_t>(table.size()); ++i)
        table[static_cast<int>(i)] = it.ColorMap.Color(i);
    const QImage::Format format = bitCount == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    // A frame without pixels (a width or height of 0 on a screen of 0) still gives a
    // picture: one pixel of index 0.
    const bool empty = it.Width <= 0 || it.Height <= 0;
    QImage img = ZeroedRaster(empty ? 1 : it.Width, empty ? 1 : it.Height, format);
    img.setColorTable(table);
    // A damaged frame still keeps whatever pixels were decoded before the failure.
    if (!empty && !DecodeLzw(*it.ZipData, bits, interlaced_, img)) damaged_ = true;
    picture_ = std::move(img);
    if (owner_) owner_->Progress(psEnding, 100);
}

void TGIFFrame::Encode() {
    if (picture_.isNull() || picture_.width() == 0 || picture_.height() == 0) Fail(kNoData);
    if (owner_) owner_->Progress(psStarting, 0);
    QByteArray dib;
    const TPixelFormat pf = BitmapPixelFormat(picture_);
    // Pictures that are already 1, 4 or 8 bits are packed as they are. Others are reduced to an
    // 8-bit palette, either in grey or with the transparent colour given its own entry.
    if (pf == pf1bit || pf == pf4bit || pf == pf8bit) {
        dib = PackBitmapAsDIB(picture_);
    } else {
        // The transparent colour keeps an entry of its own, or the frame
        // would lose its transparency in a picture of many colours.
        dib = grayscale_ ? ConvertBitmapToStream(picture_, pf8bit, mmGrayscale)
                         : ConvertBitmapToStream(picture_, pf8bit, DefaultMappingMethod, transparent_);
    }
    const auto* d = reinterpret_cast<const uchar*>(dib.constData());
    // The bit depth is read from the DIB header at offset 28; only 1, 4 and 8 can become a GIF
    // table.
    const int bitCount = qFromLittleEndian<std::uint16_t>(d + 28);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) Fail(kEncodingError);
    const QImage indexed = LoadBitmapFromDIB(dib);
    auto item = std::make_shared<TGIFItem>();
    // The table gets 2^bitCount entries taken from the indexed picture, in grey where it has
    // fewer.
    item->ColorMap.Count = 1u << bitCount;
    const auto table = indexed.convertToFormat(QImage::Format_Indexed8).colorTable();
    for (std::uint32_t i = 0; i < item->ColorMap.Count; ++i) {
        const QRgb c = i < static_cast<std::uint32_t>(table.size()) ? table[static_cast<int>(i)] : qRgb(128, 128, 128);
        item->ColorMap.Colors[i] = {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                    static_cast<std::uint8_t>(qBlue(c))};
    }
    // A count of 16 gives 4 bits per pixel.
    item->BitsPerPixel = BitsFor(item->ColorMap.Count);
    // Encoded frames are always written non-interlaced.
    interlaced_ = false;
    const QImage idx8 = indexed.convertToFormat(QImage::Format_Indexed8);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(idx8.width()) * idx8.height());
    for (int y = 0; y < idx8.height(); ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * idx8.width(), idx8.constScanLine(y), static_cast<std::size_t>(idx8.width()));
        if (owner_) owner_->Progress(psRunning, (y + 1) * 100 / idx8.height());
    }
    item->ZipData = EncodeLzw(pixels, bitCount);
    item->Width = idx8.width();
    item->Height = idx8.height();
    // The first frame encoded while the image has no global table supplies that table. Every later
    // frame carries a local table.
    if (owner_ && owner_->data_->ColorMap.Count == 0) {
        owner_->data_->ColorMap = item->ColorMap;
        owner_->data_->BitsPerPixel = item->BitsPerPixel;
        localTable_ = false;
    } else {
        localTable_ = true;
    }
    item_ = item;
    if (owner_) {
        // The screen grows to cover the frame at its origin, stored as 16-bit values.
        owner_->screenWidth_ = static_cast<std::uint16_t>(std::max<int>(owner_->screenWidth_, origin_.x() + item->Width));
        owner_->screenHeight_ = static_cast<std::uint16_t>(std::max<int>(owner_->screenHeight_, origin_.y() + item->Height));
        owner_->Progress(psEnding, 100);
    }
}

// Uses the last graphic-control extension, and creates one, with its block size of 4, only when a
// delay, transparency or disposal needs it.
void TGIFFrame::UpdateExtensions() {
    int gc = -1;
    for (int i = 0; i < static_cast<int>(extensions_.size()); ++i)
        if (extensions_[i].Kind == etGraphic) gc = i;
    if (gc < 0 && (delay_ > 0 || transparent_ || disposal_ != 0)) {
        TExtension e;
        e.Kind = etGraphic;
        e.Fixed[0] = 4;
        extensions_.push_back(e);
        gc = static_cast<int>(extensions_.size()) - 1;
    }
    if (gc >= 0) {
        auto& f = extensions_[gc].Fixed;
        // The delay is kept in milliseconds and written in hundredths: 250 ms is stored as 25 in
        // bytes 2 and 3, low byte first.
        const std::uint16_t hundredths = static_cast<std::uint16_t>(delay_ / 10);
        f[2] = static_cast<std::uint8_t>(hundredths & 0xFF);
        f[3] = static_cast<std::uint8_t>(hundredths >> 8);
        // The transparent colour is looked up in the frame's own table. If it is not there, the
        // transparency bit is cleared.
        const int ti = transparent_ ? item_->ColorMap.IndexOf(*transparent_) : -1;
        std::uint8_t flags = f[1];
        if (ti >= 0) {
            f[4] = static_cast<std::uint8_t>(ti);
            flags |= 1;
        } else {
            flags &= static_cast<std::uint8_t>(~1u);
        }
        // Disposal goes into bits 2-4 and the other flag bits are kept: disposal 2 sets 0x08.
        flags = static_cast<std::uint8_t>((flags & 0xE3) | ((disposal_ & 7) << 2));
        f[1] = flags;
    }
    // Comments with no lines are removed so that they are not written as empty blocks.
    extensions_.erase(std::remove_if(extensions_.begin(), extensions_.end(),
                                     [](const TExtension& e) { return e.Kind == etComment && e.Data.isEmpty(); }),
                      extensions_.end());
}

void TGIFFrame::Assign(const TGIFFrame& source) {
    if (&source == this) return;
    // The encoded data are shared through the shared pointer, not copied.
    item_ = source.item_;
    // A frame from another image keeps its table as a local one, since this image's global table
    // may differ.
    localTable_ = source.owner_ == owner_ ? source.localTable_ : true;
    origin_ = source.origin_;
    interlaced_ = source.interlaced_;
    damaged_ = source.damaged_;
    grayscale_ = source.grayscale_;
    transparent_ = source.transparent_;
    delay_ = source.delay_;
    disposal_ = source.disposal_;
    if (!source.picture_.isNull()) picture_ = source.picture_;
    // Only the source's last comment extension is carried over, and only when it has lines; they
    // are appended to this frame's last comment.
    for (auto it = source.extensions_.rbegin(); it != source.extensions_.rend(); ++it)
        if (it->Kind == etComment) {
            if (!it->Data.isEmpty()) Comment().append(it->Data);
            break;
        }
    if (owner_) owner_->RecomputeScreen();
}

void TGIFFrame::Assign(const TGIFImage& source) {
    if (source.frames_.empty()) return;
    // The source's current frame is used, clamped to the last frame; an index of -1 means the
    // first.
    const int i = source.frameIndex_ < 0 ? 0 : std::min<int>(source.frameIndex_, source.FrameCount() - 1);
    Assign(*source.frames_[static_cast<std::size_t>(i)]);
}

void TGIFFrame::Assign(const QImage& source) {
    // A fresh item with no encoded data, so WriteStream will encode this picture.
    item_ = std::make_shared<TGIFItem>();
    if (source.isNull() || source.width() == 0 || source.height() == 0) {
        picture_ = QImage();
    } else {
        picture_ = source;
        if (source.hasAlphaChannel()) {
            // Transparent pixels become the first colour no opaque pixel uses.
            const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
            // One flag per 24-bit RGB value records which colours opaque pixels use. Pixels with
            // alpha below 128 count as transparent.
            std::vector<bool> used(1u << 24, false);
            bool any = false;
            for (int y = 0; y < argb.height(); ++y) {
                const auto* s = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                for (int x = 0; x < argb.width(); ++x) {
                    if (qAlpha(s[x]) < 128) any = true;
                    else used[s[x] & 0xFFFFFFu] = true;
                }
            }
            if (any) {
                // Magenta when the picture does not use it, else the first free colour.
                std::uint32_t key = 0xFF00FFu;
                if (used[key]) {
                    key = 0;
                    while (key < used.size() && used[key]) ++key;
                    if (key == used.size()) key = 0xFF00FFu;  // every colour in use: cannot happen below 2^24 pixels
                }
                QImage opaque(argb.size(), QImage::Format_RGB32);
                for (int y = 0; y < argb.height(); ++y) {
                    const auto* s = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                    auto* t = reinterpret_cast<QRgb*>(opaque.scanLine(y));
                    for (int x = 0; x < argb.width(); ++x)
                        t[x] = qAlpha(s[x]) < 128 ? (0xFF000000u | key) : (s[x] | 0xFF000000u);
                }
                picture_ = opaque;
                transparent_ = 0xFF000000u | key;
            }
        }
    }
    if (owner_) owner_->RecomputeScreen();
}

void TGIFFrame::AssignTo(QImage& dest) { dest = GetBitmap(); }

// Keyed transparency applies only when the frame has a key and the image's transparency flag is
// on. Matching pixels are cleared in a converted copy made on every draw.
void TGIFFrame::Draw(QPainter& canvas, const QRect& rect) {
    const QImage& pic = GetBitmap();
    if (pic.isNull()) return;
    if (transparent_ && owner_ && owner_->GetTransparent()) {
        QImage m = pic.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = *transparent_ | 0xFF000000u;
        for (int y = 0; y < m.height(); ++y) {
            auto* s = reinterpret_cast<QRgb*>(m.scanLine(y));
            for (int x = 0; x < m.width(); ++x)
                if ((s[x] | 0xFF000000u) == key) s[x] = 0;
        }
        canvas.drawImage(rect, m);
    } else {
        canvas.drawImage(rect, pic);
    }
}

// ---- image ---------------------------------------------------------------------------
TGIFImage::TGIFImage() { NewImage(); }
TGIFImage::~TGIFImage() = default;

void TGIFImage::NewImage() {
    // A new TGIFData is created, so an image that shared the old one through Assign keeps its own.
    data_ = std::make_shared<TGIFData>();
    frames_.clear();
    frameIndex_ = -1;
    background_.reset();
    repeatCount_ = 1;
    looping_ = false;
    version_ = 0;
    screenWidth_ = screenHeight_ = 0;
}

void TGIFImage::Changed() {
    if (OnChange) OnChange();
}

void TGIFImage::Progress(TProgressStage stage, int percent, const QString& message) {
    if (OnProgress) OnProgress(stage, percent, message);
}

// The screen is the union of all frames at their origins, clamped to 16 bits: a frame at x 60000
// with width 10000 gives 65535.
void TGIFImage::RecomputeScreen() {
    int w = 0, h = 0;
    for (const auto& f : frames_) {
        w = std::max(w, f->origin_.x() + f->RasterWidth());
        h = std::max(h, f->origin_.y() + f->RasterHeight());
    }
    screenWidth_ = static_cast<std::uint16_t>(std::clamp(w, 0, 65535));
    screenHeight_ = static_cast<std::uint16_t>(std::clamp(h, 0, 65535));
}

QString TGIFImage::VersionText() const {
    // 1 gives "87a", 2 gives "89a", and 0 gives an empty string.
    return version_ == 1 ? QStringLiteral("87a") : version_ == 2 ? QStringLiteral("89a") : QString();
}

void TGIFImage::Assign(const TGIFImage& source) {
    if (&source == this) return;
    // The global data are shared with the source, not copied.
    data_ = source.data_;
    version_ = source.version_;
    background_ = source.background_;
    repeatCount_ = source.repeatCount_;
    looping_ = source.looping_;
    frames_.clear();
    for (const auto& sf : source.frames_) {
        auto f = std::make_unique<TGIFFrame>(this);
        f->Assign(*sf);
        // Restored after the frame's Assign, which marks a frame from another owner as having a
        // local table.
        f->localTable_ = sf->localTable_;
        frames_.push_back(std::move(f));
    }
    // The source's screen replaces the one the frame assigns recomputed.
    screenWidth_ = source.screenWidth_;
    screenHeight_ = source.screenHeight_;
    frameIndex_ = source.frameIndex_;
    Changed();
}

void TGIFImage::Assign(const TGIFFrame& source) {
    const TGIFFrame* src = &source;
    // The global data are taken before NewImage drops this image's own, and the shared pointer
    // keeps them alive.
    std::shared_ptr<TGIFData> srcData = source.owner_ ? source.owner_->data_ : nullptr;
    // The source may belong to this image: keep it alive across the reset.
    std::unique_ptr<TGIFFrame> keep;
    for (auto& f : frames_)
        if (f.get() == src) keep = std::move(f);
    NewImage();
    if (srcData) {
        data_->AspectRatio = srcData->AspectRatio;
        data_->BitsPerPixel = srcData->BitsPerPixel;
        data_->ColorResBits = srcData->ColorResBits;
        data_->ColorMap = srcData->ColorMap;
    }
    auto f = std::make_unique<TGIFFrame>(this);
    frames_.push_back(std::move(f));
    frameIndex_ = 0;
    frames_[0]->Assign(*src);
    if (version_ == 0) version_ = 1;
    Changed();
}

void TGIFImage::Assign(const QImage& bitmap) {
    NewImage();
    if (!bitmap.isNull()) AddFrame(bitmap);
    Changed();
}

void TGIFImage::Assign(const TAnimatedCursorImage& cursor) {
    NewImage();
    // The background is taken from the application palette's base colour.
    background_ = QApplication::palette().color(QPalette::Base).rgb();
    for (int i = 0; i < cursor.IconCount(); ++i) {
        const TIconFrame& f = cursor.Frame(i);
        const int n = AddFrame(f.Icon() ? f.Icon()->Image() : QImage());
        // The jiffy rate is converted with *100/6, so a rate of 6 becomes a delay of 100, capped
        // at 65535.
        Frame(n).SetDelay(static_cast<std::uint16_t>(std::min<std::uint64_t>(65535, f.JiffRate() * 100ull / 6)));
    }
    Changed();
}

void TGIFImage::Clear() {
    NewImage();
    Changed();
}

void TGIFImage::AssignTo(TGIFImage& dest) const { dest.Assign(*this); }

void TGIFImage::AssignTo(QImage& dest) {
    if (GetEmpty()) {
        dest = QImage();
    } else if (frameIndex_ < 0) {
        // With no current frame, GetBitmap falls back to the first frame.
        dest = GetBitmap();
    } else {
        Frame(std::min(frameIndex_, FrameCount() - 1)).AssignTo(dest);
    }
}

void TGIFImage::Draw(QPainter& canvas, const QRect& rect) {
    if (frameIndex_ < 0 || frameIndex_ >= FrameCount()) return;
    Frame(frameIndex_).Draw(canvas, rect);
}

bool TGIFImage::GetEmpty() const {
    if (frames_.empty()) return true;
    // Emptiness is judged on the current frame, clamped into range: it has neither a picture nor
    // encoded data.
    const auto& f = *frames_[static_cast<std::size_t>(std::clamp(frameIndex_, 0, FrameCount() - 1))];
    return f.picture_.isNull() && (!f.item_->ZipData || f.item_->ZipData->isEmpty());
}

int TGIFImage::GetWidth() {
    if (GetEmpty() || frameIndex_ < 0 || frameIndex_ >= FrameCount()) return 0;
    return Frame(frameIndex_).GetBitmap().width();
}

int TGIFImage::GetHeight() {
    if (GetEmpty() || frameIndex_ < 0 || frameIndex_ >= FrameCount()) return 0;
    return Frame(frameIndex_).GetBitmap().height();
}

QList<QRgb> TGIFImage::GetPalette() {
    if (frames_.empty()) return {};
    return GetBitmap().colorTable();
}

bool TGIFImage::GetTransparent() const {
    // Transparency needs the image's flag and at least one frame with a key colour.
    if (!transparentFlag_) return false;
    return std::any_of(frames_.begin(), frames_.end(), [](const auto& f) { return f->transparent_.has_value(); });
}

void TGIFImage::SetWidth(int) { Fail(QStringLiteral("Cannot change the Size of a GIF image")); }
void TGIFImage::SetHeight(int) { Fail(QStringLiteral("Cannot change the Size of a GIF image")); }

// The added frame becomes the current one. A second frame lifts the version to 89a.
int TGIFImage::AddFrame(const QImage& graphic) {
    frames_.push_back(std::make_unique<TGIFFrame>(this));
    frameIndex_ = FrameCount() - 1;
    frames_.back()->Assign(graphic);
    if (version_ == 0) version_ = 1;
    if (frames_.size() > 1) version_ = 2;
    return frameIndex_;
}

const QImage& TGIFImage::GetBitmap() {
    // With no frames an empty one is created, so that the returned reference always refers to a
    // live image.
    if (frames_.empty()) {
        frameIndex_ = 0;
        frames_.push_back(std::make_unique<TGIFFrame>(this));
    }
    if (frameIndex_ >= 0 && frameIndex_ < FrameCount()) return Frame(frameIndex_).GetBitmap();
    return Frame(0).GetBitmap();
}

// The whole device is read before parsing, and the first frame is checked for decodability.
void TGIFImage::LoadFromStream(QIODevice& stream) { ReadStream(stream.readAll(), true); }

void TGIFImage::SaveToStream(QIODevice& stream) {
    const QByteArray b = WriteStream(false);
    if (stream.write(b) != b.size()) throw EInvalidGraphicOperation(QStringLiteral("Stream write error"));
}

void TGIFImage::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(fileName));
    LoadFromStream(f);
}

void TGIFImage::SaveToFile(const QString& fileName) {
    const QByteArray b = WriteStream(false);
    // Written beside the target first, so a failure never leaves half a picture.
    const QString tmp = fileName + QStringLiteral(".tmp");
    QFile f(tmp);
    // A failed open, a short write or a failed flush removes the temporary file, and the target is
    // left untouched.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(b) != b.size() || !f.flush()) {
        f.remove();
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    }
    f.close();
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(fileName);
    if (!QFile::rename(tmp, fileName)) {
        QFile::remove(tmp);
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    }
}

void TGIFImage::ReadData(QIODevice& stream) {
    // The record is a 4-byte little-endian length followed by that many bytes, the form WriteData
    // produces.
    const QByteArray len = stream.read(4);
    if (len.size() != 4) Fail(kReadError);
    const std::uint32_t n = qFromLittleEndian<std::uint32_t>(len.constData());
    QByteArray b;
    try {
        b = ReadDeclared(stream, n);
    } catch (const EReadError&) {
        Fail(kReadError);
    }
    ReadStream(b, true);
}

void TGIFImage::WriteData(QIODevice& stream) {
    const QByteArray b = WriteStream(true);
    if (stream.write(b) != b.size()) throw EInvalidGraphicOperation(QStringLiteral("Stream write error"));
}

void TGIFImage::LoadFromClipboardFormat(const QMimeData& data) {
    // The clipboard payload has the same length-prefixed form. A declared length larger than the
    // payload fails before any parsing.
    if (data.hasFormat(ClipboardFormat())) {
        const QByteArray b = data.data(ClipboardFormat());
        if (b.size() < 4) Fail(kReadError);
        const std::uint32_t n = qFromLittleEndian<std::uint32_t>(b.constData());
        if (n > static_cast<std::uint32_t>(b.size() - 4)) Fail(kReadError);
        ReadStream(b.mid(4, n), false);
        if (!frames_.empty()) {
            frameIndex_ = 0;
            // The clipboard's plain image, when present, becomes frame 0's picture, so that frame
            // need not be decoded.
            if (data.hasImage()) frames_[0]->picture_ = qvariant_cast<QImage>(data.imageData());
        }
    } else {
        Assign(data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage());
    }
}

void TGIFImage::SaveToClipboardFormat(QMimeData& data) {
    if (frames_.empty()) return;
    data.setImageData(Frame(0).GetBitmap());
    // The GIF data are offered only when every frame already has encoded data, so copying to the
    // clipboard never runs the encoder.
    const bool allEncoded = std::all_of(frames_.begin(), frames_.end(), [](const auto& f) {
        return f->item_->ZipData && !f->item_->ZipData->isEmpty();
    });
    if (allEncoded) data.setData(ClipboardFormat(), WriteStream(true));
}

void TGIFImage::ReadFrame(GifReader& r, TGIFFrame& frame) {
    auto item = std::make_shared<TGIFItem>();
    const std::uint16_t left = r.Word(), top = r.Word();
    int w = r.Word(), h = r.Word();
    item->PackedFields = r.Byte();
    // The frame starts from the global table's depth. BitsOfCount fails for a global table whose
    // size is not a power of two.
    if (data_->ColorMap.Count > 0) item->BitsPerPixel = BitsOfCount(data_->ColorMap.Count);
    // Bit 0x80 of the descriptor announces a local table of 2^((packed & 7) + 1) colours, and 0x40
    // marks interlacing.
    if (item->PackedFields & 0x80) {
        item->BitsPerPixel = static_cast<std::uint8_t>((item->PackedFields & 7) + 1);
        r.ReadTable(item->ColorMap, item->BitsPerPixel);
        frame.localTable_ = true;
    }
    frame.interlaced_ = (item->PackedFields & 0x40) != 0;
    QByteArray zip;
    if (!r.CopyRaster(zip)) frame.damaged_ = true;
    item->ZipData = zip;
    // A width or height of 0 takes the logical screen's.
    item->Width = w == 0 ? screenWidth_ : w;
    item->Height = h == 0 ? screenHeight_ : h;
    frame.origin_ = QPoint(left, top);
    if (BeyondAllocationLimit(*item)) frame.damaged_ = true;
    // A frame without a local table gets its own copy of the global table.
    if (!frame.localTable_) item->ColorMap = data_->ColorMap;
    frame.item_ = item;
    // The graphic-control blocks read before the frame are applied in order. A transparent index
    // outside the table is ignored, and a later block without the flag clears the key. The largest
    // delay wins: 300 hundredths becomes 3000 ms.
    for (const TExtension& e : frame.extensions_) {
        if (e.Kind != etGraphic) continue;
        const std::uint8_t flags = e.Fixed[1];
        if (flags & 1) {
            if (e.Fixed[4] < item->ColorMap.Count) frame.transparent_ = item->ColorMap.Color(e.Fixed[4]);
        } else {
            frame.transparent_.reset();
        }
        const int delay = (e.Fixed[2] | (e.Fixed[3] << 8)) * 10;
        frame.delay_ = static_cast<std::uint16_t>(std::min(65535, std::max<int>(frame.delay_, delay)));
        frame.disposal_ = static_cast<std::uint8_t>((flags >> 2) & 7);
    }
}

void TGIFImage::ReadStream(const QByteArray& bytes, bool decodeFirst) {
    NewImage();
    // Empty input yields an empty image, not an error.
    if (bytes.isEmpty()) {
        Changed();
        return;
    }
    GifReader r(bytes);
    const QByteArray sig = r.Bytes(3);
    // The signature is compared without regard to case, and only versions 87a and 89a are
    // accepted.
    if (sig.toUpper() != "GIF") Fail(kUnknownVersion);
    const QByteArray ver = r.Bytes(3).toLower();
    if (ver == "87a") version_ = 1;
    else if (ver == "89a") version_ = 2;
    else Fail(kUnknownVersion);
    screenWidth_ = r.Word();
    screenHeight_ = r.Word();
    const std::uint8_t packed = r.Byte();
    const std::uint8_t bgIndex = r.Byte();
    data_->AspectRatio = r.Byte();
    // Bit 0x80 announces a global table, bits 4-6 give the colour resolution and bits 0-2 the
    // table size. 0xF7 means a table of 256 colours and a resolution of 8.
    data_->ColorResBits = static_cast<std::uint8_t>(((packed >> 4) & 7) + 1);
    data_->BitsPerPixel = static_cast<std::uint8_t>((packed & 7) + 1);
    if (packed & 0x80) {
        r.ReadTable(data_->ColorMap, data_->BitsPerPixel);
        if (bgIndex < data_->ColorMap.Count) background_ = data_->ColorMap.Color(bgIndex);
    }
    std::uint8_t b = r.NextBlock();
    std::vector<TExtension> pending;
    while (b != 0 && b != ';') {
        while (b == '!') {
            // Graphic-control and comment blocks wait for the next frame. A plain-text block
            // discards what is waiting, and its text is not kept.
            TExtension e = ReadExtension(r);
            if (e.Kind == etGraphic || e.Kind == etComment) {
                pending.push_back(std::move(e));
            } else if (e.Kind == etPlainText) {
                pending.clear();
            } else if (std::memcmp(e.Fixed.data() + 1, "NETSCAPE2.0", 11) == 0 ||
                       std::memcmp(e.Fixed.data() + 1, "ANIMEXTS1.0", 11) == 0) {
                if (!e.Data.isEmpty() && e.Data[0].size() >= 3 && e.Data[0][0] == 1) {
                    looping_ = true;
                    const int n = static_cast<std::uint8_t>(e.Data[0][1]) | (static_cast<std::uint8_t>(e.Data[0][2]) << 8);
                    repeatCount_ = static_cast<std::uint16_t>(std::min(n, 30000));
                }
            }
            b = r.NextBlock();
        }
        if (b == ',') {
            auto frame = std::make_unique<TGIFFrame>(this);
            // The result is unused; the call only fails when the global table size is not a power
            // of two.
            if (data_->ColorMap.Count > 0) BitsOfCount(data_->ColorMap.Count);
            frame->extensions_ = std::move(pending);
            pending.clear();
            ReadFrame(r, *frame);
            frames_.push_back(std::move(frame));
            b = r.NextBlock();
            // Any other byte after a frame ends the parse without an error.
            if (b != '!' && b != ',' && b != ';') break;
        } else if (data_->Comment.isEmpty() && !pending.empty()) {
            for (const TExtension& e : pending) {
                if (e.Kind != etComment) continue;
                // Several comments are joined with a blank line between them.
                if (!data_->Comment.isEmpty()) data_->Comment.append(QByteArray("\r\n\r\n"));
                data_->Comment.append(e.Data);
            }
            pending.clear();
        } else if (b != 0 && b != ';') {
            Fail(kReadError);
        }
    }
    if (!frames_.empty()) {
        frameIndex_ = 0;
        // The pixels wait until the picture is asked for; what would make
        // decoding fail is found now.
        if (decodeFirst) {
            try {
                frames_[0]->CheckDecodable();
            } catch (...) {
                frames_.erase(frames_.begin());
                frameIndex_ = frames_.empty() ? -1 : 0;
                throw;
            }
        }
    }
    Changed();
}

QByteArray TGIFImage::WriteStream(bool withLength) {
    if (frames_.empty()) Fail(kNoData);
    for (auto& f : frames_) {
        // Frames without encoded data are encoded here. Any extension, or a global comment,
        // requires the 89a version.
        if (!f->item_->ZipData || f->item_->ZipData->isEmpty()) f->Encode();
        f->UpdateExtensions();
        if (!f->extensions_.empty()) version_ = 2;
    }
    if (!data_->Comment.isEmpty()) version_ = 2;
    if (version_ == 0) version_ = 1;
    QByteArray out("GIF");
    out.append(VersionText().toLatin1());
    RecomputeScreen();
    Add16(out, screenWidth_);
    Add16(out, screenHeight_);
    const TGIFColorTable& g = data_->ColorMap;
    // The size field is at least what the count needs: Count 16 with 8 bits per pixel writes 256
    // entries, with the extra entries black.
    std::uint8_t gbits = g.Count > 0 ? std::max<std::uint8_t>(data_->BitsPerPixel, BitsFor(g.Count)) : 0;
    gbits = std::clamp<std::uint8_t>(gbits, 1, 8);
    std::uint8_t packed = 0;
    // With a global table the byte is 0x80, plus the colour resolution from the count, plus gbits
    // - 1: a table of 256 gives 0xF7.
    if (g.Count > 0) packed = static_cast<std::uint8_t>(0x80 | ((BitsFor(g.Count) - 1) << 4) | (gbits - 1));
    out.append(static_cast<char>(packed));
    // The background is written as the index of its colour in the global table, or 0 when it is
    // not there.
    const int bg = background_ ? g.IndexOf(*background_) : -1;
    out.append(static_cast<char>(bg < 0 ? 0 : bg));
    out.append(static_cast<char>(data_->AspectRatio));
    if (g.Count > 0) AddTable(out, g, gbits);
    // A loop block is written only for two or more frames. It holds the application identifier and
    // a sub-block of three bytes: 1, then the repeat count low byte first, then a terminator.
    if (looping_ && frames_.size() >= 2) {
        out.append("!\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        Add16(out, repeatCount_);
        out.append('\0');
    }
    for (auto& f : frames_) {
        for (const TExtension& e : f->extensions_) {
            out.append('!');
            out.append(static_cast<char>(kLabels[e.Kind]));
            // The fixed part is written as stored; for graphic control this includes the block
            // terminator.
            out.append(reinterpret_cast<const char*>(e.Fixed.data()), e.FixedSize());
            if (e.Kind != etGraphic) AddSubBlocks(out, e.Data);
        }
        const TGIFItem& it = *f->item_;
        out.append(',');
        Add16(out, static_cast<std::uint16_t>(f->origin_.x()));
        Add16(out, static_cast<std::uint16_t>(f->origin_.y()));
        Add16(out, static_cast<std::uint16_t>(it.Width));
        Add16(out, static_cast<std::uint16_t>(it.Height));
        std::uint8_t p = 0;
        std::uint8_t lbits = 0;
        if (f->localTable_) {
            // A local table of Count entries takes the smallest size field that holds them.
            lbits = BitsFor(it.ColorMap.Count);
            p = static_cast<std::uint8_t>(0x80 | (lbits - 1));
        }
        if (f->interlaced_) p |= 0x40;
        out.append(static_cast<char>(p));
        if (f->localTable_) AddTable(out, it.ColorMap, lbits);
        // The encoded data already hold the minimum code size and the zero terminator.
        out.append(*it.ZipData);
    }
    if (!data_->Comment.isEmpty()) {
        out.append("!\xFE", 2);
        AddSubBlocks(out, data_->Comment);
    }
    out.append(';');
    // The 4-byte length prefix is the form that ReadData and the clipboard format expect.
    if (!withLength) return out;
    QByteArray withLen(4, '\0');
    qToLittleEndian(static_cast<std::uint32_t>(out.size()), withLen.data());
    return withLen + out;
}

// Registers the clipboard format and both loaders with TPicture. Each loader returns the first
// frame decoded, or a null image when there are no frames.
unsigned RegisterGIFImage() {
    const unsigned format = RegisterClipboardFormat(TGIFImage::ClipboardFormat());
    TPicture::RegisterFileFormat(QStringLiteral("gif"), QStringLiteral("CompuServe GIF Image"), QStringLiteral("TGIFImage"),
                                 [](const QByteArray& bytes) {
                                     TGIFImage gif;
                                     gif.ReadStream(bytes, true);
                                     return gif.FrameCount() > 0 ? gif.GetBitmap() : QImage();
                                 });
    TPicture::RegisterClipboardFormat(format, QStringLiteral("TGIFImage"), [](const QByteArray& bytes) {
        QMimeData data;
        data.setData(TGIFImage::ClipboardFormat(), bytes);
        TGIFImage gif;
        gif.LoadFromClipboardFormat(data);
        return gif.FrameCount() > 0 ? gif.GetBitmap() : QImage();
    });
    return format;
}

// Removes the loaders by the class name they were registered under.
void UnregisterGIFImage() { TPicture::UnregisterGraphicClass(QStringLiteral("TGIFImage")); }
