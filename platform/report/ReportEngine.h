#pragma once
// Lays a report's bands out on pages, one page at a time: each call asks the
// data for as many rows as the next page takes, so a long report can be shown
// or painted while the rest is still to come, and no page is laid out twice.
// One engine serves one layout run.
#include "platform/report/ReportPage.h"

#include <QVariant>
#include <deque>
#include <vector>

class TReport;
class TReportBand;
class TReportElement;
class TReportText;

class TReportEngine {
public:
    explicit TReportEngine(TReport& report);
    // The next page, once complete; false when the report has no more pages.
    // Raises what the events and fields raise; the run then ends.
    bool NextPage(TReportPage& page);
    // Every page that is left.
    std::vector<TReportPage> Run();
    // No page is left to lay out.
    bool Finished() const { return phase_ == Phase::Done && ready_.empty(); }

    // The lines a text breaks into at the given width (word wrap), or its own
    // lines (no wrap); both measured at 96 dpi.
    static QStringList BreakLines(const QString& text, const QFont& font, double width, bool wrap);
    static double LineHeight(const QFont& font);
    static double TextWidth(const QString& line, const QFont& font);

private:
    struct Prepared {
        TReportItem item;
        TReportText* pageNumberSource = nullptr;  // printed again if the band moves to a new page
        int preparedOnPage = 0;
    };
    struct PreparedBand {
        TReportBand* band = nullptr;
        double height = 0;
        std::vector<Prepared> items;  // y relative to the band's top
    };
    struct Group {
        TReportBand* header;
        QVariant key;
    };

    enum class Phase { NotStarted, Rows, Done };
    // One step of the run: the start, one row, or the end.
    void Step();
    void Begin();
    // Prints the next row; false when there is none.
    bool PrintNextRow();
    void Finish();
    void StartPage();
    void EndPage();
    // keepWithNext: the height that must follow the band on its page (a
    // header's first row); without room for both the band starts the next page.
    bool PrintBand(TReportBand* band, double keepWithNext = 0);
    PreparedBand PrepareBand(TReportBand& band);
    void PrepareText(TReportText& text, Prepared& out);
    void Place(PreparedBand& prepared, double top);
    double BodyBottom() const;
    QVariant GroupKey(const TReportBand& header) const;
    void PrintRow();

    TReport& report_;
    Phase phase_ = Phase::NotStarted;
    TReportPage page_;                // the page being filled
    int pageCount_ = 0;
    std::deque<TReportPage> ready_;   // complete, not yet handed out
    bool singleRowPrinted_ = false;   // a report without data prints one row
    std::vector<Group> groups_;
    std::vector<TReportBand*> subDetails_;
    bool groupsStarted_ = false;
    bool startingPage_ = false;
    double y_ = 0;
    double bodyTop_ = 0;
    bool titleOnPage_ = false;  // the report's title printed on the current page
    double left_ = 0;
};
