#pragma once
// The order in which a Portuguese reader looks for names: letters before their
// accents and case ("Ágil" with the a's, "bela" between "Ágil" and "Zeta").
// Used only to order rows (ORDER BY ... COLLATE PTBR); keys, equality tests and
// duplicate checks keep comparing the stored characters exactly.
#include <QString>

struct sqlite3;

// The collation's name in SQL.
inline constexpr const char* kPortugueseCollation = "PTBR";

// Negative, zero or positive as a sorts before, with or after b: first by the
// letters without accents and case, then by accents, then by case, then by the
// characters themselves (so that only equal texts compare equal).
int ComparePortuguese(const QString& a, const QString& b);

// Makes the collation known to a database handle.
void RegisterPortugueseCollation(sqlite3* db);
