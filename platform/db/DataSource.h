#pragma once
// The link between a dataset and the data-aware controls that show it: the
// controls hold the source, so the dataset behind it can change under them.
#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet)
    {
        if (dataSet_ == dataSet)
            return;
        dataSet_ = dataSet;
        emit dataSetChanged();
    }
    // Controls of a disabled source show nothing.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled)
    {
        if (enabled_ == enabled)
            return;
        enabled_ = enabled;
        emit dataSetChanged();
    }
    TDataSetState State() const
    {
        return dataSet_ && enabled_ ? dataSet_->State() : TDataSetState::dsInactive;
    }

signals:
    void dataSetChanged();

private:
    QPointer<TDataSet> dataSet_;
    bool enabled_ = true;
};
