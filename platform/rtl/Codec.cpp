#include "platform/rtl/Codec.h"

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1. The five bytes the code
// page leaves undefined keep the C1 control of their own value, so any byte
// read from a file survives being written back.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// The byte for a character, or -1 when the code page has none.
int ByteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace Win1252 {

QChar DecodeByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return QChar(High[b - 0x80]);
    return QChar(char16_t(b));
}

bool CanEncode(QChar c)
{
    return ByteOf(c.unicode()) >= 0;
}

QChar UpperCase(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return QChar(u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u);
    // Only a character of the code page is changed, and only into another
    // one: the simple (one-to-one) capital, which Qt gives per character.
    if (ByteOf(u) < 0)
        return c;
    const QChar maiuscula = c.toUpper();
    return maiuscula != c && ByteOf(maiuscula.unicode()) >= 0 ? maiuscula : c;
}

QString UpperCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = UpperCase(c);
    return r;
}

QString Decode(const QByteArray& bytes)
{
    QString r(bytes.size(), Qt::Uninitialized);
    QChar* out = r.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = DecodeByte(static_cast<unsigned char>(bytes[i]));
    return r;
}

QByteArray Encode(const QString& s)
{
    // At most one byte per code unit: written in place, cut to size at the end.
    QByteArray r(s.size(), Qt::Uninitialized);
    char* out = r.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < 0x80) {
            out[n++] = char(c);
            continue;
        }
        // A character outside the basic plane is one character: one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            out[n++] = '?';
            ++i;
            continue;
        }
        const int b = ByteOf(c);
        out[n++] = b >= 0 ? char(b) : '?';
    }
    r.truncate(n);
    return r;
}

} // namespace Win1252
