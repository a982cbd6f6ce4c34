#pragma once
// The preview window of a report. It opens on the first page as soon as that
// page is laid out and goes on laying out the others in small steps while the
// user reads; the number shown next to the page grows with them. Only the page
// on screen is painted, from the page model, when it is shown; the pages laid
// out are kept packed (TReportPageStore), never as pictures.
// Printing and saving a PDF from the window paint the same model, laying out
// first whatever is still to come.
//
// Keys: Page Down / Page Up the next and previous page, Home and End the first
// and the last page (End lays out every page), Esc closes.
#include "platform/report/ReportPage.h"
#include "platform/report/ReportPageStore.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPagedPaintDevice;
class QScrollArea;
class QTimer;
class QToolButton;
class TReport;
class TReportEngine;

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // Lays out the first page before it returns; raises what that raises.
    explicit TReportPreview(TReport& report, QWidget* parent = nullptr);
    ~TReportPreview() override;

    QToolButton* btnPrimeira = nullptr;
    QToolButton* btnAnterior = nullptr;
    QToolButton* btnProxima = nullptr;
    QToolButton* btnUltima = nullptr;
    QToolButton* btnReduz = nullptr;
    QToolButton* btnAmplia = nullptr;
    QToolButton* btnImprime = nullptr;
    QToolButton* btnPdf = nullptr;
    QToolButton* btnFecha = nullptr;
    QLabel* lblPagina = nullptr;

    // The page shown, from 1 (0: the report has no page).
    int CurrentPage() const { return current_; }
    // The pages laid out so far, and whether they are all.
    int PagesLaidOut() const { return pages_.Count(); }
    bool LayoutFinished() const { return !layout_; }
    // The page unpacked, nullptr outside 1..PagesLaidOut(); valid until a
    // page of another number is asked for.
    const TReportPage* Page(int number) const;
    // The bytes the pages laid out are kept in.
    qint64 PagesBytes() const { return pages_.PackedBytes(); }

    // Shows the page, laying out the pages before it first when needed; past
    // the last page, the last one.
    void ShowPage(int number);
    void NextPage() { ShowPage(current_ + 1); }
    void PriorPage() { ShowPage(current_ - 1); }
    void FirstPage() { ShowPage(1); }
    void LastPage();

    // Lays out every page that is still to come. Work that lasts shows how far
    // it is, with a "Cancelar" button: false when the user stopped it (the
    // rest is then laid out in the background, as when the window opened).
    bool LayOutAll();
    // Prints every page on the printer chosen in the print dialog.
    void PrintReport();
    // Writes every page to a PDF file chosen in the save dialog.
    void SaveAsPdf();
    // The same to the given file; raises EInOutError when it cannot be written.
    // Stopped by the user, it writes nothing and leaves an earlier file as it was.
    void SaveAsPdf(const QString& fileName);

    // Called each time a page has been painted on screen, with its number.
    std::function<void(int page)> OnPagePainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PageView;
    // Lays out pages for a short while, then lets the window breathe.
    void LayOutSome();
    // One more page; false at the end. Errors end the layout with a message.
    bool LayOutOne();
    void UpdateControls();
    void SetZoom(double zoom);
    // False when the user stopped it.
    bool PaintAll(QPagedPaintDevice& device, const QString& what);

    TReport& report_;
    std::unique_ptr<TReportEngine> layout_;
    TReportPageStore pages_;
    mutable TReportPage shown_;  // the page last unpacked
    QTimer* timer_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    int current_ = 0;
};
