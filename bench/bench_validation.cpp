// The validation page's run over a stored communication of 10,000 (and
// 100,000) contracts, each with its fifteen franchise items (every check of a
// row, the items included, and the duplicate-contract query of each plan),
// against the floor of the same rows and items read bare: the
// plan-by-adjustment join and, for each row, its items, through prepared
// statements stepped to the end with every column read. A second floor reads
// each row once, as the page does: the join, then all the items in one
// statement; goal: the page at most 1.5 times that floor, in processor time
// and in wall time less ms_na_fila.
// Counters ms_bloqueado and ms_na_fila: the time the measured thread spent
// neither running nor waiting for a processor (sleeping, waiting on the disk
// or the display server), and the time it waited for a processor, which a
// busy machine adds to the wall time; both per iteration. The page is shown,
// as the user meets it.
// Counters mb_residente_antes (before the first run) and mb_residente_deixada
// (once the page is left after its runs); goal: within 64 MB of each other,
// and at 100,000 contracts, where the page's rows would show, within 16 MB.
#include "app/udmKWS.h"
#include "bench/BenchDados.h"
#include "grid/ExtGrid.h"
#include "import_validation/ValidaReajuste.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/MemoriaProcesso.h"
#include "tests/support/app/TempDatabase.h"

#include <benchmark/benchmark.h>
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <functional>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

namespace {

// The wall time, and the calling thread's time on a processor and waiting
// for one (/proc/thread-self/schedstat), in nanoseconds.
struct Tempos {
    qint64 parede = 0, processador = 0, fila = 0;

    static Tempos Agora()
    {
        Tempos t;
        t.parede = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
        std::ifstream f("/proc/thread-self/schedstat");
        f >> t.processador >> t.fila;
        return t;
    }
};

// Adds ms_bloqueado and ms_na_fila, per iteration, from inicio to now.
void ContaEsperas(benchmark::State& state, const Tempos& inicio)
{
    const Tempos fim = Tempos::Agora();
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const qint64 fila = fim.fila - inicio.fila;
    const qint64 bloqueado = (fim.parede - inicio.parede) - (fim.processador - inicio.processador) - fila;
    state.counters["ms_bloqueado"] = double(bloqueado) / 1e6 / n;
    state.counters["ms_na_fila"] = double(fila) / 1e6 / n;
}

constexpr int kPlanos = 20;
const QString kOper = QStringLiteral("000019");
const QString kSemErros = QStringLiteral("Comunicado sem erros de preenchimento");

// The plans and rows of a communication of the given contracts.
std::function<void(TConnection&)> PreencheComunicado(int contratos)
{
    return [contratos](TConnection& c) {
        for (int p = 1; p <= kPlanos; ++p)
            c.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
                      "VALUES (?, ?, ?, '999999999')",
                      {p, kOper, QStringLiteral("Plano %1").arg(p)});
        InsereReajustesValidos(c, kOper, kPlanos, contratos);
    };
}

void BM_ValidaReajuste(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    ComunicadoBench com(kOper, PreencheComunicado(contratos));
    TfraValidaReajuste pagina;
    pagina.resize(1000, 600);
    pagina.show();
    ValidacaoPeloMenu = true;
    ErrosGravacaoNaGrade = false;
    const double antes = double(StatusKb("VmRSS")) / 1024;
    const Tempos inicio = Tempos::Agora();
    for (auto _ : state) {
        pagina.SetData(EncodeDate(2004, 1, 31));
        pagina.SetSequencia(1);
        pagina.ValidaComunicado();
        const TExtStringGrid& g = *pagina.stgValida;
        if (pagina.ErrosEncontrados() || g.RowCount() != contratos + 1 || g.Cells(4, 1) != kSemErros ||
            g.Cells(4, contratos) != kSemErros) {
            const std::string motivo = "the communication did not pass: " + g.Cells(4, 1).toStdString();
            state.SkipWithError(motivo.c_str());
            break;
        }
    }
    ContaEsperas(state, inicio);
    ValidacaoPeloMenu = false;
    state.SetItemsProcessed(state.iterations() * contratos);
    // The main window leaves the page.
    pagina.Grava();
    state.counters["mb_residente_antes"] = antes;
    state.counters["mb_residente_deixada"] = double(StatusKb("VmRSS")) / 1024;
}

// The plan-by-adjustment join of the communication, every column of the row.
constexpr const char* kJuncao =
    "SELECT P.NM_PLANO, P.NR_REG_PLANO, R.* FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R "
    "WHERE P.SEQ_PLANO = R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER "
    "AND R.NR_REGS_OPER = ? AND R.DT_INIC_VIGN = ? AND R.SEQ_COMUNICADO = ? "
    "ORDER BY R.SEQ_PLANO, R.SEQ_REAJUSTE";

void BM_BareSelectRows(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    ComunicadoBench com(kOper, PreencheComunicado(contratos));
    sqlite3* h = AbreBruto(com.db.File());
    for (auto _ : state) {
        sqlite3_stmt* linhas = nullptr;
        sqlite3_prepare_v2(h, kJuncao, -1, &linhas, nullptr);
        sqlite3_stmt* itens = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                           "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO FROM TB_ITEM_DESP_REAJUSTE "
                           "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ? AND SEQ_PLANO = ? "
                           "AND SEQ_REAJUSTE = ?",
                           -1, &itens, nullptr);
        sqlite3_bind_text(linhas, 1, "000019", -1, SQLITE_STATIC);
        sqlite3_bind_text(linhas, 2, "2004-01-31", -1, SQLITE_STATIC);
        sqlite3_bind_int(linhas, 3, 1);
        const int colPlano = 2 + 3;     // SEQ_PLANO among R.*
        const int colReajuste = 2 + 4;  // SEQ_REAJUSTE among R.*
        int n = 0;
        while (sqlite3_step(linhas) == SQLITE_ROW) {
            LeColunas(linhas);
            sqlite3_bind_text(itens, 1, "000019", -1, SQLITE_STATIC);
            sqlite3_bind_text(itens, 2, "2004-01-31", -1, SQLITE_STATIC);
            sqlite3_bind_int(itens, 3, 1);
            sqlite3_bind_int(itens, 4, sqlite3_column_int(linhas, colPlano));
            sqlite3_bind_int(itens, 5, sqlite3_column_int(linhas, colReajuste));
            while (sqlite3_step(itens) == SQLITE_ROW)
                LeColunas(itens);
            sqlite3_reset(itens);
            ++n;
        }
        sqlite3_finalize(linhas);
        sqlite3_finalize(itens);
        if (n != contratos) {
            state.SkipWithError("the rows were not all read");
            break;
        }
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * contratos);
}

// The same rows and items, each read once: the join stepped to its end, then
// every item of the communication in one statement, every column read.
void BM_BareSelectRowsOnce(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    ComunicadoBench com(kOper, PreencheComunicado(contratos));
    sqlite3* h = AbreBruto(com.db.File());
    const Tempos inicio = Tempos::Agora();
    for (auto _ : state) {
        sqlite3_stmt* linhas = nullptr;
        sqlite3_prepare_v2(h, kJuncao, -1, &linhas, nullptr);
        sqlite3_stmt* itens = nullptr;
        sqlite3_prepare_v2(h, kItensDoComunicado, -1, &itens, nullptr);
        for (sqlite3_stmt* s : {linhas, itens}) {
            sqlite3_bind_text(s, 1, "000019", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, "2004-01-31", -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 3, 1);
        }
        int n = 0;
        while (sqlite3_step(linhas) == SQLITE_ROW) {
            LeColunas(linhas);
            ++n;
        }
        while (sqlite3_step(itens) == SQLITE_ROW)
            LeColunas(itens);
        sqlite3_finalize(linhas);
        sqlite3_finalize(itens);
        if (n != contratos) {
            state.SkipWithError("the rows were not all read");
            break;
        }
    }
    ContaEsperas(state, inicio);
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * contratos);
}

}  // namespace

BENCHMARK(BM_ValidaReajuste)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectRowsOnce)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The page is a widget: it needs an application, and no screen.
    return RodaBenchmarks(argc, argv);
}
