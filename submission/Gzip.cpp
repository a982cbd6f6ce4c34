#include "submission/Gzip.h"

#include "platform/rtl/Codec.h"

#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kBloco = 16384;

// A header field: the text's bytes up to (not including) any zero byte, which
// would otherwise end the field early and corrupt the stream that follows.
QByteArray CampoCabecalho(const QString& texto)
{
    QByteArray b = Win1252::Encode(texto);
    const qsizetype zero = b.indexOf('\0');
    if (zero >= 0)
        b.truncate(zero);
    b.append('\0');
    return b;
}

void PoeLE32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

int Estrategia(TGzip::TCompressionType t)
{
    switch (t) {
    case TGzip::TCompressionType::Filtered:
        return Z_FILTERED;
    case TGzip::TCompressionType::HuffmanOnly:
        return Z_HUFFMAN_ONLY;
    case TGzip::TCompressionType::Standard:
        break;
    }
    return Z_DEFAULT_STRATEGY;
}

// The raw deflate stream, ended whatever way the copy leaves.
class Deflater {
public:
    Deflater(int level, int strategy)
    {
        ok_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) == Z_OK;
    }
    ~Deflater()
    {
        if (ok_)
            deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool Ok() const { return ok_; }

    // Feeds the bytes (or finishes the stream) and writes all output produced.
    bool Escreve(const char* dados, qint64 n, int flush, QFileDevice& destino)
    {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
        z_.avail_in = uInt(n);
        int rc;
        do {
            z_.next_out = saida_;
            z_.avail_out = sizeof saida_;
            rc = deflate(&z_, flush);
            if (rc == Z_STREAM_ERROR || (rc == Z_BUF_ERROR && flush == Z_FINISH))
                return false;
            const qint64 produzidos = qint64(sizeof saida_ - z_.avail_out);
            if (produzidos > 0 && destino.write(reinterpret_cast<const char*>(saida_), produzidos) != produzidos)
                return false;
        } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        return z_.avail_in == 0;
    }

private:
    z_stream z_{};
    bool ok_ = false;
    Bytef saida_[64 * 1024];
};

} // namespace

TGzip::TGzip(QObject* parent) : QObject(parent) {}

void TGzip::SetCompressionLevel(int v)
{
    level_ = std::clamp(v, 1, 9);
}

void TGzip::SetProgressStep(int v)
{
    progressStep_ = std::clamp(v, 0, 100);
}

void TGzip::DoProgress()
{
    if (OnProgress)
        OnProgress(this);
}

int TGzip::Gzip()
{
    QFile origem(source_);
    if (!origem.open(QIODevice::ReadOnly)) {
        if (windowOnError_)
            MessageDlg(QStringLiteral("Can't open: ") + source_, mtError, {mbAbort});
        return 1;
    }
    auto naoAbre = [this] {
        if (windowOnError_)
            MessageDlg(QStringLiteral("Can't open: ") + destination_, mtError, {mbAbort});
        return 2;
    };
    // A regular file is replaced only once complete. Anything else (a device,
    // a pipe, or a link to one) is written in place: replacing it would put a
    // plain file where the device was, and hide a device that cannot take the
    // bytes, such as a full one.
    const QFileInfo alvo(destination_);
    int resultado;
    if (alvo.exists() && !alvo.isFile() && !alvo.isDir()) {
        QFile destino(destination_);
        if (!destino.open(QIODevice::WriteOnly))
            return naoAbre();
        resultado = CopiaBlocos(origem, destino);
        destino.close();
        if (resultado == 0 && destino.error() != QFileDevice::NoError)
            resultado = 3;
    } else {
        QSaveFile destino(destination_);
        if (!destino.open(QIODevice::WriteOnly))
            return naoAbre();
        resultado = CopiaBlocos(origem, destino);
        if (resultado == 0 && !CommitSaveFile(destino))
            resultado = 3;
        if (resultado != 0)
            destino.cancelWriting();
    }
    if (resultado != 0)
        return resultado + 100;
    if (deleteSource_)
        QFile::remove(source_);
    return 0;
}

int TGzip::CopiaBlocos(QFile& origem, QFileDevice& destino)
{
    QByteArray cabecalho;
    cabecalho.append("\x1F\x8B\x08", 3);
    cabecalho.append(char((header_.testFlag(filename) ? 0x08 : 0) | (header_.testFlag(comment) ? 0x10 : 0)));
    cabecalho.append(6, '\0'); // modification time, extra flags, operating system
    if (header_.testFlag(filename))
        cabecalho += CampoCabecalho(QFileInfo(source_).fileName());
    if (header_.testFlag(comment))
        cabecalho += CampoCabecalho(comments_);
    if (destino.write(cabecalho) != cabecalho.size())
        return 2;

    Deflater deflater(level_, Estrategia(type_));
    if (!deflater.Ok())
        return 2;

    progress_ = 0;
    const qint64 tamanho = origem.size();
    if (progressStep_ > 0)
        DoProgress();

    QByteArray bloco(kBloco, Qt::Uninitialized);
    quint32 crc = crc32(0, nullptr, 0);
    quint32 comprimento = 0; // modulo 2^32, as the trailer keeps it
    qint64 total = 0;
    for (;;) {
        const qint64 lidos = origem.read(bloco.data(), kBloco);
        if (lidos < 0)
            return 1;
        if (lidos == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bloco.constData()), uInt(lidos));
        comprimento += quint32(lidos);
        if (!deflater.Escreve(bloco.constData(), lidos, Z_NO_FLUSH, destino))
            return 2;
        if (progressStep_ > 0) {
            total += lidos;
            const double percentual = tamanho > 0 ? double(total) / double(tamanho) * 100.0 : 100.0;
            if (progress_ + progressStep_ <= percentual || total >= tamanho) {
                progress_ = std::clamp(int(std::lround(percentual)), 0, 100);
                DoProgress();
            }
        }
    }
    origem.close();

    if (!deflater.Escreve(nullptr, 0, Z_FINISH, destino))
        return 3;
    QByteArray trailer;
    PoeLE32(trailer, crc);
    PoeLE32(trailer, comprimento);
    // The last bytes may still sit in the file's buffer: a full disk is only
    // met when they are flushed, and a commit would put the truncated file in
    // place without a word.
    if (destino.write(trailer) != trailer.size() || !destino.flush() || destino.error() != QFileDevice::NoError)
        return 3;
    return 0;
}
