/*
 * Keeps the installed responder as an untyped pointer in a property of the application object, so
 * it lasts as long as that object; without an application object nothing is kept or found.
 */
#include "platform/report/ReportOutput.h"

#include <QCoreApplication>
#include <QVariant>

namespace {
const char* const kProperty = "kvd.reportOutputResponder";
}

ReportOutputResponder* CurrentReportOutputResponder()
{
    if (!qApp)
        return nullptr;
    return static_cast<ReportOutputResponder*>(qApp->property(kProperty).value<void*>());
}

ReportOutputResponder* SetReportOutputResponder(ReportOutputResponder* responder)
{
    ReportOutputResponder* previous = CurrentReportOutputResponder();
    if (qApp)
        qApp->setProperty(kProperty, QVariant::fromValue(static_cast<void*>(responder)));
    return previous;
}
