#pragma once
// Paints the page model with QPainter: on a preview, a printer, a PDF writer or
// an image.
#include "platform/report/ReportPage.h"

#include <QImage>
#include <functional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

class TReportRenderer {
public:
    // The painter's coordinates must be layout pixels (1/96 inch).
    static void PaintPage(QPainter& painter, const TReportPage& page);
    // One device page per report page, scaled from layout pixels to the
    // device's resolution; the device's paint area must start at the paper's
    // corner. Raises EInOutError when the device cannot be painted on.
    static void PaintPages(QPagedPaintDevice& device, const std::vector<TReportPage>& pages);
    // The same for pages handed over one at a time as they are laid out:
    // next fills the page and answers false when there is none left. Each
    // page is painted and let go before the next is asked for.
    using PageSource = std::function<bool(TReportPage& page)>;
    static void PaintPages(QPagedPaintDevice& device, const PageSource& next);
    // The page on white at the given resolution.
    static QImage RenderPage(const TReportPage& page, double dpi = 96);
};
