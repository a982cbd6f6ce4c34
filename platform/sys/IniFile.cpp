#include "platform/sys/IniFile.h"

#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool Same(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// "[name]" (the closing bracket may be missing).
std::optional<QString> SectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    qsizetype end = t.indexOf(u']');
    if (end < 0)
        end = t.size();
    return t.mid(1, end - 1).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> KeyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    KeyLine k{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
    if (k.key.isEmpty())
        return std::nullopt;
    return k;
}

// Lines [first, last) of the section's body, header excluded; first is -1 when the
// section is missing. The first section of that name counts.
struct Range {
    qsizetype header = -1;
    qsizetype first = -1;
    qsizetype last = -1;
};

Range FindSection(const QStringList& lines, const QString& section)
{
    Range r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = SectionName(lines[i]);
        if (!name)
            continue;
        if (r.header >= 0) {
            r.last = i;
            return r;
        }
        if (Same(*name, section)) {
            r.header = i;
            r.first = i + 1;
        }
    }
    if (r.header >= 0)
        r.last = lines.size();
    return r;
}

qsizetype FindKey(const QStringList& lines, const Range& r, const QString& ident)
{
    for (qsizetype i = r.first; r.first >= 0 && i < r.last; ++i) {
        const std::optional<KeyLine> k = KeyOf(lines[i]);
        if (k && Same(k->key, ident))
            return i;
    }
    return -1;
}

// How the file was written, so that a write keeps it: a file is never turned
// into a mixture of two encodings.
enum class Encoding { Ansi, Utf8Bom, Utf16Le, Utf16Be, Unknown };

struct Text {
    QString text;
    Encoding encoding = Encoding::Ansi;
    bool bom = false;
};

// Every half of a surrogate pair stands beside its other half. The decoder
// passes a lone half through, and a write would then save text that no
// editor reads as the user wrote it.
bool WholePairs(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

bool DecodeUtf16(const QByteArray& bytes, QStringDecoder::Encoding e, QString& out)
{
    if (bytes.size() % 2 != 0)
        return false;
    QStringDecoder d(e, QStringDecoder::Flag::Stateless);
    out = d(bytes);
    return !d.hasError() && WholePairs(out);
}

// UTF-16 without its mark is told by what it reads as, throughout: lines
// broken by line breaks of their own (never a single-byte break read as half
// of a character), no control characters, and mostly characters whose other
// byte is zero, as the keys, brackets and line breaks of this file are. Bytes
// of another encoding with a stray zero in them read as rows of unrelated
// ideographs and broken lines instead.
bool ReadsAsUtf16(const QString& text)
{
    qsizetype latin = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char16_t high = u >> 8;
        if (high == u'\r' || high == u'\n' || (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n'))
            return false;
        if (high == 0)
            ++latin;
    }
    return latin * 2 >= text.size();
}

// Windows editors save "Unicode" text as UTF-16 with a byte-order mark; one
// without the mark shows itself by the zero byte of every ASCII character.
// Any other file holding zero bytes is not text and is not understood.
Text Decode(const QByteArray& bytes)
{
    Text t;
    if (bytes.startsWith(kUtf8Bom)) {
        // The mark promises UTF-8: bytes that are none would come back
        // replaced at the next write.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        t.text = utf8(bytes.mid(kUtf8Bom.size()));
        t.encoding = utf8.hasError() ? Encoding::Unknown : Encoding::Utf8Bom;
        t.bom = true;
        if (t.encoding == Encoding::Unknown)
            t.text.clear();
        return t;
    }
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    qsizetype zerosEven = 0, zerosOdd = 0;
    if (!le && !be)
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\0')
                ++(i % 2 == 0 ? zerosEven : zerosOdd);
    if (le || be || zerosEven + zerosOdd > 0) {
        const bool little = le || (!be && zerosOdd > 0 && zerosEven == 0);
        const bool big = be || (!le && zerosEven > 0 && zerosOdd == 0);
        t.bom = le || be;
        const QByteArray body = t.bom ? bytes.mid(2) : bytes;
        if ((little || big) && DecodeUtf16(body, little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, t.text) &&
            !t.text.contains(QChar(u'\0')) && (t.bom || ReadsAsUtf16(t.text))) {
            t.encoding = little ? Encoding::Utf16Le : Encoding::Utf16Be;
            return t;
        }
        t.text.clear();
        t.encoding = Encoding::Unknown;
        return t;
    }
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = utf8(bytes);
        if (!utf8.hasError()) {
            t.text = s;
            return t;
        }
    }
    t.text = Win1252::Decode(bytes);
    return t;
}

QByteArray Encode(const QString& text, Encoding encoding, bool bom)
{
    switch (encoding) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        QStringEncoder e(encoding == Encoding::Utf16Le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        QByteArray out = bom ? (encoding == Encoding::Utf16Le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF"))
                             : QByteArray();
        out += QByteArray(e(text));
        return out;
    }
    case Encoding::Utf8Bom:
        return kUtf8Bom + text.toUtf8();
    default:
        for (QChar c : text)
            if (!Win1252::CanEncode(c))
                return kUtf8Bom + text.toUtf8();
        return Win1252::Encode(text);
    }
}

QString OneLine(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

[[noreturn]] void WriteFailure(const QString& fileName, const QString& reason = {})
{
    QString text = QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(fileName);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    throw EInOutError(text + u'.');
}

struct Lines {
    QStringList lines;
    Encoding encoding = Encoding::Ansi;
    bool bom = false;
};

// Why the file cannot be read as text (empty when it can, or is missing).
QString Unreadable(const QString& fileName, const QFileInfo& fi, QFile& f, const QByteArray* bytes, bool text)
{
    if (fi.isDir())
        return QStringLiteral("O arquivo de configuração \"%1\" é um diretório.").arg(fileName);
    if (!f.isOpen() || (bytes && f.error() != QFileDevice::NoError))
        return QStringLiteral("O arquivo de configuração \"%1\" não pôde ser lido: %2.").arg(fileName, f.errorString());
    if (!text)
        return QStringLiteral("O arquivo de configuração \"%1\" não está num formato de texto reconhecido.")
            .arg(fileName);
    return {};
}

Lines ReadLines(const QString& fileName, bool forWrite, QString* error = nullptr)
{
    const QFileInfo fi(fileName);
    if (!fi.exists())
        return {};
    QFile f(fileName);
    if (fi.isDir() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = Unreadable(fileName, fi, f, nullptr, true);
        // Writing over a file we could not read would lose its other entries.
        if (forWrite)
            WriteFailure(fileName);
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = Unreadable(fileName, fi, f, &bytes, true);
        if (forWrite)
            WriteFailure(fileName);
    }
    const Text t = Decode(bytes);
    if (t.encoding == Encoding::Unknown) {
        const QString why = Unreadable(fileName, fi, f, &bytes, false);
        if (error)
            *error = why;
        // Read as empty; a write would replace what could not be read.
        if (forWrite)
            throw EInOutError(why.chopped(1) + QStringLiteral(" e não foi alterado."));
        return {};
    }
    static const QRegularExpression eol(QStringLiteral("\r\n|\n|\r"));
    Lines out{t.text.split(eol), t.encoding, t.bom};
    if (!out.lines.isEmpty() && out.lines.last().isEmpty())
        out.lines.removeLast();
    return out;
}

void SaveLines(const QString& fileName, const Lines& file)
{
    QString text;
    for (const QString& l : file.lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    QString reason;
    if (fileName.isEmpty() || !WriteFileAtomically(fileName, Encode(text, file.encoding, file.bom), &reason))
        WriteFailure(fileName, reason);
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) {}

QStringList TIniFile::Load() const
{
    return ReadLines(fileName_, false).lines;
}

QString TIniFile::ReadError() const
{
    QString error;
    ReadLines(fileName_, false, &error);
    return error;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const QStringList lines = Load();
    const qsizetype i = FindKey(lines, FindSection(lines, section), ident);
    if (i < 0)
        return def;
    return KeyOf(lines[i])->value;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    const QString s = ReadString(section, ident, QString());
    if (s.isEmpty())
        return def;
    return StrToIntDef(s, def);
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Lines file = ReadLines(fileName_, true);
    QStringList& lines = file.lines;
    const Range r = FindSection(lines, section);
    const QString v = OneLine(value);
    if (r.header < 0) {
        lines << u'[' + OneLine(section) + u']';
        lines << OneLine(ident) + u'=' + v;
    } else if (const qsizetype i = FindKey(lines, r, ident); i >= 0) {
        lines[i] = KeyOf(lines[i])->key + u'=' + v;
    } else {
        // After the section's last key, before any blank lines that close it.
        qsizetype at = r.first;
        for (qsizetype j = r.first; j < r.last; ++j)
            if (!lines[j].trimmed().isEmpty())
                at = j + 1;
        lines.insert(at, OneLine(ident) + u'=' + v);
    }
    SaveLines(fileName_, file);
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(Load(), section).header >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const QStringList lines = Load();
    return FindKey(lines, FindSection(lines, section), ident) >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    for (const QString& kv : ReadSectionValues(section))
        keys << kv.left(kv.indexOf(u'='));
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    const QStringList lines = Load();
    const Range r = FindSection(lines, section);
    QStringList out;
    for (qsizetype i = r.first; r.first >= 0 && i < r.last; ++i)
        if (const std::optional<KeyLine> k = KeyOf(lines[i]))
            out << k->key + u'=' + k->value;
    return out;
}

QStringList TIniFile::ReadSections() const
{
    QStringList out;
    for (const QString& l : Load())
        if (const std::optional<QString> name = SectionName(l))
            out << *name;
    return out;
}

void TIniFile::EraseSection(const QString& section)
{
    Lines file = ReadLines(fileName_, true);
    QStringList& lines = file.lines;
    const Range r = FindSection(lines, section);
    if (r.header < 0)
        return;
    lines.erase(lines.begin() + r.header, lines.begin() + r.last);
    SaveLines(fileName_, file);
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    Lines file = ReadLines(fileName_, true);
    QStringList& lines = file.lines;
    const qsizetype i = FindKey(lines, FindSection(lines, section), ident);
    if (i < 0)
        return;
    lines.removeAt(i);
    SaveLines(fileName_, file);
}
