#pragma once
// Hands the rows of a database dataset to a client dataset and writes the
// client's changes back, one statement per changed row, every value bound.
// Before each row is written BeforeUpdateRecord may take the row over or
// narrow the columns written (through the provider flags of the delta).
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"

#include <QObject>
#include <functional>
#include <vector>

class TSqlDataSet;
class TConnection;

enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = int;

enum class TUpdateKind { ukModify, ukInsert, ukDelete };

// A failed row of an apply, as the client dataset reports it.
class EReconcileError : public EDatabaseError {
public:
    explicit EReconcileError(QString m, int code = 0) : EDatabaseError(std::move(m), code) {}
    int ErrorCode() const noexcept { return Code(); }
};

// What the provider knows of one column of the rows it delivered.
struct TProviderField {
    QString name;
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;
    QString originTable, originColumn;
    TProviderFlags flags = pfInUpdate | pfInWhere;
};

// One column of a changed row.
class TDeltaField {
public:
    TDeltaField(TProviderField info, QVariant oldValue, QVariant newValue, bool deleting)
        : info_(std::move(info)), old_(std::move(oldValue)), new_(std::move(newValue)), deleting_(deleting)
    {
    }
    const QString& FieldName() const { return info_.name; }
    TFieldType DataType() const { return info_.type; }
    const QString& OriginTable() const { return info_.originTable; }
    const QString& OriginColumn() const { return info_.originColumn; }
    TProviderFlags ProviderFlags() const { return info_.flags; }
    void SetProviderFlags(TProviderFlags f) { info_.flags = f; }
    const QVariant& OldValue() const { return old_; }
    const QVariant& NewValue() const { return new_; }
    // The row's value: the old one of a deleted row, else the new one.
    const QVariant& Value() const { return deleting_ ? old_ : new_; }
    bool Changed() const;

private:
    TProviderField info_;
    QVariant old_, new_;
    bool deleting_;
};

// One changed row on its way to the database.
class TDelta {
public:
    TDelta(TUpdateKind kind, std::vector<TDeltaField> fields) : kind_(kind), fields_(std::move(fields)) {}
    TUpdateKind UpdateKind() const { return kind_; }
    int FieldCount() const { return int(fields_.size()); }
    TDeltaField& Fields(int i) { return fields_.at(size_t(i)); }
    TDeltaField* FindField(const QString& name);
    // Raises EDatabaseError when there is no such column.
    TDeltaField& FieldByName(const QString& name);

private:
    TUpdateKind kind_;
    std::vector<TDeltaField> fields_;
};

class TDataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit TDataSetProvider(QObject* parent = nullptr) : QObject(parent) {}

    TSqlDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TSqlDataSet* d) { dataSet_ = d; }

    // The rows of the source dataset (opened when closed, and then closed
    // again) with the description of its data columns.
    struct Packet {
        std::vector<TProviderField> fields;
        std::vector<TDataSet::Record> rows;
    };
    Packet GetRecords();
    // The columns of the last delivery.
    const std::vector<TProviderField>& FieldInfo() const { return fields_; }

    // Outcome of one row of ApplyUpdates.
    struct Result {
        bool applied = false;
        bool failed = false;
        QString message;
        int code = 0;
    };
    // Writes the rows in order inside one transaction (a savepoint when the
    // caller has one open). When more than maxErrors rows fail (maxErrors -1:
    // no limit) it stops, rolls everything back and reports no row applied.
    // Returns the number of failed rows.
    int ApplyUpdates(std::vector<TDelta>& deltas, int maxErrors, std::vector<Result>& results);

    std::function<void(TDataSetProvider& sender, TSqlDataSet& sourceDS, TDelta& deltaDS, TUpdateKind updateKind,
                       bool& applied)>
        BeforeUpdateRecord;

private:
    TConnection& Conn() const;
    TSqlDataSet& Source() const;
    // The table written: the source's update table, else the single table the
    // updatable columns come from.
    QString UpdateTable(TDelta& delta) const;
    void ApplyOne(TDelta& delta);

    TSqlDataSet* dataSet_ = nullptr;
    std::vector<TProviderField> fields_;
};
