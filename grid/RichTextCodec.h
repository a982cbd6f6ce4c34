#pragma once
// Rich-text cells ("{\rtf1 ..."): read into a text document for painting and
// editing, and written back from one. The reader knows what cells and the
// rich editor produce: fonts, sizes, colours, bold, italic, underline,
// strike-out, paragraph alignment, paragraphs, line breaks, tabs, code-page
// escapes and Unicode characters; the other groups (pictures, styles,
// information) are skipped.
#include <QString>

class QTextDocument;

namespace RichTextCodec {

// A cell text that holds rich text.
bool IsRichText(const QString& s);
// Replaces the document's content by the rich text; a text that is not rich
// text is loaded as plain text.
void Read(const QString& rtf, QTextDocument* doc);
// The document as rich text (characters outside the code page as \uN).
QString Write(const QTextDocument* doc);
// The readable text: paragraphs separated by CR LF, no trailing break.
QString PlainText(const QString& rtf);

} // namespace RichTextCodec
