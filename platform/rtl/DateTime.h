#pragma once
// Dates as the old runtime kept them: a double counting days since 30/12/1899,
// the fraction being the time of day. Negative values keep the old meaning:
// the integer part counts days backwards and the fraction is still the time
// (-1.25 is 29/12/1899 06:00).
#include <QDate>
#include <QDateTime>
#include <QString>

using TDateTime = double;

// Raises EConvertError "Invalid argument to date encode" on an impossible date.
TDateTime EncodeDate(int y, int m, int d);
bool TryEncodeDate(int y, int m, int d, TDateTime& out);
void DecodeDate(TDateTime dt, int& y, int& m, int& d);
// Raises EConvertError "Invalid argument to time encode" on an impossible time.
TDateTime EncodeTime(int h, int n, int s, int ms);
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out);
void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms);
TDateTime Date();
TDateTime Now();
TDateTime Time();
bool IsLeapYear(int y);
int DaysInMonth(int y, int m);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);
// The day is clamped to the last day of the target month; the time is kept.
TDateTime IncMonth(TDateTime dt, int months = 1);

QDate ToQDate(TDateTime dt);
TDateTime FromQDate(const QDate& d);
QDateTime ToQDateTime(TDateTime dt);
TDateTime FromQDateTime(const QDateTime& dt);

// The database's form: "YYYY-MM-DD", plus " HH:MM:SS" only when there is a time.
QString DateToIso(TDateTime dt);
// Accepts both forms written by DateToIso; false on anything else.
bool IsoToDate(const QString& s, TDateTime& out);
