#include "entry/ReajustesPlano.h"

#include "app/udmKWS.h"
#include "entry/ExtStrGdUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace ReajustesPlano {

using namespace RegrasContrato;

namespace {

const QString kVersaoAtual = QStringLiteral("3.0.0");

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

std::optional<bool> Transmitido(const TConnection& con, const QString& operadora, TDateTime data, int sequencia)
{
    TStatement st(con, QStringLiteral("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO\n"
                                      "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ?"));
    st.Bind(1, operadora);
    st.Bind(2, DateToIso(std::floor(data)));
    st.Bind(3, sequencia);
    if (!st.Step())
        return std::nullopt;
    const bool transmitido = !st.IsNull(0) && st.Int(0) != 0;
    st.Reset();
    return transmitido;
}

void Le(TQuery& q, int plano, const std::array<QString, 4>& nomesMotivo, const std::function<void(size_t)>& total,
        const std::function<void(size_t, TLinha&)>& recebe)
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
        l[colSeqReajuste] = QString::number(fSeq.AsInteger());
        recebe(indice++, l);
    }
    q.EndPeek();
    q.Last();
}

void Grava(TdmKWS& dm, const TChave& chave, size_t quantas,
           const std::function<void(size_t i, TLinha& linha)>& linha, const std::array<QString, 4>& nomesMotivo)
{
    TConnection& con = *dm.adoconKWS;
    const QString data = DateToIso(std::floor(chave.data));
    TTransaction transacao(con);
    dm.ExcluiReajustesPlano(chave.operadora, chave.plano, chave.data, chave.sequencia);
    // One statement for every row of the plan.
    TStatement insere(
        con, QStringLiteral(
                 "INSERT INTO TB_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, DT_INIC_VIGN, NR_CONTRATO, DT_INIC_ANLS, "
                 "DT_FIM_ANLS, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, NR_BENE, PC_REAJ, SEQ_REAJUSTE, "
                 "SEQ_COMUNICADO, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, "
                 "LG_REAJUSTE_LINEAR, IN_PATR, TX_JUST_TECN, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, "
                 "CD_PLANO_OPER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QHash<QString, QVariant> datas;
    TLinha l;
    for (size_t i = 0; i < quantas; ++i) {
        linha(i, l);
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
        insere.Reset();
        insere.Bind(QVariantList{chave.operadora,
                                 chave.plano,
                                 data,
                                 TextoLimitado(SemQuebras(l[colContrato]), 20),
                                 DataOuNula(l[colInicioAnalise], datas),
                                 DataOuNula(l[colFimAnalise], datas),
                                 DataOuNula(l[colInicioAplicacao], datas),
                                 DataOuNula(l[colFimAplicacao], datas),
                                 beneficiariosGravados,
                                 NumeroOuNulo(l[colPercentual]),
                                 StrToInt(Trim(l[colSeqReajuste])),
                                 chave.sequencia,
                                 TextoLimitado(UpperCase(l[colUF]), 2),
                                 TextoLimitado(UpperCase(l[colDispersao]), 1),
                                 motivo,
                                 TextoLimitado(l[colLinear], 1),
                                 inPatr,
                                 SemQuebras(l[colJustificativa]),
                                 TextoLimitado(UpperCase(l[colFranquia]), 1),
                                 NumeroOuNulo(l[colPercentualFranquia]),
                                 TextoLimitado(l[colCodigoPlano], 20)});
        insere.Execute();
    }
    // Items belong to a row by its sequence: those of rows no longer in the
    // plan would pass to the next row given the same number.
    TStatement(con, QStringLiteral("DELETE FROM TB_ITEM_DESP_REAJUSTE\n"
                                   " WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ?"
                                   " AND SEQ_PLANO = ?\n"
                                   "   AND SEQ_REAJUSTE NOT IN (SELECT SEQ_REAJUSTE FROM TB_REAJUSTE\n"
                                   " WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ?"
                                   " AND SEQ_PLANO = ?)"))
        .Run(chave.operadora, data, chave.sequencia, chave.plano, chave.operadora, data, chave.sequencia,
             chave.plano);
    transacao.Commit();
}

void Reabre(TConnection& con, const QString& operadora, TDateTime data, int sequencia, bool layoutAtual)
{
    TTransaction transacao(con);
    TStatement(con, QStringLiteral("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0\n"
                                   " WHERE IN_TRANSMITIDO = 1 AND NR_REGS_OPER = ? AND SEQ_COMUNICADO = ?\n"
                                   "   AND DT_INIC_VIGN = ? AND versao_KVD ") +
                        (layoutAtual ? QStringLiteral(">= ?") : QStringLiteral("< ?")))
        .Run(operadora, sequencia, DateToIso(std::floor(data)), kVersaoAtual);
    transacao.Commit();
}

bool UFExiste(TdmKWS& dm, const QString& uf)
{
    // Whatever the case of either side, folding ASCII letters only: an
    // accented letter matches itself alone.
    const QSet<QString> ufs = dm.LeUFs();
    return std::any_of(ufs.cbegin(), ufs.cend(), [&uf](const QString& u) { return SameText(u, uf); });
}

}  // namespace ReajustesPlano
