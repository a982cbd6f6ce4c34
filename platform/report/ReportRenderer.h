#pragma once
// Paints the page model with QPainter: on a preview, a printer, a PDF writer or
// an image.
#include "platform/report/ReportPage.h"

#include <QImage>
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
    // The page on white at the given resolution.
    static QImage RenderPage(const TReportPage& page, double dpi = 96);
};
