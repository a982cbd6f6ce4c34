// The conference report "Por Plano" of a stored communication, each contract
// with its fifteen franchise items:
// - BM_RelConferenciaPdf prints 10,000 contracts to a PDF file; its floor,
//   BM_PisoPdf, reads the same rows and items with the bare engine and draws
//   the same texts (in their alignment, cut where the report cuts them), rules
//   and logo of the same pages with QPainter into a QPdfWriter. Goal: the
//   report at most 1.4 times its floor, in CPU time.
//   Counter kb_por_pagina: the peak growth of the process's resident memory
//   during the run, per page. Goal: at most 16.
// - BM_PreviewPrimeiraPagina/contracts/order/plans (order 0 "Por Plano",
//   1 "Por Contrato ou Apólice"; the contracts spread over 20 plans or all in
//   one): counter primeira_pagina_ms, from asking for the preview, the print
//   window's queries opened as it opens them, to its first page painted.
//   Goal: the 20,000 case at most 1.5 times the 2,000 case, and in each order
//   and spread the 100,000 case at most 1.5 times the 10,000 case plus what
//   the same queries cost bare to reach their first rows (counter
//   consultas_brutas_ms, the bare engine preparing them and stepping each
//   once): the preview neither waits for the last page nor reads every row
//   before the first.
//   Counters kb_por_pagina_preview, the bytes the preview keeps per page once
//   every page is laid out, and mb_residente_preview, the process's resident
//   memory then (mb_residente_antes: before the report is asked for), and
//   ms_por_pagina_mostrada, a page shown out of order. Goal: at 100,000
//   contracts, well under 300 MB resident. Counter mb_residente_fechado: the
//   resident memory once the preview is closed; goal: within 64 MB of
//   mb_residente_antes.
// The rows are read as the print window reads them: forward, as the pages are
// laid out.
#include "app/udmKWS.h"
#include "bench/BenchDados.h"
#include "import_validation/RelReajusteContrato.h"
#include "import_validation/RelReajustePlano.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/MemoriaProcesso.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int kPlanos = 20;
const QString kOper = QStringLiteral("000019");

std::function<void(TConnection&)> Comunicado(int contratos, int planos = kPlanos)
{
    return [contratos, planos](TConnection& c) {
        for (int p = 1; p <= planos; ++p)
            c.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
                      "VALUES (?, ?, ?, ?)",
                      {p, kOper, QStringLiteral("Plano Coletivo Empresarial %1").arg(p),
                       QStringLiteral("4%1").arg(p, 8, 10, QLatin1Char('0'))});
        InsereReajustesValidos(c, kOper, planos, contratos);
    };
}

// The join in the report's order (0 by plan, 1 by contract), as the print
// window opens it: its statement, for the bare engine to run (operator, date
// and sequence bound as 1, 2 and 3).
QByteArray Juncao(TdmKWS& dm, int ordem = 0)
{
    const std::unique_ptr<TQuery> juncao(dm.NovaJuncao(nullptr));
    dm.AbreReajustesImpressao(*juncao, kOper, EncodeDate(2004, 1, 31), 1, ordem);
    return juncao->SQL().join(QLatin1Char('\n')).toUtf8();
}

// What the print window opens before it asks for the report, the report's
// own: the communication, then its join in the report's order, read forward.
struct Consultas {
    std::unique_ptr<TQuery> comunicado, juncao;
};

Consultas AbreConsultas(TdmKWS& dm, int ordem = 0)
{
    Consultas c{std::unique_ptr<TQuery>(dm.NovaConsulta(QStringLiteral("qryTxComunicado"), nullptr)),
                std::unique_ptr<TQuery>(dm.NovaJuncao(nullptr))};
    dm.AbreComunicadoImpressao(*c.comunicado, kOper, EncodeDate(2004, 1, 31), 1);
    dm.AbreReajustesImpressao(*c.juncao, kOper, EncodeDate(2004, 1, 31), 1, ordem);
    return c;
}

// The same queries on the bare engine, on a handle already keyed, each
// prepared, bound and stepped to its first row: what reaching the first rows
// costs at the least.
double ConsultasBrutasMs(const QString& arquivo, const QByteArray& juncao)
{
    sqlite3* h = AbreBruto(arquivo);
    // Keyed and its first pages read, as the program's connection is.
    sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    QElapsedTimer relogio;
    relogio.start();
    const QByteArray oper = kOper.toUtf8();
    for (const char* sql : {"SELECT * FROM TB_COMUNICADO WHERE NR_REGS_OPER = ?1 AND SEQ_COMUNICADO = 1",
                            juncao.constData()}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        const int n = sqlite3_bind_parameter_count(st);
        sqlite3_bind_text(st, 1, oper.constData(), int(oper.size()), SQLITE_STATIC);
        if (n > 1)
            sqlite3_bind_text(st, 2, "2004-01-31", -1, SQLITE_STATIC);
        if (n > 2)
            sqlite3_bind_int(st, 3, 1);
        if (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    const double ms = double(relogio.nsecsElapsed()) / 1e6;
    sqlite3_close(h);
    return ms;
}

constexpr int kContratosPdf = 10000;

ComunicadoBench& ComunicadoPdf()
{
    static ComunicadoBench com(kOper, Comunicado(kContratosPdf));
    return com;
}

void BM_RelConferenciaPdf(benchmark::State& state)
{
    ComunicadoBench& com = ComunicadoPdf();
    const Consultas consultas = AbreConsultas(*com.dm);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("conferencia.pdf"));
    int paginas = 0;
    ReiniciaPico();
    const qint64 inicio = StatusKb("VmRSS");
    for (auto _ : state) {
        TfrmRelReajustePlano relatorio(*com.dm, *consultas.comunicado, *consultas.juncao);
        relatorio.qrpConferencia->ExportToPdf(arquivo);
        paginas = relatorio.qrpConferencia->PageNumber();
    }
    const qint64 pico = StatusKb("VmHWM");
    state.counters["paginas"] = paginas;
    state.counters["kb_por_pagina"] = paginas > 0 ? double(pico - inicio) / paginas : 0;
    state.counters["pdf_kb"] = double(QFile(arquivo).size()) / 1024;
}

// One page as plain drawing: texts at their places, rules, the logo.
struct PaginaPlana {
    struct Texto {
        QFont fonte;
        QColor cor;
        QPointF onde;
        QString texto;
    };
    std::vector<Texto> textos;
    std::vector<std::pair<QLineF, double>> linhas;
    std::vector<std::pair<QRectF, QImage>> imagens;
    // Where the report cuts a text at its place.
    std::vector<std::pair<size_t, QRectF>> cortes;
};

// The rows the report reads: the join in the order by plan and, for each row,
// its items as the report's item statement selects them.
void LeLinhasBrutas(sqlite3* h, const QByteArray& juncao)
{
    sqlite3_stmt* linhas = nullptr;
    sqlite3_stmt* itens = nullptr;
    sqlite3_prepare_v2(h, juncao.constData(), -1, &linhas, nullptr);
    sqlite3_prepare_v2(h,
                       "SELECT ID.CD_ITEM_DESP_ASST, ID.VL_FRANQUIA_ITEM_ANTES, ID.VL_FRANQUIA_ITEM_APOS, "
                       "ID.PC_FRANQUIA_ITEM_ANTES, ID.PC_FRANQUIA_ITEM_APOS, ID.TX_OBSERVACAO, I.DE_ITEM_DESP_ASST, "
                       "TI.CD_QUADRO, TI.NR_ORDE_ITEM "
                       "FROM TB_ITEM_DESP_REAJUSTE AS ID, TA_TIPO_ITEM_DESP_ASSISTENCIAL I, "
                       "RL_TIPO_OPER_ITEM_DESP_ASST TI "
                       "WHERE ID.NR_REGS_OPER = ? AND ID.DT_INIC_VIGN = ? AND ID.SEQ_COMUNICADO = ? "
                       "AND ID.SEQ_PLANO = ? AND ID.SEQ_REAJUSTE = ? "
                       "AND ID.CD_ITEM_DESP_ASST = I.CD_ITEM_DESP_ASST "
                       "AND ID.CD_ITEM_DESP_ASST = TI.CD_ITEM_DESP_ASST AND TI.CD_QUADRO = '3' "
                       "ORDER BY TI.CD_QUADRO DESC, TI.NR_ORDE_ITEM",
                       -1, &itens, nullptr);
    const QByteArray oper = kOper.toUtf8();
    sqlite3_bind_text(linhas, 1, oper.constData(), int(oper.size()), SQLITE_STATIC);
    sqlite3_bind_text(linhas, 2, "2004-01-31", -1, SQLITE_STATIC);
    sqlite3_bind_int(linhas, 3, 1);
    const int colunas = sqlite3_column_count(linhas);
    int plano = -1, reajuste = -1;
    for (int c = 0; c < colunas; ++c) {
        const QLatin1String nome(sqlite3_column_name(linhas, c));
        if (nome == QLatin1String("SEQ_PLANO"))
            plano = c;
        else if (nome == QLatin1String("SEQ_REAJUSTE"))
            reajuste = c;
    }
    while (sqlite3_step(linhas) == SQLITE_ROW) {
        LeColunas(linhas);
        sqlite3_reset(itens);
        sqlite3_bind_text(itens, 1, oper.constData(), int(oper.size()), SQLITE_STATIC);
        sqlite3_bind_text(itens, 2, "2004-01-31", -1, SQLITE_STATIC);
        sqlite3_bind_int(itens, 3, 1);
        sqlite3_bind_int(itens, 4, sqlite3_column_int(linhas, plano));
        sqlite3_bind_int(itens, 5, sqlite3_column_int(linhas, reajuste));
        while (sqlite3_step(itens) == SQLITE_ROW)
            LeColunas(itens);
    }
    sqlite3_finalize(itens);
    sqlite3_finalize(linhas);
}

void BM_PisoPdf(benchmark::State& state)
{
    ComunicadoBench& com = ComunicadoPdf();
    const Consultas consultas = AbreConsultas(*com.dm);
    std::vector<PaginaPlana> paginas;
    {
        TfrmRelReajustePlano relatorio(*com.dm, *consultas.comunicado, *consultas.juncao);
        std::unique_ptr<TReportEngine> montagem = relatorio.qrpConferencia->StartLayout();
        TReportPage p;
        while (montagem->NextPage(p)) {
            PaginaPlana plana;
            for (const TReportItem& item : p.items) {
                switch (item.kind) {
                case TReportItem::Kind::Text: {
                    const QFontMetricsF medidas(item.font);
                    double y = item.rect.top() + medidas.ascent();
                    if (item.clip)
                        plana.cortes.emplace_back(plana.textos.size(), item.rect.adjusted(0, 0, 1, 1));
                    for (const QString& l : item.lines) {
                        // Placed by its alignment, as the report places it.
                        double x = item.rect.left();
                        if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                            const double livre = item.rect.width() - medidas.horizontalAdvance(l);
                            x += item.alignment & Qt::AlignRight ? livre : livre / 2;
                        }
                        plana.textos.push_back({item.font, item.color, QPointF(x, y), l});
                        y += item.lineHeight;
                    }
                    if (item.clip)
                        plana.cortes.emplace_back(plana.textos.size(), QRectF());
                    break;
                }
                case TReportItem::Kind::Line:
                    plana.linhas.emplace_back(item.line, item.penWidth);
                    break;
                case TReportItem::Kind::Rect:
                    break;
                case TReportItem::Kind::Image:
                    plana.imagens.emplace_back(item.target, item.image);
                    break;
                }
            }
            paginas.push_back(std::move(plana));
        }
    }
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("piso.pdf"));
    const QByteArray juncao = Juncao(*com.dm);
    sqlite3* h = AbreBruto(com.db.File());
    for (auto _ : state) {
        LeLinhasBrutas(h, juncao);
        QPdfWriter writer(arquivo);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter painter(&writer);
        const double escala = writer.logicalDpiX() / 96.0;
        painter.scale(escala, escala);
        bool primeira = true;
        for (const PaginaPlana& p : paginas) {
            if (!primeira)
                writer.newPage();
            primeira = false;
            for (const auto& [alvo, imagem] : p.imagens)
                painter.drawImage(alvo, imagem);
            for (const auto& [linha, largura] : p.linhas) {
                painter.setPen(QPen(Qt::black, largura));
                painter.drawLine(linha);
            }
            size_t corte = 0;
            const QFont* ultimaFonte = nullptr;
            QColor ultimaCor;
            for (size_t i = 0; i < p.textos.size(); ++i) {
                for (; corte < p.cortes.size() && p.cortes[corte].first == i; ++corte) {
                    if (p.cortes[corte].second.isNull())
                        painter.setClipping(false);
                    else
                        painter.setClipRect(p.cortes[corte].second);
                }
                const PaginaPlana::Texto& t = p.textos[i];
                // Font and pen set where they change, as the report sets them.
                if (!ultimaFonte || !(*ultimaFonte == t.fonte)) {
                    QFont f = t.fonte;
                    f.setPointSizeF(f.pointSizeF() * 96.0 / writer.logicalDpiY());
                    painter.setFont(f);
                    ultimaFonte = &t.fonte;
                }
                if (ultimaCor != t.cor) {
                    painter.setPen(t.cor);
                    ultimaCor = t.cor;
                }
                painter.drawText(t.onde, t.texto);
            }
            painter.setClipping(false);
        }
    }
    sqlite3_close(h);
    state.counters["paginas"] = double(paginas.size());
    state.counters["pdf_kb"] = double(QFile(arquivo).size()) / 1024;
}

// The report of the chosen order, as the print window creates it.
std::unique_ptr<TRelConferenciaReajuste> Relatorio(TdmKWS& dm, const TDataSet& comunicado, TDataSet& juncao,
                                                   int ordem)
{
    if (ordem == 1)
        return std::make_unique<TfrmRelReajusteContrato>(dm, comunicado, juncao);
    return std::make_unique<TfrmRelReajustePlano>(dm, comunicado, juncao);
}

void BM_PreviewPrimeiraPagina(benchmark::State& state)
{
    const int contratos = int(state.range(0));
    const int ordem = int(state.range(1));
    ComunicadoBench com(kOper, Comunicado(contratos, int(state.range(2))));
    double totalMs = 0, kbPorPagina = 0, mbResidente = 0, mbAntes = 0, msMostra = 0;
    bool medido = false;
    for (auto _ : state) {
        if (!medido)
            mbAntes = double(StatusKb("VmRSS")) / 1024;
        QElapsedTimer relogio;
        relogio.start();
        const Consultas consultas = AbreConsultas(*com.dm, ordem);
        const std::unique_ptr<TRelConferenciaReajuste> relatorio =
            Relatorio(*com.dm, *consultas.comunicado, *consultas.juncao, ordem);
        bool pintada = false;
        TReportPreview previa(*relatorio->qrpConferencia);
        previa.OnPagePainted = [&](int) { pintada = true; };
        previa.show();
        while (!pintada)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        totalMs += double(relogio.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        if (!medido) {
            previa.LayOutAll();
            kbPorPagina = double(previa.PagesBytes()) / 1024 / std::max(1, previa.PagesLaidOut());
            mbResidente = double(StatusKb("VmRSS")) / 1024;
            // Pages shown out of order, each unpacked and painted.
            const int mostradas = 50;
            QElapsedTimer mostra;
            mostra.start();
            for (int i = 0; i < mostradas; ++i) {
                previa.ShowPage(1 + int((quint64(i) * 7919) % quint64(previa.PagesLaidOut())));
                QApplication::processEvents();
            }
            msMostra = double(mostra.nsecsElapsed()) / 1e6 / mostradas;
            medido = true;
        }
        previa.close();
        state.ResumeTiming();
    }
    // The preview, its report and the reading are gone: what stays.
    state.counters["mb_residente_fechado"] = double(StatusKb("VmRSS")) / 1024;
    state.counters["primeira_pagina_ms"] = totalMs / double(state.iterations());
    double bruto = 0;
    const QByteArray juncao = Juncao(*com.dm, ordem);
    com.dm->LimpaOrdemImpressao();
    for (int i = 0; i < 3; ++i)
        bruto += ConsultasBrutasMs(com.db.File(), juncao);
    state.counters["consultas_brutas_ms"] = bruto / 3;
    state.counters["kb_por_pagina_preview"] = kbPorPagina;
    state.counters["mb_residente_preview"] = mbResidente;
    state.counters["mb_residente_antes"] = mbAntes;
    state.counters["ms_por_pagina_mostrada"] = msMostra;
}

}  // namespace

BENCHMARK(BM_RelConferenciaPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PisoPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PreviewPrimeiraPagina)
    ->ArgNames({"contratos", "ordem", "planos"})
    ->Args({2000, 0, kPlanos})
    ->Args({10000, 0, kPlanos})
    ->Args({20000, 0, kPlanos})
    ->Args({100000, 0, kPlanos})
    ->Args({10000, 1, kPlanos})
    ->Args({100000, 1, kPlanos})
    ->Args({10000, 0, 1})
    ->Args({100000, 0, 1})
    ->Args({10000, 1, 1})
    ->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    // The preview is a window: an application, and no screen.
    return RodaBenchmarks(argc, argv);
}
