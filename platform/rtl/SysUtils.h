#pragma once
// The conversion and formatting routines of the old runtime library, pinned to
// the program's pt-BR settings (FormatSettings()): numbers are written with ","
// for decimals and "." for thousands, dates as dd/mm/yyyy, whatever the locale
// of the machine. Conversion failures raise EConvertError with the runtime's
// own English texts, which the database error translation matches.
#include "platform/rtl/DateTime.h"

#include <QChar>
#include <QString>
#include <initializer_list>
#include <vector>

// ---- integers ----------------------------------------------------------------
QString IntToStr(qint64 v);
QString IntToHex(qint64 v, int digits);
// Accepted: optional leading blanks, an optional sign, then decimal digits, or
// "$"/"0x" followed by hexadecimal digits. Nothing may follow the number.
// Raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& s);
qint64 StrToInt64(const QString& s);
int StrToIntDef(const QString& s, int def);
qint64 StrToInt64Def(const QString& s, qint64 def);
bool TryStrToInt(const QString& s, int& out);
bool TryStrToInt64(const QString& s, qint64& out);

// ---- floating point ----------------------------------------------------------
// Blanks around the number are allowed; "," is the decimal separator; no
// thousands separators; an exponent is allowed. Raises EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(const QString& s);
double StrToFloatDef(const QString& s, double def);
bool TryStrToFloat(const QString& s, double& out);
// General format: up to 15 significant digits, "," decimal, no thousands;
// scientific notation when the exponent falls outside the 15 digits.
QString FloatToStr(double v);
// The classic section format: "pos;neg;zero", "0" and "#" placeholders, "."
// decimal point, "," grouping, "E+"/"E-" exponent, quoted literals.
// An empty format gives FloatToStr.
QString FormatFloat(const QString& fmt, double v);
QString FormatCurr(const QString& fmt, double v);

// ---- dates -------------------------------------------------------------------
// Parses day/month/year in the order of ShortDateFormat, separated by the date
// separator (blanks allowed around the parts); two parts are day and month of
// the current year; a year of one or two digits goes through the century
// window. Raises EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(const QString& s);
TDateTime StrToDateDef(const QString& s, TDateTime def);
bool TryStrToDate(const QString& s, TDateTime& out);
// "hh:nn[:ss[.zzz]]" with an optional AM/PM. Raises "'<text>' is not a valid time".
TDateTime StrToTime(const QString& s);
bool TryStrToTime(const QString& s, TDateTime& out);
// A date, optionally followed by blanks and a time. Raises
// "'<text>' is not a valid date and time".
TDateTime StrToDateTime(const QString& s);
bool TryStrToDateTime(const QString& s, TDateTime& out);
QString DateToStr(TDateTime dt);
QString TimeToStr(TDateTime dt);
// The date, plus the long time when the time part is not zero.
QString DateTimeToStr(TDateTime dt);
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz,
// t tt, am/pm a/p ampm, c, "/" and ":" as the pinned separators, '...' and
// "..." literals; "m" right after an hour means minutes.
QString FormatDateTime(const QString& fmt, TDateTime dt);
// The two-digit-year rule of the runtime, applied to a year below 100.
int ExpandTwoDigitYear(int year);

// ---- Format ------------------------------------------------------------------
// One argument of Format. Built implicitly from the values callers pass.
class FormatArg {
public:
    enum class Kind { Integer, Unsigned, Float, String, Char, Pointer };

    FormatArg(int v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(double v) : kind_(Kind::Float), d_(v) {}
    FormatArg(const QString& v) : kind_(Kind::String), s_(v) {}
    FormatArg(const char* v) : kind_(Kind::String), s_(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : kind_(Kind::Char), s_(v) {}
    FormatArg(char v) : kind_(Kind::Char), s_(QChar::fromLatin1(v)) {}
    FormatArg(const void* v) : kind_(Kind::Pointer), p_(v) {}

    Kind kind() const { return kind_; }
    long long asInt() const { return i_; }
    unsigned long long asUnsigned() const { return u_; }
    double asFloat() const { return d_; }
    const QString& asString() const { return s_; }
    const void* asPointer() const { return p_; }

private:
    Kind kind_;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double d_ = 0;
    QString s_;
    const void* p_ = nullptr;
};

// "%" [index ":"] ["-"] [width] ["." prec] type, "*" taking width or precision
// from the arguments; types d u e f g n m p s x, and "%%". A wrong type or a
// missing argument raises EConvertError
// "Format '<fmt>' invalid or incompatible with argument".
QString Format(const QString& fmt, std::initializer_list<FormatArg> args);
QString Format(const QString& fmt, const std::vector<FormatArg>& args);

// ---- texts -------------------------------------------------------------------
// Remove characters <= ' ' (blanks and controls).
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);
// ASCII letters only.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
// Every letter, accented ones included. Upper case stays within the
// Windows-1252 code page, one character for one (Win1252::UpperCase).
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
// 'text' with inner quotes doubled.
QString QuotedStr(const QString& s);
QString StringOfChar(QChar c, int count);
// 1-based; 0 when absent (an empty sub is absent).
int Pos(const QString& sub, const QString& s);
// 1-based, clamped to the text.
QString Copy(const QString& s, int index1, int count);
// ASCII case-insensitive, as the runtime's.
bool SameText(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);
int CompareStr(const QString& a, const QString& b);
// Full case folding.
bool AnsiSameText(const QString& a, const QString& b);
int AnsiCompareText(const QString& a, const QString& b);
int AnsiCompareStr(const QString& a, const QString& b);
