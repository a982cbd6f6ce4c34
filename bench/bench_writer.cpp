// The write button in manual mode over a communication of 5,000 contracts
// (one in five with its 15 franchise items, every justification four lines
// long): checks, lines, scrambling, gzip file and the transmitted mark,
// against the floor of the same work done bare: the rows of the communication
// and the items of the rows with changed items read from the same database
// file with prepared statements, their lines built by byte appends, scrambled
// and raw-deflated into memory at the same level.
// Goal: the writer at most 4 times its floor.
#include "app/udmKWS.h"
#include "bench/BenchDados.h"
#include "grid/ExtGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "submission/GravaReajuste.h"
#include "tests/support/app/TempDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLinhas = 5000;
const QString kOper = QStringLiteral("000019");

// Every box is answered with its first button.
class Responde : public DialogResponder {
public:
    int Answer(const DialogRequest& r) override { return r.buttons.empty() ? IDOK : r.buttons.front().result; }
    std::optional<QString> AnswerFile(const FileDialogRequest&) override { return std::nullopt; }
};

struct Valores {
    QByteArray contrato, justificativa;
    int bene;
    double pc;
    bool itens;
};

Valores Linha(int i)
{
    Valores v;
    v.contrato = "CT-" + QByteArray::number(100000 + i);
    v.justificativa = QByteArray("Reajuste pela variação dos custos assistenciais do contrato ") +
                      QByteArray::number(i) + ' ' + QByteArray(280, 'x');
    v.bene = 10 + i % 500;
    v.pc = 5 + (i % 97) / 10.0;
    v.itens = i % 5 == 0;
    return v;
}

// The plans and rows of the communication.
void PreencheComunicado(TConnection& c)
{
    c.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
              "VALUES (1, ?, 'Plano Empresarial', '123456781')",
              {kOper});
    for (int i = 0; i < kLinhas; ++i) {
        const Valores v = Linha(i);
        c.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                  "NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, "
                  "PC_REAJ, NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, "
                  "CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, "
                  "CD_PLANO_OPER) VALUES (?, '2004-01-31', 1, 1, ?, ?, 2, '2003-05-01', '2004-04-01', "
                  "'2002-05-01', '2003-04-01', ?, ?, ?, 'SP', 'E', 1, 'S', ?, ?, '999999999')",
                  {kOper, i + 1, QString::fromUtf8(v.contrato), v.pc, v.bene, QString::fromUtf8(v.justificativa),
                   v.itens ? "S" : "N", v.itens ? v.pc + 10 : 0.0});
        if (v.itens)
            InsereItensFranquia(c, kOper, 1, i + 1);
    }
}

void BM_GravaReajusteManual(benchmark::State& state)
{
    ComunicadoBench com(kOper, PreencheComunicado);
    QTemporaryDir destino;
    TExtStringGrid grade;
    grade.SetColCount(5);
    grade.SetRowCount(2);
    grade.SetFixedRows(1);
    Responde responde;
    DialogResponder* antes = SetDialogResponder(&responde);
    TGravaReajuste gravador(*com.dm);
    gravador.SetGradeErros(&grade);
    gravador.SetModo(TGravaReajuste::mdManual);
    gravador.SetDestino(destino.path());
    gravador.SetData(EncodeDate(2004, 1, 31));
    gravador.SetSequencia(QStringLiteral("1"));
    gravador.LeVersoesSistema();
    const QString resultado = destino.filePath(QStringLiteral("C000019_20040131_001.kvd"));
    for (auto _ : state) {
        state.PauseTiming();
        com.dm->adoconKWS->Execute(QStringLiteral("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0"));
        QFile::remove(resultado);
        state.ResumeTiming();
        if (gravador.Grava() != TGravaReajuste::TResultado::Gravado) {
            const std::string motivo = "the file was not written: " + grade.Cells(4, 1).toStdString();
            state.SkipWithError(motivo.c_str());
            break;
        }
    }
    SetDialogResponder(antes);
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

QByteArray Ajusta(const QByteArray& s, int largura)
{
    return s.leftJustified(largura, ' ', false);
}

QByteArray Zeros(qint64 v, int largura)
{
    return QByteArray::number(v).rightJustified(largura, '0', false);
}

// The index of each named column of a statement.
int Coluna(sqlite3_stmt* s, const char* nome)
{
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        if (qstricmp(sqlite3_column_name(s, c), nome) == 0)
            return c;
    return -1;
}

QByteArray Texto(sqlite3_stmt* s, int c)
{
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

struct Item {
    int codigo;
    double va, vd;
    QByteArray obs;
};

struct Lida {
    Valores v;
    std::vector<Item> itens;
};

void BM_PisoLinhasDeflate(benchmark::State& state)
{
    ComunicadoBench com(kOper, PreencheComunicado);
    sqlite3* h = AbreBruto(com.db.File());
    for (auto _ : state) {
        // The rows and their items, as the writer reads them.
        std::vector<Lida> linhas;
        linhas.reserve(kLinhas);
        sqlite3_stmt* reajustes = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT P.NM_PLANO, P.NR_REG_PLANO, R.* FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R "
                           "WHERE P.SEQ_PLANO = R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER "
                           "AND R.NR_REGS_OPER = ? AND R.DT_INIC_VIGN = ? AND R.SEQ_COMUNICADO = ? "
                           "ORDER BY R.SEQ_PLANO, R.SEQ_REAJUSTE",
                           -1, &reajustes, nullptr);
        sqlite3_stmt* itens = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                           "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO FROM TB_ITEM_DESP_REAJUSTE "
                           "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ? AND SEQ_PLANO = ? "
                           "AND SEQ_REAJUSTE = ? ORDER BY CD_ITEM_DESP_ASST",
                           -1, &itens, nullptr);
        for (sqlite3_stmt* s : {reajustes, itens}) {
            sqlite3_bind_text(s, 1, "000019", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, "2004-01-31", -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 3, 1);
        }
        const int cContrato = Coluna(reajustes, "NR_CONTRATO"), cJust = Coluna(reajustes, "TX_JUST_TECN"),
                  cBene = Coluna(reajustes, "NR_BENE"), cPc = Coluna(reajustes, "PC_REAJ"),
                  cFranq = Coluna(reajustes, "LG_INT_FRANQ_COPART"), cPlano = Coluna(reajustes, "SEQ_PLANO"),
                  cReaj = Coluna(reajustes, "SEQ_REAJUSTE");
        while (sqlite3_step(reajustes) == SQLITE_ROW) {
            Lida l;
            l.v.contrato = Texto(reajustes, cContrato);
            l.v.justificativa = Texto(reajustes, cJust);
            l.v.bene = sqlite3_column_int(reajustes, cBene);
            l.v.pc = sqlite3_column_double(reajustes, cPc);
            l.v.itens = Texto(reajustes, cFranq) == "S";
            if (l.v.itens) {
                sqlite3_bind_int(itens, 4, sqlite3_column_int(reajustes, cPlano));
                sqlite3_bind_int(itens, 5, sqlite3_column_int(reajustes, cReaj));
                while (sqlite3_step(itens) == SQLITE_ROW)
                    l.itens.push_back({sqlite3_column_int(itens, 0), sqlite3_column_double(itens, 1),
                                       sqlite3_column_double(itens, 2), Texto(itens, 5)});
                sqlite3_reset(itens);
            }
            linhas.push_back(std::move(l));
        }
        sqlite3_finalize(reajustes);
        sqlite3_finalize(itens);
        if (linhas.size() != size_t(kLinhas)) {
            state.SkipWithError("the rows were not all read");
            break;
        }

        QByteArray arquivo;
        auto escreve = [&arquivo](QByteArray l) {
            for (char& c : l)
                c = char(quint8(c) - 14);
            arquivo += l;
            arquivo += "\r\n";
        };
        escreve("C1000019" + QByteArray("11222333000181") + Ajusta("Operadora de Saúde", 60) + "31012004001" +
                Ajusta("3.1.5", 20) + Ajusta("3.1.5", 20));
        int c3 = 0, c4 = 0;
        for (const Lida& l : linhas) {
            const Valores& v = l.v;
            escreve("C2123456781" + Ajusta("Plano Empresarial", 60) + Ajusta(v.contrato, 20) +
                    "1052003042004052002042003" + Zeros(v.bene, 10) + 'P' + Zeros(qRound64(v.pc * 100), 6) + "SPE1S" +
                    (v.itens ? "S" : "N") + 'P' + (v.itens ? Zeros(qRound64((v.pc + 10) * 100), 6) : "000000") +
                    Ajusta("999999999", 20));
            for (int i = 0; i * 100 < v.justificativa.size(); ++i) {
                escreve("C3" + Zeros(i + 1, 3) + Ajusta(v.justificativa.mid(i * 100, 100), 100));
                ++c3;
            }
            if (!v.itens)
                continue;
            for (const Item& it : l.itens) {
                escreve("C4" + Zeros(it.codigo, 3) + Zeros(qRound64(it.va * 100), 15) +
                        Zeros(qRound64(it.vd * 100), 15) + "000000000000" + Ajusta(it.obs, 150));
                ++c4;
            }
        }
        escreve("C9" + Zeros(kLinhas + c3 + c4 + 2, 8) + Zeros(kLinhas, 6) + Zeros(c3, 6) + Zeros(c4, 7));

        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        QByteArray saida(qsizetype(deflateBound(&z, uLong(arquivo.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(arquivo.data());
        z.avail_in = uInt(arquivo.size());
        z.next_out = reinterpret_cast<Bytef*>(saida.data());
        z.avail_out = uInt(saida.size());
        deflate(&z, Z_FINISH);
        deflateEnd(&z);
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(arquivo.constData()), uInt(arquivo.size())));
        benchmark::DoNotOptimize(saida.data());
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

}  // namespace

BENCHMARK(BM_GravaReajusteManual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoLinhasDeflate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The error grid is a widget: it needs an application, and no screen.
    return RodaBenchmarks(argc, argv);
}
