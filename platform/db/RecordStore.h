#pragma once
// The rows a dataset holds in memory, column by column: integers and numbers
// (dates among them) as themselves, flags as bytes, texts as an index into the
// column's texts, where a repeated text is kept once. A value of any other
// kind turns its column into plain variants. A communication of 100,000
// contracts read at opening costs a few hundred bytes a row this way instead
// of a variant, and for texts a string, per cell.
//
// Columns are shared between stores that copy them and copied on the first
// change, so a dataset holding another's rows in the same order holds no
// copy of them.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <bit>
#include <memory>
#include <vector>

class TRecordStore {
public:
    using Record = std::vector<QVariant>;

    TRecordStore() = default;
    TRecordStore(const TRecordStore&) = default;
    TRecordStore& operator=(const TRecordStore&) = default;
    TRecordStore(TRecordStore&&) noexcept = default;
    TRecordStore& operator=(TRecordStore&&) noexcept = default;

    size_t size() const { return rows_; }
    bool empty() const { return rows_ == 0; }
    // Drops every row and column.
    void clear();
    void reserve(size_t rows);

    // Number of columns; a new column holds null in every row.
    int Width() const { return int(columns_.size()); }
    void SetWidth(int width);

    // The value as it was stored (an invalid variant for null).
    QVariant Value(size_t row, int col) const;
    bool IsNull(size_t row, int col) const
    {
        return row >= rows_ || col < 0 || col >= Width() || columns_[size_t(col)]->IsNullAt(row);
    }
    // Direct reads for fields: the text or number where the column holds one
    // of that kind in the row (not null), else nothing.
    const QString* TextAt(size_t row, int col) const
    {
        if (row >= rows_ || col < 0 || col >= Width())
            return nullptr;
        const Column& c = *columns_[size_t(col)];
        if (c.kind != Kind::Text || c.texts[row] == 0)
            return nullptr;
        return &c.pool[c.texts[row]];
    }
    bool IntAt(size_t row, int col, qint64& out) const { return NumberAt(row, col, Kind::Int, out); }
    bool RealAt(size_t row, int col, double& out) const
    {
        qint64 bits = 0;
        if (!NumberAt(row, col, Kind::Real, bits))
            return false;
        out = std::bit_cast<double>(bits);
        return true;
    }
    // The value into out; a variant that holds a value of the same type takes
    // the new one in place.
    void ValueInto(size_t row, int col, QVariant& out) const;
    // The row's values, Width() of them.
    Record Row(size_t row) const;

    // A record wider than the store widens it; a narrower one leaves the
    // remaining columns null.
    void push_back(const Record& record);
    void insert(size_t at, const Record& record);
    void SetRow(size_t row, const Record& record);
    void SetValue(size_t row, int col, const QVariant& value);
    void erase(size_t at);

    // Reading a statement: the values of one row column by column, then
    // EndRow. Texts come as UTF-8.
    void AppendNull(int col);
    void AppendInt(int col, qint64 value);
    // Also dates: a day is a whole number.
    void AppendReal(int col, double value);
    void AppendUtf8(int col, const char* text, int length);
    void Append(int col, const QVariant& value);
    void EndRow();
    // Gives back the room kept for rows to come.
    void Squeeze();

    // The store's rows with the given columns of source (its columns shared).
    void ShareColumns(const TRecordStore& source, const std::vector<int>& sourceColumns);
    // Row i becomes row order[i]; order holds each row once.
    void Permute(const std::vector<size_t>& order);

    // The type of the column's first non-null value (QMetaType::UnknownType
    // when every row is null).
    int FirstType(int col) const;

private:
    enum class Kind : quint8 { Null, Int, Real, Bool, Text, Variant };
    struct Column {
        Kind kind = Kind::Null;
        size_t count = 0;  // rows held; a Null column holds only this
        // Int and Real: each value in 32 bits while every value is a whole
        // number that fits (counts, codes, dates), else the value's 64 bits.
        bool narrow = true;
        std::vector<qint32> small;
        std::vector<quint64> numbers;
        std::vector<bool> nulls;       // Int, Real and Bool: null rows (empty when none)
        std::vector<quint8> flags;     // Bool
        std::vector<quint32> texts;    // Text: index into pool, 0 = null
        std::vector<QString> pool;     // Text: [0] unused, [1] the null string
        // Text: index of each text in pool while repeated texts are looked
        // for; dropped once the column shows few repeats.
        QHash<QByteArray, quint32> index;
        bool interning = true;
        quint32 last = 0;  // Text: the index given last, tried first
        QByteArray lastKey;  // Text: the UTF-8 of pool[last], while interning
        std::vector<QVariant> values;  // Variant

        bool IsNullAt(size_t row) const;
        QVariant At(size_t row) const;
        void PushNull();
        void Push(const QVariant& v);
        void Set(size_t row, const QVariant& v);
        void Insert(size_t at, const QVariant& v);
        void Erase(size_t at);
        void Reserve(size_t rows);
        quint32 Intern(const QString& s);
        quint32 InternUtf8(const char* text, int length);
        void BecomeVariant();
        // Whether v can be held by this column's kind (a Null column takes any).
        bool Fits(const QVariant& v) const;
        void Adopt(const QVariant& v);
        void MarkNull(size_t row, bool isNull);
        // Int and Real: the row's value as 64 bits of its kind.
        quint64 Bits(size_t row) const;
        void PushBits(quint64 bits);
        void SetBits(size_t row, quint64 bits);
        // Whether the value (bits of the column's kind) fits 32 bits.
        bool FitsSmall(quint64 bits, qint32& out) const;
        void Widen();
    };

    bool NumberAt(size_t row, int col, Kind kind, qint64& out) const
    {
        if (row >= rows_ || col < 0 || col >= Width())
            return false;
        const Column& c = *columns_[size_t(col)];
        if (c.kind != kind || (!c.nulls.empty() && c.nulls[row]))
            return false;
        out = std::bit_cast<qint64>(c.Bits(row));
        return true;
    }
    Column& Mutable(int col);
    void CheckWidth(int col);

    std::vector<std::shared_ptr<Column>> columns_;
    size_t rows_ = 0;
    size_t reserved_ = 0;
};
