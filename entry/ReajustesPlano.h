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

class TQuery;
class TdmKWS;

namespace ReajustesPlano {

// The plan of a communication whose rows are written.
struct TChave {
    QString operadora;
    int plano = 0;
    TDateTime data = 0;
    int sequencia = 0;
    bool operator==(const TChave&) const = default;
};

// The plan's rows as they were stored when the page loaded or last saved
// them: under which key, the grid's cell version then (TGridCellStore), and
// their adjustment sequences, ascending.
struct TGravadas {
    TChave chave;
    quint64 versao = 0;
    std::vector<int> seqs;
};

// IN_TRANSMITIDO of a communication; nothing when it does not exist.
std::optional<bool> Transmitido(TdmKWS& dm, const QString& operadora, TDateTime data, int sequencia);

// The rows of qryReajContr (the communication's adjustments joined with their
// plans) that belong to the plan, as the grid shows them: month-years
// "mm/yyyy", numbers with two decimals, the reason's name for its code.
// total is told how many there are; then each row in turn (its index from 0)
// goes to recebe, which may take its texts: a plan of 100,000 rows is never
// held twice. seqs receives their adjustment sequences, ascending.
void Le(TQuery& qryReajContr, int plano, const std::array<QString, 4>& nomesMotivo,
        const std::function<void(size_t total)>& total,
        const std::function<void(size_t indice, RegrasContrato::TLinha& linha)>& recebe,
        std::vector<int>* seqs = nullptr);

// The page's rows to be written, read one at a time.
struct TLinhasGrade {
    size_t quantas = 0;
    // The texts of row i (from 0 to quantas - 1).
    std::function<void(size_t i, RegrasContrato::TLinha& linha)> linha;
    // Row i holds the cells it held when the stored rows were taken
    // (TGravadas): only its adjustment sequence is read, from seqReajuste.
    std::function<bool(size_t i)> intacta;
    std::function<QString(size_t i)> seqReajuste;
    // Row i was added since the stored rows were taken: a stored row of its
    // sequence that no earlier row holds was removed, and goes with its
    // items before the new row takes the number.
    std::function<bool(size_t i)> nova;
};

// Makes the plan's stored rows those given, writing only what differs: a row
// that was loaded (or saved) and holds a stored sequence is updated unless
// its texts are those the stored row shows; any other row is inserted (a
// sequence given twice breaks the table's key); a stored row that no loaded
// row holds is removed with its items; the plan's items of sequences no row
// holds go too. Every value is
// written as the grid shows it. Without `gravadas` (or under another key)
// every row is compared with what is stored. Runs in one transaction of the
// data module's connection; raises, after rolling back, when anything fails.
// Returns the plan's
// sequences now stored, ascending.
std::vector<int> Grava(TdmKWS& dm, const TChave& chave, const TLinhasGrade& linhas, const TGravadas* gravadas,
                       const std::array<QString, 4>& nomesMotivo);

// Reopens a transmitted communication of the layout family (current or older).
void Reabre(TdmKWS& dm, const QString& operadora, TDateTime data, int sequencia, bool layoutAtual);

// The state code of column 11 exists in TB_UF.
bool UFExiste(TdmKWS& dm, const QString& uf);

}  // namespace ReajustesPlano
