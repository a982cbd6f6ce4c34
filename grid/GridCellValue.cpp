/*
 * Converts cell text to and from int, double and TDateTime for the grid. Integer and float reads
 * treat blank text as 0 and raise EExtGridError on text they cannot parse. Date reads and all
 * writes go straight to the runtime's conversion and Format routines.
 */
#include "grid/GridCellValue.h"

#include "grid/ExtUtil.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <limits>

namespace GridCellValue {

int ToInt(const QString& text)
{
    const QString t = Trim(text);
    if (t.isEmpty())
        return 0;
    int i = 0;
    bool negative = false;
    if (t.at(0) == u'-' || t.at(0) == u'+') {
        negative = t.at(0) == u'-';
        i = 1;
    }
    // A lone sign such as "-" or "+" has no digits and is rejected.
    if (i >= t.size())
        throw EExtGridError(ErrNoInteger());
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < u'0' || c > u'9')
            throw EExtGridError(ErrNoInteger());
        v = v * 10 + (c.unicode() - u'0');
        // The check runs on each digit, so a long run of digits cannot overflow qint64. The bound
        // is INT_MAX + 1 so that "-2147483648" still reaches the negation.
        if (v > static_cast<qint64>(std::numeric_limits<int>::max()) + 1)
            throw EExtGridError(ErrNoInteger());
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        throw EExtGridError(ErrNoInteger());
    return static_cast<int>(v);
}

double ToFloat(const QString& text)
{
    if (Trim(text).isEmpty())
        return 0;
    double v = 0;
    if (!ExtUtil::TryCleanToFloat(ExtUtil::CleanNumber(text), v))
        throw EExtGridError(ErrNoFloat());
    return v;
}

TDateTime ToDate(const QString& text) { return StrToDate(text); }

QString FromInt(qint64 v) { return IntToStr(v); }

QString FromFloat(double v, const QString& floatFormat) { return Format(floatFormat, {v}); }

QString FromDate(TDateTime v) { return DateToStr(v); }

} // namespace GridCellValue
