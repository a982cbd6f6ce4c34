#pragma once
// The temporary files of the submission writers: lines written as bytes
// straight to the file descriptor, so that a failure keeps the system's own
// reason and tells it in the user's words.
#include <QByteArray>
#include <QString>

class TArquivoTexto {
public:
    // The size of the blocks handed to the system.
    static constexpr qsizetype kBloco = 64 * 1024;

    // Creates (or empties) the file; in scrambled mode each line is
    // scrambled, its CR LF is not. Raises EInOutError when it cannot.
    TArquivoTexto(const QString& nome, bool embaralha);
    ~TArquivoTexto();
    TArquivoTexto(const TArquivoTexto&) = delete;
    TArquivoTexto& operator=(const TArquivoTexto&) = delete;

    // A line in Windows-1252, ended by CR LF.
    void Escreve(const QString& linha);
    // Bytes as they are, never scrambled.
    void EscreveBytes(const QByteArray& bytes);
    // Writes what is left and closes the file; raises EInOutError on failure.
    void Fecha();

private:
    void Descarrega();
    [[noreturn]] void Falha(int erro);

    QString nome_;
    bool embaralha_;
    unsigned desloca_ = 0;
    int fd_ = -1;
    QByteArray buffer_;
};
