/*
 * Wraps one prepared statement of the connection. The constructor prepares the text through
 * TConexaoInterna. The destructor and move assignment finalize the statement, and a move leaves
 * its source with a null handle. Values go into parameter slots counted from 1, either one at a
 * time or as a whole list. Step, Execute and Reset drive the statement, and the column readers
 * read the row the last Step returned true for.
 */
#include "platform/db/Statement.h"

#include "platform/db/ConexaoInterna.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/rtl/Exceptions.h"

#include <sqlite3.h>

#include <utility>

TStatement::TStatement(const TConnection& connection, const QString& sql)
    : connection_(&connection), stmt_(TConexaoInterna::Prepare(connection, sql))
{
}

TStatement::~TStatement()
{
    sqlite3_finalize(stmt_);
}

TStatement::TStatement(TStatement&& other) noexcept
    : connection_(other.connection_), stmt_(std::exchange(other.stmt_, nullptr))
{
}

TStatement& TStatement::operator=(TStatement&& other) noexcept
{
    if (this != &other) {
        // The handle this object holds is finalized before it takes the other's, so it does not
        // leak. The self-check keeps it from finalizing the handle it is about to take.
        sqlite3_finalize(stmt_);
        connection_ = other.connection_;
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

int TStatement::ParamCount() const
{
    return sqlite3_bind_parameter_count(stmt_);
}

void TStatement::CheckCount(int given) const
{
    // For example, with two "?" in the text, Run given three values raises "Statement expects 2
    // values, 3 given".
    if (ParamCount() != given)
        throw EDatabaseError(QStringLiteral("Statement expects %1 values, %2 given").arg(ParamCount()).arg(given));
}

void TStatement::Bind(int index, const QVariant& value)
{
    BindValue(stmt_, index, value, int(TFieldType::ftUnknown));
}

void TStatement::Bind(int index, qint64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
}

void TStatement::Bind(int index, double value)
{
    sqlite3_bind_double(stmt_, index, value);
}

void TStatement::Bind(int index, const QString& value)
{
    const QByteArray u = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, because u is destroyed when this method
    // returns.
    sqlite3_bind_text(stmt_, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void TStatement::BindNull(int index)
{
    sqlite3_bind_null(stmt_, index);
}

void TStatement::Bind(const QVariantList& values)
{
    TConexaoInterna::Bind(*connection_, stmt_, values);
}

void TStatement::Bind(const TParams& params)
{
    TConexaoInterna::Bind(*connection_, stmt_, params);
}

bool TStatement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // Nothing stays active after the last row: a live statement holds a lock.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE)
        connection_->RaiseError(rc);
    return false;
}

int TStatement::Execute()
{
    // Rows a query returns are read and discarded; Step resets the statement at the end.
    while (Step()) {
    }
    // The count is the connection's, taken from its most recent insert, update or delete.
    return sqlite3_changes(sqlite3_db_handle(stmt_));
}

void TStatement::Reset()
{
    sqlite3_reset(stmt_);
    // Reset alone keeps the values bound; clearing makes every parameter NULL again.
    sqlite3_clear_bindings(stmt_);
}

int TStatement::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString TStatement::ColumnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

TStatement::ColumnKind TStatement::Kind(int column) const
{
    // The type is that of the value in the current row, so one column can give different kinds on
    // different rows.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return ColumnKind::Integer;
    case SQLITE_FLOAT: return ColumnKind::Float;
    case SQLITE_TEXT: return ColumnKind::Text;
    case SQLITE_BLOB: return ColumnKind::Blob;
    default: return ColumnKind::Null;
    }
}

qint64 TStatement::Int(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double TStatement::Double(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString TStatement::Text(int column) const
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The text is fetched before its length, so the byte count is that of the UTF-8 form.
    return QString::fromUtf8(t, sqlite3_column_bytes(stmt_, column));
}

QByteArray TStatement::Bytes(int column) const
{
    const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(b, sqlite3_column_bytes(stmt_, column));
}

QByteArrayView TStatement::View(int column) const
{
    const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // The view points into the engine's own buffer for the current row.
    return QByteArrayView(b, sqlite3_column_bytes(stmt_, column));
}

QVariant TStatement::Value(int column) const
{
    switch (Kind(column)) {
    case ColumnKind::Integer: return Int(column);
    case ColumnKind::Float: return Double(column);
    case ColumnKind::Text: return Text(column);
    case ColumnKind::Blob: return Bytes(column);
    case ColumnKind::Null: break;
    }
    return {};
}
