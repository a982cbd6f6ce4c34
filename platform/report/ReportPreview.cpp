/*
 * Shows a report page by page in a dialog while the rest is still being laid out, and prints it or
 * saves it as PDF. The constructor lays out the first page at once; a zero-interval timer then
 * runs LayOutSome, which calls LayOutOne in 25 ms slices and packs each finished page into the
 * page store until the engine has no more. Page unpacks one page at a time into a single cached
 * copy, which PageView paints at scale. Going past the pages laid out so far, printing and saving
 * PDF first lay out the missing pages, with a cancelable progress window for longer runs.
 */
#include "platform/report/ReportPreview.h"

#include "platform/sys/Memory.h"

#include "platform/report/Report.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportRenderer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/Memory.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// How long one step of the background layout may hold the window.
constexpr qint64 kFatiaMs = 25;
// Grey border in widget pixels kept around the page, and subtracted on both sides of the viewport
// when fitting.
constexpr int kMargem = 12;

}  // namespace

// The page on a grey desk, scaled to the zoom (0: the whole page fits the
// viewport).
class TReportPreview::PageView : public QWidget {
public:
    PageView(TReportPreview& owner, QScrollArea& scroll) : QWidget(&scroll), owner_(owner), scroll_(scroll)
    {
        setObjectName(QStringLiteral("pagina"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    double zoom = 0;

    // A chosen zoom wins; otherwise the page fits the viewport less the margins on both axes,
    // never below 0.05. Example: a viewport of 818 by 1147 leaves 794 by 1123 and gives 1.0 for a
    // page of that size; at 500 pixels high with the same width it gives 476/1123, about 0.42.
    double Scale() const
    {
        const TReportPage* page = owner_.Page(owner_.CurrentPage());
        const QSizeF size = page ? page->size : QSizeF(794, 1123);
        if (zoom > 0)
            return zoom;
        const QSize area = scroll_.viewport()->size() - QSize(2 * kMargem, 2 * kMargem);
        return std::max(0.05, std::min(area.width() / size.width(), area.height() / size.height()));
    }

    // The widget is the scaled page plus its margins but never smaller than the viewport, so the
    // grey fills it; the scroll area does not resize it, so scroll bars appear only when the
    // scaled page outgrows the viewport.
    void Resize()
    {
        const TReportPage* page = owner_.Page(owner_.CurrentPage());
        const QSizeF size = (page ? page->size : QSizeF(794, 1123)) * Scale();
        const QSize wanted(int(std::ceil(size.width())) + 2 * kMargem, int(std::ceil(size.height())) + 2 * kMargem);
        resize(wanted.expandedTo(scroll_.viewport()->size()));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        // This may unpack the page from the store; Page keeps the last one, so repaints of the
        // same page do not unpack it again.
        const TReportPage* page = owner_.Page(owner_.CurrentPage());
        if (!page)
            return;
        const double scale = Scale();
        const QSizeF size = page->size * scale;
        // Centred horizontally when narrower than the widget, otherwise pinned at the left margin;
        // always at the top margin.
        const QPointF corner(std::max<double>(kMargem, (width() - size.width()) / 2), kMargem);
        painter.fillRect(QRectF(corner, size), Qt::white);
        painter.save();
        painter.translate(corner);
        painter.scale(scale, scale);
        // Set after scaling, so the clip is in layout pixels: nothing drawn past the paper's edge
        // shows on the desk.
        painter.setClipRect(QRectF(QPointF(0, 0), page->size));
        TReportRenderer::PaintPage(painter, *page);
        painter.restore();
        // When set, OnPagePainted hears every paint of a page, repeats included.
        if (owner_.OnPagePainted)
            owner_.OnPagePainted(page->number);
    }

private:
    TReportPreview& owner_;
    QScrollArea& scroll_;
};

TReportPreview::TReportPreview(TReport& report, QWidget* parent) : QDialog(parent), report_(report)
{
    setObjectName(QStringLiteral("frmVisualizacao"));
    setWindowTitle(report.ReportTitle().isEmpty() ? QStringLiteral("Visualização") : report.ReportTitle());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 760);

    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Buttons take no focus, so the keyboard stays with the scroll area focused below.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        return b;
    };
    btnPrimeira = botao("btnPrimeira", QStringLiteral("|<"), QStringLiteral("Primeira página (Home)"));
    btnAnterior = botao("btnAnterior", QStringLiteral("<"), QStringLiteral("Página anterior (Page Up)"));
    btnProxima = botao("btnProxima", QStringLiteral(">"), QStringLiteral("Próxima página (Page Down)"));
    btnUltima = botao("btnUltima", QStringLiteral(">|"), QStringLiteral("Última página (End)"));
    btnReduz = botao("btnReduz", QStringLiteral("-"), QStringLiteral("Reduzir"));
    btnAmplia = botao("btnAmplia", QStringLiteral("+"), QStringLiteral("Ampliar"));
    btnImprime = botao("btnImprime", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir o relatório"));
    btnPdf = botao("btnPdf", QStringLiteral("Salvar &PDF"), QStringLiteral("Salvar o relatório em PDF"));
    btnFecha = botao("btnFecha", QStringLiteral("&Fechar"), QStringLiteral("Fechar a visualização"));
    lblPagina = new QLabel(this);
    lblPagina->setObjectName(QStringLiteral("lblPagina"));
    lblPagina->setMinimumWidth(220);
    lblPagina->setAlignment(Qt::AlignCenter);

    auto* barra = new QHBoxLayout;
    barra->setContentsMargins(6, 4, 6, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{btnPrimeira, btnAnterior, lblPagina, btnProxima, btnUltima})
        barra->addWidget(w);
    barra->addSpacing(16);
    barra->addWidget(btnReduz);
    barra->addWidget(btnAmplia);
    barra->addSpacing(16);
    barra->addWidget(btnImprime);
    barra->addWidget(btnPdf);
    barra->addStretch(1);
    barra->addWidget(btnFecha);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrPagina"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(*this, *scroll_);
    scroll_->setWidget(view_);
    // Not resizable: PageView sets its own size from the zoom in Resize.
    scroll_->setWidgetResizable(false);
    // The viewport's resizes reach eventFilter, which refits the page.
    scroll_->viewport()->installEventFilter(this);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addLayout(barra);
    coluna->addWidget(scroll_, 1);

    // Every action is guarded: no error crosses the event loop.
    auto guarda = [](auto acao) {
        // EAbort ends the action without a message; an Exception is shown as an error.
        return [acao] {
            try {
                acao();
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                MessageDlg(e.Message(), mtError, {mbOK});
            }
        };
    };
    connect(btnPrimeira, &QToolButton::clicked, this, guarda([this] { FirstPage(); }));
    connect(btnAnterior, &QToolButton::clicked, this, guarda([this] { PriorPage(); }));
    connect(btnProxima, &QToolButton::clicked, this, guarda([this] { NextPage(); }));
    connect(btnUltima, &QToolButton::clicked, this, guarda([this] { LastPage(); }));
    // The new zoom starts from the scale in use, so leaving fit mode keeps the current size as the
    // base: from a fitted 0.8, one press of minus gives 0.64.
    connect(btnReduz, &QToolButton::clicked, this, [this] { SetZoom(view_->Scale() / 1.25); });
    connect(btnAmplia, &QToolButton::clicked, this, [this] { SetZoom(view_->Scale() * 1.25); });
    connect(btnImprime, &QToolButton::clicked, this, guarda([this] { PrintReport(); }));
    connect(btnPdf, &QToolButton::clicked, this, guarda([this] { SaveAsPdf(); }));
    connect(btnFecha, &QToolButton::clicked, this, &QDialog::reject);
    const std::pair<QKeySequence, void (TReportPreview::*)()> teclas[] = {
        {QKeySequence(Qt::Key_PageDown), &TReportPreview::NextPage},
        {QKeySequence(Qt::Key_PageUp), &TReportPreview::PriorPage},
        {QKeySequence(Qt::Key_Home), &TReportPreview::FirstPage},
        {QKeySequence(Qt::Key_End), &TReportPreview::LastPage},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), &TReportPreview::FirstPage},
        {QKeySequence(Qt::CTRL | Qt::Key_End), &TReportPreview::LastPage},
    };
    for (const auto& [tecla, acao] : teclas) {
        auto* atalho = new QShortcut(tecla, this);
        // The init-capture copies the member pointer into the lambda, so each shortcut calls its
        // own action.
        connect(atalho, &QShortcut::activated, this, guarda([this, acao = acao] { (this->*acao)(); }));
    }

    timer_ = new QTimer(this);
    // Zero interval: the timer fires whenever the event loop has no other work, so layout slices
    // alternate with painting and input.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { LayOutSome(); });

    // The first page before the window shows: an error in it is the caller's,
    // as if the report had been laid out up front.
    layout_ = report_.StartLayout();
    TReportPage first;
    // A report may have no page at all; current_ then stays 0 and the label says so.
    if (layout_->NextPage(first)) {
        pages_.Add(first);
        current_ = 1;
    }
    // A one-page report is complete here and no timer runs.
    if (layout_->Finished())
        layout_.reset();
    else
        timer_->start();
    scroll_->setFocus();
    UpdateControls();
}

TReportPreview::~TReportPreview()
{
    // A long report's pages are many: they go with the window, and so does
    // the heap they held.
    layout_.reset();
    // Assigning an empty store frees the packed pages and tables now, before ReturnFreedMemory
    // runs, rather than when the members are destroyed after this body.
    pages_ = TReportPageStore();
    shown_ = TReportPage();
    ReturnFreedMemory();
}

// Holds only one unpacked page: asking for another overwrites shown_, so a pointer handed out
// earlier then shows the new page. Out of range, including 0 when nothing has been laid out, gives
// nullptr.
const TReportPage* TReportPreview::Page(int number) const
{
    if (number < 1 || number > pages_.Count())
        return nullptr;
    if (shown_.number != number)
        shown_ = pages_.Page(number);
    return &shown_;
}

// True only when a page was added. On an Exception the engine is dropped, the timer stopped and
// the error shown with the number of the failing page, page 8 after 7 were stored; the earlier
// pages stay viewable.
bool TReportPreview::LayOutOne()
{
    if (!layout_)
        return false;
    TReportPage page;
    bool more = false;
    try {
        more = layout_->NextPage(page);
    } catch (const Exception& e) {
        layout_.reset();
        timer_->stop();
        UpdateControls();
        MessageDlg(Format("O relatório foi interrompido na página %d:\n%s", {pages_.Count() + 1, e.Message()}),
                   mtError, {mbOK});
        return false;
    }
    if (more)
        pages_.Add(page);
    // The engine is dropped as soon as it says it is done, so a non-null layout_ means more pages
    // may still come.
    if (!more || layout_->Finished()) {
        layout_.reset();
        timer_->stop();
    }
    // Makes the first page current when it arrives after the constructor found none.
    if (current_ == 0 && pages_.Count() > 0)
        current_ = 1;
    return more;
}

// Lays out whole pages until 25 ms have passed, so a page is never split and a slow one can
// overrun the slice: at 10 ms a page, three pages run in one slice.
void TReportPreview::LayOutSome()
{
    QElapsedTimer relogio;
    relogio.start();
    while (layout_ && relogio.elapsed() < kFatiaMs)
        LayOutOne();
    // The label and buttons are refreshed once per slice, not once per page.
    UpdateControls();
}

namespace {

// How far long work on the pages is, and the user's way to stop it. The window
// comes only once the work has lasted a moment, so that short reports show
// nothing; while it is up the pointer is the normal one, to reach "Cancelar".
class ProgressoPaginas {
public:
    // Work shorter than this never opens the window.
    static constexpr qint64 kEsperaMs = 400;

    // The text holds %1 for the pages done and, with a total, %2 for it.
    ProgressoPaginas(QWidget* dono, QString texto, int total)
        : dono_(dono), texto_(std::move(texto)), total_(total)
    {
        inicio_.start();
    }
    // Restores the cursor only when Avanca set it, that is, when the window was opened.
    ~ProgressoPaginas()
    {
        if (dialogo_)
            QApplication::restoreOverrideCursor();
    }

    // False once the user has asked to stop.
    bool Avanca(int feitas)
    {
        // Updates at most every 50 ms; in between only the cancel state is read, without
        // processing events.
        if (tique_.isValid() && tique_.elapsed() < 50)
            return !Cancelado();
        tique_.start();
        if (!dialogo_ && inicio_.elapsed() >= kEsperaMs) {
            dialogo_ = std::make_unique<QProgressDialog>(dono_);
            dialogo_->setObjectName(QStringLiteral("dlgProgresso"));
            dialogo_->setWindowTitle(dono_->windowTitle());
            dialogo_->setCancelButtonText(QStringLiteral("Cancelar"));
            // Window-modal: the preview cannot be used meanwhile, yet the processEvents below
            // still delivers clicks on Cancelar.
            dialogo_->setWindowModality(Qt::WindowModal);
            dialogo_->setAutoClose(false);
            // With no auto close or reset, reaching the maximum neither hides nor resets the
            // window.
            dialogo_->setAutoReset(false);
            // Shown at once, since the 400 ms wait is handled here.
            dialogo_->setMinimumDuration(0);
            dialogo_->setRange(0, total_);
            // Room for the report's title in the window's caption.
            dialogo_->setMinimumWidth(420);
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            dialogo_->show();
        }
        // Before the window exists nothing can cancel.
        if (!dialogo_)
            return true;
        // With a total, "Página %1 de %2" at 3 of 10 reads "Página 3 de 10"; without one only %1
        // is filled.
        dialogo_->setLabelText(total_ > 0 ? texto_.arg(feitas).arg(total_) : texto_.arg(feitas));
        if (total_ > 0)
            dialogo_->setValue(std::min(feitas, total_));
        // Lets the window repaint and the Cancelar click arrive while the caller's loop runs.
        QCoreApplication::processEvents();
        return !Cancelado();
    }

private:
    bool Cancelado() const { return dialogo_ && dialogo_->wasCanceled(); }

    QWidget* dono_;
    QString texto_;
    int total_;
    QElapsedTimer inicio_, tique_;
    std::unique_ptr<QProgressDialog> dialogo_;
};

}  // namespace

// Lays out every page left and returns true once no engine remains. A cancel keeps the engine and
// restarts the background timer, so layout goes on in slices while false tells the caller to stop.
bool TReportPreview::LayOutAll()
{
    if (!layout_)
        return true;
    BusyCursorGuard busy;
    // The window's own slices would run inside the progress window's events.
    timer_->stop();
    // Total 0: the range is 0 to 0, which QProgressBar shows as a busy indicator, since the page
    // count is unknown until the end.
    ProgressoPaginas progresso(this, QStringLiteral("Montando as páginas do relatório...\n%1 páginas montadas"), 0);
    bool segue = true;
    while (segue && LayOutOne())
        segue = progresso.Avanca(pages_.Count());
    if (layout_)
        timer_->start();
    UpdateControls();
    return !layout_;
}

// A page not yet laid out is laid out at once, with no progress window, stopping early if the
// report ends; the number is then clamped to the pages there are. Asking for 12 of a 9-page report
// shows 9; with no pages the result is 0.
void TReportPreview::ShowPage(int number)
{
    if (number > pages_.Count() && layout_) {
        BusyCursorGuard busy;
        while (number > pages_.Count() && LayOutOne()) {
        }
    }
    number = std::clamp(number, pages_.Count() == 0 ? 0 : 1, pages_.Count());
    if (number != current_) {
        current_ = number;
        // A new page starts scrolled to its top.
        scroll_->verticalScrollBar()->setValue(0);
    }
    UpdateControls();
}

// If the layout is cancelled, this shows the last page laid out so far.
void TReportPreview::LastPage()
{
    LayOutAll();
    ShowPage(pages_.Count());
}

bool TReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The whole page follows the window's size until a zoom is chosen.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        view_->Resize();
    return QDialog::eventFilter(watched, event);
}

// The clamp keeps zoom at 0.1 or more, so once a zoom is chosen the fit mode (0) does not return.
void TReportPreview::SetZoom(double zoom)
{
    view_->zoom = std::clamp(zoom, 0.1, 8.0);
    view_->Resize();
}

void TReportPreview::UpdateControls()
{
    const int total = pages_.Count();
    if (total == 0)
        lblPagina->setText(QStringLiteral("Nenhuma página"));
    else if (layout_)
        lblPagina->setText(QStringLiteral("Página %1 de %2 (montando...)").arg(current_).arg(total));
    else
        lblPagina->setText(QStringLiteral("Página %1 de %2").arg(current_).arg(total));
    btnPrimeira->setEnabled(current_ > 1);
    btnAnterior->setEnabled(current_ > 1);
    // Next and last stay enabled on the last stored page while layout runs, since more pages may
    // follow.
    btnProxima->setEnabled(current_ < total || layout_);
    btnUltima->setEnabled(current_ < total || layout_);
    btnImprime->setEnabled(total > 0);
    btnPdf->setEnabled(total > 0);
    // Resize also repaints, so a page that has just arrived is shown.
    view_->Resize();
}

// Full-page mode puts printer coordinates at the paper's corner, as in the page model. The layout
// is finished only after the dialog is accepted, so dismissing the dialog costs no layout.
void TReportPreview::PrintReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(report_.PageLayout());
    printer.setDocName(report_.ReportTitle());
    QPrintDialog dialogo(&printer, this);
    if (dialogo.exec() != QDialog::Accepted || !LayOutAll())
        return;
    // A cancel while painting aborts the print job.
    if (!PaintAll(printer, QStringLiteral("Imprimindo o relatório...\nPágina %1 de %2")))
        printer.abort();
}

// Feeds the renderer one page at a time straight from the store, so only the page being painted is
// unpacked and shown_ is left alone; the progress counts the pages already done. False when the
// user cancelled.
bool TReportPreview::PaintAll(QPagedPaintDevice& device, const QString& what)
{
    BusyCursorGuard busy;
    ProgressoPaginas progresso(this, what, pages_.Count());
    int next = 1;
    bool segue = true;
    TReportRenderer::PaintPages(device, [&](TReportPage& page) {
        // Ends after the last stored page or on a cancel; segue records which of the two, for the
        // return value.
        if (next > pages_.Count() || !(segue = progresso.Avanca(next - 1)))
            return false;
        page = pages_.Page(next++);
        return true;
    });
    return segue;
}

void TReportPreview::SaveAsPdf()
{
    // The proposed name comes from the title: a report titled Vendas gives Vendas.pdf.
    QString arquivo = report_.ReportTitle().isEmpty() ? QStringLiteral("Relatorio.pdf")
                                                      : report_.ReportTitle() + QStringLiteral(".pdf");
    if (!SaveFileDialog(arquivo, QStringLiteral("Salvar relatório em PDF"), QStringLiteral("PDF|*.pdf"), QString(),
                        QStringLiteral("pdf")))
        return;
    SaveAsPdf(arquivo);
}

// Nothing is created when the layout is cancelled; QSaveFile writes to a temporary file and
// replaces the target only on commit, so a cancelled or failed run leaves any existing file as it
// was.
void TReportPreview::SaveAsPdf(const QString& fileName)
{
    if (!LayOutAll())
        return;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(Format("Não foi possível criar o arquivo '%s'.", {fileName}));
    bool completo = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(report_.ReportTitle());
        writer.setCreator(QStringLiteral("KVD"));
        writer.setPageLayout(report_.PageLayout());
        completo = PaintAll(writer, QStringLiteral("Gravando o PDF...\nPágina %1 de %2"));
    }
    if (!completo) {
        file.cancelWriting();
        return;
    }
    if (!CommitSaveFile(file))
        throw EInOutError(Format("Não foi possível gravar o arquivo '%s'.", {fileName}));
}
