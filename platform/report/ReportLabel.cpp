/*
 * A label prints its caption unchanged, whatever the report; a new label sizes itself to that
 * caption.
 */
#include "platform/report/ReportLabel.h"

TReportLabel::TReportLabel(TReportBand* band, const QString& caption) : TReportText(band), caption_(caption)
{
    SetAutoSize(true);
}

QString TReportLabel::PrintValue(const TReport&) const
{
    return caption_;
}
