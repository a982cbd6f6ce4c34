/*
 * Compares texts in four passes of falling weight and registers that comparison with the database
 * engine as a collation over UTF-8 text. Each pass runs only when every earlier pass ties, and
 * every result is reduced to -1, 0 or 1.
 */
#include "platform/db/Collation.h"

#include <sqlite3.h>

namespace {

// The text without accents (canonical decomposition, marks dropped).
QString WithoutAccents(const QString& s)
{
    // Form D splits an accented letter into its base letter followed by combining marks, so
    // dropping the marks leaves only the base letter.
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
            c.category() != QChar::Mark_Enclosing)
            out += c;
    return out;
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

int CollationCallback(void*, int lenA, const void* a, int lenB, const void* b)
{
    // The engine's texts are not null-terminated, so the byte lengths it passes bound the
    // decoding.
    return ComparePortuguese(QString::fromUtf8(static_cast<const char*>(a), lenA),
                             QString::fromUtf8(static_cast<const char*>(b), lenB));
}

} // namespace

int ComparePortuguese(const QString& a, const QString& b)
{
    const QString plainA = WithoutAccents(a), plainB = WithoutAccents(b);
    if (const int r = plainA.compare(plainB, Qt::CaseInsensitive))
        return Sign(r);
    // The plain texts tie here, so this pass separates texts that differ only in their accents.
    if (const int r = a.compare(b, Qt::CaseInsensitive))
        return Sign(r);
    // For example, "a" against "A" compares positive, since 'a' has the higher code, and the
    // negation sorts "a" first.
    if (const int r = plainA.compare(plainB, Qt::CaseSensitive))
        return Sign(-r);  // lower case first, as a dictionary lists them
    return Sign(a.compare(b, Qt::CaseSensitive));
}

void RegisterPortugueseCollation(sqlite3* db)
{
    sqlite3_create_collation_v2(db, kPortugueseCollation, SQLITE_UTF8, nullptr, &CollationCallback, nullptr);
}
