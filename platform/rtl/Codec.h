#pragma once
// The Windows-1252 text codec with which every file of the agency's layout is
// read and written. Every byte 0..255 decodes and encodes back to itself (the
// five bytes the code page leaves undefined map to the C1 controls of the same
// value); a character the code page cannot hold is written as "?".
#include <QByteArray>
#include <QString>

namespace Win1252 {
QByteArray Encode(const QString& s);
QString Decode(const QByteArray& bytes);
// The code-page character of one byte, and whether a character can be written.
QChar DecodeByte(unsigned char b);
bool CanEncode(QChar c);
// Upper case within the code page, character by character: a character
// whose capital is not one character of the code page ("ß", whose capital is
// two letters; "µ", whose capital is Greek) stays as it is, so a text keeps
// its length, fixed-width fields keep their places and the result can be
// written. Every text that ends up in a file of the agency's layout is
// upper-cased by this rule.
QChar UpperCase(QChar c);
QString UpperCase(const QString& s);
} // namespace Win1252
