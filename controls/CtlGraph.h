#pragma once
// Bitmap conversion into a device-independent bitmap of a chosen pixel format, with
// the colour reductions the picture writers need to reach a 256-colour palette.
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <cstdint>
#include <optional>

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// Colour reduction methods; the values are stored, keep them.
enum TMappingMethod : std::uint8_t {
    mmHistogram = 0,
    mmQuantize = 1,
    mmTrunc784 = 2,
    mmTrunc666 = 3,
    mmTripel = 4,
    mmGrayscale = 5
};

// The library-wide default reduction.
inline constexpr TMappingMethod DefaultMappingMethod = mmHistogram;

// A bitmap file ("BM", information header, palette, bits) of the wanted format.
// A null image fails with "Bitmap image is not valid"; a format the conversion
// does not handle ends in the not-implemented report (an information box, then a
// silent abort).
QByteArray ConvertBitmapToStream(const QImage& bitmap, TPixelFormat pixelFormat, TMappingMethod method);
// The same with the pixels of one key colour (a GIF's transparent colour) kept
// out of the histogram reduction: the key takes palette entry 0 of its own,
// however many colours the others have.
QByteArray ConvertBitmapToStream(const QImage& bitmap, TPixelFormat pixelFormat, TMappingMethod method,
                                 std::optional<QRgb> keyColour);
// 1, 4, 8 or 24 bits per pixel by the number of colours, with the default method.
QByteArray ConvertBitmapForColors(const QImage& bitmap, int colors);
TPixelFormat BitmapPixelFormat(const QImage& bitmap);
// The bitmap's own form as a bitmap file (1, 8, 24 or 32 bits per pixel).
QByteArray PackBitmapAsDIB(const QImage& bitmap);

// Reads a bitmap file back (1, 4, 8, 24 or 32 bits, uncompressed). Fails with
// "Bitmap image is not valid" on anything malformed.
QImage LoadBitmapFromDIB(const QByteArray& dib);

// Shows "Function not yet implemented" and aborts silently.
[[noreturn]] void NotImplemented();

// Index of the nearest level of a table of 4, 6, 7 or 8 levels (equal distance: the lower).
int NearestLevelIndex(int levels, std::uint8_t value);

class EReadError : public Exception {
public:
    using Exception::Exception;
};

// Reads exactly `size` bytes that a stream declared it holds, or fails with
// "Stream read error". The size is checked against what the stream still
// holds before anything is allocated: a forged size costs no memory.
QByteArray ReadDeclared(QIODevice& stream, std::uint64_t size);

class EWriteError : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

class EResNotFound : public Exception {
public:
    using Exception::Exception;
};
