#pragma once
// Reads the transmitter's protocol file: the text under every element of a tag.
#include <QDomDocument>
#include <QDomNodeList>
#include <QString>

class TUtilXML {
public:
    TUtilXML() = default;

    // Loads the file. A file that cannot be read or is not well-formed XML
    // raises Exception naming the file (and, for a bad document, where it fails);
    // the previous document is then left empty.
    void CarregaArquivo(const QString& arquivo);
    // The same from bytes already in memory; `origem` names them in the message.
    void CarregaTexto(const QByteArray& conteudo, const QString& origem);

    // Appends to `texto` every text node below every element named `tag`, in
    // document order, joined by ";". A missing tag leaves `texto` unchanged.
    void TextoNo(const QString& tag, QString& texto) const;
    void ProcuraNo(const QDomNodeList& nos, QString& texto) const;

private:
    QDomDocument doc_;
};
