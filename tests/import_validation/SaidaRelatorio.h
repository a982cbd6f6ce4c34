#pragma once
// Takes the place of the preview window: keeps the pages of each report
// previewed. Apart from the report's own header so that tests which also use
// the data grid can hold it.
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"

#include <QString>
#include <vector>

class SaidaRelatorio : public ReportOutputResponder {
public:
    SaidaRelatorio();
    ~SaidaRelatorio() override;
    SaidaRelatorio(const SaidaRelatorio&) = delete;
    SaidaRelatorio& operator=(const SaidaRelatorio&) = delete;

    void Preview(TReport& report) override;
    void Print(TReport& report) override;

    std::vector<TReportPage> paginas;  // of the last preview
    QString titulo;                    // of the last preview
    int previas = 0;

private:
    ReportOutputResponder* anterior_;
};
