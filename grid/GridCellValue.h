#pragma once
// Typed reading and writing of grid cell texts, and the texts of the errors the
// grid raises. Reads raise EExtGridError (dates: the runtime's EConvertError);
// writes use the pinned decimal and date separators.
#include "platform/rtl/DateTime.h"

#include <QString>

namespace GridCellValue {

inline QString ErrNoInteger() { return QStringLiteral("Cell does not contain integer value"); }
inline QString ErrNoFloat() { return QStringLiteral("Cell does not contain a float value"); }
inline QString ErrInvalidRow() { return QStringLiteral("Invalid Row accessed"); }
inline QString ErrNoSortIndexes() { return QStringLiteral("No indexes specified for indexed sort"); }
inline QString ErrCannotOpenFile(const QString& name) { return QStringLiteral("Cannot open file ") + name; }

// An empty text is 0; otherwise an optional sign and decimal digits within the
// 32-bit range, blanks around allowed.
int ToInt(const QString& text);
// An empty text is 0; otherwise the number the cleaner finds in the text
// (leading currency or other marks skipped, "(...)" negative, "." grouping and
// "," decimal). A text without a number in it raises.
double ToFloat(const QString& text);
// The short date format; raises the runtime's conversion error.
TDateTime ToDate(const QString& text);

QString FromInt(qint64 v);
// Through Format with the grid's float format ("%.2f" gives "1,50").
QString FromFloat(double v, const QString& floatFormat);
QString FromDate(TDateTime v);

} // namespace GridCellValue
