// Importing a communication of 2,000 contracts through the import window,
// from reading the file to the commit, against the floor of the same work
// done bare. The file is shaped as real ones are: each contract has two
// justification lines and fifteen franchise items (every item code, values
// before and after, and an observation): 36,002 lines, 6.7 MB. The contracts
// spread over 50 plans without registration, told apart by name.
// /100000 runs the same pair once on a file of 100,000 contracts (337 MB).
//
// The floor (BM_LeituraEInsercoesSimples) is a plain C import of the same
// file: its lines read one at a time with stdio (getline), each upper-cased
// in place (ASCII), the fields taken where they lie, numbers and dates
// converted from their digits, and the same rows (operator, communication,
// plans, adjustments, fifteen items each) inserted with prepared statements
// in one transaction of the same keyed database, texts bound where they lie.
// No checks, and nothing of the file kept past its contract. Before it is
// timed, the program imports the same file into a database of its own and
// the rows both wrote are compared: a floor that stored other rows is an
// error.
// Goal: the import at most 1.5 times its floor.
// Counter pico_mb: the growth of the process's peak resident memory during
// the measured runs (the peak reset to the resident size before each, the
// largest growth kept). The floor holds one contract at a time; the import
// holds the file's bytes whole (its memory goal is BM_ImportaComunicado50k's).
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
// pico_por_byte_arquivo (goal: at most 4) with the number of error rows
// listed (linhas_erro), of problems found (erros_total) and the bytes the
// reader holds per row listed.
//
// BM_ImportaArquivoDanificado/0 imports, through the window, a file of 4 MiB
// holding a header and then lines "C2" with nothing after them, up to the
// first page of its error list on screen; /1 a valid file of the same size
// up to its "Importação concluída!". Goals: /0 within 3 times /1 in time,
// and its peak growth (pico_mb) within limite_mb, 64 MB + 20 times the file.
//
// BM_ImportaArquivoInvalidoJanela/0 imports the same file through the window,
// up to its error box (pico_por_byte_ate_caixa) and up to its error list
// (pico_por_byte_ate_lista), both per file byte; /1 also prints the list
// (its rows up to the reader's bound and the count of the others, a few
// hundred pages) to a PDF, the second peak then counted to the end of the
// printing. Goal: a few bytes per file byte.
#include "app/udmKWS.h"
#include "bench/BenchDados.h"
#include "controls/ToolEdit.h"
#include "import_validation/ImportaReajuste.h"
#include "import_validation/LeitorReajuste.h"
#include "import_validation/RelValidaReajuste.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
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
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kContratos = 2000;
const QString kOper = QStringLiteral("123455");
const QString kCnpj = QStringLiteral("11222333000181");

QByteArray Campo(const QByteArray& s, int largura)
{
    return s.leftJustified(largura, ' ', true);
}

// The file of the communication, built as bytes (a large one does not fit
// twice in memory as text).
QByteArray Arquivo(int contratos = kContratos)
{
    constexpr int kItens = 15;
    QByteArray a;
    a.reserve(qsizetype(contratos) * 3400 + 200);
    a += "C1" + kOper.toLatin1() + kCnpj.toLatin1() + Campo("OPERADORA", 60) + "01012006001\r\n";
    for (int i = 1; i <= contratos; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray plano = QByteArray::number(i % 50);
        a += "C2999999999" + Campo("PLANO " + plano, 60) + Campo("CT-" + n, 20) + "1012005122005012004122004" +
             "0000000100P001000SPE1SSP002000" + Campo("COD-" + plano, 20) + "\r\n";
        a += "C3001" + Campo("JUSTIFICATIVA DO CONTRATO " + n, 100) + "\r\n";
        a += "C3002" + Campo("CONTINUACAO", 100) + "\r\n";
        for (int k = 1; k <= kItens; ++k) {
            a += "C4" + QByteArray::number(k).rightJustified(3, '0') +
                 QByteArray::number(1000 + k).rightJustified(15, '0') +
                 QByteArray::number(1200 + k + i % 7).rightJustified(15, '0') + "000000000000" +
                 Campo("OBSERVACAO DO ITEM " + QByteArray::number(k) + " NO CONTRATO " + n, 150) + "\r\n";
        }
    }
    a += "C9" + QByteArray::number(2 + (3 + kItens) * contratos).rightJustified(8, '0') +
         QByteArray::number(contratos).rightJustified(6, '0') +
         QByteArray::number(2 * contratos).rightJustified(6, '0') +
         QByteArray::number(kItens * contratos).rightJustified(7, '0') + "\r\n";
    return a;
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

// Imports the file once through the window, answering the boxes; false when
// it was not stored.
[[gnu::noinline]] bool ImportaPelaJanela(const QString& nome)
{
    Responde responde;
    DialogResponder* anterior = SetDialogResponder(&responde);
    {
        TfrmImportaReajuste frm;
        frm.SetOperadoraAtiva(kOper, kCnpj);
        frm.fnArqComunicado->setText(nome);
        frm.btnCriaClick();
    }
    SetDialogResponder(anterior);
    return responde.falhas == 0;
}

QString EscreveArquivo(const QTemporaryDir& dir, int contratos)
{
    const QString nome = dir.path() + QStringLiteral("/comunicado.txt");
    QFile f(nome);
    f.open(QIODevice::WriteOnly);
    f.write(Arquivo(contratos));
    return nome;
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

// The growth of the peak resident size since InicioDoPico gave antes, in
// MB, read outside the timing.
double FimDoPico(benchmark::State& state, qint64 antes)
{
    state.PauseTiming();
    const qint64 pico = StatusKb("VmHWM");
    state.ResumeTiming();
    return double(pico - antes) / 1024;
}

void BM_ImportaComunicado(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    auto db = NovoBanco();
    QTemporaryDir dir;
    const QString nome = EscreveArquivo(dir, contratos);
    VersaoSistema = QStringLiteral("3.1.5");
    TdmKWS dm;
    AbreModulo(dm, *db);
    double pico = 0;
    for (auto _ : state) {
        const qint64 antes = InicioDoPico(state);
        if (antes < 0)
            break;
        if (!ImportaPelaJanela(nome)) {
            state.SkipWithError("import failed");
            break;
        }
        pico = std::max(pico, FimDoPico(state, antes));
    }
    dmKWS = nullptr;
    state.counters["pico_mb"] = pico;
    state.SetItemsProcessed(state.iterations() * contratos);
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
    QByteArray bytes = "C1" + kOper.toLatin1() + kCnpj.toLatin1() + Campo("OPERADORA", 60) + "01012006001\r\n";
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
    qint64 errosTotal = 0;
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
            errosTotal = leitor.Erros().Total();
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
    state.counters["erros_total"] = double(errosTotal);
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

// A file of 4 MiB: a valid operator line, then lines "C2" with nothing
// after them (a damaged file, or the wrong file picked): each line fails 17
// checks.
qint64 EscreveArquivoC2Vazias(const QString& nome, qint64 tamanho)
{
    QByteArray bytes = "C1" + kOper.toLatin1() + kCnpj.toLatin1() + Campo("OPERADORA", 60) + "01012006001\r\n";
    bytes.reserve(tamanho);
    while (bytes.size() + 4 <= tamanho)
        bytes += "C2\r\n";
    QFile f(nome);
    f.open(QIODevice::WriteOnly);
    return f.write(bytes);
}

// The number of contracts of the benchmark's valid file that makes it about
// `tamanho` bytes.
int ContratosParaTamanho(qint64 tamanho)
{
    const qint64 um = Arquivo(1).size(), porContrato = Arquivo(2).size() - um;
    return int(std::max<qint64>(1, (tamanho - um) / porContrato + 1));
}

constexpr qint64 kArquivoDanificado = 4 * 1024 * 1024;

// The damaged file through the window, from the confirm button up to the
// first page of its error list on screen (the preview lays out that page
// before it shows; the later pages come while the user reads). /1: a valid
// file of the same size through the window, up to its "Importação
// concluída!": the comparison (goal: the damaged file within 3 times it).
// Counters: pico_mb, the growth of the peak resident memory up to that
// point, and limite_mb, its goal (64 MB + 20 times the file); for the damaged
// file, linhas_lista (the rows the list holds) and paginas (the pages laid
// out when the first is shown).
void BM_ImportaArquivoDanificado(benchmark::State& state)
{
    const bool valido = state.range(0) != 0;
    auto db = NovoBanco();
    QTemporaryDir dir;
    const QString nome = dir.path() + QStringLiteral("/arquivo.txt");
    qint64 tamanho = 0;
    if (valido) {
        QFile f(nome);
        f.open(QIODevice::WriteOnly);
        tamanho = f.write(Arquivo(ContratosParaTamanho(kArquivoDanificado)));
    } else {
        tamanho = EscreveArquivoC2Vazias(nome, kArquivoDanificado);
    }
    VersaoSistema = QStringLiteral("3.1.5");
    TdmKWS dm;
    AbreModulo(dm, *db);
    Responde responde;
    DialogResponder* anterior = SetDialogResponder(&responde);
    double pico = 0;
    qsizetype linhas = 0;
    int paginas = 0;
    for (auto _ : state) {
        const qint64 antes = InicioDoPico(state);
        if (antes < 0)
            break;
        responde.falhas = 0;
        qint64 picoPrimeiraPagina = 0;
        {
            TfrmImportaReajuste frm;
            frm.SetOperadoraAtiva(kOper, kCnpj);
            frm.ImprimeErros = [&](TfrmImportaReajuste& j, const QString& titulo, const QString& data) {
                TfrmRelValidaReajuste relatorio;
                j.MontaRelatorioErros(relatorio, titulo, data);
                TReportPreview preview(*relatorio.qrpValidaReajuste);
                bool pintada = false;
                preview.OnPagePainted = [&pintada](int) { pintada = true; };
                // Shown and painted at once, as the first paint on a screen
                // comes before the later pages' layout gets its turn.
                preview.show();
                preview.grab();
                state.PauseTiming();
                if (!pintada)
                    state.SkipWithError("the first page was not painted");
                picoPrimeiraPagina = StatusKb("VmHWM");
                paginas = preview.PagesLaidOut();
                linhas = j.Leitor() ? j.Leitor()->Erros().Count() : 0;
                state.ResumeTiming();
            };
            frm.fnArqComunicado->setText(nome);
            frm.btnCriaClick();
        }
        state.PauseTiming();
        const qint64 fim = valido ? StatusKb("VmHWM") : picoPrimeiraPagina;
        const bool certo = valido ? responde.falhas == 0 : picoPrimeiraPagina > 0;
        state.ResumeTiming();
        if (!certo) {
            state.SkipWithError(valido ? "the valid file was not stored" : "no error list was shown");
            break;
        }
        pico = std::max(pico, double(fim - antes) / 1024);
    }
    SetDialogResponder(anterior);
    dmKWS = nullptr;
    state.counters["arquivo_MB"] = double(tamanho) / (1024 * 1024);
    state.counters["pico_mb"] = pico;
    state.counters["limite_mb"] = 64 + 20 * double(tamanho) / (1024 * 1024);
    if (!valido) {
        state.counters["linhas_lista"] = double(linhas);
        state.counters["paginas"] = paginas;
    }
}

// A field of a line of the floor: where it lies in the file's bytes.
struct Trecho {
    const char* p = nullptr;
    int n = 0;
};

// The field at a 1-based position, cut at the end of the line.
Trecho Pega(const char* linha, qsizetype tamanho, int pos, int largura)
{
    const qsizetype inicio = std::min<qsizetype>(pos - 1, tamanho);
    return {linha + inicio, int(std::min<qsizetype>(largura, tamanho - inicio))};
}

Trecho SemBrancosADireita(Trecho t)
{
    while (t.n > 0 && static_cast<unsigned char>(t.p[t.n - 1]) <= ' ')
        --t.n;
    return t;
}

Trecho SemBrancos(Trecho t)
{
    t = SemBrancosADireita(t);
    while (t.n > 0 && static_cast<unsigned char>(*t.p) <= ' ') {
        ++t.p;
        --t.n;
    }
    return t;
}

qint64 Digitos(Trecho t)
{
    qint64 v = 0;
    for (int i = 0; i < t.n; ++i)
        v = v * 10 + (t.p[i] - '0');
    return v;
}

// "mmyyyy" as the ISO text of the first day of that month.
std::array<char, 10> MesAnoIso(Trecho t)
{
    std::array<char, 10> d{};
    if (t.n == 6) {
        std::memcpy(d.data(), t.p + 2, 4);
        d[4] = '-';
        d[5] = t.p[0];
        d[6] = t.p[1];
        std::memcpy(d.data() + 7, "-01", 3);
    }
    return d;
}

// Every row of the operator, its communication of the sequence, the plans,
// the adjustments and the items, as text in key order: what an import stored.
QByteArray Conteudo(sqlite3* h, int sequencia)
{
    const char* consultas[] = {
        "SELECT NR_REGS_OPER, CD_CNPJ_OPER, NM_RAZAO_SOCIAL FROM TB_OPERADORA ORDER BY 1",
        "SELECT * FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = ?1",
        "SELECT * FROM TB_PLANO_REAJUSTE ORDER BY SEQ_PLANO",
        "SELECT * FROM TB_REAJUSTE WHERE SEQ_COMUNICADO = ?1 ORDER BY SEQ_PLANO, SEQ_REAJUSTE",
        ("SELECT * FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_COMUNICADO = ?1 ORDER BY SEQ_PLANO, SEQ_REAJUSTE, "
         "CD_ITEM_DESP_ASST"),
    };
    QByteArray r;
    for (const char* sql : consultas) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_int(st, 1, sequencia);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = sqlite3_column_text(st, c);
                r += t ? reinterpret_cast<const char*>(t) : "(null)";
                r += '|';
            }
            r += '\n';
        }
        sqlite3_finalize(st);
    }
    return r;
}

// The floor of the import for a file of ASCII lines (as the benchmark's
// file is): a plain C import, see the head of this file. Returns false when
// a line is not ASCII. Kept out of line, as the import through the window
// is, so that an instruction count can be taken of each alone (valgrind
// --tool=callgrind --toggle-collect=<its name>).
[[gnu::noinline]] bool ImportaBruto(sqlite3* h, const char* nome)
{
    FILE* in = std::fopen(nome, "rb");
    if (!in)
        return false;
    const int tipos[15] = {6, 3, 4, 2, 5, 37, 34, 16, 20, 21, 22, 38, 23, 35, 7};

    auto prepara = [h](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        return st;
    };
    auto texto = [](sqlite3_stmt* st, int i, Trecho t) { sqlite3_bind_text(st, i, t.p, t.n, SQLITE_STATIC); };
    auto roda = [](sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    };

    // The header's values, kept for every row.
    char oper[7] = {}, cnpj[15] = {}, razao[61] = {};
    Trecho operT{oper, 0};
    std::array<char, 10> data{};
    const Trecho dataIso{data.data(), 10};
    int sequencia = 0;
    sqlite3_stmt* reaj = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* novoPlano = nullptr;
    std::unordered_map<std::string, int> planos;
    std::unordered_map<int, int> reajustes;  // the last adjustment of each plan
    int maiorPlano = 0;

    // The contract being read (its line copied: the next line reuses the
    // buffer), written when the next one (or the trailer) comes.
    bool temContrato = false;
    char c2[512];
    qsizetype c2n = 0;
    std::string justificativa, observacoes;
    struct Item {
        int codigo;
        double va, vd, pa, pd;
        std::size_t obs;
        int nObs;
    };
    std::vector<Item> itens;

    auto grava = [&]() {
        auto campo = [&](int pos, int largura) { return Pega(c2, c2n, pos, largura); };
        const Trecho registro = SemBrancosADireita(campo(3, 9)), nomePlano = SemBrancosADireita(campo(12, 60));
        std::string chave(registro.p, size_t(registro.n));
        if (chave == "999999999")
            chave.append(1, '\x1f').append(nomePlano.p, size_t(nomePlano.n));
        auto pl = planos.find(chave);
        if (pl == planos.end()) {
            pl = planos.emplace(chave, ++maiorPlano).first;
            texto(novoPlano, 1, operT);
            sqlite3_bind_int(novoPlano, 2, maiorPlano);
            texto(novoPlano, 3, registro);
            texto(novoPlano, 4, nomePlano);
            roda(novoPlano);
        }
        const int plano = pl->second;
        const int reajuste = ++reajustes[plano];
        const std::array<char, 10> iniAplic = MesAnoIso(campo(93, 6)), fimAplic = MesAnoIso(campo(99, 6)),
                                   iniAnl = MesAnoIso(campo(105, 6)), fimAnl = MesAnoIso(campo(111, 6));
        const double sinal = campo(127, 1).p[0] == 'N' ? -1 : 1, sinalF = campo(140, 1).p[0] == 'N' ? -1 : 1;
        texto(reaj, 1, operT);
        texto(reaj, 2, dataIso);
        sqlite3_bind_int(reaj, 3, plano);
        texto(reaj, 4, SemBrancosADireita(campo(72, 20)));
        texto(reaj, 5, {iniAnl.data(), 10});
        texto(reaj, 6, {fimAnl.data(), 10});
        texto(reaj, 7, {iniAplic.data(), 10});
        texto(reaj, 8, {fimAplic.data(), 10});
        sqlite3_bind_int(reaj, 9, campo(92, 1).p[0] == '1' ? 2 : 3);
        sqlite3_bind_int64(reaj, 10, Digitos(campo(117, 10)));
        sqlite3_bind_double(reaj, 11, sinal * double(Digitos(campo(128, 6))) / 100.0);
        sqlite3_bind_text(reaj, 12, justificativa.data(), int(justificativa.size()), SQLITE_STATIC);
        sqlite3_bind_int(reaj, 13, reajuste);
        sqlite3_bind_int(reaj, 14, sequencia);
        texto(reaj, 15, campo(134, 2));
        texto(reaj, 16, campo(136, 1));
        sqlite3_bind_int64(reaj, 17, Digitos(campo(137, 1)));
        texto(reaj, 18, campo(138, 1));
        texto(reaj, 19, campo(139, 1));
        sqlite3_bind_double(reaj, 20, sinalF * double(Digitos(campo(141, 6))) / 100.0);
        texto(reaj, 21, SemBrancosADireita(campo(147, 20)));
        roda(reaj);
        bool gravado[15] = {};
        auto insere = [&](int tipo, double va, double vd, double pa, double pd, Trecho obs) {
            texto(item, 1, operT);
            texto(item, 2, dataIso);
            sqlite3_bind_int(item, 3, sequencia);
            sqlite3_bind_int(item, 4, plano);
            sqlite3_bind_int(item, 5, reajuste);
            sqlite3_bind_int(item, 6, tipo);
            sqlite3_bind_double(item, 7, va);
            sqlite3_bind_double(item, 8, vd);
            sqlite3_bind_double(item, 9, pa);
            sqlite3_bind_double(item, 10, pd);
            texto(item, 11, obs);
            roda(item);
        };
        if (campo(139, 1).p[0] == 'S')
            for (const Item& i : itens) {
                if (i.codigo < 1 || i.codigo > 15)
                    continue;
                gravado[i.codigo - 1] = true;
                insere(tipos[i.codigo - 1], i.va, i.vd, i.pa, i.pd, {observacoes.data() + i.obs, i.nObs});
            }
        for (int i = 0; i < 15; ++i)
            if (!gravado[i])
                insere(tipos[i], 0, 0, 0, 0, {"", 0});
    };

    bool ascii = true;
    char* l = nullptr;
    std::size_t capacidade = 0;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (ssize_t lido; ascii && (lido = getline(&l, &capacidade, in)) >= 0;) {
        qsizetype tamanho = lido;
        while (tamanho > 0 && (l[tamanho - 1] == '\n' || l[tamanho - 1] == '\r'))
            --tamanho;
        // The program's upper case of an ASCII line.
        for (qsizetype i = 0; i < tamanho; ++i) {
            const unsigned char b = static_cast<unsigned char>(l[i]);
            if (b >= 0x80)
                ascii = false;
            if (b >= 'a' && b <= 'z')
                l[i] = char(b - ('a' - 'A'));
        }
        if (!ascii || tamanho < 2 || l[0] != 'C')
            continue;
        const char tipo = l[1];
        if ((tipo == '2' || tipo == '9') && temContrato) {
            grava();
            temContrato = false;
        }
        if (tipo == '1') {
            const Trecho o = Pega(l, tamanho, 3, 6), c = Pega(l, tamanho, 9, 14);
            const Trecho r = SemBrancosADireita(Pega(l, tamanho, 23, 60));
            std::memcpy(oper, o.p, size_t(o.n));
            std::memcpy(cnpj, c.p, size_t(c.n));
            std::memcpy(razao, r.p, size_t(r.n));
            operT.n = o.n;
            const Trecho dt = Pega(l, tamanho, 83, 8);
            std::memcpy(data.data(), dt.p + 4, 4);
            data[4] = '-';
            std::memcpy(data.data() + 5, dt.p + 2, 2);
            data[7] = '-';
            std::memcpy(data.data() + 8, dt.p, 2);

            sqlite3_stmt* st = prepara("UPDATE TB_OPERADORA SET CD_CNPJ_OPER = ?, NM_RAZAO_SOCIAL = ? WHERE "
                                       "NR_REGS_OPER = ?");
            texto(st, 1, {cnpj, c.n});
            texto(st, 2, {razao, r.n});
            texto(st, 3, operT);
            roda(st);
            sqlite3_finalize(st);
            st = prepara("SELECT MAX(SEQ_COMUNICADO) FROM TB_COMUNICADO WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ?");
            texto(st, 1, operT);
            texto(st, 2, dataIso);
            sqlite3_step(st);
            sequencia = sqlite3_column_int(st, 0) + 1;
            sqlite3_finalize(st);
            st = prepara("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                         "VERSAO_KVD) VALUES (?, ?, ?, 0, '3.1.5')");
            texto(st, 1, operT);
            texto(st, 2, dataIso);
            sqlite3_bind_int(st, 3, sequencia);
            roda(st);
            sqlite3_finalize(st);
            st = prepara("SELECT SEQ_PLANO, NR_REG_PLANO, NM_PLANO FROM TB_PLANO_REAJUSTE WHERE NR_REGS_OPER = ? "
                         "ORDER BY SEQ_PLANO");
            texto(st, 1, operT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string chave(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                if (chave == "999999999")
                    chave.append(1, '\x1f').append(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
                planos.emplace(chave, sqlite3_column_int(st, 0));
            }
            sqlite3_finalize(st);
            st = prepara("SELECT MAX(SEQ_PLANO) FROM TB_PLANO_REAJUSTE");
            sqlite3_step(st);
            maiorPlano = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            reaj = prepara("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_PLANO, NR_CONTRATO, "
                           "DT_INIC_ANLS, DT_FIM_ANLS, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, IN_PATR, NR_BENE, "
                           "PC_REAJ, TX_JUST_TECN, SEQ_REAJUSTE, SEQ_COMUNICADO, SG_UF_CONTRATO_REAJ, "
                           "CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, "
                           "PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)");
            item = prepara("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                           "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                           "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) VALUES (?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?)");
            novoPlano = prepara("INSERT INTO TB_PLANO_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, NR_REG_PLANO, NM_PLANO) "
                                "VALUES (?, ?, ?, ?)");
        } else if (tipo == '2') {
            temContrato = true;
            c2n = std::min<qsizetype>(tamanho, qsizetype(sizeof c2));
            std::memcpy(c2, l, size_t(c2n));
            justificativa.clear();
            observacoes.clear();
            itens.clear();
        } else if (tipo == '3' && temContrato) {
            const Trecho t = SemBrancos(Pega(l, tamanho, 6, 100));
            justificativa.append(t.p, size_t(t.n));
        } else if (tipo == '4' && temContrato) {
            const Trecho obs = SemBrancosADireita(Pega(l, tamanho, 48, 150));
            itens.push_back({int(Digitos(Pega(l, tamanho, 3, 3))), double(Digitos(Pega(l, tamanho, 6, 15))) / 100.0,
                             double(Digitos(Pega(l, tamanho, 21, 15))) / 100.0,
                             double(Digitos(Pega(l, tamanho, 36, 6))) / 100.0,
                             double(Digitos(Pega(l, tamanho, 42, 6))) / 100.0, observacoes.size(), obs.n});
            observacoes.append(obs.p, size_t(obs.n));
        }
    }
    std::free(l);
    std::fclose(in);
    sqlite3_finalize(reaj);
    sqlite3_finalize(item);
    sqlite3_finalize(novoPlano);
    sqlite3_exec(h, ascii ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ascii;
}

void BM_LeituraEInsercoesSimples(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    QTemporaryDir dir;
    const QString nome = EscreveArquivo(dir, contratos);
    // The program's rows, from its own import of the file, to compare with.
    QByteArray esperado;
    if (contratos <= kContratos) {
        auto db = NovoBanco();
        VersaoSistema = QStringLiteral("3.1.5");
        TdmKWS dm;
        AbreModulo(dm, *db);
        const bool ok = ImportaPelaJanela(nome);
        dmKWS = nullptr;
        if (!ok) {
            state.SkipWithError("the program's import failed");
            return;
        }
        sqlite3* h = AbreBruto(db->File());
        esperado = Conteudo(h, 1);
        sqlite3_close(h);
    }
    const QByteArray caminho = QFile::encodeName(nome);
    auto db = NovoBanco();
    sqlite3* h = AbreBruto(db->File());
    // The key is derived on the first read, as the program's connection
    // does when it opens: not in the measured work.
    sqlite3_exec(h, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    bool comparado = false;
    double pico = 0;
    for (auto _ : state) {
        const qint64 antes = InicioDoPico(state);
        if (antes < 0)
            break;
        if (!ImportaBruto(h, caminho.constData())) {
            state.SkipWithError("the floor reads ASCII files only");
            break;
        }
        if (!comparado && !esperado.isEmpty()) {
            state.PauseTiming();
            comparado = true;
            if (Conteudo(h, 1) != esperado)
                state.SkipWithError("the floor stored other rows than the program");
            state.ResumeTiming();
        }
        pico = std::max(pico, FimDoPico(state, antes));
    }
    sqlite3_close(h);
    state.counters["pico_mb"] = pico;
    state.SetItemsProcessed(state.iterations() * contratos);
}

}  // namespace

BENCHMARK(BM_ImportaComunicado)->Arg(kContratos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeituraEInsercoesSimples)->Arg(kContratos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportaComunicado)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LeituraEInsercoesSimples)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportaComunicado50k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportaArquivoInvalido)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportaArquivoDanificado)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportaArquivoInvalidoJanela)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The import window is a widget: it needs an application, and no screen.
    return RodaBenchmarks(argc, argv);
}
