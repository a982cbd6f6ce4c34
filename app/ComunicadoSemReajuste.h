#pragma once
// The yearly no-adjustment communication on the data module: an operator's
// years, the latest year of all, adding a year, replacing a year's contracts,
// and the untransmitted year about to be checked or written. The entry page,
// its validation page and the submission writer share these; the statements
// are the data module's, none of them builds one itself.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <vector>

class TdmKWS;

namespace ComunicadoSemReajuste {

struct TAno {
    TDateTime data = 0;  // 1 January of the year
    bool transmitido = false;
};

// Reopens the data module's qrySelPeriodoSemReajuste on the operator's years
// in date order (only the untransmitted ones when asked) and returns them; a
// row whose date cannot be read is left out.
std::vector<TAno> AbreAnos(TdmKWS& dm, const QString& operadora, bool soNaoTransmitidos = false);
// The index of the year dated `atual`, else of the last year; -1 when there is none.
int AnoEscolhido(const std::vector<TAno>& anos, TDateTime atual);
int Ano(TDateTime data);

// The year of the latest year date of every operator (qryUltimaVignSemReajuste); 0 when there is none.
int UltimoAno(TdmKWS& dm);

// Adds the operator's year (1 January), untransmitted, in one transaction; raises on failure.
void IncluiAno(TdmKWS& dm, const QString& operadora, int ano);

struct TContrato {
    int plano = 0;
    QString contrato;
    int beneficiarios = 0;
    int patrocinio = 2;  // IN_PATR: 2 with sponsor, 3 without
};
// Replaces the operator's contracts of the year by `contratos`, and with
// `reabre` marks the year untransmitted, in one transaction; raises on
// failure, leaving the stored rows as they were.
void GravaContratos(TdmKWS& dm, const QString& operadora, TDateTime data, const std::vector<TContrato>& contratos,
                    bool reabre);

}  // namespace ComunicadoSemReajuste
