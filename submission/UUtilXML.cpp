#include "submission/UUtilXML.h"

#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

// Characters that close the text node in progress. The declarations handed to
// the parser carry them around each entity's text, so the reader sees where
// every reference starts and ends. Noncharacters: no protocol holds them.
constexpr char16_t kInicioEntidade = 0xFDD0;
constexpr char16_t kFimEntidade = 0xFDD1;

// A document in UTF-16 or UTF-32 becomes UTF-8 (its declared encoding then
// dropped), so that its DTD can be read byte by byte as any other.
QByteArray EmUtf8(const QByteArray& doc)
{
    auto comeca = [&doc](const char* s, int n) { return doc.size() >= n && std::equal(s, s + n, doc.constData()); };
    std::optional<QStringConverter::Encoding> codificacao;
    if (comeca("\xFF\xFE\0\0", 4))
        codificacao = QStringConverter::Utf32LE;
    else if (comeca("\0\0\xFE\xFF", 4))
        codificacao = QStringConverter::Utf32BE;
    else if (comeca("\xFF\xFE", 2) || comeca("<\0?\0", 4))
        codificacao = QStringConverter::Utf16LE;
    else if (comeca("\xFE\xFF", 2) || comeca("\0<\0?", 4))
        codificacao = QStringConverter::Utf16BE;
    if (!codificacao)
        return doc;
    QStringDecoder decodifica(*codificacao);
    QString texto = decodifica(doc);
    if (decodifica.hasError())
        return doc;  // the parser reports it
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    static const QRegularExpression declaracao(
        QStringLiteral("^(<\\?xml[^>]*?)\\s+encoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    texto.replace(declaracao, QStringLiteral("\\1"));
    return texto.toUtf8();
}

bool Espaco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes of a name in any ASCII-compatible encoding (non-ASCII bytes are
// taken as name characters: the parser judges the name itself).
bool InicioNome(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool CaractereNome(char c)
{
    return InicioNome(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Reads the internal subset of the DTD, measures what the references of the
// document would expand to, and gives back the document with the entities'
// texts marked (see kInicioEntidade). An empty `motivo` means accepted.
class TEntidades {
public:
    explicit TEntidades(const QByteArray& doc) : doc_(doc) {}

    QByteArray Prepara(QString& motivo)
    {
        try {
            return Le();
        } catch (const Recusado& r) {
            motivo = r.motivo;
            return {};
        }
    }

private:
    struct Entidade {
        QByteArray declaracao;   // as written, for an external one
        QByteArray literal;      // the value as written, for an internal one
        bool interna = false;
        char aspas = '"';
        QList<QByteArray> referencias;  // of its replacement text, in order
        qint64 caracteres = 0;          // of its replacement text, references aside
    };
    struct Custo {
        qint64 referencias = 0;
        qint64 caracteres = 0;
        int niveis = 0;
    };

    struct Recusado {
        QString motivo;
    };
    [[noreturn]] static void Recusa(const QString& motivo) { throw Recusado{motivo}; }

    bool Em(qsizetype p, const char* s) const
    {
        const qsizetype n = qsizetype(qstrlen(s));
        return p + n <= doc_.size() && std::equal(s, s + n, doc_.constData() + p);
    }
    // Position after the first `fim` from p; -1 when there is none.
    qsizetype Apos(qsizetype p, const char* fim) const
    {
        const qsizetype i = doc_.indexOf(fim, p);
        return i < 0 ? -1 : i + qsizetype(qstrlen(fim));
    }
    qsizetype PulaEspacos(qsizetype p) const
    {
        while (p < doc_.size() && Espaco(doc_[p]))
            ++p;
        return p;
    }
    // Position after the '>' that closes a declaration, quoted texts skipped.
    qsizetype FimDeclaracao(qsizetype p) const
    {
        while (p < doc_.size()) {
            const char c = doc_[p];
            if (c == '>')
                return p + 1;
            if (c == '"' || c == '\'') {
                const qsizetype f = doc_.indexOf(c, p + 1);
                if (f < 0)
                    return -1;
                p = f;
            }
            ++p;
        }
        return -1;
    }
    qsizetype FimNome(qsizetype p) const
    {
        if (p >= doc_.size() || !InicioNome(doc_[p]))
            return p;
        while (p < doc_.size() && CaractereNome(doc_[p]))
            ++p;
        return p;
    }

    QByteArray Le()
    {
        // The prolog: declaration, comments, processing instructions.
        qsizetype p = Em(0, "\xEF\xBB\xBF") ? 3 : 0;
        for (;;) {
            p = PulaEspacos(p);
            if (Em(p, "<?"))
                p = Apos(p, "?>");
            else if (Em(p, "<!--"))
                p = Apos(p + 4, "-->");
            else
                break;
            if (p < 0)
                return doc_;  // the parser reports it
        }
        if (!Em(p, "<!DOCTYPE"))
            return doc_;
        // Up to the internal subset; the external one is never read.
        p += 9;
        while (p < doc_.size() && doc_[p] != '[' && doc_[p] != '>') {
            if (doc_[p] == '"' || doc_[p] == '\'') {
                p = doc_.indexOf(doc_[p], p + 1);
                if (p < 0)
                    return doc_;
            }
            ++p;
        }
        if (p >= doc_.size() || doc_[p] == '>')
            return doc_;
        const qsizetype inicioSubconjunto = p + 1;
        p = inicioSubconjunto;
        QByteArray declaracoes;
        // From here on, what cannot be followed is refused rather than left to
        // the parser: it would expand what was not measured.
        const QString ilegivel = QStringLiteral("a declaração de tipo do documento não pôde ser lida");
        for (;;) {
            p = PulaEspacos(p);
            if (p >= doc_.size())
                Recusa(ilegivel);
            if (doc_[p] == ']')
                break;
            qsizetype fim = -1;
            if (Em(p, "<!--")) {
                fim = Apos(p + 4, "-->");
            } else if (Em(p, "<?")) {
                fim = Apos(p, "?>");
            } else if (Em(p, "<!ENTITY")) {
                fim = LeEntidade(p);
                // Only what was measured reaches the parser; of a name
                // declared twice, the first declaration (the one that counts).
                const QByteArray nome = ultimoNome_;
                const Entidade& e = entidades_[nome];
                // An external one is never fetched: it reads as an empty node.
                if (e.interna || !e.declaracao.contains("NDATA"))
                    declaracoes +=
                        "<!ENTITY " + nome + ' ' + e.aspas + "&#xFDD0;" + e.literal + "&#xFDD1;" + e.aspas + '>';
                else
                    declaracoes += e.declaracao;
            } else if (Em(p, "<!ELEMENT") || Em(p, "<!ATTLIST") || Em(p, "<!NOTATION")) {
                // Nothing of them reaches the texts read.
                fim = FimDeclaracao(p);
            } else if (doc_[p] == '%') {
                Recusa(QStringLiteral("o documento usa entidades de parâmetro"));
            } else {
                Recusa(ilegivel);
            }
            if (fim < 0)
                Recusa(ilegivel);
            p = fim;
        }
        const qsizetype fimSubconjunto = p;

        // What every reference of the document would cost. References inside
        // comments and CDATA sections are counted too: a bound, not a reading.
        Custo total;
        for (qsizetype i = doc_.indexOf('&', fimSubconjunto); i >= 0; i = doc_.indexOf('&', i + 1)) {
            const qsizetype fimNome = FimNome(i + 1);
            if (fimNome == i + 1 || fimNome >= doc_.size() || doc_[fimNome] != ';')
                continue;
            const Custo c = Mede(doc_.mid(i + 1, fimNome - i - 1), 1);
            Soma(total, c);
        }
        return doc_.left(inicioSubconjunto) + declaracoes + doc_.mid(fimSubconjunto);
    }

    // One <!ENTITY ...> at p; returns the position after it.
    qsizetype LeEntidade(qsizetype p)
    {
        const qsizetype inicio = p;
        p += 8;
        if (p >= doc_.size() || !Espaco(doc_[p]))
            Recusa(QStringLiteral("a declaração de tipo do documento não pôde ser lida"));
        p = PulaEspacos(p);
        if (p < doc_.size() && doc_[p] == '%')
            Recusa(QStringLiteral("o documento usa entidades de parâmetro"));
        const qsizetype fimNome = FimNome(p);
        if (fimNome == p)
            Recusa(QStringLiteral("a declaração de tipo do documento não pôde ser lida"));
        ultimoNome_ = doc_.mid(p, fimNome - p);
        p = PulaEspacos(fimNome);
        Entidade e;
        qsizetype fim;
        if (p < doc_.size() && (doc_[p] == '"' || doc_[p] == '\'')) {
            e.aspas = doc_[p];
            const qsizetype fecha = doc_.indexOf(e.aspas, p + 1);
            if (fecha < 0)
                Recusa(QStringLiteral("a declaração de tipo do documento não pôde ser lida"));
            e.interna = true;
            e.literal = doc_.mid(p + 1, fecha - p - 1);
            if (e.literal.contains('%'))
                Recusa(QStringLiteral("o documento usa entidades de parâmetro"));
            p = PulaEspacos(fecha + 1);
            if (p >= doc_.size() || doc_[p] != '>')
                Recusa(QStringLiteral("a declaração de tipo do documento não pôde ser lida"));
            fim = p + 1;
            Analisa(e);
        } else {
            fim = FimDeclaracao(p);
            if (fim < 0)
                Recusa(QStringLiteral("a declaração de tipo do documento não pôde ser lida"));
            e.declaracao = doc_.mid(inicio, fim - inicio);
        }
        // The first declaration of a name is the one that counts.
        if (!entidades_.contains(ultimoNome_))
            entidades_.insert(ultimoNome_, e);
        return fim;
    }

    // The replacement text of an internal entity: its character references
    // are replaced when it is declared (and may form entity references), its
    // entity references when it is used.
    static void Analisa(Entidade& e)
    {
        QByteArray texto;
        const QByteArray& l = e.literal;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (l[i] == '&' && i + 1 < l.size() && l[i + 1] == '#') {
                const qsizetype f = l.indexOf(';', i);
                if (f > 0) {
                    const bool hexa = i + 2 < l.size() && l[i + 2] == 'x';
                    bool ok = false;
                    const uint codigo = l.mid(i + (hexa ? 3 : 2), f - i - (hexa ? 3 : 2)).toUInt(&ok, hexa ? 16 : 10);
                    texto += ok && codigo < 0x80 ? char(codigo) : 'x';
                    i = f;
                    continue;
                }
            }
            texto += l[i];
        }
        for (qsizetype i = 0; i < texto.size(); ++i) {
            if (texto[i] == '&' && i + 1 < texto.size() && InicioNome(texto[i + 1])) {
                qsizetype f = i + 1;
                while (f < texto.size() && CaractereNome(texto[f]))
                    ++f;
                if (f < texto.size() && texto[f] == ';') {
                    e.referencias << texto.mid(i + 1, f - i - 1);
                    i = f;
                    continue;
                }
            }
            ++e.caracteres;
        }
    }

    static void Soma(Custo& total, const Custo& c)
    {
        total.referencias = std::min(total.referencias + c.referencias, TUtilXML::MaximoReferencias + 1);
        total.caracteres = std::min(total.caracteres + c.caracteres, TUtilXML::MaximoTextoEntidades + 1);
        if (total.referencias > TUtilXML::MaximoReferencias)
            Recusa(QStringLiteral("as entidades declaradas seriam expandidas mais de %1 vezes")
                       .arg(TUtilXML::MaximoReferencias));
        if (total.caracteres > TUtilXML::MaximoTextoEntidades)
            Recusa(QStringLiteral("as entidades declaradas se expandiriam em mais de %1 caracteres")
                       .arg(TUtilXML::MaximoTextoEntidades));
    }

    // The cost of one reference met at that level of nesting.
    Custo Mede(const QByteArray& nome, int nivel)
    {
        static const QByteArray predefinidas[] = {"lt", "gt", "amp", "apos", "quot"};
        if (std::find(std::begin(predefinidas), std::end(predefinidas), nome) != std::end(predefinidas))
            return {0, 1, 0};
        if (nivel > TUtilXML::ProfundidadeMaximaEntidades)
            Recusa(QStringLiteral("as entidades estão aninhadas em mais de %1 níveis")
                       .arg(TUtilXML::ProfundidadeMaximaEntidades));
        const auto it = entidades_.constFind(nome);
        // Undeclared or external: the parser expands nothing of it.
        if (it == entidades_.constEnd() || !it->interna)
            return {1, 0, 1};
        if (const auto m = medidas_.constFind(nome); m != medidas_.constEnd()) {
            if (nivel - 1 + m->niveis > TUtilXML::ProfundidadeMaximaEntidades)
                Recusa(QStringLiteral("as entidades estão aninhadas em mais de %1 níveis")
                           .arg(TUtilXML::ProfundidadeMaximaEntidades));
            return *m;
        }
        if (emMedicao_.contains(nome))
            Recusa(QStringLiteral("a entidade \"%1\" refere-se a si mesma").arg(QString::fromUtf8(nome)));
        emMedicao_.insert(nome, true);
        Custo c{1, it->caracteres, 1};
        for (const QByteArray& r : it->referencias) {
            const Custo filho = Mede(r, nivel + 1);
            Soma(c, filho);
            c.niveis = std::max(c.niveis, filho.niveis + 1);
        }
        emMedicao_.remove(nome);
        medidas_.insert(nome, c);
        return c;
    }

    const QByteArray& doc_;
    QHash<QByteArray, Entidade> entidades_;
    QHash<QByteArray, Custo> medidas_;
    QHash<QByteArray, bool> emMedicao_;
    QByteArray ultimoNome_;
};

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

    QString motivoEntidades;
    const QByteArray utf8 = EmUtf8(conteudo);
    QByteArray documento = TEntidades(utf8).Prepara(motivoEntidades);
    // Without entities of its own, the document is read as it came.
    if (documento == utf8)
        documento = conteudo;
    if (!motivoEntidades.isEmpty())
        throw Exception(QStringLiteral("O arquivo XML \"%1\" é inválido: %2.").arg(origem, motivoEntidades));
    const bool marcado = documento.contains("&#xFDD0;");

    QXmlStreamReader leitor(documento);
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
            } else if (!marcado) {
                pendente += leitor.text();
                temPendente = true;
            } else {
                // Each entity reference is a node of its own.
                for (QChar c : leitor.text()) {
                    if (c == kInicioEntidade || c == kFimEntidade) {
                        fechaTexto();
                    } else {
                        pendente += c;
                        temPendente = true;
                    }
                }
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
