/*
 * Makes each band a Qt child of its report and lists the elements that are its own children.
 */
#include "platform/report/ReportBand.h"

#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportElement.h"

TReportBand::TReportBand(TReport* report, TReportBandKind kind, double height)
    : QObject(report), kind_(kind), height_(height)
{
}

TReport* TReportBand::Report() const
{
    // Null when the parent is not a TReport.
    return qobject_cast<TReport*>(parent());
}

std::vector<TReportElement*> TReportBand::Elements() const
{
    std::vector<TReportElement*> out;
    // Only TReportElement children are kept, in creation order.
    for (QObject* child : children())
        if (auto* e = qobject_cast<TReportElement*>(child))
            out.push_back(e);
    return out;
}
