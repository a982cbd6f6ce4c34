#pragma once
// The arithmetic of the spin editors: ranges, steps by the field under the
// caret for dates and times, the texts values are shown with, and which typed
// characters a spin edit lets in.
#include "platform/rtl/DateTime.h"

#include <QChar>
#include <QString>

enum TSpinType { sptNormal, sptFloat, sptDate, sptTime };

namespace SpinCalc {

// Equal bounds mean no range.
int ClampInt(int v, int minV, int maxV);
// Applied only when maxV exceeds minV (dates and times alike).
double ClampFloat(double v, double minV, double maxV);

// 0 before the first separator, 1 between the first and second, 2 after.
int FieldAt(const QString& text, int caret, QChar separator);
// One step (dir +1 or -1) of the date field: the field's meaning follows the
// short date format's order (day, month, year for "dd/mm/yyyy").
TDateTime StepDateField(TDateTime d, int field, int dir);
// One hour, minute or second by the field.
TDateTime StepTimeField(TDateTime t, int field, int dir);

QString IntText(int v);
// Fixed with precision decimals when precision > 0, else the general format.
QString FloatText(double v, int precision);
QString DateText(TDateTime d);
QString TimeText(TDateTime t);
// The text read back; false when it holds no value of the kind.
bool ReadInt(const QString& s, int& v);
bool ReadFloat(const QString& s, double& v);
bool ReadDate(const QString& s, TDateTime& v);
bool ReadTime(const QString& s, TDateTime& v);

struct TSpinCharContext {
    TSpinType type = sptNormal;
    QChar ch;
    QString text;
    int selStart = 0;
    int selLength = 0;
    int precision = 0;
    bool editorEnabled = true;
};
enum TSpinCharVerdict { scAccept, scDrop, scBeep };
// ch may be changed (a thousands separator typed in a float spin becomes the
// decimal separator).
TSpinCharVerdict FilterSpinChar(const TSpinCharContext& c, QChar& ch);

} // namespace SpinCalc
