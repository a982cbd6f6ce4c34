// A stand-in for the agency's transmitter program, for tests of the driver.
//
// Called as "fake_jqt <parameter file>" it reads the letters, deciphers them
// with the shared key, splits the eleven "|" fields and checks them; then, from
// the file "fake_jqt.ini" beside it, exits with the code the test asks for.
// What it received is written to "recebido.ini" beside it.
//
// fake_jqt.ini (all optional):
//   saida=9              exit code once the checks pass (default 9)
//   protocoloTX=#123##   the protocol number written in the protocol file
//   xml=<file>           copy this file as the protocol instead of writing one
//   gravaProtocolo=      write the protocol file (default: when saida is 9)
//   esperaMs=0           sleep this long before exiting
//   verificaCrc=false    exit 5 when field 9 is not the data file's CRC-32
// The checks: unreadable or malformed parameter file -> exit 1; data file not
// readable -> exit 3.
#include "platform/rtl/Codec.h"
#include "submission/Blowfish.h"
#include "submission/BlowfishJQT.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <utility>

namespace {

void Decifra(const TBlowfishContext& ctx, std::uint8_t* bloco)
{
    auto le = [](const std::uint8_t* p) {
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    auto poe = [](std::uint32_t v, std::uint8_t* p) {
        p[0] = std::uint8_t(v >> 24);
        p[1] = std::uint8_t(v >> 16);
        p[2] = std::uint8_t(v >> 8);
        p[3] = std::uint8_t(v);
    };
    std::uint32_t l = le(bloco), r = le(bloco + 4);
    for (int i = 17; i > 1; --i) {
        l ^= ctx.P[i];
        r ^= BlowfishF(ctx, l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= ctx.P[1];
    l ^= ctx.P[0];
    poe(l, bloco);
    poe(r, bloco + 4);
}

// The letters back to the clear bytes; false when they are not a parameter file.
bool Decodifica(const QByteArray& letras, QByteArray& claro)
{
    if (letras.isEmpty() || letras.size() % 16 != 0)
        return false;
    QByteArray cifra;
    for (qsizetype i = 0; i < letras.size(); i += 2) {
        const char lo = letras[i], hi = letras[i + 1];
        if (lo < 'A' || lo > 'P' || hi < 'A' || hi > 'P')
            return false;
        cifra.append(char((lo - 'A') | ((hi - 'A') << 4)));
    }
    TBlowfishContext ctx;
    const QByteArray chave(BlowfishJQT::ChaveParametros);
    BlowfishInit(ctx, reinterpret_cast<const std::uint8_t*>(chave.constData()), int(chave.size()));
    auto* p = reinterpret_cast<std::uint8_t*>(cifra.data());
    for (qsizetype i = 0; i < cifra.size(); i += 8)
        Decifra(ctx, p + i);
    while (cifra.endsWith('\0'))
        cifra.chop(1);
    claro = cifra;
    return true;
}

QString CrcArquivo(const QString& nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    uLong crc = crc32(0, nullptr, 0);
    const QByteArray dados = f.readAll();
    crc = crc32(crc, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size()));
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
}

QString Escapa(const QString& s)
{
    return s.toHtmlEscaped();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath() + u'/';
    const QSettings cfg(dir + QStringLiteral("fake_jqt.ini"), QSettings::IniFormat);
    QSettings recebido(dir + QStringLiteral("recebido.ini"), QSettings::IniFormat);
    recebido.clear();

    const QStringList args = QCoreApplication::arguments();
    recebido.setValue(QStringLiteral("argumentos"), args.mid(1));
    recebido.setValue(QStringLiteral("diretorio"), QDir::currentPath());
    const int espera = cfg.value(QStringLiteral("esperaMs"), 0).toInt();
    auto sai = [&](int codigo) {
        recebido.setValue(QStringLiteral("saida"), codigo);
        recebido.sync();
        if (espera > 0)
            QThread::msleep(static_cast<unsigned long>(espera));
        return codigo;
    };

    if (args.size() != 2)
        return sai(1);
    const QString nomePar = args[1];
    struct stat st {};
    if (::stat(QFile::encodeName(nomePar).constData(), &st) == 0)
        recebido.setValue(QStringLiteral("modoPar"), QString::number(st.st_mode & 07777, 8));
    QFile par(nomePar);
    if (!par.open(QIODevice::ReadOnly))
        return sai(1);
    const QByteArray letras = par.readAll();
    QByteArray claro;
    if (!Decodifica(letras, claro))
        return sai(1);
    const QStringList campos = Win1252::Decode(claro).split(u'|');
    recebido.setValue(QStringLiteral("campos"), campos);
    if (campos.size() != 11 || campos[0] != QStringLiteral("1"))
        return sai(1);

    const QString dados = campos[3];
    if (!QFileInfo(dados).isReadable())
        return sai(3);
    if (cfg.value(QStringLiteral("verificaCrc"), false).toBool() && CrcArquivo(dados) != campos[8])
        return sai(5);

    const int saida = cfg.value(QStringLiteral("saida"), 9).toInt();
    if (cfg.value(QStringLiteral("gravaProtocolo"), saida == 9).toBool()) {
        // Relative: the protocol lands under the working directory the driver gave.
        QDir().mkpath(QStringLiteral("Protocolos"));
        const QString destino = QStringLiteral("Protocolos/") + campos[4];
        QFile::remove(destino);
        const QString modelo = cfg.value(QStringLiteral("xml")).toString();
        if (!modelo.isEmpty()) {
            QFile::copy(modelo, destino);
        } else {
            const QString xml =
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<protocolo>\r\n"
                               "<clienteTransmissao>%1</clienteTransmissao>\r\n<arquivo>%2</arquivo>\r\n"
                               "<aplicativo>%3</aplicativo>\r\n<tipo_Arquivo>KVD</tipo_Arquivo>\r\n"
                               "<protocoloTX>%4</protocoloTX>\r\n<dataTransmissao>%5</dataTransmissao>\r\n"
                               "<operadora>%6</operadora>\r\n<informacoesArquivo>%7</informacoesArquivo>\r\n"
                               "</protocolo>\r\n")
                    .arg(Escapa(campos[5]), Escapa(QFileInfo(dados).fileName()), Escapa(campos[5] + u' ' + campos[6]),
                         Escapa(cfg.value(QStringLiteral("protocoloTX"), QStringLiteral("#2024000123##")).toString()),
                         QStringLiteral("02/01/2024 10:00:00"), Escapa(campos[1]), Escapa(campos[7]));
            QFile f(destino);
            if (!f.open(QIODevice::WriteOnly))
                return sai(2);
            f.write(xml.toUtf8());
        }
    }
    return sai(saida);
}
