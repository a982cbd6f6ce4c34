/*
 * Makes each element a Qt child of its band and sets its rectangle in one call.
 */
#include "platform/report/ReportElement.h"

#include "platform/report/ReportBand.h"

TReportElement::TReportElement(TReportBand* band) : QObject(band) {}

TReportBand* TReportElement::Band() const
{
    // Null when the parent is not a TReportBand.
    return qobject_cast<TReportBand*>(parent());
}

void TReportElement::SetBounds(double left, double top, double width, double height)
{
    // The four values are layout pixels relative to the band's top-left corner.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}
