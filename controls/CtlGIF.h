#pragma once
// GIF pictures (87a and 89a): every frame is read with its encoded raster data kept,
// so an unchanged picture is written back byte for byte in its raster parts; a frame
// is decoded only when its picture is first needed. Frames made from other pictures
// are encoded (colours reduced to a palette of at most 256) when the picture is written.
#include "controls/CtlGraph.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QPainter;
class TAnimatedCursorImage;
class TGIFImage;

// A colour value that may be unset (the framework's clNone).
using TOptColor = std::optional<QRgb>;

struct TGIFColorTable {
    std::uint32_t Count = 0;
    std::array<std::array<std::uint8_t, 3>, 256> Colors{};
    QRgb Color(std::uint32_t i) const { return qRgb(Colors[i][0], Colors[i][1], Colors[i][2]); }
    // First entry equal to the colour, -1 when none.
    int IndexOf(QRgb c) const;
};

// Global data, shared by every image assigned from one another.
struct TGIFData {
    QList<QByteArray> Comment;
    std::uint8_t AspectRatio = 0;
    std::uint8_t BitsPerPixel = 0;
    std::uint8_t ColorResBits = 0;
    TGIFColorTable ColorMap;
};

// Encoded raster data of a frame, shared by frames assigned from one another.
struct TGIFItem {
    std::optional<QByteArray> ZipData;  // min code size, sub-blocks, terminating block
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t PackedFields = 0;
    std::uint8_t BitsPerPixel = 0;
    TGIFColorTable ColorMap;
};

enum TGIFExtensionKind : std::uint8_t { etGraphic = 0, etPlainText = 1, etApplication = 2, etComment = 3 };

class TExtension {
public:
    TGIFExtensionKind Kind = etGraphic;
    QList<QByteArray> Data;                 // one line per data sub-block
    std::array<std::uint8_t, 13> Fixed{};   // as read, written back unchanged
    int FixedSize() const;
    void Assign(const TExtension& source) { *this = source; }
};

enum TProgressStage { psStarting, psRunning, psEnding };

class TGIFFrame {
public:
    explicit TGIFFrame(TGIFImage* owner);
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    TGIFImage* Owner() const { return owner_; }
    // The picture, decoded on first use (a null image when there is nothing to
    // decode, or when the frame declares more pixels than the image library
    // allows one picture: such a frame is damaged and nothing is allocated).
    const QImage& GetBitmap();
    bool HasPicture() const { return !picture_.isNull(); }
    // The lines of the frame's last comment extension (one is made when asked to).
    QList<QByteArray>& Comment();

    void Assign(const TGIFFrame& source);
    void Assign(const TGIFImage& source);
    void Assign(const QImage& source);  // a null image: the frame is cleared
    void AssignTo(QImage& dest);
    void Draw(QPainter& canvas, const QRect& rect);

    const TGIFItem& Item() const { return *item_; }
    const std::vector<TExtension>& Extensions() const { return extensions_; }
    QPoint Origin() const { return origin_; }
    void SetOrigin(QPoint p) { origin_ = p; }
    bool Interlaced() const { return interlaced_; }
    bool Damaged() const { return damaged_; }
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool v) { grayscale_ = v; }
    bool LocalColorTable() const { return localTable_; }
    TOptColor TransparentColor() const { return transparent_; }
    void SetTransparentColor(TOptColor c) { transparent_ = c; }
    std::uint16_t Delay() const { return delay_; }
    void SetDelay(std::uint16_t ms) { delay_ = ms; }
    std::uint8_t Disposal() const { return disposal_; }
    void SetDisposal(std::uint8_t d) { disposal_ = static_cast<std::uint8_t>(d & 7); }
    int RasterWidth() const;
    int RasterHeight() const;

private:
    friend class TGIFImage;
    void Decode();
    // Fails as decoding would fail, without decoding.
    void CheckDecodable() const;
    void Encode();
    void UpdateExtensions();

    TGIFImage* owner_;
    QImage picture_;
    std::shared_ptr<TGIFItem> item_;
    std::vector<TExtension> extensions_;
    QPoint origin_;
    bool interlaced_ = false;
    bool damaged_ = false;
    bool grayscale_ = false;
    bool localTable_ = false;
    TOptColor transparent_;
    std::uint16_t delay_ = 0;
    std::uint8_t disposal_ = 0;
};

class TGIFImage {
public:
    TGIFImage();
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;
    ~TGIFImage();

    // Pictures.
    void Assign(const TGIFImage& source);
    void Assign(const TGIFFrame& source);
    void Assign(const QImage& bitmap);  // a null image: a new empty image
    void Assign(const TAnimatedCursorImage& cursor);
    void Clear();                       // assigning nothing
    void AssignTo(TGIFImage& dest) const;
    void AssignTo(QImage& dest);
    void Draw(QPainter& canvas, const QRect& rect);
    bool Equals(const TGIFImage& other) const { return data_ == other.data_; }
    bool GetEmpty() const;
    int GetWidth();
    int GetHeight();
    QList<QRgb> GetPalette();
    bool GetTransparent() const;
    bool Transparent() const { return transparentFlag_; }
    void SetTransparent(bool v) { transparentFlag_ = v; }
    [[noreturn]] void SetWidth(int);
    [[noreturn]] void SetHeight(int);
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream);
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);
    // Window-description storage: a 32-bit little-endian length, then the GIF.
    void ReadData(QIODevice& stream);
    void WriteData(QIODevice& stream);
    void LoadFromClipboardFormat(const QMimeData& data);
    void SaveToClipboardFormat(QMimeData& data);
    int AddFrame(const QImage& graphic);
    const QImage& GetBitmap();

    // Reading and writing over bytes. No frame is decoded here; with
    // decodeFirst the first frame is checked as its decoding would check it,
    // and a failure removes it and passes on.
    void ReadStream(const QByteArray& bytes, bool decodeFirst);
    QByteArray WriteStream(bool withLength);

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    TGIFFrame& Frame(int i) { return *frames_.at(static_cast<std::size_t>(i)); }
    int FrameIndex() const { return frameIndex_; }
    void SetFrameIndex(int i) { frameIndex_ = i; }
    int Version() const { return version_; }
    QString VersionText() const;
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    TOptColor BackgroundColor() const { return background_; }
    void SetBackgroundColor(TOptColor c) { background_ = c; }
    bool Looping() const { return looping_; }
    void SetLooping(bool v) { looping_ = v; }
    std::uint16_t RepeatCount() const { return repeatCount_; }
    void SetRepeatCount(std::uint16_t n) { repeatCount_ = n; }
    QList<QByteArray>& Comment() { return data_->Comment; }
    const TGIFData& Data() const { return *data_; }

    // Name of the clipboard format that carries GIF data.
    static QString ClipboardFormat() { return QStringLiteral("GIF Image"); }

    std::function<void(TProgressStage stage, int percent, const QString& message)> OnProgress;
    std::function<void()> OnChange;

private:
    friend class TGIFFrame;
    void NewImage();
    void Changed();
    void Progress(TProgressStage stage, int percent, const QString& message = {});
    void RecomputeScreen();
    void ReadFrame(class GifReader& r, TGIFFrame& frame);

    std::shared_ptr<TGIFData> data_;
    std::uint8_t version_ = 0;
    std::vector<std::unique_ptr<TGIFFrame>> frames_;
    int frameIndex_ = -1;
    std::uint16_t screenWidth_ = 0;
    std::uint16_t screenHeight_ = 0;
    TOptColor background_;
    bool looping_ = false;
    std::uint16_t repeatCount_ = 1;
    bool transparentFlag_ = true;
};

// Program start: the "GIF Image" clipboard format is registered and, with the
// "gif" extension ("CompuServe GIF Image"), bound to TGIFImage in the picture
// container; returns the format's number. Program end: the binding is dropped.
unsigned RegisterGIFImage();
void UnregisterGIFImage();
