// Opening a communication of 10,000 contracts through the data module and
// walking its plan x adjustment rows, against the statements its open runs
// (the operator's plans, the join of the adjustments with the plans, the count
// of the communication's adjustments, whose rows then come from the join)
// prepared, bound and stepped through the bare engine, every column of every
// row read once in the type it is stored in, as a dataset that holds the rows
// must, and the walk's contract and modality name taken from each join row.
#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/app/TempDatabase.h"

#include <benchmark/benchmark.h>
// Defined before the header so that it declares sqlite3_key, which BM_BareSelect calls to open the
// keyed database.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kContratos = 10000;
// The 10,000 adjustments spread evenly over these plans, 100 per plan.
constexpr int kPlanos = 100;

// Builds and loads the database on the first call only. Both benchmarks then share it. The pointer
// is never deleted, so the file stays for the whole run.
const TempDatabase& Banco()
{
    static TempDatabase* db = [] {
        auto* t = new TempDatabase();
        TConnection con;
        t->Conecta(con);
        // All of the loading happens inside this one transaction and is committed at the end.
        TTransaction carga(con);
        con.Execute(QStringLiteral("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES ('000001', 'Op')"));
        con.Execute(QStringLiteral("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                                   "VALUES ('000001', '2024-05-01', 1, '3.1.5')"));
        // Plan p gets the name "Plano p" and the registration 400000 + p, so plan 1 gets 400001.
        for (int p = 1; p <= kPlanos; ++p)
            con.Execute(QStringLiteral("INSERT INTO TB_PLANO_REAJUSTE VALUES (?, '000001', ?, ?)"),
                        {p, QStringLiteral("Plano %1").arg(p), QString::number(400000 + p)});
        const QString just(120, QLatin1Char('j'));
        // Adjustment i goes to plan i % 100 + 1, so i = 1 goes to plan 2 and i = 100 to plan 1.
        // Its SEQ_REAJUSTE is i and its contract is "CTi". IN_PATR is 2 for odd i and 3 for even
        // i. The justification is the 120-character text.
        for (int i = 1; i <= kContratos; ++i)
            con.Execute(QStringLiteral("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                                       "SEQ_REAJUSTE, NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, "
                                       "DT_INIC_ANLS, DT_FIM_ANLS, PC_REAJ, NR_BENE, TX_JUST_TECN, "
                                       "SG_UF_CONTRATO_REAJ, CD_MOTIVO_REAJUSTE) VALUES ('000001', '2024-05-01', 1, "
                                       "?, ?, ?, ?, '2024-05-01', '2025-04-30', '2023-01-01', '2023-12-31', 7.5, 12, "
                                       "?, 'SP', 1)"),
                        {i % kPlanos + 1, i, QStringLiteral("CT%1").arg(i), i % 2 ? 2 : 3, just});
        carga.Commit();
        // Closed here, so each benchmark reads through a connection of its own.
        con.Close();
        return t;
    }();
    return *db;
}

void BM_AbreReajustesComunicado(benchmark::State& state)
{
    const TempDatabase& db = Banco();
    TdmKWS dm;
    // The data module's connection is pointed at the shared file.
    db.Conecta(*dm.adoconKWS);
    OrdemReajustes = 1;
    // Matches the DT_INIC_VIGN of the loaded communication.
    const TDateTime data = EncodeDate(2024, 5, 1);
    for (auto _ : state) {
        dm.AbreReajustesComunicado(QStringLiteral("000001"), data, 1);
        TQuery& q = *dm.qryReajContr;
        TField& contrato = q.FieldByName(QStringLiteral("NR_CONTRATO"));
        TField& patr = q.FieldByName(QStringLiteral("NM_PATR"));
        int n = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            benchmark::DoNotOptimize(contrato.AsString());
            benchmark::DoNotOptimize(patr.AsString());
            ++n;
        }
        // Every loaded adjustment must come back on each open. Otherwise the run is marked as an
        // error.
        if (n != kContratos)
            state.SkipWithError("wrong row count");
    }
    // One item per adjustment row walked.
    state.SetItemsProcessed(state.iterations() * kContratos);
}

// Steps the statement, bound to the texts and then, when it has one more
// parameter, the sequence 1; each row's columns read in their stored type,
// then handed to porLinha.
template <class PorLinha>
void Walk(sqlite3* h, const char* sql, std::initializer_list<const char*> texts, PorLinha porLinha)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    int i = 1;
    for (const char* t : texts)
        sqlite3_bind_text(st, i++, t, -1, SQLITE_STATIC);
    // If the statement has one more parameter than there are texts, that parameter gets 1. The
    // join has 3 parameters and 2 texts, so i is 3 and the third gets 1. The plans query has 1
    // parameter and 1 text, so i is 2 and nothing more is bound.
    if (sqlite3_bind_parameter_count(st) >= i)
        sqlite3_bind_int(st, i, 1);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            // NULL columns fall to the default case and read nothing.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(st, c));
                benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
                break;
            default: break;
            }
        }
        // Called after every column of the current row has been read.
        porLinha(st);
    }
    sqlite3_finalize(st);
}

// Prepares the statement only to read its column names. Returns the index of the last column named
// nome, or -1 when no column has that name.
int Coluna(sqlite3* h, const char* sql, const char* nome)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    int achada = -1;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (std::strcmp(sqlite3_column_name(st, c), nome) == 0)
            achada = c;
    sqlite3_finalize(st);
    return achada;
}

void BM_BareSelect(benchmark::State& state)
{
    const TempDatabase& db = Banco();
    const QByteArray path = db.File().toLocal8Bit();
    const QByteArray key = SenhaBanco().toUtf8();
    sqlite3* h = nullptr;
    // Opens the existing file without creating it.
    sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // The key must be set before the first read of the encrypted file.
    sqlite3_key(h, key.constData(), int(key.size()));
    static const char juncao[] =
        "SELECT P.NM_PLANO, P.NR_REG_PLANO, R.* FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R "
        "WHERE P.SEQ_PLANO = R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER AND R.NR_REGS_OPER = ? "
        "AND R.DT_INIC_VIGN = ? AND R.SEQ_COMUNICADO = ? ORDER BY P.SEQ_PLANO,R.SEQ_REAJUSTE";
    // Looked up once, before timing. In the join they fall after the two plan columns, among R.*.
    const int contrato = Coluna(h, juncao, "NR_CONTRATO"), patr = Coluna(h, juncao, "IN_PATR");
    const QString com = QStringLiteral("Com patrocinador"), sem = QStringLiteral("Sem patrocinador");
    for (auto _ : state) {
        // The operator's plans are walked and their rows dropped, as the module's open also runs
        // this query.
        Walk(h, "SELECT * FROM TB_PLANO_REAJUSTE WHERE NR_REGS_OPER = ?", {"000001"}, [](sqlite3_stmt*) {});
        int n = 0;
        Walk(h, juncao, {"000001", "2024-05-01"}, [&](sqlite3_stmt* st) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, contrato));
            // The odd-numbered adjustments, which have IN_PATR 2, map to "Com patrocinador". All
            // the others map to "Sem patrocinador".
            benchmark::DoNotOptimize(sqlite3_column_int(st, patr) == 2 ? com : sem);
            ++n;
        });
        int contados = 0;
        // The single COUNT row sets contados. It must equal the join's row count.
        Walk(h, "SELECT COUNT(*) FROM TB_REAJUSTE WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ?",
             {"000001", "2024-05-01"}, [&](sqlite3_stmt* st) { contados = sqlite3_column_int(st, 0); });
        if (n != kContratos || contados != kContratos)
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kContratos);
}

}  // namespace

// Reported in milliseconds, the same unit as the bare-engine benchmark it is compared with.
BENCHMARK(BM_AbreReajustesComunicado)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
