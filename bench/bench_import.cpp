// Importing a communication of 2,000 contracts (each with two justification
// lines and two franchise items: 10,002 lines) through the import window,
// from reading the file to the commit, against the floor of the same work
// done bare: the file's bytes read and split into lines, every field that the
// import reads taken and converted as it converts it, and the same rows
// (communication, the plan, adjustments, fifteen items each) written from
// those values with prepared statements in one transaction. Every contract
// names the same registered plan, so the plan is found again after the first.
// Goal: the import at most 1.5 times its floor.
//
// BM_ImportaComunicado50k imports a file of 50,000 contracts and reports the
// memory it needs: pico_por_byte_arquivo is the growth of the process's peak
// resident memory during the import divided by the file's size (goal: at most
// 4). Before each import the freed heap is handed back to the system and the
// kernel's high-water mark is reset to the current resident size (writing "5"
// to /proc/self/clear_refs); the growth is VmHWM after the import minus VmRSS
// before it. The counter is the largest growth of the iterations.
//
// BM_ImportaArquivoInvalido imports, without the window, a valid header
// followed by 250,000 short contract lines ("C2123456001PLANO OURO", 5.75 MB),
// each of which fails a dozen checks or more, and reports the same
// pico_por_byte_arquivo (goal: at most 4) with the number of error rows and
// the bytes the reader holds per row.
//
// BM_ImportaArquivoInvalidoJanela/0 imports the same file through the window,
// up to its error box (pico_por_byte_ate_caixa) and up to its error list
// (pico_por_byte_ate_lista), both per file byte; /1 also prints the list
// (every error row, about 133,000 pages) to a PDF, the second peak then
// counted to the end of the printing. Goal: a few bytes per file byte.
#include "app/udmKWS.h"
#include "bench/BenchDados.h"
#include "controls/ToolEdit.h"
#include "import_validation/ImportaReajuste.h"
#include "import_validation/LeitorReajuste.h"
#include "import_validation/LinhasArquivo.h"
#include "import_validation/RelValidaReajuste.h"
#include "platform/report/Report.h"
#include "import_validation/udmImportaReajuste.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/app/TempDatabase.h"
#include "tests/support/MemoriaProcesso.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <malloc.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kContratos = 2000;
const QString kOper = QStringLiteral("123455");
const QString kCnpj = QStringLiteral("11222333000181");

QString Campo(const QString& s, int largura)
{
    return s.leftJustified(largura, u' ', true);
}

QByteArray Arquivo(int contratos = kContratos)
{
    QStringList l;
    l << QStringLiteral("C1") + kOper + kCnpj + Campo(QStringLiteral("OPERADORA"), 60) + QStringLiteral("01012006001");
    for (int i = 1; i <= contratos; ++i) {
        l << QStringLiteral("C2") + QStringLiteral("123456781") + Campo(QStringLiteral("PLANO %1").arg(i % 50), 60) +
                 Campo(QStringLiteral("CT-%1").arg(i), 20) + QStringLiteral("1012005122005012004122004") +
                 QStringLiteral("0000000100P001000SPE1SSP002000") + Campo(QStringLiteral("999999999"), 20);
        l << QStringLiteral("C3001") + Campo(QStringLiteral("JUSTIFICATIVA DO CONTRATO %1").arg(i), 100);
        l << QStringLiteral("C3002") + Campo(QStringLiteral("CONTINUACAO"), 100);
        l << QStringLiteral("C4001") + QStringLiteral("000000000001000000000000001200000000000000") +
                 Campo(QStringLiteral("CONSULTA"), 150);
        l << QStringLiteral("C4009") + QStringLiteral("000000000005000000000000006000000000000000") +
                 Campo(QStringLiteral("INTERNACAO"), 150);
    }
    l << QStringLiteral("C9%1%2%3%4")
             .arg(2 + 5 * contratos, 8, 10, QChar(u'0'))
             .arg(contratos, 6, 10, QChar(u'0'))
             .arg(2 * contratos, 6, 10, QChar(u'0'))
             .arg(2 * contratos, 7, 10, QChar(u'0'));
    return Win1252::Encode(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Says yes to the question and OK to the rest; counts what was not a success.
class Responde : public DialogResponder {
public:
    int Answer(const DialogRequest& r) override
    {
        if (r.text.startsWith(QStringLiteral("Confirma")))
            return mrYes;
        if (r.text != QStringLiteral("Importação concluída!"))
            ++falhas;
        return mrOk;
    }
    std::optional<QString> AnswerFile(const FileDialogRequest&) override { return std::nullopt; }
    int falhas = 0;
};

std::unique_ptr<TempDatabase> NovoBanco()
{
    auto db = std::make_unique<TempDatabase>();
    db->Execute(QStringLiteral("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, "
                               "'Op', ?)"),
                {kOper, kCnpj});
    return db;
}

void BM_ImportaComunicado(benchmark::State& state)
{
    auto db = NovoBanco();
    QTemporaryDir dir;
    const QString nome = dir.path() + QStringLiteral("/comunicado.txt");
    QFile f(nome);
    f.open(QIODevice::WriteOnly);
    f.write(Arquivo());
    f.close();
    VersaoSistema = QStringLiteral("3.1.5");
    TdmKWS dm;
    AbreModulo(dm, *db);
    Responde responde;
    DialogResponder* anterior = SetDialogResponder(&responde);
    for (auto _ : state) {
        TfrmImportaReajuste frm;
        frm.SetOperadoraAtiva(kOper, kCnpj);
        frm.fnArqComunicado->setText(nome);
        frm.btnCriaClick();
        if (responde.falhas) {
            state.SkipWithError("import failed");
            break;
        }
    }
    SetDialogResponder(anterior);
    dmKWS = nullptr;
    state.SetItemsProcessed(state.iterations() * kContratos);
}

// The resident size when a measured run starts, with the peak reset to it,
// taken outside the timing; -1, with the case skipped, where the peak
// cannot be reset.
qint64 InicioDoPico(benchmark::State& state)
{
    state.PauseTiming();
    malloc_trim(0);
    qint64 antes = -1;
    if (ReiniciaPico())
        antes = StatusKb("VmRSS");
    else
        state.SkipWithError("the peak resident size cannot be reset (/proc/self/clear_refs)");
    state.ResumeTiming();
    return antes;
}

void BM_ImportaComunicado50k(benchmark::State& state)
{
    constexpr int kGrande = 50000;
    auto db = NovoBanco();
    QTemporaryDir dir;
    const QString nome = dir.path() + QStringLiteral("/comunicado.txt");
    qint64 tamanho = 0;
    {
        QFile f(nome);
        f.open(QIODevice::WriteOnly);
        tamanho = f.write(Arquivo(kGrande));
    }
    VersaoSistema = QStringLiteral("3.1.5");
    TdmKWS dm;
    AbreModulo(dm, *db);
    Responde responde;
    DialogResponder* anterior = SetDialogResponder(&responde);
    double pior = 0;
    for (auto _ : state) {
        const qint64 antes = InicioDoPico(state);
        if (antes < 0)
            break;
        {
            TfrmImportaReajuste frm;
            frm.SetOperadoraAtiva(kOper, kCnpj);
            frm.fnArqComunicado->setText(nome);
            frm.btnCriaClick();
        }
        state.PauseTiming();
        const qint64 pico = StatusKb("VmHWM");
        state.ResumeTiming();
        if (responde.falhas) {
            state.SkipWithError("import failed");
            break;
        }
        pior = std::max(pior, double(pico - antes) * 1024.0 / double(tamanho));
    }
    SetDialogResponder(anterior);
    dmKWS = nullptr;
    state.counters["pico_por_byte_arquivo"] = pior;
    state.counters["arquivo_MB"] = double(tamanho) / 1e6;
    state.SetItemsProcessed(state.iterations() * kGrande);
}

// A valid operator line followed by 250,000 short contract lines, each an
// error: the file that made the import hold hundreds of times its size.
qint64 EscreveArquivoInvalido(const QString& nome)
{
    constexpr int kLinhas = 250000;
    QByteArray bytes = Win1252::Encode(QStringLiteral("C1") + kOper + kCnpj + Campo(QStringLiteral("OPERADORA"), 60) +
                                       QStringLiteral("01012006001\r\n"));
    for (int i = 0; i < kLinhas; ++i)
        bytes += "C2123456001PLANO OURO\r\n";
    QFile f(nome);
    f.open(QIODevice::WriteOnly);
    return f.write(bytes);
}

void BM_ImportaArquivoInvalido(benchmark::State& state)
{
    auto db = NovoBanco();
    QTemporaryDir dir;
    const QString nome = dir.path() + QStringLiteral("/invalido.txt");
    const qint64 tamanho = EscreveArquivoInvalido(nome);
    VersaoSistema = QStringLiteral("3.1.5");
    TdmKWS dm;
    AbreModulo(dm, *db);
    TdtmImportaReajuste dtm(dm.adoconKWS);
    double pior = 0;
    qsizetype linhasErro = 0;
    std::size_t bytesErros = 0;
    for (auto _ : state) {
        const qint64 antes = InicioDoPico(state);
        if (antes < 0)
            break;
        TLeitorReajuste::TResultado r;
        {
            TLeitorReajuste leitor(dm, dtm);
            leitor.SetOperadoraAtiva(kOper, kCnpj);
            r = leitor.Importa(nome);
            linhasErro = leitor.Erros().Count();
            bytesErros = leitor.Erros().BytesOcupados();
        }
        state.PauseTiming();
        const qint64 pico = StatusKb("VmHWM");
        state.ResumeTiming();
        if (r != TLeitorReajuste::TResultado::ErrosImportacao) {
            state.SkipWithError("the file was not refused");
            break;
        }
        pior = std::max(pior, double(pico - antes) * 1024.0 / double(tamanho));
    }
    dmKWS = nullptr;
    state.counters["pico_por_byte_arquivo"] = pior;
    state.counters["arquivo_MB"] = double(tamanho) / 1e6;
    state.counters["linhas_erro"] = double(linhasErro);
    state.counters["bytes_por_linha_erro"] = linhasErro ? double(bytesErros) / double(linhasErro) : 0;
}

// The same file through the window, up to its error box and then to the
// print of its list (the hook stands for the preview): the grid that the
// list is printed from holds every row as text.
// Argument 1: the error list is also printed to a PDF (the peak then counts
// up to the end of the printing).
void BM_ImportaArquivoInvalidoJanela(benchmark::State& state)
{
    const bool pdf = state.range(0) != 0;
    auto db = NovoBanco();
    QTemporaryDir dir;
    const QString nome = dir.path() + QStringLiteral("/invalido.txt");
    const qint64 tamanho = EscreveArquivoInvalido(nome);
    VersaoSistema = QStringLiteral("3.1.5");
    TdmKWS dm;
    AbreModulo(dm, *db);
    // Notes the peak when the error box comes.
    class Caixa : public DialogResponder {
    public:
        int Answer(const DialogRequest& r) override
        {
            if (r.text.startsWith(QStringLiteral("Confirma")))
                return mrYes;
            picoCaixa = StatusKb("VmHWM");
            return mrOk;
        }
        std::optional<QString> AnswerFile(const FileDialogRequest&) override { return std::nullopt; }
        qint64 picoCaixa = 0;
    } caixa;
    DialogResponder* anterior = SetDialogResponder(&caixa);
    double piorCaixa = 0, piorLista = 0;
    int paginas = 0;
    for (auto _ : state) {
        const qint64 antes = InicioDoPico(state);
        if (antes < 0)
            break;
        qint64 picoLista = 0;
        {
            TfrmImportaReajuste frm;
            frm.SetOperadoraAtiva(kOper, kCnpj);
            frm.ImprimeErros = [&](TfrmImportaReajuste& j, const QString& titulo, const QString& data) {
                if (pdf) {
                    TfrmRelValidaReajuste relatorio;
                    j.MontaRelatorioErros(relatorio, titulo, data);
                    relatorio.qrpValidaReajuste->ExportToPdf(dir.path() + QStringLiteral("/erros.pdf"));
                    paginas = relatorio.qrpValidaReajuste->PageNumber();
                }
                picoLista = StatusKb("VmHWM");
            };
            frm.fnArqComunicado->setText(nome);
            frm.btnCriaClick();
        }
        state.PauseTiming();
        piorCaixa = std::max(piorCaixa, double(caixa.picoCaixa - antes) * 1024.0 / double(tamanho));
        piorLista = std::max(piorLista, double(picoLista - antes) * 1024.0 / double(tamanho));
        state.ResumeTiming();
    }
    SetDialogResponder(anterior);
    dmKWS = nullptr;
    state.counters["pico_por_byte_ate_caixa"] = piorCaixa;
    state.counters["pico_por_byte_ate_lista"] = piorLista;
    if (pdf)
        state.counters["paginas_pdf"] = paginas;
}

// The fields of a contract as the import converts them, for the floor.
struct ContratoLido {
    QString registro, nome, contrato, uf, majo, linear, franquia, planoOper, justificativa;
    int modalidade = 0, beneficiarios = 0, motivo = 0;
    double percentual = 0, percentualFranquia = 0;
    TDateTime iniAplic = 0, fimAplic = 0, iniAnl = 0, fimAnl = 0;
    struct Item {
        int codigo = 0;
        double va = 0, vd = 0, pa = 0, pd = 0;
        QString observacao;
    };
    std::vector<Item> itens;
};

double Centesimos(const QString& s)
{
    double v = 0;
    TryStrToFloat(s, v);
    return v / 100.0;
}

TDateTime MesAno(const QString& s)
{
    TDateTime d = 0;
    TryStrToDate(QStringLiteral("01/") + s.mid(0, 2) + u'/' + s.mid(2, 4), d);
    return d;
}

// The floor of the import: the same file read and every field the import
// reads taken from its line and converted as the import converts it (line
// decoded and upper-cased, dates, numbers, trimmed texts), then the same rows
// written with prepared statements in one transaction. No checks, no look-ups.
void BM_LeituraEInsercoesSimples(benchmark::State& state)
{
    auto db = NovoBanco();
    QTemporaryDir dir;
    const QString nome = dir.path() + QStringLiteral("/comunicado.txt");
    QFile f(nome);
    f.open(QIODevice::WriteOnly);
    f.write(Arquivo());
    f.close();
    sqlite3* h = AbreBruto(db->File());
    int seq = 0;
    const int tipos[15] = {6, 3, 4, 2, 5, 37, 34, 16, 20, 21, 22, 38, 23, 35, 7};
    const QString kData = QStringLiteral("2006-01-01");
    auto texto = [](sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    for (auto _ : state) {
        QFile in(nome);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        ++seq;
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* com = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                           "VERSAO_KVD) VALUES ('123455', '2006-01-01', ?, 0, '3.1.5')",
                           -1, &com, nullptr);
        sqlite3_bind_int(com, 1, seq);
        sqlite3_step(com);
        sqlite3_finalize(com);
        if (seq == 1)
            sqlite3_exec(h, "INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '123455', 'PLANO 0', '123456781')", nullptr,
                         nullptr, nullptr);
        sqlite3_stmt* reaj = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_PLANO, NR_CONTRATO, "
                           "DT_INIC_ANLS, DT_FIM_ANLS, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, IN_PATR, NR_BENE, "
                           "PC_REAJ, TX_JUST_TECN, SEQ_REAJUSTE, SEQ_COMUNICADO, SG_UF_CONTRATO_REAJ, "
                           "CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, "
                           "PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)",
                           -1, &reaj, nullptr);
        sqlite3_stmt* item = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                           "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                           "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?)",
                           -1, &item, nullptr);
        int seqReaj = 0;
        auto grava = [&](const ContratoLido& c) {
            const int plano = 1;
            ++seqReaj;
            // The operator and the date are bound like every other value.
            texto(reaj, 1, kOper);
            texto(reaj, 2, kData);
            sqlite3_bind_int(reaj, 3, plano);
            texto(reaj, 4, TrimRight(c.contrato));
            texto(reaj, 5, DateToIso(c.iniAnl));
            texto(reaj, 6, DateToIso(c.fimAnl));
            texto(reaj, 7, DateToIso(c.iniAplic));
            texto(reaj, 8, DateToIso(c.fimAplic));
            sqlite3_bind_int(reaj, 9, c.modalidade == 1 ? 2 : 3);
            sqlite3_bind_int(reaj, 10, c.beneficiarios);
            sqlite3_bind_double(reaj, 11, c.percentual);
            texto(reaj, 12, c.justificativa);
            sqlite3_bind_int(reaj, 13, seqReaj);
            sqlite3_bind_int(reaj, 14, seq);
            texto(reaj, 15, c.uf);
            texto(reaj, 16, c.majo);
            sqlite3_bind_int(reaj, 17, c.motivo);
            texto(reaj, 18, c.linear);
            texto(reaj, 19, c.franquia);
            sqlite3_bind_double(reaj, 20, c.percentualFranquia);
            texto(reaj, 21, TrimRight(c.planoOper));
            sqlite3_step(reaj);
            sqlite3_reset(reaj);
            bool gravado[15] = {};
            auto insere = [&](int tipo, double va, double vd, double pa, double pd, const QString& obs) {
                texto(item, 1, kOper);
                texto(item, 2, kData);
                sqlite3_bind_int(item, 3, seq);
                sqlite3_bind_int(item, 4, plano);
                sqlite3_bind_int(item, 5, seqReaj);
                sqlite3_bind_int(item, 6, tipo);
                sqlite3_bind_double(item, 7, va);
                sqlite3_bind_double(item, 8, vd);
                sqlite3_bind_double(item, 9, pa);
                sqlite3_bind_double(item, 10, pd);
                texto(item, 11, obs);
                sqlite3_step(item);
                sqlite3_reset(item);
            };
            for (const ContratoLido::Item& i : c.itens) {
                if (i.codigo < 1 || i.codigo > 15)
                    continue;
                gravado[i.codigo - 1] = true;
                insere(tipos[i.codigo - 1], i.va, i.vd, i.pa, i.pd, i.observacao);
            }
            for (int i = 0; i < 15; ++i)
                if (!gravado[i])
                    insere(tipos[i], 0, 0, 0, 0, QString());
        };

        std::optional<ContratoLido> atual;
        const std::vector<qsizetype> inicios = LinhasArquivo::Inicios(bytes.constData(), bytes.size());
        for (std::size_t n = 0; n + 1 < inicios.size(); ++n) {
            const QString l = AnsiUpperCase(Win1252::Decode(QByteArray::fromRawData(
                bytes.constData() + inicios[n], LinhasArquivo::Tamanho(bytes.constData(), inicios, n))));
            const QStringView tipo = QStringView(l).left(2);
            if (tipo == u"C2" || tipo == u"C9") {
                if (atual)
                    grava(*atual);
                atual.reset();
            }
            if (tipo == u"C2") {
                ContratoLido c;
                c.registro = l.mid(2, 9);
                c.nome = l.mid(11, 60);
                c.contrato = l.mid(71, 20);
                TryStrToInt(l.mid(91, 1), c.modalidade);
                c.iniAplic = MesAno(l.mid(92, 6));
                c.fimAplic = MesAno(l.mid(98, 6));
                c.iniAnl = MesAno(l.mid(104, 6));
                c.fimAnl = MesAno(l.mid(110, 6));
                TryStrToInt(l.mid(116, 10), c.beneficiarios);
                c.percentual = Centesimos(l.mid(127, 6)) * (l.mid(126, 1) == QLatin1String("N") ? -1 : 1);
                c.uf = l.mid(133, 2);
                c.majo = l.mid(135, 1);
                TryStrToInt(l.mid(136, 1), c.motivo);
                c.linear = l.mid(137, 1);
                c.franquia = l.mid(138, 1);
                c.percentualFranquia = Centesimos(l.mid(140, 6)) * (l.mid(139, 1) == QLatin1String("N") ? -1 : 1);
                c.planoOper = l.mid(146, 20);
                atual = std::move(c);
            } else if (tipo == u"C3" && atual) {
                atual->justificativa += Trim(l.mid(5, 100));
            } else if (tipo == u"C4" && atual) {
                ContratoLido::Item i;
                TryStrToInt(l.mid(2, 3), i.codigo);
                i.va = Centesimos(l.mid(5, 15));
                i.vd = Centesimos(l.mid(20, 15));
                i.pa = Centesimos(l.mid(35, 6));
                i.pd = Centesimos(l.mid(41, 6));
                i.observacao = TrimRight(l.mid(47, 150));
                atual->itens.push_back(std::move(i));
            }
        }
        sqlite3_finalize(reaj);
        sqlite3_finalize(item);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kContratos);
}

}  // namespace

BENCHMARK(BM_ImportaComunicado)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeituraEInsercoesSimples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportaComunicado50k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportaArquivoInvalido)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportaArquivoInvalidoJanela)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The import window is a widget: it needs an application, and no screen.
    return RodaBenchmarks(argc, argv);
}
