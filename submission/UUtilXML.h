#pragma once
// Reads the transmitter's protocol file: the text under every element of a tag.
//
// The document is read in one pass, without recursion, into the list of its
// text nodes and the list of its elements (each one the range of text nodes
// it holds), so that neither reading nor searching depends on how deeply the
// elements nest. A protocol is a few hundred bytes three or four levels deep;
// a file larger or deeper than the limits below is refused at once, as any
// other unreadable protocol.
//
// Entities declared in the document's own DTD are read as a document tree
// reads them: a reference is a node of its own, so "X&num;Y" gives the three
// texts "X", the entity's text and "Y". Their cost is measured from the
// declarations before the parser expands anything: a document whose
// references would expand too often, to too much text or through too many
// levels (a few hundred bytes can ask for billions of expansions) is refused
// at once, as are parameter entities and recursive ones, which no protocol
// needs.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TUtilXML {
public:
    // Limits of a protocol file.
    static constexpr qint64 TamanhoMaximo = 1024 * 1024;
    static constexpr int ProfundidadeMaxima = 64;
    // Limits of the entities of one document: references expanded (nested
    // ones included), characters they expand to, levels of entities inside
    // entities.
    static constexpr qint64 MaximoReferencias = 10000;
    static constexpr qint64 MaximoTextoEntidades = 1024 * 1024;
    static constexpr int ProfundidadeMaximaEntidades = 8;

    TUtilXML() = default;

    // Loads the file. A file that cannot be read, is not well-formed XML, or
    // goes beyond the limits raises Exception naming the file (and, for a bad
    // document, where it fails); the previous document is then left empty.
    void CarregaArquivo(const QString& arquivo);
    // The same from bytes already in memory; `origem` names them in the message.
    void CarregaTexto(const QByteArray& conteudo, const QString& origem);

    // Appends to `texto` every text node below every element named `tag`, in
    // document order, joined by ";". A missing tag leaves `texto` unchanged.
    void TextoNo(const QString& tag, QString& texto) const;
    // Appends the text nodes of the element of that index (document order).
    void ProcuraNo(int elemento, QString& texto) const;

private:
    struct Elemento {
        QString nome;
        int primeiroTexto = 0;  // [primeiroTexto, fimTexto) of textos_
        int fimTexto = 0;
    };
    void Limpa();

    QStringList textos_;
    std::vector<Elemento> elementos_;
};
