/*
 * Turns QImage pictures into in-memory Windows bitmap files (a 14-byte file header, a 40-byte info
 * header, a palette, then rows) at 1, 4, 8, 24 or 32 bits, and reads uncompressed files of that
 * kind back into QImage. ConvertBitmapToStream chooses the path. A picture already in the wanted
 * format goes to PackBitmapAsDIB unchanged. An 8-bit target goes through Rows24 (24-bit rows,
 * bottom row first), then one colour reduction that returns a 256-entry palette and one index per
 * pixel, and BuildDib lays out the result. ReadDeclared reads a stated number of bytes from a
 * stream or throws.
 */
#include "controls/CtlGraph.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// One 8-bit-per-channel colour; the defaulted equality is what matches pixels against a histogram
// key colour.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Writes at a byte offset into an already sized array; nothing is appended, so the caller must
// have allocated the header first.
void Put16(QByteArray& a, int pos, std::uint16_t v) { qToLittleEndian(v, a.data() + pos); }
void Put32(QByteArray& a, int pos, std::uint32_t v) { qToLittleEndian(v, a.data() + pos); }

// Bytes per stored row, padded up to a multiple of four. Example: width 3 at 24 bits gives
// (72+31)/32 = 3 words, so 12 bytes; width 10 at 1 bit gives 4 bytes.
int Stride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// A bitmap file from its palette and its rows, storedRows[0] being the bottom row.
QByteArray BuildDib(int width, int height, int bits, const std::vector<Rgb>& palette,
                    const std::vector<QByteArray>& storedRows, std::uint32_t important = 0) {
    const int stride = Stride(width, bits);
    // Depths up to 8 bits carry a full 2^bits palette; 24 and 32 bits carry none.
    const int palEntries = bits <= 8 ? (1 << bits) : 0;
    // Pixel data starts after both headers and the palette. At 8 bits that is 14 + 40 + 256×4 =
    // 1078.
    const int offBits = 14 + 40 + palEntries * 4;
    // Zero-filled, so every header field not set below (compression, resolution, colours used) is
    // written as 0, and row padding is zero too.
    QByteArray out(offBits + stride * height, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, static_cast<std::uint32_t>(offBits));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as stored bottom-up, which is why storedRows[0] is the
    // bottom row.
    Put32(out, 22, static_cast<std::uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<std::uint16_t>(bits));
    Put32(out, 34, static_cast<std::uint32_t>(stride * height));
    // The important-colour count; 0 is left when every palette entry counts.
    Put32(out, 50, important);
    // Entries are written as blue, green, red with a zero fourth byte; entries the given palette
    // lacks become grey 128.
    for (int i = 0; i < palEntries; ++i) {
        const Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb{128, 128, 128};
        out[54 + i * 4] = static_cast<char>(c.b);
        out[54 + i * 4 + 1] = static_cast<char>(c.g);
        out[54 + i * 4 + 2] = static_cast<char>(c.r);
    }
    // Only rows that were supplied are copied, each cut to the stride; missing rows and short rows
    // stay zero.
    for (int y = 0; y < height && y < static_cast<int>(storedRows.size()); ++y)
        std::copy_n(storedRows[y].constData(), std::min<int>(stride, storedRows[y].size()),
                    out.data() + offBits + y * stride);
    return out;
}

// The 24-bit rows of the picture, bottom row first.
std::vector<std::vector<Rgb>> Rows24(const QImage& bitmap) {
    // RGB888 keeps bytes in red, green, blue order per pixel, so a scanline can be read three
    // bytes at a time whatever the source format was.
    const QImage img = bitmap.convertToFormat(QImage::Format_RGB888);
    std::vector<std::vector<Rgb>> rows(img.height(), std::vector<Rgb>(img.width()));
    for (int y = 0; y < img.height(); ++y) {
        // Reads source scanlines in reverse so that rows[0] is the bottom row, matching the stored
        // DIB order.
        const uchar* s = img.constScanLine(img.height() - 1 - y);
        for (int x = 0; x < img.width(); ++x) rows[y][x] = Rgb{s[x * 3], s[x * 3 + 1], s[x * 3 + 2]};
    }
    return rows;
}

// Copies the first entries of the image's colour table; positions beyond it become grey 128. A
// non-indexed image has an empty table, so its palette is all grey.
std::vector<Rgb> PaletteOf(const QImage& img, int entries) {
    std::vector<Rgb> pal(entries, Rgb{128, 128, 128});
    const auto table = img.colorTable();
    for (int i = 0; i < entries && i < table.size(); ++i)
        pal[i] = Rgb{static_cast<std::uint8_t>(qRed(table[i])), static_cast<std::uint8_t>(qGreen(table[i])),
                     static_cast<std::uint8_t>(qBlue(table[i]))};
    return pal;
}

// ---- 8-bit reductions: palette + one index per pixel -----------------------------
struct Reduced {
    std::vector<Rgb> palette;
    std::vector<std::vector<std::uint8_t>> index;  // stored rows
    // Written as the DIB important-colour count; 0 stands for all entries.
    std::uint32_t important = 0;
};

// With a key colour, its pixels stay out of the histogram (no channel bit is
// dropped for them): the key takes palette entry 0 of its own, the other
// colours share the rest.
Reduced Histogram(const std::vector<std::vector<Rgb>>& rows, int wanted, std::optional<Rgb> key = std::nullopt) {
    // Open-addressing table size, and the most distinct colours allowed in one counting pass
    // before a bit is dropped. The cap is below the table size, so probing always reaches a free
    // slot.
    constexpr int kSlots = 5191;
    constexpr int kMaxColors = 2049;
    struct Entry {
        Rgb c;
        std::uint32_t count = 0;
        int index = 0;
    };
    std::array<std::uint8_t, 3> mask{255, 255, 255};  // red, green, blue
    // 0xFFFF marks an empty slot; other values index into entries.
    std::vector<std::uint16_t> hashSlots;
    std::vector<Entry> entries;
    // Linear probing from a hash of channel sums. Returns the entry index, -1 for an absent colour
    // when not adding, and -2 when the colour cap is reached.
    auto find = [&](Rgb c, bool add) -> int {
        int h = ((c.r + c.g) * (c.g + c.b) * (c.b + c.r)) % kSlots;
        while (hashSlots[h] != 0xFFFF) {
            const Entry& e = entries[hashSlots[h]];
            if (e.c.r == c.r && e.c.g == c.g && e.c.b == c.b) return hashSlots[h];
            h = (h + 1) % kSlots;
        }
        if (!add) return -1;
        if (static_cast<int>(entries.size()) >= kMaxColors) return -2;
        hashSlots[h] = static_cast<std::uint16_t>(entries.size());
        entries.push_back(Entry{c, 0, 0});
        return hashSlots[h];
    };
    auto masked = [&](Rgb c) { return Rgb{static_cast<std::uint8_t>(c.r & mask[0]), static_cast<std::uint8_t>(c.g & mask[1]),
                                          static_cast<std::uint8_t>(c.b & mask[2])}; };
    // Counts every pixel under the current mask. On overflow, one bit is cleared from one channel
    // and the whole count restarts from scratch. This ends because coarser masks merge colours,
    // and all masks at zero leave a single colour.
    for (;;) {
        hashSlots.assign(kSlots, 0xFFFF);
        entries.clear();
        bool overflow = false;
        for (const auto& row : rows) {
            for (const Rgb& p : row) {
                if (key && p == *key) continue;
                const int e = find(masked(p), true);
                if (e == -2) {
                    overflow = true;
                    break;
                }
                ++entries[e].count;
            }
            if (overflow) break;
        }
        if (!overflow) break;
        // One more low bit goes from one channel: blue, red, green, in turn.
        auto drop = [](std::uint8_t& m) { m = static_cast<std::uint8_t>(m << 1); };
        // With all masks at 255, blue is dropped first (255 <= 255). Then red, since 255 <= 254
        // fails. Then green, since 254 < 255. Then the cycle repeats.
        if (mask[0] < mask[1]) drop(mask[1]);
        else if (mask[0] <= mask[2]) drop(mask[2]);
        else drop(mask[0]);
    }
    Reduced r;
    r.palette.assign(256, Rgb{128, 128, 128});
    // Palette entry 0 is kept for the key, so the counted colours start at index 1.
    const int first = key ? 1 : 0;
    if (key) r.palette[0] = *key;
    const int n = static_cast<int>(entries.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Most frequent colours first; the stable sort keeps ties in the order they were first seen in
    // the picture.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return entries[a].count > entries[b].count; });
    // The most frequent colours get their own entries. Example: with a key and 300 distinct
    // colours, 255 are placed at indexes 1 to 255.
    const int chosen = std::min(wanted - first, n);
    std::vector<bool> isChosen(n, false);
    for (int i = 0; i < chosen; ++i) {
        entries[order[i]].index = first + i;
        r.palette[first + i] = entries[order[i]].c;
        isChosen[order[i]] = true;
    }
    // Every colour left over maps to the nearest chosen entry by squared RGB distance, with ties
    // going to the lower index; entry 0 (the key) is never a candidate.
    for (int e = 0; e < n; ++e) {
        if (isChosen[e]) continue;
        long best = -1;
        for (int i = first; i < wanted; ++i) {
            const long dr = entries[e].c.r - r.palette[i].r, dg = entries[e].c.g - r.palette[i].g,
                       db = entries[e].c.b - r.palette[i].b;
            const long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) {
                best = d;
                entries[e].index = i;
            }
        }
    }
    // Lookup without adding always succeeds, because the final pass counted every non-key pixel
    // under the same mask.
    for (const auto& row : rows) {
        std::vector<std::uint8_t> out(row.size());
        for (std::size_t x = 0; x < row.size(); ++x)
            out[x] = key && row[x] == *key ? 0 : static_cast<std::uint8_t>(entries[find(masked(row[x]), false)].index);
        r.index.push_back(std::move(out));
    }
    return r;
}

Reduced MedianCut(const std::vector<std::vector<Rgb>>& rows, int wanted) {
    struct Color {
        std::array<std::uint8_t, 3> v{};
        int index = 0;
        std::uint32_t count = 0;
    };
    struct Box {
        std::array<int, 3> corner{0, 0, 0};
        std::array<int, 3> extent{255, 255, 255};
        std::vector<int> colors;
        std::uint64_t total = 0;
    };
    // Cells hold colours cut to four bits per channel, so 4096 cells cover all colours; v holds
    // those 4-bit components.
    std::vector<Color> hist(4096);
    for (int e = 0; e < 4096; ++e) hist[e].v = {static_cast<std::uint8_t>(e / 256), static_cast<std::uint8_t>(e / 16 % 16),
                                                static_cast<std::uint8_t>(e % 16)};
    std::vector<std::vector<std::uint16_t>> map;
    std::uint64_t pixels = 0;
    for (const auto& row : rows) {
        std::vector<std::uint16_t> m(row.size());
        for (std::size_t x = 0; x < row.size(); ++x) {
            // Example: (200, 100, 50) gives 12×256 + 6×16 + 3 = 3171. The cell of each pixel is
            // kept in map for the final indexing.
            const int e = row[x].r / 16 * 256 + row[x].g / 16 * 16 + row[x].b / 16;
            ++hist[e].count;
            m[x] = static_cast<std::uint16_t>(e);
            ++pixels;
        }
        map.push_back(std::move(m));
    }
    // Starts with one box covering the whole 0..255 cube and every occupied cell.
    std::vector<Box> boxes(1);
    for (int e = 0; e < 4096; ++e)
        if (hist[e].count > 0) boxes[0].colors.push_back(e);
    boxes[0].total = pixels;
    auto value = [&](int e, int ch) { return hist[e].v[ch]; };
    // Each pass splits the box with at least two cells whose extent on any channel is largest
    // (ties go to the earliest box and channel). This continues until there are wanted boxes.
    while (static_cast<int>(boxes.size()) < wanted) {
        int bi = -1, ch = 0, best = -1;
        for (int b = 0; b < static_cast<int>(boxes.size()); ++b) {
            if (boxes[b].colors.size() < 2) continue;
            for (int c = 0; c < 3; ++c)
                if (boxes[b].extent[c] > best) {
                    best = boxes[b].extent[c];
                    bi = b;
                    ch = c;
                }
        }
        // No box holds two cells, so no more colours can be separated.
        if (bi < 0) break;
        std::vector<int>& cs = boxes[bi].colors;
        // Sorts the box's cells along the split channel: quicksort for eight or more cells,
        // insertion sort below that.
        if (cs.size() >= 8) {
            auto qs = [&](auto&& self, int lo, int hi) -> void {
                int i = lo, j = hi;
                const int pivot = value(cs[(lo + hi) / 2], ch);
                do {
                    while (value(cs[i], ch) < pivot) ++i;
                    while (value(cs[j], ch) > pivot) --j;
                    if (i <= j) std::swap(cs[i++], cs[j--]);
                } while (i <= j);
                if (lo < j) self(self, lo, j);
                if (i < hi) self(self, i, hi);
            };
            qs(qs, 0, static_cast<int>(cs.size()) - 1);
        } else {
            for (std::size_t i = 1; i < cs.size(); ++i) {
                const int c = cs[i];
                std::size_t j = i;
                while (j > 0 && value(cs[j - 1], ch) >= value(c, ch)) {
                    cs[j] = cs[j - 1];
                    --j;
                }
                cs[j] = c;
            }
        }
        // Moves k while the running pixel count stays within half the box total, with k kept
        // between 1 and size-1 so both halves are non-empty. Example: counts 5,1,1,3 (half 5)
        // split after the first cell.
        const std::uint64_t half = boxes[bi].total / 2;
        std::size_t k = 1;
        std::uint64_t sum = hist[cs[0]].count;
        while (k < cs.size() - 1 && sum + hist[cs[k]].count <= half) sum += hist[cs[k++]].count;
        Box nb;
        nb.corner = boxes[bi].corner;
        nb.extent = boxes[bi].extent;
        nb.colors.assign(cs.begin() + static_cast<long>(k), cs.end());
        cs.resize(k);
        Box& ob = boxes[bi];
        // The new box starts at the first cell value of its half, scaled back to 0..255, and
        // reaches the old far edge. The old box is cut at its last cell value.
        nb.corner[ch] = 16 * value(nb.colors.front(), ch);
        nb.extent[ch] = ob.corner[ch] + ob.extent[ch] - nb.corner[ch];
        ob.extent[ch] = 16 * value(ob.colors.back(), ch) - ob.corner[ch];
        // Pixel totals are recounted from the cells so the next median split weighs the right
        // halves.
        ob.total = 0;
        for (int e : ob.colors) ob.total += hist[e].count;
        for (int e : nb.colors) nb.total += hist[e].count;
        boxes.push_back(std::move(nb));
    }
    Reduced r;
    r.palette.assign(256, Rgb{});
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const auto& cs = boxes[b].colors;
        if (cs.empty()) continue;
        std::array<int, 3> comp{};
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int e : cs) sum += value(e, c);
            // Averages the 4-bit components and scales by 16 with a +15 bias. A single cell of
            // value 12 gives (192+15)/1 = 207; value 15 gives 255.
            comp[c] = (16 * sum + 15) / static_cast<int>(cs.size());
        }
        // Colours whose averages all come out at 16 or less become pure black.
        if (comp[0] <= 16 && comp[1] <= 16 && comp[2] <= 16) comp = {0, 0, 0};
        r.palette[b] = Rgb{static_cast<std::uint8_t>(comp[0]), static_cast<std::uint8_t>(comp[1]),
                           static_cast<std::uint8_t>(comp[2])};
        for (int e : cs) hist[e].index = static_cast<int>(b);
    }
    for (const auto& m : map) {
        std::vector<std::uint8_t> out(m.size());
        for (std::size_t x = 0; x < m.size(); ++x) out[x] = static_cast<std::uint8_t>(hist[m[x]].index);
        r.index.push_back(std::move(out));
    }
    // Only the first boxes.size() entries are used; the rest of the palette stays black.
    r.important = static_cast<std::uint32_t>(boxes.size());
    return r;
}

constexpr std::array<std::uint8_t, 4> kLevels4{0, 85, 170, 255};
constexpr std::array<std::uint8_t, 6> kLevels6{0, 51, 102, 153, 204, 255};
constexpr std::array<std::uint8_t, 7> kLevels7{0, 43, 85, 128, 170, 213, 255};
constexpr std::array<std::uint8_t, 8> kLevels8{0, 36, 73, 109, 146, 182, 219, 255};

// For each byte value, stores the index of the nearest level; ties keep the lower index. Example
// with four levels: 42 maps to 0 (42 against 43), and 43 maps to 1.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> BuildLookup(const std::array<std::uint8_t, N>& levels) {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        for (int i = 1; i < static_cast<int>(N); ++i) {
            const int d = v > levels[i] ? v - levels[i] : levels[i] - v;
            const int bd = v > levels[best] ? v - levels[best] : levels[best] - v;
            if (d < bd) best = i;
        }
        t[v] = static_cast<std::uint8_t>(best);
    }
    return t;
}

// Built at compile time; the colour reductions and NearestLevelIndex share them.
constexpr auto kLookup4 = BuildLookup(kLevels4);
constexpr auto kLookup6 = BuildLookup(kLevels6);
constexpr auto kLookup7 = BuildLookup(kLevels7);
constexpr auto kLookup8 = BuildLookup(kLevels8);

Reduced Truncate(const std::vector<std::vector<Rgb>>& rows, bool is784) {
    Reduced r;
    r.palette.assign(256, Rgb{128, 128, 128});
    int i = 0;
    // 7×8×4 = 224 entries, red varying slowest, so entry = (r×8 + g)×4 + b. Example: (255, 0, 255)
    // gives (6×8+0)×4+3 = 195.
    if (is784) {
        for (auto rv : kLevels7)
            for (auto gv : kLevels8)
                for (auto bv : kLevels4) r.palette[i++] = Rgb{rv, gv, bv};
    } else {
        // 6×6×6 = 216 entries laid out the same way; the remaining entries stay grey and are not
        // counted as important.
        for (auto rv : kLevels6)
            for (auto gv : kLevels6)
                for (auto bv : kLevels6) r.palette[i++] = Rgb{rv, gv, bv};
    }
    r.important = static_cast<std::uint32_t>(i);
    for (const auto& row : rows) {
        std::vector<std::uint8_t> out(row.size());
        for (std::size_t x = 0; x < row.size(); ++x) {
            const Rgb c = row[x];
            out[x] = is784 ? static_cast<std::uint8_t>((kLookup7[c.r] * 8 + kLookup8[c.g]) * 4 + kLookup4[c.b])
                           : static_cast<std::uint8_t>((kLookup6[c.r] * 6 + kLookup6[c.g]) * 6 + kLookup6[c.b]);
        }
        r.index.push_back(std::move(out));
    }
    return r;
}

Reduced Tripel(const std::vector<std::vector<Rgb>>& rows) {
    Reduced r;
    r.palette.assign(256, Rgb{});
    // Entries 0-63 are red ramps, 64-127 green ramps and 128-191 blue ramps in steps of 4; 192-255
    // stay black.
    for (int i = 0; i < 64; ++i) {
        const auto v = static_cast<std::uint8_t>(4 * i);
        r.palette[i] = Rgb{v, 0, 0};
        r.palette[64 + i] = Rgb{0, v, 0};
        r.palette[128 + i] = Rgb{0, 0, v};
    }
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::vector<std::uint8_t> out(rows[y].size());
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const Rgb c = rows[y][x];
            // Each pixel keeps one channel, chosen in a diagonal pattern by (x+y) mod 3, with y
            // counted from the bottom stored row. Example: x=1, y=0 keeps green as 64 + g/4.
            switch ((x + y) % 3) {
            case 0: out[x] = static_cast<std::uint8_t>(c.r / 4); break;
            case 1: out[x] = static_cast<std::uint8_t>(64 + c.g / 4); break;
            default: out[x] = static_cast<std::uint8_t>(128 + c.b / 4); break;
            }
        }
        r.index.push_back(std::move(out));
    }
    return r;
}

Reduced Grayscale(const std::vector<std::vector<Rgb>>& rows) {
    Reduced r;
    r.palette.resize(256);
    for (int i = 0; i < 256; ++i) r.palette[i] = Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
    for (const auto& row : rows) {
        std::vector<std::uint8_t> out(row.size());
        for (std::size_t x = 0; x < row.size(); ++x)
            out[x] = static_cast<std::uint8_t>((77 * row[x].r + 150 * row[x].g + 29 * row[x].b) / 256);
        r.index.push_back(std::move(out));
    }
    return r;
}

// The sixteen colours of the standard 4-bit palette.
constexpr std::array<Rgb, 16> kVga16{{{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
                                      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                                      {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};

}  // namespace

// Nearest-level index for the four level sets above; any other level count gives 0.
int NearestLevelIndex(int levels, std::uint8_t value) {
    switch (levels) {
    case 4: return kLookup4[value];
    case 6: return kLookup6[value];
    case 7: return kLookup7[value];
    case 8: return kLookup8[value];
    default: return 0;
    }
}

// Pops every stacked override cursor so the message shows with the normal cursor, then shows the
// message and calls Abort().
void NotImplemented() {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    MessageDlg(QStringLiteral("Function not yet implemented"), mtInformation, {mbOK});
    Abort();
}

// Qt formats without a listed depth (for example 8-bit grey) map to pfCustom, and no format maps
// to pf4bit.
TPixelFormat BitmapPixelFormat(const QImage& bitmap) {
    switch (bitmap.format()) {
    case QImage::Format_Invalid: return pfDevice;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return pf1bit;
    case QImage::Format_Indexed8: return pf8bit;
    case QImage::Format_RGB555: return pf15bit;
    case QImage::Format_RGB16: return pf16bit;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return pf24bit;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return pf32bit;
    default: return pfCustom;
    }
}

// Writes the picture at its own depth where one is supported. 1-bit and 8-bit rows are copied as
// they are; 24-bit rows are reordered to blue, green, red; every other format, including 15- and
// 16-bit, is written as 32 bits.
QByteArray PackBitmapAsDIB(const QImage& bitmap) {
    if (bitmap.isNull()) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    const int w = bitmap.width(), h = bitmap.height();
    std::vector<QByteArray> rows;
    switch (BitmapPixelFormat(bitmap)) {
    case pf1bit: {
        // Mono packs the leftmost pixel into the high bit, matching the DIB bit order, so (w+7)/8
        // bytes per row copy directly.
        const QImage img = bitmap.convertToFormat(QImage::Format_Mono);
        for (int y = h - 1; y >= 0; --y) rows.emplace_back(reinterpret_cast<const char*>(img.constScanLine(y)), (w + 7) / 8);
        return BuildDib(w, h, 1, PaletteOf(img, 2), rows);
    }
    case pf8bit:
        for (int y = h - 1; y >= 0; --y) rows.emplace_back(reinterpret_cast<const char*>(bitmap.constScanLine(y)), w);
        return BuildDib(w, h, 8, PaletteOf(bitmap, 256), rows);
    case pf24bit: {
        const auto px = Rows24(bitmap);
        for (const auto& row : px) {
            QByteArray r(w * 3, '\0');
            for (int x = 0; x < w; ++x) {
                r[x * 3] = static_cast<char>(row[x].b);
                r[x * 3 + 1] = static_cast<char>(row[x].g);
                r[x * 3 + 2] = static_cast<char>(row[x].r);
            }
            rows.push_back(r);
        }
        return BuildDib(w, h, 24, {}, rows);
    }
    default: {
        const QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
        for (int y = h - 1; y >= 0; --y) {
            QByteArray r(w * 4, '\0');
            const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            // An ARGB32 value written little-endian yields bytes blue, green, red, alpha, the DIB
            // 32-bit layout.
            for (int x = 0; x < w; ++x) qToLittleEndian<std::uint32_t>(s[x], r.data() + x * 4);
            rows.push_back(r);
        }
        return BuildDib(w, h, 32, {}, rows);
    }
    }
}

QByteArray ConvertBitmapToStream(const QImage& bitmap, TPixelFormat pixelFormat, TMappingMethod method) {
    return ConvertBitmapToStream(bitmap, pixelFormat, method, std::nullopt);
}

QByteArray ConvertBitmapToStream(const QImage& bitmap, TPixelFormat pixelFormat, TMappingMethod method,
                                 std::optional<QRgb> keyColour) {
    if (bitmap.isNull()) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    const TPixelFormat own = BitmapPixelFormat(bitmap);
    // A grayscale request always goes through the reduction, even for a picture that is already
    // 8-bit.
    if (pixelFormat == own && method != mmGrayscale) return PackBitmapAsDIB(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    std::vector<QByteArray> rows;
    if (pixelFormat == pf1bit) {
        // Threshold dithering with no error spreading; the palette comes from the table Qt gives
        // the converted image.
        const QImage img = bitmap.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        for (int y = h - 1; y >= 0; --y) rows.emplace_back(reinterpret_cast<const char*>(img.constScanLine(y)), (w + 7) / 8);
        return BuildDib(w, h, 1, PaletteOf(img, 2), rows);
    }
    if (pixelFormat == pf4bit) {
        const auto px = Rows24(bitmap);
        for (const auto& row : px) {
            QByteArray r((w + 1) / 2, '\0');
            for (int x = 0; x < w; ++x) {
                int best = 0;
                long bd = -1;
                // Nearest of the sixteen colours by squared distance, ties going to the lower
                // index. Example: (200,200,200) picks 7, at distance 3×8² = 192.
                for (int i = 0; i < 16; ++i) {
                    const long dr = row[x].r - kVga16[i].r, dg = row[x].g - kVga16[i].g, db = row[x].b - kVga16[i].b;
                    const long d = dr * dr + dg * dg + db * db;
                    if (bd < 0 || d < bd) {
                        bd = d;
                        best = i;
                    }
                }
                // Two pixels per byte, the even-x pixel in the high nibble.
                r[x / 2] = static_cast<char>(r[x / 2] | (x % 2 == 0 ? best << 4 : best));
            }
            rows.push_back(r);
        }
        return BuildDib(w, h, 4, std::vector<Rgb>(kVga16.begin(), kVga16.end()), rows);
    }
    if (pixelFormat == pf24bit) {
        // The reductions give palette indexes; a 24-bit target simply keeps the colours.
        QImage img = bitmap.convertToFormat(QImage::Format_RGB888);
        return PackBitmapAsDIB(img);
    }
    // Only 8-bit targets remain to be reduced; 15-, 16- and 32-bit requests that differ from the
    // picture's own format end here.
    if (pixelFormat != pf8bit) NotImplemented();
    const auto px = Rows24(bitmap);
    Reduced r;
    switch (method) {
    case mmHistogram:
        // Only the histogram reduction takes the key colour; the other methods ignore it.
        r = keyColour ? Histogram(px, 256,
                                  Rgb{static_cast<std::uint8_t>(qRed(*keyColour)), static_cast<std::uint8_t>(qGreen(*keyColour)),
                                      static_cast<std::uint8_t>(qBlue(*keyColour))})
                      : Histogram(px, 256);
        break;
    case mmQuantize: r = MedianCut(px, 256); break;
    case mmTrunc784: r = Truncate(px, true); break;
    case mmTrunc666: r = Truncate(px, false); break;
    case mmTripel: r = Tripel(px); break;
    case mmGrayscale: r = Grayscale(px); break;
    default: NotImplemented();
    }
    for (const auto& row : r.index) rows.emplace_back(reinterpret_cast<const char*>(row.data()), static_cast<int>(row.size()));
    return BuildDib(w, h, 8, r.palette, rows, r.important);
}

QByteArray ConvertBitmapForColors(const QImage& bitmap, int colors) {
    // Example: 2 or fewer colours (including 0 or negative) give 1 bit, 16 give 4 bits, 100 give 8
    // bits and 1000 give 24 bits.
    const TPixelFormat pf = colors <= 2 ? pf1bit : colors <= 16 ? pf4bit : colors <= 256 ? pf8bit : pf24bit;
    return ConvertBitmapToStream(bitmap, pf, DefaultMappingMethod);
}

QImage LoadBitmapFromDIB(const QByteArray& dib) {
    const auto bad = [] { return EInvalidGraphic(QStringLiteral("Bitmap image is not valid")); };
    // The 54 bytes of both headers must be present before any field is read.
    if (dib.size() < 54 || dib[0] != 'B' || dib[1] != 'M') throw bad();
    const auto* d = reinterpret_cast<const uchar*>(dib.constData());
    const std::uint32_t offBits = qFromLittleEndian<std::uint32_t>(d + 10);
    const std::uint32_t hdr = qFromLittleEndian<std::uint32_t>(d + 14);
    const std::int32_t w = qFromLittleEndian<std::int32_t>(d + 18);
    const std::int32_t hRaw = qFromLittleEndian<std::int32_t>(d + 22);
    const int bits = qFromLittleEndian<std::uint16_t>(d + 28);
    const std::uint32_t compression = qFromLittleEndian<std::uint32_t>(d + 30);
    // Accepts only uncompressed data with an info header of at least 40 bytes. INT32_MIN is
    // refused because std::abs of it overflows.
    if (hdr < 40 || w <= 0 || hRaw == 0 || hRaw == INT32_MIN || compression != 0) throw bad();
    // A negative height means rows are stored top-down; the sign is kept in hRaw to choose the row
    // order below.
    const int h = std::abs(hRaw);
    if (w > 32768 || h > 32768) throw bad();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) throw bad();
    const qint64 stride = Stride(w, bits);
    // All pixel rows must lie inside the buffer. qint64 keeps stride×h from overflowing: 131072 ×
    // 32768 at the largest allowed size.
    if (offBits > static_cast<std::uint32_t>(dib.size()) || dib.size() - static_cast<qint64>(offBits) < stride * h) throw bad();
    QImage img;
    if (bits == 1) {
        // Kept at one bit with its own two colours: a conversion would re-dither them.
        img = QImage(w, h, QImage::Format_Mono);
        if (img.isNull()) throw bad();
        // The palette follows the info header at 14+hdr. Only entries ending before offBits are
        // read, and the others stay grey.
        const qint64 palOff = 14 + static_cast<qint64>(hdr);
        QList<QRgb> table(2, qRgb(128, 128, 128));
        for (int i = 0; i < 2 && palOff + i * 4 + 3 <= offBits; ++i)
            table[i] = qRgb(d[palOff + i * 4 + 2], d[palOff + i * 4 + 1], d[palOff + i * 4]);
        img.setColorTable(table);
        // Copies no more than the image row holds or the stored row supplies.
        const qsizetype rowBytes = std::min<qsizetype>(img.bytesPerLine(), stride);
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), d + offBits + stride * (hRaw > 0 ? h - 1 - y : y), static_cast<std::size_t>(rowBytes));
        return img;
    }
    if (bits <= 8) {
        // 4- and 8-bit files both become Indexed8, with 16 or 256 table entries.
        img = QImage(w, h, QImage::Format_Indexed8);
        const int entries = 1 << bits;
        QList<QRgb> table(entries, qRgb(128, 128, 128));
        const qint64 palOff = 14 + static_cast<qint64>(hdr);
        for (int i = 0; i < entries && palOff + i * 4 + 3 <= offBits; ++i)
            table[i] = qRgb(d[palOff + i * 4 + 2], d[palOff + i * 4 + 1], d[palOff + i * 4]);
        img.setColorTable(table);
    } else {
        // 24- and 32-bit files become RGB32; qRgb makes every pixel opaque, so a fourth byte in
        // 32-bit data is not kept.
        img = QImage(w, h, QImage::Format_RGB32);
    }
    for (int y = 0; y < h; ++y) {
        const uchar* s = d + offBits + stride * (hRaw > 0 ? h - 1 - y : y);
        uchar* t = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            switch (bits) {
            case 1: t[x] = (s[x / 8] >> (7 - x % 8)) & 1; break;
            // The high nibble holds the even-x pixel.
            case 4: t[x] = (x % 2 == 0) ? s[x / 2] >> 4 : s[x / 2] & 15; break;
            case 8: t[x] = s[x]; break;
            case 24: reinterpret_cast<QRgb*>(t)[x] = qRgb(s[x * 3 + 2], s[x * 3 + 1], s[x * 3]); break;
            default: reinterpret_cast<QRgb*>(t)[x] = qRgb(s[x * 4 + 2], s[x * 4 + 1], s[x * 4]); break;
            }
        }
    }
    return img;
}

// Returns exactly size bytes or throws EReadError; a size of 0 returns an empty array without
// reading.
QByteArray ReadDeclared(QIODevice& stream, std::uint64_t size)
{
    const auto fail = [] { return EReadError(QStringLiteral("Stream read error")); };
    // A random-access device reports what remains, so an oversized declared length fails before
    // any buffer is grown.
    if (!stream.isSequential()) {
        const qint64 left = std::max<qint64>(0, stream.size() - stream.pos());
        if (size > static_cast<std::uint64_t>(left))
            throw fail();
    }
    // A sequential stream cannot tell what it holds: it is read in pieces, so
    // the buffer never grows beyond what actually came.
    constexpr std::uint64_t kPiece = 64 * 1024;
    QByteArray out;
    // Reads in pieces of at most 64 KiB and keeps going after short reads; an empty read (end of
    // data or error) throws.
    while (static_cast<std::uint64_t>(out.size()) < size) {
        const std::uint64_t want = std::min(kPiece, size - static_cast<std::uint64_t>(out.size()));
        const QByteArray piece = stream.read(static_cast<qint64>(want));
        if (piece.isEmpty())
            throw fail();
        out.append(piece);
    }
    return out;
}
