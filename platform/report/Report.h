#pragma once
// A banded report: bands (children of the report) holding elements, fed either
// by a dataset (one detail per row) or by OnNeedData (one detail per call that
// answers MoreData = true). The bands are laid out on A4 pages into the page
// model one page at a time (StartLayout), so that nothing waits for the whole
// report: the preview shows the first page while the rest is laid out, and
// Print and ExportToPdf paint each page as it comes and let it go. Prepare
// lays out every page and keeps them (Pages).
//
// Geometry: band and element positions are layout pixels (1/96 inch); the
// margins are millimetres, as the layouts were drawn.
#include "platform/report/ReportBand.h"
#include "platform/report/ReportPage.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/PrinterOrientation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QPageLayout;
class TReportEngine;
#include "platform/db/DataSet.h"


class TReport : public QObject {
    Q_OBJECT
public:
    explicit TReport(QObject* parent = nullptr);
    ~TReport() override;

    // Caption of the preview window and title of the printed document.
    const QString& ReportTitle() const { return title_; }
    void SetReportTitle(const QString& t) { title_ = t; }
    TPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation o) { orientation_ = o; }

    double LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(double mm) { leftMargin_ = mm; }
    double RightMargin() const { return rightMargin_; }
    void SetRightMargin(double mm) { rightMargin_ = mm; }
    double TopMargin() const { return topMargin_; }
    void SetTopMargin(double mm) { topMargin_ = mm; }
    double BottomMargin() const { return bottomMargin_; }
    void SetBottomMargin(double mm) { bottomMargin_ = mm; }

    // A4 in layout pixels, turned by the orientation.
    double PageWidth() const;
    double PageHeight() const;
    // Width of the bands: the page between the side margins.
    double BandWidth() const;
    static double MmToPixels(double mm) { return mm * 96.0 / 25.4; }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* d) { dataSet_ = d; }

    // The bands in the order they were created.
    std::vector<TReportBand*> Bands() const;
    // The first enabled band of a kind, or nullptr.
    TReportBand* BandOfKind(TReportBandKind kind) const;

    // The date and time system data print. Unless fixed here, the moment
    // Prepare starts.
    TDateTime PrintDateTime() const { return printDateTime_; }
    void SetPrintDateTime(TDateTime dt) { fixedDateTime_ = dt; }
    // The page being filled while preparing; afterwards, the last page.
    int PageNumber() const { return pageNumber_; }

    // Starts a layout run (the print date is taken now); its NextPage hands
    // out the pages in order. The report must outlive the run.
    std::unique_ptr<TReportEngine> StartLayout();

    // Lays the report out again, every page. Raises what the events and
    // fields raise; the pages of an earlier run are then kept.
    void Prepare();
    const std::vector<TReportPage>& Pages() const { return pages_; }
    int PageCount() const { return int(pages_.size()); }

    // Shows the report in a preview window, which opens on the first page
    // and lays out the others while it is open (when an output responder is
    // installed, prepares every page and hands the report to it instead).
    // Raises what the layout of the first page raises.
    void Preview();
    // Prints on the default printer (through the output responder, after
    // Prepare, when one is installed).
    void Print();
    // Prints on the given printer, each page as it is laid out.
    void Print(QPrinter& printer);
    // Writes a PDF, each page as it is laid out; the file is replaced only
    // once complete. Raises EInOutError when it cannot be written.
    void ExportToPdf(const QString& fileName);

    // The paper, orientation and (zero) margins the pages are painted on.
    QPageLayout PageLayout() const;

    // Before anything is laid out; PrintReport starts true.
    std::function<void(TReport& sender, bool& PrintReport)> BeforePrint;
    // Before each detail, when the report has no dataset: answer MoreData =
    // true to print one more detail (it starts false).
    std::function<void(TReport& sender, bool& MoreData)> OnNeedData;

private:
    friend class TReportEngine;
    void PaintOn(QPrinter& printer);

    QString title_;
    TPrinterOrientation orientation_ = poPortrait;
    double leftMargin_ = 10, rightMargin_ = 10, topMargin_ = 10, bottomMargin_ = 10;
    QPointer<TDataSet> dataSet_;
    std::optional<TDateTime> fixedDateTime_;
    TDateTime printDateTime_ = 0;
    int pageNumber_ = 0;
    std::vector<TReportPage> pages_;
};
