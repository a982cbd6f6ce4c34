#pragma once
// The stored rows of one plan in one adjustment communication, as the contract
// page shows and saves them: TB_REAJUSTE rows read into the page's row texts
// and the page's rows written back, all or none. No window: the page shows
// the messages of a failure.
#include "entry/RegrasContrato.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class TConnection;
class TQuery;
class TdmKWS;

namespace ReajustesPlano {

// The plan of a communication whose rows are written.
struct TChave {
    QString operadora;
    int plano = 0;
    TDateTime data = 0;
    int sequencia = 0;
};

// IN_TRANSMITIDO of a communication; nothing when it does not exist.
std::optional<bool> Transmitido(const TConnection& con, const QString& operadora, TDateTime data, int sequencia);

// The rows of qryReajContr (the communication's adjustments joined with their
// plans) that belong to the plan, as the grid shows them: month-years
// "mm/yyyy", numbers with two decimals, the reason's name for its code.
// total is told how many there are; then each row in turn (its index from 0)
// goes to recebe, which may take its texts: a plan of 100,000 rows is never
// held twice.
void Le(TQuery& qryReajContr, int plano, const std::array<QString, 4>& nomesMotivo,
        const std::function<void(size_t total)>& total,
        const std::function<void(size_t indice, RegrasContrato::TLinha& linha)>& recebe);

// Replaces the plan's stored rows with the rows given (in one transaction of
// the data module's connection) and drops the items of rows no longer there.
// linha fills in the texts of row i (from 0 to quantas - 1) as it is
// written, so that the rows are not copied all at once. Raises, after
// rolling back, when anything fails.
void Grava(TdmKWS& dm, const TChave& chave, size_t quantas,
           const std::function<void(size_t i, RegrasContrato::TLinha& linha)>& linha,
           const std::array<QString, 4>& nomesMotivo);

// Reopens a transmitted communication of the layout family (current or older).
void Reabre(TConnection& con, const QString& operadora, TDateTime data, int sequencia, bool layoutAtual);

// The state code of column 11 exists in TB_UF.
bool UFExiste(TdmKWS& dm, const QString& uf);

}  // namespace ReajustesPlano
