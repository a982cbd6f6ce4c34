#pragma once
// An icon held in its icon-file form, so it can be stored and copied byte for byte,
// with its first image decoded for drawing.
#include <QByteArray>
#include <QImage>
#include <functional>

class TIcon {
public:
    TIcon() = default;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    // Icon-file bytes (type 1). Malformed data fail with "Icon image is not valid";
    // empty data make an empty icon.
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray SaveToBytes() const { return bytes_; }
    void LoadFromFile(const QString& fileName);
    void Assign(const TIcon& source);
    // An icon made from a picture (written in icon-file form).
    void AssignImage(const QImage& image);
    bool Empty() const { return bytes_.isEmpty(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }

    std::function<void(TIcon* sender)> OnChange;

private:
    void Changed();
    QByteArray bytes_;
    QImage image_;
};
