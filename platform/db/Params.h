#pragma once
// Named parameters of a statement. Names are matched without regard to case,
// as the old data-access layer did; every value reaches the engine bound.
#include "platform/db/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TParam {
public:
    explicit TParam(QString name = {}) : name_(std::move(name)) {}

    const QString& Name() const { return name_; }
    TFieldType DataType() const { return type_; }
    void SetDataType(TFieldType t) { type_ = t; }
    const QVariant& Value() const { return value_; }
    void SetValue(const QVariant& v);
    bool IsNull() const { return !value_.isValid() || value_.isNull(); }
    void Clear() { value_ = QVariant(); }

    QString AsString() const { return value_.toString(); }
    void SetAsString(const QString& s) { value_ = s; if (type_ == TFieldType::ftUnknown) type_ = TFieldType::ftString; }
    int AsInteger() const { return value_.toInt(); }
    void SetAsInteger(qint64 v) { value_ = QVariant::fromValue<qint64>(v); type_ = TFieldType::ftInteger; }
    double AsFloat() const { return value_.toDouble(); }
    void SetAsFloat(double v) { value_ = v; type_ = TFieldType::ftFloat; }
    // Dates are stored as text "YYYY-MM-DD" (with the time when it is not midnight).
    double AsDateTime() const { return value_.toDouble(); }
    void SetAsDateTime(double v) { value_ = v; type_ = TFieldType::ftDateTime; }
    void SetAsDate(double v) { SetAsDateTime(v); }
    bool AsBoolean() const { return value_.toBool(); }
    void SetAsBoolean(bool v) { value_ = v; type_ = TFieldType::ftBoolean; }

private:
    QString name_;
    TFieldType type_ = TFieldType::ftUnknown;
    QVariant value_;
};

class TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam& Items(int i) { return items_.at(size_t(i)); }
    const TParam& Items(int i) const { return items_.at(size_t(i)); }
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    // Raises EDatabaseError when there is no such parameter.
    TParam& ParamByName(const QString& name);
    // Rebuilds the list from the SQL text, keeping the values of names that stay.
    void ParseSQL(const QString& sql);
    void Clear() { items_.clear(); }
    void Add(const QString& name) { items_.emplace_back(name); }

    // The parameter names in a statement (":name" outside quotes and comments).
    static QStringList NamesIn(const QString& sql);

private:
    std::vector<TParam> items_;
};
