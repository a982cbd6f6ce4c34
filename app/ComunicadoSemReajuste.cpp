/*
 * Reads and writes an operator's yearly no-adjustment records through the data module, which holds
 * every statement: each function has it open or change rows, then walks the opened query or
 * commits. AbreAnos turns the opened rows into day-floored dates with their transmitted flag,
 * which AnoEscolhido matches against a day; UltimoAno reads the single latest date. IncluiAno and
 * GravaContratos run their calls inside one TTransaction and commit only after all of them return,
 * so a throw skips the commit.
 */
#include "app/ComunicadoSemReajuste.h"

#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"

#include <cmath>

namespace ComunicadoSemReajuste {

namespace {

// A date column read as a date, whether the driver typed it or left it text.
bool LeData(const TField& campo, TDateTime& data)
{
    if (campo.IsNull())
        return false;
    // Text in ISO form is tried first; otherwise the driver's date value counts only when
    // positive, so a zero date reads as no date.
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
    dm.AbreAnosSemReajuste(operadora, soNaoTransmitidos);
    TQuery* q = dm.qrySelPeriodoSemReajuste;
    std::vector<TAno> anos;
    for (q->First(); !q->Eof(); q->Next()) {
        TAno ano;
        if (!LeData(q->FieldByName(QStringLiteral("DT_INIC_VIGN")), ano.data))
            continue;
        // Flooring drops any time of day, so a year read at 10:30 still equals the floored day
        // AnoEscolhido compares.
        ano.data = std::floor(ano.data);
        ano.transmitido = q->FieldByName(QStringLiteral("IN_TRANSMITIDO")).AsBoolean();
        anos.push_back(ano);
    }
    // Leaves the query on its first row for whoever shows it next.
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
    dm.AbreUltimoAnoSemReajuste();
    TQuery* q = dm.qryUltimaVignSemReajuste;
    TDateTime data = 0;
    if (q->IsEmpty() || !LeData(q->FieldByName(QStringLiteral("DT_VIGN")), data))
        return 0;
    return Ano(data);
}

void IncluiAno(TdmKWS& dm, const QString& operadora, int ano)
{
    TConnection& con = *dm.adoconKWS;
    TTransaction transacao(con);
    dm.IncluiAnoSemReajuste(operadora, EncodeDate(ano, 1, 1));
    transacao.Commit();
}

void GravaContratos(TdmKWS& dm, const QString& operadora, TDateTime data, const std::vector<TContrato>& contratos,
                    bool reabre)
{
    TConnection& con = *dm.adoconKWS;
    TTransaction transacao(con);
    dm.PreparaGravacaoSemReajuste(operadora, data);
    dm.ExcluiSemReajustesAno(operadora, data);
    if (reabre)
        dm.ReabreAnoSemReajuste(operadora, data);
    for (const TContrato& c : contratos)
        dm.IncluiSemReajuste(operadora, data, c.plano, c.contrato, c.patrocinio, c.beneficiarios);
    transacao.Commit();
}

}  // namespace ComunicadoSemReajuste
