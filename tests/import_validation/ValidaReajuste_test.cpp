// The validation page: the checks of a stored communication as grid rows, the
// writer's rows shown as they are, the date question and the printed list.
#include "import_validation/ValidaReajuste.h"

#include "import_validation/DataValidaReajuste.h"

#include "app/UtilKWS.h"
#include "grid/ExtGrid.h"
#include "platform/db/Query.h"
#include "submission/GravaReajuste.h"
#include "tests/import_validation/SaidaRelatorio.h"
#include "tests/import_validation/ValidaReajusteDados.h"

#include <QLabel>
#include <QToolButton>

using namespace valida_teste;

namespace {

const QString kSemErros = QStringLiteral("Comunicado sem erros de preenchimento");
const QString kVazio = QStringLiteral("Comunicado não preenchido ou já transmitido");
const QString kSemContrato = QStringLiteral("Erro: Nº Contrato ou Apólice não informado");

class ValidaReajuste : public ValidaReajusteDados {
protected:
    // The validation command as the user meets it: the date window asks, the
    // user picks the date and the sequence and clicks "Confirmar", the page
    // shows the result.
    void Valida(const QString& data = QStringLiteral("31 de janeiro de 2004"), const QString& sequencia = "1")
    {
        ValidacaoPeloMenu = true;
        QuandoAbrir<TfrmDataValidaReajuste>(
            [data, sequencia](TfrmDataValidaReajuste& j) { EscolheComunicado(j, data, sequencia); });
        ASSERT_TRUE(f.PreparaValidacao(nullptr));
        f.ValidaComunicado();
    }
    // A communication the date window does not offer (another layout, a
    // sequence that does not exist), kept by the page as it would keep it.
    void ValidaSemJanela(int sequencia, TDateTime data = 0)
    {
        ValidacaoPeloMenu = true;
        f.SetData(data == 0 ? Data(2004, 1, 31) : data);
        f.SetSequencia(sequencia);
        f.ValidaComunicado();
    }
    // Each data row as its columns 1 to 4 joined by "|".
    QStringList Linhas() const
    {
        QStringList r;
        for (int l = 1; l < f.stgValida->RowCount(); ++l)
            r << QStringList{f.stgValida->Cells(1, l), f.stgValida->Cells(2, l), f.stgValida->Cells(3, l),
                             f.stgValida->Cells(4, l)}
                     .join('|');
        return r;
    }
    QStringList Mensagens() const
    {
        QStringList r;
        for (int l = 1; l < f.stgValida->RowCount(); ++l)
            r << f.stgValida->Cells(4, l);
        return r;
    }
    bool BotaoImprime() const { return !f.sbtImprime->isHidden(); }

    TfraValidaReajuste f;
};

TEST_F(ValidaReajuste, ContractsThatPassGetOneRowEachAndNoPrintButton)
{
    GravaReajuste({});
    GravaReajuste({{"SEQ_PLANO", 2}, {"SEQ_REAJUSTE", 2}, {"NR_CONTRATO", "CT-200"}, {"CD_PLANO_OPER", "P-7"}});
    Valida();
    EXPECT_EQ(Linhas(), (QStringList{kRegistrado + "|Plano Registrado|CT-100|" + kSemErros,
                                     "999999999|Plano Livre|CT-200|" + kSemErros}))
        << Texto(Linhas());
    EXPECT_FALSE(BotaoImprime());
    EXPECT_EQ(f.Titulo(), "Validação de Dados de Reajuste");
    EXPECT_EQ(f.stgValida->Cells(1, 0), "Nº Registro do Plano");
    EXPECT_EQ(f.stgValida->Cells(4, 0), "Descrição");
    EXPECT_EQ(f.LblData->text(), "Data do Comunicado de: 31/01/2004");
    EXPECT_EQ(f.LblComunicado->text(), "Comunicado Nº 1");
    EXPECT_FALSE(f.pnlComunicado->isHidden());
    EXPECT_FALSE(f.stgValida->isHidden());
    EXPECT_TRUE(f.pnlAguarda->isHidden());
}

// The duplicate-contract warnings come from the rows the page has read: the
// grid holds the rows the database's duplicate query gives, each plan's where
// the plan first appears, among the same rows in the same order.
TEST_F(ValidaReajuste, DuplicateContractsFromTheRowsReadAreTheQuerysInTheSamePlaces)
{
    struct Linha {
        int plano;
        const char* contrato;
        QVariant patrocinio;
    } linhas[] = {
        {1, "CT-20", 2}, {2, "CT-10", 3}, {1, "CT-10", 2}, {1, "CT-20", 2}, {2, "CT-10", 3}, {1, "CT-10", 3},
        {1, "CT-10", 2}, {2, "CT-30", QVariant()}, {2, "CT-30", QVariant()}, {1, "ct-10", 2}, {2, "CT-40", 2},
    };
    int seq = 0;
    for (const Linha& l : linhas)
        GravaReajuste({{"SEQ_PLANO", l.plano}, {"SEQ_REAJUSTE", ++seq}, {"NR_CONTRATO", l.contrato},
                       {"IN_PATR", l.patrocinio}, {"CD_PLANO_OPER", l.plano == 2 ? "P-7" : "999999999"}});
    Valida();

    // The same walk over the same rows, with the duplicate query of each plan.
    TExtStringGrid referencia;
    referencia.SetColCount(5);
    referencia.SetRowCount(2);
    referencia.SetFixedRows(1);
    const TDateTime data = Data(2004, 1, 31);
    dm_->AbreReajustesComunicado(kOper, data, 1);
    TQuery& r = *dm_->qryReajContr;
    int planoAnterior = 0;
    for (r.First(); !r.Eof(); r.Next()) {
        const QString nome = r.FieldByName("NM_PLANO").AsString();
        const QString contrato = r.FieldByName("NR_CONTRATO").AsString();
        const int plano = r.FieldByName("SEQ_PLANO").AsInteger();
        if (plano != planoAnterior) {
            UtilKWS::VerificaContratosDuplicados(referencia, kOper, data, 1, plano, r);
            planoAnterior = plano;
        }
        UtilKWS::IncluiMensagemGrade(referencia, kSemErros, true, nome, contrato, &r);
    }
    QStringList esperadas;
    for (int l = 1; l < referencia.RowCount(); ++l)
        esperadas << QStringList{referencia.Cells(1, l), referencia.Cells(2, l), referencia.Cells(3, l),
                                 referencia.Cells(4, l)}
                         .join('|');
    EXPECT_EQ(esperadas.filter("AVISO").size(), 4) << Texto(esperadas);
    EXPECT_EQ(Linhas(), esperadas) << Texto(Linhas());
}

TEST_F(ValidaReajuste, NothingToValidateSaysSoInRowOne)
{
    struct Caso {
        const char* nome;
        int sequencia;
        TDateTime data;
        QString naLista;  // the date as the window offers it; empty when it does not
    } casos[] = {
        {"transmitted", 2, Data(2004, 1, 31), "31 de janeiro de 2004"},
        {"no such sequence", 9, Data(2004, 1, 31), ""},
        {"untransmitted without rows", 1, Data(2005, 6, 30), "30 de junho de 2005"},
        {"older layout", 1, Data(2003, 1, 1), ""},
    };
    GravaReajuste({{"SEQ_COMUNICADO", 2}});
    GravaReajuste({{"DT_INIC_VIGN", "2003-01-01"}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.naLista.isEmpty())
            ValidaSemJanela(c.sequencia, c.data);
        else
            Valida(c.naLista, QString::number(c.sequencia));
        EXPECT_EQ(Linhas(), QStringList{"|||" + kVazio}) << Texto(Linhas());
        EXPECT_FALSE(BotaoImprime());
    }
}

TEST_F(ValidaReajuste, RowErrorsAreListedAndThePrintButtonShows)
{
    Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = '  ', NR_REG_PLANO = '123456789' WHERE SEQ_PLANO = 1");
    GravaReajuste({{"NR_CONTRATO", " "}});
    GravaReajuste({{"SEQ_PLANO", 2}, {"SEQ_REAJUSTE", 2}, {"NR_CONTRATO", "CT-200"}, {"CD_PLANO_OPER", "P-7"}});
    Valida();
    const QStringList m = Mensagens();
    ASSERT_GE(m.size(), 5);
    EXPECT_EQ(m.mid(0, 3), (QStringList{"Erro: \"Nome do plano\" não informado",
                                        "Erro: Número de registro do plano inválido", kSemContrato}));
    // The record validator's own rows for the same contract follow; the
    // second contract still passes.
    EXPECT_EQ(Linhas().last(), "999999999|Plano Livre|CT-200|" + kSemErros);
    EXPECT_EQ(m.count(kSemErros), 1);
    EXPECT_TRUE(BotaoImprime());
}

TEST_F(ValidaReajuste, BlankContractIsReportedOnlyWhenItDiffersFromThePreviousOne)
{
    struct Caso {
        const char* nome;
        QStringList contratos;
        int avisos;
    } casos[] = {
        {"both empty", {"", ""}, 0},
        {"both equally blank after a blank first", {"  ", "  "}, 1},
        {"blank then empty", {"  ", ""}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("DELETE FROM TB_REAJUSTE");
        for (int i = 0; i < c.contratos.size(); ++i)
            GravaReajuste({{"SEQ_REAJUSTE", i + 1}, {"NR_CONTRATO", c.contratos[i]}});
        Valida();
        EXPECT_EQ(Mensagens().count(kSemContrato), c.avisos);
    }
}

TEST_F(ValidaReajuste, OperatorErrorKeepsItsRowButOnlyContractErrorsArePrinted)
{
    struct Caso {
        const char* nome;
        const char* sql;
        QString mensagem;
    } casos[] = {
        {"registration", "UPDATE TB_OPERADORA SET NR_REGS_OPER = '000018', NM_RAZAO_SOCIAL = ''",
         "Erro: Número de Registro da operadora na XOG inválido"},
        {"name", "UPDATE TB_OPERADORA SET NM_RAZAO_SOCIAL = '   ', CD_CNPJ_OPER = '1'",
         "Erro: Razão social da operadora não informada"},
        {"CNPJ", "UPDATE TB_OPERADORA SET CD_CNPJ_OPER = '11222333000182'", "Erro: Nº de CNPJ inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("DELETE FROM TB_OPERADORA WHERE NR_REGS_OPER <> ?", {kOper});
        Executa(c.sql);
        dm_->tblOper->Close();
        dm_->tblOper->Open();
        ValidaSemJanela(9);
        // Only the first failing check, and the empty communication on a row of its own.
        EXPECT_EQ(Mensagens(), (QStringList{c.mensagem, kVazio}));
        // The report lists failed contracts: an operator row alone prints nothing.
        EXPECT_FALSE(BotaoImprime());
        Executa("DELETE FROM TB_OPERADORA");
        Executa("INSERT INTO TB_OPERADORA VALUES (?, 'Operadora Teste', '11222333000181', NULL)", {kOper});
        if (std::string(c.nome) == "registration")
            continue;  // the communication belongs to the operator's own code
        Executa(c.sql);
        dm_->tblOper->Close();
        dm_->tblOper->Open();
        // Beside a contract that passes, still nothing to print.
        GravaReajuste({});
        Valida();
        EXPECT_EQ(Mensagens().first(), c.mensagem);
        EXPECT_EQ(Mensagens().last(), kSemErros);
        EXPECT_FALSE(BotaoImprime());
        // A contract that fails shows the button.
        GravaReajuste({{"SEQ_REAJUSTE", 2}, {"NR_CONTRATO", "CT-300"}, {"IN_PATR", 7}});
        Valida();
        EXPECT_TRUE(BotaoImprime());
        Executa("DELETE FROM TB_REAJUSTE");
        Executa("DELETE FROM TB_OPERADORA");
        Executa("INSERT INTO TB_OPERADORA VALUES (?, 'Operadora Teste', '11222333000181', NULL)", {kOper});
    }
}

TEST_F(ValidaReajuste, EachRunStartsFromAnEmptiedGrid)
{
    GravaReajuste({});
    GravaReajuste({{"SEQ_REAJUSTE", 2}, {"NR_CONTRATO", "CT-101"}});
    GravaReajuste({{"SEQ_REAJUSTE", 3}, {"NR_CONTRATO", "CT-102"}});
    Valida();
    EXPECT_EQ(Linhas().size(), 3);
    Valida("31 de janeiro de 2004", "2");
    EXPECT_EQ(Linhas(), QStringList{"|||" + kVazio});
    // Rows that grow back are empty, not the earlier run's.
    f.stgValida->SetRowCount(4);
    EXPECT_EQ(f.stgValida->Cells(3, 3), "");
}

TEST_F(ValidaReajuste, WritersRowsAreShownAsTheyAreWithItsCommunication)
{
    f.stgValida->SetRowCount(3);
    f.stgValida->SetCells(4, 1, "Erro: do gravador");
    f.stgValida->SetCells(4, 2, "Erro: outro");
    ErrosGravacaoNaGrade = true;
    DataGravacao = Data(2005, 6, 30);
    SequenciaGravacao = 7;
    ValidacaoPeloMenu = false;
    f.ValidaComunicado();
    EXPECT_EQ(Mensagens(), (QStringList{"Erro: do gravador", "Erro: outro"}));
    EXPECT_EQ(f.LblData->text(), "Data do Comunicado de: 30/06/2005");
    EXPECT_EQ(f.LblComunicado->text(), "Comunicado Nº 7");
    EXPECT_TRUE(BotaoImprime());
}

// A page left keeps no rows, since it is shown again only by a new run; the
// writer's errors, put in the grid before the main window leaves the page to
// show them, stay until they are shown.
TEST_F(ValidaReajuste, LeavingThePageDropsItsRowsButNotTheWritersErrorsAboutToBeShown)
{
    GravaReajuste({});
    GravaReajuste({{"SEQ_REAJUSTE", 2}, {"NR_CONTRATO", "CT-101"}});
    Valida();
    ASSERT_EQ(Linhas().size(), 2);
    f.Grava();
    EXPECT_EQ(f.stgValida->RowCount(), 2);
    EXPECT_EQ(Linhas(), QStringList{"|||"});

    f.stgValida->SetRowCount(3);
    f.stgValida->SetCells(4, 1, "Erro: do gravador");
    f.stgValida->SetCells(4, 2, "Erro: outro");
    ErrosGravacaoNaGrade = true;
    ValidacaoPeloMenu = false;
    f.Grava();
    f.ValidaComunicado();
    EXPECT_EQ(Mensagens(), (QStringList{"Erro: do gravador", "Erro: outro"}));
}

TEST_F(ValidaReajuste, DateQuestionOnlyForTheCommandAndCancelChangesNothing)
{
    int perguntas = 0;
    bool responde = false;
    f.PerguntaComunicado = [&](QWidget*, TDateTime& data, int& sequencia) {
        ++perguntas;
        data = Data(2005, 6, 30);
        sequencia = 3;
        return responde;
    };
    f.SetData(Data(2004, 1, 31));
    f.SetSequencia(1);
    ValidacaoPeloMenu = false;
    EXPECT_TRUE(f.PreparaValidacao(nullptr));
    EXPECT_EQ(perguntas, 0);

    ValidacaoPeloMenu = true;
    EXPECT_FALSE(f.PreparaValidacao(nullptr));
    EXPECT_EQ(f.Data(), Data(2004, 1, 31));
    EXPECT_EQ(f.Sequencia(), 1);

    responde = true;
    EXPECT_TRUE(f.PreparaValidacao(nullptr));
    EXPECT_EQ(f.Data(), Data(2005, 6, 30));
    EXPECT_EQ(f.Sequencia(), 3);
}

TEST_F(ValidaReajuste, DatabaseFailureLeavesTheResultReadable)
{
    GravaReajuste({});
    Executa("DROP TABLE TB_PLANO_REAJUSTE");
    ValidacaoPeloMenu = true;
    f.SetData(Data(2004, 1, 31));
    f.SetSequencia(1);
    EXPECT_ANY_THROW(f.ValidaComunicado());
    EXPECT_FALSE(f.stgValida->isHidden());
    EXPECT_TRUE(f.pnlAguarda->isHidden());
}

TEST_F(ValidaReajuste, PrintButtonPreviewsTheGridWithTheCommunication)
{
    Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = '' WHERE SEQ_PLANO = 2");
    GravaReajuste({});
    GravaReajuste({{"SEQ_PLANO", 2}, {"SEQ_REAJUSTE", 2}, {"NR_CONTRATO", "CT-200"}, {"CD_PLANO_OPER", "P-7"}});
    Valida();
    ASSERT_TRUE(BotaoImprime());
    SaidaRelatorio saida;
    f.sbtImprime->click();
    ASSERT_EQ(saida.previas, 1);
    ASSERT_EQ(saida.paginas.size(), 1u);
    const TReportPage& p = saida.paginas[0];
    EXPECT_EQ(p.Texts("QRLabel2"), QStringList{"Relatório de Validação"});
    EXPECT_EQ(p.Texts("QRLabel10"), QStringList{"31/01/2004"});
    EXPECT_EQ(p.Texts("QRLabel11"), QStringList{"1"});
    EXPECT_EQ(p.Texts("qrlOperadora"), QStringList{kOper + "  Operadora Teste"});
    EXPECT_EQ(p.Texts("qrlDescricao"), Mensagens());
    EXPECT_EQ(p.Texts("qrlContrato").first(), "CT-100");
}

}  // namespace
