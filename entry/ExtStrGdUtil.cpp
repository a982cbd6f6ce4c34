/*
 * Helpers for the extended string grid: testing whether the current row is empty, deleting the
 * current row, reading an integer typed with separators, and the hint text for each column.
 * Deletion handles three cases: a grid of at most two rows is blanked instead of shrunk, the last
 * row is removed directly, and any other row is removed by shifting the cells below it up one row.
 * The hints come from a fixed table with one text per layout, the layout picked from
 * VersaoComunicado.
 */
#include "entry/ExtStrGdUtil.h"

#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/rtl/SysUtils.h"

namespace ExtStrGdUtil {

bool LinhaVazia(const TExtStringGrid& grid, int linha)
{
    Q_UNUSED(linha);
    // The check reads the grid's current row.
    const int r = grid.Row();
    // Every column counts, column 0 included; any non-empty cell makes the row non-empty.
    for (int c = 0; c < grid.ColCount(); ++c)
        if (!grid.Cells(c, r).isEmpty())
            return false;
    return true;
}

void ExcluiLinhaAtual(TExtStringGrid& grid)
{
    const int r = grid.Row();
    // With at most two rows the row count is kept and every cell of the current row is blanked.
    if (grid.RowCount() <= 2) {
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.SetCells(c, r, QString());
        return;
    }
    // Deleting the last row just drops it and moves the selection to the new last row.
    if (r >= grid.RowCount() - 1) {
        grid.SetRowCount(grid.RowCount() - 1);
        grid.SetRow(grid.RowCount() - 1);
        return;
    }
    // Column 0 is the row indicator and stays with its row number.
    for (int linha = r; linha < grid.RowCount() - 1; ++linha)
        for (int c = 1; c < grid.ColCount(); ++c)
            grid.SetCells(c, linha, grid.Cells(c, linha + 1));
    grid.SetRowCount(grid.RowCount() - 1);
    grid.SetRow(r);
}

int StrToIntSemPontos(const QString& texto)
{
    // Blank or spaces-only text gives 0 instead of going to the conversion.
    if (Trim(texto).isEmpty())
        return 0;
    // Commas are removed from what RetiraPontos returns before StrToInt reads the text.
    return StrToInt(Utilitarios::RetiraPontos(texto).remove(QLatin1Char(',')));
}

QString DicaColuna(int coluna)
{
    // One entry per grid column with a hint: one text for the current layout and one for the
    // older.
    struct Dica {
        int coluna;
        const char16_t* atual;
        const char16_t* anterior;
    };
    // Built once on first call; \r inside the texts breaks the hint into lines.
    static const Dica dicas[] = {
        {3, u"É o n.º do contrato ou da apólice firmado entre a operadora e a\rpessoa jurídica contratante.\rAutogestões devem utilizar um nº\ridentificador criado pela operadora para o plano.",
         u"É o n.º do contrato ou da apólice firmado entre a \roperadora e a pessoa jurídica contratante. "},
        {4, u"Plano Coletivo com Patrocinador: Contratado  por pessoa jurídica. \rA contraprestação pecuniária é, total  ou parcialmente paga pela  \rpessoa jurídica contratante à operadora.\rPlano Coletivo sem Patrocinador: Contratado por pessoa jurídica. \rA contraprestação  pecuniária é integralmente paga pelo beneficiário\r diretamente à operadora.\r\rPara as Autogestões: Plano sem patrocinador: financiado exclu-\rsivamente por recursos de seus beneficiários, considerando-se finan-\rciamento também o custeio indireto de despesas. Plano com patrocina-\rdor: quando não for financiado exclusivamente por recursos de seus  \rbeneficiários, considerando também o custeio ainda que indireto de  \rdespesas.\r\rDigite \"1\" para Coletivo com Patrocinador e \"2\" para cole-\rtivo Sem Patrocinador",
         u"Coletivo sem Patrocínio:\r  Contratos em que a integralidade das contraprestações são pagas\r  pelos beneficiários diretamente à operadora.\rColetivo com Patrocínio:\r  Contratos em que as contraprestações pecuniárias são total ou\rparcialmente pagas à operadora pela pessoa jurídica contratante.\rDigite \"1\" para  Coletivo com Patrocínio e \"2\" para Coletivo sem \rPatrocínio. "},
        {5, u"Mês e ano no qual será iniciado o período de aplicação do reajuste ou \rmanutenção sobre o valor da contraprestação pecuniária da contratante.",
         u"Mês e ano no qual será iniciado o período de\raplicação do reajuste sobre a contratante"},
        {6, u"Mês e ano no qual será finalizado o período de aplicação do reajuste ou\rmanutenção sobre o valor da contraprestação pecuniária da contratante.",
         u"Mês e ano no qual será finalizado o período de\raplicação do reajuste sobre a contratante"},
        {7, u"Mês e ano no qual foi iniciado o período de análise do plano para definição\rdo percentual aplicado ao valor da contraprestação pecuniária da contratante.",
         u"Mês e ano no qual foi iniciado o período de análise do plano para\rdefinição do percentual de reajuste a ser aplicado sobre a contratante"},
        {8, u"Mês e ano no qual foi finalizado o período de análise do plano para definição\rdo percentual aplicado ao valor da contraprestação pecuniária da contratante",
         u"Mês e ano no qual foi finalizado o período de análise do plano para\rdefinição do percentual de reajuste a ser aplicado sobre a contratante"},
        {9, u"É o percentual referente ao reajuste ou manutenção incidente no valor da \rcontraprestação pecuniária da contratante.",
         u"É o percentual de reajuste aplicado\rpela operadora ao contrato ou apólice"},
        {10, u"É o número de beneficiários em cada contrato, de um determinado plano,\rmensurado no último dia útil do mês anterior à aplicação do reajuste.",
         u"É o número de beneficiários em cada contrato objeto de reajuste,\rmensurado no último dia útil do mês anterior à aplicação do referido reajuste"},
        {11, u"UF do contrato/plano caso todos os beneficiários de um mesmo contrato e plano \rtiverem domicílio em uma mesma UF, ou com aquela que tiver a maior despesa no \rperíodo de análise, caso existam beneficiários com domicílio em mais de uma UF.",
         u"É a UF ( Unidade Federativa ) do contrato\rCaso o contrato compreenda mais de uma UF,\rpreencha com a UF que tiver maior Despesa"},
        {12, u"Preencher o campo com \"E\" caso todos os beneficiários de um mesmo contrato e \rplano tiverem domicílio em uma mesma UF, caso contrário preencher com \"M\".",
         u"Indica se a Despesa do Contrato é majoritariamente\rou exclusivamente desta UF. Digite \"M\" para \rMajoritariamente e \"E\" para Exclusivamente."},
        {13, u"Indica a Característica do reajuste do contrato.  Preencher com os valores:\r \"1\" - Variação de Custos Assistenciais,  \"2\" - Variação no Índice de Utilização,\r \"3\" - Sem Reajuste, \"4\"- Outra",
         u"Indica a Característica do reajuste do contrato"},
        {14, u"Indica  se  o reajuste  do  Contrato é  Linear. Preencher com \"S\" caso o mesmo\rpercentual tenha sido aplicado a todos os beneficiários do contrato/plano, e  \rcom \"N\" no caso de aplicação de percentuais diferenciados. Em caso de reajuste\rnão linear, os percentuais aplicados por grupo  de  beneficiários deverão  ser\respecificados na justificativa técnica.",
         u"Indica  se  o reajuste  do  Contrato é  Linear.\rDigite \"S\" para Linear e  \"N\"  para Não Linear.\rEm caso de reajuste não linear, os percentuais\raplicados por grupo  de  beneficiários deverão\rser especificados na justificativa técnica."},
        {15, u"Preencher o campo com \"S\", caso tenha sido alterado o fator de co-participação \re/ou franquia como complemento ou em substituição ao reajuste no período de aná-\rlise de que trata o comunicado. Caso contrário, preencher com \"N\". As definições\rencontram-se nos incisos I e II do art. 3º da Resolução CONSU 8/98.",
         u"Preencher o campo com \"S\", caso tenha sido introduzida/alterada a\rco-participação e/ou franquia como complemento ou em substituição\rao reajuste no período, de que trata o comunicado. Caso contrário\rpreencher com \"N\"."},
        {16, u"Informar o percentual de reajuste que seria comunicado caso não tivesse \rsido alterado o fator moderador (franquia/co-participação). Ou seja, re \rfere-se ao reajuste efetivamente aplicado, acrescido do impacto da alte-\rração da franquia/co-participação.",
         u"Informar o percentual de reajuste que seria\rcomunicado caso não tivesse  sido  incluído\rfator moderador (franquia/co-participação).\rOu seja, refere-se ao reajuste efetivamente\raplicado, acrescido do impacto da introdução\rde franquia/co-participação."},
        {17, u"Para os planos contratados até 1º de janeiro de 1999 e os planos adaptados    \rcom base na RN nº 64/03, refere-se ao código utilizado pela operadora conforme\ro definido na RN nº 56/03, alterada pela RN n.º 95/05. Para os demais planos, \rpreencher o campo com \"999999999\".",
         u"Para os planos contratados até 1º de\rjaneiro de 1999 e os planos adptados\rcom base na RN nº64/03, refere-se ao\rcódigo utilizado pela operadora con-\rforme o definido na RN nº 56/03, para\ros demais planos, preencher o campo\rcom 999999999."},
    };
    // Same test as the item copy: a VersaoComunicado from "3.0.0" up selects the current texts.
    const bool atual = VersaoComunicado >= QStringLiteral("3.0.0");
    // Linear search over the table; the first entry for the column wins.
    for (const Dica& d : dicas)
        if (d.coluna == coluna)
            return QString::fromUtf16(atual ? d.atual : d.anterior);
    // Columns with no entry, such as 0 to 2, get an empty hint.
    return {};
}

}  // namespace ExtStrGdUtil
