/*
 * Gives typed read and write access to one column of a dataset's current record. Writes go through
 * Coerce, which turns any incoming variant into the storage form of the field's type before
 * SetCurrentValue stores it. Reads first ask the dataset's stored row directly for text, integers
 * or reals, and only fall back to the variant from CurrentValueRef, which is what answers for a
 * record being edited. DisplayText and SetText sit on top, applying formats, the shared mask
 * formatter and the OnGetText and OnSetText handlers.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

bool IsTextType(TFieldType t)
{
    return t == TFieldType::ftString || t == TFieldType::ftMemo;
}

bool IsIntegerType(TFieldType t)
{
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftLargeint;
}

bool IsDateType(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftDateTime;
}

TField::TField(TDataSet* dataSet, QString name, TFieldType type, int size, TFieldKind kind)
    : dataSet_(dataSet), name_(std::move(name)), type_(type), size_(size), kind_(kind)
{
}

// A single function-local static shared by every field; it stays empty until something assigns it,
// and DisplayText tests it before calling it.
std::function<QString(const QString&, const QString&)>& TField::MaskFormatter()
{
    static std::function<QString(const QString&, const QString&)> formatter;
    return formatter;
}

namespace {

double DateFromText(const QString& s)
{
    TDateTime d = 0;
    if (IsoToDate(s, d))
        return d;
    return StrToDate(s);
}

bool BoolFromText(const QString& s)
{
    // Matching ignores surrounding spaces and case, so " true " and "t" both give true; any text
    // outside the listed tokens raises EConvertError.
    const QString t = s.trimmed().toUpper();
    if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("1") || t == QLatin1String("S"))
        return true;
    if (t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("0") || t == QLatin1String("N"))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
}

bool IsNullVariant(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

}  // namespace

QVariant TField::Coerce(const QVariant& v) const
{
    if (IsNullVariant(v))
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    switch (type_) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        QString s;
        // Doubles and booleans are written the way AsString shows float and boolean fields,
        // through FloatToStr and True/False, rather than QVariant's own text.
        if (v.typeId() == QMetaType::Double)
            s = FloatToStr(v.toDouble());
        else if (v.typeId() == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            s = v.toString();
        // Only ftString is cut, memos never; with size_ 5, "abcdefg" is stored as "abcde", and a
        // size of 0 means no limit.
        if (type_ == TFieldType::ftString && size_ > 0 && s.size() > size_)
            s.truncate(size_);
        return s;
    }
    // All three integer types store a qint64: text goes through StrToInt64 and doubles are rounded
    // half away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        if (isText)
            return QVariant::fromValue<qint64>(StrToInt64(v.toString()));
        if (v.typeId() == QMetaType::Double)
            return QVariant::fromValue<qint64>(std::llround(v.toDouble()));
        return QVariant::fromValue<qint64>(v.toLongLong());
    case TFieldType::ftFloat:
        if (isText)
            return StrToFloat(v.toString());
        return v.toDouble();
    // Dates are stored as a double: text is parsed, QDate and QDateTime are converted, and
    // anything else is read as a number.
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        if (isText)
            return DateFromText(v.toString());
        if (v.typeId() == QMetaType::QDate)
            return FromQDate(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return FromQDateTime(v.toDateTime());
        return v.toDouble();
    case TFieldType::ftBoolean:
        if (isText)
            return BoolFromText(v.toString());
        return v.toBool();
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        return v.toByteArray();
    case TFieldType::ftUnknown:
        break;
    }
    return v;
}

QVariant TField::Value() const
{
    return dataSet_ ? dataSet_->CurrentValue(index_) : QVariant();
}

void TField::SetValue(const QVariant& v)
{
    if (!dataSet_)
        return;
    // Coerce runs before the dataset is touched, so a conversion error leaves the current value as
    // it was.
    dataSet_->SetCurrentValue(index_, Coerce(v));
}

const QVariant& TField::ValueRef() const
{
    // A reference must outlive the call, so a missing value is answered with this static null
    // variant instead of a temporary.
    static const QVariant nenhum;
    const QVariant* v = dataSet_ ? dataSet_->CurrentValueRef(index_) : nullptr;
    return v ? *v : nenhum;
}

bool TField::IsNull() const
{
    // When the dataset reports a stored row, nullness comes from the row store; otherwise, as
    // while editing, it is judged from the variant ValueRef finds.
    if (const qint64 row = dataSet_ && index_ >= 0 ? dataSet_->StoredRow() : -1; row >= 0)
        return dataSet_->Store().IsNull(size_t(row), index_);
    return IsNullVariant(ValueRef());
}

// Reads of a stored row's text or number answer from the row itself, with no
// variant in between: a page loads 100,000 rows through its fields.
const QString* TField::StoredText() const
{
    // Yields nullptr when the field has no dataset, is not bound to a column (index_ still -1) or
    // no stored row is reported.
    const qint64 row = dataSet_ && index_ >= 0 ? dataSet_->StoredRow() : -1;
    return row >= 0 ? dataSet_->Store().TextAt(size_t(row), index_) : nullptr;
}

bool TField::StoredInt(qint64& out) const
{
    const qint64 row = dataSet_ && index_ >= 0 ? dataSet_->StoredRow() : -1;
    return row >= 0 && dataSet_->Store().IntAt(size_t(row), index_, out);
}

bool TField::StoredReal(double& out) const
{
    const qint64 row = dataSet_ && index_ >= 0 ? dataSet_->StoredRow() : -1;
    return row >= 0 && dataSet_->Store().RealAt(size_t(row), index_, out);
}

QString TField::AsString() const
{
    if (IsTextType(type_))
        if (const QString* t = StoredText())
            return *t;
    const QVariant& v = ValueRef();
    if (IsNullVariant(v))
        return {};
    switch (type_) {
    case TFieldType::ftFloat:
        return FloatToStr(v.toDouble());
    case TFieldType::ftDate:
        return DateToStr(v.toDouble());
    case TFieldType::ftDateTime: {
        const double d = v.toDouble();
        // A whole value shows as a date only, a fractional one with its time: 45000.0 goes through
        // DateToStr, 45000.5 through the dd/mm/yyyy hh:nn:ss format.
        return d == std::floor(d) ? DateToStr(d) : FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), d);
    }
    case TFieldType::ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (v.typeId() == QMetaType::QString)
            return *static_cast<const QString*>(v.constData());
        return v.toString();
    }
}

// Any other text goes through SetValue and so through Coerce, which may raise EConvertError, for
// example on "abc" for an integer field.
void TField::SetAsString(const QString& s)
{
    // An empty text clears non-text fields, as typing nothing into them did.
    if (s.isEmpty() && !IsTextType(type_))
        SetValue(QVariant());
    else
        SetValue(s);
}

int TField::AsInteger() const
{
    if (qint64 n = 0; StoredInt(n))
        return int(n);
    const QVariant& v = ValueRef();
    if (IsNullVariant(v))
        return 0;
    if (v.typeId() == QMetaType::LongLong)
        return int(*static_cast<const qint64*>(v.constData()));
    if (v.typeId() == QMetaType::QString)
        return StrToInt(v.toString());
    if (v.typeId() == QMetaType::Double)
        return int(std::llround(v.toDouble()));
    return int(v.toLongLong());
}

void TField::SetAsInteger(qint64 v)
{
    SetValue(QVariant::fromValue<qint64>(v));
}

double TField::AsFloat() const
{
    if (double d = 0; StoredReal(d))
        return d;
    const QVariant& v = ValueRef();
    if (IsNullVariant(v))
        return 0.0;
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (v.typeId() == QMetaType::QString)
        return IsDateType(type_) ? DateFromText(v.toString()) : StrToFloat(v.toString());
    return v.toDouble();
}

void TField::SetAsFloat(double v)
{
    SetValue(v);
}

double TField::AsDateTime() const
{
    if (double d = 0; StoredReal(d))
        return d;
    const QVariant& v = ValueRef();
    if (IsNullVariant(v))
        return 0.0;
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (v.typeId() == QMetaType::QString)
        return DateFromText(v.toString());
    return v.toDouble();
}

void TField::SetAsDateTime(double v)
{
    // A text field receives the date as DateToStr text, not the raw number, so it reads back as a
    // date.
    if (IsTextType(type_))
        SetValue(DateToStr(v));
    else
        SetValue(v);
}

bool TField::AsBoolean() const
{
    // There is no stored-row shortcut for booleans; text is read with the same tokens Coerce
    // accepts and may raise EConvertError.
    const QVariant& v = ValueRef();
    if (IsNullVariant(v))
        return false;
    if (v.typeId() == QMetaType::QString)
        return BoolFromText(v.toString());
    return v.toBool();
}

void TField::SetAsBoolean(bool v)
{
    SetValue(v);
}

QString TField::DisplayText() const
{
    // A null value leaves text empty, yet OnGetText still runs and may supply text of its own.
    QString text;
    const QVariant& v = ValueRef();
    if (!IsNullVariant(v)) {
        // Checked in order, so an edit mask is used only when no DisplayFormat rule matched; date
        // fields also take DisplayFormat, through FormatDateTime.
        if (!displayFormat_.isEmpty() && (type_ == TFieldType::ftFloat || IsIntegerType(type_)))
            text = FormatFloat(displayFormat_, AsFloat());
        else if (!displayFormat_.isEmpty() && IsDateType(type_))
            text = FormatDateTime(displayFormat_, AsDateTime());
        else if (!editMask_.isEmpty() && IsTextType(type_) && MaskFormatter())
            text = MaskFormatter()(editMask_, AsString());
        else
            text = AsString();
    }
    if (OnGetText) {
        // The handler receives a copy it may rewrite, with displayText true; whatever it leaves
        // there is returned.
        QString t = text;
        OnGetText(const_cast<TField&>(*this), t, true);
        return t;
    }
    return text;
}

void TField::SetText(const QString& s)
{
    // When OnSetText is set it replaces SetAsString entirely, so the handler must store the value
    // itself.
    if (OnSetText)
        OnSetText(*this, s);
    else
        SetAsString(s);
}
