#pragma once
// A column of a dataset: typed access to the current record's value, as the
// old data-access components offered it (AsString, AsInteger, ... , IsNull).
#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;

enum class TFieldType { ftUnknown, ftString, ftSmallint, ftInteger, ftLargeint, ftBoolean, ftFloat, ftDate, ftDateTime, ftMemo,
                        ftBlob, ftGraphic };
enum class TFieldKind { fkData, fkCalculated };

class TField {
public:
    TField(TDataSet* dataSet, QString name, TFieldType type, int size = 0, TFieldKind kind = TFieldKind::fkData);

    const QString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ == TFieldKind::fkCalculated; }
    // Text fields keep at most Size characters: longer values are cut on assignment.
    int Size() const { return size_; }
    void SetSize(int s) { size_ = s; }
    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; }

    // Where the column comes from in the database (empty for expressions).
    const QString& OriginTable() const { return originTable_; }
    const QString& OriginColumn() const { return originColumn_; }
    void SetOrigin(const QString& table, const QString& column) { originTable_ = table; originColumn_ = column; }

    QString DisplayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void SetDisplayLabel(const QString& s) { displayLabel_ = s; }
    const QString& EditMask() const { return editMask_; }
    void SetEditMask(const QString& s) { editMask_ = s; }
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& s) { displayFormat_ = s; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool b) { readOnly_ = b; }
    bool Required() const { return required_; }
    void SetRequired(bool b) { required_ = b; }
    bool Visible() const { return visible_; }
    void SetVisible(bool b) { visible_ = b; }
    // Characters a grid column of the field shows: the text size, else 10.
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : size_ > 0 ? size_ : 10; }
    void SetDisplayWidth(int w) { displayWidth_ = w > 0 ? w : 0; }

    // The value of the current record (of the edit buffer while editing).
    // A field of an empty or closed dataset reads as null.
    QVariant Value() const;
    void SetValue(const QVariant& v);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString& s);
    int AsInteger() const;
    void SetAsInteger(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    double AsDateTime() const;
    void SetAsDateTime(double v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);

    // The text shown to the user: DisplayFormat for numbers, the edit mask for
    // texts (through the installed mask formatter), else AsString.
    QString DisplayText() const;
    QString Text() const { return DisplayText(); }
    // Typed text goes through OnSetText when set, else AsString.
    void SetText(const QString& s);

    std::function<void(TField& sender, const QString& text)> OnSetText;
    std::function<void(TField& sender, QString& text, bool displayText)> OnGetText;

    // Converts a value to the field's storage representation (QString, qint64,
    // double, bool or null); raises EConvertError on text that does not convert.
    QVariant Coerce(const QVariant& v) const;

    // Hook for formatting masked text; the UI layer installs the edit-mask engine.
    static std::function<QString(const QString& mask, const QString& value)>& MaskFormatter();

private:
    // The current value where the row holds it: read, never kept.
    const QVariant& ValueRef() const;
    const QString* StoredText() const;
    bool StoredInt(qint64& out) const;
    bool StoredReal(double& out) const;
    friend class TDataSet;
    TDataSet* dataSet_;
    QString name_;
    TFieldType type_;
    int size_;
    TFieldKind kind_;
    int index_ = -1;
    QString originTable_, originColumn_;
    QString displayLabel_, editMask_, displayFormat_;
    bool readOnly_ = false, required_ = false, visible_ = true;
    int displayWidth_ = 0;
};

bool IsTextType(TFieldType t);
bool IsIntegerType(TFieldType t);
bool IsDateType(TFieldType t);
