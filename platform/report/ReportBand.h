#pragma once
// A horizontal strip of the report. Its kind says when it prints; its height
// is the design height, grown by any stretching text it holds.
//
// Group headers print before the first row and whenever the value of their
// expression (a field of the report's dataset, "dataset.FIELD" or "FIELD")
// changes; their footer band prints after the group's last row. A header
// without expression prints once, before the first row. A sub-detail prints
// once per row of its own dataset after each row of the report, between its
// header and footer bands, which print only when it has rows.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class TReport;
class TReportElement;
#include "platform/db/DataSet.h"

enum TReportBandKind {
    rbTitle,
    rbPageHeader,
    rbColumnHeader,
    rbGroupHeader,
    rbGroupFooter,
    rbDetail,
    rbSubDetail,
    rbSummary,
    rbPageFooter
};

class TReportBand : public QObject {
    Q_OBJECT
public:
    TReportBand(TReport* report, TReportBandKind kind, double height = 40);

    TReport* Report() const;
    TReportBandKind Kind() const { return kind_; }
    double Height() const { return height_; }
    void SetHeight(double h) { height_ = h; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool b) { enabled_ = b; }

    // The elements in the order they were created (the order they print in).
    std::vector<TReportElement*> Elements() const;

    const QString& Expression() const { return expression_; }
    void SetExpression(const QString& e) { expression_ = e; }
    TReportBand* HeaderBand() const { return header_; }
    void SetHeaderBand(TReportBand* b) { header_ = b; }
    TReportBand* FooterBand() const { return footer_; }
    void SetFooterBand(TReportBand* b) { footer_ = b; }
    // Sub-detail: its rows. Group header: where its expression is read, when
    // not the report's dataset.
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* d) { dataSet_ = d; }

    // Asked each time the band is about to print; PrintBand starts true.
    std::function<void(TReportBand& sender, bool& PrintBand)> BeforePrint;

private:
    TReportBandKind kind_;
    double height_;
    bool enabled_ = true;
    QString expression_;
    QPointer<TReportBand> header_, footer_;
    QPointer<TDataSet> dataSet_;
};
