/*
 * Parses animated-cursor data (a RIFF file of form "ACON") into a list of frames, each holding an
 * icon, hot spot, rate and sequence index. LoadFromBytes walks the top-level chunks in order:
 * "anih" sets the header and creates placeholder frames, "rate" and "seq " fill per-frame values
 * by chunk count, "LIST fram" passes each "icon" subchunk to ReadIcon, and "LIST INFO" supplies
 * title and creator. Frames that never receive an icon are dropped at the end. The AssignTo
 * overloads then copy the first frame, a horizontal strip of all frames, or every frame into other
 * holders.
 */
#include "controls/AniFile.h"

#include "controls/CtlGraph.h"
#include "controls/IcoList.h"
#include "platform/rtl/Codec.h"

#include <QFile>
#include <algorithm>
#include <QPainter>
#include <QtEndian>
#include <cstring>

namespace {

[[noreturn]] void ReadFail() { throw EReadError(QStringLiteral("Stream read error")); }

// U32 and U16 read little-endian values at pos without bounds checks, so each caller first makes
// sure pos plus 4 (or 2) bytes lies inside b.
std::uint32_t U32(const QByteArray& b, qsizetype pos) { return qFromLittleEndian<std::uint32_t>(b.constData() + pos); }
std::uint16_t U16(const QByteArray& b, qsizetype pos) { return qFromLittleEndian<std::uint16_t>(b.constData() + pos); }

// Keeps at most the first 255 bytes, cuts at the first NUL, and decodes the rest with
// Win1252::Decode.
QString Text255(const QByteArray& raw) {
    QByteArray t = raw.left(255);
    const qsizetype nul = t.indexOf('\0');
    if (nul >= 0) t.truncate(nul);
    return Win1252::Decode(t);
}

}  // namespace

// Gives this frame its own TIcon copy rather than sharing the source's; a source with no icon
// leaves this frame with none.
void TIconFrame::Assign(const TIconFrame& source) {
    if (&source == this) return;
    if (source.icon_) {
        icon_ = std::make_unique<TIcon>();
        icon_->Assign(*source.icon_);
    } else {
        icon_.reset();
    }
    isIcon_ = source.isIcon_;
    tag_ = source.tag_;
    hotSpot_ = source.hotSpot_;
    iconIndex_ = source.iconIndex_;
    jiffRate_ = source.jiffRate_;
}

void TAnimatedCursorImage::Clear() {
    header_ = TAniHeader{};
    title_.clear();
    creator_.clear();
    frames_.clear();
    maxColors_ = 0;
}

// Each frame is rebuilt through its constructor and then Assign, so every field, the icon
// included, comes from the source frame.
void TAnimatedCursorImage::Assign(const TAnimatedCursorImage& source) {
    if (&source == this) return;
    Clear();
    header_ = source.header_;
    title_ = source.title_;
    creator_ = source.creator_;
    maxColors_ = source.maxColors_;
    for (const auto& f : source.frames_) {
        auto c = std::make_unique<TIconFrame>(f->iconIndex_, f->jiffRate_);
        c->Assign(*f);
        frames_.push_back(std::move(c));
    }
}

void TAnimatedCursorImage::LoadFromStream(QIODevice& stream) { LoadFromBytes(stream.readAll()); }

void TAnimatedCursorImage::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(fileName));
    LoadFromStream(f);
}

void TAnimatedCursorImage::SaveToStream(QIODevice&) { NotImplemented(); }

// Works on a copy so that rewriting type 2 to 1 never alters the caller's chunk; both types then
// pass the check on the next lines.
bool TAnimatedCursorImage::ReadIcon(const QByteArray& chunk, const std::array<char, 8>& tag, int number) {
    QByteArray data = chunk;
    if (data.size() < 6) return false;
    const std::uint16_t typeRead = U16(data, 2);
    if (typeRead == 2) qToLittleEndian<std::uint16_t>(1, data.data() + 2);
    if (U16(data, 2) != 1) return false;
    const int count = U16(data, 4);
    QPoint hot;
    // When a directory lists several images, the hot spot of the last entry is the one kept.
    for (int i = 0; i < count; ++i) {
        const qsizetype e = 6 + static_cast<qsizetype>(i) * 16;
        if (e + 16 > data.size()) return false;
        hot = QPoint(U16(data, e + 4), U16(data, e + 6));
        const std::uint32_t off = U32(data, e + 12);
        if (off <= static_cast<std::uint32_t>(data.size()) - 16) {
            // The image's own header holds its bit count (a PNG image has none).
            if (U32(data, off) == 40 && off + 16 <= static_cast<std::uint32_t>(data.size())) {
                const int bits = U16(data, off + 14);
                // Maps bit counts to palette sizes, e.g. 8 bits gives 256; 24 or 32 bits give 0
                // and leave maxColors_ unchanged.
                const std::uint16_t colours = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
                maxColors_ = std::max(maxColors_, colours);
            }
        }
    }
    auto icon = std::make_unique<TIcon>();
    try {
        icon->LoadFromBytes(data);
    } catch (const EInvalidGraphic&) {
        return false;
    }
    // Icons (type 1) take their centre as hot spot, e.g. a 32x32 icon gets (16,16).
    if (typeRead == 1) hot = QPoint(icon->Width() / 2, icon->Height() / 2);
    bool used = false;
    // Every frame whose sequence index equals number gets its own copy, so a sequence repeating
    // index 0 fills two frames from one icon.
    for (auto& f : frames_) {
        if (f->iconIndex_ != number) continue;
        f->icon_ = std::make_unique<TIcon>();
        f->icon_->Assign(*icon);
        f->isIcon_ = typeRead == 1;
        f->tag_ = tag;
        f->hotSpot_ = hot;
        used = true;
    }
    // An icon that no frame asks for is appended with index -1 and the header's rate, e.g. when no
    // "anih" came first.
    if (!used) {
        auto f = std::make_unique<TIconFrame>(-1, header_.jifRate);
        f->icon_ = std::move(icon);
        f->isIcon_ = typeRead == 1;
        f->tag_ = tag;
        f->hotSpot_ = hot;
        frames_.push_back(std::move(f));
    }
    return true;
}

// Only bytes 0-3 and 8-11 are checked; the RIFF size in bytes 4-7 is ignored and the real byte
// count bounds parsing.
void TAnimatedCursorImage::LoadFromBytes(const QByteArray& b) {
    if (b.size() < 12 || std::memcmp(b.constData(), "RIFF", 4) != 0 || std::memcmp(b.constData() + 8, "ACON", 4) != 0)
        ReadFail();
    Clear();
    qsizetype pos = 12;
    int rateCount = 0, seqCount = 0;
    while (b.size() - pos >= 8) {
        const QByteArray id = b.mid(pos, 4);
        std::array<char, 8> tag{};
        std::memcpy(tag.data(), b.constData() + pos, 8);
        const std::uint32_t size = U32(b, pos + 4);
        const qsizetype body = pos + 8;
        // RIFF bodies are padded to even length: a size of 5 advances by 6.
        const qint64 padded = static_cast<qint64>(size) + (size & 1);
        // A chunk whose declared size runs past the data ends parsing, keeping what was read so
        // far.
        if (static_cast<qint64>(b.size()) - body < static_cast<qint64>(size)) break;
        const QByteArray chunk = b.mid(body, size);
        if (id == "anih") {
            // Words missing from a short "anih" stay zero.
            std::array<std::uint32_t, 9> h{};
            for (std::size_t i = 0; i < h.size() && static_cast<qsizetype>(i * 4 + 4) <= chunk.size(); ++i)
                h[i] = U32(chunk, static_cast<qsizetype>(i * 4));
            header_ = TAniHeader{h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8]};
            if ((header_.flags & 1) == 0 || header_.cSteps == 0) ReadFail();
            // A later "anih" also discards frames that earlier chunks had filled.
            frames_.clear();
            // A frame keeps only an icon of a chunk further on, each at least
            // a chunk header long: a count beyond what the rest of the file
            // can hold is not trusted for allocation.
            const qint64 rest = std::max<qint64>(0, static_cast<qint64>(b.size()) - body - padded);
            // E.g. cFrames 100 with 400 bytes left gives min(100, 65535, 50) = 50 placeholder
            // frames.
            const std::uint32_t n = static_cast<std::uint32_t>(
                std::min<qint64>({static_cast<qint64>(header_.cFrames), 65535, rest / 8}));
            for (std::uint32_t i = 0; i < n; ++i)
                frames_.push_back(std::make_unique<TIconFrame>(static_cast<int>(i), header_.jifRate));
        } else if (id == "rate") {
            // The nth "rate" chunk sets frame n's rate from its first 4 bytes; chunks beyond the
            // frame count only advance the counter.
            if (chunk.size() >= 4 && rateCount < static_cast<int>(frames_.size())) frames_[static_cast<std::size_t>(rateCount)]->jiffRate_ = U32(chunk, 0);
            ++rateCount;
        } else if (id == "seq ") {
            if (chunk.size() >= 4 && seqCount < static_cast<int>(frames_.size()))
                frames_[static_cast<std::size_t>(seqCount)]->iconIndex_ = static_cast<int>(U32(chunk, 0));
            ++seqCount;
        } else if (id == "LIST" && chunk.size() >= 4) {
            const QByteArray type = chunk.left(4);
            qsizetype p = 4;
            if (type == "fram") {
                // iconNumber counts only icons that loaded; the first failing icon ends the whole
                // list.
                int iconNumber = 0;
                while (chunk.size() - p >= 8) {
                    std::array<char, 8> sub{};
                    std::memcpy(sub.data(), chunk.constData() + p, 8);
                    const std::uint32_t sz = U32(chunk, p + 4);
                    if (static_cast<qint64>(chunk.size()) - (p + 8) < static_cast<qint64>(sz)) break;
                    if (chunk.mid(p, 4) == "icon") {
                        if (!ReadIcon(chunk.mid(p + 8, sz), sub, iconNumber)) break;
                        ++iconNumber;
                    }
                    p += 8 + static_cast<qsizetype>(sz) + (sz & 1);
                }
            } else if (type == "INFO") {
                while (chunk.size() - p >= 8) {
                    const QByteArray sid = chunk.mid(p, 4);
                    const std::uint32_t sz = U32(chunk, p + 4);
                    if (static_cast<qint64>(chunk.size()) - (p + 8) < static_cast<qint64>(sz)) break;
                    if (sid == "INAM") title_ = Text255(chunk.mid(p + 8, sz));
                    else if (sid == "IART") creator_ = Text255(chunk.mid(p + 8, sz));
                    p += 8 + static_cast<qsizetype>(sz) + (sz & 1);
                }
            }
        }
        // Stops when the padding byte would lie past the end of the data.
        if (static_cast<qint64>(b.size()) - body < padded) break;
        pos = body + padded;
    }
    // Placeholder frames without an icon are removed, and cSteps is reset to match what is left.
    frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [](const auto& f) { return !f->icon_; }), frames_.end());
    header_.cSteps = static_cast<std::uint32_t>(frames_.size());
    if (frames_.empty()) ReadFail();
}

// Copies only the first frame's icon; with no frames dest stays unchanged.
void TAnimatedCursorImage::AssignTo(TIcon& dest) const {
    if (frames_.empty()) return;
    dest.Assign(*frames_[0]->icon_);
}

void TAnimatedCursorImage::AssignTo(QImage& dest, QRgb background) const {
    if (frames_.empty()) return;
    // All frames are laid out in cells the size of the first icon, frame i at x = i*w, over a
    // background-filled strip.
    const int w = frames_[0]->icon_->Width(), h = frames_[0]->icon_->Height();
    QImage strip(w * IconCount(), h, QImage::Format_RGB32);
    strip.fill(background);
    {
        QPainter p(&strip);
        for (int i = 0; i < IconCount(); ++i) p.drawImage(i * w, 0, frames_[static_cast<std::size_t>(i)]->icon_->Image());
    }
    // The colour count is never below 16: maxColors_ of 0 or 2 gives 16, 256 stays 256.
    dest = LoadBitmapFromDIB(ConvertBitmapForColors(strip, std::max<int>(maxColors_, 16)));
}

// Replaces dest's contents with every frame's icon inside one BeginUpdate/EndUpdate pair.
void TAnimatedCursorImage::AssignTo(TIconList& dest) const {
    dest.BeginUpdate();
    dest.Clear();
    for (const auto& f : frames_) dest.Add(f->icon_.get());
    dest.EndUpdate();
}
