#pragma once
// The connection's raw engine handle and its statement helpers, for the
// datasets and the statement class of platform/db only (and the tests of
// platform/db and the benchmarks, which measure the bare engine). Program code
// goes through TConnection, the datasets and TStatement; the layer check
// refuses this header anywhere else.
#include "platform/db/Connection.h"

class TConexaoInterna {
public:
    static sqlite3* Handle(const TConnection& c) { return c.Handle(); }
    static sqlite3_stmt* Prepare(const TConnection& c, const QString& sql) { return c.Prepare(sql); }
    static void Bind(const TConnection& c, sqlite3_stmt* stmt, const TParams& params) { c.Bind(stmt, params); }
    static void Bind(const TConnection& c, sqlite3_stmt* stmt, const QVariantList& values) { c.Bind(stmt, values); }
};

// Binds a value with the database's representation (dates as ISO text, booleans 0/1).
void BindValue(sqlite3_stmt* stmt, int index, const QVariant& value, int fieldType);
