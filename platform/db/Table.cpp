/*
 * Builds a query for the whole table named by TableName, ordered by the index fields when there
 * are any. It loads the rows through LoadFrom and makes that same table the one posts write to.
 */
#include "platform/db/Table.h"

#include "platform/db/ConexaoInterna.h"
#include "platform/rtl/Exceptions.h"

#include <sqlite3.h>

void TTable::DoOpen()
{
    if (table_.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Missing TableName property").arg(objectName()));
    QString sql = QStringLiteral("SELECT * FROM %1").arg(TConnection::QuoteIdentifier(table_));
    QStringList order;
    // "A; B" orders by A, then B. Empty pieces, as in "A;;B", are skipped, and each field gets the
    // collation when one is set.
    for (const QString& f : index_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        order << TConnection::QuoteIdentifier(f.trimmed()) +
                     (collation_.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + TConnection::QuoteIdentifier(collation_));
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    TConnection& c = Conn();
    // The dataset owns this statement and finalizes it on close.
    LoadFrom(TConexaoInterna::Prepare(c, sql), true);
    SetUpdateTableName(table_);
}
