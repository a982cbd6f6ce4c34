/*
 * Covers the output side of reports: decoding JPEG pictures, placing a picture in its element,
 * painting a prepared page to an image, writing PDF files and printer output, showing the busy
 * cursor while pages are painted, and handing preview and print to an installed responder.
 * SolidJpeg builds real JPEG bytes in memory with libjpeg. Near compares colours with a tolerance,
 * because JPEG is lossy. The Output fixture builds a one-page header holding a picture, a thick
 * line and a caption. Most tests call Prepare and then inspect the laid-out items or the rendered
 * pixels. RecordingOutput replaces the global responder only for its own lifetime.
 */
#include "platform/report/JpegImage.h"
#include "platform/report/Report.h"
#include "platform/report/ReportImage.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportShape.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/BusyCursor.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace {

// A JPEG of a solid colour, written with libjpeg.
QByteArray SolidJpeg(int width, int height, QRgb colour, bool gray = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager must be in place before jpeg_create_compress. The standard one ends the
    // process on a fatal error rather than throwing.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself and fills in buffer and size at
    // jpeg_finish_compress. That is why the buffer is released with std::free rather than delete.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    // Components and colour space must be set before jpeg_set_defaults, because the defaults are
    // chosen from in_color_space.
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // A high quality keeps a solid colour within the tolerance that Near allows.
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The picture is one flat colour, so a single row is filled once and reused for every
    // scanline. A 40-pixel colour row takes 120 bytes, and a gray row takes 40.
    std::vector<unsigned char> row(size_t(width) * (gray ? 1 : 3));
    for (int x = 0; x < width; ++x) {
        if (gray) {
            // qGray weighs the three channels. For an equal triple such as 90,90,90 it returns 90.
            row[size_t(x)] = uchar(qGray(colour));
        } else {
            row[size_t(3 * x)] = uchar(qRed(colour));
            row[size_t(3 * x + 1)] = uchar(qGreen(colour));
            row[size_t(3 * x + 2)] = uchar(qBlue(colour));
        }
    }
    // jpeg_write_scanlines advances next_scanline by one per row written, so the loop ends after
    // image_height rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the libjpeg buffer is freed.
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// Compares only red, green and blue, each within the tolerance; alpha is ignored.
bool Near(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(JpegImage, DecodesColourAndGrayPicturesAndRefusesBrokenOnes)
{
    const QImage colour = DecodeJpeg(SolidJpeg(40, 30, qRgb(200, 30, 60)));
    ASSERT_EQ(colour.size(), QSize(40, 30));
    EXPECT_TRUE(Near(colour.pixel(20, 15), qRgb(200, 30, 60))) << std::hex << colour.pixel(20, 15);
    // A one-component gray JPEG must come back as an image whose pixels read as the matching gray
    // triple.
    const QImage gray = DecodeJpeg(SolidJpeg(8, 9, qRgb(90, 90, 90), true));
    ASSERT_EQ(gray.size(), QSize(8, 9));
    EXPECT_TRUE(Near(gray.pixel(4, 4), qRgb(90, 90, 90)));

    const QByteArray good = SolidJpeg(40, 30, qRgb(1, 2, 3));
    // Rejected inputs are: empty data, a header of another format, a JPEG cut after 20 bytes, and
    // the first three bytes of a real JPEG followed by 200 filler bytes.
    const QByteArray broken[] = {QByteArray(), QByteArray("GIF89a not a jpeg"), good.left(20),
                                 good.left(3) + QByteArray(200, '\x55')};
    // Each failure must surface as the library's Exception, not a crash. The size is printed so
    // the failing case can be told apart.
    for (const QByteArray& data : broken)
        EXPECT_THROW(DecodeJpeg(data), Exception) << data.size();
    EXPECT_THROW(LoadJpegFile(QStringLiteral("/nonexistent/logo.jpg")), EInOutError);
}

// A one-page report with a logo, a thick line and a caption.
class Output : public ::testing::Test {
protected:
    Output()
    {
        // The title set here is what the preview window shows as its caption (checked in
        // WithoutResponderThePreviewWindowShowsThePages).
        report.SetReportTitle(QStringLiteral("Relatório de Validação de Comunicado"));
        header->setObjectName(QStringLiteral("qrb_CabPag"));
        logo->setObjectName(QStringLiteral("QRImage1"));
        // A 120 by 60 element holding a 30 by 20 picture, so stretching and centring give
        // different targets.
        logo->SetBounds(0, 0, 120, 60);
        logo->LoadJpeg(SolidJpeg(30, 20, qRgb(0, 0, 255)));
        line->setObjectName(QStringLiteral("qsp_LinhaDiv"));
        line->SetBounds(0, 90, 718, 4);
        line->SetPenWidth(2);
        caption->setObjectName(QStringLiteral("QRLabel1"));
        caption->SetBounds(200, 20, 100, 17);
    }

    TReport report;
    // Members are initialised in declaration order, so report exists before the bands and elements
    // that take its address.
    TReportBand* header = new TReportBand(&report, rbPageHeader, 100);
    TReportImage* logo = new TReportImage(header);
    TReportShape* line = new TReportShape(header, qrsHorLine);
    TReportLabel* caption = new TReportLabel(header, QStringLiteral("Ordavia - XOG"));
    // Page items are offset by this 10 mm margin, which is about 37.8 pixels.
    const double margin = TReport::MmToPixels(10);
};

TEST_F(Output, APictureIsStretchedToItsElementOrDrawnAtItsOwnSize)
{
    logo->SetStretch(true);
    report.Prepare();
    const TReportItem* item = report.Pages()[0].Find("QRImage1");
    ASSERT_NE(item, nullptr);
    // Stretched, the picture's target is the whole element, moved by the margin.
    EXPECT_EQ(item->target, QRectF(margin, margin, 120, 60));

    logo->SetStretch(false);
    logo->SetCenter(true);
    report.Prepare();
    item = report.Pages()[0].Find("QRImage1");
    // Centred at its own size: (120 - 30) / 2 = 45 across and (60 - 20) / 2 = 20 down. The item's
    // rect still records the element.
    EXPECT_EQ(item->target, QRectF(margin + 45, margin + 20, 30, 20));
    EXPECT_EQ(item->rect, QRectF(margin, margin, 120, 60));
}

TEST_F(Output, ThePaintedPageShowsPictureLineAndText)
{
    logo->SetStretch(true);
    report.Prepare();
    const QImage page = TReportRenderer::RenderPage(report.Pages()[0], 96);
    // At 96 dpi the page is about 793.7 by 1122.5 pixels, so the image is 794 by 1123.
    EXPECT_EQ(page.size(), QSize(794, 1123));
    EXPECT_TRUE(Near(page.pixel(int(margin + 60), int(margin + 30)), qRgb(0, 0, 255)));
    // The line's bounds start at 90 and are 4 tall, so it is drawn through their middle at 92. The
    // 2-pixel pen covers that row but not row 95.
    EXPECT_EQ(qGray(page.pixel(int(margin + 300), int(margin + 92))), 0);  // the 2-pixel line
    EXPECT_EQ(page.pixel(int(margin + 300), int(margin + 95)), qRgb(255, 255, 255));
    int dark = 0;
    // Counts dark pixels inside the caption's 100 by 17 box instead of matching glyph shapes.
    for (int y = int(margin + 20); y < int(margin + 37); ++y)
        for (int x = int(margin + 200); x < int(margin + 300); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);  // the caption
}

TEST_F(Output, PdfIsWrittenWithOnePagePerReportPage)
{
    // The body holds about 1122.5 - 2 × 37.8 - 100 ≈ 947 pixels under the header. Two 400-pixel
    // rows fit, so the third row opens page 2.
    auto* detail = new TReportBand(&report, rbDetail, 400);
    new TReportLabel(detail, QStringLiteral("linha"));
    int left = 3;
    // left-- > 0 is true three times and then false, giving three rows. It is reset before each
    // further run.
    report.OnNeedData = [&](TReport&, bool& MoreData) { MoreData = left-- > 0; };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    report.ExportToPdf(file);
    ASSERT_EQ(report.PageNumber(), 2);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The trailing newline, carriage return or space keeps the page-tree node "/Type /Pages" out
    // of the count.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);

    // A file in a folder that does not exist is reported as EInOutError.
    EXPECT_THROW(report.ExportToPdf(dir.filePath(QStringLiteral("faltando/relatorio.pdf"))), EInOutError);

    // The printer path paints the same pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
    left = 3;
    // Printing lays the report out again, which is why the row count was reset first.
    report.Print(printer);
    QFile printed(printer.outputFileName());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

// Painting the pages of a long report (for the preview, the printer or a PDF)
// takes as long as preparing them: the user sees the hour-glass throughout.
TEST_F(Output, PagesArePaintedUnderTheBusyCursor)
{
    // QPainter asks its device for the paint engine when it begins painting. Overriding
    // paintEngine therefore records whether the busy cursor was on at that moment; the flag is
    // mutable because the override is const.
    class Espia : public QPdfWriter {
    public:
        using QPdfWriter::QPdfWriter;
        QPaintEngine* paintEngine() const override
        {
            ocupado = ocupado || IsBusyCursor();
            return QPdfWriter::paintEngine();
        }
        mutable bool ocupado = false;
    };
    auto* detail = new TReportBand(&report, rbDetail, 400);
    new TReportLabel(detail, QStringLiteral("linha"));
    int left = 3;
    report.OnNeedData = [&](TReport&, bool& MoreData) { MoreData = left-- > 0; };
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
    report.Print(printer);
    ASSERT_EQ(report.PageNumber(), 2);
    // Print must have restored the cursor when it returned.
    ASSERT_FALSE(IsBusyCursor());

    report.Prepare();
    Espia espia(dir.filePath(QStringLiteral("espia.pdf")));
    // Painting already-prepared pages shows the busy cursor on its own, and restores it
    // afterwards.
    TReportRenderer::PaintPages(espia, report.Pages());
    EXPECT_TRUE(espia.ocupado);
    EXPECT_FALSE(IsBusyCursor());
}

TEST_F(Output, WithoutResponderThePreviewWindowShowsThePages)
{
    int page = -1;
    QString title;
    // Queued for the event loop: it runs only while Preview keeps its window open and the loop
    // turns. Rejecting the dialog is what lets Preview return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TReportPreview*>(w); dialog && dialog->isVisible()) {
                page = dialog->CurrentPage();
                title = dialog->windowTitle();
                dialog->reject();
            }
    });
    report.Preview();
    EXPECT_EQ(page, 1);
    EXPECT_EQ(title, "Relatório de Validação de Comunicado");
}

class RecordingOutput : public ReportOutputResponder {
public:
    // SetReportOutputResponder returns the responder it replaces. That responder is kept so the
    // destructor can put it back, which leaves later tests with the earlier behaviour.
    RecordingOutput() : previous_(SetReportOutputResponder(this)) {}
    ~RecordingOutput() override { SetReportOutputResponder(previous_); }
    // Records the page count it receives, which shows the report was prepared before being handed
    // over.
    void Preview(TReport& report) override { calls << "preview:" + QString::number(report.PageCount()); }
    void Print(TReport& report) override { calls << "print:" + QString::number(report.PageCount()); }
    QStringList calls;

private:
    ReportOutputResponder* previous_;
};

TEST_F(Output, PreviewAndPrintHandThePreparedReportToTheResponder)
{
    RecordingOutput output;
    report.Preview();
    report.Print();
    // With a responder installed, no window opens: both calls go to it, each carrying the one-page
    // report.
    EXPECT_EQ(output.calls, (QStringList{"preview:1", "print:1"}));
}

}  // namespace
