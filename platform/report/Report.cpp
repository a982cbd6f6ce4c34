/*
 * Implements the report's page geometry, band lookup and output paths. Every output starts a
 * TReportEngine through StartLayout, which fixes the print date and resets the page number.
 * Prepare drains that engine into pages_, while Print(QPrinter&) and ExportToPdf pull pages one at
 * a time through TReportRenderer::PaintPages. Preview and Print pass the report to an installed
 * output responder after Prepare. Without a responder, they open a preview window or the default
 * printer and then call ReturnFreedMemory.
 */
#include "platform/report/Report.h"

#include "platform/db/DataSet.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/Memory.h"
#include "platform/ui/BusyCursor.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {
constexpr double kA4Width = 210.0, kA4Height = 297.0;
}

TReport::TReport(QObject* parent) : QObject(parent) {}

TReport::~TReport() = default;

double TReport::PageWidth() const
{
    // Example: the portrait width is 210 × 96 / 25.4 ≈ 793.7 pixels; landscape swaps in 297 mm,
    // about 1122.5 pixels.
    return MmToPixels(orientation_ == poPortrait ? kA4Width : kA4Height);
}

double TReport::PageHeight() const
{
    return MmToPixels(orientation_ == poPortrait ? kA4Height : kA4Width);
}

double TReport::BandWidth() const
{
    // Example: with the default 10 mm margins, portrait gives 793.7 − 75.6 ≈ 718.1 pixels.
    return PageWidth() - MmToPixels(leftMargin_ + rightMargin_);
}

std::vector<TReportBand*> TReport::Bands() const
{
    std::vector<TReportBand*> out;
    // children() keeps creation order, so the bands come out in the order they were made; other
    // child objects are skipped.
    for (QObject* child : children())
        if (auto* b = qobject_cast<TReportBand*>(child))
            out.push_back(b);
    return out;
}

TReportBand* TReport::BandOfKind(TReportBandKind kind) const
{
    for (TReportBand* b : Bands())
        if (b->Kind() == kind && b->Enabled())
            return b;
    return nullptr;
}

std::unique_ptr<TReportEngine> TReport::StartLayout()
{
    // A fixed date gives every run the same system data; otherwise each run takes the current
    // moment.
    printDateTime_ = fixedDateTime_ ? *fixedDateTime_ : Now();
    pageNumber_ = 0;
    return std::make_unique<TReportEngine>(*this);
}

void TReport::Prepare()
{
    BusyCursorGuard busy;
    std::vector<TReportPage> pages;
    try {
        // The pages are built in a local vector, so a run that throws leaves the earlier pages in
        // pages_ untouched.
        pages = StartLayout()->Run();
    } catch (...) {
        // Puts the page number back in step with the kept pages before rethrowing.
        pageNumber_ = int(pages_.size());
        throw;
    }
    pages_ = std::move(pages);
    pageNumber_ = int(pages_.size());
}

QPageLayout TReport::PageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       orientation_ == poPortrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void TReport::PaintOn(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(PageLayout());
    printer.setDocName(title_);
    std::unique_ptr<TReportEngine> layout = StartLayout();
    // Each page is laid out only when the renderer asks for the next one, rather than the whole
    // report beforehand.
    TReportRenderer::PaintPages(printer, [&](TReportPage& page) { return layout->NextPage(page); });
}

void TReport::Preview()
{
    if (ReportOutputResponder* r = CurrentReportOutputResponder()) {
        // The responder is given a report whose pages are all laid out.
        Prepare();
        r->Preview(*this);
        return;
    }
    {
        // The block scope destroys the preview, with its pages, before ReturnFreedMemory runs.
        TReportPreview preview(*this);
        preview.exec();
    }
    // The pages the preview laid out are freed with it.
    ReturnFreedMemory();
}

void TReport::Print()
{
    if (ReportOutputResponder* r = CurrentReportOutputResponder()) {
        Prepare();
        r->Print(*this);
        return;
    }
    {
        // The block scope destroys the printer before ReturnFreedMemory runs.
        QPrinter printer(QPrinter::HighResolution);
        PaintOn(printer);
    }
    ReturnFreedMemory();
}

void TReport::Print(QPrinter& printer)
{
    // Unlike Print(), this skips the responder and ReturnFreedMemory and paints straight onto the
    // caller's printer.
    PaintOn(printer);
}

void TReport::ExportToPdf(const QString& fileName)
{
    // QSaveFile writes to a temporary file, so an existing PDF is replaced only when the commit
    // succeeds.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(Format("Não foi possível criar o arquivo '%s'.", {fileName}));
    {
        // The writer is scoped so the PDF is finished before the file is committed.
        QPdfWriter writer(&file);
        writer.setTitle(title_);
        writer.setCreator(QStringLiteral("KVD"));
        writer.setPageLayout(PageLayout());
        std::unique_ptr<TReportEngine> layout = StartLayout();
        TReportRenderer::PaintPages(writer, [&](TReportPage& page) { return layout->NextPage(page); });
    }
    if (!CommitSaveFile(file))
        throw EInOutError(Format("Não foi possível gravar o arquivo '%s'.", {fileName}));
}
