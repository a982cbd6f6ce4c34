// Saving a plan of 2,000 contracts from the contract page, every row edited,
// and loading it back into the grid, against the same rows updated bare (one
// prepared statement, one transaction) and read back with a bare select of
// the plan x adjustment join, every column read.
//
// Opening the page on a communication of 100,000 contracts (in ten plans, and
// all in one plan) as the main window shows it, against its floor: the
// operator's plans and the plan x adjustment join stepped through the bare
// engine, every column read. Goal: at most 1.5 times the floor. Counter
// bytes_mantidos_por_contrato: the heap the page holds once it has been
// opened and left, per contract of the communication (goal: at most 1 KB);
// mb_residente_antes and mb_residente_deixada: the resident size before the
// first opening and after the last leave.
//
// Leaving the page with one plan of 100,000 contracts (the save, then the
// grid's rows given back): untouched, after a click and moves with nothing
// typed, and after one edited cell; each against its floor, which gives back
// the same grid and, before that, does the least that finding and writing
// the change needs: compares a version and the plan's key; each row's stamp
// and sequence with those remembered; the edited row updated bare and
// committed. Goal: at most 1.5 times the floor.
#include "app/udmKWS.h"
#include "bench/BenchDados.h"
#include "entry/Quadro6.h"
#include "grid/ExtGrid.h"
#include "platform/db/Connection.h"
#include "platform/rtl/DateTime.h"
#include "platform/sys/Memory.h"
#include "platform/ui/GridCellStore.h"
#include "tests/support/MemoriaProcesso.h"
#include "tests/support/app/TempDatabase.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kLinhas = 2000;
const char* const kOper = "000001";

using Col = TfraContratoColetivo::Coluna;

// The cells of one typed row, column by column.
std::vector<QString> Linha(int i)
{
    std::vector<QString> c(TfraContratoColetivo::NumColunas);
    c[Col::colJustificativa] = QStringLiteral("Justificativa técnica do contrato %1").arg(i);
    c[Col::colRegistroPlano] = QStringLiteral("123456789");
    c[Col::colContrato] = QStringLiteral("CT%1").arg(i);
    c[Col::colModalidade] = i % 2 ? QStringLiteral("Com patrocinador") : QStringLiteral("Sem patrocinador");
    c[Col::colInicioAplicacao] = QStringLiteral("05/2024");
    c[Col::colFimAplicacao] = QStringLiteral("04/2025");
    c[Col::colInicioAnalise] = QStringLiteral("01/2023");
    c[Col::colFimAnalise] = QStringLiteral("12/2023");
    c[Col::colPercentual] = QStringLiteral("7,50");
    c[Col::colBeneficiarios] = QString::number(10 + i % 500);
    c[Col::colUF] = QStringLiteral("SP");
    c[Col::colDispersao] = QStringLiteral("E");
    c[Col::colMotivo] = QStringLiteral("Variação de Custos assistenciais");
    c[Col::colLinear] = QStringLiteral("S");
    c[Col::colFranquia] = QStringLiteral("N");
    c[Col::colPercentualFranquia] = QStringLiteral("0,00");
    c[Col::colCodigoPlano] = QStringLiteral("999999999");
    c[Col::colSeqReajuste] = QString::number(i);
    return c;
}

std::unique_ptr<TempDatabase> NovoBanco()
{
    auto db = std::make_unique<TempDatabase>();
    db->Execute(QStringLiteral("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES (?, 'Op')"),
                {QString::fromLatin1(kOper)});
    db->Execute(QStringLiteral("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, ?, 'Plano', '123456789')"),
                {QString::fromLatin1(kOper)});
    db->Execute(QStringLiteral("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, "
                               "IN_TRANSMITIDO, VERSAO_KVD) VALUES (?, '2024-05-01', 1, 0, '3.1.5')"),
                {QString::fromLatin1(kOper)});
    return db;
}

// The beneficiaries every row is given in a round: never twice the same in a row.
int Beneficiarios(int volta)
{
    return 600 + volta % 2;
}

void BM_GravaCarregaGrade(benchmark::State& state)
{
    auto db = NovoBanco();
    VersaoComunicado = QStringLiteral("3.1.5");
    OrdemReajustes = 1;
    DataComunicado = -1.0;
    TdmKWS dm;
    AbreModulo(dm, *db);
    dm.tblOper->Open();
    {
        TfraContratoColetivo fra;
        fra.SetSelecionaPrimeiroPlano(true);
        fra.Carrega();
        TExtStringGrid& g = *fra.stgContrato;
        g.SetRowCount(kLinhas + 1);
        for (int r = 1; r <= kLinhas; ++r) {
            const std::vector<QString> cells = Linha(r);
            for (int c = 1; c < TfraContratoColetivo::NumColunas; ++c)
                g.SetCells(c, r, cells[size_t(c)]);
        }
        // Stored once; each round then changes every row, as the floor's
        // updates do.
        if (!fra.GravaGrade()) {
            state.SkipWithError("save failed");
            return;
        }
        fra.CarregaGrade();
        int volta = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const QString beneficiarios = QString::number(Beneficiarios(++volta));
            for (int r = 1; r <= kLinhas; ++r)
                g.SetCells(Col::colBeneficiarios, r, beneficiarios);
            state.ResumeTiming();
            if (!fra.GravaGrade()) {
                state.SkipWithError("save failed");
                break;
            }
            fra.CarregaGrade();
            if (g.RowCount() != kLinhas + 1 || g.Cells(Col::colContrato, kLinhas) != QStringLiteral("CT%1").arg(kLinhas) ||
                g.Cells(Col::colBeneficiarios, kLinhas) != beneficiarios) {
                state.SkipWithError("rows lost");
                break;
            }
        }
    }
    dmKWS = nullptr;
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

void BM_BareUpdateSelect(benchmark::State& state)
{
    auto db = NovoBanco();
    sqlite3* h = AbreBruto(db->File());

    // The values the page stores, already converted.
    struct Valores {
        QByteArray contrato, justificativa, beneficiarios;
        int patr, seq;
    };
    std::vector<Valores> linhas;
    for (int i = 1; i <= kLinhas; ++i) {
        const std::vector<QString> c = Linha(i);
        linhas.push_back({c[Col::colContrato].toUtf8(), c[Col::colJustificativa].toUtf8(),
                          c[Col::colBeneficiarios].toUtf8(), i % 2 ? 2 : 3, i});
    }
    // The rows stored once, as the page's first save stores them.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO TB_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, DT_INIC_VIGN, NR_CONTRATO, "
                       "DT_INIC_ANLS, DT_FIM_ANLS, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, NR_BENE, PC_REAJ, "
                       "SEQ_REAJUSTE, SEQ_COMUNICADO, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, "
                       "CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, IN_PATR, TX_JUST_TECN, LG_INT_FRANQ_COPART, "
                       "PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) VALUES ('000001', 1, '2024-05-01', ?, "
                       "'2023-01-01', '2023-12-01', '2024-05-01', '2025-04-01', ?, 7.5, ?, 1, 'SP', 'E', 1, "
                       "'S', ?, ?, 'N', 0, '999999999')",
                       -1, &ins, nullptr);
    for (const Valores& v : linhas) {
        sqlite3_bind_text(ins, 1, v.contrato.constData(), int(v.contrato.size()), SQLITE_STATIC);
        sqlite3_bind_int(ins, 2, v.beneficiarios.toInt());
        sqlite3_bind_int(ins, 3, v.seq);
        sqlite3_bind_int(ins, 4, v.patr);
        sqlite3_bind_text(ins, 5, v.justificativa.constData(), int(v.justificativa.size()), SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);

    int volta = 0;
    for (auto _ : state) {
        const int beneficiarios = Beneficiarios(++volta);
        // Every value of each row written again, the beneficiaries changed.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* upd = nullptr;
        sqlite3_prepare_v2(h,
                           "UPDATE TB_REAJUSTE SET NR_CONTRATO = ?, DT_INIC_ANLS = '2023-01-01', "
                           "DT_FIM_ANLS = '2023-12-01', DT_INIC_APLIC_REAJ = '2024-05-01', "
                           "DT_FIM_APLIC_REAJ = '2025-04-01', NR_BENE = ?, PC_REAJ = 7.5, SG_UF_CONTRATO_REAJ = 'SP', "
                           "CD_UF_CONTRATO_MAJO = 'E', CD_MOTIVO_REAJUSTE = 1, LG_REAJUSTE_LINEAR = 'S', IN_PATR = ?, "
                           "TX_JUST_TECN = ?, LG_INT_FRANQ_COPART = 'N', PC_REAJ_COPART_FRANQ = 0, "
                           "CD_PLANO_OPER = '999999999' WHERE NR_REGS_OPER = '000001' AND DT_INIC_VIGN = '2024-05-01' "
                           "AND SEQ_COMUNICADO = 1 AND SEQ_PLANO = 1 AND SEQ_REAJUSTE = ?",
                           -1, &upd, nullptr);
        for (const Valores& v : linhas) {
            sqlite3_bind_text(upd, 1, v.contrato.constData(), int(v.contrato.size()), SQLITE_STATIC);
            sqlite3_bind_int(upd, 2, beneficiarios);
            sqlite3_bind_int(upd, 3, v.patr);
            sqlite3_bind_text(upd, 4, v.justificativa.constData(), int(v.justificativa.size()), SQLITE_STATIC);
            sqlite3_bind_int(upd, 5, v.seq);
            sqlite3_step(upd);
            sqlite3_reset(upd);
        }
        sqlite3_finalize(upd);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);

        sqlite3_stmt* sel = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT P.NM_PLANO, P.NR_REG_PLANO, R.* FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R "
                           "WHERE P.SEQ_PLANO = R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER "
                           "AND R.NR_REGS_OPER = '000001' AND R.DT_INIC_VIGN = '2024-05-01' "
                           "AND R.SEQ_COMUNICADO = 1 ORDER BY P.SEQ_PLANO, R.SEQ_REAJUSTE",
                           -1, &sel, nullptr);
        int n = 0;
        while (sqlite3_step(sel) == SQLITE_ROW) {
            const int cols = sqlite3_column_count(sel);
            for (int c = 0; c < cols; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(sel, c));
            ++n;
        }
        sqlite3_finalize(sel);
        if (n != kLinhas) {
            state.SkipWithError("wrong row count");
            break;
        }
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

// The communication of the opening benchmarks, built once per shape for the
// page and its floor (100,000 contracts with their fifteen items each take
// long to store); the floor, which runs second, drops it.
const QString kOperGrande = QStringLiteral("000027");

std::map<std::pair<int, int>, std::unique_ptr<ComunicadoBench>>& Bancos()
{
    static std::map<std::pair<int, int>, std::unique_ptr<ComunicadoBench>> bancos;
    return bancos;
}

ComunicadoBench& ComunicadoGrande(int contratos, int planos)
{
    auto& com = Bancos()[{contratos, planos}];
    if (!com)
        com = std::make_unique<ComunicadoBench>(kOperGrande, [&](TConnection& c) {
            for (int p = 1; p <= planos; ++p)
                c.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
                          "VALUES (?, ?, ?, '999999999')",
                          {p, kOperGrande, QStringLiteral("Plano %1").arg(p)});
            InsereReajustesValidos(c, kOperGrande, planos, contratos);
        });
    dmKWS = com->dm.get();
    return *com;
}

// Heap bytes in use, small blocks and mapped ones.
double HeapEmUso()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// Arguments: contracts, plans.
void BM_AbrePaginaContrato(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    const int planos = int(state.range(1));
    ComunicadoBench& com = ComunicadoGrande(contratos, planos);
    VersaoComunicado = QStringLiteral("3.1.5");
    OrdemReajustes = 1;
    DataComunicado = EncodeDate(2004, 1, 31);
    const int linhasPlano = (contratos + planos - 1) / planos;
    ReturnFreedMemory();
    const double mbAntes = double(StatusKb("VmRSS")) / 1024;
    double heapAntes = 0;
    {
        TfraContratoColetivo fra;
        heapAntes = HeapEmUso();
        for (auto _ : state) {
            fra.SetSelecionaPrimeiroPlano(true);
            fra.Carrega();
            state.PauseTiming();
            const TExtStringGrid& g = *fra.stgContrato;
            if (g.RowCount() != linhasPlano + 1 || g.Cells(Col::colContrato, 1) != QStringLiteral("CT-100000")) {
                state.SkipWithError("the first plan's rows are not in the grid");
                break;
            }
            // The main window leaves the page: its rows are saved.
            fra.Grava();
            fra.PaginaDeixada();
            state.ResumeTiming();
        }
        state.counters["bytes_mantidos_por_contrato"] = (HeapEmUso() - heapAntes) / contratos;
        ReturnFreedMemory();
        state.counters["mb_residente_deixada"] = double(StatusKb("VmRSS")) / 1024;
    }
    state.counters["mb_residente_antes"] = mbAntes;
    com.dm->qryReajContr->Close();
    com.dm->qryReajuste->Close();
    com.dm->qryPlano->Close();
    state.SetItemsProcessed(state.iterations() * contratos);
}

// What was done on the page before it is left.
enum Visita { Intocada = 0, CliqueEMovimentos = 1, UmaCelulaEditada = 2 };

// The row whose beneficiaries are edited, in the middle of the plan.
constexpr int kLinhaEditada = 50000;

// The beneficiaries the edited row is given in a round: never twice the same in a row.
int BeneficiariosEditados(int volta)
{
    return 700 + volta % 2;
}

// The visit: a click writes its cell's text back and the cursor moves to the
// last row and back; an edit changes one row's beneficiaries.
void Visita(TExtStringGrid& g, int visita, int volta)
{
    if (visita == CliqueEMovimentos) {
        g.SetCells(Col::colUF, 2, QString(g.Cells(Col::colUF, 2)));
        g.SetRow(g.RowCount() - 1);
        g.SetRow(1);
    } else if (visita == UmaCelulaEditada) {
        g.SetCells(Col::colBeneficiarios, kLinhaEditada, QString::number(BeneficiariosEditados(volta)));
    }
}

// Arguments: contracts (all in one plan), visit. Leaving the page that shows
// them, the rows opened just before.
void BM_DeixaPaginaContrato(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    const int visita = int(state.range(1));
    ComunicadoBench& com = ComunicadoGrande(contratos, 1);
    VersaoComunicado = QStringLiteral("3.1.5");
    OrdemReajustes = 1;
    DataComunicado = EncodeDate(2004, 1, 31);
    ReturnFreedMemory();
    double heapAntes = 0;
    double picoSaida = 0;
    int volta = 0;
    {
        TfraContratoColetivo fra;
        heapAntes = HeapEmUso();
        for (auto _ : state) {
            state.PauseTiming();
            fra.SetSelecionaPrimeiroPlano(true);
            fra.Carrega();
            if (fra.stgContrato->RowCount() != contratos + 1) {
                state.SkipWithError("the plan's rows are not in the grid");
                break;
            }
            Visita(*fra.stgContrato, visita, ++volta);
            const double heapAberta = HeapEmUso();
            state.ResumeTiming();
            fra.Grava();
            fra.PaginaDeixada();
            state.PauseTiming();
            picoSaida = std::max(picoSaida, (HeapEmUso() - heapAberta) / (1024 * 1024));
            state.ResumeTiming();
        }
        state.counters["mb_heap_a_mais_depois_de_deixar"] = picoSaida;
        state.counters["bytes_mantidos_por_contrato"] = (HeapEmUso() - heapAntes) / contratos;
    }
    // What the leaves wrote: the edited row's beneficiaries, and nothing else.
    const int gravados = com.db.Scalar(QStringLiteral("SELECT NR_BENE FROM TB_REAJUSTE WHERE SEQ_REAJUSTE = %1")
                                           .arg(kLinhaEditada))
                             .toInt();
    if (visita == UmaCelulaEditada ? gravados != BeneficiariosEditados(volta)
                                   : gravados != 10 + (kLinhaEditada - 1) % 500)
        state.SkipWithError("the stored rows are not what the page shows");
    com.dm->qryReajContr->Close();
    com.dm->qryReajuste->Close();
    com.dm->qryPlano->Close();
    state.SetItemsProcessed(state.iterations() * contratos);
}

// The floor of leaving: the same grid given back, and before that the least
// the visit asks: a version and the plan's key compared; each row's stamp and
// sequence compared with those remembered; the edited row's values updated
// bare in one transaction.
void BM_BareDeixaPagina(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    const int visita = int(state.range(1));
    ComunicadoBench& com = ComunicadoGrande(contratos, 1);
    VersaoComunicado = QStringLiteral("3.1.5");
    OrdemReajustes = 1;
    DataComunicado = EncodeDate(2004, 1, 31);
    sqlite3* h = AbreBruto(com.db.File());
    sqlite3_exec(h, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    const QByteArray oper = kOperGrande.toUtf8();
    const char* const colunas[] = {"NR_CONTRATO", "DT_INIC_ANLS", "DT_FIM_ANLS", "DT_INIC_APLIC_REAJ",
                                   "DT_FIM_APLIC_REAJ", "NR_BENE", "PC_REAJ", "SG_UF_CONTRATO_REAJ",
                                   "CD_UF_CONTRATO_MAJO", "CD_MOTIVO_REAJUSTE", "LG_REAJUSTE_LINEAR", "IN_PATR",
                                   "TX_JUST_TECN", "LG_INT_FRANQ_COPART", "PC_REAJ_COPART_FRANQ", "CD_PLANO_OPER"};
    const int nColunas = int(std::size(colunas));
    const int colBeneficiarios = 5;
    QByteArray sel = "SELECT ", upd = "UPDATE TB_REAJUSTE SET ";
    for (int c = 0; c < nColunas; ++c) {
        sel += QByteArray(c ? ", " : "") + colunas[c];
        upd += QByteArray(c ? ", " : "") + colunas[c] + " = ?";
    }
    const QByteArray chave = " WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = '2004-01-31' AND SEQ_COMUNICADO = 1 "
                             "AND SEQ_PLANO = 1 AND SEQ_REAJUSTE = ?";
    sel += " FROM TB_REAJUSTE" + chave;
    upd += chave;
    // The edited row's values as stored, read once.
    std::vector<sqlite3_value*> valores;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sel.constData(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, oper.constData(), int(oper.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, kLinhaEditada);
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < nColunas; ++c)
                valores.push_back(sqlite3_value_dup(sqlite3_column_value(st, c)));
        sqlite3_finalize(st);
    }
    int volta = 0;
    if (int(valores.size()) != nColunas)
        state.SkipWithError("the edited row is not stored");
    else {
        TfraContratoColetivo fra;
        TExtStringGrid& g = *fra.stgContrato;
        const TGridCellStore& celulas = std::as_const(g).CellStore();
        const QString chavePlano = kOperGrande + QStringLiteral("/1");
        for (auto _ : state) {
            state.PauseTiming();
            fra.SetSelecionaPrimeiroPlano(true);
            fra.Carrega();
            if (g.RowCount() != contratos + 1) {
                state.SkipWithError("the plan's rows are not in the grid");
                break;
            }
            const quint64 versao = celulas.Version();
            std::vector<int> seqs;
            seqs.reserve(size_t(contratos));
            for (int r = 1; r <= contratos; ++r)
                seqs.push_back(celulas.Text(Col::colSeqReajuste, r).toInt());
            Visita(g, visita, ++volta);
            state.ResumeTiming();

            if (visita == Intocada) {
                benchmark::DoNotOptimize(celulas.Version() == versao &&
                                         chavePlano == kOperGrande + QStringLiteral("/1"));
            } else if (visita == CliqueEMovimentos) {
                size_t mudadas = 0;
                for (int r = 1; r <= contratos; ++r) {
                    int seq = 0;
                    for (QChar c : celulas.Text(Col::colSeqReajuste, r))
                        seq = seq * 10 + (c.unicode() - u'0');
                    mudadas += celulas.RowChanged(r) > versao || seq != seqs[size_t(r - 1)] ? 1 : 0;
                }
                benchmark::DoNotOptimize(mudadas);
            } else {
                sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(h, upd.constData(), -1, &st, nullptr);
                for (int c = 0; c < nColunas; ++c) {
                    if (c == colBeneficiarios)
                        sqlite3_bind_int(st, c + 1, BeneficiariosEditados(volta));
                    else
                        sqlite3_bind_value(st, c + 1, valores[size_t(c)]);
                }
                sqlite3_bind_text(st, nColunas + 1, oper.constData(), int(oper.size()), SQLITE_STATIC);
                sqlite3_bind_int(st, nColunas + 2, kLinhaEditada);
                if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(h) != 1)
                    state.SkipWithError("the edited row was not updated");
                sqlite3_finalize(st);
                sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            }
            // The grid given back, as leaving gives it.
            g.SetRowCount(2);
            g.ClearRows(1, 1);
            ReturnFreedMemory();
        }
    }
    for (sqlite3_value* v : valores)
        sqlite3_value_free(v);
    sqlite3_close(h);
    com.dm->qryReajContr->Close();
    com.dm->qryReajuste->Close();
    com.dm->qryPlano->Close();
    state.SetItemsProcessed(state.iterations() * contratos);
    if (visita == UmaCelulaEditada)
        Bancos().erase({contratos, 1});
    dmKWS = nullptr;
}

void BM_BareSelectPagina(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    const int planos = int(state.range(1));
    ComunicadoBench& com = ComunicadoGrande(contratos, planos);
    sqlite3* h = AbreBruto(com.db.File());
    // A connection derives its key at its first statement; the page's
    // connection did so before it was measured.
    sqlite3_exec(h, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    const QByteArray oper = kOperGrande.toUtf8();
    for (auto _ : state) {
        int n = 0;
        for (const char* sql :
             {"SELECT * FROM TB_PLANO_REAJUSTE WHERE NR_REGS_OPER = ?",
              "SELECT P.NM_PLANO, P.NR_REG_PLANO, R.* FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R "
              "WHERE P.SEQ_PLANO = R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER AND R.NR_REGS_OPER = ? "
              "AND R.DT_INIC_VIGN = ? AND R.SEQ_COMUNICADO = ? ORDER BY P.SEQ_PLANO, R.SEQ_REAJUSTE"}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
            // Bound as the page binds them, so that the engine plans the
            // statement alike.
            sqlite3_bind_text(st, 1, oper.constData(), int(oper.size()), SQLITE_STATIC);
            if (sqlite3_bind_parameter_count(st) == 3) {
                sqlite3_bind_text(st, 2, "2004-01-31", -1, SQLITE_STATIC);
                sqlite3_bind_int(st, 3, 1);
            }
            n = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                LeColunas(st);
                ++n;
            }
            sqlite3_finalize(st);
        }
        if (n != contratos) {
            state.SkipWithError("wrong row count");
            break;
        }
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * contratos);
    Bancos().erase({contratos, planos});
    dmKWS = nullptr;
}

}  // namespace

BENCHMARK(BM_GravaCarregaGrade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareUpdateSelect)->Unit(benchmark::kMillisecond);
// Each shape's page, then its floor on the same database.
BENCHMARK(BM_AbrePaginaContrato)->Args({100000, 10})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSelectPagina)->Args({100000, 10})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbrePaginaContrato)->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSelectPagina)->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
// Leaving the page with one plan of 100,000 contracts after each visit, then
// its floor; the last floor drops the database.
BENCHMARK(BM_DeixaPaginaContrato)->Args({100000, Intocada})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareDeixaPagina)->Args({100000, Intocada})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeixaPaginaContrato)->Args({100000, CliqueEMovimentos})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareDeixaPagina)->Args({100000, CliqueEMovimentos})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeixaPaginaContrato)->Args({100000, UmaCelulaEditada})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareDeixaPagina)->Args({100000, UmaCelulaEditada})->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // The page is a widget: it needs an application, and no screen.
    return RodaBenchmarks(argc, argv);
}
