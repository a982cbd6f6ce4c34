/*
 * Decodes JPEG bytes into a QImage with libjpeg and turns library failures into exceptions.
 * DecodeJpeg checks the signature with IsJpeg, then calls Decode, which installs an error manager
 * whose error_exit jumps back into Decode. Decode then destroys the decompressor and copies the
 * library's message out, and DecodeJpeg raises it as an Exception. LoadJpegFile reads a whole file
 * and passes it to DecodeJpeg. CMYK and YCCK sources come out as 32-bit RGB and every other colour
 * space as 24-bit RGB.
 */
#include "platform/report/JpegImage.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it
// jumps back to the decoder. No object with a destructor is created between
// the jump's setup and the jump.
struct ErrorManager {
    // pub must stay the first member, because OnError casts the jpeg_error_mgr pointer that
    // libjpeg hands back into the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Never returns; control resumes at the setjmp in Decode with a nonzero value.
    std::longjmp(err->jump, 1);
}

// Drops warnings and trace messages, which libjpeg's default handler would print to stderr.
void OnMessage(j_common_ptr) {}

// Pictures larger than this are refused rather than allocated.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

bool Decode(const QByteArray& data, QImage& image, char* message)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    err.message[0] = 0;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    // Yields 0 when the jump is set up, and nonzero only after OnError jumps back with err.message
    // filled.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // YCCK is decoded to CMYK by libjpeg, so both go through the ink conversion below; every other
    // space is requested as RGB.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const long long pixels = static_cast<long long>(cinfo.output_width) * cinfo.output_height;
    // Example: 8192 × 8192 equals kMaxPixels and is accepted, while 8193 × 8192 is refused.
    if (pixels <= 0 || pixels > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", "dimensões inválidas");
        return false;
    }
    // An ARGB32 row has 4 bytes per pixel, the same as a CMYK scanline, so libjpeg writes straight
    // into the image; RGB888 matches 3-byte RGB.
    image = QImage(int(cinfo.output_width), int(cinfo.output_height), cmyk ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", "memória insuficiente");
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* row = image.scanLine(int(cinfo.output_scanline));
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (cmyk) {
            // Decoded in place: 4 bytes in, one 32-bit pixel out. Adobe files
            // store the inks inverted, which is how libjpeg hands them over.
            auto* px = reinterpret_cast<QRgb*>(row);
            for (unsigned x = 0; x < cinfo.output_width; ++x) {
                const unsigned char* p = row + 4 * x;
                const int k = p[3];
                // Example: C, M, Y, K = 200, 100, 50, 128 gives 100, 50, 25 with integer division,
                // and qRgb sets alpha to 255.
                px[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool IsJpeg(const QByteArray& data)
{
    // Requires the FF D8 start marker plus the FF of the next marker, so data shorter than 3 bytes
    // never counts as JPEG.
    return data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

QImage DecodeJpeg(const QByteArray& data)
{
    if (!IsJpeg(data))
        throw Exception(QStringLiteral("A imagem não está no formato JPEG."));
    QImage image;
    char message[JMSG_LENGTH_MAX] = {0};
    if (!Decode(data, image, message))
        throw Exception(Format("Imagem JPEG inválida: %s.", {QString::fromLocal8Bit(message)}));
    return image;
}

QImage LoadJpegFile(const QString& fileName)
{
    QFile f(fileName);
    // A failed open raises EInOutError; bad contents raise Exception from DecodeJpeg.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(Format("Não foi possível ler o arquivo '%s'.", {fileName}));
    return DecodeJpeg(f.readAll());
}
