// The column rules of the contract page's keys, which need no page: the key
// filter of each column, the editor's length limit and the modality's Enter.
#include "entry/TeclasContrato.h"

#include "entry/RegrasContrato.h"

#include <gtest/gtest.h>

namespace {

using enum RegrasContrato::Coluna;

// One row of the filter table: the column, the keys typed one after another, and what each key is
// expected to become.
struct CasoFiltro {
    int coluna;
    const char* digitado;
    const char* aceito;  // what each typed character becomes, '#' for refused
};

// Sends each character through FiltraTecla on its own and writes '#' wherever the result is null.
// A refused key therefore keeps its place, and the output is as long as the input. For example,
// colUF with "sp" gives "SP", and colDispersao with "emxE" gives "EM#E".
QString Filtra(int coluna, const QString& digitado)
{
    QString out;
    for (QChar c : digitado) {
        const QChar k = TTeclasContrato::FiltraTecla(coluna, c);
        out += k.isNull() ? QChar(u'#') : k;
    }
    return out;
}

}  // namespace

TEST(TeclasContrato, EachColumnFiltersItsKeys)
{
    // The table expects colPercentual to refuse '.', 'x' and Tab while keeping Enter.
    // colBeneficiarios refuses '-' but keeps 'a'. colContrato passes every key unchanged.
    const CasoFiltro casos[] = {
        {colModalidade, "123a\t\r\b", "12##\t\r\b"},
        {colPercentual, "12,5-x.\r\t", "12,5-##\r#"},
        {colPercentualFranquia, "9,9a", "9,9#"},
        {colBeneficiarios, "12-3a", "12#3a"},
        {colUF, "sp", "SP"},
        {colCodigoPlano, "pl-1", "PL-1"},
        {colDispersao, "emxE", "EM#E"},
        {colLinear, "snx", "SN#"},
        {colFranquia, "NSq", "NS#"},
        {colContrato, "ab-1", "ab-1"},
    };
    for (const CasoFiltro& c : casos) {
        // SCOPED_TRACE adds the column number to any failure, because the strings alone do not
        // show which case failed.
        SCOPED_TRACE(c.coluna);
        EXPECT_EQ(Filtra(c.coluna, QString::fromLatin1(c.digitado)), QString::fromLatin1(c.aceito));
    }
}

TEST(TeclasContrato, EditorLengthLimitByColumn)
{
    // Each pair is a column and the length limit its editor is expected to report.
    // colInicioAplicacao and colMotivo are expected to report 0.
    const std::pair<int, int> casos[] = {
        {colContrato, 20},   {colModalidade, 1}, {colInicioAplicacao, 0}, {colPercentual, 7},
        {colBeneficiarios, 10}, {colUF, 2},     {colDispersao, 1},       {colMotivo, 0},
        {colLinear, 1},      {colFranquia, 1},  {colPercentualFranquia, 7}, {colCodigoPlano, 20},
    };
    for (const auto& [coluna, limite] : casos)
        EXPECT_EQ(TTeclasContrato::TamanhoMaximo(coluna), limite) << coluna;
}

TEST(TeclasContrato, EnterTogglesTheModalityBetweenCodeAndText)
{
    // Codes "1" and "2" turn into their texts and the texts turn back into the codes. An empty
    // text and the unknown code "3" come back unchanged.
    const std::pair<const char*, const char*> casos[] = {
        {"1", "Com patrocinador"}, {"2", "Sem patrocinador"}, {"Com patrocinador", "1"},
        {"Sem patrocinador", "2"}, {"", ""},                   {"3", "3"},
    };
    for (const auto& [antes, depois] : casos)
        EXPECT_EQ(TTeclasContrato::AlternaModalidade(QString::fromUtf8(antes)), QString::fromUtf8(depois)) << antes;
}
