#include "platform/rtl/Codec.h"

#include <gtest/gtest.h>

TEST(Win1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Win1252::Decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Win1252::Encode(text), all);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(text.at(b), Win1252::DecodeByte(uchar(b))) << b;
        EXPECT_TRUE(Win1252::CanEncode(text.at(b))) << b;
    }
}

TEST(Win1252, CodePageCharacters)
{
    const struct {
        uchar byte;
        char16_t ch;
    } cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
                 {0x93, 0x201C}, {0x96, 0x2013}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE7, 0x00E7},
                 {0xC3, 0x00C3}, {0x41, 0x0041}, {0x00, 0x0000}};
    for (const auto& c : cases) {
        EXPECT_EQ(Win1252::DecodeByte(c.byte).unicode(), c.ch) << int(c.byte);
        EXPECT_EQ(Win1252::Encode(QString(QChar(c.ch))), QByteArray(1, char(c.byte))) << int(c.byte);
    }
    EXPECT_EQ(Win1252::Encode(QStringLiteral("Ação – R$ 10 €")), QByteArray("A\xE7\xE3o \x96 R$ 10 \x80"));
}

TEST(Win1252, UnmappableCharactersBecomeQuestionMarks)
{
    // U+0080 and U+0099 are C1 controls the code page replaced with other characters.
    for (char16_t c : {char16_t(0x0080), char16_t(0x0099), char16_t(0x0100), char16_t(0x4E2D), char16_t(0xFFFD)}) {
        EXPECT_FALSE(Win1252::CanEncode(QChar(c))) << int(c);
        EXPECT_EQ(Win1252::Encode(QString(QChar(c))), QByteArray("?")) << int(c);
    }
    // A character outside the basic plane is one character, so one "?".
    EXPECT_EQ(Win1252::Encode(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));
    // A lone surrogate is still a single unmappable unit.
    EXPECT_EQ(Win1252::Encode(QString(QChar(char16_t(0xD800))) + u'x'), QByteArray("?x"));
    EXPECT_TRUE(Win1252::Encode(QString()).isEmpty());
    EXPECT_TRUE(Win1252::Decode(QByteArray()).isEmpty());
}

TEST(Win1252, UpperCaseKeepsEveryCharacterInItsPlace)
{
    const struct {
        char16_t de, para;
    } cases[] = {
        {u'a', u'A'},       {u'z', u'Z'},       {u'A', u'A'},       {u'1', u'1'},       {u' ', u' '},
        {0x00E7, 0x00C7},   // ç
        {0x00E3, 0x00C3},   // ã
        {0x00F1, 0x00D1},   // ñ
        {0x00FE, 0x00DE},   // þ
        {0x00FF, 0x0178},   // ÿ: its capital is byte 9F
        {0x0161, 0x0160},   // š
        {0x0153, 0x0152},   // œ
        {0x017E, 0x017D},   // ž
        {0x00DF, 0x00DF},   // ß: its capital is two letters
        {0x00B5, 0x00B5},   // µ: its capital is Greek
        {0x0192, 0x0192},   // ƒ: its capital is outside the code page
        {0x00F7, 0x00F7},   // ÷
        {0x00AA, 0x00AA},   // ª
        {0x03B1, 0x03B1},   // a Greek alpha is not the code page's to change
    };
    for (const auto& c : cases)
        EXPECT_EQ(Win1252::UpperCase(QChar(c.de)).unicode(), c.para) << int(c.de);

    const QString texto = QString::fromUtf8("Plano Straße de 5 µg, ÿ ação");
    const QString maiusculo = Win1252::UpperCase(texto);
    EXPECT_EQ(maiusculo, QString::fromUtf8("PLANO STRAßE DE 5 µG, Ÿ AÇÃO"));
    EXPECT_EQ(maiusculo.size(), texto.size());
    // Whatever the code page holds stays writable once upper-cased.
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    const QString pagina = Win1252::Decode(todos);
    EXPECT_EQ(Win1252::Decode(Win1252::Encode(Win1252::UpperCase(pagina))), Win1252::UpperCase(pagina));
    EXPECT_TRUE(Win1252::UpperCase(QString()).isEmpty());
}
