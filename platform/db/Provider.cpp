/*
 * Reads every data row of a SQL dataset into a packet and writes client changes back as bound SQL.
 * GetRecords walks the source with its controls disabled and restores its open state and position
 * afterwards. ApplyUpdates wraps all rows in one transaction and each row in a nested one, passing
 * each TDelta to ApplyOne, which resolves the target table, builds the WHERE clause from old
 * values and runs one DELETE, INSERT or UPDATE.
 */
#include "platform/db/Provider.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlDataSet.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

#include <sqlite3.h>

namespace {

bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Dates travel as ISO text, as the tables keep them.
QVariant Storage(TFieldType type, const QVariant& v)
{
    // Null dates stay null; others become ISO text through DateToIso, for new and old values
    // alike.
    if (IsDateType(type) && !IsNull(v))
        return DateToIso(v.toDouble());
    return v;
}

}  // namespace

bool TDeltaField::Changed() const
{
    // Null to value or value to null counts as a change, two nulls never do.
    if (IsNull(old_) != IsNull(new_))
        return true;
    return !IsNull(new_) && old_ != new_;
}

TDeltaField* TDelta::FindField(const QString& name)
{
    for (auto& f : fields_)
        if (f.FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

TDeltaField& TDelta::FieldByName(const QString& name)
{
    if (TDeltaField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

TSqlDataSet& TDataSetProvider::Source() const
{
    if (!dataSet_)
        throw EDatabaseError(QStringLiteral("%1: Missing DataSet property").arg(objectName()));
    return *dataSet_;
}

TConnection& TDataSetProvider::Conn() const
{
    TConnection* c = Source().Connection();
    if (!c || !c->Connected())
        throw EDatabaseError(QStringLiteral("%1: Connection is not open").arg(objectName()));
    return *c;
}

TDataSetProvider::Packet TDataSetProvider::GetRecords()
{
    TSqlDataSet& src = Source();
    // Records whether this call opened the source, so that only what it opened gets closed.
    const bool opened = !src.Active();
    src.Open();
    Packet p;
    std::vector<int> columns;
    // Calculated fields are left out, so columns maps each packet column back to its field index
    // in the source.
    for (int i = 0; i < src.FieldCount(); ++i) {
        const TField& f = src.Fields(i);
        if (f.Calculated())
            continue;
        TProviderField info;
        info.name = f.FieldName();
        info.type = f.DataType();
        info.size = f.Size();
        info.originTable = f.OriginTable();
        info.originColumn = f.OriginColumn();
        p.fields.push_back(info);
        columns.push_back(i);
    }
    const int keep = src.RecNo();
    src.DisableControls();
    // Controls are re-enabled even when reading a row throws, and the exception then goes on to
    // the caller.
    try {
        p.rows.reserve(size_t(src.RecordCount()));
        for (src.First(); !src.Eof(); src.Next()) {
            TDataSet::Record rec;
            rec.reserve(columns.size());
            for (int c : columns)
                rec.push_back(src.Fields(c).Value());
            p.rows.push_back(std::move(rec));
        }
    } catch (...) {
        src.EnableControls();
        throw;
    }
    src.EnableControls();
    // A source that was already open gets its RecNo back, but only when that was positive.
    if (opened)
        src.Close();
    else if (keep > 0)
        src.SetRecNo(keep);
    // Kept so FieldInfo describes this delivery.
    fields_ = p.fields;
    return p;
}

QString TDataSetProvider::UpdateTable(TDelta& delta) const
{
    if (!Source().UpdateTableName().isEmpty())
        return Source().UpdateTableName();
    QString table;
    for (int i = 0; i < delta.FieldCount(); ++i) {
        const TDeltaField& f = delta.Fields(i);
        // Only updatable columns with an origin table count; two different tables, compared
        // without case, or none at all raise EDatabaseError.
        if (!(f.ProviderFlags() & pfInUpdate) || f.OriginTable().isEmpty())
            continue;
        if (table.isEmpty())
            table = f.OriginTable();
        else if (table.compare(f.OriginTable(), Qt::CaseInsensitive) != 0)
            throw EDatabaseError(QStringLiteral("%1: Unable to resolve the table to update").arg(objectName()));
    }
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Unable to resolve the table to update").arg(objectName()));
    return table;
}

void TDataSetProvider::ApplyOne(TDelta& delta)
{
    bool applied = false;
    if (BeforeUpdateRecord)
        BeforeUpdateRecord(*this, Source(), delta, delta.UpdateKind(), applied);
    // A handler that sets applied takes the row over; nothing else is written for it.
    if (applied)
        return;
    TConnection& con = Conn();
    const QString table = UpdateTable(delta);
    // Columns from other tables or with no origin column are ignored for this statement.
    auto fromTable = [&](const TDeltaField& f) {
        return !f.OriginColumn().isEmpty() && f.OriginTable().compare(table, Qt::CaseInsensitive) == 0;
    };

    // The row is found by the columns flagged as key, else by the table's
    // primary key, else (a table without one) by every column of the table.
    QStringList where;
    QVariantList whereValues;
    // IS rather than = lets a null old value match a null column in SQLite, and the old values pin
    // the row as it was read.
    auto addWhere = [&](const TDeltaField& f) {
        where << TConnection::QuoteIdentifier(f.OriginColumn()) + QStringLiteral(" IS ?");
        whereValues << Storage(f.DataType(), f.OldValue());
    };
    if (delta.UpdateKind() != TUpdateKind::ukInsert) {
        for (int i = 0; i < delta.FieldCount(); ++i)
            if (fromTable(delta.Fields(i)) && (delta.Fields(i).ProviderFlags() & pfInKey))
                addWhere(delta.Fields(i));
        if (where.isEmpty()) {
            const QStringList pk = con.PrimaryKey(table);
            for (int i = 0; i < delta.FieldCount(); ++i) {
                const TDeltaField& f = delta.Fields(i);
                if (fromTable(f) && (pk.isEmpty() ? (f.ProviderFlags() & pfInWhere) != 0
                                                  : pk.contains(f.OriginColumn(), Qt::CaseInsensitive)))
                    addWhere(f);
            }
        }
        // Inserts need no key, so this check applies only to updates and deletes.
        if (where.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: No key to identify the row in %2").arg(objectName(), table));
    }

    QString sql;
    QVariantList values;
    const QString quotedTable = TConnection::QuoteIdentifier(table);
    if (delta.UpdateKind() == TUpdateKind::ukDelete) {
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedTable, where.join(QStringLiteral(" AND ")));
        values = whereValues;
    } else {
        QStringList cols;
        for (int i = 0; i < delta.FieldCount(); ++i) {
            const TDeltaField& f = delta.Fields(i);
            if (!fromTable(f) || !(f.ProviderFlags() & pfInUpdate))
                continue;
            // An insert leaves out null values so the table's defaults apply; an update writes
            // only changed columns.
            if (delta.UpdateKind() == TUpdateKind::ukInsert ? IsNull(f.NewValue()) : !f.Changed())
                continue;
            cols << TConnection::QuoteIdentifier(f.OriginColumn());
            values << Storage(f.DataType(), f.NewValue());
        }
        if (delta.UpdateKind() == TUpdateKind::ukInsert) {
            if (cols.isEmpty()) {
                // With every column null the row is still inserted, entirely from defaults.
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable);
            } else {
                QStringList marks;
                for (qsizetype i = 0; i < cols.size(); ++i)
                    marks << QStringLiteral("?");
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quotedTable, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            }
            // Inserts return here without the single-row check below.
            con.Execute(sql, values);
            return;
        }
        if (cols.isEmpty())
            return;  // nothing this table keeps has changed
        QStringList sets;
        for (const QString& c : cols)
            sets << c + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(quotedTable, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        // Placeholders read SET values first, then WHERE values, so the lists are joined in that
        // order.
        values << whereValues;
    }
    // A row that is no longer there is a failure of its own, with a code so
    // that handlers which only report engine errors still report it.
    if (con.Execute(sql, values) != 1)
        throw EDatabaseError(QStringLiteral("Record not found or changed by another user"), SQLITE_NOTFOUND);
}

int TDataSetProvider::ApplyUpdates(std::vector<TDelta>& deltas, int maxErrors, std::vector<Result>& results)
{
    // Every delta gets a Result, even when the run stops early; those after the stop stay all
    // false.
    results.assign(deltas.size(), Result());
    // With no deltas, nothing is opened and no connection is required.
    if (deltas.empty())
        return 0;
    TConnection& con = Conn();
    int errors = 0;
    bool exceeded = false;
    TTransaction todas(con);
    for (size_t i = 0; i < deltas.size(); ++i) {
        // Each row in a savepoint of its own, so a failed row leaves no
        // half-written trace behind the rows that succeed.
        try {
            TTransaction linha(con);
            ApplyOne(deltas[i]);
            linha.Commit();
            results[i].applied = true;
        } catch (const Exception& e) {
            results[i].failed = true;
            results[i].message = e.Message();
            // The engine code is kept, for example SQLITE_NOTFOUND from a vanished row.
            if (auto* db = dynamic_cast<const EDatabaseError*>(&e))
                results[i].code = db->Code();
            ++errors;
            // maxErrors 2 allows two failed rows and stops at the third, 0 stops at the first, and
            // any negative value never stops.
            if (maxErrors >= 0 && errors > maxErrors) {
                exceeded = true;
                break;
            }
        }
    }
    if (exceeded) {
        // Rows that failed keep their messages and codes, but none is reported applied.
        todas.Rollback();
        for (auto& r : results)
            r.applied = false;
    } else {
        todas.Commit();
    }
    return errors;
}
