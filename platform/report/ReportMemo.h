#pragma once
// Several lines of text, printed one under the other.
#include "platform/report/ReportText.h"

#include <QStringList>

class TReportMemo : public TReportText {
    Q_OBJECT
public:
    explicit TReportMemo(TReportBand* band);

    const QStringList& Lines() const { return lines_; }
    QStringList& Lines() { return lines_; }
    void SetLines(const QStringList& l) { lines_ = l; }

    QString PrintValue(const TReport& report) const override;

private:
    QStringList lines_;
};
