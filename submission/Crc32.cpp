/*
 * Works out a file's CRC-32 with zlib, reading it in 16 KiB blocks. With a nonzero ProgressStep,
 * it reports through DoProgress, and so OnProgress, once at 0. It reports again each time the
 * percentage read has grown by at least that step, and at the last block. Crc formats the number
 * as hex digits.
 */
#include "submission/Crc32.h"

#include "platform/rtl/Exceptions.h"

#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kBloco = 16384;
} // namespace

TCrc32::TCrc32(QObject* parent) : QObject(parent) {}

void TCrc32::SetProgressStep(int v)
{
    // Steps outside 0..100 are pulled in: 150 becomes 100.
    progressStep_ = std::clamp(v, 0, 100);
}

void TCrc32::DoProgress()
{
    if (OnProgress)
        OnProgress(this);
}

quint32 TCrc32::CalculaCrc()
{
    if (!QFileInfo(fileName_).isFile()) {
        if (windowOnError_)
            MessageDlg(QStringLiteral("File ") + fileName_ + QStringLiteral(" does not exist."), mtError, {mbAbort});
        return 0;
    }
    QFile arquivo(fileName_);
    QString motivo;
    if (!OpenForReading(arquivo, &motivo))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\" para calcular o CRC: %2.")
                              .arg(fileName_, motivo));
    // zlib's starting value for an empty stream.
    quint32 crc = crc32(0, nullptr, 0);
    progress_ = 0;
    if (progressStep_ != 0)
        DoProgress();
    const qint64 tamanho = arquivo.size();
    qint64 total = 0;
    QByteArray bloco(kBloco, Qt::Uninitialized);
    for (;;) {
        const qint64 lidos = arquivo.read(bloco.data(), kBloco);
        if (lidos < 0)
            throw EInOutError(QStringLiteral("Erro ao ler o arquivo \"%1\" para calcular o CRC: %2")
                                  .arg(fileName_, arquivo.errorString()));
        if (lidos == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bloco.constData()), uInt(lidos));
        if (progressStep_ != 0) {
            total += lidos;
            const double percentual = tamanho > 0 ? double(total) / double(tamanho) * 100.0 : 100.0;
            // With a step of 10 and 100000 bytes, the first block gives 16.4%, so the progress is
            // 16. The next block gives 32.8% ≥ 26, so it becomes 33. The last block always
            // reports.
            if (progress_ + progressStep_ <= percentual || total >= tamanho) {
                progress_ = std::clamp(int(std::lround(percentual)), 0, 100);
                DoProgress();
            }
        }
    }
    return crc;
}

QString TCrc32::Crc()
{
    return HexCrc(CalculaCrc());
}

QString TCrc32::HexCrc(quint32 valor)
{
    static constexpr char16_t kDigitos[] = u"0123456789ABCDEF";
    QString texto;
    for (int i = 0; i < 4; ++i) {
        const unsigned byte = (valor >> (8 * i)) & 0xFF;
        // Prepending takes the lowest byte first, so it ends up last: 0x1A2B3C4D gives "1A2B3C4D".
        texto.prepend(QChar(kDigitos[byte & 15]));
        texto.prepend(QChar(kDigitos[byte >> 4]));
    }
    return texto;
}
