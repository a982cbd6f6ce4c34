#include "submission/UUtilXML.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>

namespace {
// The protocol is a few hundred bytes; anything this large is not one.
constexpr qint64 kTamanhoMaximo = 16 * 1024 * 1024;
} // namespace

void TUtilXML::CarregaArquivo(const QString& arquivo)
{
    doc_.clear();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo XML \"%1\": %2")
                            .arg(arquivo, f.errorString()));
    if (f.size() > kTamanhoMaximo)
        throw Exception(QStringLiteral("O arquivo XML \"%1\" é grande demais.").arg(arquivo));
    const QByteArray conteudo = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível ler o arquivo XML \"%1\": %2")
                            .arg(arquivo, f.errorString()));
    CarregaTexto(conteudo, arquivo);
}

void TUtilXML::CarregaTexto(const QByteArray& conteudo, const QString& origem)
{
    doc_.clear();
    QString erro;
    int linha = 0, coluna = 0;
    QDomDocument doc;
    if (!doc.setContent(conteudo, &erro, &linha, &coluna))
        throw Exception(QStringLiteral("O arquivo XML \"%1\" é inválido: %2 (linha %3, coluna %4).")
                            .arg(origem, erro)
                            .arg(linha)
                            .arg(coluna));
    doc_ = doc;
}

void TUtilXML::TextoNo(const QString& tag, QString& texto) const
{
    const QDomNodeList elementos = doc_.elementsByTagName(tag);
    for (int i = 0; i < elementos.length(); ++i)
        ProcuraNo(elementos.item(i).childNodes(), texto);
}

void TUtilXML::ProcuraNo(const QDomNodeList& nos, QString& texto) const
{
    for (int i = 0; i < nos.length(); ++i) {
        const QDomNode no = nos.item(i);
        switch (no.nodeType()) {
        case QDomNode::ElementNode:
        case QDomNode::EntityReferenceNode:
            ProcuraNo(no.childNodes(), texto);
            break;
        case QDomNode::TextNode: // CDATA sections have a type of their own and are skipped
            if (texto.isEmpty())
                texto = no.nodeValue();
            else
                texto += u';' + no.nodeValue();
            break;
        default:
            break;
        }
    }
}
