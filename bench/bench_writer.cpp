// The write button in manual mode over a communication of 5,000 contracts
// (one in five with its 15 franchise items, every justification four lines
// long): checks, lines, scrambling, gzip file and the transmitted mark,
// against the floor of the same lines built by bare byte appends from values
// already in memory, scrambled and raw-deflated into memory at the same level.
// Goal: the writer at most 20 times its floor. Nearly half of the run is the
// record validator over every row and a third the item reads of the rows with
// changed items, work the floor does not do.
#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "submission/GravaReajuste.h"
#include "tests/support/app/TempDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLinhas = 5000;
constexpr int kItens[] = {6, 3, 4, 2, 5, 37, 34, 16, 20, 21, 22, 38, 23, 35, 7};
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

// A fresh database holding the communication, and the data module on it.
class Comunicado {
public:
    Comunicado()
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
                  {kOper});
        c.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
                  "VALUES (1, ?, 'Plano Empresarial', '123456781')",
                  {kOper});
        c.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                  "VALUES (?, '2004-01-31', 1, '3.1.5')",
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
            if (!v.itens)
                continue;
            for (int codigo : kItens)
                c.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, "
                          "SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, "
                          "VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                          "VALUES (?, '2004-01-31', 1, 1, ?, ?, ?, ?, 0, 0, ?)",
                          {kOper, i + 1, codigo, codigo == 6 ? 100.0 : 0.0, codigo == 6 ? 150.0 : 0.0,
                           codigo == 6 ? QVariant("Consulta") : QVariant()});
        }
        c.CommitTrans();
        dm->tblOper->Open();
        dm->tblOper->Locate(QStringLiteral("NR_REGS_OPER"), kOper);
    }
    ~Comunicado() { dmKWS = nullptr; }

    TempDatabase db;
    std::unique_ptr<TdmKWS> dm;
};

void BM_GravaReajusteManual(benchmark::State& state)
{
    Comunicado com;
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

void BM_PisoLinhasDeflate(benchmark::State& state)
{
    std::vector<Valores> linhas;
    linhas.reserve(kLinhas);
    for (int i = 0; i < kLinhas; ++i)
        linhas.push_back(Linha(i));
    for (auto _ : state) {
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
        for (const Valores& v : linhas) {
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
            for (int codigo : kItens) {
                escreve("C4" + Zeros(codigo, 3) + Zeros(codigo == 6 ? 10000 : 0, 15) +
                        Zeros(codigo == 6 ? 15000 : 0, 15) + "000000000000" +
                        Ajusta(codigo == 6 ? "Consulta" : "", 150));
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
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

}  // namespace

BENCHMARK(BM_GravaReajusteManual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoLinhasDeflate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The error grid is a widget: it needs an application, and no screen.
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
