#pragma once
// Calendar arithmetic, date validation and the parsing of typed dates in the
// day/month/year order of the date settings. Every routine that depends on the
// settings reads the program's pinned ones unless it is given others.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include <QString>

namespace DateUtil {

// The empty date of the entry controls.
inline constexpr TDateTime NullDate = 0.0;

enum TDateOrder { doMDY, doDMY, doYMD };

bool IsLeapYear(int year);
int DaysPerMonth(int year, int month);

int DateDay(TDateTime date);
int DateMonth(TDateTime date);
int DateYear(TDateTime date);

// Adds months and years first (the day kept when the new month has it, else its
// last day), then days; the time of day is kept. Raises EConvertError when the
// result leaves the years 1..9999.
TDateTime AddToDate(TDateTime date, int days, int months, int years);
TDateTime AddMonths(TDateTime date, int months);

bool ValidDate(int year, int month, int day);
// True when the value decodes to a date of the years 1..9999.
bool IsValidDateValue(TDateTime date);

int CurrentYear();
// Two-digit years (below 100) placed by the settings' century window.
int ExpandYear(int year, const TFormatSettings& fs = FormatSettings());

TDateOrder GetDateOrder(const QString& format);

// Reads "d/m/y" (or the order of format) starting at pos (1-based); pos moves
// past what was read. Two numbers mean day and month of the current year.
// True when a valid date was read and the whole text consumed.
bool ScanDate(const QString& text, int& pos, int& year, int& month, int& day,
              const QString& format, const TFormatSettings& fs = FormatSettings());
bool ScanDate(const QString& text, int& pos, int& year, int& month, int& day);

// 1..12 for the first long month name whose first len characters equal the
// text's (case-insensitive), else 0.
int MonthFromName(const QString& text, int len, const TFormatSettings& fs = FormatSettings());

// Parses text by the letters "d", "m", "y" of format, field by field in the
// positions the format gives them (as a masked edit lays them out); falls back
// to ScanDate. Raises EConvertError "'<text>' is not a valid date".
TDateTime StrToDateFmt(const QString& format, const QString& text,
                       const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateFmtDef(const QString& format, const QString& text, TDateTime def,
                          const TFormatSettings& fs = FormatSettings());
bool TryStrToDateFmt(const QString& format, const QString& text, TDateTime& out,
                     const TFormatSettings& fs = FormatSettings());

// The four-digit-year setting of the program: true when the settings' short
// date format holds "YYYY".
bool FourDigitYear();
bool FormatHasFourDigitYear(const TFormatSettings& fs);

// "DD/MM/YYYY", "MM/DD/YYYY" or "YYYY/MM/DD" (two-digit: "DD/MM/YY"...) by the
// settings' date order, "/" being the settings' date separator.
QString DefDateFormat(bool fourDigitYear, const TFormatSettings& fs = FormatSettings());
// "!99/99/9999;1;" (or "!9999/99/99;1;" year first, "!99/99/99;1;" two-digit)
// followed by the blank character.
QString DefDateMask(QChar blanksChar, bool fourDigitYear, const TFormatSettings& fs = FormatSettings());

} // namespace DateUtil
