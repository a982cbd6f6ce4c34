#pragma once
// Animated cursor files (RIFF "ACON"): one frame per step, each with its icon,
// hotspot and display rate in sixtieths of a second. Reading only.
#include "controls/Icon.h"

#include <QByteArray>
#include <QIODevice>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TIconList;

struct TAniHeader {
    std::uint32_t cbSizeOf = 0;
    std::uint32_t cFrames = 0;
    std::uint32_t cSteps = 0;
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::uint32_t cBitCount = 0;
    std::uint32_t cPlanes = 0;
    std::uint32_t jifRate = 0;
    std::uint32_t flags = 0;
};

class TIconFrame {
public:
    TIconFrame(int index, std::uint32_t jiffRate) : iconIndex_(index), jiffRate_(jiffRate) {}
    TIconFrame(const TIconFrame&) = delete;
    TIconFrame& operator=(const TIconFrame&) = delete;
    void Assign(const TIconFrame& source);

    TIcon* Icon() const { return icon_.get(); }
    bool IsIcon() const { return isIcon_; }
    QPoint HotSpot() const { return hotSpot_; }
    std::uint32_t JiffRate() const { return jiffRate_; }
    int IconIndex() const { return iconIndex_; }
    const std::array<char, 8>& TagHeader() const { return tag_; }

private:
    friend class TAnimatedCursorImage;
    std::unique_ptr<TIcon> icon_;
    bool isIcon_ = false;
    std::array<char, 8> tag_{};
    QPoint hotSpot_;
    int iconIndex_;
    std::uint32_t jiffRate_;
};

class TAnimatedCursorImage {
public:
    TAnimatedCursorImage() = default;
    TAnimatedCursorImage(const TAnimatedCursorImage&) = delete;
    TAnimatedCursorImage& operator=(const TAnimatedCursorImage&) = delete;

    // Reads from the current position to the end. Fails with "Stream read error".
    void LoadFromStream(QIODevice& stream);
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromFile(const QString& fileName);
    // Not supported: shows "Function not yet implemented" and aborts silently.
    [[noreturn]] void SaveToStream(QIODevice& stream);
    void Assign(const TAnimatedCursorImage& source);
    void Clear();
    void AssignTo(TIcon& dest) const;
    // All frames side by side on the background, reduced to the cursor's colours.
    void AssignTo(QImage& dest, QRgb background) const;
    void AssignTo(TIconList& dest) const;

    int IconCount() const { return static_cast<int>(frames_.size()); }
    TIconFrame& Frame(int i) const { return *frames_.at(static_cast<std::size_t>(i)); }
    TIcon* Icons(int i) const { return Frame(i).Icon(); }
    const TAniHeader& Header() const { return header_; }
    const QString& Title() const { return title_; }
    const QString& Creator() const { return creator_; }
    std::uint16_t MaxColors() const { return maxColors_; }

private:
    bool ReadIcon(const QByteArray& chunk, const std::array<char, 8>& tag, int number);

    TAniHeader header_;
    QString title_;
    QString creator_;
    std::vector<std::unique_ptr<TIconFrame>> frames_;
    std::uint16_t maxColors_ = 0;
};
