// The gzip writer and the file CRC-32 over a 64 MB submission-like file,
// each against the bare zlib work it cannot avoid on the same bytes: the gzip
// file made file to file with raw deflate at the same level and strategy, the
// header and the trailer's CRC-32 (compared with TGzip's), and zlib's crc32 over
// the file read in the same 16 KiB blocks. Goals: TGzip at most 1.1 times its
// floor, TCrc32 at most 1.2 times its floor.
#include "submission/Crc32.h"
#include "submission/Gzip.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr qint64 kTamanho = 64LL * 1024 * 1024;
constexpr qint64 kBloco = 16384;

// Fixed-width records like the communication lines, each byte then shifted by
// a position-dependent key as the manual mode's scrambler does.
class Amostra {
public:
    Amostra()
    {
        arquivo_ = dir_.filePath(QStringLiteral("amostra.txt"));
        QFile f(arquivo_);
        if (!f.open(QIODevice::WriteOnly))
            return;
        QByteArray linha;
        quint32 semente = 12345;
        for (qint64 escrito = 0, n = 0; escrito < kTamanho; ++n) {
            linha = "C2" + QByteArray::number(n % 999999).rightJustified(6, '0') + "000123" +
                    QByteArray::number(semente % 100000000).rightJustified(12, '0') + "PLANO COLETIVO EMPRESARIAL " +
                    QByteArray::number(n % 97).rightJustified(3, '0') + QByteArray(40, ' ') +
                    (n % 3 ? "S" : "N") + QByteArray::number(semente % 10000).rightJustified(6, '0');
            semente = semente * 1103515245u + 12345u;
            for (qsizetype i = 0; i < linha.size(); ++i)
                linha[i] = char(quint8(linha[i]) + quint8((i * 7 + n) % 23));
            linha += "\r\n";
            f.write(linha);
            escrito += linha.size();
        }
    }
    const QString& Arquivo() const { return arquivo_; }
    QString Destino() const { return dir_.filePath(QStringLiteral("saida.kvd")); }

private:
    QTemporaryDir dir_;
    QString arquivo_;
};

void BM_TGzip(benchmark::State& state)
{
    const Amostra amostra;
    TGzip gz;
    gz.SetFileSource(amostra.Arquivo());
    gz.SetFileDestination(amostra.Destino());
    gz.SetGzipHeader(TGzip::filename | TGzip::comment);
    gz.SetComments(QStringLiteral("000123"));
    for (auto _ : state)
        if (gz.Gzip() != 0)
            state.SkipWithError("TGzip failed");
    state.SetBytesProcessed(state.iterations() * kTamanho);
}

QByteArray LeTudo(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PoeLE32(unsigned char* p, uLong v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// The gzip file the program writes, made bare: its header (name and comment),
// the raw deflate of the bytes, and the trailer's CRC-32 of the bytes and
// their length. Its file is compared once with TGzip's.
void BM_RawDeflate(benchmark::State& state)
{
    const Amostra amostra;
    const QByteArray origem = QFile::encodeName(amostra.Arquivo());
    const QByteArray destino = QFile::encodeName(amostra.Destino());
    QByteArray esperado;
    {
        TGzip gz;
        gz.SetFileSource(amostra.Arquivo());
        gz.SetFileDestination(amostra.Destino());
        gz.SetGzipHeader(TGzip::filename | TGzip::comment);
        gz.SetComments(QStringLiteral("000123"));
        if (gz.Gzip() == 0)
            esperado = LeTudo(amostra.Destino());
        if (esperado.isEmpty()) {
            state.SkipWithError("TGzip wrote no file to compare with");
            return;
        }
    }
    static const char cabecalho[] = "\x1F\x8B\x08\x18\0\0\0\0\0\0"
                                    "amostra.txt\0"
                                    "000123";
    std::unique_ptr<char[]> entrada(new char[kBloco]);
    std::unique_ptr<unsigned char[]> saida(new unsigned char[64 * 1024]);
    bool comparado = false;
    for (auto _ : state) {
        FILE* in = std::fopen(origem.constData(), "rb");
        FILE* out = std::fopen(destino.constData(), "wb");
        std::fwrite(cabecalho, 1, sizeof cabecalho, out);  // the comment's NUL included
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        uLong crc = crc32(0, nullptr, 0);
        uLong comprimento = 0;
        size_t n;
        int flush;
        do {
            n = std::fread(entrada.get(), 1, kBloco, in);
            flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(entrada.get()), uInt(n));
            comprimento += n;
            z.next_in = reinterpret_cast<Bytef*>(entrada.get());
            z.avail_in = uInt(n);
            do {
                z.next_out = saida.get();
                z.avail_out = 64 * 1024;
                deflate(&z, flush);
                std::fwrite(saida.get(), 1, 64 * 1024 - z.avail_out, out);
            } while (z.avail_out == 0);
        } while (flush != Z_FINISH);
        deflateEnd(&z);
        unsigned char trailer[8];
        PoeLE32(trailer, crc);
        PoeLE32(trailer + 4, comprimento & 0xFFFFFFFFu);
        std::fwrite(trailer, 1, sizeof trailer, out);
        std::fclose(in);
        std::fclose(out);
        if (!comparado) {
            state.PauseTiming();
            comparado = true;
            const bool igual = LeTudo(amostra.Destino()) == esperado;
            state.ResumeTiming();
            if (!igual) {
                state.SkipWithError("the floor's file differs from TGzip's");
                break;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * kTamanho);
}

void BM_TCrc32(benchmark::State& state)
{
    const Amostra amostra;
    TCrc32 crc;
    crc.SetCrc32FileName(amostra.Arquivo());
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.CalculaCrc());
    state.SetBytesProcessed(state.iterations() * kTamanho);
}

void BM_ZlibCrc32(benchmark::State& state)
{
    const Amostra amostra;
    const QByteArray origem = QFile::encodeName(amostra.Arquivo());
    std::unique_ptr<unsigned char[]> bloco(new unsigned char[kBloco]);
    for (auto _ : state) {
        FILE* in = std::fopen(origem.constData(), "rb");
        uLong crc = crc32(0, nullptr, 0);
        size_t n;
        while ((n = std::fread(bloco.get(), 1, kBloco, in)) > 0)
            crc = crc32(crc, bloco.get(), uInt(n));
        std::fclose(in);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * kTamanho);
}

} // namespace

BENCHMARK(BM_TGzip)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawDeflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TCrc32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
