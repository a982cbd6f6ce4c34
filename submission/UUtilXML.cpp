#include "submission/UUtilXML.h"

#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

bool SoEspacos(const QString& s)
{
    for (QChar c : s)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

} // namespace

void TUtilXML::Limpa()
{
    textos_.clear();
    elementos_.clear();
}

void TUtilXML::CarregaArquivo(const QString& arquivo)
{
    Limpa();
    QFile f(arquivo);
    QString motivo;
    if (!OpenForReading(f, &motivo))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo XML \"%1\": %2.").arg(arquivo, motivo));
    // Measured before anything is read, so that a huge file costs nothing.
    if (f.size() > TamanhoMaximo)
        throw Exception(QStringLiteral("O arquivo XML \"%1\" é grande demais para um protocolo (%2 bytes; o máximo "
                                       "é %3).")
                            .arg(arquivo)
                            .arg(f.size())
                            .arg(TamanhoMaximo));
    const QByteArray conteudo = f.read(TamanhoMaximo + 1);
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível ler o arquivo XML \"%1\": %2")
                            .arg(arquivo, f.errorString()));
    if (conteudo.size() > TamanhoMaximo)
        throw Exception(QStringLiteral("O arquivo XML \"%1\" é grande demais para um protocolo.").arg(arquivo));
    CarregaTexto(conteudo, arquivo);
}

void TUtilXML::CarregaTexto(const QByteArray& conteudo, const QString& origem)
{
    Limpa();
    QStringList textos;
    std::vector<Elemento> elementos;
    // Indices (into elementos) of the elements open at the reading position.
    std::vector<int> abertos;
    // Character data not interrupted by markup forms one text node, as in a
    // document tree; spaces-only nodes are dropped as the tree would drop them.
    QString pendente;
    bool temPendente = false;
    auto fechaTexto = [&] {
        if (temPendente && !SoEspacos(pendente))
            textos << pendente;
        pendente.clear();
        temPendente = false;
    };
    auto falha = [&](const QString& motivo, qint64 linha, qint64 coluna) {
        throw Exception(QStringLiteral("O arquivo XML \"%1\" é inválido: %2 (linha %3, coluna %4).")
                            .arg(origem, motivo)
                            .arg(linha)
                            .arg(coluna));
    };

    QXmlStreamReader leitor(conteudo);
    // Tags are matched by their full name, prefix included.
    leitor.setNamespaceProcessing(false);
    while (!leitor.atEnd()) {
        switch (leitor.readNext()) {
        case QXmlStreamReader::StartElement:
            fechaTexto();
            if (int(abertos.size()) >= ProfundidadeMaxima)
                falha(QStringLiteral("os elementos estão aninhados em mais de %1 níveis").arg(ProfundidadeMaxima),
                      leitor.lineNumber(), leitor.columnNumber());
            abertos.push_back(int(elementos.size()));
            elementos.push_back({leitor.qualifiedName().toString(), int(textos.size()), int(textos.size())});
            break;
        case QXmlStreamReader::EndElement:
            fechaTexto();
            if (!abertos.empty()) {
                elementos[size_t(abertos.back())].fimTexto = int(textos.size());
                abertos.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections are a node type of their own and are skipped.
            if (leitor.isCDATA()) {
                fechaTexto();
            } else {
                pendente += leitor.text();
                temPendente = true;
            }
            break;
        case QXmlStreamReader::EntityReference:
            pendente += leitor.text();
            temPendente = true;
            break;
        case QXmlStreamReader::Invalid:
            break;
        default:  // comments, processing instructions, declarations
            fechaTexto();
            break;
        }
    }
    if (leitor.hasError())
        falha(leitor.errorString(), leitor.lineNumber(), leitor.columnNumber());
    textos_ = std::move(textos);
    elementos_ = std::move(elementos);
}

void TUtilXML::TextoNo(const QString& tag, QString& texto) const
{
    for (int i = 0; i < int(elementos_.size()); ++i)
        if (elementos_[size_t(i)].nome == tag)
            ProcuraNo(i, texto);
}

void TUtilXML::ProcuraNo(int elemento, QString& texto) const
{
    if (elemento < 0 || elemento >= int(elementos_.size()))
        return;
    const Elemento& e = elementos_[size_t(elemento)];
    for (int t = e.primeiroTexto; t < e.fimTexto; ++t) {
        if (texto.isEmpty())
            texto = textos_[t];
        else
            texto += u';' + textos_[t];
    }
}
