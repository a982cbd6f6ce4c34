// The rules of a contract row without a window: the row check, the end of a
// cell edit, the percentage checks and the moderating-factor button.
#include "entry/RegrasContrato.h"

#include <gtest/gtest.h>
#include <map>

using namespace RegrasContrato;

namespace {

// Index 0 and 1 are the motives under which a zero percentage is refused. "Sem Reajuste" demands
// zero and a linear "S", and "Outra" sends the user to the justification.
const std::array<QString, 4> kMotivos = {QStringLiteral("Variação de Custos assistenciais"),
                                         QStringLiteral("Variação no Índice de Utilização"),
                                         QStringLiteral("Sem Reajuste"), QStringLiteral("Outra")};

// Messages are built from these header texts. The blank-contract message turns the header's \r
// into a space, which gives "Contrato  ou" with two spaces. The modality message keeps its \r line
// breaks.
TLinha Cabecalho()
{
    TLinha c;
    c[colContrato] = QStringLiteral("Nº do Contrato \rou Apólice");
    c[colModalidade] = QStringLiteral("Modalidade\rde\rContratação");
    c[colInicioAplicacao] = QStringLiteral("Mês/Ano\rInício\rPeríodo de\rAplicação");
    c[colFimAnalise] = QStringLiteral("Mês/Ano\rFinal\rPeríodo de\rAnálise");
    c[colMotivo] = QStringLiteral("Característica\r do Reajuste");
    c[colLinear] = QStringLiteral("Reajuste é \rLinear ?");
    return c;
}

// A row that passes every check under a plan with a registration number.
TLinha Valida(const std::map<int, QString>& mudancas = {})
{
    // The application period 06/2005 to 05/2006 is exactly 12 months. The analysis period 01/2004
    // to 12/2004 ends before the application starts. "1.234" uses a thousands dot, and "sp" and
    // "e" are lower case. The plan code is "999999999" because the plan registration given by
    // Contexto is a real number.
    TLinha l;
    const std::map<int, QString> base = {
        {colJustificativa, "Justificativa"}, {colContrato, "C-100"},          {colModalidade, "1"},
        {colInicioAplicacao, "06/2005"},     {colFimAplicacao, "05/2006"},    {colInicioAnalise, "01/2004"},
        {colFimAnalise, "12/2004"},          {colPercentual, "10,00"},        {colBeneficiarios, "1.234"},
        {colUF, "sp"},                       {colDispersao, "e"},             {colMotivo, kMotivos[0]},
        {colLinear, "S"},                    {colFranquia, "N"},              {colPercentualFranquia, "0"},
        {colCodigoPlano, "999999999"}};
    // The base cells are written first and the changes after, so a change replaces its base cell.
    for (const auto& [c, v] : base)
        l[size_t(c)] = v;
    for (const auto& [c, v] : mudancas)
        l[size_t(c)] = v;
    return l;
}

TContextoLinha Contexto()
{
    TContextoLinha ctx;
    ctx.nomesMotivo = kMotivos;
    ctx.registroPlano = QStringLiteral("123456789");
    // 11.0 is the value column 16 goes back to when the row check refuses it. proximoSeq always
    // hands out 4, and temItens says items exist, so the item rule passes by default.
    ctx.valorColuna16 = 11.0;
    ctx.proximoSeq = [] { return 4; };
    ctx.temItens = [](int) { return true; };
    return ctx;
}

// Records every box and answers the questions.
struct Caixas {
    std::vector<TAviso> mostradas;
    bool resposta = true;
    TMostra Mostra()
    {
        // The lambda keeps a pointer to this Caixas, so the Caixas must outlive every TMostra it
        // returns. It records each box shown and answers each one with resposta.
        return [this](const TAviso& a) {
            mostradas.push_back(a);
            return resposta;
        };
    }
};

}  // namespace

TEST(RegrasContrato, RowCheckStopsAtTheFirstProblemWithItsMessageAndFocus)
{
    struct Caso {
        std::map<int, QString> mudancas;
        QString mensagem;  // empty: accepted
        TFoco foco;
        int coluna;
    };
    const QString blank = "Campo: Nº do Contrato  ou Apólice:\rnão foi preenchido!";
    // The second case has both a blank contract and a bad modality "9", and only the blank is
    // reported. A modality given by name ("Sem patrocinador") passes. Some focus columns are plain
    // numbers that differ from the cell changed: a bad final analysis month focuses 8, while the
    // analysis order and length checks focus 7. "06/2006" makes 13 months of application and
    // "12/2003" makes 13 months of analysis, and both are refused. A franchise percentage equal to
    // the plain one (10,00) is refused.
    const std::vector<Caso> casos = {
        {{}, "", TFoco::Nenhum, -1},
        {{{colContrato, ""}, {colModalidade, "9"}}, blank, TFoco::Coluna, colContrato},
        {{{colModalidade, "3"}}, "Modalidade\rde\rContratação:\rCódigo inválido!", TFoco::Coluna, colModalidade},
        {{{colModalidade, "Sem patrocinador"}}, "", TFoco::Nenhum, -1},
        {{{colInicioAplicacao, "13/2005"}}, "Mês/Ano\rInício\rPeríodo de\rAplicação:\rinválido!", TFoco::Coluna, 5},
        {{{colFimAnalise, "00/2005"}}, "Mês/Ano\rFinal\rPeríodo de\rAnálise:\rinválido!", TFoco::Coluna, 8},
        {{{colPercentual, "0,00"}},
         "Quando a Característica do Reajuste é igual a ´\r\"Variação de Custos Assistenciais\" ou \"Variação\rno "
         "Índice de Utilização\" o Percentual de Reajuste\rnão pode ser igual a zero.",
         TFoco::Coluna, colPercentual},
        {{{colMotivo, "Sem Reajuste"}},
         "Característica\r do Reajuste: Sem Reajuste\rPercentual de reajuste deve ser zero!", TFoco::Coluna, 9},
        {{{colMotivo, "Sem Reajuste"}, {colPercentual, "0"}, {colLinear, "N"}},
         "Reajuste é \rLinear ?: \rNão pode ser igual a \"N\", quando a característica do reajuste for \"Sem "
         "Reajuste\"",
         TFoco::Coluna, colLinear},
        {{{colCodigoPlano, "123"}},
         "\"Código do Plano na Operadora\": Número inválido. Se o número\rdo registro do plano for diferente de "
         "\"999999999\",  o código\rdo plano na operadora será  automaticamente  preenchido com \r\"999999999\".",
         TFoco::Coluna, colCodigoPlano},
        {{{colInicioAplicacao, "04/2001"}, {colFimAplicacao, "04/2001"}, {colInicioAnalise, "01/2000"},
          {colFimAnalise, "12/2000"}},
         "Mês/ano de inicio de aplicação não pode ser anterior a \"05/2001\".", TFoco::Coluna, 5},
        {{{colContrato, "ABC"}}, "Número do contrato deve conter pelo menos 1 algarismo numérico", TFoco::Coluna, 3},
        {{{colFimAplicacao, "05/2005"}}, "Mês/Ano Final da aplicação anterior ao mês/ano de início", TFoco::Coluna,
         5},
        {{{colFimAnalise, "12/2003"}}, "Mês/Ano Final de análise anterior ao mês/ano de início ", TFoco::Coluna, 7},
        {{{colInicioAnalise, "01/2005"}, {colFimAnalise, "06/2005"}},
         "O mês/ano final do período de análise deve ser anterior ao\rmês/ano do início de aplicação do reajuste",
         TFoco::Coluna, 7},
        {{{colFimAplicacao, "06/2006"}}, "Período de aplicação não pode ser maior que 12 meses", TFoco::Coluna, 5},
        {{{colInicioAnalise, "12/2003"}}, "Período de análise não pode ser maior que 12 meses", TFoco::Coluna, 7},
        {{{colBeneficiarios, "-5"}}, "Número de beneficiários não pode ser menor que zero.", TFoco::Coluna, 10},
        {{{colJustificativa, "  "}}, "Informe a Justificativa Técnica", TFoco::Memo, -1},
        {{{colFranquia, "S"}, {colPercentualFranquia, "10,00"}},
         "Percentual de Reajuste acrescido de\rCo-participação/Franquia  não  pode\rser menor ou igual ao percentual "
         "de\rde reajuste",
         TFoco::Coluna, colPercentualFranquia},
        // A number that does not convert is the editors' business: the row passes.
        {{{colPercentual, "abc"}}, "", TFoco::Nenhum, -1},
    };
    // Whatever the cause, a refusal is an error dialog with no question.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem.toStdString());
        const TResposta r = ValidaLinha(Cabecalho(), Valida(caso.mudancas), Contexto());
        EXPECT_EQ(r.aceita, caso.mensagem.isEmpty());
        EXPECT_EQ(r.aviso.has_value(), !caso.mensagem.isEmpty());
        if (r.aviso) {
            EXPECT_EQ(r.aviso->texto, caso.mensagem);
            EXPECT_EQ(r.aviso->caixa, TAviso::Caixa::Dialogo);
            EXPECT_EQ(r.aviso->tipo, mtError);
            EXPECT_FALSE(r.aviso->pergunta);
        }
        EXPECT_EQ(r.foco, caso.foco);
        EXPECT_EQ(r.coluna, caso.coluna);
    }
}

TEST(RegrasContrato, RowCheckFillsTheSequenceRestoresColumn16AndAsksForItemsLast)
{
    TContextoLinha ctx = Contexto();
    // The sequence is given once every cell is filled, also to a row refused later.
    TResposta r = ValidaLinha(Cabecalho(), Valida({{colContrato, "ABC"}}), ctx);
    ASSERT_EQ(r.celulas.size(), 1u);
    EXPECT_EQ(r.celulas[0], std::make_pair(int(colSeqReajuste), QStringLiteral("4")));
    r = ValidaLinha(Cabecalho(), Valida({{colContrato, ""}}), ctx);
    EXPECT_TRUE(r.celulas.empty());

    // Column 16 not above column 9: its value from before the edit comes back,
    // with the message-in-progress flag on while the box is shown.
    const TLinha franquia = Valida({{colFranquia, "S"}, {colPercentualFranquia, "10,00"}, {colSeqReajuste, "2"}});
    r = ValidaLinha(Cabecalho(), franquia, ctx);
    EXPECT_TRUE(r.aviso->emAndamento);
    EXPECT_TRUE(r.habilitaFator);
    EXPECT_EQ(r.celulas, (std::vector<std::pair<int, QString>>{{colPercentualFranquia, "11,00"}}));
    ctx.linhaAtual = false;  // another row than the current one keeps its cell
    EXPECT_TRUE(ValidaLinha(Cabecalho(), franquia, ctx).celulas.empty());

    // The items are looked up only for "S", only with the rule on, and last.
    int perguntas = 0;
    // The sequence the items are asked for comes from the row's own colSeqReajuste, "2".
    ctx.temItens = [&](int seq) {
        ++perguntas;
        EXPECT_EQ(seq, 2);
        return false;
    };
    const TLinha comItens = Valida({{colFranquia, "S"}, {colPercentualFranquia, "15,00"}, {colSeqReajuste, "2"}});
    // 15,00 is above 10,00, so the row reaches the item rule. No items means a warning, a refusal
    // and no focus.
    r = ValidaLinha(Cabecalho(), comItens, ctx);
    EXPECT_FALSE(r.aceita);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(r.aviso->tipo, mtWarning);
    EXPECT_EQ(r.foco, TFoco::Nenhum);
    EXPECT_TRUE(r.aviso->texto.startsWith("É obrigatório o preenchimento da tabela de Fator Moderador\r"));
    ctx.regraTabelaItens = false;
    EXPECT_TRUE(ValidaLinha(Cabecalho(), comItens, ctx).aceita);
    ValidaLinha(Cabecalho(), Valida({{colContrato, "ABC"}, {colFranquia, "S"}}), Contexto());
    EXPECT_EQ(perguntas, 1);

    // A plan without registration wants a code of its own.
    ctx = Contexto();
    ctx.registroPlano = "999999999";
    r = ValidaLinha(Cabecalho(), Valida(), ctx);
    EXPECT_TRUE(r.aviso->texto.startsWith("\"Código no plano da operadora\": Numero Inválido."));
    EXPECT_EQ(r.coluna, colCodigoPlano);
    EXPECT_TRUE(ValidaLinha(Cabecalho(), Valida({{colCodigoPlano, "A1"}}), ctx).aceita);
}

TEST(RegrasContrato, PercentagesAreRangedAndLargeOnesAsked)
{
    struct Caso {
        const char* texto;
        bool copart;
        const char* mensagem;  // nullptr: passes silently
        int flags;
        bool pergunta;
    };
    // Reajuste percentages run from -100 to 1000, and copart ones up to 2000. 150 and -60 pass the
    // range but are asked, while 100 and -50 pass silently. "1.500" reads the dot as thousands,
    // 1500, and is asked. An empty text passes.
    const Caso casos[] = {
        {"100", false, nullptr, 0, false},
        {"-50", false, nullptr, 0, false},
        {"", false, nullptr, 0, false},
        {"150", false, "Confirma Percentual digitado?.", 0x134, true},
        {"-60", false, "Confirma Percentual digitado?.", 0x34, true},
        {"-101", false, "Percentual de Reajuste não pode ser inferior a -100%.", 0x30, false},
        {"1001", false, "O Percentual de Reajuste não pode ser superior a 1000%.", 0x30, false},
        {"1.500", true, "Confirma Percentual digitado?.", 0x134, true},
        {"2001", true, "O Percentual de Reajuste não pode ser superior a 2000%.", 0x30, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString t = QString::fromUtf8(c.texto);
        std::optional<TAviso> a = c.copart ? ValidaPercentualCopart(t) : ValidaPercentualReajuste(t);
        // Only a percentage inside its range reaches the confirmation.
        if (!a)
            a = ConfirmaPercentual(t);
        ASSERT_EQ(a.has_value(), c.mensagem != nullptr);
        if (!a)
            continue;
        EXPECT_EQ(a->texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(a->caixa, TAviso::Caixa::MessageBox);
        EXPECT_EQ(a->flags, c.flags);
        EXPECT_EQ(a->pergunta, c.pergunta);
        // A question's title ends in a space that a refusal's title lacks.
        EXPECT_EQ(a->titulo, c.pergunta ? "Percentual de Reajuste " : "Percentual de Reajuste");
        Caixas caixas;
        // Passa is true only for a question answered yes. A refusal fails whatever the answer.
        EXPECT_EQ(Passa(a, caixas.Mostra()), c.pergunta);
        caixas.resposta = false;
        EXPECT_FALSE(Passa(a, caixas.Mostra()));
    }
    // A text that does not convert is refused in a dialog, not in a message box.
    const std::optional<TAviso> invalido = ValidaPercentualReajuste("1,2,3");
    ASSERT_TRUE(invalido);
    EXPECT_EQ(invalido->texto, "Valor inválido");
    EXPECT_EQ(invalido->caixa, TAviso::Caixa::Dialogo);
}

TEST(RegrasContrato, EndOfACellEdit)
{
    struct Caso {
        int coluna;
        QString valor;
        QString guardado;  // the value afterwards
        bool valida;
        QString mensagem;  // the box shown, if any
        QString titulo;
    };
    // A modality given as "1", "C" or "S" is stored by its name. "3" is kept and refused without
    // any box. Percentages get two decimals, and an empty one becomes "0,00". Beneficiaries get
    // thousands dots, and 2147483647 is refused. A UF is stored in upper case once ufExiste
    // accepts it. "Outra" shows a box yet stays valid.
    const std::vector<Caso> casos = {
        {colModalidade, "1", "Com patrocinador", true, "", ""},
        {colModalidade, "C", "Com patrocinador", true, "", ""},
        {colModalidade, "S", "Sem patrocinador", true, "", ""},
        {colModalidade, "3", "3", false, "", ""},
        {colPercentual, "", "0,00", true, "", ""},
        {colPercentual, "7,5", "7,50", true, "", ""},
        {colBeneficiarios, "1234567", "1.234.567", true, "", ""},
        {colBeneficiarios, "2147483647", "2147483647", false, "Número de beneficiários inválido", "Nº Beneficiários"},
        {colUF, "rj", "RJ", true, "", ""},
        {colUF, "XX", "XX", false, "UF do contrato inválida ou não informada.", "UF do Contrato"},
        {colMotivo, "Outra", "Outra", true, "Especificar a característica do reajuste\rno campo Jusficativa Técnica",
         "Característica do Reajuste "},
        {colPercentualFranquia, "15", "15,00", true, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        Caixas caixas;
        TContextoCelula ctx;
        ctx.mostra = caixas.Mostra();
        // Only "RJ" exists, in any letter case.
        ctx.ufExiste = [](const QString& uf) { return uf.toUpper() == "RJ"; };
        const TRespostaCelula r = ValidaCelula(c.coluna, c.valor, Valida(), ctx);
        EXPECT_EQ(r.valor, c.guardado);
        EXPECT_EQ(r.valida, c.valida);
        ASSERT_EQ(caixas.mostradas.size(), c.mensagem.isEmpty() ? 0u : 1u);
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(caixas.mostradas[0].texto, c.mensagem);
            EXPECT_EQ(caixas.mostradas[0].titulo, c.titulo);
            EXPECT_EQ(caixas.mostradas[0].flags, 0x30);
        }
    }
    // "Outra" sends the user to the justification, trimmed.
    Caixas caixas;
    TContextoCelula ctx;
    ctx.mostra = caixas.Mostra();
    TRespostaCelula r = ValidaCelula(colMotivo, "Outra", Valida(), ctx);
    EXPECT_TRUE(r.focaMemo);
    EXPECT_TRUE(r.aparaMemo);

    // Column 16 not above column 9 is refused, unless a message is under way.
    const TLinha franquia = Valida({{colFranquia, "S"}});
    r = ValidaCelula(colPercentualFranquia, "5", franquia, ctx);
    EXPECT_FALSE(r.valida);
    EXPECT_TRUE(caixas.mostradas.back().texto.startsWith("Percentual de Reajuste acrescido de"));
    ctx.mensagemEmAndamento = true;
    EXPECT_TRUE(ValidaCelula(colPercentualFranquia, "5", franquia, ctx).valida);
    // Without a franchise change column 16 is passed with Tab.
    ctx.mensagemEmAndamento = false;
    // A row without a franchise change has nothing to enter in column 16, so the edit moves on by
    // Tab.
    EXPECT_TRUE(ValidaCelula(colPercentualFranquia, "0", Valida(), ctx).enviaTab);
    // An empty column 16 becomes "0,00" whatever column ends its edit.
    r = ValidaCelula(colContrato, "C-1", Valida({{colPercentualFranquia, ""}}), ctx);
    EXPECT_EQ(r.celulas, (std::vector<std::pair<int, QString>>{{colPercentualFranquia, "0,00"}}));
}

TEST(RegrasContrato, NoFranchiseOnARowWithItemsAsksBeforeDeletingThem)
{
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        Caixas caixas;
        caixas.resposta = sim;
        std::vector<int> excluidos;
        std::vector<std::pair<int, QString>> antesDaPergunta;
        double valor16 = -1;
        TContextoCelula ctx;
        ctx.mostra = caixas.Mostra();
        // The Valida row has no sequence, so ValidaCelula must fill it from proximoSeq (7) before
        // asking. Only seq 7 has items.
        ctx.proximoSeq = [] { return 7; };
        ctx.temItens = [](int seq) { return seq == 7; };
        const TLinha linha = Valida({{colFranquia, "S"}, {colPercentualFranquia, "15,00"}});
        // The hook applies the cells it was given to the row and runs the real ZeraFatorModerador.
        // It records the deleted seqs and the value left for column 16.
        ctx.zeraFatorModerador = [&](const std::vector<std::pair<int, QString>>& celulas) {
            antesDaPergunta = celulas;
            TLinha atual = linha;
            for (const auto& [c, t] : celulas)
                atual[size_t(c)] = t;
            std::vector<std::pair<int, QString>> mudadas;
            return ZeraFatorModerador(atual, valor16, caixas.Mostra(), ctx.proximoSeq,
                                      [&](int seq) { excluidos.push_back(seq); }, mudadas);
        };
        const TRespostaCelula r = ValidaCelula(colFranquia, "N", linha, ctx);
        // The sequence is the row's before the question is asked.
        EXPECT_EQ(antesDaPergunta, (std::vector<std::pair<int, QString>>{{colSeqReajuste, "7"}}));
        ASSERT_EQ(caixas.mostradas.size(), 1u);
        EXPECT_EQ(caixas.mostradas[0].texto, PerguntaZeraFator().texto);
        EXPECT_EQ(caixas.mostradas[0].tipo, mtConfirmation);
        EXPECT_TRUE(caixas.mostradas[0].pergunta);
        EXPECT_EQ(r.valida, sim);
        EXPECT_EQ(excluidos, sim ? std::vector<int>{7} : std::vector<int>{});
        // On yes, the items of seq 7 are deleted and column 16 drops to 0. On no, nothing is
        // deleted and column 16 keeps 15.
        EXPECT_EQ(valor16, sim ? 0.0 : 15.0);
    }
    // "No" puts the saved value back into column 16.
    Caixas caixas;
    caixas.resposta = false;
    double valor16 = 0;
    std::vector<std::pair<int, QString>> celulas;
    // On no, "1.015,5" is read with its thousands dot as 1015.5 and written back as "1015,50",
    // with no thousands dot. A null proximoSeq suffices because the row is never asked for its
    // sequence here. Any delete call fails the test.
    EXPECT_FALSE(ZeraFatorModerador(Valida({{colPercentualFranquia, "1.015,5"}}), valor16, caixas.Mostra(), nullptr,
                                    [](int) { ADD_FAILURE() << "deleted"; }, celulas));
    EXPECT_EQ(celulas, (std::vector<std::pair<int, QString>>{{colPercentualFranquia, "1015,50"}}));
}

TEST(RegrasContrato, ZeroQuestionButtonStateAndNextSequence)
{
    // The "Zero" question carries no caption of its own (the dialogs give it the application's title).
    const std::optional<TAviso> zero =
        PerguntaZeroFranquia(Valida({{colFranquia, "S"}, {colPercentualFranquia, "0"}, {colPercentual, "0"}}));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->caixa, TAviso::Caixa::MessageBox);
    EXPECT_EQ(zero->titulo, "");
    EXPECT_EQ(zero->flags, MB_YESNO);
    EXPECT_TRUE(zero->pergunta);
    EXPECT_FALSE(PerguntaZeroFranquia(Valida({{colFranquia, "S"}, {colPercentualFranquia, "0"}})));  // 0 below 10
    EXPECT_FALSE(PerguntaZeroFranquia(Valida({{colPercentualFranquia, "0"}, {colPercentual, "0"}})));

    // The button is on only when the franchise is "S" and column 16 is above column 9. Equal
    // values, "N" or an empty franchise turn it off. A column 16 that does not convert leaves no
    // state at all (nullopt).
    struct Botao {
        const char* franquia;
        const char* p16;
        const char* p9;
        std::optional<bool> habilitado;
    } const botoes[] = {{"S", "15", "10", true}, {"S", "10", "10", false}, {"N", "15", "10", false},
                        {"", "15", "10", false}, {"S", "x", "10", std::nullopt}};
    for (const Botao& b : botoes)
        EXPECT_EQ(FatorModeradorHabilitado(
                      Valida({{colFranquia, b.franquia}, {colPercentualFranquia, b.p16}, {colPercentual, b.p9}})),
                  b.habilitado)
            << b.franquia << " " << b.p16;

    // The lowest positive number not in use is taken: an empty list gives 1, {1, 2, 4} fills the
    // gap with 3, and {2, 1, 3} gives 4 whatever the order.
    EXPECT_EQ(ProximoSeqReajuste({}), 1);
    EXPECT_EQ(ProximoSeqReajuste({1, 2, 4}), 3);
    EXPECT_EQ(ProximoSeqReajuste({2, 1, 3}), 4);
}
