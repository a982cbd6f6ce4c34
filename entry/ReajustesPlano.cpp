#include "entry/ReajustesPlano.h"

#include "app/udmKWS.h"
#include "entry/ExtStrGdUtil.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ReajustesPlano {

using namespace RegrasContrato;

namespace {

// Line breaks of any form become blanks: the submission file takes one
// line per field, and a bare line feed would glue the words around it.
QString SemQuebras(const QString& texto)
{
    QString s = texto;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// Text of a declared size, as the table's fields keep it.
QVariant TextoLimitado(const QString& texto, int tamanho)
{
    return texto.left(tamanho);
}

QVariant NumeroOuNulo(const QString& texto)
{
    const QString t = Trim(texto);
    return t.isEmpty() ? QVariant() : QVariant(StrToFloat(t));
}

// The stored date of a month-year cell; a plan's rows share few months, so
// each text is converted once per save.
QVariant DataOuNula(const QString& mesAno, QHash<QString, QVariant>& convertidas)
{
    const QString t = Trim(mesAno);
    if (t.isEmpty())
        return {};
    auto it = convertidas.constFind(t);
    if (it == convertidas.constEnd())
        it = convertidas.insert(t, DateToIso(StrToDate(QStringLiteral("01/") + t)));
    return *it;
}

// The texts of one column's values, each formatted once per load: the rows
// share few dates, percentages and counts, and the grid then holds each text
// once. Consecutive rows mostly repeat a value: the last is tried first.
template <typename K>
struct TFormatados {
    QHash<K, QString> textos;
    std::optional<K> ultimo;
    QString ultimoTexto;

    template <typename F>
    const QString& Texto(K chave, F formata)
    {
        if (ultimo != chave) {
            auto it = textos.constFind(chave);
            if (it == textos.constEnd())
                it = textos.insert(chave, formata());
            ultimo = chave;
            ultimoTexto = *it;
        }
        return ultimoTexto;
    }
};

// "mm/yyyy" of a stored date.
QString MesAno(const TField& f, TFormatados<qint64>& formatadas)
{
    if (f.IsNull())
        return {};
    const TDateTime d = f.AsDateTime();
    return formatadas.Texto(qint64(std::floor(d)), [d] { return FormatDateTime(QStringLiteral("mm/yyyy"), d); });
}

QString Numero(const TField& f, const char* formato, TFormatados<double>& formatados)
{
    if (f.IsNull())
        return {};
    const double v = f.AsFloat();
    return formatados.Texto(v, [&] { return Trim(FormatFloat(QString::fromLatin1(formato), v)); });
}

}  // namespace

std::optional<bool> Transmitido(TdmKWS& dm, const QString& operadora, TDateTime data, int sequencia)
{
    return dm.LeTransmitido(operadora, data, sequencia);
}

void Le(TQuery& q, int plano, const std::array<QString, 4>& nomesMotivo, const std::function<void(size_t)>& total,
        const std::function<void(size_t, TLinha&)>& recebe, std::vector<int>* seqs)
{
    // Fields resolved once: the loop runs over every row of the communication.
    auto campo = [&q](const char* nome) -> const TField& { return q.FieldByName(QString::fromLatin1(nome)); };
    const TField& fPlano = campo("SEQ_PLANO");
    const TField& fJust = campo("TX_JUST_TECN");
    const TField& fRegistro = campo("NR_REG_PLANO");
    const TField& fContrato = campo("NR_CONTRATO");
    const TField& fPatr = campo("NM_PATR");
    const TField& fInicioAplic = campo("DT_INIC_APLIC_REAJ");
    const TField& fFimAplic = campo("DT_FIM_APLIC_REAJ");
    const TField& fInicioAnls = campo("DT_INIC_ANLS");
    const TField& fFimAnls = campo("DT_FIM_ANLS");
    const TField& fPercentual = campo("PC_REAJ");
    const TField& fBenef = campo("NR_BENE");
    const TField& fUF = campo("SG_UF_CONTRATO_REAJ");
    const TField& fMajo = campo("CD_UF_CONTRATO_MAJO");
    const TField& fMotivo = campo("CD_MOTIVO_REAJUSTE");
    const TField& fLinear = campo("LG_REAJUSTE_LINEAR");
    const TField& fFranquia = campo("LG_INT_FRANQ_COPART");
    const TField& fPercFranquia = campo("PC_REAJ_COPART_FRANQ");
    const TField& fCodigoPlano = campo("CD_PLANO_OPER");
    const TField& fSeq = campo("SEQ_REAJUSTE");
    TFormatados<qint64> inicioAplic, fimAplic, inicioAnls, fimAnls;
    TFormatados<double> percentuais, beneficiarios, percentuaisFranquia;
    // The rows are read in place, without moving the cursor through every
    // row of the communication (each move tells the data-aware controls);
    // the cursor then stands where a walk to the end leaves it.
    q.First();
    struct Espia {
        TQuery& q;
        ~Espia() { q.EndPeek(); }
    } espia{q};
    const int linhasComunicado = q.RecordCount();
    size_t doPlano = 0;
    for (int r = 0; r < linhasComunicado; ++r) {
        q.BeginPeek(r);
        doPlano += fPlano.AsInteger() == plano ? 1 : 0;
    }
    total(doPlano);
    if (seqs) {
        seqs->clear();
        seqs->reserve(doPlano);
    }
    TLinha l;
    size_t indice = 0;
    for (int r = 0; r < linhasComunicado; ++r) {
        q.BeginPeek(r);
        if (fPlano.AsInteger() != plano)
            continue;
        l[colJustificativa] = fJust.AsString();
        // The raw registration: the rows compare it with "999999999".
        l[colRegistroPlano] = fRegistro.AsString();
        l[colContrato] = fContrato.AsString();
        l[colModalidade] = fPatr.AsString();
        l[colInicioAplicacao] = MesAno(fInicioAplic, inicioAplic);
        l[colFimAplicacao] = MesAno(fFimAplic, fimAplic);
        l[colInicioAnalise] = MesAno(fInicioAnls, inicioAnls);
        l[colFimAnalise] = MesAno(fFimAnls, fimAnls);
        l[colPercentual] = Numero(fPercentual, "##0.00;;##0.00", percentuais);
        l[colBeneficiarios] = Numero(fBenef, "##0;;##0", beneficiarios);
        l[colUF] = fUF.AsString();
        l[colDispersao] = fMajo.AsString();
        const int m = fMotivo.IsNull() ? 0 : fMotivo.AsInteger();
        l[colMotivo] = m >= 1 && m <= 4 ? nomesMotivo[size_t(m - 1)] : QString();
        l[colLinear] = fLinear.AsString();
        l[colFranquia] = fFranquia.AsString();
        l[colPercentualFranquia] = Numero(fPercFranquia, "##0.00;;##0.00", percentuaisFranquia);
        l[colCodigoPlano] = fCodigoPlano.AsString();
        const int seq = fSeq.AsInteger();
        l[colSeqReajuste] = QString::number(seq);
        if (seqs)
            seqs->push_back(seq);
        recebe(indice++, l);
    }
    q.EndPeek();
    q.Last();
    if (seqs && !std::is_sorted(seqs->begin(), seqs->end()))
        std::sort(seqs->begin(), seqs->end());
}

namespace {

// The values a row is written with (ColunasReajusteGravadas), every cell in
// the grid's form, then its key.
QVariantList Valores(const TLinha& l, const TChave& chave, const QString& data, int seq,
                     const std::array<QString, 4>& nomesMotivo, QHash<QString, QVariant>& datas)
{
    const QString patr = Trim(l[colModalidade]);
    QVariant inPatr;
    if (patr == kComPatrocinador || patr == QLatin1String("1"))
        inPatr = 2;
    else if (patr == kSemPatrocinador || patr == QLatin1String("2"))
        inPatr = 3;
    QVariant motivo;
    for (int i = 0; i < 4; ++i)
        if (!nomesMotivo[size_t(i)].isEmpty() && nomesMotivo[size_t(i)] == l[colMotivo])
            motivo = i + 1;
    const QString& beneficiarios = l[colBeneficiarios];
    const QVariant beneficiariosGravados =
        Trim(beneficiarios).isEmpty() ? QVariant() : QVariant(ExtStrGdUtil::StrToIntSemPontos(beneficiarios));
    return QVariantList{TextoLimitado(SemQuebras(l[colContrato]), 20),
                        DataOuNula(l[colInicioAnalise], datas),
                        DataOuNula(l[colFimAnalise], datas),
                        DataOuNula(l[colInicioAplicacao], datas),
                        DataOuNula(l[colFimAplicacao], datas),
                        beneficiariosGravados,
                        NumeroOuNulo(l[colPercentual]),
                        TextoLimitado(UpperCase(l[colUF]), 2),
                        TextoLimitado(UpperCase(l[colDispersao]), 1),
                        motivo,
                        TextoLimitado(l[colLinear], 1),
                        inPatr,
                        SemQuebras(l[colJustificativa]),
                        TextoLimitado(UpperCase(l[colFranquia]), 1),
                        NumeroOuNulo(l[colPercentualFranquia]),
                        TextoLimitado(l[colCodigoPlano], 20),
                        chave.operadora,
                        data,
                        chave.sequencia,
                        chave.plano,
                        seq};
}

// The adjustment sequence of a row the loader filled: its decimal digits.
bool SeqCarregada(const QString& texto, int& seq)
{
    if (texto.isEmpty() || texto.size() > 9)
        return false;
    int v = 0;
    for (QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    seq = v;
    return true;
}

// The texts the loader shows for a stored row read by NovaLeituraReajuste,
// compared with a row's: true when the row shows the stored one unchanged.
bool MostraGravada(const TStatement& st, const TLinha& l, const std::array<QString, 4>& nomesMotivo)
{
    auto texto = [&st](int c) { return st.IsNull(c) ? QString() : st.Text(c); };
    auto mesAno = [&st](int c, QString& out) {
        if (st.IsNull(c)) {
            out.clear();
            return true;
        }
        TDateTime d = 0;
        if (!IsoToDate(st.Text(c), d))
            return false;
        out = FormatDateTime(QStringLiteral("mm/yyyy"), d);
        return true;
    };
    auto numero = [&st](int c, const char* formato) {
        return st.IsNull(c) ? QString() : Trim(FormatFloat(QString::fromLatin1(formato), st.Double(c)));
    };
    if (texto(0) != l[colContrato])
        return false;
    QString mes;
    const std::pair<int, int> datas[] = {
        {1, colInicioAnalise}, {2, colFimAnalise}, {3, colInicioAplicacao}, {4, colFimAplicacao}};
    for (const auto& [c, coluna] : datas)
        if (!mesAno(c, mes) || mes != l[size_t(coluna)])
            return false;
    if (numero(5, "##0;;##0") != l[colBeneficiarios] || numero(6, "##0.00;;##0.00") != l[colPercentual] ||
        texto(7) != l[colUF] || texto(8) != l[colDispersao])
        return false;
    const int m = st.IsNull(9) ? 0 : int(st.Int(9));
    if ((m >= 1 && m <= 4 ? nomesMotivo[size_t(m - 1)] : QString()) != l[colMotivo])
        return false;
    if (texto(10) != l[colLinear])
        return false;
    const int patr = st.IsNull(11) ? 0 : int(st.Int(11));
    if ((patr == 2 ? kComPatrocinador : patr == 3 ? kSemPatrocinador : QString()) != l[colModalidade])
        return false;
    return texto(12) == l[colJustificativa] && texto(13) == l[colFranquia] &&
           numero(14, "##0.00;;##0.00") == l[colPercentualFranquia] && texto(15) == l[colCodigoPlano];
}

}  // namespace

std::vector<int> Grava(TdmKWS& dm, const TChave& chave, const TLinhasGrade& linhas, const TGravadas* gravadas,
                       const std::array<QString, 4>& nomesMotivo)
{
    const QString data = DateToIso(std::floor(chave.data));
    const bool mesmaChave = gravadas && gravadas->chave == chave;
    const std::vector<int> base = mesmaChave ? gravadas->seqs
                                             : dm.LeSeqReajustesPlano(chave.operadora, chave.data, chave.sequencia,
                                                                      chave.plano);
    auto posicao = [&base](int seq) -> ptrdiff_t {
        const auto it = std::lower_bound(base.begin(), base.end(), seq);
        return it != base.end() && *it == seq ? it - base.begin() : -1;
    };
    // The stored rows some loaded row still holds: a sequence is claimed
    // once, and a row that gives it again is inserted and breaks the key, as
    // it would have in a plan written whole.
    std::vector<char> presente(base.size(), 0);
    std::vector<size_t> tocadas, novas;
    for (size_t i = 0; i < linhas.quantas; ++i) {
        if (mesmaChave && linhas.nova(i)) {
            novas.push_back(i);
            continue;
        }
        int seq = 0;
        if (mesmaChave && linhas.intacta(i) && SeqCarregada(linhas.seqReajuste(i), seq)) {
            const ptrdiff_t p = posicao(seq);
            if (p >= 0 && !presente[size_t(p)]) {
                presente[size_t(p)] = 1;
                continue;
            }
        }
        tocadas.push_back(i);
    }

    TLinha l;
    struct TEscrita {
        size_t linha;
        int seq;
        bool gravada;  // the stored row of that sequence is updated
    };
    std::vector<TEscrita> escritas;
    escritas.reserve(tocadas.size() + novas.size());
    for (size_t i : tocadas) {
        linhas.linha(i, l);
        const int seq = StrToInt(Trim(l[colSeqReajuste]));
        const ptrdiff_t p = posicao(seq);
        const bool gravada = p >= 0 && !presente[size_t(p)];
        if (gravada)
            presente[size_t(p)] = 1;
        escritas.push_back({i, seq, gravada});
    }
    // A new row given the number of a removed one: that row and its items
    // go first, so that the new row starts without them.
    std::vector<int> substituidas;
    for (size_t i : novas) {
        linhas.linha(i, l);
        const int seq = StrToInt(Trim(l[colSeqReajuste]));
        const ptrdiff_t p = posicao(seq);
        if (p >= 0 && !presente[size_t(p)]) {
            presente[size_t(p)] = 1;
            substituidas.push_back(seq);
        }
        escritas.push_back({i, seq, false});
    }

    TTransaction transacao(*dm.adoconKWS);
    std::vector<int> finais;
    finais.reserve(base.size() + escritas.size());
    {
        TStatement exclui = dm.NovaExclusaoReajuste();
        for (size_t p = 0; p < base.size(); ++p) {
            if (presente[p])
                finais.push_back(base[p]);
            else
                exclui.Run(chave.operadora, data, chave.sequencia, chave.plano, base[p]);
        }
        TStatement excluiItens = dm.NovaExclusaoItensEntre();
        for (const int s : substituidas) {
            exclui.Run(chave.operadora, data, chave.sequencia, chave.plano, s);
            excluiItens.Run(chave.operadora, data, chave.sequencia, chave.plano, qint64(s) - 1, qint64(s) + 1);
        }
    }
    if (!escritas.empty()) {
        TStatement le = dm.NovaLeituraReajuste();
        TStatement atualiza = dm.NovaAtualizacaoReajuste();
        TStatement insere = dm.NovaInsercaoReajuste();
        QHash<QString, QVariant> datas;
        for (const TEscrita& e : escritas) {
            linhas.linha(e.linha, l);
            if (e.gravada) {
                le.Reset();
                le.Bind(QVariantList{chave.operadora, data, chave.sequencia, chave.plano, e.seq});
                const bool igual = le.Step() && MostraGravada(le, l, nomesMotivo);
                le.Reset();
                if (igual)
                    continue;
            }
            TStatement& st = e.gravada ? atualiza : insere;
            st.Reset();
            st.Bind(Valores(l, chave, data, e.seq, nomesMotivo, datas));
            st.Execute();
            if (!e.gravada)
                finais.push_back(e.seq);
        }
    }
    std::sort(finais.begin(), finais.end());
    finais.erase(std::unique(finais.begin(), finais.end()), finais.end());

    // Items belong to a row by its sequence: those of sequences no row holds
    // (rows removed, or given items and dropped before they were stored)
    // would pass to the next row given the same number. They lie in the gaps
    // between the sequences kept.
    {
        TStatement excluiItens = dm.NovaExclusaoItensEntre();
        qint64 anterior = std::numeric_limits<int>::min();
        for (const int s : finais) {
            if (s > anterior + 1)
                excluiItens.Run(chave.operadora, data, chave.sequencia, chave.plano, anterior, qint64(s));
            anterior = s;
        }
        excluiItens.Run(chave.operadora, data, chave.sequencia, chave.plano, anterior,
                        qint64(std::numeric_limits<int>::max()));
    }
    transacao.Commit();
    return finais;
}

void Reabre(TdmKWS& dm, const QString& operadora, TDateTime data, int sequencia, bool layoutAtual)
{
    dm.ReabreComunicado(operadora, data, sequencia, layoutAtual);
}

bool UFExiste(TdmKWS& dm, const QString& uf)
{
    // Whatever the case of either side, folding ASCII letters only: an
    // accented letter matches itself alone.
    const QSet<QString> ufs = dm.LeUFs();
    return std::any_of(ufs.cbegin(), ufs.cend(), [&uf](const QString& u) { return SameText(u, uf); });
}

}  // namespace ReajustesPlano
