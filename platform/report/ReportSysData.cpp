/*
 * Builds the value a print-data element shows: the fixed text followed by the report's print date,
 * time, both, or the page number.
 */
#include "platform/report/ReportSysData.h"

#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"

TReportSysData::TReportSysData(TReportBand* band, TSysDataKind data, const QString& text)
    : TReportText(band), data_(data), text_(text)
{
    // Auto-size is on from the start, so the element widens to its value.
    SetAutoSize(true);
}

QString TReportSysData::PrintValue(const TReport& report) const
{
    const TDateTime when = report.PrintDateTime();
    switch (data_) {
    case qrsDate:
        return text_ + DateToStr(when);
    case qrsTime:
        return text_ + TimeToStr(when);
    case qrsDateTime:
        return text_ + DateToStr(when) + QLatin1Char(' ') + TimeToStr(when);
    case qrsPageNumber:
        return text_ + IntToStr(report.PageNumber());
    }
    return text_;
}
