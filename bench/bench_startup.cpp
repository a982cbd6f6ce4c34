// The start-up connection with compaction of a large database, against the
// bare engine work it cannot avoid: an integrity check and a VACUUM of the
// same file. Both report the growth of the process's peak resident memory
// during the case ("pico_mb"). The connection also reports the resident
// memory before it ("mb_residente_antes") and once connected and idle
// ("mb_residente_depois"); goal: within 64 MB of each other.
#include "app/BancoVazio.h"
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Application.h"
#include "tests/support/app/TempDatabase.h"
#include "tests/support/MemoriaProcesso.h"

#include <benchmark/benchmark.h>
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <memory>

namespace {

// The peak resident memory is reset to the current one (Linux "clear_refs" 5)
// when the case starts; its growth until the case ends is the case's peak.
struct PicoMemoria {
    double base = 0;
    double maior = 0;
    void Inicia()
    {
        ReiniciaPico();
        base = double(StatusKb("VmRSS"));
    }
    void Mede() { maior = std::max(maior, double(StatusKb("VmHWM")) - base); }
    void Publica(benchmark::State& state) const { state.counters["pico_mb"] = maior / 1024.0; }
};

// About 50 MB of adjustment rows, and the 15 franchise items every imported
// contract holds.
const TempDatabase& GrandeBanco()
{
    static TempDatabase* db = [] {
        auto* t = new TempDatabase();
        TConnection con;
        t->Conecta(con);
        TTransaction carga(con);
        con.Execute(QStringLiteral("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                                   "VALUES ('000001', 'Operadora', '11222333000181')"));
        con.Execute(QStringLiteral("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO) "
                                   "VALUES ('000001', '2024-05-01', 1)"));
        const QString just(180, QLatin1Char('x'));
        for (int i = 1; i <= 150000; ++i)
            con.Execute(QStringLiteral("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, "
                                       "SEQ_PLANO, SEQ_REAJUSTE, NR_CONTRATO, PC_REAJ, NR_BENE, TX_JUST_TECN) "
                                       "VALUES ('000001', '2024-05-01', 1, ?, ?, ?, 7.5, 10, ?)"),
                        {i / 30000 + 1, i % 30000, QString::number(i), just});
        con.Execute(QStringLiteral(
            "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
            "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
            "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, VL_FRANQUIA_ITEM, PC_FRANQUIA_ITEM) "
            "WITH RECURSIVE ITEM(CD) AS (SELECT 1 UNION ALL SELECT CD + 1 FROM ITEM WHERE CD < 15) "
            "SELECT R.NR_REGS_OPER, R.DT_INIC_VIGN, R.SEQ_COMUNICADO, R.SEQ_PLANO, R.SEQ_REAJUSTE, I.CD, "
            "0, 0, 0, 0, 0, 0 FROM TB_REAJUSTE R, ITEM I"));
        carga.Commit();
        con.Close();
        return t;
    }();
    return *db;
}

void BM_ConnectCompact(benchmark::State& state)
{
    const TempDatabase& db = GrandeBanco();
    state.counters["MB"] = double(QFile(db.File()).size()) / (1024.0 * 1024.0);
    PicoMemoria pico;
    double antes = 0, depois = 0;
    for (auto _ : state) {
        pico.Inicia();
        antes = double(StatusKb("VmRSS")) / 1024;
        InicioAbortado = false;
        auto dm = std::make_unique<TdmKWS>();
        dmKWS = dm.get();
        {
            TfrmPrincipal principal;
            principal.SetDiretorioExecutavel(db.Dir());
            principal.ConectaBanco();
            benchmark::DoNotOptimize(principal.Operadora());
            state.PauseTiming();
            pico.Mede();
            depois = double(StatusKb("VmRSS")) / 1024;
        }
        dmKWS = nullptr;
        dm.reset();
        state.ResumeTiming();
    }
    pico.Publica(state);
    state.counters["mb_residente_antes"] = antes;
    state.counters["mb_residente_depois"] = depois;
}

void BM_BareCheckVacuum(benchmark::State& state)
{
    const TempDatabase& db = GrandeBanco();
    const QByteArray path = db.File().toLocal8Bit();
    const QByteArray key = SenhaBanco().toUtf8();
    PicoMemoria pico;
    for (auto _ : state) {
        pico.Inicia();
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(h, key.constData(), int(key.size()));
        sqlite3_exec(h, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "VACUUM", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        pico.Mede();
    }
    pico.Publica(state);
}

}  // namespace

BENCHMARK(BM_ConnectCompact)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareCheckVacuum)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    KvdApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
