#pragma once
// Lays a report's bands out on pages. One engine serves one Prepare.
#include "platform/report/ReportPage.h"

#include <QVariant>
#include <vector>

class TReport;
class TReportBand;
class TReportElement;
class TReportText;

class TReportEngine {
public:
    explicit TReportEngine(TReport& report);
    std::vector<TReportPage> Run();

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
    std::vector<TReportPage> pages_;
    std::vector<Group> groups_;
    std::vector<TReportBand*> subDetails_;
    bool groupsStarted_ = false;
    bool startingPage_ = false;
    double y_ = 0;
    double bodyTop_ = 0;
    bool titleOnPage_ = false;  // the report's title printed on the current page
    double left_ = 0;
};
