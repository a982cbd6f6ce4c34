#include "platform/report/ReportRenderer.h"

#include "platform/report/ReportEngine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/BusyCursor.h"

#include <QPagedPaintDevice>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <optional>

namespace {

// Fonts are sized in points; under the painter's scaling a point would grow
// with the device resolution, so the size is brought back to 96 dpi terms.
QFont DeviceFont(const QFont& font, const QPaintDevice* device)
{
    QFont f = font;
    if (font.pointSizeF() > 0 && device && device->logicalDpiY() > 0)
        f.setPointSizeF(font.pointSizeF() * 96.0 / device->logicalDpiY());
    return f;
}

void PaintInScale(QPainter& painter, const TReportPage& page, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    TReportRenderer::PaintPage(painter, page);
    painter.restore();
}

}  // namespace

void TReportRenderer::PaintPage(QPainter& painter, const TReportPage& page)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The painter's state is set only where it changes from one item to the
    // next: a page holds hundreds of texts in a handful of fonts, and every
    // change of state is written to a PDF or a printer.
    painter.save();
    const QFont* lastFont = nullptr;
    std::optional<QFontMetricsF> metrics;
    QColor lastColor;
    bool penIsText = false;
    bool clipped = false;
    auto unclip = [&] {
        if (clipped) {
            painter.setClipping(false);
            clipped = false;
        }
    };
    for (const TReportItem& item : page.items) {
        switch (item.kind) {
        case TReportItem::Kind::Text: {
            // Items of one element share its font's data: the pointer
            // comparison settles most of them.
            if (!lastFont || (!lastFont->isCopyOf(item.font) && !(*lastFont == item.font))) {
                painter.setFont(DeviceFont(item.font, painter.device()));
                metrics.emplace(painter.font(), painter.device());
                lastFont = &item.font;
            }
            if (!penIsText || lastColor != item.color) {
                painter.setPen(item.color);
                lastColor = item.color;
                penIsText = true;
            }
            if (item.clip) {
                painter.setClipRect(item.rect.adjusted(0, 0, 1, 1));
                clipped = true;
            } else {
                unclip();
            }
            // Each line from its baseline: the text is laid out already, and a
            // layout per line again would cost as much as the layout itself.
            double baseline = item.rect.top() + metrics->ascent();
            for (const QString& text : item.lines) {
                double x = item.rect.left();
                if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                    // Measured as the layout measures (remembered per font): a
                    // column repeats its values from row to row.
                    const double free = item.rect.width() - TReportEngine::TextWidth(text, item.font);
                    x += item.alignment & Qt::AlignRight ? free : free / 2;
                }
                if (!text.isEmpty())
                    painter.drawText(QPointF(x, baseline), text);
                baseline += item.lineHeight;
            }
            break;
        }
        case TReportItem::Kind::Line:
            unclip();
            painter.setPen(QPen(item.penColor, item.penWidth, Qt::SolidLine, Qt::FlatCap));
            penIsText = false;
            painter.drawLine(item.line);
            break;
        case TReportItem::Kind::Rect:
            unclip();
            painter.setPen(QPen(item.penColor, item.penWidth));
            penIsText = false;
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
            break;
        case TReportItem::Kind::Image:
            painter.setClipRect(item.rect);
            clipped = true;
            painter.drawImage(item.target, item.image);
            break;
        }
    }
    painter.restore();
}

void TReportRenderer::PaintPages(QPagedPaintDevice& device, const std::vector<TReportPage>& pages)
{
    size_t i = 0;
    PaintPages(device, [&](TReportPage& page) {
        if (i == pages.size())
            return false;
        page = pages[i++];
        return true;
    });
}

void TReportRenderer::PaintPages(QPagedPaintDevice& device, const PageSource& next)
{
    // The pages of a long report take as long to paint as to prepare.
    BusyCursorGuard busy;
    QPainter painter;
    if (!painter.begin(&device))
        throw EInOutError(QStringLiteral("Não foi possível iniciar a impressão do relatório."));
    // Whatever the layout raises ends the painting too; the device is left
    // to its owner, who keeps nothing of an unfinished job.
    struct EndGuard {
        QPainter& p;
        ~EndGuard()
        {
            if (p.isActive())
                p.end();
        }
    } guard{painter};
    const double scale = device.logicalDpiX() / 96.0;
    bool first = true;
    TReportPage page;
    while (next(page)) {
        if (!first && !device.newPage()) {
            painter.end();
            throw EInOutError(QStringLiteral("Não foi possível iniciar uma nova página do relatório."));
        }
        first = false;
        PaintInScale(painter, page, scale);
        page = TReportPage();
    }
    painter.end();
}

QImage TReportRenderer::RenderPage(const TReportPage& page, double dpi)
{
    const double scale = dpi / 96.0;
    QImage image(int(std::ceil(page.size.width() * scale)), int(std::ceil(page.size.height() * scale)),
                 QImage::Format_ARGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintInScale(painter, page, scale);
    return image;
}
