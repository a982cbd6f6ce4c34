/*
 * Builds the scratch data the data-window benchmarks share, and the main they run through.
 * ComunicadoBench stores the operator, its communication and the caller's rows in one transaction,
 * then makes its own module the program's data module. AbreModulo does the same for a module the
 * caller owns. InsereReajustesValidos spreads contracts over plans and adds each row's franchise
 * items through InsereItensFranquia. AbreBruto and LeColunas give the bare-engine floors a keyed
 * handle and a full column read.
 */
#include "bench/BenchDados.h"

#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <benchmark/benchmark.h>
// Defined before the include so that sqlite3.h declares sqlite3_key, which AbreBruto calls.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace {

// The fifteen franchise item codes a stored adjustment row carries.
constexpr int kItensFranquia[] = {6, 3, 4, 2, 5, 37, 34, 16, 20, 21, 22, 38, 23, 35, 7};

}  // namespace

ComunicadoBench::ComunicadoBench(const QString& oper, const std::function<void(TConnection&)>& preenche)
{
    VersaoComunicado = QStringLiteral("3.1.5");
    OrdemReajustes = 1;
    dm = std::make_unique<TdmKWS>();
    // The global points into dm; the destructor clears it before dm is destroyed, so it is never
    // left dangling.
    dmKWS = dm.get();
    db.Conecta(*dm->adoconKWS);
    TConnection& c = *dm->adoconKWS;
    // The fixed rows and whatever preenche inserts are committed together at the end.
    TTransaction carga(c);
    c.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
              "VALUES (?, 'Operadora de Saúde', '11222333000181')",
              {oper});
    c.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
              "VALUES (?, '2004-01-31', 1, '3.1.5')",
              {oper});
    preenche(c);
    carga.Commit();
    // Opened only after the commit so that the table sees the operator and Locate can make it
    // current.
    dm->tblOper->Open();
    dm->tblOper->Locate(QStringLiteral("NR_REGS_OPER"), oper);
}

ComunicadoBench::~ComunicadoBench()
{
    dmKWS = nullptr;
}

void AbreModulo(TdmKWS& dm, const TempDatabase& db)
{
    dmKWS = &dm;
    dm.adoconKWS->SetDatabaseName(db.File());
    dm.adoconKWS->SetPassword(SenhaBanco());
    dm.adoconKWS->Open();
}

sqlite3* AbreBruto(const QString& arquivo)
{
    const QByteArray path = arquivo.toLocal8Bit();
    const QByteArray key = SenhaBanco().toUtf8();
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // The key is set right after opening and before any statement runs on the handle.
    sqlite3_key(h, key.constData(), int(key.size()));
    return h;
}

void InsereItensFranquia(TConnection& c, const QString& oper, int plano, int reajuste)
{
    // Only code 6 gets values (100 before, 150 after) and the observation "Consulta"; every other
    // code gets zeros and a null observation.
    for (int codigo : kItensFranquia)
        c.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, "
                  "SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, "
                  "VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                  "VALUES (?, '2004-01-31', 1, ?, ?, ?, ?, ?, 0, 0, ?)",
                  {oper, plano, reajuste, codigo, codigo == 6 ? 100.0 : 0.0, codigo == 6 ? 150.0 : 0.0,
                   codigo == 6 ? QVariant("Consulta") : QVariant()});
}

void InsereReajustesValidos(TConnection& c, const QString& oper, int planos, int contratos)
{
    for (int i = 0; i < contratos; ++i) {
        // Row i goes to plan 1 + i % planos, and its sequence counts up within that plan. With
        // planos = 10 and i = 23, it is plan 4, adjustment 3, contract CT-100023, 33
        // beneficiaries, rate 7.3. Each (plan, adjustment) pair occurs once.
        const int plano = 1 + i % planos;
        const int reajuste = 1 + i / planos;
        c.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                  "SEQ_REAJUSTE, NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, "
                  "DT_FIM_ANLS, PC_REAJ, NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, "
                  "CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, "
                  "CD_PLANO_OPER) VALUES (?, '2004-01-31', 1, ?, ?, ?, 2, '2003-05-01', '2004-04-01', "
                  "'2002-05-01', '2003-04-01', ?, ?, ?, 'SP', 'E', 1, 'S', 'S', ?, ?)",
                  {oper, plano, reajuste, QStringLiteral("CT-%1").arg(100000 + i), 5 + (i % 97) / 10.0,
                   10 + i % 500,
                   QStringLiteral("Reajuste pela variação dos custos assistenciais do contrato %1").arg(i),
                   15 + (i % 97) / 10.0, QStringLiteral("COD-%1").arg(i % 300)});
        InsereItensFranquia(c, oper, plano, reajuste);
    }
}

int RodaBenchmarks(int argc, char** argv)
{
    // Offscreen is set only when no platform is given, so an explicit choice wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Flags that Initialize did not consume end the run with 1 before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void LeColunas(sqlite3_stmt* s)
{
    const int n = sqlite3_column_count(s);
    for (int c = 0; c < n; ++c) {
        // Text and blobs both fall to the default case and are read as text. Nulls are not read.
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(s, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(s, c)); break;
        case SQLITE_NULL: break;
        default: benchmark::DoNotOptimize(sqlite3_column_text(s, c)); break;
        }
    }
}
