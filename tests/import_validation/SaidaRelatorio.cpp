/*
 * Replaces the report output responder for as long as it lives and puts the previous one back when
 * destroyed. Each preview keeps the pages and title of the last report and counts the previews,
 * while printing fails the test.
 */
#include "tests/import_validation/SaidaRelatorio.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

SaidaRelatorio::SaidaRelatorio() : anterior_(SetReportOutputResponder(this)) {}

SaidaRelatorio::~SaidaRelatorio()
{
    SetReportOutputResponder(anterior_);
}

void SaidaRelatorio::Preview(TReport& report)
{
    paginas = report.Pages();
    titulo = report.ReportTitle();
    ++previas;
}

void SaidaRelatorio::Print(TReport&)
{
    ADD_FAILURE() << "the report went to the printer";
}
