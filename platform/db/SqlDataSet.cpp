/*
 * Turns SQLite statement results into a dataset's fields and rows and writes changed rows back.
 * Opening takes one of two paths: a forward-only dataset keeps the statement as a cursor, stepped
 * one row per DoFetch, and any other dataset steps the statement to its end and loads every value
 * into the record store. Field types come from each column's declared type; an expression column
 * with no declared type is typed by its values. The cursor state (cursor_, ownsCursor_,
 * cursorDone_, firstStep_) is reset by ReleaseCursor and dropped without touching the statement by
 * ForgetCursor. Writes build INSERT, UPDATE and DELETE statements against the single table the
 * fields come from, with rows found by their key columns.
 */
#include "platform/db/SqlDataSet.h"

#include "platform/db/Connection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tests run in order, and the first match wins. "LONGTEXT" is a memo before it can be a
// string. "VARCHAR(40)" is a string of size 40. "DATETIME" matches on TIME. "BIGINT" is an
// integer, while "SMALLINT" is caught before the INT test. An empty declaration is unknown, and
// any other unmatched name is a string.
TFieldType TypeFromDeclared(const QString& declared, int& size)
{
    size = 0;
    const QString d = declared.toUpper();
    if (d.isEmpty())
        return TFieldType::ftUnknown;
    if (d.contains(QLatin1String("PICTURE")) || d.contains(QLatin1String("GRAPHIC")) || d.contains(QLatin1String("IMAGE")))
        return TFieldType::ftGraphic;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BINARY")))
        return TFieldType::ftBlob;
    if (d.contains(QLatin1String("MEMO")) || d.contains(QLatin1String("LONGTEXT")) || d.contains(QLatin1String("CLOB")))
        return TFieldType::ftMemo;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT"))) {
        const int open = d.indexOf(QLatin1Char('('));
        const int close = d.indexOf(QLatin1Char(')'), open + 1);
        // The size inside the parentheses is read only for string types; text that is not a number
        // gives 0.
        if (open >= 0 && close > open)
            size = d.mid(open + 1, close - open - 1).trimmed().toInt();
        return TFieldType::ftString;
    }
    if (d.contains(QLatin1String("BOOL")) || d.contains(QLatin1String("YESNO")) || d == QLatin1String("BIT"))
        return TFieldType::ftBoolean;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return TFieldType::ftDateTime;
    if (d.contains(QLatin1String("SMALLINT")))
        return TFieldType::ftSmallint;
    if (d.contains(QLatin1String("INT")))
        return TFieldType::ftInteger;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")) ||
        d.contains(QLatin1String("NUMBER")) || d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL")))
        return TFieldType::ftFloat;
    return TFieldType::ftString;
}

// The type of a column declared so: a schema declares a handful of types, met
// for every column of every open, so each is worked out once.
TFieldType TypeFromDeclared(const char* declared, int& size)
{
    // Cached per thread and searched in order. A missing declaration is cached as the empty one,
    // which gives ftUnknown. After 64 distinct declarations, new ones are worked out on every call
    // and not cached.
    struct Conhecido {
        std::string declarado;
        TFieldType tipo;
        int tamanho;
    };
    thread_local std::vector<Conhecido> conhecidos;
    const char* d = declared ? declared : "";
    for (const Conhecido& c : conhecidos)
        if (c.declarado == d) {
            size = c.tamanho;
            return c.tipo;
        }
    const TFieldType tipo = TypeFromDeclared(QString::fromUtf8(d), size);
    if (conhecidos.size() < 64)
        conhecidos.push_back({d, tipo, size});
    return tipo;
}

// SQL NULL is null for every type. Values are converted by the field's type, not by how SQLite
// stored them. ftUnknown, and any type not listed, give null.
QVariant ReadColumn(sqlite3_stmt* stmt, int col, TFieldType type)
{
    const int st = sqlite3_column_type(stmt, col);
    if (st == SQLITE_NULL)
        return {};
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                 sqlite3_column_bytes(stmt, col));
    };
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return text();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // An integer column stored as text is parsed after trimming: "12 " gives 12, while "12a"
        // stays text.
        if (st == SQLITE_TEXT) {
            bool ok = false;
            const qint64 v = text().trimmed().toLongLong(&ok);
            return ok ? QVariant::fromValue<qint64>(v) : QVariant(text());
        }
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, col));
    case TFieldType::ftFloat:
        return sqlite3_column_double(stmt, col);
    case TFieldType::ftBoolean:
        return sqlite3_column_int64(stmt, col) != 0;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        // A date held as text is read as ISO, and text that does not parse gives null. A date held
        // as a number is taken as the day number.
        if (st == SQLITE_TEXT) {
            TDateTime d = 0;
            if (IsoToDate(text(), d))
                return d;
            return {};
        }
        return sqlite3_column_double(stmt, col);
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        // The blob's bytes are copied into the QByteArray, so the value stays valid after the
        // statement moves on.
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col));
    case TFieldType::ftUnknown:
        break;
    }
    return {};
}

// As ReadColumn, into a value that may hold the column of an earlier row: a
// text that nobody else holds takes the new one in its own storage when it
// fits and is plain ASCII (the common case), without a new string.
void ReadColumnInto(sqlite3_stmt* stmt, int col, TFieldType type, QVariant& value)
{
    // Only a string field with a non-null value and a variant already holding a string takes this
    // path; everything else is read anew through ReadColumn.
    if ((type == TFieldType::ftString || type == TFieldType::ftMemo) && value.typeId() == QMetaType::QString &&
        sqlite3_column_type(stmt, col) != SQLITE_NULL) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(sqlite3_column_text(stmt, col));
        const int n = sqlite3_column_bytes(stmt, col);
        QString& texto = *static_cast<QString*>(value.data());
        // In-place reuse needs the string to be unshared and have room. For example, a string
        // whose earlier value had capacity 3 can take "ABC" but not "ABCD".
        bool ascii = texto.isDetached() && n <= texto.capacity();
        for (int i = 0; ascii && i < n; ++i)
            ascii = bytes[i] < 0x80;
        if (ascii) {
            texto.resize(n);
            QChar* d = texto.data();
            for (int i = 0; i < n; ++i)
                d[i] = QChar(char16_t(bytes[i]));
            return;
        }
        texto = QString::fromUtf8(reinterpret_cast<const char*>(bytes), n);
        return;
    }
    value = ReadColumn(stmt, col, type);
}

}  // namespace

// Every path that touches the database, error reporting included, goes through here, so a closed
// or missing connection raises a database error first.
TConnection& TSqlDataSet::Conn() const
{
    if (!connection_ || !connection_->Connected())
        throw EDatabaseError(QStringLiteral("%1: Connection is not open").arg(objectName()));
    return *connection_;
}

TSqlDataSet::~TSqlDataSet()
{
    ReleaseCursor();
}

// A statement the dataset owns is finalized. A borrowed one is only reset, so its owner can run it
// again.
void TSqlDataSet::ReleaseCursor()
{
    if (cursor_) {
        if (ownsCursor_)
            sqlite3_finalize(cursor_);
        else
            sqlite3_reset(cursor_);
    }
    cursor_ = nullptr;
    ownsCursor_ = false;
    cursorDone_ = false;
    firstStep_ = -1;
}

// Used by the statement's owner before it finalizes or resets the statement itself. Marking the
// cursor done makes DoFetch return false without touching the statement.
void TSqlDataSet::ForgetCursor(sqlite3_stmt* stmt)
{
    if (stmt && cursor_ == stmt) {
        cursor_ = nullptr;
        ownsCursor_ = false;
        cursorDone_ = true;
        firstStep_ = -1;
    }
}

void TSqlDataSet::DoClose()
{
    ReleaseCursor();
}

// firstStep_ holds the result of a step LoadFrom already took, and that result is used once. Any
// other result than a row ends the walk and resets the statement. Only a result other than
// SQLITE_DONE is reported as an error.
bool TSqlDataSet::DoFetch(Record& row)
{
    if (!cursor_ || cursorDone_)
        return false;
    const int rc = firstStep_ >= 0 ? std::exchange(firstStep_, -1) : sqlite3_step(cursor_);
    if (rc != SQLITE_ROW) {
        cursorDone_ = true;
        // The statement holds nothing once reset.
        sqlite3_reset(cursor_);
        if (rc != SQLITE_DONE)
            Conn().RaiseError(rc, objectName());
        return false;
    }
    const int n = int(cursorTypes_.size());
    // The row is sized to the dataset's fields, which may be more than the statement's columns.
    // The extra cells are cleared to null, and ReadColumnInto reuses the values left from the
    // previous row.
    row.resize(size_t(FieldCount()));
    for (int c = 0; c < n; ++c)
        ReadColumnInto(cursor_, c, cursorTypes_[size_t(c)], row[size_t(c)]);
    for (size_t c = size_t(n); c < row.size(); ++c)
        row[c] = QVariant();
    return true;
}

// After the reset the next fetch steps from the first row. The step taken early by LoadFrom no
// longer applies, so it is dropped.
void TSqlDataSet::DoRewind()
{
    if (!cursor_)
        return;
    sqlite3_reset(cursor_);
    cursorDone_ = false;
    firstStep_ = -1;
}

// Forward-only path: only the column types and fields are set up here, and rows are read later by
// DoFetch.
void TSqlDataSet::LoadFrom(sqlite3_stmt* stmt, bool owns)
{
    if (ForwardOnly()) {
        ReleaseCursor();
        const int n = sqlite3_column_count(stmt);
        cursorTypes_.assign(size_t(n), TFieldType::ftUnknown);
        std::vector<int> sizes(size_t(n), 0);
        bool untyped = false;
        for (int c = 0; c < n; ++c) {
            const char* decl = sqlite3_column_decltype(stmt, c);
            cursorTypes_[size_t(c)] = TypeFromDeclared(decl, sizes[size_t(c)]);
            untyped = untyped || cursorTypes_[size_t(c)] == TFieldType::ftUnknown;
        }
        cursor_ = stmt;
        ownsCursor_ = owns;
        // With no row, or a NULL in the first row, an untyped column becomes a string; an integer
        // becomes ftLargeint and a real ftFloat. SQLITE_DONE is kept in firstStep_ too, so the
        // first fetch ends the walk without stepping again.
        if (untyped) {
            // Expression columns carry no declared type: the first row's
            // values type them, so that row is read now.
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                ReleaseCursor();
                Conn().RaiseError(rc, objectName());
            }
            firstStep_ = rc;
            for (int c = 0; c < n; ++c) {
                if (cursorTypes_[size_t(c)] != TFieldType::ftUnknown)
                    continue;
                const int st = rc == SQLITE_ROW ? sqlite3_column_type(stmt, c) : SQLITE_NULL;
                cursorTypes_[size_t(c)] = st == SQLITE_INTEGER ? TFieldType::ftLargeint
                                          : st == SQLITE_FLOAT ? TFieldType::ftFloat
                                                               : TFieldType::ftString;
            }
        }
        for (int c = 0; c < n; ++c) {
            TField& f = AddField(QString::fromUtf8(sqlite3_column_name(stmt, c)), cursorTypes_[size_t(c)],
                                 sizes[size_t(c)]);
            const char* table = sqlite3_column_table_name(stmt, c);
            const char* origin = sqlite3_column_origin_name(stmt, c);
            f.SetOrigin(table ? QString::fromUtf8(table) : QString(), origin ? QString::fromUtf8(origin) : QString());
        }
        return;
    }
    // The Fim guard finalizes the statement when this call returns, and also when it leaves by an
    // exception, because the destructor runs during unwinding.
    if (owns) {
        struct Fim {
            sqlite3_stmt* s;
            ~Fim() { sqlite3_finalize(s); }
        } fim{stmt};
        LoadFrom(stmt, false);
        return;
    }

    // The first step comes before the columns are read: a statement kept from
    // an earlier open is prepared again there when the schema changed since
    // (a column added to a "SELECT *"), and only then shows its columns.
    int rc = sqlite3_step(stmt);
    const int n = sqlite3_column_count(stmt);
    std::vector<TFieldType> types(size_t(n), TFieldType::ftUnknown);
    std::vector<int> sizes(size_t(n), 0);
    for (int c = 0; c < n; ++c) {
        const char* decl = sqlite3_column_decltype(stmt, c);
        types[size_t(c)] = TypeFromDeclared(decl, sizes[size_t(c)]);
    }
    // Rows go straight into the dataset's store, each value as itself.
    // Expression columns carry no declared type: they are read as their
    // storage class gives them and typed by the first non-null value.
    TRecordStore& store = Records();
    store.clear();
    store.SetWidth(n);
    // A date text is converted once for a run of rows that repeat it.
    struct UltimaData {
        QByteArray texto;
        QVariant valor;
        bool lida = false;
    };
    std::vector<UltimaData> datas(static_cast<size_t>(n));
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        for (int c = 0; c < n; ++c) {
            // One call on the statement per value, each taking the
            // connection's lock; the value is then read without it (the
            // connection is used from one thread only).
            sqlite3_value* valor = sqlite3_column_value(stmt, c);
            const int st = sqlite3_value_type(valor);
            // SQL NULL is stored as null whatever the declared type is.
            if (st == SQLITE_NULL) {
                store.AppendNull(c);
                continue;
            }
            switch (types[size_t(c)]) {
            case TFieldType::ftString:
            case TFieldType::ftMemo:
                store.AppendUtf8(c, reinterpret_cast<const char*>(sqlite3_value_text(valor)),
                                 sqlite3_value_bytes(valor));
                break;
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftLargeint:
                // An integer column stored as text is parsed by ReadColumn. Text that is not a
                // number stays a string, and Push then turns the store's column into variants.
                if (st == SQLITE_TEXT)
                    store.Append(c, ReadColumn(stmt, c, types[size_t(c)]));
                else
                    store.AppendInt(c, sqlite3_value_int64(valor));
                break;
            // SQLite converts the stored value to a double for a float column.
            case TFieldType::ftFloat: store.AppendReal(c, sqlite3_value_double(valor)); break;
            case TFieldType::ftDate:
            case TFieldType::ftDateTime:
                if (st == SQLITE_TEXT) {
                    const char* texto = reinterpret_cast<const char*>(sqlite3_value_text(valor));
                    const int tamanho = sqlite3_value_bytes(valor);
                    UltimaData& u = datas[size_t(c)];
                    if (!u.lida || u.texto.size() != tamanho ||
                        std::memcmp(u.texto.constData(), texto, size_t(tamanho)) != 0) {
                        u.texto = QByteArray(texto, tamanho);
                        u.valor = ReadColumn(stmt, c, types[size_t(c)]);
                        u.lida = true;
                    }
                    // A parsed date held as a double takes the numeric path. Any other result,
                    // such as null from text that did not parse, goes through Append.
                    if (u.valor.typeId() == QMetaType::Double)
                        store.AppendReal(c, *static_cast<const double*>(u.valor.constData()));
                    else
                        store.Append(c, u.valor);
                } else {
                    store.AppendReal(c, sqlite3_value_double(valor));
                }
                break;
            case TFieldType::ftUnknown:
                // An undeclared column is stored by its storage class, and every class other than
                // integer and real goes in as text.
                if (st == SQLITE_INTEGER)
                    store.AppendInt(c, sqlite3_value_int64(valor));
                else if (st == SQLITE_FLOAT)
                    store.AppendReal(c, sqlite3_value_double(valor));
                else
                    store.AppendUtf8(c, reinterpret_cast<const char*>(sqlite3_value_text(valor)),
                                     sqlite3_value_bytes(valor));
                break;
            // Booleans, blobs and pictures go through ReadColumn and Push: a bool gives a Bool
            // column, and a QByteArray makes the column variants.
            default: store.Append(c, ReadColumn(stmt, c, types[size_t(c)])); break;
            }
        }
        // Every column has had a value for this row, so EndRow only counts it.
        store.EndRow();
    }
    // Rows read before the failing step are dropped before the error is raised.
    if (rc != SQLITE_DONE) {
        store.clear();
        Conn().RaiseError(rc, objectName());
    }
    for (int c = 0; c < n; ++c) {
        if (types[size_t(c)] != TFieldType::ftUnknown)
            continue;
        // An expression column is typed by its first non-null value. A COUNT(*) column gives
        // LongLong and so ftLargeint. A column that is null in every row becomes a string.
        const int t = store.FirstType(c);
        types[size_t(c)] = t == QMetaType::LongLong ? TFieldType::ftLargeint
                           : t == QMetaType::Double ? TFieldType::ftFloat
                                                    : TFieldType::ftString;
    }
    // Fields are added only after the rows are loaded, so untyped columns already have their
    // types. An expression column has no table name, so its origin is empty, and BaseTable passes
    // over it.
    for (int c = 0; c < n; ++c) {
        TField& f = AddField(QString::fromUtf8(sqlite3_column_name(stmt, c)), types[size_t(c)], sizes[size_t(c)]);
        const char* table = sqlite3_column_table_name(stmt, c);
        const char* origin = sqlite3_column_origin_name(stmt, c);
        f.SetOrigin(table ? QString::fromUtf8(table) : QString(), origin ? QString::fromUtf8(origin) : QString());
    }
}

// An explicit update table wins. Otherwise every non-calculated field that has an origin must come
// from one table, compared without case. A join across two tables, or fields that are all
// expressions, makes the dataset read-only.
QString TSqlDataSet::BaseTable() const
{
    if (!updateTable_.isEmpty())
        return updateTable_;
    QString table;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (f.Calculated() || f.OriginTable().isEmpty())
            continue;
        if (table.isEmpty())
            table = f.OriginTable();
        else if (table.compare(f.OriginTable(), Qt::CaseInsensitive) != 0)
            throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    }
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    return table;
}

// Only dates with a value are converted; a null passes unchanged.
static QVariant StorageValue(const TField& f, const QVariant& v)
{
    // Dates are stored as ISO text.
    if (IsDateType(f.DataType()) && v.isValid() && !v.isNull())
        return DateToIso(v.toDouble());
    return v;
}

// "IS ?" also matches a NULL key value, which "= ?" would not. The values are appended in the same
// order as the conditions, and the caller sends them after its own values.
QString TSqlDataSet::KeyCondition(const QString& table, const Record& rec, QVariantList& values) const
{
    QStringList keys = Conn().PrimaryKey(table);
    QStringList parts;
    auto add = [&](const TField& f) {
        parts << TConnection::QuoteIdentifier(f.OriginColumn()) + QStringLiteral(" IS ?");
        values << StorageValue(f, rec[size_t(f.Index())]);
    };
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (f.Calculated() || f.OriginTable().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // Without a declared key (the one-row system table) every column identifies the row.
        if (keys.isEmpty() || keys.contains(f.OriginColumn(), Qt::CaseInsensitive))
            add(f);
    }
    if (parts.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: No key to identify the row in %2").arg(objectName(), table));
    return parts.join(QStringLiteral(" AND "));
}

// On update, only the columns that changed are sent. The extra isNull test sees a move between
// null and a non-null value that compares equal. On insert, null values are left out so the
// table's defaults apply.
void TSqlDataSet::DoPost(const Record& oldRecord, Record& newRecord, bool inserting)
{
    const QString table = BaseTable();
    QStringList cols;
    QVariantList values;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (f.Calculated() || f.OriginTable().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant& v = newRecord[size_t(i)];
        if (!inserting && v == oldRecord[size_t(i)] && v.isNull() == oldRecord[size_t(i)].isNull())
            continue;
        if (inserting && (!v.isValid() || v.isNull()))
            continue;
        cols << TConnection::QuoteIdentifier(f.OriginColumn());
        values << StorageValue(f, v);
    }
    if (inserting) {
        QString sql;
        // With every value null, the row is inserted with the table's defaults.
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(TConnection::QuoteIdentifier(table));
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(TConnection::QuoteIdentifier(table), cols.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        }
        Conn().Execute(sql, values);
        return;
    }
    // An update with no changed columns runs no statement.
    if (cols.isEmpty())
        return;
    QStringList sets;
    for (const QString& c : cols)
        sets << c + QStringLiteral(" = ?");
    QVariantList keyValues;
    // The row is found by its old key values, so an edit to a key column still finds the row. The
    // SET values go first and the key values after, matching the order of the placeholders.
    const QString where = KeyCondition(table, oldRecord, keyValues);
    QVariantList all = values;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(TConnection::QuoteIdentifier(table), sets.join(QStringLiteral(", ")), where);
    all << keyValues;
    Conn().Execute(sql, all);
}

void TSqlDataSet::DoDelete(const Record& record)
{
    // The row to delete is found by the same key rule as updates, using the values of the given
    // record.
    const QString table = BaseTable();
    QVariantList values;
    const QString where = KeyCondition(table, record, values);
    Conn().Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(TConnection::QuoteIdentifier(table), where), values);
}
