// The record validator against stored adjustment rows: each stored row gives
// exactly the error-grid rows listed, in order. Also the error-grid filler,
// the duplicate-contract warning, the plan check digit and the small helpers.
#include "app/UtilKWS.h"

#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/LinhaValida.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QUuid>
#include <QVariantMap>
#include <map>
#include <memory>

namespace {

// Tests the adjustment-record validator by storing rows in a temporary database through a real
// data module, validating them into a string grid, and comparing the grid's message column with
// the expected texts. The Validador fixture owns the database, the data module and the grid. SetUp
// seeds an operator, two plans and one communication, and each case clears the adjustment and item
// tables with Limpa before storing its own row. Valida checks every row twice, alone and through a
// TLoteValidacao batch, and requires the same grid and the same result both times. Tests outside
// the fixture cover the in-memory check, the grid filler, the plan check digit, the date and digit
// helpers, and temporary-file creation.
const QString kOper = QStringLiteral("000019");
// SetUp stores this as plan 1's NR_REG_PLANO, and several tests compare grid column 1 against it
// to show that each error row carries the plan registration of the row checked.
const QString kRegistrado = QStringLiteral("123456781");  // valid check digit
// A function, not a constant: the calendar is not ready before main.
TDateTime kData()
{
    // This must match the DT_INIC_VIGN '2004-01-31' that SetUp and GravaItens store, because the
    // communication key (operator, date, sequence 1) is how AbreReajustesComunicado and the batch
    // find the rows.
    return EncodeDate(2004, 1, 31);
}

// Message texts, by check.
namespace msg {
// Each text must equal the validator's output character for character, because Mensagens returns
// whole cells and the tests compare lists with QStringList equality. That includes doubled spaces,
// trailing blanks and texts without the "Erro:" prefix.
const QString inicAplic = "Erro: \"Mês/ano início período de aplicação\" inválido ou não preenchido";
const QString fimAplic = "Erro: \"Mês/ano final período de aplicação\" inválido ou não preenchido";
const QString inicAnls = "Erro: \"Mês/ano inicio período de análise\" inválido ou não preenchido";
const QString fimAnls = "Erro: \"Mês/ano final período da análise\" inválido ou não preenchido";
const QString contrato = "Erro: \"Nº Contrato ou Apólice\" inválido";
const QString modalidade = "Erro: \"Modalidade de contratação\" com preenchimento inválido";
const QString justificativa = "Erro: Não foram informados dados da Justificativa Técnica do contrato";
const QString antes2001 = "Erro: Mês/Ano de início da aplicação não pode ser anterior a \"05/2001\"";
const QString analiseAntes = "Erro: Mês/Ano final do período de análise deve ser anterior ao \"Mes/ano do inicio do "
                             "período de aplicação\" do reajuste";
const QString aplicInvertida = "Erro: Mês/Ano do final da aplicação anterior ao Mês/ano do início da aplicação";
const QString anlsInvertida = "Erro:\"Mês/Ano final período da análise\" anterior ao Mês/ano início da análise.";
const QString aplicAnterior = "Erro: Mês/ano início Período de Aplicação não pode ser anterior Mês;ano final  "
                              "Período de Análise";
const QString dozeMeses = "Erro: Período de Aplicação não pode ser superior a 12 meses";
const QString uf = "Erro: Campo \"UF do contrato\" com preenchimento inválido";
const QString dispersao = "Erro: Dispersão dos beneficiários com preenchimento inválido.";
const QString linear = "Erro: Campo: \"Reajuste é Linear?\" com preenchimento inválido. ";
const QString motivo = "Erro: \"Característica do Reajuste\" com preenchimento inválido";
const QString percentualZero = "Erro: Quando a característica do Reajuste for  1 - \"Variação de Custos "
                               "assistenciais\" ou   2- \" Variação no índice de utilização\", o  Percentual de "
                               "reajuste não pode ser igual a zero";
const QString semReajuste = "Erro: Se a característica do Reajuste: 3- \"Sem Reajuste\", então o percentual de "
                            "reajuste deve ser zero ";
const QString semReajusteLinear = "Erro: Reajuste é Linear?\" não pode ser igual a \"N\" quando \"Característica do "
                                  "Reajuste\" for \"Sem Reajuste\"";
const QString percentual = "Erro: \"Percentual de Reajuste\" inválido.";
const QString franquia = "Erro: Alteração de Franquia e Co-participação com preenchimento inválido.";
const QString copartSemFranquia = "Erro: \"Percentual de Reajuste acrescido de Franquia/Co-participação\" com valor "
                                  "inválido.";
const QString copart = "Erro: \"Percentual de Reajuste acrescido de Franquia e Co-participação\" com valor inválido";
const QString copartMenor = "Erro: \"Percentual de Reajuste acrescido de Franquia e Co-participação\" deve ser "
                            "superior ao \"Percentual de Reajuste\"";
const QString semItens = "Erro:Tabela de Fator Moderador não preenchida para este comunicado";
const QString codigoIgual = "Erro:  \"Código do Plano na Operadora\", deve ser diferente de \"999999999\"";
const QString codigoPlano = "Erro: \"Código do Plano na Operadora\" com preenchimento inválido";
// Item flags.
const QString incompleta = "Erro: Tabela de Fator Moderador incompleta ou inválida";
const QString vaNegativo = "Erro: Fator Moderador - Valor Antes da Alteração de Franquia/Co-participação não pode "
                           "ser menor que zero.";
const QString vdNegativo = "Erro: Fator Moderador - Valor Após a Alteração de Franquia/Co-participação não pode "
                           "ser menor que zero.";
// This text and percentuaisIguais2 have no "Erro:" prefix, and the expected lists use them exactly
// as written.
const QString paNegativo = "Percentual Antes da Alteração de Franquia/Co-participação não pode ser menor que zero.";
const QString pdNegativo = "Erro: Percentual Após a Alteração de Franquia/Co-participação não pode ser menor que "
                           "zero.";
const QString paGrande = "Erro: Percentual Antes da Alteração inválido";
const QString pdGrande = "Erro: Percentual Após a Alteração inválido";
const QString valoresIguais = "Erro: Fator Moderador - Valor Antes da Alteração de Franquia/Co-participação deve ser "
                              "diferente do Valor Após a Alteração, de Franquia/Co-participação, quando maiores que "
                              "zero.";
const QString percentuaisIguais = "Erro: Percentual Antes da Alteração de Franquia/Co-participação deve ser "
                                  "diferente do Percentual Após a Alteração, quando maiores que zero.";
const QString ambos = "Erro: As colunas de Valores e Percentuais (%) não podem ser preenchidas ao mesmo tempo para "
                      "um mesmo item de cobertura";
const QString vaFalta = "Erro: Fator Moderador - Valor Antes da Alteração de Franquia/Co-participação não pode ser "
                        "igual a zero quando o Valor Após a Alteração de Franquia/Co-Participação está preenchido.";
const QString vdFalta = "Erro: Fator Moderador - Valor Após a Alteração de Franquia/Co-participação não pode ser "
                        "igual a zero quando o Valor Antes da Alteração de Franquia/Co-Participação estiver "
                        "preenchido.";
const QString pdFalta = "Erro: Percentual Após a Alteração de Franquia/Co-participação não pode ser igual a zero "
                        "quando o Percentual Antes da Alteração estiver preenchido.";
// This is a second row, written next to percentuaisIguais for the same item with equal
// percentages: the "equal percentages" case expects both, in this order.
const QString percentuaisIguais2 = "Percentual Antes da Alteração de Franquia/Co-participação deve ser diferente do "
                                   "Percentual Após a Alteração, quando maiores que zero.";
const QString internacao = "Erro:Percentuais de Franquia/Co-participação devem ser iguais a 0 para o Item de "
                           "cobertura Internações";
const QString obsIndevida = "Erro: Observação só pode ser preenchida quando Valores ou Percentuais(%) foram "
                            "informados";
const QString obsFalta = "Erro: Observação deve ser preenchida quando Valores ou Percentuais(%) forem informados";
}  // namespace msg

// A row that passes every check, of this file's operator.
QVariantMap LinhaValida()
{
    // The row is built for kOper, so it joins TB_OPERADORA and the plans that SetUp seeds for that
    // operator.
    return kvd_teste::LinhaValida(kOper);
}

// One TB_ITEM_DESP_REAJUSTE row. codigo goes to CD_ITEM_DESP_ASST, va and vd to the values before
// and after, and pa and pd to the percentages before and after. A null obs is stored as SQL NULL,
// not as an empty text.
struct Item {
    int codigo;
    double va, vd, pa, pd;
    const char* obs;
};

// Each test gets a fresh temporary database, a data module connected to it, and a five-column grid
// with one header row and one empty data row.
class Validador : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program-wide state is reset at both ends of a test. This keeps the globals set below
        // (VersaoComunicado, OrdemReajustes, dmKWS) from carrying over from an earlier test.
        // TearDown resets before releasing dm_.
        ReiniciaEstadoPrograma();
        VersaoComunicado = QStringLiteral("3.1.5");
        OrdemReajustes = 1;
        dm_ = std::make_unique<TdmKWS>();
        // dmKWS is the global data module. The batch test sets it to null to show that the batch
        // reads only through the module passed to it.
        dmKWS = dm_.get();
        // The connection must be open before the first Executa, because every insert and delete
        // goes through adoconKWS.
        dm_->adoconKWS->SetDatabaseName(db_.File());
        dm_->adoconKWS->SetPassword(db_.Chave());
        dm_->adoconKWS->Open();
        // Plan 1 is registered with kRegistrado. Plan 2 carries '999999999', which the
        // "unregistered plan" cases pick through SEQ_PLANO 2. The communication row gives the key
        // that every later query uses.
        Executa("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES (?, 'Operadora')", {kOper});
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, ?, 'Plano Registrado', ?), (2, ?, 'Plano Livre', '999999999')",
                {kOper, kRegistrado, kOper});
        Executa("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                "VALUES (?, '2004-01-31', 1, '3.1.5')",
                {kOper});
        // Column 4 holds the message, and Mensagens reads only that column. Columns 1 to 3 take
        // the registration, the plan name and the contract, as
        // RowsCarryTheirContextAndFollowEachOther checks. Row 1 is the empty data row that the
        // filler takes first.
        grade_.SetColCount(5);
        grade_.SetRowCount(2);
        grade_.SetFixedRows(1);
        grade_.SetCells(4, 0, "Mensagem");
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    // Values bind in order to the ? placeholders of sql.
    void Executa(const QString& sql, const QVariantList& valores = {}) const { dm_->adoconKWS->Execute(sql, valores); }
    // Builds the INSERT from the map's keys. One loop fills the column names, the placeholders and
    // the values, so the three lists stay aligned. A null QVariant value stores NULL, which is how
    // cases blank a column.
    void Grava(const QVariantMap& linha) const
    {
        QStringList colunas, marcas;
        QVariantList valores;
        for (auto it = linha.begin(); it != linha.end(); ++it) {
            colunas << it.key();
            marcas << "?";
            valores << it.value();
        }
        Executa("INSERT INTO TB_REAJUSTE (" + colunas.join(',') + ") VALUES (" + marcas.join(',') + ")", valores);
    }
    // Every item goes to plan 1 of the communication, with SEQ_REAJUSTE set from reajuste. The
    // tests pass 2 to give items to a contract other than the one validated.
    void GravaItens(const std::vector<Item>& itens, int reajuste = 1) const
    {
        for (const Item& i : itens)
            Executa("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                    "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                    "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                    "VALUES (?, '2004-01-31', 1, 1, ?, ?, ?, ?, ?, ?, ?)",
                    {kOper, reajuste, i.codigo, i.va, i.vd, i.pa, i.pd, i.obs ? QVariant(i.obs) : QVariant()});
    }
    // The full item table of the current layout, every value zero, then the
    // changes given (by item code).
    std::vector<Item> TabelaCompleta(const std::vector<Item>& alterados) const
    {
        std::vector<Item> itens;
        // These are the fifteen item codes of the layout, in the order the batch reports them.
        // Storing fewer codes makes the table incomplete: the "items missing from the table" case
        // stores only two and gets msg::incompleta.
        for (int codigo : {6, 3, 4, 2, 5, 37, 34, 16, 20, 21, 22, 38, 23, 35, 7}) {
            Item i{codigo, 0, 0, 0, 0, nullptr};
            // An item listed in alterados replaces the zero item with the same code. If a code is
            // listed twice, the later one wins because the loop keeps overwriting.
            for (const Item& a : alterados)
                if (a.codigo == codigo)
                    i = a;
            itens.push_back(i);
        }
        return itens;
    }
    // Brings each case back to the state SetUp left. Both tables are empty, and the grid is back
    // to its header plus one blank data row, so messages from the previous case cannot remain.
    void Limpa()
    {
        Executa("DELETE FROM TB_REAJUSTE");
        Executa("DELETE FROM TB_ITEM_DESP_REAJUSTE");
        // Shrinking to two rows drops the rows earlier messages appended. Clearing the cells then
        // empties the rows that remain.
        grade_.SetRowCount(2);
        for (int c = 0; c < 5; ++c)
            grade_.SetCells(c, 1, QString());
    }
    // Validates the first stored row and returns the messages written. The
    // row is checked twice from the same grid: on its own and with the reads
    // a page shares among all the rows of the communication; both must write
    // the same rows and give the same answer.
    QStringList Valida(bool* resultado = nullptr)
    {
        // Opens qryReajContr on this communication's rows. The validator checks the row under its
        // cursor, which is the first one right after opening.
        dm_->AbreReajustesComunicado(kOper, kData(), 1);
        EXPECT_FALSE(dm_->qryReajContr->IsEmpty());
        // The grid as it was before the lone check. PoeGrade restores it so that the batch check
        // starts from the same rows.
        const QList<QStringList> antes = Grade();
        // Checked alone, with no batch: the validator gets everything it needs from the row and
        // from its own reads.
        const bool ok = UtilKWS::ValidaDadosReajuste(grade_, *dm_->qryReajContr, "Nome do plano", "Contrato");
        const QList<QStringList> sozinha = Grade();
        // Restores the grid that the lone check changed, before the batch check runs.
        PoeGrade(antes);
        // Built for the same communication key, so the batch holds the items and totals of every
        // row of the communication, including the row checked here.
        UtilKWS::TLoteValidacao lote(*dm_, kOper, kData(), 1);
        EXPECT_EQ(UtilKWS::ValidaDadosReajuste(grade_, *dm_->qryReajContr, "Nome do plano", "Contrato", &lote), ok);
        EXPECT_EQ(Grade(), sozinha);
        if (resultado)
            *resultado = ok;
        // Returns the messages left by the batch check. The checks above have already required
        // that the lone check left exactly the same grid.
        return Mensagens();
    }
    QList<QStringList> Grade() const
    {
        QList<QStringList> r;
        // Every row is copied, the header included, so a change anywhere in the grid shows up in
        // the comparison.
        for (int l = 0; l < grade_.RowCount(); ++l)
            r << grade_.Rows(l);
        return r;
    }
    void PoeGrade(const QList<QStringList>& linhas)
    {
        // Resizing first drops any rows the lone check appended before the cells are written back.
        grade_.SetRowCount(int(linhas.size()));
        for (int l = 0; l < int(linhas.size()); ++l)
            for (int c = 0; c < int(linhas[l].size()); ++c)
                grade_.SetCells(c, l, linhas[l][c]);
    }
    QStringList Mensagens() const
    {
        QStringList r;
        // Row 0 is the header, and empty cells are skipped. A row that passes therefore gives an
        // empty list, even though the blank data row is still there.
        for (int l = 1; l < grade_.RowCount(); ++l)
            if (!grade_.Cells(4, l).isEmpty())
                r << grade_.Cells(4, l);
        return r;
    }

    // db_ is declared before dm_, so it is destroyed after dm_, and the data module's connection
    // is gone before the database file is.
    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
    TExtStringGrid grade_;
};

// Each case starts from the valid row, overwrites only the columns it lists, stores the row and
// validates it. The expected list is compared in order, and the result must be true exactly when
// no message is written.
TEST_F(Validador, StoredRowGivesTheseErrorRows)
{
    // A null QVariant, which Grava stores as NULL to leave a column empty.
    const QVariant nulo;
    // The expected lists show how the checks interact. "no dates" also gives antes2001, so a
    // missing start counts as earlier than 05/2001. Ending the application at 2004-05-01 gives
    // dozeMeses, since 05/2003 to 05/2004 spans 13 months. An analysis ending in the month the
    // application starts gives only analiseAntes. One month later, it gives aplicAnterior as well.
    struct Caso {
        const char* nome;
        QVariantMap mudancas;
        QStringList esperadas;
    } casos[] = {
        {"valid row", {}, {}},
        {"no dates",
         {{"DT_INIC_APLIC_REAJ", nulo}, {"DT_FIM_APLIC_REAJ", nulo}, {"DT_INIC_ANLS", nulo}, {"DT_FIM_ANLS", nulo}},
         {msg::inicAplic, msg::fimAplic, msg::inicAnls, msg::fimAnls, msg::antes2001}},
        {"blank date texts read as missing", {{"DT_FIM_ANLS", "  "}}, {msg::fimAnls}},
        {"contract without digit", {{"NR_CONTRATO", "ABC"}}, {msg::contrato}},
        {"modality 1", {{"IN_PATR", 1}}, {msg::modalidade}},
        {"justification of line breaks only", {{"TX_JUST_TECN", "\r\n  \r\n"}}, {msg::justificativa}},
        {"no justification", {{"TX_JUST_TECN", nulo}}, {msg::justificativa}},
        {"application before 05/2001",
         {{"DT_INIC_APLIC_REAJ", "2001-04-01"}, {"DT_FIM_APLIC_REAJ", "2002-03-01"}, {"DT_INIC_ANLS", "2000-04-01"},
          {"DT_FIM_ANLS", "2001-03-01"}},
         {msg::antes2001}},
        {"application 05/2003 to 05/2004", {{"DT_FIM_APLIC_REAJ", "2004-05-01"}}, {msg::dozeMeses}},
        {"analysis ends as application starts", {{"DT_FIM_ANLS", "2003-05-01"}}, {msg::analiseAntes}},
        {"analysis ends after application starts", {{"DT_FIM_ANLS", "2003-06-01"}},
         {msg::analiseAntes, msg::aplicAnterior}},
        {"application reversed", {{"DT_FIM_APLIC_REAJ", "2003-04-01"}}, {msg::aplicInvertida}},
        {"analysis reversed", {{"DT_INIC_ANLS", "2003-05-01"}, {"DT_FIM_ANLS", "2003-03-01"}}, {msg::anlsInvertida}},
        {"unknown state", {{"SG_UF_CONTRATO_REAJ", "XX"}}, {msg::uf}},
        {"dispersal X", {{"CD_UF_CONTRATO_MAJO", "X"}}, {msg::dispersao}},
        {"linear X", {{"LG_REAJUSTE_LINEAR", "X"}}, {msg::linear}},
        {"reason 5", {{"CD_MOTIVO_REAJUSTE", 5}}, {msg::motivo}},
        {"reason 1 beyond 32 bits", {{"CD_MOTIVO_REAJUSTE", Q_INT64_C(4294967297)}}, {msg::motivo}},
        {"reason 2 stored as text", {{"CD_MOTIVO_REAJUSTE", " 2 "}}, {}},
        {"reason 1 with zero", {{"PC_REAJ", 0}}, {msg::percentualZero}},
        {"reason 2 with zero", {{"CD_MOTIVO_REAJUSTE", 2}, {"PC_REAJ", 0}}, {msg::percentualZero}},
        {"no adjustment with a percentage, not linear",
         {{"CD_MOTIVO_REAJUSTE", 3}, {"PC_REAJ", 5}, {"LG_REAJUSTE_LINEAR", "N"}},
         {msg::semReajuste, msg::semReajusteLinear}},
        {"no adjustment at zero", {{"CD_MOTIVO_REAJUSTE", 3}, {"PC_REAJ", 0}}, {}},
        {"percentage below -100", {{"PC_REAJ", -100.5}}, {msg::percentual}},
        {"percentage -100", {{"PC_REAJ", -100}}, {}},
        {"percentage above 1000", {{"PC_REAJ", 1000.5}}, {msg::percentual}},
        {"percentage 1000", {{"PC_REAJ", 1000}}, {}},
        // A percentage is read as shown, to fifteen significant digits.
        {"percentage 1000 in its sixteenth digit", {{"PC_REAJ", 1000.0000000000001}}, {}},
        {"percentage above 1000 in its fifteenth digit", {{"PC_REAJ", 1000.00000000001}}, {msg::percentual}},
        {"percentage -100 in its seventeenth digit", {{"PC_REAJ", -100.00000000000001}}, {}},
        {"reason 1 with a tiny percentage", {{"PC_REAJ", 1e-20}}, {}},
        {"reason 1 with the smallest percentage", {{"PC_REAJ", 4.9e-324}}, {}},
        // A missing percentage is reported once and the checks after it still run;
        // the linear check does not depend on the percentage.
        {"no percentage", {{"PC_REAJ", nulo}}, {msg::percentual}},
        {"no percentage, no adjustment, not linear, bad franchise flag",
         {{"PC_REAJ", nulo}, {"CD_MOTIVO_REAJUSTE", 3}, {"LG_REAJUSTE_LINEAR", "N"}, {"LG_INT_FRANQ_COPART", "X"}},
         {msg::percentual, msg::semReajusteLinear, msg::franquia}},
        {"no percentage, no adjustment, linear", {{"PC_REAJ", nulo}, {"CD_MOTIVO_REAJUSTE", 3}}, {msg::percentual}},
        {"franchise flag X", {{"LG_INT_FRANQ_COPART", "X"}}, {msg::franquia}},
        {"co-participation percentage without franchise change", {{"PC_REAJ_COPART_FRANQ", 5}},
         {msg::copartSemFranquia}},
        {"co-participation above 2000",
         {{"LG_INT_FRANQ_COPART", "S"}, {"PC_REAJ_COPART_FRANQ", 2000.5}}, {msg::copart, msg::semItens}},
        {"co-participation below -100",
         {{"LG_INT_FRANQ_COPART", "S"}, {"PC_REAJ_COPART_FRANQ", -101}},
         {msg::copart, msg::copartMenor, msg::semItens}},
        {"co-participation below the percentage", {{"LG_INT_FRANQ_COPART", "S"}, {"PC_REAJ_COPART_FRANQ", 5}},
         {msg::copartMenor, msg::semItens}},
        {"registered plan with a code of its own", {{"CD_PLANO_OPER", "ABC1"}}, {msg::codigoPlano}},
        {"registered plan without code", {{"CD_PLANO_OPER", nulo}}, {}},
        {"unregistered plan with the generic code", {{"SEQ_PLANO", 2}}, {msg::codigoIgual}},
        {"unregistered plan with a code of its own", {{"SEQ_PLANO", 2}, {"CD_PLANO_OPER", " ABC1 "}}, {}},
    };
    // Limpa runs for every case, so the rows and messages of earlier cases cannot add to this one.
    // SCOPED_TRACE names the failing case.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        QVariantMap linha = LinhaValida();
        // Overwriting keys of the valid row keeps all other columns valid, so each case isolates
        // the checks it targets.
        for (auto it = c.mudancas.begin(); it != c.mudancas.end(); ++it)
            linha[it.key()] = it.value();
        Grava(linha);
        bool ok = false;
        EXPECT_EQ(Valida(&ok), c.esperadas);
        // The result and the messages must agree: false whenever at least one row was written,
        // true only for an empty list.
        EXPECT_EQ(ok, c.esperadas.isEmpty());
    }
}

// The row is stored with the franchise flag "S" and a co-participation percentage of 20, so the
// item table is checked. A co-participation of 20 gives no copartMenor here, while 5 gives it in
// the row test, so the item messages stand alone.
TEST_F(Validador, ItemTableGivesOneRowPerFlagInOrder)
{
    // The several-flags case stores equal values in both items 6 and 16, yet valoresIguais appears
    // only once. The flags come out in a fixed order, not in the order of the items.
    struct Caso {
        const char* nome;
        std::vector<Item> itens;
        QStringList esperadas;
    } casos[] = {
        {"one value pair with observation", TabelaCompleta({{6, 10, 12, 0, 0, "obs"}}), {}},
        {"observation beyond ASCII", TabelaCompleta({{6, 10, 12, 0, 0, "ç"}}), {}},
        {"observation of blanks and line breaks", TabelaCompleta({{6, 10, 12, 0, 0, " \r\n\t "}}), {msg::obsFalta}},
        {"no items", {}, {msg::semItens}},
        // Zero everywhere: only the missing-table row, no item flag.
        {"all zero with observations", TabelaCompleta({{4, 0, 0, 0, 0, "obs"}}), {msg::semItens}},
        {"equal percentages", TabelaCompleta({{6, 0, 0, 5, 5, "obs"}}),
         {msg::percentuaisIguais, msg::percentuaisIguais2}},
        {"percentage for hospital stays", TabelaCompleta({{5, 0, 0, 5, 6, "obs"}}), {msg::internacao}},
        {"negative value before", TabelaCompleta({{6, -1, 5, 0, 0, nullptr}}), {msg::vaNegativo, msg::obsFalta}},
        {"negative value after", TabelaCompleta({{6, 5, -1, 0, 0, "obs"}}), {msg::vdNegativo}},
        {"negative percentage before", TabelaCompleta({{6, 0, 0, -1, 5, "obs"}}), {msg::paNegativo}},
        {"negative percentage after", TabelaCompleta({{6, 0, 0, 5, -1, "obs"}}), {msg::pdNegativo}},
        {"percentage before too big", TabelaCompleta({{6, 0, 0, 100, 50, "obs"}}), {msg::paGrande}},
        {"percentage after too big", TabelaCompleta({{6, 0, 0, 50, 100, "obs"}}), {msg::pdGrande}},
        // Flags raised by different items, each once, in the fixed order.
        {"several flags",
         TabelaCompleta({{6, 10, 10, 0, 0, "obs"},
                         {3, 5, 0, 3, 0, "obs"},
                         {4, 0, 0, 0, 0, "obs"},
                         {2, 0, 5, 0, 0, nullptr},
                         {16, 7, 7, 0, 0, "obs"}}),
         {msg::valoresIguais, msg::ambos, msg::vaFalta, msg::vdFalta, msg::pdFalta, msg::obsIndevida}},
        {"items missing from the table", {{6, 10, 12, 0, 0, "obs"}, {4, 0, 0, 0, 0, nullptr}}, {msg::incompleta}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        QVariantMap linha = LinhaValida();
        linha["LG_INT_FRANQ_COPART"] = "S";
        linha["PC_REAJ_COPART_FRANQ"] = 20;
        Grava(linha);
        // An empty list stores nothing. The "no items" case therefore reaches the validator with
        // no item rows at all and gets semItens.
        GravaItens(c.itens);
        bool ok = false;
        EXPECT_EQ(Valida(&ok), c.esperadas);
        EXPECT_EQ(ok, c.esperadas.isEmpty());
    }
}

// A batch of the whole communication gives each row its own items and total
// whatever order the rows ask in: in key order (read in step), twice over (a
// second walk), backwards or skipping rows.
TEST_F(Validador, ABatchGivesEachRowItsItemsInWhateverOrderTheRowsAsk)
{
    // Here the key is SEQ_PLANO followed by SEQ_REAJUSTE, unlike GravaItens, which fixes the plan
    // at 1.
    const char* item = "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                       "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                       "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                       "VALUES (?, '2004-01-31', 1, ?, ?, ?, ?, ?, ?, ?, ?)";
    const QVariant nulo;
    // Item 3 of row (1,1) has every value and the observation NULL, and it is still listed among
    // that row's items.
    Executa(item, {kOper, 1, 1, 3, nulo, nulo, nulo, nulo, nulo});
    Executa(item, {kOper, 1, 1, 6, 10, 12, 0, 0, "obs"});
    // An observation of a single blank does not count as one: row (1,2) reports "6", not "6+".
    Executa(item, {kOper, 1, 2, 6, 5, 6, 0, 0, " "});
    Executa(item, {kOper, 2, 1, 4, 1, 1, 0, 0, nulo});
    Executa(item, {kOper, 2, 1, 6, 0, 0, 0, 0, nulo});
    // An item of no type of the layout is none of the row's items, but its
    // values count in the total as the total query counts them.
    Executa(item, {kOper, 2, 2, 99, 1, 2, 0, 0, nulo});
    using Chave = std::pair<int, int>;
    // Maps each (plan, adjustment) key to its item codes and its TemValor answer. The codes come
    // in layout order, not insertion order: (1,1) gives "6+,3" although item 3 was inserted first,
    // and (2,1) gives "6,4". A "+" marks a non-blank observation. (1,3) has no items and no value.
    // (2,2) has only item 99, so it lists nothing but has a value.
    const std::map<Chave, std::pair<QString, bool>> esperado = {{{1, 1}, {"6+,3", true}},
                                                               {{1, 2}, {"6", true}},
                                                               {{1, 3}, {"", false}},
                                                               {{2, 1}, {"6,4", true}},
                                                               {{2, 2}, {"", true}}};
    const std::vector<Chave> emOrdem = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}};
    std::vector<Chave> duasVezes = emOrdem;
    duasVezes.insert(duasVezes.end(), emOrdem.begin(), emOrdem.end());
    // The orders are: in key order; the whole sequence twice; backwards; skipping rows; and going
    // back to rows already asked for.
    const std::vector<std::vector<Chave>> ordens = {
        emOrdem, duasVezes, {{2, 1}, {1, 3}, {1, 2}, {1, 1}}, {{1, 2}, {2, 1}}, {{1, 2}, {1, 1}, {2, 1}, {1, 1}, {1, 2}},
    };
    // The batch reads through the data module it is given only.
    dmKWS = nullptr;
    // A new batch for each order, so no order starts from what an earlier walk has read.
    for (const std::vector<Chave>& ordem : ordens) {
        UtilKWS::TLoteValidacao lote(*dm_, kOper, kData(), 1);
        for (const Chave& c : ordem) {
            SCOPED_TRACE(testing::Message() << ordem.size() << " rows, row " << c.first << "/" << c.second);
            // TemValor is asked before Itens for each row, and both must match the expected value
            // however the rows are visited.
            const bool temValor = lote.TemValor(c.first, c.second);
            QStringList codigos;
            // Itens returns the items in layout order. temObservacao adds the "+" that the
            // expected strings use.
            for (const UtilKWS::TLoteValidacao::Item& i : lote.Itens(c.first, c.second))
                codigos << i.codigo + (i.temObservacao ? "+" : "");
            EXPECT_EQ(codigos.join(u','), esperado.at(c).first);
            EXPECT_EQ(temValor, esperado.at(c).second);
        }
    }
}

// The items given for a row are the caller's: asking for other rows, in step
// or not, leaves them as they were given.
TEST_F(Validador, ARowsItemsStayAsGivenWhenOtherRowsAreAsked)
{
    // Rows (1,1) and (1,2) each get their own items. That lets the test check that asking for one
    // row does not change the other's items.
    GravaItens({{6, 10, 12, 0, 0, "obs"}, {3, 1, 2, 0, 0, "obs"}}, 1);
    GravaItens({{4, 5, 6, 0, 0, "obs"}}, 2);
    auto codigos = [](const std::vector<UtilKWS::TLoteValidacao::Item>& itens) {
        QStringList r;
        for (const UtilKWS::TLoteValidacao::Item& i : itens)
            r << i.codigo;
        return r.join(u',');
    };
    UtilKWS::TLoteValidacao lote(*dm_, kOper, kData(), 1);
    // These are references held across later calls. The checks below require that what they refer
    // to stays as first returned.
    const auto& primeira = lote.Itens(1, 1);
    const auto& segunda = lote.Itens(1, 2);
    EXPECT_EQ(codigos(primeira), "6,3");
    EXPECT_EQ(codigos(segunda), "4");
    // Going back to row 1 after row 2 must leave segunda as it was, and must give row 1's items
    // again.
    const auto& denovo = lote.Itens(1, 1);
    EXPECT_EQ(codigos(segunda), "4");
    EXPECT_EQ(codigos(denovo), "6,3");
}

// The validator checks the row it is given and labels its rows with that
// row's plan, whatever the data module's shared join holds.
TEST_F(Validador, TheRowGivenIsTheOneChecked)
{
    // IN_PATR 7 is an invalid modality, so exactly one row message (msg::modalidade) is expected
    // from this row.
    QVariantMap linha = LinhaValida();
    linha["IN_PATR"] = 7;
    Grava(linha);
    // qryReajContr is closed, and the final check requires it to stay closed. That shows the
    // validator and the filler read only the join passed to them.
    dm_->qryReajContr->Close();
    // LeReajustesComunicado gives a separate read of the communication. The validator is given its
    // join, not the data module's shared query.
    const TdmKWS::TLeituraReajustes leitura = dm_->LeReajustesComunicado(kOper, kData(), 1);
    TQuery& juncao = leitura.Juncao();
    ASSERT_FALSE(juncao.IsEmpty());
    EXPECT_FALSE(UtilKWS::ValidaDadosReajuste(grade_, juncao, "Nome do plano", "Contrato"));
    // The extra message uses the same join as its row, so its registration column must also come
    // from that join.
    UtilKWS::IncluiMensagemGrade(grade_, "outra", true, "Nome do plano", "Contrato", &juncao);
    EXPECT_EQ(Mensagens(), (QStringList{msg::modalidade, "outra"}));
    // Both rows, the validator's message and "outra", carry plan 1's registration taken from
    // juncao.
    for (int l = 1; l <= 2; ++l)
        EXPECT_EQ(grade_.Cells(1, l), kRegistrado) << l;
    EXPECT_FALSE(dm_->qryReajContr->Active());
}

// Each contract is checked against its own items only, whichever way they are read.
TEST_F(Validador, TheItemsOfAnotherContractAreNotThisOnes)
{
    // The row has the franchise change on, so its item table is checked.
    QVariantMap linha = LinhaValida();
    linha["LG_INT_FRANQ_COPART"] = "S";
    linha["PC_REAJ_COPART_FRANQ"] = 20;
    Grava(linha);
    // Only the next contract has items.
    GravaItens(TabelaCompleta({{6, 10, 12, 0, 0, "obs"}}), 2);
    // Items stored under another contract do not count for this one, so the table is missing.
    EXPECT_EQ(Valida(), QStringList{msg::semItens});

    Limpa();
    Grava(linha);
    GravaItens(TabelaCompleta({{6, 10, 12, 0, 0, "obs"}}), 1);
    // A valid table for this contract and invalid items for contract 2. Only this contract's items
    // are checked, so no message is expected.
    GravaItens({{6, -1, 5, 0, 0, nullptr}, {3, 0, 0, 5, 5, nullptr}}, 2);
    EXPECT_EQ(Valida(), QStringList());
}

TEST_F(Validador, RowsCarryTheirContextAndFollowEachOther)
{
    // Two failing checks, modality and state, give two rows in that order.
    QVariantMap linha = LinhaValida();
    linha["IN_PATR"] = 7;
    linha["SG_UF_CONTRATO_REAJ"] = "ZZ";
    Grava(linha);
    // An earlier message already in row 1 stays. New messages are appended after it instead of
    // overwriting it.
    grade_.SetCells(4, 1, "mensagem anterior");
    EXPECT_EQ(Valida(), (QStringList{"mensagem anterior", msg::modalidade, msg::uf}));
    // The header, the earlier message and two new rows make 4 rows. Rows 2 and 3 each carry the
    // registration, the plan name and the contract.
    ASSERT_EQ(grade_.RowCount(), 4);
    for (int l = 2; l <= 3; ++l) {
        EXPECT_EQ(grade_.Cells(1, l), kRegistrado);
        EXPECT_EQ(grade_.Cells(2, l), "Nome do plano");
        EXPECT_EQ(grade_.Cells(3, l), "Contrato");
    }
}

// The checks read the columns the dataset holds now: reopened without one
// of them, the rows before it are written and the missing column is named,
// as it was on the first reading.
TEST_F(Validador, ColumnGoneAfterAReopenIsNamedAfterTheRowsBeforeIt)
{
    // The same two failures as in RowsCarryTheirContextAndFollowEachOther. The first validation
    // reads every column, and the query is then reopened without the state column.
    QVariantMap linha = LinhaValida();
    linha["IN_PATR"] = 7;
    linha["SG_UF_CONTRATO_REAJ"] = "ZZ";
    Grava(linha);
    EXPECT_EQ(Valida(), (QStringList{msg::modalidade, msg::uf}));

    TQuery& q = *dm_->qryReajContr;
    QStringList colunas;
    // Calculated fields are skipped because they are not table columns and could not be selected.
    // The state column is left out on purpose.
    for (int i = 0; i < q.FieldCount(); ++i)
        if (!q.Fields(i).Calculated() && q.Fields(i).FieldName() != "SG_UF_CONTRATO_REAJ")
            colunas << q.Fields(i).FieldName();
    q.Close();
    // The join on operator and plan gives the same rows as before, minus the state column.
    q.SetSQL("SELECT " + colunas.join(", ") +
             " FROM TB_PLANO_REAJUSTE P JOIN TB_REAJUSTE R USING (NR_REGS_OPER, SEQ_PLANO)");
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // Limpa clears the tables and the grid after q was opened. The test expects q to still hold
    // the row it read, so only the grid reset matters here.
    Limpa();
    try {
        UtilKWS::ValidaDadosReajuste(grade_, q, "Nome do plano", "Contrato");
        // Reached only if validation returns normally. The missing column must raise an exception
        // instead.
        ADD_FAILURE() << "the missing column was not noticed";
    } catch (const Exception& e) {
        // The exception's message must name the missing column.
        EXPECT_TRUE(e.Message().contains("SG_UF_CONTRATO_REAJ")) << e.Message().toStdString();
    }
    // The modality row is written before the state check fails, so the rows before the missing
    // column remain in the grid.
    EXPECT_EQ(Mensagens(), QStringList{msg::modalidade});
}

// The checks read nothing but their arguments: with no data module at all, a
// row held in memory and a batch filled by hand give the rows, each with the
// row's own plan registration.
TEST(VerificaReajuste, ChecksARowInMemoryAgainstTheBatchGiven)
{
    // This test has no fixture and no data module: everything the check reads comes from the
    // dataset built here and the batches filled by hand.
    ReiniciaEstadoPrograma();
    QVariantMap valores = kvd_teste::LinhaValida(kOper);
    valores["NR_REG_PLANO"] = kRegistrado;
    valores["LG_INT_FRANQ_COPART"] = "S";
    valores["PC_REAJ_COPART_FRANQ"] = 20;
    TClientDataSet linha;
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        const QString& n = it.key();
        // The field type follows the column prefix: DT_ is a date, PC_ a float and TX_ a memo.
        // Integer values become integer fields and everything else a 60-character string.
        const TFieldType tipo = n.startsWith("DT_")   ? TFieldType::ftDate
                                : n.startsWith("PC_") ? TFieldType::ftFloat
                                : n.startsWith("TX_") ? TFieldType::ftMemo
                                : it.value().typeId() == QMetaType::Int ? TFieldType::ftInteger
                                                                        : TFieldType::ftString;
        linha.FieldDefs().Add(n, tipo, tipo == TFieldType::ftString ? 60 : 0);
    }
    // The fields must all be defined before CreateDataSet. The single record is then appended,
    // filled and posted.
    linha.CreateDataSet();
    linha.Append();
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        TField& f = linha.FieldByName(it.key());
        if (it.key().startsWith("DT_")) {
            // Dates in the valid row are ISO texts, parsed with QDate and encoded as the dataset's
            // date type.
            const QDate d = QDate::fromString(it.value().toString(), Qt::ISODate);
            f.SetAsDateTime(EncodeDate(d.year(), d.month(), d.day()));
        } else {
            // Non-date values are assigned as text, and any point in them becomes a comma first. A
            // percentage such as 5.5 is therefore written with a comma.
            f.SetAsString(it.value().toString().replace('.', ','));
        }
    }
    linha.Post();

    // A batch built with no arguments and filled by hand. IncluiUF adds "RJ" only, and the row's
    // state is not accepted, which gives msg::uf; the "SP" batch below gives no message.
    UtilKWS::TLoteValidacao lote;
    lote.IncluiUF("RJ");
    // The catalogue lists the layout's codes. Giving items for both codes completes the table, so
    // item 3's equal percentages of 5 and 5, with no observation, give the two equal-percentage
    // rows and obsFalta.
    lote.SetCatalogo({"6", "3"});
    lote.SetItens(1, 1, 22, {{"6", 10, 12, 0, 0, true, "obs"}, {"3", 0, 0, 5, 5, false, ""}});
    // Each expected row has the registration stored in the in-memory row, the plan name, the
    // contract and the message.
    auto linhaDeErro = [](const QString& mensagem) {
        return UtilKWS::TLinhaErro{kRegistrado, "Plano", "C1", mensagem};
    };
    EXPECT_EQ(UtilKWS::VerificaReajuste(linha, "Plano", "C1", lote),
              (std::vector<UtilKWS::TLinhaErro>{linhaDeErro(msg::uf), linhaDeErro(msg::percentuaisIguais),
                                                linhaDeErro(msg::percentuaisIguais2), linhaDeErro(msg::obsFalta)}));

    UtilKWS::TLoteValidacao outro;
    outro.IncluiUF("SP");
    outro.SetCatalogo({"6"});
    outro.SetItens(1, 1, 22, {{"6", 10, 12, 0, 0, true, "obs"}});
    // The state is accepted, and one catalogued item with distinct values and an observation is
    // complete and valid, so the list of rows is empty.
    EXPECT_TRUE(UtilKWS::VerificaReajuste(linha, "Plano", "C1", outro).empty());
    // Without items the table is missing.
    UtilKWS::TLoteValidacao vazio;
    // An empty batch accepts no state and has no items. It gives the state row, then the
    // missing-table row.
    EXPECT_EQ(UtilKWS::VerificaReajuste(linha, "Plano", "C1", vazio),
              (std::vector<UtilKWS::TLinhaErro>{linhaDeErro(msg::uf), linhaDeErro(msg::semItens)}));
}

TEST(IncluiMensagemGrade, FillsTheEmptyLastRowThenAppends)
{
    TExtStringGrid grade;
    grade.SetColCount(5);
    grade.SetRowCount(2);
    grade.SetFixedRows(1);
    // Without a row nothing is read for the registration.
    UtilKWS::IncluiMensagemGrade(grade, "primeira", true, "Plano", "C1", nullptr);
    // The first message takes the empty data row instead of appending one. With no row given,
    // column 1 stays blank.
    EXPECT_EQ(grade.RowCount(), 2);
    // mid(1, 4) compares columns 1 to 4 and leaves out column 0.
    EXPECT_EQ(grade.Rows(1).mid(1, 4), (QStringList{"", "Plano", "C1", "primeira"}));
    // With the flag false, the plan name and contract passed are not written: the appended row has
    // only its message.
    UtilKWS::IncluiMensagemGrade(grade, "segunda", false, "Outro", "C2", nullptr);
    ASSERT_EQ(grade.RowCount(), 3);
    EXPECT_EQ(grade.Rows(2).mid(1, 4), (QStringList{"", "", "", "segunda"}));
    // A last row with context but no message yet takes the next message.
    grade.InsertRows(3, 1);
    // Row 3 has context but no message. The next call writes its message there, keeps "pendente"
    // and does not append.
    grade.SetCells(2, 3, "pendente");
    UtilKWS::IncluiMensagemGrade(grade, "terceira", false, "", "", nullptr);
    ASSERT_EQ(grade.RowCount(), 4);
    EXPECT_EQ(grade.Rows(3).mid(1, 4), (QStringList{"", "pendente", "", "terceira"}));
}

TEST_F(Validador, DuplicatedContractsWarnOncePerContractAndModality)
{
    QVariantMap linha = LinhaValida();
    Grava(linha);
    // Rows 1 and 2 repeat the contract with the same modality, which is the only pair that should
    // warn. Row 3 differs in modality and row 4 in contract.
    linha["SEQ_REAJUSTE"] = 2;  // same contract, same modality
    Grava(linha);
    linha["SEQ_REAJUSTE"] = 3;
    linha["IN_PATR"] = 3;  // same contract, other modality
    Grava(linha);
    linha["SEQ_REAJUSTE"] = 4;
    linha["NR_CONTRATO"] = "CT-200";
    Grava(linha);
    dm_->AbreReajustesComunicado(kOper, kData(), 1);
    // Called for plan 1, the SEQ_PLANO of every stored row. The single warning fills the empty
    // data row, so the grid keeps 2 rows.
    UtilKWS::VerificaContratosDuplicados(grade_, kOper, kData(), 1, 1, *dm_->qryReajContr);
    ASSERT_EQ(grade_.RowCount(), 2);
    // The warning carries plan 1's registration, its name and the repeated contract. Its text ends
    // in a blank and has a doubled space, and must match exactly.
    EXPECT_EQ(grade_.Rows(1).mid(1, 4),
              (QStringList{kRegistrado, "Plano Registrado", "CT-100",
                           "AVISO: Contrato  informado mais de uma vez com a mesma modalidade. "}));
    // Another plan has no duplicates.
    UtilKWS::VerificaContratosDuplicados(grade_, kOper, kData(), 1, 2, *dm_->qryReajContr);
    // No duplicates for the other plan means no row is added.
    EXPECT_EQ(grade_.RowCount(), 2);
}

TEST(UtilKWS, PlanCheckDigit)
{
    // The table pins down what the check accepts. Nine or more characters are needed, and a tenth
    // character or letters in the middle still pass. A letter or blank at either end fails,
    // "000000000" and "999999999" fail, and each case is read as UTF-8.
    struct Caso {
        const char* registro;
        bool valido;
    } casos[] = {
        {"123456781", true},   {"123456782", false},  {"1234567810", true}, {"123456xx1", true},
        {"12345678", false},   {"", false},           {"12345678a", false}, {"a23456781", false},
        {"12345 781", false},  {"000006000", true},   {"000000001", true},  {"000000000", false},
        {"100000004", true},   {"999999999", false},  {"١٢٣٤٥٦٧٨١", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(UtilKWS::ValidaRegistroPlano(QString::fromUtf8(c.registro)), c.valido) << c.registro;
}

TEST(UtilKWS, SmallHelpers)
{
    // Dates are day/month/year. 29 February passes in 2004 and fails in 2003, while an ISO date or
    // an empty text fails.
    EXPECT_TRUE(UtilKWS::DataValida("29/02/2004"));
    EXPECT_FALSE(UtilKWS::DataValida("29/02/2003"));
    EXPECT_FALSE(UtilKWS::DataValida("2004-02-01"));
    EXPECT_FALSE(UtilKWS::DataValida(""));
    // A single digit anywhere is enough. A text with no digits, or an empty one, fails.
    EXPECT_TRUE(UtilKWS::ContemDigito("CT-1"));
    EXPECT_FALSE(UtilKWS::ContemDigito("ABC-"));
    EXPECT_FALSE(UtilKWS::ContemDigito(""));
    // The directory ends in '/', so callers can append a file name directly.
    EXPECT_TRUE(UtilKWS::DiretorioTemporario().endsWith('/'));
}

TEST(UtilKWS, TemporaryFileIsWrittenOnlyWhenMissing)
{
    // A unique name for each run, so an earlier run's file cannot make the "left as it is" branch
    // run first.
    const QString nome = "kvd-teste-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".cds";
    TClientDataSet cds;
    cds.FieldDefs().Add("nome", TFieldType::ftString, 20);
    // The leading backslash is dropped: the file ends up directly in the temporary directory.
    const QString arquivo = UtilKWS::CriaArquivoTemporario(cds, "\\" + nome);
    EXPECT_EQ(arquivo, UtilKWS::DiretorioTemporario() + nome);
    ASSERT_TRUE(FileExists(arquivo));
    // After creation the dataset is open and empty. The file on disk holds its single field
    // definition.
    EXPECT_TRUE(cds.Active());
    EXPECT_TRUE(cds.IsEmpty());
    TClientDataSet lido;
    lido.LoadFromFile(arquivo);
    EXPECT_EQ(lido.FieldNames(), QStringList{"nome"});

    // An existing file is left as it is.
    cds.Append();
    cds.FieldByName("nome").SetAsString("linha");
    cds.Post();
    // The file now holds one record, so the next call can show that it does not overwrite an
    // existing file.
    cds.SaveToFile(arquivo);
    TClientDataSet outro;
    outro.FieldDefs().Add("nome", TFieldType::ftString, 20);
    // An existing file gives the same path back and is neither rewritten nor loaded into outro,
    // which stays empty.
    EXPECT_EQ(UtilKWS::CriaArquivoTemporario(outro, nome), arquivo);
    EXPECT_TRUE(outro.IsEmpty());
    lido.Close();
    // Reading the file again still finds the one record saved above.
    lido.LoadFromFile(arquivo);
    EXPECT_EQ(lido.RecordCount(), 1);
    // The file is deleted so that repeated runs leave nothing in the temporary directory.
    QFile::remove(arquivo);
}

}  // namespace
