#pragma once
// The empty database an installation starts with: the schema and the reference
// rows, keyed with the program's database password.
#include <QString>

// The fixed database password.
QString SenhaBanco();
// The schema script (tables, keys, reference rows).
QString EsquemaBanco();
// Writes a new "KVD.MDB" at the path; raises EDatabaseError when it exists.
void CriaBancoVazio(const QString& file);
