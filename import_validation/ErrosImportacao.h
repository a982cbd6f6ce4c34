#pragma once
// The error rows of a communication import, kept compact. A file of bad
// lines gives a dozen rows or more per line, so the rows are not kept as
// texts: each is a message of a small catalogue (the checks' own literals,
// each learnt the first time it is reported) and, for the rows that name
// their line, the line number, written as the difference from the row
// before. A row of a line already named costs one byte; the texts are built
// only when the rows are read, in order.
//
// A list may be bounded: past its bound a row is only counted, and the list
// ends with one more row, "Foram encontrados mais N erros, não listados.",
// N the rows not listed.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class TErrosImportacao {
public:
    static constexpr qsizetype kSemLimite = std::numeric_limits<qsizetype>::max();
    explicit TErrosImportacao(qsizetype limite = kSemLimite) : limite_(limite) {}

    // One row: the message (a text that lives as long as the program, e.g. a
    // literal, in UTF-8) with, when comLinha, the prefix "Linha n: ".
    void Inclui(const char* mensagem, int linha, bool comLinha)
    {
        if (count_ >= limite_)
            ++naoListadas_;
        else
            Lista(mensagem, linha, comLinha);
    }
    // One row of any text, shown as it is.
    void Inclui(const QString& texto);

    // The rows of the list, its closing row included.
    qsizetype Count() const { return count_ + (naoListadas_ > 0 ? 1 : 0); }
    // Every row given, listed or not.
    qint64 Total() const { return qint64(count_) + naoListadas_; }
    qint64 NaoListadas() const { return naoListadas_; }
    qsizetype Limite() const { return limite_; }
    bool IsEmpty() const { return Count() == 0; }
    void Clear();

    // The rows' texts in order, from the row `desde` (0-based) on.
    void ParaCada(const std::function<void(const QString&)>& f, qsizetype desde = 0) const;
    QStringList Textos() const;

    // Reads the rows' texts one at a time, in order, for a reader that takes
    // them as it needs them (a printed list). The rows must not change while
    // it reads.
    class Cursor {
    public:
        explicit Cursor(const TErrosImportacao& erros) : erros_(&erros) {}
        // The text of the next row; false after the last one.
        bool Proximo(QString& texto);
        qsizetype Lidas() const { return lidas_; }

    private:
        unsigned char Byte();
        quint64 Numero();

        const TErrosImportacao* erros_;
        std::size_t bloco_ = 0, pos_ = 0;
        qint64 linha_ = 0;
        qsizetype lidas_ = 0;
    };

    // The memory the rows hold (their bytes and the texts given whole), not
    // counting the catalogue of messages.
    std::size_t BytesOcupados() const;

private:
    struct Mensagem {
        QString texto;
        bool comLinha = false;
    };
    void Lista(const char* mensagem, int linha, bool comLinha);
    void Byte(unsigned char b);
    void Numero(quint64 v);

    std::vector<Mensagem> catalogo_;
    QHash<quintptr, unsigned char> indices_;  // (literal, prefix) -> position in the catalogue
    std::vector<QString> livres_;             // the rows given as whole texts
    std::vector<std::unique_ptr<unsigned char[]>> blocos_;
    std::size_t usadosUltimo_ = 0;  // bytes written in the last block
    int ultimaLinha_ = 0;           // of the last row that named its line
    qsizetype count_ = 0;           // rows listed
    qsizetype limite_ = kSemLimite;
    qint64 naoListadas_ = 0;
};
