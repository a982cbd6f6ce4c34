#pragma once
// Routines the grid component shares: what kind of text a cell holds, numbers
// and dates read out of texts, small text transformations of the exchange
// formats, proper case, and the matcher behind the row filter. Everything but
// the two drawing routines is a pure function of its arguments and of the
// pinned format settings.
#include "platform/rtl/DateTime.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;
class QPixmap;

namespace ExtUtil {

// ---- classification ----------------------------------------------------------
enum TTextKind { tkPlain = 0, tkMarkup = 1, tkRichText = 2, tkFormula = 3 };
// Markup is recognised only when allowMarkup is set (the grid's EnableHTML).
TTextKind TextKind(const QString& s, bool allowMarkup);

enum TNumberKind { nkInteger = 0, nkFloat = 1, nkNone = 2 };
// An integer is an optional leading "-" followed by digits only. A float may
// also hold thousands separators (each with a digit before it and at least
// three characters after the previous one, none after the decimal separator)
// and one decimal separator. Anything else, the empty text included, is not
// a number.
TNumberKind NumberKind(const QString& s);

bool IsURL(const QString& s);
// Everything up to and including "://" (or "mailto:") removed.
QString StripURLProtocol(const QString& s);

// "R12C3" (either case, at least four characters) gives row 12, column 3.
bool CellReference(const QString& s, int& row, int& col);

// ---- numbers and dates -------------------------------------------------------
// The number inside a text, ready for conversion with "." as decimal point:
// blanks trimmed, "(...)" read as negative, leading characters that cannot
// start a number skipped, thousands separators dropped, the decimal separator
// turned into "."; the first other character ends the number.
QString CleanNumber(const QString& s);
// Converts a cleaned text ("." decimal, optional "-", digits); false when it
// is not one complete number.
bool TryCleanToFloat(const QString& cleaned, double& out);
// The text as a number: NumberKind must accept it, then it is cleaned and
// converted.
bool TextToNumber(const QString& s, double& out);

// Day, month and year in the order of the short date format, split at the
// date separator. False unless all three parts are integers forming a real
// date (day 0, month 0 and 31/02 are refused). A year of one or two digits
// goes through the two-digit-year window.
bool DateFromLocale(const QString& s, TDateTime& date);
// The separator is the first of "/", "." and "-" in the text and splits all of
// it; a year of up to two digits means 2000 + year up to 25 and 1900 + year
// from 26; longer years are taken as written. 0 when the text holds no
// separator or no real date.
TDateTime DayFirstDate(const QString& s);
TDateTime MonthFirstDate(const QString& s);
// Shifts a date: years and months move the calendar month (the day clamped to
// the end of the target month), days add days. When none of the three is
// given, the time is added instead.
TDateTime StepDate(TDateTime date, int years, int months, int days, TDateTime time);

// ---- texts for exchange ------------------------------------------------------
// The CR of every CR LF removed, the whole enclosed in double quotes.
QString CSVQuotes(const QString& s);
QString LFToCRLF(const QString& s);
QString TildeToCRLF(const QString& s);
// Every two-character "\n" becomes a carriage return.
QString BackslashNToCR(const QString& s);
// Runs of c become one c.
QString CollapseChar(const QString& s, QChar c);
// Index (0-based) of the first c that is not doubled, -1 when none; count
// receives the number of such single occurrences.
int SingleCharPos(const QString& s, QChar c, int& count);
// The text up to the first CR. rest receives what follows the CR (and an LF
// right after it) when keepRest, else it is emptied.
QString FirstLine(const QString& s, QString& rest, bool keepRest);
int LineCount(const QString& s, bool multiLine);
// The text's characters (bytes of the OEM code page 850) as the program's
// characters.
QString OemToAnsi(const QString& s);
// Every character replaced by c.
QString FillText(const QString& s, QChar c);

// First letter of each word upper case, other letters A-Z lower case; "Mc"
// gives a capital after it; a trailing " I" or " II" is kept in capitals.
QString ProperCase(const QString& s);

// ---- small routines ----------------------------------------------------------
// 1-based, case-insensitive; 0 when absent.
int PosCaseless(const QString& sub, const QString& s);
bool PtInRect(const QRect& r, const QPoint& p);
inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
// Index (0-based) of the first character of s that occurs in set; -1 when none.
int FirstCharInSet(const QString& s, const QString& set);

// ---- filter matching ---------------------------------------------------------
// Parts joined by "&" (and), ";" or "^" (or), evaluated left to right without
// precedence. A part with ">", ">=", "<" or "<=" compares as numbers, else as
// dates, else as texts; "!" negates a part. Any other part is a wildcard
// pattern ("*" any run, "?" one character) over the whole value, "!" in it
// inverting the result.
bool MatchFilter(const QString& condition, const QString& value, bool caseSensitive);
// "*" and "?" wildcard match of the whole value; time bounded by the product
// of the two lengths.
bool MatchWildcard(const QString& pattern, const QString& value);

// ---- drawing -----------------------------------------------------------------
// The bitmap over the rectangle, its pixels of the background colour left out.
void DrawTransparentBitmap(QPainter& p, const QPixmap& bmp, const QRect& r, const QColor& background);
// A red zig-zag under the characters [from, from + len) of a text drawn left
// aligned in r with the given font (2 pixels of left margin).
void DrawErrorUnderline(QPainter& p, const QRect& r, const QFont& font, const QString& text, int from, int len);

} // namespace ExtUtil
