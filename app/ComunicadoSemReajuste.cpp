#include "app/ComunicadoSemReajuste.h"

#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

#include <cmath>

namespace ComunicadoSemReajuste {

namespace {

void Monta(TQuery* q, const QStringList& linhas)
{
    q->Close();
    q->SQL().clear();
    q->SQL() << linhas;
}

// A date column read as a date, whether the driver typed it or left it text.
bool LeData(const TField& campo, TDateTime& data)
{
    if (campo.IsNull())
        return false;
    if (IsoToDate(campo.AsString(), data))
        return true;
    data = campo.AsDateTime();
    return data > 0;
}

}  // namespace

int Ano(TDateTime data)
{
    return ToQDate(data).year();
}

std::vector<TAno> AbreAnos(TdmKWS& dm, const QString& operadora, bool soNaoTransmitidos)
{
    TQuery* q = dm.qrySelPeriodoSemReajuste;
    QStringList sql{QStringLiteral("SELECT DT_INIC_VIGN, IN_TRANSMITIDO"), QStringLiteral("FROM TB_COMUNICADO_SEM_REAJUSTE"),
                    QStringLiteral("WHERE NR_REGS_OPER = :NR_REGS_OPER")};
    if (soNaoTransmitidos)
        sql << QStringLiteral("AND IN_TRANSMITIDO = :NAO_TRANSMITIDO");
    sql << QStringLiteral("ORDER BY DT_INIC_VIGN");
    Monta(q, sql);
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(operadora);
    if (soNaoTransmitidos)
        q->ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
    q->Open();
    std::vector<TAno> anos;
    for (q->First(); !q->Eof(); q->Next()) {
        TAno ano;
        if (!LeData(q->FieldByName(QStringLiteral("DT_INIC_VIGN")), ano.data))
            continue;
        ano.data = std::floor(ano.data);
        ano.transmitido = q->FieldByName(QStringLiteral("IN_TRANSMITIDO")).AsBoolean();
        anos.push_back(ano);
    }
    q->First();
    return anos;
}

int AnoEscolhido(const std::vector<TAno>& anos, TDateTime atual)
{
    for (size_t i = 0; i < anos.size(); ++i)
        if (anos[i].data == std::floor(atual))
            return int(i);
    return int(anos.size()) - 1;
}

int UltimoAno(TdmKWS& dm)
{
    TQuery* q = dm.qryUltimaVignSemReajuste;
    Monta(q, {QStringLiteral("SELECT MAX (DT_INIC_VIGN) AS DT_VIGN"), QStringLiteral("FROM TB_COMUNICADO_SEM_REAJUSTE")});
    q->Open();
    TDateTime data = 0;
    if (q->IsEmpty() || !LeData(q->FieldByName(QStringLiteral("DT_VIGN")), data))
        return 0;
    return Ano(data);
}

void IncluiAno(TdmKWS& dm, const QString& operadora, int ano)
{
    TConnection& con = *dm.adoconKWS;
    TTransaction transacao(con);
    con.Execute(QStringLiteral("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, IN_TRANSMITIDO) "
                               "VALUES (?, ?, 0)"),
                {operadora, DateToIso(EncodeDate(ano, 1, 1))});
    transacao.Commit();
}

void GravaContratos(TdmKWS& dm, const QString& operadora, TDateTime data, const std::vector<TContrato>& contratos,
                    bool reabre)
{
    TConnection& con = *dm.adoconKWS;
    const QString dia = DateToIso(std::floor(data));
    TTransaction transacao(con);
    dm.PreparaGravacaoSemReajuste(operadora, data);
    con.Execute(QStringLiteral("DELETE FROM TB_SEM_REAJUSTE WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ?"),
                {operadora, dia});
    if (reabre)
        con.Execute(QStringLiteral("UPDATE TB_COMUNICADO_SEM_REAJUSTE SET IN_TRANSMITIDO = 0 "
                                   "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ?"),
                    {operadora, dia});
    for (const TContrato& c : contratos)
        con.Execute(QStringLiteral("INSERT INTO TB_SEM_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, DT_INIC_VIGN, NR_CONTRATO, "
                                   "NR_BENE, IN_PATR) VALUES (?, ?, ?, ?, ?, ?)"),
                    {operadora, c.plano, dia, c.contrato, c.beneficiarios, c.patrocinio});
    transacao.Commit();
}

}  // namespace ComunicadoSemReajuste
