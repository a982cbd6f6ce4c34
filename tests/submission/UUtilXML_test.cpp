#include "platform/rtl/Exceptions.h"
#include "submission/UUtilXML.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UUtilXML, JoinsEveryTextBelowEveryElementOfTheTag)
{
    struct Caso {
        const char* xml;
        const char* tag;
        QString inicial;
        QString esperado;
    };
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
    f.write("<r><a>1</a>");
    f.close();

    TUtilXML xml;
    xml.CarregaTexto("<r><a>1</a></r>", QStringLiteral("bom"));
    for (const QString& nome : {ruim, dir.filePath(QStringLiteral("falta.xml"))}) {
        try {
            xml.CarregaArquivo(nome);
            FAIL() << nome.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(nome)) << e.what();
        }
        QString texto;
        xml.TextoNo(QStringLiteral("a"), texto);
        EXPECT_EQ(texto, QString()) << "the previous document must not survive a failed load";
    }
}
