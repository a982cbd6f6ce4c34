#pragma once
// Gzip files the program wrote, read back by zlib's own reader, which checks
// the header, the stream, the CRC and the length: an oracle that owes nothing
// to the program's writer.
#include <QByteArray>
#include <QString>

struct TGzLido {
    // The whole stream read, its CRC and length right, nothing after it.
    bool ok = false;
    QByteArray dados;
    // The header's file name and comment.
    QString nome, comentario;
};

TGzLido DescomprimeGzip(const QByteArray& gz);
// A file that cannot be read gives ok == false and nothing else.
TGzLido DescomprimeArquivoGzip(const QString& arquivo);
