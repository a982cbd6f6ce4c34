#include "bench/BenchDados.h"

#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <benchmark/benchmark.h>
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
    dmKWS = dm.get();
    db.Conecta(*dm->adoconKWS);
    TConnection& c = *dm->adoconKWS;
    c.BeginTrans();
    c.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
              "VALUES (?, 'Operadora de Saúde', '11222333000181')",
              {oper});
    c.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
              "VALUES (?, '2004-01-31', 1, '3.1.5')",
              {oper});
    preenche(c);
    c.CommitTrans();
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
    sqlite3_key(h, key.constData(), int(key.size()));
    return h;
}

void InsereItensFranquia(TConnection& c, const QString& oper, int plano, int reajuste)
{
    for (int codigo : kItensFranquia)
        c.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, "
                  "SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, "
                  "VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                  "VALUES (?, '2004-01-31', 1, ?, ?, ?, ?, ?, 0, 0, ?)",
                  {oper, plano, reajuste, codigo, codigo == 6 ? 100.0 : 0.0, codigo == 6 ? 150.0 : 0.0,
                   codigo == 6 ? QVariant("Consulta") : QVariant()});
}

int RodaBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
