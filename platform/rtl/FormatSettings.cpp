/*
 * Fills in the Portuguese month and day names that the member initialisers of the pinned settings
 * do not cover, and hands out one shared instance.
 */
#include "platform/rtl/FormatSettings.h"

TFormatSettings::TFormatSettings()
{
    LongMonthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                      QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                      QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                      QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    ShortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"), QStringLiteral("abr"),
                       QStringLiteral("mai"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
                       QStringLiteral("set"), QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    // Sunday first, so index DayOfWeek - 1 selects the name.
    LongDayNames = {QStringLiteral("domingo"),       QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"),
                    QStringLiteral("quarta-feira"),  QStringLiteral("quinta-feira"),  QStringLiteral("sexta-feira"),
                    QStringLiteral("sábado")};
    ShortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"),
                     QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb")};
}

const TFormatSettings& FormatSettings()
{
    // A function-local static is built once, on first use, with thread-safe initialisation, so
    // callers never see a partly filled list.
    static const TFormatSettings settings;
    return settings;
}
