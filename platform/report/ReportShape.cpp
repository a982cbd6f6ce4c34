/*
 * Builds a shape on its band, of the given kind.
 */
#include "platform/report/ReportShape.h"

TReportShape::TReportShape(TReportBand* band, TShapeKind shape) : TReportElement(band), shape_(shape) {}
