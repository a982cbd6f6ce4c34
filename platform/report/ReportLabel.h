#pragma once
// A fixed caption; the program changes it at run time as any property.
#include "platform/report/ReportText.h"

class TReportLabel : public TReportText {
    Q_OBJECT
public:
    explicit TReportLabel(TReportBand* band, const QString& caption = {});

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& s) { caption_ = s; }

    QString PrintValue(const TReport& report) const override;

private:
    QString caption_;
};
