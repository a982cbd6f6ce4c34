#pragma once
// What the benchmark programs of the data windows build the same way: a stored
// communication, the data module or a bare handle opened on a scratch database,
// the franchise items of a row, and a main that runs the benchmarks with a
// widget application and no screen.
#include "tests/support/app/TempDatabase.h"

#include <QString>

#include <functional>
#include <memory>

class TConnection;
class TdmKWS;
struct sqlite3;
struct sqlite3_stmt;

// A fresh database holding the operator and its communication of 2004-01-31,
// sequence 1, and the data module on it (the program's one, with the operator
// located). preenche adds the plans and rows in the same transaction.
class ComunicadoBench {
public:
    ComunicadoBench(const QString& oper, const std::function<void(TConnection&)>& preenche);
    ~ComunicadoBench();
    ComunicadoBench(const ComunicadoBench&) = delete;
    ComunicadoBench& operator=(const ComunicadoBench&) = delete;

    TempDatabase db;
    std::unique_ptr<TdmKWS> dm;
};

// Makes dm the program's data module and opens its connection on db.
void AbreModulo(TdmKWS& dm, const TempDatabase& db);

// The database file opened bare (read-write, with the program's key), for
// the floors measured against the program; the caller closes it.
sqlite3* AbreBruto(const QString& arquivo);

// Inserts the fifteen franchise items of the adjustment row (plan, adjustment)
// of the communication of 2004-01-31, sequence 1: only the consultation (code 6)
// carries values and an observation.
void InsereItensFranquia(TConnection& c, const QString& oper, int plano, int reajuste);

// Inserts contratos adjustment rows that pass every check, spread over plans
// 1..planos (which the caller inserts), each with its fifteen franchise items.
void InsereReajustesValidos(TConnection& c, const QString& oper, int planos, int contratos);

// Every column of the bare statement's current row read as its storage class
// gives it, as a dataset reads a row.
void LeColunas(sqlite3_stmt* s);

// Every item of one communication (operator, date, sequence bound as 1, 2, 3)
// in key order, with the keys of its adjustment row first.
inline constexpr const char* kItensDoComunicado =
    "SELECT SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, "
    "VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO "
    "FROM TB_ITEM_DESP_REAJUSTE WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? "
    "AND SEQ_COMUNICADO = ? ORDER BY SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST";

// The benchmarks measure widgets: an application without a screen, then the run.
int RodaBenchmarks(int argc, char** argv);
