/*
 * Tests TUtilXML, which loads a document from text or a file; TextoNo then appends every non-blank
 * text below each element with the given qualified name, in document order, to the string passed
 * in, with ';' between texts. Any failed load throws an Exception whose message names the source
 * and a reason, and drops the document loaded before, so TextoNo afterwards finds nothing. File
 * size, element depth, entity nesting, entity expansion count and expanded length each have a
 * limit, and the deepest accepted value is checked alongside each refusal.
 */
#include "platform/rtl/Exceptions.h"
#include "submission/UUtilXML.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each case uses a fresh object; the initial value shows TextoNo adds ';' before its first text
// only when that value is not empty, and leaves it alone when the tag is absent.
TEST(UUtilXML, JoinsEveryTextBelowEveryElementOfTheTag)
{
    struct Caso {
        const char* xml;
        const char* tag;
        QString inicial;
        QString esperado;
    };
    // Texts of child elements count; CDATA gives nothing; blanks around a non-blank text are kept;
    // attributes, comments and processing instructions give nothing; &amp; and &lt; decode inside
    // one text.
    const Caso casos[] = {
        {"<r><protocoloTX>12<b>34</b></protocoloTX></r>", "protocoloTX", {}, QStringLiteral("12;34")},
        {"<r><operadora>1</operadora><x/><operadora>2</operadora></r>", "operadora", {}, QStringLiteral("1;2")},
        {"<r><a><![CDATA[texto]]></a></r>", "a", {}, QString()},
        {"<r><a>  x </a></r>", "a", {}, QStringLiteral("  x ")},
        {"<r><a k=\"v\"><!-- c -->1<?pi x?></a></r>", "a", {}, QStringLiteral("1")},
        {"<r><b>1</b></r>", "a", QStringLiteral("antes"), QStringLiteral("antes")},
        {"<r><a>1</a></r>", "a", QStringLiteral("antes"), QStringLiteral("antes;1")},
        {"<r><a>&amp;&lt;</a></r>", "a", {}, QStringLiteral("&<")},
    };
    for (const Caso& c : casos) {
        TUtilXML xml;
        xml.CarregaTexto(c.xml, QStringLiteral("teste"));
        QString texto = c.inicial;
        xml.TextoNo(QString::fromUtf8(c.tag), texto);
        EXPECT_EQ(texto, c.esperado) << c.xml;
    }
}

TEST(UUtilXML, ReadsTheFileInItsDeclaredEncoding)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("p.xml"));
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The raw byte is written as is; only reading it as the declared ISO-8859-1 gives the accented
    // letter expected.
    f.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>Sequ\xEAncia</a></r>");
    f.close();
    TUtilXML xml;
    xml.CarregaArquivo(nome);
    QString texto;
    xml.TextoNo(QStringLiteral("a"), texto);
    EXPECT_EQ(texto, QStringLiteral("Sequência"));
}

TEST(UUtilXML, UnreadableOrMalformedFileIsReportedAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString ruim = dir.filePath(QStringLiteral("ruim.xml"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Root never closed: malformed XML.
    f.write("<r><a>1</a>");
    f.close();

    TUtilXML xml;
    // A good document is loaded first, so the empty result after each failure shows the failure
    // discarded it.
    xml.CarregaTexto("<r><a>1</a></r>", QStringLiteral("bom"));
    // Both a malformed file and one that doesn't exist must throw with the file name in the
    // message.
    for (const QString& nome : {ruim, dir.filePath(QStringLiteral("falta.xml"))}) {
        try {
            xml.CarregaArquivo(nome);
            // Reached only if nothing is thrown; FAIL() ends the test there.
            FAIL() << nome.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(nome)) << e.what();
        }
        QString texto;
        xml.TextoNo(QStringLiteral("a"), texto);
        EXPECT_EQ(texto, QString()) << "the previous document must not survive a failed load";
    }
}

TEST(UUtilXML, NestedAndInterruptedTextsKeepTheTreeOrder)
{
    struct Caso {
        const char* xml;
        const char* tag;
        QString esperado;
    };
    // The tag is matched by its qualified name: p:a matches only the prefixed element, not the
    // plain a.
    const Caso casos[] = {
        // Each occurrence gives all its texts; an inner one of the same tag again.
        {"<a>1<a>2</a>3</a>", "a", QStringLiteral("1;2;3;2")},
        // Markup between texts makes two text nodes; spaces-only nodes are dropped.
        {"<r><a>1<!-- c -->2</a></r>", "a", QStringLiteral("1;2")},
        {"<r><a>\n  <b>x</b>\n</a></r>", "a", QStringLiteral("x")},
        {"<r><a>1<![CDATA[c]]>2</a></r>", "a", QStringLiteral("1;2")},
        {"<r><p:a xmlns:p=\"u\">1</p:a><a>2</a></r>", "p:a", QStringLiteral("1")},
    };
    for (const Caso& c : casos) {
        TUtilXML xml;
        xml.CarregaTexto(c.xml, QStringLiteral("teste"));
        QString texto;
        xml.TextoNo(QString::fromUtf8(c.tag), texto);
        EXPECT_EQ(texto, c.esperado) << c.xml;
    }
}

TEST(UUtilXML, ProtocolBeyondItsSizeOrDepthIsRefusedAndLeftInPlace)
{
    QTemporaryDir dir;
    // Writes the bytes into the test's temporary folder and returns the full path.
    auto grava = [&](const QString& nome, const QByteArray& dados) {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(dados), dados.size());
        return f.fileName();
    };
    // One protocoloTX inside the given number of a elements; each level costs 7 bytes for <a> and
    // </a>, and 64 more covers the 31-byte inner element.
    auto aninhado = [](int niveis) {
        QByteArray xml;
        xml.reserve(niveis * 7 + 64);
        for (int i = 0; i < niveis; ++i)
            xml += "<a>";
        xml += "<protocoloTX>#1##</protocoloTX>";
        for (int i = 0; i < niveis; ++i)
            xml += "</a>";
        return xml;
    };
    // The deepest accepted: the limit counts the innermost element too.
    {
        TUtilXML xml;
        // ProfundidadeMaxima - 1 a elements plus protocoloTX make an element depth of exactly
        // ProfundidadeMaxima.
        xml.CarregaArquivo(grava(QStringLiteral("fundo.xml"), aninhado(TUtilXML::ProfundidadeMaxima - 1)));
        QString texto;
        xml.TextoNo(QStringLiteral("protocoloTX"), texto);
        EXPECT_EQ(texto, QStringLiteral("#1##"));
    }
    // 100,000 levels (700 KB) and a file over the size limit: refused, the
    // file untouched, nothing of it kept.
    QByteArray largo = "<r>";
    // Grows by whole elements until the size passes TamanhoMaximo, so the file is just over the
    // limit.
    while (largo.size() <= TUtilXML::TamanhoMaximo)
        largo += "<protocoloTX>#1##</protocoloTX>";
    largo += "</r>";
    const std::pair<QString, QString> casos[] = {
        {grava(QStringLiteral("profundo.xml"), aninhado(100000)), QStringLiteral("aninhados")},
        {grava(QStringLiteral("largo.xml"), largo), QStringLiteral("grande demais")},
    };
    for (const auto& [nome, motivo] : casos) {
        TUtilXML xml;
        // A refusal must drop this earlier document too.
        xml.CarregaTexto("<r><protocoloTX>antes</protocoloTX></r>", QStringLiteral("anterior"));
        QString mensagem;
        try {
            xml.CarregaArquivo(nome);
        } catch (const Exception& e) {
            mensagem = e.Message();
        }
        EXPECT_TRUE(mensagem.contains(nome) && mensagem.contains(motivo)) << mensagem.toStdString();
        QString texto;
        xml.TextoNo(QStringLiteral("protocoloTX"), texto);
        EXPECT_EQ(texto, QString());
        // Refusing a file leaves it on disk.
        EXPECT_TRUE(QFile::exists(nome));
    }
}

TEST(UUtilXML, AnEntityReferenceIsANodeOfItsOwn)
{
    struct Caso {
        const char* xml;
        const char* tag;
        QString esperado;
    };
    // A declared entity splits the text, so X&num;Y gives three texts; a predefined reference such
    // as &amp; inside an entity doesn't split. With b declared twice the first value counts: its a
    // is matched and its 2 lies outside every a.
    const Caso casos[] = {
        {"<!DOCTYPE r [<!ENTITY num \"2024-77\">]><r><a>X&num;Y</a></r>", "a", QStringLiteral("X;2024-77;Y")},
        // Inside an entity, a reference is again a node of its own.
        {"<!DOCTYPE r [<!ENTITY ano '2024'><!ENTITY num \"&ano;-77\">]><r><a>X&num;Y</a></r>", "a",
         QStringLiteral("X;2024;-77;Y")},
        {"<!DOCTYPE r [<!ENTITY e \"a&amp;b\">]><r><a>&e;</a></r>", "a", QStringLiteral("a&b")},
        // An element inside an entity, and the first of two declarations.
        {"<!DOCTYPE r [<!ENTITY b \"<a>1</a>2\"><!ENTITY b \"3\">]><r><a>0</a>&b;</r>", "a", QStringLiteral("0;1")},
        // An external entity is never fetched: an empty node.
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r><a>X&x;Y</a></r>", "a", QStringLiteral("X;Y")},
        {"<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r k CDATA \">\"><!-- ] --><?pi ]?>]><r><a>1</a></r>", "a",
         QStringLiteral("1")},
    };
    // In the last case a '>' in an attribute default and ']' inside a comment and a processing
    // instruction don't end the internal subset early, so a is still read.
    for (const Caso& c : casos) {
        TUtilXML xml;
        xml.CarregaTexto(c.xml, QStringLiteral("teste"));
        QString texto;
        xml.TextoNo(QString::fromUtf8(c.tag), texto);
        EXPECT_EQ(texto, c.esperado) << c.xml;
    }
}

TEST(UUtilXML, EntitiesThatWouldExpandBeyondTheLimitsAreRefusedBeforeReading)
{
    // Levels of entities, each referring ten times to the one below.
    auto niveis = [](int n, const QByteArray& base, int vezes, const QByteArray& corpo) {
        // e0 holds base and each later entity holds vezes references to the one below; a reference
        // to eN from the body opens N+1 entities down to e0 and reaches it vezes^N times.
        QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE protocolo [\n<!ENTITY e0 \"" + base + "\">\n";
        for (int i = 1; i <= n; ++i)
            xml += "<!ENTITY e" + QByteArray::number(i) + " \"" +
                   ("&e" + QByteArray::number(i - 1) + ';').repeated(vezes) + "\">\n";
        return xml + "]>\n<protocolo><protocoloTX>" + corpo + "</protocoloTX></protocolo>\n";
    };
    struct Caso {
        QByteArray xml;
        const char* motivo;
    };
    // Eight levels of ten open nine entities, refused for depth; six levels reach e0 10^6 times
    // and three levels referenced ten times 10^4 times, refused by count; a 20,000-character base
    // grows to 200,000 then 2,000,000, and six references ask 12,000,000 characters; a and b refer
    // to each other; a parameter entity has its own refusal.
    const Caso casos[] = {
        // A few hundred bytes asking for a hundred million expansions of nothing.
        {niveis(8, "", 10, "&e8;"), "aninhadas em mais de"},
        {niveis(6, "", 10, "&e6;"), "expandidas mais de"},
        {niveis(3, "", 10, "&e3;").replace("&e3;</", QByteArray("&e3;").repeated(10) + "</"), "expandidas mais de"},
        {niveis(TUtilXML::ProfundidadeMaximaEntidades, "x", 1, "&e" +
                    QByteArray::number(TUtilXML::ProfundidadeMaximaEntidades) + ';'),
         "aninhadas em mais de"},
        {niveis(2, QByteArray(20000, 'x'), 10, "&e2;&e2;&e2;&e2;&e2;&e2;"), "caracteres"},
        {"<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"x&a;\">]><r>&a;</r>", "si mesma"},
        {"<!DOCTYPE r [<!ENTITY % p \"<!ENTITY q 'Q'>\"> %p;]><r>&q;</r>", "parâmetro"},
    };
    for (const Caso& c : casos) {
        TUtilXML xml;
        xml.CarregaTexto("<r><protocoloTX>antes</protocoloTX></r>", QStringLiteral("anterior"));
        QString mensagem;
        try {
            // The source name passed here must appear in the message beside the reason.
            xml.CarregaTexto(c.xml, QStringLiteral("EnvioJQT.KVD"));
        } catch (const Exception& e) {
            mensagem = e.Message();
        }
        EXPECT_TRUE(mensagem.contains(QStringLiteral("EnvioJQT.KVD")) &&
                    mensagem.contains(QString::fromUtf8(c.motivo)))
            << c.xml.left(200).toStdString() << " -> " << mensagem.toStdString();
        QString texto;
        xml.TextoNo(QStringLiteral("protocoloTX"), texto);
        EXPECT_EQ(texto, QString());
    }

    // At the limits, read.
    TUtilXML xml;
    // ProfundidadeMaximaEntidades - 1 levels of one reference each open exactly
    // ProfundidadeMaximaEntidades entities from the body, the deepest accepted, and expand to e0's
    // single x.
    xml.CarregaTexto(niveis(TUtilXML::ProfundidadeMaximaEntidades - 1, "x", 1,
                            "&e" + QByteArray::number(TUtilXML::ProfundidadeMaximaEntidades - 1) + ';'),
                     QStringLiteral("teste"));
    QString texto;
    xml.TextoNo(QStringLiteral("protocoloTX"), texto);
    EXPECT_EQ(texto, QStringLiteral("x"));
}
