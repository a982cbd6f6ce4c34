/*
 * Reads fields of /proc/self/status and writes to /proc/self/clear_refs.
 */
#include "tests/support/MemoriaProcesso.h"

#include <QByteArray>
#include <QFile>

qint64 StatusKb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefixo = QByteArray(campo) + ':';
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith(prefixo))
            return linha.mid(prefixo.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool ReiniciaPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Succeeds only when the single byte is written and flushed.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && f.flush();
}
