// The contract grid's utilities: empty rows, removal of the current row,
// numbers typed with separators and the column hints by layout.
#include "entry/ExtStrGdUtil.h"

#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

using namespace ExtStrGdUtil;

namespace {

// A grid of 4 columns whose data rows hold "r<row>c<col>".
void Preenche(TExtStringGrid& g, int linhas)
{
    g.SetColCount(4);
    g.SetRowCount(linhas + 1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int r = 1; r <= linhas; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
}

QStringList Coluna(const TExtStringGrid& g, int c)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r)
        out << g.Cells(c, r);
    return out;
}

}  // namespace

TEST(ExtStrGdUtil, EmptyRowLooksAtEveryCellOfTheCurrentRow)
{
    TExtStringGrid g;
    g.SetColCount(19);
    g.SetRowCount(3);
    g.SetFixedRows(1);
    g.SetRow(1);
    EXPECT_TRUE(LinhaVazia(g, 1));
    // Only the hidden sequence column filled: not empty.
    g.SetCells(18, 1, "4");
    EXPECT_FALSE(LinhaVazia(g, 1));
    // The row argument is not what is looked at.
    EXPECT_FALSE(LinhaVazia(g, 2));
    g.SetRow(2);
    EXPECT_TRUE(LinhaVazia(g, 1));
    g.SetCells(0, 2, "x");
    EXPECT_FALSE(LinhaVazia(g, 2));
}

TEST(ExtStrGdUtil, RemovingTheCurrentRow)
{
    TExtStringGrid g;
    Preenche(g, 3);
    // A middle row: later rows move up (the indicator column stays), the cursor keeps its row number.
    g.SetRow(2);
    ExcluiLinhaAtual(g);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(Coluna(g, 1), (QStringList{"r1c1", "r3c1"}));
    EXPECT_EQ(Coluna(g, 3), (QStringList{"r1c3", "r3c3"}));
    EXPECT_EQ(g.Cells(0, 2), "r2c0");

    // The last row: the cursor goes to the new last row.
    ExcluiLinhaAtual(g);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(Coluna(g, 1), (QStringList{"r1c1"}));

    // The only data row is emptied, never dropped.
    ExcluiLinhaAtual(g);
    EXPECT_EQ(g.RowCount(), 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g.Cells(c, 1), "") << c;
}

TEST(ExtStrGdUtil, IntegerWithoutSeparators)
{
    const std::pair<const char*, int> casos[] = {
        {"1.234", 1234}, {"1,234", 1234}, {"", 0}, {"   ", 0}, {"12", 12}, {"-1.000", -1000}, {"1.234.567", 1234567},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(StrToIntSemPontos(texto), esperado) << texto;
    EXPECT_THROW(StrToIntSemPontos("12a"), EConvertError);
}

TEST(ExtStrGdUtil, ColumnHintsFollowTheLayout)
{
    VersaoComunicado = "3.1.5";
    EXPECT_EQ(DicaColuna(9), "É o percentual referente ao reajuste ou manutenção incidente no valor da "
                             "\rcontraprestação pecuniária da contratante.");
    EXPECT_TRUE(DicaColuna(17).endsWith("preencher o campo com \"999999999\"."));
    VersaoComunicado = "2.7.0";
    EXPECT_EQ(DicaColuna(9), "É o percentual de reajuste aplicado\rpela operadora ao contrato ou apólice");
    EXPECT_EQ(DicaColuna(13), "Indica a Característica do reajuste do contrato");
    for (int c : {-1, 0, 1, 2, 18, 19})
        EXPECT_EQ(DicaColuna(c), "") << c;
    for (int c = 3; c <= 17; ++c)
        EXPECT_FALSE(DicaColuna(c).isEmpty()) << c;
    ReiniciaEstadoPrograma();
}
