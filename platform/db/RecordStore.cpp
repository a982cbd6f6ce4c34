/*
 * Holds a dataset's rows column by column, each column behind a shared pointer that Mutable copies
 * before the first change while another store still holds it. A column starts with the Null kind
 * and takes a kind from its first non-null value. Integers and reals sit in 32 bits until a value
 * needs 64, and a text becomes an index into the column's pool, with a hash finding repeats until
 * most texts prove new. A value the kind cannot hold turns the whole column into plain variants.
 * Rows arrive as whole records or value by value through the Append calls, with EndRow closing
 * each row.
 */
#include "platform/db/RecordStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Texts are looked up among the column's earlier ones until this many rows
// show that most are new: then each row's text is simply kept.
constexpr size_t kRowsToJudgeRepeats = 512;

// Builds the result so that new element i is old element order[i]; with order {2,0,1} the vector
// {a,b,c} becomes {c,a,b}. Elements are moved out of v, which is then replaced whole.
template <typename T>
void PermuteVector(std::vector<T>& v, const std::vector<size_t>& order)
{
    std::vector<T> out;
    out.reserve(order.size());
    for (size_t i : order)
        out.push_back(std::move(v[i]));
    v = std::move(out);
}

// std::vector<bool> has no move of elements worth the name: copy the bits.
void PermuteBits(std::vector<bool>& v, const std::vector<size_t>& order)
{
    // Same rule as PermuteVector, with bits copied one by one into a vector sized to order.
    std::vector<bool> out(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        out[i] = v[order[i]];
    v = std::move(out);
}

}  // namespace

// ---- one column ---------------------------------------------------------------------------------

bool TRecordStore::Column::IsNullAt(size_t row) const
{
    // Each kind marks null its own way: Int and Real through the nulls vector, which stays empty
    // while no row is null; Bool with the flag value 2; Text with index 0. A Null column is null
    // in every row.
    switch (kind) {
    case Kind::Null: return true;
    case Kind::Int:
    case Kind::Real: return !nulls.empty() && nulls[row];
    case Kind::Bool: return flags[row] > 1;
    case Kind::Text: return texts[row] == 0;
    case Kind::Variant: return !values[row].isValid() || values[row].isNull();
    }
    return true;
}

QVariant TRecordStore::Column::At(size_t row) const
{
    switch (kind) {
    case Kind::Null: return {};
    case Kind::Int:
        if (!nulls.empty() && nulls[row])
            return {};
        // Bits widens a 32-bit value to the column's kind, so the 64 bits read here are the same
        // whether the column is narrow or not.
        return QVariant::fromValue<qint64>(std::bit_cast<qint64>(Bits(row)));
    case Kind::Real:
        if (!nulls.empty() && nulls[row])
            return {};
        return std::bit_cast<double>(Bits(row));
    case Kind::Bool:
        if (flags[row] > 1)
            return {};
        return flags[row] != 0;
    case Kind::Text: {
        const quint32 i = texts[row];
        // Index 1 holds the null QString, so a stored null string comes back as a string, unlike a
        // null row, which is index 0.
        return i == 0 ? QVariant() : QVariant(pool[i]);
    }
    case Kind::Variant: return values[row];
    }
    return {};
}

// An invalid value is always accepted because every kind has a null. Otherwise the variant's type
// must match the kind exactly. A 32-bit int or a QDate in an Int column gives false, and the
// caller then turns the column into variants.
bool TRecordStore::Column::Fits(const QVariant& v) const
{
    if (!v.isValid() || kind == Kind::Null || kind == Kind::Variant)
        return true;
    switch (v.typeId()) {
    case QMetaType::LongLong: return kind == Kind::Int;
    case QMetaType::Double: return kind == Kind::Real;
    case QMetaType::Bool: return kind == Kind::Bool;
    case QMetaType::QString: return kind == Kind::Text;
    default: return false;
    }
}

// The count rows held so far are all null, so each kind gets its null form for them: zeros with
// every row marked in nulls (nulls stays empty when there are no rows yet), flags of 2, text index
// 0 with pool slots 0 and 1 set up, or invalid variants.
void TRecordStore::Column::Adopt(const QVariant& v)
{
    // Only a column with nothing but nulls takes a kind.
    if (kind != Kind::Null || !v.isValid())
        return;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        kind = v.typeId() == QMetaType::LongLong ? Kind::Int : Kind::Real;
        narrow = true;
        small.assign(count, 0);
        numbers.clear();
        if (count > 0)
            nulls.assign(count, true);
        break;
    case QMetaType::Bool:
        kind = Kind::Bool;
        flags.assign(count, 2);
        break;
    case QMetaType::QString:
        kind = Kind::Text;
        texts.assign(count, 0);
        pool.assign(2, QString());
        break;
    default:
        kind = Kind::Variant;
        values.assign(count, QVariant());
        break;
    }
}

// Every row is read through At before the column is reset, so each value keeps its type as a
// variant. The reserve also keeps any room already reserved for 64-bit numbers.
void TRecordStore::Column::BecomeVariant()
{
    if (kind == Kind::Variant)
        return;
    std::vector<QVariant> all;
    all.reserve(std::max(count, numbers.capacity()));
    for (size_t r = 0; r < count; ++r)
        all.push_back(At(r));
    *this = Column{};
    kind = Kind::Variant;
    count = all.size();
    values = std::move(all);
}

// A narrow value is widened to the column's kind before it becomes bits. A Real row stored as the
// 32-bit 3 comes back as the bits of 3.0.
quint64 TRecordStore::Column::Bits(size_t row) const
{
    if (!narrow)
        return numbers[row];
    const qint32 v = small[row];
    return kind == Kind::Int ? std::bit_cast<quint64>(qint64(v)) : std::bit_cast<quint64>(double(v));
}

// For Real, the range test written as a negation also rejects NaN, because every comparison with
// NaN is false. For example, 45000.0 is stored as 45000, while 45000.5 and 1e12 need 64 bits.
bool TRecordStore::Column::FitsSmall(quint64 bits, qint32& out) const
{
    constexpr qint64 menor = std::numeric_limits<qint32>::min();
    constexpr qint64 maior = std::numeric_limits<qint32>::max();
    if (kind == Kind::Int) {
        const qint64 v = std::bit_cast<qint64>(bits);
        if (v < menor || v > maior)
            return false;
        out = qint32(v);
        return true;
    }
    const double d = std::bit_cast<double>(bits);
    // -0.0 and fractions keep their 64 bits.
    if (!(d >= double(menor) && d <= double(maior)) || d != std::trunc(d) || (d == 0 && std::signbit(d)))
        return false;
    out = qint32(d);
    return true;
}

// One way only: no path turns narrow back on. Each 32-bit value is converted through Bits, so
// every row keeps its value, and the 32-bit vector is freed.
void TRecordStore::Column::Widen()
{
    if (!narrow)
        return;
    numbers.clear();
    numbers.reserve(std::max(small.capacity(), small.size()));
    for (size_t r = 0; r < small.size(); ++r)
        numbers.push_back(Bits(r));
    narrow = false;
    small = {};
}

// The first value that does not fit 32 bits widens the whole column. In an Int column, pushing
// 5000000000 converts every earlier row to 64 bits.
void TRecordStore::Column::PushBits(quint64 bits)
{
    qint32 v = 0;
    if (narrow && FitsSmall(bits, v)) {
        small.push_back(v);
        return;
    }
    Widen();
    numbers.push_back(bits);
}

// Same rule as PushBits for a row that already exists; row must be below count.
void TRecordStore::Column::SetBits(size_t row, quint64 bits)
{
    qint32 v = 0;
    if (narrow && FitsSmall(bits, v)) {
        small[row] = v;
        return;
    }
    Widen();
    numbers[row] = bits;
}

// The nulls vector is created only when a row first becomes null, with false for all count rows.
// Clearing a row's null mark while no row is null costs nothing.
void TRecordStore::Column::MarkNull(size_t row, bool isNull)
{
    if (nulls.empty()) {
        if (!isNull)
            return;
        nulls.assign(count, false);
    }
    nulls[row] = isNull;
}

// A null string always maps to slot 1. Rows stored before interning stopped keep their indices.
// After it stops, each text gets its own slot even when it repeats. This path never decides to
// stop interning; only InternUtf8 does.
quint32 TRecordStore::Column::Intern(const QString& s)
{
    if (s.isNull())
        return 1;
    // Rows set one by one often repeat the text set before.
    if (last > 1 && pool[last] == s)
        return last;
    if (!interning) {
        pool.push_back(s);
        return quint32(pool.size() - 1);
    }
    const QByteArray key = s.toUtf8();
    if (const auto it = index.constFind(key); it != index.constEnd()) {
        lastKey = key;
        return last = *it;
    }
    pool.push_back(s);
    const quint32 i = quint32(pool.size() - 1);
    index.insert(key, i);
    lastKey = key;
    last = i;
    return i;
}

// The lookup wraps the caller's bytes with fromRawData, so nothing is copied unless the text is
// new. A found key is shared from the hash into lastKey.
quint32 TRecordStore::Column::InternUtf8(const char* text, int length)
{
    if (!interning) {
        pool.push_back(QString::fromUtf8(text, length));
        return quint32(pool.size() - 1);
    }
    // Rows read in order often repeat the text of the row before.
    if (last > 1 && lastKey.size() == length && std::memcmp(lastKey.constData(), text, size_t(length)) == 0)
        return last;
    if (const auto it = index.constFind(QByteArray::fromRawData(text, length)); it != index.constEnd()) {
        last = *it;
        lastKey = it.key();
        return last;
    }
    pool.push_back(QString::fromUtf8(text, length));
    const quint32 i = quint32(pool.size() - 1);
    lastKey = QByteArray(text, length);
    index.insert(lastKey, i);
    last = i;
    // Mostly new texts (contract numbers, justifications): stop looking.
    if (count + 1 >= kRowsToJudgeRepeats && pool.size() > (count + 1) / 2) {
        interning = false;
        index = {};
        lastKey = {};
        last = 0;
    }
    return i;
}

// A placeholder 0 is pushed for the row's value (it fits 32 bits, so a narrow column stays
// narrow). nulls gets false for the existing count rows before this row's true, so it stays in
// step with count.
void TRecordStore::Column::PushNull()
{
    switch (kind) {
    case Kind::Null: break;
    case Kind::Int:
    case Kind::Real:
        PushBits(0);
        if (nulls.empty())
            nulls.assign(count, false);
        nulls.push_back(true);
        break;
    case Kind::Bool: flags.push_back(2); break;
    case Kind::Text: texts.push_back(0); break;
    case Kind::Variant: values.emplace_back(); break;
    }
    ++count;
}

// Order matters: Fits may first turn the column into variants, then Adopt gives a Null column its
// kind, and only then is the value stored under that kind. A false goes into nulls only when that
// vector already exists.
void TRecordStore::Column::Push(const QVariant& v)
{
    // A variant of a type but no value is null, as fields read it.
    if (!v.isValid() || v.isNull()) {
        PushNull();
        return;
    }
    if (!Fits(v))
        BecomeVariant();
    Adopt(v);
    switch (kind) {
    case Kind::Null: break;
    case Kind::Int:
        PushBits(std::bit_cast<quint64>(v.toLongLong()));
        if (!nulls.empty())
            nulls.push_back(false);
        break;
    case Kind::Real:
        PushBits(std::bit_cast<quint64>(v.toDouble()));
        if (!nulls.empty())
            nulls.push_back(false);
        break;
    case Kind::Bool: flags.push_back(v.toBool() ? 1 : 0); break;
    case Kind::Text: texts.push_back(Intern(*static_cast<const QString*>(v.constData()))); break;
    case Kind::Variant: values.push_back(v); break;
    }
    ++count;
}

// A null variant is changed to an invalid one, which every kind accepts and Adopt ignores, so a
// Null column stays Null. row must be below count. An Int or Real null row stores 0 and is marked
// in nulls.
void TRecordStore::Column::Set(size_t row, const QVariant& valor)
{
    const QVariant& v = valor.isNull() ? QVariant() : valor;
    if (!Fits(v))
        BecomeVariant();
    Adopt(v);
    const bool isNull = !v.isValid();
    switch (kind) {
    case Kind::Null: break;
    case Kind::Int:
        SetBits(row, isNull ? 0 : std::bit_cast<quint64>(v.toLongLong()));
        MarkNull(row, isNull);
        break;
    case Kind::Real:
        SetBits(row, isNull ? 0 : std::bit_cast<quint64>(v.toDouble()));
        MarkNull(row, isNull);
        break;
    case Kind::Bool: flags[row] = isNull ? 2 : v.toBool() ? 1 : 0; break;
    case Kind::Text: texts[row] = isNull ? 0 : Intern(*static_cast<const QString*>(v.constData())); break;
    case Kind::Variant: values[row] = v; break;
    }
}

// Only vectors holding a value per row (size equal to count) are rotated, and that picks out the
// live storage for the kind. With count 5 after the push and at 1, the last element moves to index
// 1 and rows 1 to 3 shift down one place.
void TRecordStore::Column::Insert(size_t at, const QVariant& v)
{
    // Appended, then carried to its place: one path for every kind.
    Push(v);
    const size_t last = count - 1;
    if (at >= last)
        return;
    auto rotate = [&](auto& vec) {
        if (vec.size() == count)
            std::rotate(vec.begin() + std::ptrdiff_t(at), vec.begin() + std::ptrdiff_t(last), vec.end());
    };
    rotate(small);
    rotate(numbers);
    rotate(nulls);
    rotate(flags);
    rotate(texts);
    rotate(values);
}

// The same size test picks out the live vectors. A Null column only loses one from its count. at
// must be below count.
void TRecordStore::Column::Erase(size_t at)
{
    auto drop = [&](auto& vec) {
        if (vec.size() == count)
            vec.erase(vec.begin() + std::ptrdiff_t(at));
    };
    drop(small);
    drop(numbers);
    drop(nulls);
    drop(flags);
    drop(texts);
    drop(values);
    --count;
}

// Only the vector in use is reserved. A column still Null reserves nothing, so AppendUtf8 applies
// reserved_ when a column first becomes Text.
void TRecordStore::Column::Reserve(size_t rows)
{
    switch (kind) {
    case Kind::Null: break;
    case Kind::Int:
    case Kind::Real: (narrow ? small.reserve(rows) : numbers.reserve(rows)); break;
    case Kind::Bool: flags.reserve(rows); break;
    case Kind::Text: texts.reserve(rows); break;
    case Kind::Variant: values.reserve(rows); break;
    }
}

// ---- the store ----------------------------------------------------------------------------------

void TRecordStore::clear()
{
    // Drops this store's hold on each column; a column shared with another store stays alive
    // there.
    columns_.clear();
    rows_ = 0;
    reserved_ = 0;
}

// The count is kept in reserved_ for columns that take a kind later. Mutable copies any shared
// column, so reserving unshares them.
void TRecordStore::reserve(size_t rows)
{
    reserved_ = rows;
    for (int c = 0; c < Width(); ++c)
        Mutable(c).Reserve(rows);
}

// A narrower width drops the last columns. Each added column is Null with count equal to rows_, so
// it reads null in every existing row.
void TRecordStore::SetWidth(int width)
{
    if (width < Width()) {
        columns_.resize(size_t(width));
        return;
    }
    while (Width() < width) {
        auto col = std::make_shared<Column>();
        col->count = rows_;
        columns_.push_back(std::move(col));
    }
}

// Every change goes through here. When another store also holds the column, this store takes its
// own copy first, and only that copy changes.
TRecordStore::Column& TRecordStore::Mutable(int col)
{
    auto& p = columns_[size_t(col)];
    if (p.use_count() > 1)
        p = std::make_shared<Column>(*p);
    return *p;
}

// Writing past the last column grows the store, and the new columns are null in every earlier row.
void TRecordStore::CheckWidth(int col)
{
    if (col >= Width())
        SetWidth(col + 1);
}

// An out-of-range row or column reads as null, the same as a null cell.
QVariant TRecordStore::Value(size_t row, int col) const
{
    if (row >= rows_ || col < 0 || col >= Width())
        return {};
    return columns_[size_t(col)]->At(row);
}

// A null cell, an out-of-range cell or a type mismatch falls through to At, which replaces out
// entirely.
void TRecordStore::ValueInto(size_t row, int col, QVariant& out) const
{
    if (row >= rows_ || col < 0 || col >= Width()) {
        out = QVariant();
        return;
    }
    const Column& c = *columns_[size_t(col)];
    // Reading a row's fields one after another mostly replaces a value of the
    // same type: no variant is built for it.
    const int tipo = out.typeId();
    switch (c.kind) {
    case Kind::Int:
        if (tipo == QMetaType::LongLong && !c.IsNullAt(row)) {
            *static_cast<qint64*>(out.data()) = std::bit_cast<qint64>(c.Bits(row));
            return;
        }
        break;
    case Kind::Real:
        if (tipo == QMetaType::Double && !c.IsNullAt(row)) {
            *static_cast<double*>(out.data()) = std::bit_cast<double>(c.Bits(row));
            return;
        }
        break;
    case Kind::Text:
        if (tipo == QMetaType::QString && c.texts[row] != 0) {
            *static_cast<QString*>(out.data()) = c.pool[c.texts[row]];
            return;
        }
        break;
    default: break;
    }
    out = c.At(row);
}

// An out-of-range row still gives Width() values, all invalid.
TRecordStore::Record TRecordStore::Row(size_t row) const
{
    Record r(columns_.size());
    if (row >= rows_)
        return r;
    for (size_t c = 0; c < columns_.size(); ++c)
        r[c] = columns_[c]->At(row);
    return r;
}

// Each column is made unshared through Mutable before it takes its value.
void TRecordStore::push_back(const Record& record)
{
    if (int(record.size()) > Width())
        SetWidth(int(record.size()));
    for (int c = 0; c < Width(); ++c) {
        Column& col = Mutable(c);
        if (size_t(c) < record.size())
            col.Push(record[size_t(c)]);
        else
            col.PushNull();
    }
    ++rows_;
}

// A position at or past the end appends.
void TRecordStore::insert(size_t at, const Record& record)
{
    if (at >= rows_) {
        push_back(record);
        return;
    }
    if (int(record.size()) > Width())
        SetWidth(int(record.size()));
    for (int c = 0; c < Width(); ++c)
        Mutable(c).Insert(at, size_t(c) < record.size() ? record[size_t(c)] : QVariant());
    ++rows_;
}

// row must be below size(). A column that has to be widened here is Null and, for the missing
// values, skipped below.
void TRecordStore::SetRow(size_t row, const Record& record)
{
    if (int(record.size()) > Width())
        SetWidth(int(record.size()));
    for (int c = 0; c < Width(); ++c) {
        const QVariant v = size_t(c) < record.size() ? record[size_t(c)] : QVariant();
        // An unchanged value leaves a shared column shared.
        const Column& col = *columns_[size_t(c)];
        if (col.kind == Kind::Null && !v.isValid())
            continue;
        Mutable(c).Set(row, v);
    }
}

// The store widens to col even when row is out of range and nothing is set.
void TRecordStore::SetValue(size_t row, int col, const QVariant& value)
{
    CheckWidth(col);
    if (row >= rows_)
        return;
    Mutable(col).Set(row, value);
}

// An out-of-range position is ignored.
void TRecordStore::erase(size_t at)
{
    if (at >= rows_)
        return;
    for (int c = 0; c < Width(); ++c)
        Mutable(c).Erase(at);
    --rows_;
}

// The Append calls leave rows_ alone; EndRow counts the row and fills in missing cells.
void TRecordStore::AppendNull(int col)
{
    CheckWidth(col);
    Mutable(col).PushNull();
}

// A column already of the Int kind skips the variant; a Null or other column goes through Push,
// which adopts Int or falls back to variants.
void TRecordStore::AppendInt(int col, qint64 value)
{
    CheckWidth(col);
    Column& c = Mutable(col);
    if (c.kind == Kind::Int) {
        c.PushBits(std::bit_cast<quint64>(value));
        if (!c.nulls.empty())
            c.nulls.push_back(false);
        ++c.count;
        return;
    }
    c.Push(QVariant::fromValue<qint64>(value));
}

// Same shortcut as AppendInt for Real columns.
void TRecordStore::AppendReal(int col, double value)
{
    CheckWidth(col);
    Column& c = Mutable(col);
    if (c.kind == Kind::Real) {
        c.PushBits(std::bit_cast<quint64>(value));
        if (!c.nulls.empty())
            c.nulls.push_back(false);
        ++c.count;
        return;
    }
    c.Push(value);
}

// A Null column with no rows becomes Text directly, with the room from reserve. A Null column that
// already has null rows goes through Push, which fills those rows with index 0. This is the only
// caller of InternUtf8.
void TRecordStore::AppendUtf8(int col, const char* text, int length)
{
    CheckWidth(col);
    Column& c = Mutable(col);
    if (c.kind == Kind::Null && c.count == 0) {
        c.kind = Kind::Text;
        c.pool.assign(2, QString());
        if (reserved_ > 0)
            c.texts.reserve(reserved_);
    }
    if (c.kind == Kind::Text) {
        c.texts.push_back(c.InternUtf8(text, length));
        ++c.count;
        return;
    }
    c.Push(QString::fromUtf8(text, length));
}

void TRecordStore::Append(int col, const QVariant& value)
{
    CheckWidth(col);
    Mutable(col).Push(value);
}

// A column not given a value in this row is padded with null. For example, with width 3 and values
// appended to columns 0 and 2 only, column 1 gets a null. count is checked on the shared pointer,
// so Mutable copies a column only when it actually needs a null.
void TRecordStore::EndRow()
{
    ++rows_;
    for (int c = 0; c < Width(); ++c)
        while (columns_[size_t(c)]->count < rows_)
            Mutable(c).PushNull();
}

// Shared columns are skipped, since shrinking one would first need a copy. The hash is freed once
// interning has stopped. Otherwise it is only squeezed, so later texts can still find repeats.
void TRecordStore::Squeeze()
{
    for (int c = 0; c < Width(); ++c) {
        if (columns_[size_t(c)].use_count() > 1)
            continue;
        Column& col = *columns_[size_t(c)];
        col.small.shrink_to_fit();
        col.numbers.shrink_to_fit();
        col.nulls.shrink_to_fit();
        col.flags.shrink_to_fit();
        col.texts.shrink_to_fit();
        col.pool.shrink_to_fit();
        col.values.shrink_to_fit();
        if (!col.interning)
            col.index = {};
        else
            col.index.squeeze();
    }
    reserved_ = 0;
}

// Each listed source column is shared, not copied, in the order given, and each index must be
// valid in source. A column listed twice is shared twice, so the first change to either copy
// unshares it.
void TRecordStore::ShareColumns(const TRecordStore& source, const std::vector<int>& sourceColumns)
{
    clear();
    for (int c : sourceColumns)
        columns_.push_back(source.columns_[size_t(c)]);
    rows_ = source.rows_;
}

// Each column is unshared first, and only its live vectors move. A Null column needs nothing, and
// a text pool stays as it is because only the indices move. New row i takes old row order[i], and
// order must hold size() entries.
void TRecordStore::Permute(const std::vector<size_t>& order)
{
    for (int c = 0; c < Width(); ++c) {
        Column& col = Mutable(c);
        if (col.small.size() == col.count)
            PermuteVector(col.small, order);
        if (col.numbers.size() == col.count)
            PermuteVector(col.numbers, order);
        if (col.nulls.size() == col.count)
            PermuteBits(col.nulls, order);
        if (col.flags.size() == col.count)
            PermuteVector(col.flags, order);
        if (col.texts.size() == col.count)
            PermuteVector(col.texts, order);
        if (col.values.size() == col.count)
            PermuteVector(col.values, order);
    }
}

// A Variant column may give any type. A Text row holding the null string counts as non-null and
// gives QString.
int TRecordStore::FirstType(int col) const
{
    if (col < 0 || col >= Width())
        return QMetaType::UnknownType;
    const Column& c = *columns_[size_t(col)];
    for (size_t r = 0; r < c.count; ++r)
        if (!c.IsNullAt(r))
            return c.At(r).typeId();
    return QMetaType::UnknownType;
}
