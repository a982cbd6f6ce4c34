// The compact error rows of the communication import: every row reads back
// as the text it stands for, in order, whatever the lines it names.
#include "import_validation/ErrosImportacao.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char* const kUf = "Campo \"UF do contrato\" com preenchimento inválido";
const char* const kTrailler = "Existe mais de uma linha Trailler";

TEST(ErrosImportacao, RowsReadBackAsTheirTextsInOrder)
{
    TErrosImportacao erros;
    erros.Inclui(kUf, 7, true);
    erros.Inclui(kUf, 7, true);                 // the same line again
    erros.Inclui(kTrailler, 7, false);          // no line
    erros.Inclui(kUf, 1, true);                 // back to the header
    erros.Inclui(QStringLiteral("Mensagem: \"disco cheio\""));
    erros.Inclui(kUf, 2000000000, true);        // far ahead
    erros.Inclui(kUf, 3, true);                 // and far back
    const QStringList esperadas{
        QStringLiteral("Linha 7: Campo \"UF do contrato\" com preenchimento inválido"),
        QStringLiteral("Linha 7: Campo \"UF do contrato\" com preenchimento inválido"),
        QStringLiteral("Existe mais de uma linha Trailler"),
        QStringLiteral("Linha 1: Campo \"UF do contrato\" com preenchimento inválido"),
        QStringLiteral("Mensagem: \"disco cheio\""),
        QStringLiteral("Linha 2000000000: Campo \"UF do contrato\" com preenchimento inválido"),
        QStringLiteral("Linha 3: Campo \"UF do contrato\" com preenchimento inválido"),
    };
    EXPECT_EQ(erros.Count(), esperadas.size());
    EXPECT_EQ(erros.Textos(), esperadas);

    // From a row in the middle: the lines named before it still count.
    QStringList desde4;
    erros.ParaCada([&desde4](const QString& t) { desde4 << t; }, 4);
    EXPECT_EQ(desde4, esperadas.mid(4));

    erros.Clear();
    EXPECT_TRUE(erros.IsEmpty());
    EXPECT_EQ(erros.Textos(), QStringList());
    erros.Inclui(kTrailler, 0, false);
    EXPECT_EQ(erros.Textos(), QStringList{QStringLiteral("Existe mais de uma linha Trailler")});
}

// Rows of many messages, each kept the first time it is seen, and far more
// rows than one block holds.
TEST(ErrosImportacao, ManyMessagesAndRowsKeepTheirTexts)
{
    static char textos[200][8];
    TErrosImportacao erros;
    QStringList esperadas;
    for (int i = 0; i < 200; ++i) {
        std::snprintf(textos[i], sizeof textos[i], "M%03d", i);
        erros.Inclui(textos[i], i, true);
        esperadas << QStringLiteral("Linha %1: M%2").arg(i).arg(i, 3, 10, QChar(u'0'));
    }
    EXPECT_EQ(erros.Textos(), esperadas);

    erros.Clear();
    constexpr int kLinhas = 100000;
    for (int i = 1; i <= kLinhas; ++i) {
        erros.Inclui(kUf, i, true);
        erros.Inclui(kTrailler, i, false);
    }
    EXPECT_EQ(erros.Count(), 2 * kLinhas);
    QStringList ultimas;
    erros.ParaCada([&ultimas](const QString& t) { ultimas << t; }, erros.Count() - 2);
    EXPECT_EQ(ultimas, (QStringList{QStringLiteral("Linha 100000: Campo \"UF do contrato\" com preenchimento inválido"),
                                    QStringLiteral("Existe mais de uma linha Trailler")}));
    EXPECT_LE(erros.BytesOcupados(), std::size_t(3 * kLinhas) + 64 * 1024);
}

// A bounded list keeps its first rows, of either kind, counts the others and
// ends with one row that says how many it left out.
TEST(ErrosImportacao, ABoundedListCountsTheRowsPastItsBound)
{
    TErrosImportacao erros(3);
    erros.Inclui(kUf, 2, true);
    erros.Inclui(QStringLiteral("Mensagem: \"disco cheio\""));
    erros.Inclui(kTrailler, 2, false);
    EXPECT_EQ(erros.Count(), 3);
    EXPECT_EQ(erros.NaoListadas(), 0);
    for (int i = 0; i < 1000; ++i)
        erros.Inclui(kUf, 3 + i, true);
    erros.Inclui(QStringLiteral("Mensagem"));
    const QStringList esperadas{
        QStringLiteral("Linha 2: Campo \"UF do contrato\" com preenchimento inválido"),
        QStringLiteral("Mensagem: \"disco cheio\""),
        QStringLiteral("Existe mais de uma linha Trailler"),
        QStringLiteral("Foram encontrados mais 1001 erros, não listados."),
    };
    EXPECT_EQ(erros.Textos(), esperadas);
    EXPECT_EQ(erros.Count(), 4);
    EXPECT_EQ(erros.Total(), 1004);
    QStringList ultima;
    erros.ParaCada([&ultima](const QString& t) { ultima << t; }, 3);
    EXPECT_EQ(ultima, esperadas.mid(3));

    erros.Clear();
    EXPECT_TRUE(erros.IsEmpty());
    EXPECT_EQ(erros.Total(), 0);
    erros.Inclui(kTrailler, 0, false);
    EXPECT_EQ(erros.Textos(), QStringList{QStringLiteral("Existe mais de uma linha Trailler")});
}

}  // namespace
