#pragma once
// The value of a dataset field in the current row. A mask formats numbers
// (FormatFloat) and dates (FormatDateTime); without one the field's display
// text is printed. A null value prints nothing.
#include "platform/report/ReportText.h"

#include <QHash>
#include <QPointer>

#include "platform/db/DataSet.h"

class TReportDBText : public TReportText {
    Q_OBJECT
public:
    explicit TReportDBText(TReportBand* band);

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* d) { dataSet_ = d; }
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& f) { dataField_ = f; }
    const QString& Mask() const { return mask_; }
    void SetMask(const QString& m)
    {
        mask_ = m;
        formatted_.clear();
    }

    // Raises Exception when the field is not in the dataset.
    QString PrintValue(const TReport& report) const override;

private:
    QPointer<TDataSet> dataSet_;
    QString dataField_;
    QString mask_;
    // Numbers already written with the mask: a column repeats its values from
    // row to row, and the settings numbers are written with are fixed.
    mutable QHash<quint64, QString> formatted_;  // by the bits of the value
};
