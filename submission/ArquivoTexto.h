#pragma once
// The temporary files of the submission writers: lines written as bytes
// straight to the file descriptor, so that a failure keeps the system's own
// reason and tells it in the user's words.
//
// A writer that must not leave anything in the destination before its checks
// have passed creates the file later: the lines wait in an unnamed file of the
// system's temporary folder (in memory when none can be made), which nobody
// sees and which goes with the object, and Cria puts them in the file.
#include <QByteArray>
#include <QString>

class TArquivoTexto {
public:
    // The size of the blocks handed to the system.
    static constexpr qsizetype kBloco = 64 * 1024;

    enum class TCriacao { Imediata, Adiada };

    // Creates (or empties) the file, or with Adiada only names it; in
    // scrambled mode each line is scrambled, its CR LF is not. Raises
    // EInOutError when it cannot.
    TArquivoTexto(const QString& nome, bool embaralha, TCriacao criacao = TCriacao::Imediata);
    ~TArquivoTexto();
    TArquivoTexto(const TArquivoTexto&) = delete;
    TArquivoTexto& operator=(const TArquivoTexto&) = delete;

    // A line in Windows-1252, ended by CR LF.
    void Escreve(const QString& linha);
    // Bytes as they are, never scrambled.
    void EscreveBytes(const QByteArray& bytes);
    // Creates (or empties) the file named at construction, with the lines
    // that waited for it; raises EInOutError when it cannot. Nothing to do
    // when the file exists already.
    void Cria();
    // Writes what is left and closes the file, creating it first when it
    // was not; raises EInOutError on failure.
    void Fecha();

private:
    void Abre();
    void Descarrega();
    void Copia(int origem);
    // All the bytes to the descriptor, however many writes it takes.
    void EscreveTudo(int fd, const char* p, qsizetype falta);
    [[noreturn]] void Falha(int erro);

    QString nome_;
    bool embaralha_;
    unsigned desloca_ = 0;
    int fd_ = -1;
    // While the file is not created: where its lines wait (-1: in buffer_).
    bool adiado_ = false;
    int espera_ = -1;
    QByteArray buffer_;
};
