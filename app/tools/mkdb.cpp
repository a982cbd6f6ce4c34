// Build step: writes the empty, keyed KVD.MDB with the reference rows, as an
// installer would. An existing file is never touched.
#include "app/BancoVazio.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvd_mkdb <path of KVD.MDB>\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(file))
        return 0;
    try {
        CriaBancoVazio(file);
    } catch (const Exception& e) {
        std::fprintf(stderr, "kvd_mkdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
