/*
 * Looks a page's items up by the objectName of the element that printed them, by a linear scan in
 * the order they were placed, so an element printed several times yields several items.
 */
#include "platform/report/ReportPage.h"

const TReportItem* TReportPage::Find(const QString& name) const
{
    for (const TReportItem& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

std::vector<const TReportItem*> TReportPage::FindAll(const QString& name) const
{
    std::vector<const TReportItem*> out;
    for (const TReportItem& item : items)
        if (item.name == name)
            out.push_back(&item);
    return out;
}

// Only Text items count, so lines, rectangles and images printed under the same name are left out.
QStringList TReportPage::Texts(const QString& name) const
{
    QStringList out;
    for (const TReportItem& item : items)
        if (item.name == name && item.kind == TReportItem::Kind::Text)
            out << item.text;
    return out;
}
