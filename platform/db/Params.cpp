/*
 * Keeps the named parameters of a statement and finds their names in SQL text. NamesIn scans the
 * text once, skipping quoted identifiers, literals and comments, and collects each :name the first
 * time it appears. ParseSQL rebuilds the list in that order, carrying over parameters already
 * present, and every lookup compares names without regard to case.
 */
#include "platform/db/Params.h"

#include "platform/rtl/Exceptions.h"

void TParam::SetValue(const QVariant& v)
{
    value_ = v;
    // The type is guessed only while still ftUnknown: after SetValue(5) makes it ftInteger, a
    // later SetValue of text keeps ftInteger.
    if (type_ != TFieldType::ftUnknown)
        return;
    switch (v.typeId()) {
    case QMetaType::QString: type_ = TFieldType::ftString; break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: type_ = TFieldType::ftInteger; break;
    case QMetaType::Double: type_ = TFieldType::ftFloat; break;
    case QMetaType::Bool: type_ = TFieldType::ftBoolean; break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: type_ = TFieldType::ftDateTime; break;
    default: break;
    }
}

TParam* TParams::FindParam(const QString& name)
{
    for (auto& p : items_)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const
{
    return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const QString& name)
{
    if (TParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

QStringList TParams::NamesIn(const QString& sql)
{
    QStringList names;
    const int n = int(sql.size());
    const QChar* texto = sql.constData();
    for (int i = 0; i < n; ++i) {
        // Most characters start nothing and are passed over at once: a page
        // that reopens a query for every row has its text parsed each time.
        const char16_t u = texto[i].unicode();
        if (u != u'\'' && u != u'"' && u != u'`' && u != u'[' && u != u'-' && u != u'/' && u != u':')
            continue;
        const QChar c = sql[i];
        // A quote or bracket skips to its closing character ('[' closes with ']'), or to the end
        // when unclosed; a doubled quote simply closes and reopens the literal.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n && sql[i] != close)
                ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            i += 2;
            while (i + 1 < n && !(sql[i] == QLatin1Char('*') && sql[i + 1] == QLatin1Char('/')))
                ++i;
            // Leaves i on the closing '/', which the loop's increment then steps past.
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const QString& s : names)
                seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen)
                names << name;
            // Back one so the loop's increment resumes at the first character after the name.
            i = j - 1;
        }
    }
    return names;
}

void TParams::ParseSQL(const QString& sql)
{
    std::vector<TParam> next;
    for (const QString& name : NamesIn(sql)) {
        // The copy keeps the old data type too; the new list follows the order of the SQL, not the
        // old list.
        if (const TParam* old = FindParam(name)) {
            TParam p = *old;
            next.push_back(p);
        } else {
            next.emplace_back(name);
        }
    }
    items_ = std::move(next);
}
