#pragma once
// The seam in front of the preview window and the printer. When a responder is
// installed (tests), Preview and Print hand it the prepared report instead of
// opening a window or printing.
class TReport;

class ReportOutputResponder {
public:
    virtual ~ReportOutputResponder() = default;
    virtual void Preview(TReport& report) = 0;
    virtual void Print(TReport& report) = 0;
};

// Installs a responder (nullptr: the real window and printer again) and returns
// the previous one. The application object keeps it; the caller owns it.
ReportOutputResponder* SetReportOutputResponder(ReportOutputResponder* responder);
ReportOutputResponder* CurrentReportOutputResponder();
