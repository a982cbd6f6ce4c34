/*
 * A memo word-wraps by default and prints its lines joined by newlines.
 */
#include "platform/report/ReportMemo.h"

TReportMemo::TReportMemo(TReportBand* band) : TReportText(band)
{
    SetWordWrap(true);
}

QString TReportMemo::PrintValue(const TReport&) const
{
    return lines_.join(QLatin1Char('\n'));
}
