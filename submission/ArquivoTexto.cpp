#include "submission/ArquivoTexto.h"

#include "app/Utilitarios.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The key of the scrambled lines the regulator's programs read back.
constexpr quint16 kChave = 83;

// A file of the system's temporary folder that has no name, so that nothing
// is left behind whatever happens to the program; one created with a name is
// unlinked at once where the folder's file system cannot make such a file.
// -1 when neither can be made.
int ArquivoSemNome()
{
    const QByteArray pasta = QFile::encodeName(TempDir());
#ifdef O_TMPFILE
    const int fd = ::open(pasta.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    QByteArray modelo = pasta + "/kvd-XXXXXX";
    const int criado = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (criado >= 0)
        ::unlink(modelo.constData());
    return criado;
}

}  // namespace

TArquivoTexto::TArquivoTexto(const QString& nome, bool embaralha, TCriacao criacao)
    : nome_(nome), embaralha_(embaralha), adiado_(criacao == TCriacao::Adiada)
{
    if (adiado_)
        espera_ = ArquivoSemNome();
    else
        Abre();
    buffer_.reserve(kBloco + 1024);
    // The scrambling moves every byte by the same amount: learnt once from
    // the scrambling itself, then applied byte by byte as the lines arrive.
    desloca_ = quint8(Utilitarios::CodificaTexto(QByteArray(1, '\0'), kChave, 0).at(0));
}

TArquivoTexto::~TArquivoTexto()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (espera_ >= 0)
        ::close(espera_);
}

void TArquivoTexto::Abre()
{
    fd_ = ::open(QFile::encodeName(nome_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // Creating, a missing name can only be the folder's.
        const int erro = errno;
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2.")
                              .arg(nome_, erro == ENOENT || erro == ENOTDIR ? QStringLiteral("o diretório não existe")
                                                                            : SystemErrorReason(erro)));
    }
}

void TArquivoTexto::Cria()
{
    if (!adiado_)
        return;
    Abre();
    adiado_ = false;
    if (espera_ >= 0) {
        const int espera = std::exchange(espera_, -1);
        struct Fecha {
            int fd;
            ~Fecha() { ::close(fd); }
        } fecha{espera};
        Copia(espera);
    }
    // What waited in memory follows what waited in the unnamed file.
    if (buffer_.size() >= kBloco)
        Descarrega();
}

// The bytes of the unnamed file, from its start, to the end of the file:
// copied by the system where it can, through a block otherwise.
void TArquivoTexto::Copia(int origem)
{
    off_t inicio = 0;
    bool peloSistema = true;
    for (;;) {
        ssize_t n;
        if (peloSistema) {
            n = ::copy_file_range(origem, &inicio, fd_, nullptr, size_t(1) << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                peloSistema = false;
                continue;
            }
        } else {
            char bloco[kBloco];
            n = ::pread(origem, bloco, sizeof bloco, inicio);
            if (n > 0) {
                EscreveTudo(fd_, bloco, n);
                inicio += n;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Falha(errno);
        if (n == 0)
            return;
    }
}

void TArquivoTexto::Escreve(const QString& linha)
{
    // Latin-1, the whole of almost every line, is its own byte in the code
    // page: it goes straight into the buffer, scrambled on the way. A line
    // with anything else is written again through the code page.
    const qsizetype inicio = buffer_.size();
    const qsizetype n = linha.size();
    buffer_.resize(inicio + n);
    auto* saida = reinterpret_cast<unsigned char*>(buffer_.data() + inicio);
    const ushort* entrada = linha.utf16();
    const unsigned desloca = embaralha_ ? desloca_ : 0;
    bool fora = false;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time: whether any falls outside (above U+00FF,
    // or in U+0080..U+009F, which the code page holds elsewhere) is gathered
    // and looked at once, and their low bytes are packed and scrambled.
    {
        const __m128i altos = _mm_set1_epi16(short(0xFF00));
        const __m128i c1Mascara = _mm_set1_epi16(short(0xFFE0));
        const __m128i c1 = _mm_set1_epi16(0x0080);
        const __m128i soma = _mm_set1_epi8(char(desloca & 0xFF));
        __m128i acumulado = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entrada + i));
            acumulado = _mm_or_si128(acumulado, _mm_and_si128(v, altos));
            acumulado = _mm_or_si128(acumulado, _mm_cmpeq_epi16(_mm_and_si128(v, c1Mascara), c1));
            const __m128i bytes = _mm_add_epi8(_mm_packus_epi16(v, v), soma);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(saida + i), bytes);
        }
        fora = _mm_movemask_epi8(_mm_cmpeq_epi8(acumulado, _mm_setzero_si128())) != 0xFFFF;
    }
#endif
    for (; i < n; ++i) {
        const unsigned u = entrada[i];
        fora |= u > 0xFF || u - 0x80 < 0x20;
        saida[i] = static_cast<unsigned char>(u + desloca);
    }
    if (fora) {
        buffer_.truncate(inicio);
        const QByteArray bytes = Win1252::Encode(linha);
        buffer_ += embaralha_ ? Utilitarios::CodificaTexto(bytes, kChave, 0) : bytes;
    }
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kBloco)
        Descarrega();
}

void TArquivoTexto::EscreveBytes(const QByteArray& bytes)
{
    buffer_ += bytes;
    if (buffer_.size() >= kBloco)
        Descarrega();
}

void TArquivoTexto::Fecha()
{
    Cria();
    Descarrega();
    const int fd = fd_;
    fd_ = -1;
    // A network share may report a full disk only here.
    if (::close(fd) != 0)
        Falha(errno);
}

void TArquivoTexto::Descarrega()
{
    // Waiting without an unnamed file, the lines stay in memory.
    if (adiado_ && espera_ < 0)
        return;
    EscreveTudo(adiado_ ? espera_ : fd_, buffer_.constData(), buffer_.size());
    // Emptied, its room kept for the next block.
    buffer_.resize(0);
}

void TArquivoTexto::EscreveTudo(int fd, const char* p, qsizetype falta)
{
    while (falta > 0) {
        const ssize_t n = ::write(fd, p, size_t(falta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Falha(n < 0 ? errno : ENOSPC);
        p += n;
        falta -= n;
    }
}

void TArquivoTexto::Falha(int erro)
{
    throw EInOutError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2.").arg(nome_, SystemErrorReason(erro)));
}
