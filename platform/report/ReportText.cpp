/*
 * Gives each new text element an Arial 10-point font.
 */
#include "platform/report/ReportText.h"

TReportText::TReportText(TReportBand* band) : TReportElement(band), font_(QStringLiteral("Arial"), 10) {}
