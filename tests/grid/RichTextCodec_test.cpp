/*
 * Tests that RichTextCodec turns RTF into plain text, reads its character and paragraph formats
 * into a QTextDocument, and writes a document whose text, formats and alignment read back
 * unchanged. FormatAt lets each check look at a single character's format.
 */
#include "grid/RichTextCodec.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

// The character format at a character position of the document.
QTextCharFormat FormatAt(QTextDocument& doc, int pos)
{
    QTextCursor c(&doc);
    c.setPosition(pos);
    // Selecting one character moves the position to pos+1, so charFormat, which reports the
    // character just before the position, gives the format of the character at pos.
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return c.charFormat();
}

} // namespace

TEST(RichTextCodec, ReadsTheTextOfWhatCellsAndEditorsWrite)
{
    struct Case {
        const char* rtf;
        QString plain;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil Arial;}}\pard Ol\'e1 mundo\par fim})", u"Olá mundo\r\nfim"_qs},
        {R"({\rtf1\ansi{\*\generator Msftedit;}{\info{\author x}}a\{b\}c\\d})", u"a{b}c\\d"_qs},
        {R"({\rtf1\ansi\uc1 \u8364?uro\tab x\line y})", u"€uro\tx\r\ny"_qs},
        {R"({\rtf1\ansi{\colortbl ;\red255\green0\blue0;}\cf1 vermelho\cf0  normal})", u"vermelho normal"_qs},
        {R"({\rtf1 one\par\par})", u"one"_qs},
        {"texto simples", u"texto simples"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichTextCodec::PlainText(QString::fromUtf8(c.rtf)), c.plain) << c.rtf;
}

TEST(RichTextCodec, ReadsCharacterAndParagraphFormats)
{
    QTextDocument doc;
    RichTextCodec::Read(QStringLiteral(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1 Courier New;}})"
                                       R"({\colortbl ;\red0\green0\blue255;})"
                                       R"(\pard\qc\f1\fs28 A\b B\b0\i C\i0\ul D\ulnone\strike E\strike0\cf1 F\par)"
                                       R"(\pard\qr G})"),
                       &doc);
    // The \par after F closes the first paragraph, and G forms the second without a closing \par.
    ASSERT_EQ(doc.blockCount(), 2);
    EXPECT_EQ(doc.begin().text(), QStringLiteral("ABCDEF"));
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTextCharFormat a = FormatAt(doc, 0);
    EXPECT_EQ(a.fontPointSize(), 14.0);
    EXPECT_EQ(a.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_NE(a.fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(doc, 1).fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatAt(doc, 2).fontItalic());
    EXPECT_FALSE(FormatAt(doc, 2).fontWeight() == QFont::Bold);
    EXPECT_TRUE(FormatAt(doc, 3).fontUnderline());
    EXPECT_TRUE(FormatAt(doc, 4).fontStrikeOut());
    EXPECT_FALSE(FormatAt(doc, 4).fontUnderline());
    EXPECT_EQ(FormatAt(doc, 5).foreground().color(), QColor(0, 0, 255));
}

// The first run holds braces, a backslash and a trailing space, and the second holds accented,
// non-Latin and tab characters. Write must escape all of them and keep each run's own format.
TEST(RichTextCodec, WrittenTextReadsBackWithItsFormats)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(11);
    c.insertText(QStringLiteral("Negrito {x}\\ "), bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 10, 20));
    red.setFontItalic(true);
    red.setFontPointSize(9);
    c.insertText(QStringLiteral("é € \u4e2d\tfim"), red);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("segunda"), red);

    const QString rtf = RichTextCodec::Write(&doc);
    ASSERT_TRUE(RichTextCodec::IsRichText(rtf));
    QTextDocument back;
    RichTextCodec::Read(rtf, &back);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    ASSERT_EQ(back.blockCount(), 2);
    EXPECT_EQ(back.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(FormatAt(back, 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(back, 0).fontPointSize(), 11.0);
    // The red run starts right after the 13 characters of the bold run, so position 13 is its
    // first character.
    const int redAt = static_cast<int>(QStringLiteral("Negrito {x}\\ ").size());
    EXPECT_EQ(FormatAt(back, redAt).foreground().color(), QColor(200, 10, 20));
    EXPECT_TRUE(FormatAt(back, redAt).fontItalic());
    // The red run must not inherit the bold of the run before it.
    EXPECT_NE(FormatAt(back, redAt).fontWeight(), QFont::Bold);
}
