#include "submission/ArquivoTexto.h"

#include "app/Utilitarios.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The key of the scrambled lines the regulator's programs read back.
constexpr quint16 kChave = 83;

}  // namespace

TArquivoTexto::TArquivoTexto(const QString& nome, bool embaralha) : nome_(nome), embaralha_(embaralha)
{
    fd_ = ::open(QFile::encodeName(nome).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // Creating, a missing name can only be the folder's.
        const int erro = errno;
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2.")
                              .arg(nome, erro == ENOENT || erro == ENOTDIR ? QStringLiteral("o diretório não existe")
                                                                           : SystemErrorReason(erro)));
    }
    buffer_.reserve(kBloco + 1024);
}

TArquivoTexto::~TArquivoTexto()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TArquivoTexto::Escreve(const QString& linha)
{
    // ASCII, the bulk of every line, goes straight into the buffer; a line
    // with anything else goes through the code page.
    const qsizetype inicio = buffer_.size();
    buffer_.resize(inicio + linha.size());
    char* saida = buffer_.data() + inicio;
    for (const QChar c : linha) {
        if (c.unicode() >= 0x80) {
            buffer_.truncate(inicio);
            buffer_ += Win1252::Encode(linha);
            break;
        }
        *saida++ = char(c.unicode());
    }
    if (embaralha_) {
        const QByteArray embaralhada = Utilitarios::CodificaTexto(
            QByteArray::fromRawData(buffer_.constData() + inicio, buffer_.size() - inicio), kChave, 0);
        std::copy(embaralhada.cbegin(), embaralhada.cend(), buffer_.data() + inicio);
    }
    buffer_ += "\r\n";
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
    Descarrega();
    const int fd = fd_;
    fd_ = -1;
    // A network share may report a full disk only here.
    if (::close(fd) != 0)
        Falha(errno);
}

void TArquivoTexto::Descarrega()
{
    const char* p = buffer_.constData();
    qsizetype falta = buffer_.size();
    while (falta > 0) {
        const ssize_t n = ::write(fd_, p, size_t(falta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Falha(n < 0 ? errno : ENOSPC);
        p += n;
        falta -= n;
    }
    buffer_.clear();
}

void TArquivoTexto::Falha(int erro)
{
    throw EInOutError(QStringLiteral("Erro ao gravar o arquivo \"%1\": %2.").arg(nome_, SystemErrorReason(erro)));
}
