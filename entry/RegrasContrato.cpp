/*
 * Holds the rules of the contract page's adjustment rows: the checks of a whole row (ValidaLinha),
 * of one edited cell (ValidaCelula), and of the percentages. No window is opened here. Each check
 * returns a TAviso describing a message, or a TResposta/TRespostaCelula carrying acceptance, focus
 * and cell texts to write back, and the caller applies them. Where a question must be answered
 * before a step goes on, the caller's TMostra shows the TAviso and returns the answer, which Passa
 * turns into pass or stop.
 */
#include "entry/RegrasContrato.h"

#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "entry/ExtStrGdUtil.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <set>

namespace RegrasContrato {

// The texts the modality column shows; TextoModalidade maps the stored codes "1" and "2" to them,
// and Valores in the writer maps them back.
const QString kComPatrocinador = QStringLiteral("Com patrocinador");
const QString kSemPatrocinador = QStringLiteral("Sem patrocinador");
// ValidaLinha's plan-code rule pairs this value in the plan registration and in the plan code:
// exactly one of the two must hold it.
const QString kSemRegistro = QStringLiteral("999999999");

namespace {

// Shared by ValidaLinha and ValidaCelula whenever the percentage with co-participation is not
// greater than the adjustment percentage; "\r" breaks the message's lines.
const QString kFranquiaMenor = QStringLiteral(
    "Percentual de Reajuste acrescido de\rCo-participação/Franquia  não  pode\rser menor ou igual ao percentual "
    "de\rde reajuste");

// "mm/yyyy" of a month-year cell read as the first day of that month.
bool DataMesAno(const QString& celula, TDateTime& data)
{
    // Prefixing "01/" turns a month-year cell into the first day of that month; returns false when
    // the text is not a date.
    return TryStrToDate(QStringLiteral("01/") + Trim(celula), data);
}

// A number of a cell, thousands dots allowed.
bool Numero(const QString& texto, double& valor)
{
    return TryStrToFloat(Trim(Utilitarios::RetiraPontos(texto)), valor);
}

// Empty text passes. Text that does not convert gives a plain dialog. A value above the limit
// gives an exclamation box, and a value equal to the limit passes: with limit 1000, "1000" passes
// and "1000,01" is refused.
std::optional<TAviso> ValidaLimite(const QString& texto, double limite, const QString& mensagem)
{
    const QString t = Trim(Utilitarios::RetiraPontos(texto));
    if (t.isEmpty())
        return std::nullopt;
    double v = 0;
    if (!TryStrToFloat(t, v))
        return TAviso::Dialogo(QStringLiteral("Valor inválido"));
    if (v > limite)
        return TAviso::Box(mensagem, QStringLiteral("Percentual de Reajuste"), MB_ICONEXCLAMATION);
    return std::nullopt;
}

// Takes an r so that cells already filled, such as an assigned sequence, still reach the grid when
// the row is refused; focus goes to the refused column.
TResposta Recusa(const QString& texto, int coluna, TResposta r = {})
{
    r.aceita = false;
    r.aviso = TAviso::Dialogo(texto);
    r.foco = TFoco::Coluna;
    r.coluna = coluna;
    return r;
}

}  // namespace

// A dialog counts as a question when Yes is among its buttons; Passa only lets an answer through
// for questions.
TAviso TAviso::Dialogo(const QString& texto, TMsgDlgType tipo, TMsgDlgButtons botoes)
{
    TAviso a;
    a.caixa = Caixa::Dialogo;
    a.texto = texto;
    a.tipo = tipo;
    a.botoes = botoes;
    a.pergunta = botoes.Contains(mbYes);
    return a;
}

TAviso TAviso::Box(const QString& texto, const QString& titulo, int flags)
{
    TAviso a;
    a.caixa = Caixa::MessageBox;
    a.texto = texto;
    a.titulo = titulo;
    a.flags = flags;
    // Only the low four bits (the button group) decide whether the box asks; icon bits such as
    // MB_ICONEXCLAMATION alone make a plain notice.
    a.pergunta = (flags & 0xF) == MB_YESNO;
    return a;
}

// ---- percentages -------------------------------------------------------------------------

std::optional<TAviso> ConfirmaPercentual(const QString& texto)
{
    // Checked in this order: above 100 asks, below -100 is refused outright, and below -50 asks.
    // So -75 and -100 both ask, -100,01 is refused, and 50 passes silently.
    const QString t = Trim(Utilitarios::RetiraPontos(texto));
    if (t.isEmpty())
        return std::nullopt;
    double v = 0;
    if (!TryStrToFloat(t, v))
        return std::nullopt;  // the range checks speak of texts that do not convert
    const QString pergunta = QStringLiteral("Confirma Percentual digitado?.");
    const QString titulo = QStringLiteral("Percentual de Reajuste ");
    if (v > 100)
        return TAviso::Box(pergunta, titulo, 0x134);
    if (v < -100)
        return TAviso::Box(QStringLiteral("Percentual de Reajuste não pode ser inferior a -100%."),
                           QStringLiteral("Percentual de Reajuste"), MB_ICONEXCLAMATION);
    if (v < -50)
        return TAviso::Box(pergunta, titulo, 0x34);
    return std::nullopt;
}

std::optional<TAviso> ValidaPercentualReajuste(const QString& texto)
{
    return ValidaLimite(texto, 1000, QStringLiteral("O Percentual de Reajuste não pode ser superior a 1000%."));
}

std::optional<TAviso> ValidaPercentualCopart(const QString& texto)
{
    return ValidaLimite(texto, 2000, QStringLiteral("O Percentual de Reajuste não pode ser superior a 2000%."));
}

// No notice passes. A plain notice is shown and always stops, whatever mostra returns. A question
// passes only when mostra returns true, so answering no to ConfirmaPercentual at 150 stops.
bool Passa(const std::optional<TAviso>& aviso, const TMostra& mostra)
{
    if (!aviso)
        return true;
    const bool sim = mostra(*aviso);
    return aviso->pergunta && sim;
}

// Asks only when franchise is "S", column 16 parses as exactly zero, and the adjustment percentage
// parses and is not above zero: "-5,00" asks, "3,00" does not.
std::optional<TAviso> PerguntaZeroFranquia(const TLinha& linha)
{
    if (linha[colFranquia] != QLatin1String("S"))
        return std::nullopt;
    double p16 = 0, p9 = 0;
    if (!Numero(linha[colPercentualFranquia], p16) || p16 != 0)
        return std::nullopt;
    if (!Numero(linha[colPercentual], p9) || p16 < p9)
        return std::nullopt;
    return TAviso::Box(QStringLiteral("Confirma o valor \"Zero\" para o Percentual de Reajuste acrescido de\r"
                                      "Co-participação/Franquia ?"),
                       QString(), MB_YESNO);
}

// Unlike Numero, no dots are removed here, so "1.000" may fail to convert and give no answer. Any
// franchise text other than empty or exactly "N" counts as enabled.
std::optional<bool> FatorModeradorHabilitado(const TLinha& linha)
{
    const QString franquia = Trim(linha[colFranquia]);
    double p16 = 0, p9 = 0;
    if (!TryStrToFloat(Trim(linha[colPercentualFranquia]), p16) || !TryStrToFloat(Trim(linha[colPercentual]), p9))
        return std::nullopt;
    return !franquia.isEmpty() && franquia != QLatin1String("N") && p16 > p9;
}

// The smallest positive number not used: {1, 2, 4} gives 3, an empty list gives 1, and zero,
// negatives and duplicates change nothing.
int ProximoSeqReajuste(const std::vector<int>& usados)
{
    const std::set<int> conjunto(usados.begin(), usados.end());
    int n = 1;
    while (conjunto.count(n))
        ++n;
    return n;
}

QString TextoModalidade(const QString& valor)
{
    if (valor == QLatin1String("1"))
        return kComPatrocinador;
    if (valor == QLatin1String("2"))
        return kSemPatrocinador;
    // Any other text, including the full names, is returned unchanged.
    return valor;
}

// ---- the row check ---------------------------------------------------------------------------

TResposta ValidaLinha(const TLinha& cabecalho, const TLinha& original, const TContextoLinha& ctx)
{
    // A copy, so that the sequence filled in below is what the later item check reads.
    TLinha linha = original;
    TResposta r;
    try {
        auto data = [&](int c) {
            TDateTime d = 0;
            DataMesAno(linha[size_t(c)], d);
            return d;
        };
        // 5 stands for no reason matched. The colLinear check sees the matched reason only when
        // colMotivo comes earlier in this loop.
        int motivo = 5;
        for (int c = colContrato; c <= colCodigoPlano; ++c) {
            const QString& celula = linha[size_t(c)];
            const QString t = Trim(celula);
            const QString& cab = cabecalho[size_t(c)];
            // Every column in the range must hold text, so the checks after the loop can read
            // them; the header's "\r" breaks become blanks in the message.
            if (t.isEmpty()) {
                QString nome = cab;
                nome.replace(QLatin1Char('\r'), QLatin1Char(' '));
                return Recusa(QStringLiteral("Campo: ") + nome + QStringLiteral(":\rnão foi preenchido!"), c);
            }
            if (c == colModalidade && t != QLatin1String("1") && t != QLatin1String("2") && t != kComPatrocinador &&
                t != kSemPatrocinador)
                return Recusa(cab + QStringLiteral(":\rCódigo inválido!"), colModalidade);
            // Each month-year column must pass both UtilKWS::DataValida and DataMesAno, and must
            // not fall before 1900.
            if (c >= colInicioAplicacao && c <= colFimAnalise) {
                TDateTime d = 0;
                if (!UtilKWS::DataValida(QStringLiteral("01/") + t) || !DataMesAno(celula, d) ||
                    d < EncodeDate(1900, 1, 1))
                    return Recusa(cab + QStringLiteral(":\rinválido!"), c);
            }
            if (c == colMotivo) {
                motivo = 5;
                for (int i = 0; i < 4; ++i)
                    if (ctx.nomesMotivo[size_t(i)] == celula) {
                        motivo = i + 1;
                        break;
                    }
                // StrToFloat may raise on an unconvertible percentage; the catch below then
                // accepts the whole row.
                const double percentual = StrToFloat(Trim(linha[colPercentual]));
                if ((motivo == 1 || motivo == 2) && percentual == 0)
                    return Recusa(QStringLiteral("Quando a Característica do Reajuste é igual a ´\r\"Variação de "
                                                 "Custos Assistenciais\" ou \"Variação\rno Índice de Utilização\" o "
                                                 "Percentual de Reajuste\rnão pode ser igual a zero."),
                                  colPercentual);
                if (motivo == 3 && percentual != 0)
                    return Recusa(cabecalho[colMotivo] + QStringLiteral(": ") + ctx.nomesMotivo[2] +
                                      QStringLiteral("\rPercentual de reajuste deve ser zero!"),
                                  colPercentual);
            }
            if (c == colLinear && motivo == 3 && celula == QLatin1String("N"))
                return Recusa(cab + QStringLiteral(": \rNão pode ser igual a \"N\", quando a característica do "
                                                   "reajuste for \"Sem Reajuste\""),
                              colLinear);
            if (c == colCodigoPlano) {
                // When the registration is "999999999" the code must differ from it; otherwise the
                // code must be exactly "999999999".
                const bool semRegistro = Trim(ctx.registroPlano) == kSemRegistro;
                if (semRegistro && t == kSemRegistro)
                    return Recusa(QStringLiteral("\"Código no plano da operadora\": Numero Inválido.\rSe o numero do "
                                                 "registro do  plano for preenchido\rcom \" 999999999\", o código do "
                                                 "plano na operadora\rdeverá ser diferente de \"999999999\"."),
                                  colCodigoPlano);
                if (!semRegistro && t != kSemRegistro)
                    return Recusa(QStringLiteral("\"Código do Plano na Operadora\": Número inválido. Se o número\rdo "
                                                 "registro do plano for diferente de \"999999999\",  o código\rdo "
                                                 "plano na operadora será  automaticamente  preenchido com "
                                                 "\r\"999999999\"."),
                                  colCodigoPlano);
            }
        }

        // The sequence is assigned only after every cell passed; from here on each refusal passes
        // r on, so the new number still reaches the grid.
        if (linha[colSeqReajuste].isEmpty() && ctx.proximoSeq) {
            linha[colSeqReajuste] = QString::number(ctx.proximoSeq());
            r.celulas.emplace_back(colSeqReajuste, linha[colSeqReajuste]);
        }

        if (data(colInicioAplicacao) < EncodeDate(2001, 5, 1))
            return Recusa(QStringLiteral("Mês/ano de inicio de aplicação não pode ser anterior a \"05/2001\"."),
                          colInicioAplicacao, r);
        if (!UtilKWS::ContemDigito(linha[colContrato]))
            return Recusa(QStringLiteral("Número do contrato deve conter pelo menos 1 algarismo numérico"),
                          colContrato, r);
        if (data(colFimAplicacao) < data(colInicioAplicacao))
            return Recusa(QStringLiteral("Mês/Ano Final da aplicação anterior ao mês/ano de início"),
                          colInicioAplicacao, r);
        if (data(colFimAnalise) < data(colInicioAnalise))
            return Recusa(QStringLiteral("Mês/Ano Final de análise anterior ao mês/ano de início "), colInicioAnalise,
                          r);
        // The analysis must end strictly before the application month: equal months are refused.
        if (!(data(colFimAnalise) < data(colInicioAplicacao)))
            return Recusa(QStringLiteral("O mês/ano final do período de análise deve ser anterior ao\rmês/ano do "
                                         "início de aplicação do reajuste"),
                          colInicioAnalise, r);
        // IncMonth by 11 allows twelve months counted inclusively: an end eleven months after the
        // start passes, twelve months after is refused.
        if (data(colFimAplicacao) > IncMonth(data(colInicioAplicacao), 11))
            return Recusa(QStringLiteral("Período de aplicação não pode ser maior que 12 meses"), colInicioAplicacao,
                          r);
        if (data(colFimAnalise) > IncMonth(data(colInicioAnalise), 11))
            return Recusa(QStringLiteral("Período de análise não pode ser maior que 12 meses"), colInicioAnalise, r);
        if (ExtStrGdUtil::StrToIntSemPontos(linha[colBeneficiarios]) < 0)
            return Recusa(QStringLiteral("Número de beneficiários não pode ser menor que zero."), colBeneficiarios,
                          r);

        // Column 1 holds the row's justification: the memo writes every change of
        // the current row's text there, so each row is checked on its own text.
        if (Trim(linha[colJustificativa]).isEmpty()) {
            // The justification refusal focuses the memo instead of a column, and trims it only
            // for the current row.
            r.aceita = false;
            r.aviso = TAviso::Dialogo(QStringLiteral("Informe a Justificativa Técnica"));
            r.aparaMemo = ctx.linhaAtual;
            r.foco = TFoco::Memo;
            return r;
        }

        // An empty column 16 skips this. When the row is the current one, the cell is put back to
        // the value saved in ctx.valorColuna16 (as ZeraFatorModerador records it), so the refused
        // edit does not stay.
        const QString p16 = Trim(linha[colPercentualFranquia]);
        if (!p16.isEmpty() && linha[colFranquia] == QLatin1String("S") &&
            !(StrToFloat(p16) > StrToFloat(Trim(linha[colPercentual])))) {
            r = Recusa(kFranquiaMenor, colPercentualFranquia, r);
            r.aviso->emAndamento = true;
            if (ctx.linhaAtual)
                r.celulas.emplace_back(colPercentualFranquia,
                                       Trim(FormatFloat(QStringLiteral("##0.00;;##0.00"), ctx.valorColuna16)));
            r.habilitaFator = true;
            return r;
        }

        // The items rule applies only when the context enables it and supplies temItens, which is
        // asked by the row's sequence.
        if (linha[colFranquia] == QLatin1String("S") && ctx.regraTabelaItens && ctx.temItens &&
            !ctx.temItens(StrToInt(Trim(linha[colSeqReajuste])))) {
            r.aceita = false;
            r.aviso = TAviso::Dialogo(QStringLiteral("É obrigatório o preenchimento da tabela de Fator Moderador\r"
                                                     "quando o campo \"Alteração de Co-participação/Franquia\" for "
                                                     "\rpreenchido com Sim."),
                                      mtWarning);
            r.aviso->emAndamento = true;
            r.habilitaFator = true;
            return r;
        }
    } catch (const Exception&) {
        // A cell that does not convert is the cell editors' business.
        r.aceita = true;
        r.aviso.reset();
        return r;
    }
    r.aceita = true;
    return r;
}

// ---- the end of a cell edit ----------------------------------------------------------------------

TAviso PerguntaZeraFator()
{
    return TAviso::Dialogo(QStringLiteral("Esta operação irá zerar o campo \"Percentual de\rreajuste Acrescido de "
                                          "co-participação/franquia\"\re os dados cadastrados na tela \"Fator "
                                          "Moderador\"\rserão perdidos.  Confirma?"),
                           mtConfirmation, {mbYes, mbNo});
}

// Column 16's value is kept in valorColuna16 before asking, with 0 when it does not convert. On
// no, the cell is restored from it and false returned. On yes, the row gets a sequence if it lacks
// one, exclui receives it (0 when not a number), and valorColuna16 becomes 0.
bool ZeraFatorModerador(const TLinha& linha, double& valorColuna16, const TMostra& mostra,
                        const std::function<int()>& proximoSeq, const std::function<void(int seqReajuste)>& exclui,
                        std::vector<std::pair<int, QString>>& celulas)
{
    double salvo = 0;
    if (!Numero(linha[colPercentualFranquia], salvo))
        salvo = 0;
    valorColuna16 = salvo;
    if (!mostra(PerguntaZeraFator())) {
        celulas.emplace_back(colPercentualFranquia, Trim(FormatFloat(QStringLiteral("##0.00;;##0.00"), salvo)));
        return false;
    }
    QString seq = Trim(linha[colSeqReajuste]);
    if (seq.isEmpty() && proximoSeq) {
        seq = QString::number(proximoSeq());
        celulas.emplace_back(colSeqReajuste, seq);
    }
    exclui(StrToIntDef(seq, 0));
    valorColuna16 = 0;
    return true;
}

TRespostaCelula ValidaCelula(int coluna, const QString& valor, const TLinha& original, TContextoCelula& ctx)
{
    // Changes made through muda go both to this copy, so later steps read them, and to r.celulas
    // for the grid.
    TLinha linha = original;
    TRespostaCelula r;
    r.valor = valor;
    auto muda = [&](int c, const QString& texto) {
        linha[size_t(c)] = texto;
        r.celulas.emplace_back(c, texto);
    };
    const QString v = Trim(valor);
    switch (coluna) {
    case colModalidade:
        // Besides codes and full names, the initials "C" and "S" are accepted; anything else
        // refuses the cell.
        if (v == QLatin1String("1") || v == QLatin1String("C") || v == kComPatrocinador)
            r.valor = kComPatrocinador;
        else if (v == QLatin1String("2") || v == QLatin1String("S") || v == kSemPatrocinador)
            r.valor = kSemPatrocinador;
        else
            r.valida = false;
        break;
    case colPercentual: {
        // An empty percentage becomes "0,00" before the limit and confirmation; once both pass it
        // is rewritten with two decimals.
        if (v.isEmpty())
            r.valor = QStringLiteral("0,00");
        r.valida = Passa(ValidaPercentualReajuste(r.valor), ctx.mostra) &&
                   Passa(ConfirmaPercentual(r.valor), ctx.mostra);
        double p = 0;
        if (r.valida && Numero(r.valor, p))
            r.valor = FormatFloat(QStringLiteral("##0.00"), p);
        break;
    }
    case colBeneficiarios:
        if (!v.isEmpty()) {
            bool ok = false;
            // Text that is not an integer stays as typed and valid. From 2147483647 upward it is
            // refused; smaller values are regrouped with separators.
            const qint64 n = Utilitarios::RetiraPontos(v).toLongLong(&ok);
            if (ok && n >= 2147483647) {
                ctx.mostra(TAviso::Box(QStringLiteral("Número de beneficiários inválido"),
                                       QStringLiteral("Nº Beneficiários"), MB_ICONEXCLAMATION));
                r.valida = false;
            } else if (ok) {
                r.valor = Trim(FormatFloat(QStringLiteral("###,###,##0;;###,###,##0"), double(n)));
            }
        }
        break;
    case colUF:
        if (!v.isEmpty()) {
            if (!ctx.ufExiste(v)) {
                ctx.mostra(TAviso::Box(QStringLiteral("UF do contrato inválida ou não informada."),
                                       QStringLiteral("UF do Contrato"), MB_ICONEXCLAMATION));
                r.valida = false;
            } else {
                r.valor = v.toUpper();
            }
        }
        break;
    case colMotivo:
        // Compared untrimmed, so "Outra " with a blank asks nothing.
        if (valor == QLatin1String("Outra")) {
            ctx.mostra(TAviso::Box(QStringLiteral("Especificar a característica do reajuste\rno campo Jusficativa "
                                                  "Técnica"),
                                   QStringLiteral("Característica do Reajuste "), MB_ICONEXCLAMATION));
            r.aparaMemo = true;
            r.focaMemo = true;
        }
        break;
    default:
        break;
    }
    if (!r.valida)
        return r;

    // Any edit outside column 16 fills a blank column 16 with "0,00".
    if (coluna != colPercentualFranquia && Trim(linha[colPercentualFranquia]).isEmpty())
        muda(colPercentualFranquia, QStringLiteral("0,00"));

    // Setting franchise to "N" with stored items asks first; declining refuses the edit and keeps
    // column 16. Otherwise column 16 becomes "0,00".
    if (coluna == colFranquia && v.toUpper() == QLatin1String("N")) {
        if (Trim(linha[colSeqReajuste]).isEmpty() && ctx.proximoSeq)
            muda(colSeqReajuste, QString::number(ctx.proximoSeq()));
        const int seq = StrToIntDef(Trim(linha[colSeqReajuste]), 0);
        if (ctx.temItens && ctx.temItens(seq)) {
            if (!ctx.zeraFatorModerador(r.celulas)) {
                r.valida = false;
                r.habilitaFator = true;
                return r;
            }
        }
        muda(colPercentualFranquia, QStringLiteral("0,00"));
    }

    if (coluna == colPercentualFranquia) {
        r.valida = Passa(ValidaPercentualCopart(r.valor), ctx.mostra) && Passa(ConfirmaPercentual(r.valor), ctx.mostra);
        if (!r.valida)
            return r;
        double p16 = 0, p9 = 0;
        const bool temValor = !Trim(r.valor).isEmpty() && Numero(r.valor, p16);
        Numero(linha[colPercentual], p9);
        // With adjustment "5,00", typing "5,00" here is refused and "5,01" passes. The check is
        // skipped while another message is in progress or franchise is "N".
        if (temValor && !(p16 > p9) && !ctx.mensagemEmAndamento && linha[colFranquia] != QLatin1String("N")) {
            ctx.mostra(TAviso::Dialogo(kFranquiaMenor));
            r.valida = false;
            return r;
        }
        r.valor = FormatFloat(QStringLiteral("##0.00"), temValor ? p16 : 0.0);
        if (Trim(linha[colFranquia]).toUpper() == QLatin1String("N"))
            r.enviaTab = true;
    }
    r.habilitaFator = true;
    return r;
}

// Down always becomes Return. Up changes only when the current row is the last: the removed row
// before it gives Return, after it gives Down, and the same row keeps Up.
int TeclaAposRemocao(int tecla, int removida, int atual, int ultima)
{
    if (tecla == Qt::Key_Down)
        return Qt::Key_Return;
    if (tecla != Qt::Key_Up || atual != ultima)
        return tecla;
    if (removida < ultima)
        return Qt::Key_Return;
    return removida > ultima ? Qt::Key_Down : Qt::Key_Up;
}

}  // namespace RegrasContrato
