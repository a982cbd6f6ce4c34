/*
 * Inflates a whole gzip stream held in memory with zlib, output gathered in 64 KiB chunks, and
 * takes the header's name and comment along.
 */
#include "tests/support/GzipLido.h"

#include <QFile>
#include <zlib.h>

TGzLido DescomprimeGzip(const QByteArray& gz)
{
    TGzLido r;
    z_stream z{};
    gz_header cab{};
    char nome[256] = {}, comentario[256] = {};
    cab.name = reinterpret_cast<Bytef*>(nome);
    cab.name_max = sizeof nome;
    cab.comment = reinterpret_cast<Bytef*>(comentario);
    cab.comm_max = sizeof comentario;
    // 16 + MAX_WBITS accepts a gzip wrapper only, so zlib-wrapped or raw deflate data ends in an
    // error and ok stays false.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return r;
    inflateGetHeader(&z, &cab);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.constData()));
    z.avail_in = uInt(gz.size());
    char bloco[65536];
    int st;
    do {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        st = inflate(&z, Z_NO_FLUSH);
        r.dados.append(bloco, qsizetype(sizeof bloco - z.avail_out));
    } while (st == Z_OK);
    // Bytes after the gzip trailer leave avail_in above zero, so ok is false.
    r.ok = st == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    r.nome = QString::fromLatin1(nome);
    r.comentario = QString::fromLatin1(comentario);
    return r;
}

TGzLido DescomprimeArquivoGzip(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return DescomprimeGzip(f.readAll());
}
