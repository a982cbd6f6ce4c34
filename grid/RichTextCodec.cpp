/*
 * Converts between rich-text cell strings and QTextDocument. Read hands rich text to Reader, a
 * single-pass scanner that pushes a group state at each "{" and restores it at "}". It collects
 * the font and colour tables as it meets them and inserts text through one cursor with the current
 * state's character format. Write walks the document's blocks and fragments, writes each fragment
 * as its own group, and gathers the fonts and colours used into tables that it places before the
 * body. PlainText reads into a scratch document and normalises the separators.
 */
#include "grid/RichTextCodec.h"

#include "platform/rtl/Codec.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <map>
#include <vector>

namespace RichTextCodec {

namespace {

// Where a group's text goes: inserted, collected as a font name, parsed as colour components, or
// dropped.
enum class Dest { Text, FontTable, ColorTable, Skip };

// The formatting in force inside a group; copied onto the stack at "{" and restored at "}", so a
// change made inside a group ends with it.
struct GroupState {
    Dest dest = Dest::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;
    int halfPoints = -1; // -1: the document's own size
    int color = 0;       // 0: the automatic colour
    int highlight = 0;
    Qt::Alignment align = Qt::AlignLeft;
    int ucSkip = 1;
};

class Reader {
public:
    Reader(const QString& s, QTextDocument* doc) : s_(s), n_(static_cast<int>(s.size())), cursor_(doc) {}

    void Run()
    {
        std::vector<GroupState> stack;
        GroupState st;
        int pendingSkip = 0; // characters after \uN still to drop
        bool firstBlock = true;
        QString fontName;
        int fontEntry = -1;
        int red = 0, green = 0, blue = 0;
        // Set by any \red, \green or \blue, so an entry with none of them (the table's leading
        // ";") becomes an invalid colour and index 0 stays the automatic colour.
        bool colorTouched = false;

        // A font or colour index with no table entry, or with an invalid entry, leaves that
        // property unset.
        auto charFormat = [&] {
            QTextCharFormat f;
            f.setFontWeight(st.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(st.italic);
            f.setFontUnderline(st.underline);
            f.setFontStrikeOut(st.strike);
            if (st.halfPoints > 0)
                f.setFontPointSize(st.halfPoints / 2.0);
            auto fi = fonts_.find(st.font);
            if (fi != fonts_.end() && !fi->second.isEmpty())
                f.setFontFamilies(QStringList{fi->second});
            if (st.color > 0 && st.color < static_cast<int>(colors_.size()) && colors_[st.color].isValid())
                f.setForeground(colors_[st.color]);
            if (st.highlight > 0 && st.highlight < static_cast<int>(colors_.size()) &&
                colors_[st.highlight].isValid())
                f.setBackground(colors_[st.highlight]);
            return f;
        };
        auto applyBlock = [&] {
            QTextBlockFormat bf = cursor_.blockFormat();
            bf.setAlignment(st.align);
            cursor_.setBlockFormat(bf);
        };
        auto put = [&](const QString& text) {
            if (st.dest == Dest::FontTable) {
                fontName += text;
                return;
            }
            if (st.dest != Dest::Text)
                return;
            // The first block exists before any \par, so its alignment is applied when its first
            // text or \par arrives.
            if (firstBlock) {
                applyBlock();
                firstBlock = false;
            }
            cursor_.insertText(text, charFormat());
        };
        auto endFontEntry = [&] {
            if (fontEntry >= 0)
                fonts_[fontEntry] = fontName.trimmed();
            fontName.clear();
        };

        for (int i = 0; i < n_; ++i) {
            const QChar ch = s_[i];
            if (ch == u'{') {
                stack.push_back(st);
                // "{\*" opens a group to ignore; skipping both characters keeps "*" from being
                // read as a control symbol.
                if (i + 2 < n_ && s_[i + 1] == u'\\' && s_[i + 2] == u'*') {
                    st.dest = Dest::Skip;
                    i += 2;
                }
                continue;
            }
            if (ch == u'}') {
                // The last font entry may end at "}" without a ";".
                if (st.dest == Dest::FontTable && !fontName.isEmpty())
                    endFontEntry();
                // A "}" with no open group ends reading, so anything after the outermost group is
                // ignored.
                if (stack.empty())
                    break; // the end of the document
                st = stack.back();
                stack.pop_back();
                continue;
            }
            // Raw line breaks in the source carry no text; paragraphs come only from \par or an
            // escaped line break.
            if (ch == u'\r' || ch == u'\n')
                continue;
            if (ch != u'\\') {
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                if (st.dest == Dest::ColorTable) {
                    if (ch == u';') {
                        // Each ";" closes one entry, so the index in colors_ is the table
                        // position: \cf2 picks the second colour after the automatic one.
                        colors_.push_back(colorTouched ? QColor(red, green, blue) : QColor());
                        red = green = blue = 0;
                        colorTouched = false;
                    }
                    continue;
                }
                if (st.dest == Dest::FontTable && ch == u';') {
                    endFontEntry();
                    continue;
                }
                // Text runs up to the next control character in one insertion.
                int j = i;
                // The run also stops at CR or LF and, in the font table, at ";" so the branches
                // above handle them.
                while (j < n_ && s_[j] != u'\\' && s_[j] != u'{' && s_[j] != u'}' && s_[j] != u'\r' &&
                       s_[j] != u'\n' && !(st.dest == Dest::FontTable && s_[j] == u';'))
                    ++j;
                put(s_.mid(i, j - i));
                // The loop's ++i then lands on the character that stopped the run.
                i = j - 1;
                continue;
            }
            if (i + 1 >= n_)
                break;
            const QChar next = s_[i + 1];
            if (next == u'\\' || next == u'{' || next == u'}') {
                ++i;
                if (pendingSkip > 0)
                    --pendingSkip;
                else
                    put(QString(next));
                continue;
            }
            if (next == u'\'') {
                bool ok = false;
                // \'hh is two hex digits for one code-page byte; i moves past the quote and both
                // digits even when they do not parse.
                const int code = s_.mid(i + 2, 2).toInt(&ok, 16);
                i += 3;
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (ok)
                    put(QString(Win1252::DecodeByte(static_cast<unsigned char>(code))));
                continue;
            }
            // Other control symbols: \~ is a non-breaking space, \_ a non-breaking hyphen, a
            // backslash before a line break a paragraph separator; the rest are dropped.
            if (!next.isLetter()) {
                ++i;
                if (next == u'~')
                    put(QString(QChar(0xA0)));
                else if (next == u'_')
                    put(QString(QChar(0x2011)));
                else if (next == u'\r' || next == u'\n')
                    put(QString(QChar::ParagraphSeparator));
                continue;
            }
            // A control word is its letters, an optional signed number and one space that belongs
            // to it: in "\fs24 Hi" the word is "fs", num is 24 and text starts at "H".
            int j = i + 1;
            while (j < n_ && s_[j].isLetter())
                ++j;
            const QString word = s_.mid(i + 1, j - i - 1);
            const int numStart = j;
            if (j < n_ && s_[j] == u'-')
                ++j;
            while (j < n_ && s_[j].isDigit())
                ++j;
            // A "-" with no digits fails toInt, leaving hasNum false and num 0.
            bool hasNum = j > numStart;
            const int num = hasNum ? s_.mid(numStart, j - numStart).toInt(&hasNum) : 0;
            if (j < n_ && s_[j] == u' ')
                ++j;
            i = j - 1;
            // Any control word ends a pending fallback count.
            pendingSkip = 0;

            // The table and skip words change only the current group's destination, so the table
            // ends when its group closes.
            if (word == u"fonttbl") {
                st.dest = Dest::FontTable;
                fontEntry = -1;
            } else if (word == u"colortbl") {
                st.dest = Dest::ColorTable;
            } else if (word == u"stylesheet" || word == u"info" || word == u"pict" || word == u"header" ||
                       word == u"footer" || word == u"object" || word == u"listtable" ||
                       word == u"listoverridetable" || word == u"generator") {
                st.dest = Dest::Skip;
            } else if (st.dest == Dest::ColorTable) {
                if (word == u"red")
                    red = num, colorTouched = true;
                else if (word == u"green")
                    green = num, colorTouched = true;
                else if (word == u"blue")
                    blue = num, colorTouched = true;
            } else if (st.dest == Dest::FontTable) {
                // Inside the font table only \fN matters: it starts a new entry; words such as
                // \fnil are ignored.
                if (word == u"f") {
                    fontEntry = num;
                    fontName.clear();
                }
            } else if (st.dest == Dest::Skip) {
                // nothing of a skipped group counts
            } else if (word == u"par") {
                if (firstBlock) {
                    applyBlock();
                    firstBlock = false;
                }
                // The new block also gets the alignment in force.
                cursor_.insertBlock();
                applyBlock();
            } else if (word == u"line") {
                put(QString(QChar::LineSeparator));
            } else if (word == u"tab") {
                put(QStringLiteral("\t"));
            } else if (word == u"b") {
                // Bare or nonzero turns the style on and a zero turns it off: \b on, \b0 off.
                st.bold = !hasNum || num != 0;
            } else if (word == u"i") {
                st.italic = !hasNum || num != 0;
            } else if (word == u"ul") {
                st.underline = !hasNum || num != 0;
            } else if (word == u"ulnone") {
                st.underline = false;
            } else if (word == u"strike") {
                st.strike = !hasNum || num != 0;
            } else if (word == u"plain") {
                const GroupState keep = st;
                st = GroupState();
                st.dest = keep.dest;
                st.align = keep.align;
                st.ucSkip = keep.ucSkip;
            } else if (word == u"f") {
                st.font = num;
            } else if (word == u"fs") {
                st.halfPoints = num;
            } else if (word == u"cf") {
                st.color = num;
            } else if (word == u"highlight" || word == u"cb") {
                st.highlight = num;
            } else if (word == u"pard") {
                // Applied at once only after a block has started; before that, the first text or
                // \par applies it.
                st.align = Qt::AlignLeft;
                if (!firstBlock)
                    applyBlock();
            } else if (word == u"ql" || word == u"qr" || word == u"qc" || word == u"qj") {
                st.align = word == u"qr"   ? Qt::AlignRight
                           : word == u"qc" ? Qt::AlignHCenter
                           : word == u"qj" ? Qt::AlignJustify
                                           : Qt::AlignLeft;
                if (!firstBlock)
                    applyBlock();
            } else if (word == u"uc") {
                st.ucSkip = std::max(0, num);
            } else if (word == u"u") {
                put(QString(QChar(static_cast<char16_t>(num < 0 ? num + 65536 : num))));
                // The next ucSkip characters are the fallback and are dropped.
                pendingSkip = st.ucSkip;
            }
        }
    }

private:
    // A reference, so the string must outlive the reader; Read uses the reader only as a temporary
    // within the call.
    const QString& s_;
    int n_;
    QTextCursor cursor_;
    // fonts_ is keyed by the \fN number, which may skip values; colors_ is indexed by table
    // position.
    std::map<int, QString> fonts_;
    std::vector<QColor> colors_;
};

// Turns text into rich-text source; Write uses it for fragment text and font names.
QString Escape(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (ch == u'\\' || ch == u'{' || ch == u'}') {
            out += u'\\';
            out += ch;
        } else if (ch == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u == QChar::LineSeparator || ch == u'\n') {
            out += QStringLiteral("\\line ");
        } else if (u >= 32 && u < 128) {
            out += ch;
        } else if (u < 32) {
            // other control characters carry nothing
        } else if (Win1252::CanEncode(ch)) {
            // A code-page character becomes \'hh with two lowercase hex digits; é becomes \'e9.
            const auto b = static_cast<unsigned char>(Win1252::Encode(QString(ch)).at(0));
            out += QStringLiteral("\\'") + QString::number(b, 16).rightJustified(2, u'0');
        } else {
            out += QStringLiteral("\\u") + QString::number(static_cast<qint16>(u)) + u'?';
        }
    }
    return out;
}

} // namespace

// "{\" anywhere counts, so plain text containing that pair is read as rich text.
bool IsRichText(const QString& s) { return s.contains(QStringLiteral("{\\")); }

void Read(const QString& rtf, QTextDocument* doc)
{
    if (!doc)
        return;
    // Cleared first so that both paths replace the content.
    doc->clear();
    if (!IsRichText(rtf)) {
        doc->setPlainText(rtf);
        return;
    }
    Reader(rtf, doc).Run();
}

QString Write(const QTextDocument* doc)
{
    if (!doc)
        return QString();
    QStringList fonts;
    std::vector<QColor> colors;
    // Fonts are numbered by first use, and the default family is entered first so that \deff0
    // names it.
    auto fontIndex = [&](const QString& family) {
        qsizetype k = fonts.indexOf(family);
        if (k < 0) {
            fonts << family;
            k = fonts.size() - 1;
        }
        return static_cast<int>(k);
    };
    // Indexes are 1-based because the written table begins with an empty entry for the automatic
    // colour; the first colour used gets 1.
    auto colorIndex = [&](const QColor& c) {
        for (size_t k = 0; k < colors.size(); ++k)
            if (colors[k] == c)
                return static_cast<int>(k) + 1;
        colors.push_back(c);
        return static_cast<int>(colors.size());
    };
    const QString defaultFamily = doc->defaultFont().family();
    fontIndex(defaultFamily);

    QString body;
    bool first = true;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!first)
            body += QStringLiteral("\\par\n");
        first = false;
        // Every block opens with \pard, so the previous paragraph's alignment does not carry over;
        // left writes no alignment word.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        body += QStringLiteral("\\pard");
        if (a & Qt::AlignRight)
            body += QStringLiteral("\\qr");
        else if (a & Qt::AlignHCenter)
            body += QStringLiteral("\\qc");
        else if (a & Qt::AlignJustify)
            body += QStringLiteral("\\qj");
        body += u' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            const QString family = families.isEmpty() ? defaultFamily : families.first();
            // A fragment without its own size takes the document's default, else 10 pt; \fs
            // doubles it, so 10.5 pt is written as \fs21.
            double pt = f.fontPointSize();
            if (pt <= 0)
                pt = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 10;
            body += QStringLiteral("{\\f") + QString::number(fontIndex(family)) + QStringLiteral("\\fs") +
                    QString::number(qRound(pt * 2));
            // A colour is written only when the format sets a brush, so an inherited colour reads
            // back as automatic.
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                body += QStringLiteral("\\cf") + QString::number(colorIndex(f.foreground().color()));
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                body += QStringLiteral("\\highlight") + QString::number(colorIndex(f.background().color()));
            if (f.fontWeight() >= QFont::Bold)
                body += QStringLiteral("\\b");
            if (f.fontItalic())
                body += QStringLiteral("\\i");
            if (f.fontUnderline())
                body += QStringLiteral("\\ul");
            if (f.fontStrikeOut())
                body += QStringLiteral("\\strike");
            // Each fragment is its own group, so its formatting ends at "}" and needs no words to
            // reset it.
            body += u' ' + Escape(frag.text()) + u'}';
        }
    }

    // The header is built after the body because the tables fill up while the body is written.
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (int k = 0; k < fonts.size(); ++k)
        out += QStringLiteral("{\\f") + QString::number(k) + QStringLiteral("\\fnil ") + Escape(fonts[k]) +
               QStringLiteral(";}");
    out += u'}';
    if (!colors.empty()) {
        // The leading ";" is the automatic colour's empty entry that the reader expects.
        out += QStringLiteral("{\\colortbl ;");
        for (const QColor& c : colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        out += u'}';
    }
    out += u'\n' + body + QStringLiteral("\n}");
    return out;
}

QString PlainText(const QString& rtf)
{
    if (!IsRichText(rtf))
        return rtf;
    QTextDocument doc;
    Read(rtf, &doc);
    QString t = doc.toPlainText();
    // Blocks come out separated by LF; line separators and non-breaking spaces become plain ones,
    // then every LF becomes CR LF.
    t.replace(QChar::LineSeparator, u'\n');
    t.replace(QChar::Nbsp, u' ');
    t.replace(u'\n', QStringLiteral("\r\n"));
    while (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    return t;
}

} // namespace RichTextCodec
