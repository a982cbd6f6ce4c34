/*
 * Builds a new database at a path from the fixed password and the schema script kept in the
 * program's resources.
 */
#include "app/BancoVazio.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>

static void InitResources()
{
    Q_INIT_RESOURCE(app);
}

QString SenhaBanco()
{
    return QStringLiteral("&7!4+9=2^5");
}

QString EsquemaBanco()
{
    // Registers the resources first, or the path below cannot open.
    InitResources();
    QFile f(QStringLiteral(":/kvd/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The database schema resource is missing"));
    return QString::fromUtf8(f.readAll());
}

void CriaBancoVazio(const QString& file)
{
    TConnection::CreateDatabase(file, SenhaBanco(), EsquemaBanco());
}
