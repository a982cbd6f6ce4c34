#pragma once
// Data of the print itself: the date and time the report was prepared or the
// number of the page, after a fixed text.
#include "platform/report/ReportText.h"

enum TSysDataKind { qrsDate, qrsTime, qrsDateTime, qrsPageNumber };

class TReportSysData : public TReportText {
    Q_OBJECT
public:
    explicit TReportSysData(TReportBand* band, TSysDataKind data = qrsDate, const QString& text = {});

    TSysDataKind Data() const { return data_; }
    void SetData(TSysDataKind d) { data_ = d; }
    const QString& Text() const { return text_; }
    void SetText(const QString& s) { text_ = s; }

    QString PrintValue(const TReport& report) const override;

private:
    TSysDataKind data_;
    QString text_;
};
