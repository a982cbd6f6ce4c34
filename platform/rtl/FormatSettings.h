#pragma once
// The one set of number and date conventions of the program. It is pinned to
// Brazilian Portuguese and never follows the machine's locale, so a value is
// written and read the same way on every computer.
#include <QChar>
#include <QString>
#include <QStringList>

struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // Lower case, January first.
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    // Lower case, Sunday first.
    QStringList ShortDayNames;
    QStringList LongDayNames;
    int TwoDigitYearCenturyWindow = 50;
    QString CurrencyString = QStringLiteral("R$");
    // Placement of the currency symbol: 0 "R$1", 1 "1R$", 2 "R$ 1", 3 "1 R$".
    int CurrencyFormat = 2;
    // Negative currency: 9 is "-R$ 1" (the full table of the old runtime is kept).
    int NegCurrFormat = 9;
    int CurrencyDecimals = 2;

    TFormatSettings();
};

// The pinned pt-BR settings; immutable.
const TFormatSettings& FormatSettings();
