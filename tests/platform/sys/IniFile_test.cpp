/*
 * Tests TIniFile on a file in a fresh temporary folder, with Put writing raw bytes and Bytes
 * reading them back, so encoding, line ends and order on disk are checked byte for byte. Every
 * write, key deletion or section erase checked here is on disk as soon as the call returns, with
 * no separate save step. Section and key names match whatever their case, and lines the calls do
 * not touch (comments, blank lines, padding) come back as they were written. Files that are not
 * recognised text read as empty, report ReadError, and make writes and key deletions raise
 * EInOutError without changing a byte.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // A missing or unreadable file reads as empty.
    QByteArray Bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed ASSERT_TRUE here returns only from Put, and the calling test keeps running.
    void Put(const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    // Set after dir because of declaration order, which filePath needs.
    QString path = dir.filePath(QStringLiteral("KVD.INI"));
};

TEST_F(IniFileTest, WritesKeepOrderAndGoToDiskAsWindows1252WithCrLf)
{
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"), QStringLiteral("/dados/ação"));
    ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QString());
    ini.WriteInteger(QStringLiteral("Outra"), QStringLiteral("X"), -5);
    // Matches the existing Operadora line despite the different case and replaces it in place,
    // keeping the first spelling on disk. A new key goes at the end of its section, and a new
    // section at the end of the file.
    ini.WriteString(QStringLiteral("DEFAULTS"), QStringLiteral("operadora"), QStringLiteral("123456"));
    ini.WriteBool(QStringLiteral("Defaults"), QStringLiteral("Novo"), true);

    // The accented letters take one byte each in Windows-1252, and every line ends in CR LF.
    EXPECT_EQ(Bytes(), QByteArray("[Defaults]\r\nDiretorioBase=/dados/a\xE7\xE3o\r\nOperadora=123456\r\nNovo=1\r\n"
                                  "[Outra]\r\nX=-5\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("defaults"), QStringLiteral("DIRETORIOBASE"), QString()),
              QStringLiteral("/dados/ação"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Defaults"), QStringLiteral("Outra")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Defaults")),
              (QStringList{QStringLiteral("DiretorioBase"), QStringLiteral("Operadora"), QStringLiteral("Novo")}));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Outra"), QStringLiteral("X"), 0), -5);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Defaults"), QStringLiteral("Novo"), false));
}

TEST_F(IniFileTest, ReadsHandWrittenFilesAndKeepsWhatItDoesNotTouch)
{
    // Mixes LF and CR LF line ends, a comment, a blank line, and spaces around a key and its
    // value.
    Put("; configurado a mao\n[Defaults]\n  DiretorioBase = /mnt/rede/kvd  \nOperadora=\n\n[Numeros]\r\n"
        "a=12\r\nb=x\r\nc=0\r\nd=$1F\r\n");
    TIniFile ini(path);
    // Spaces around the key and value are trimmed on reading, yet the padded line is written back
    // unchanged further down.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"), QString()),
              QStringLiteral("/mnt/rede/kvd"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Defaults"), QStringLiteral("Operadora")));
    // An empty value counts as present and takes precedence over the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QStringLiteral("def")),
              QString());
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Defaults"), QStringLiteral("Ausente")));

    const struct {
        const char* key;
        int integer;
        bool boolean;
    } numbers[] = {{"a", 12, true}, {"b", 7, true}, {"c", 0, false}, {"d", 31, true}, {"z", 7, true}};
    for (const auto& n : numbers) {
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Numeros"), QString::fromLatin1(n.key), 7), n.integer) << n.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("Numeros"), QString::fromLatin1(n.key), true), n.boolean) << n.key;
    }

    ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QStringLiteral("000019"));
    ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("Extra"), QStringLiteral("1"));
    // Lines that had LF are rewritten with CR LF. The new key goes after the last key of its
    // section, before the blank line.
    EXPECT_EQ(Bytes(), QByteArray("; configurado a mao\r\n[Defaults]\r\n  DiretorioBase = /mnt/rede/kvd  \r\n"
                                  "Operadora=000019\r\nExtra=1\r\n\r\n[Numeros]\r\na=12\r\nb=x\r\nc=0\r\nd=$1F\r\n"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKeyLeaveTheRest)
{
    Put("[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=3\r\n[C]\r\nm=4\r\n");
    TIniFile ini(path);
    // Names match whatever their case, and erasing a section that does not exist changes nothing
    // and raises nothing.
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("K"));
    ini.EraseSection(QStringLiteral("b"));
    ini.EraseSection(QStringLiteral("ausente"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nj=2\r\n[C]\r\nm=4\r\n"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("B")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("c")));
}

TEST_F(IniFileTest, MissingFileReadsEmpty)
{
    TIniFile ini(dir.filePath(QStringLiteral("nao_existe.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QStringLiteral("x")),
              QStringLiteral("x"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Defaults")));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(IniFileTest, FailedWriteRaisesAndLosesNothing)
{
    const QString missingDir = dir.filePath(QStringLiteral("nao/existe/KVD.INI"));
    try {
        // A temporary TIniFile is enough because the write happens inside WriteString. The message
        // starts with the path in quotes, followed by the reason.
        TIniFile(missingDir).WriteString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QString());
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + missingDir + "\": "))
            << e.what();
    }

    // A name that is not a readable file is never overwritten.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.ini")));
    // A folder at the path makes the write raise, and the folder is left standing.
    EXPECT_THROW(TIniFile(dir.filePath(QStringLiteral("pasta.ini")))
                     .WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")),
                 EInOutError);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("pasta.ini"))).isDir());
}

TEST_F(IniFileTest, ValuesStayOnOneLineAndForeignLettersSurvive)
{
    TIniFile ini(path);
    // A CR LF pair and a lone LF each become a single space, so a value cannot start a new line or
    // a new section.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\r\n[Injetada]\nx=1"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Injetada")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
              QStringLiteral("a [Injetada] x=1"));

    // A folder name outside the code page is kept rather than written as "?".
    const QString dirName = QStringLiteral("/dados/Łódź");
    ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"), dirName);
    // A second TIniFile reads the value from disk, not from the first object's memory.
    EXPECT_EQ(TIniFile(path).ReadString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"), QString()),
              dirName);
    // Once a letter outside Windows-1252 is written, the whole file is stored as UTF-8 with its
    // byte order mark.
    EXPECT_TRUE(Bytes().startsWith("\xEF\xBB\xBF"));
}

} // namespace

namespace {

// Builds UTF-16 bytes one code unit at a time, with an optional byte order mark. Surrogate halves
// are written out as given, which lets the broken-encoding test make unpaired ones.
QByteArray Utf16(const QString& text, bool littleEndian, bool bom)
{
    QByteArray out = bom ? QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") : QByteArray();
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out += littleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
    }
    return out;
}

TEST_F(IniFileTest, Utf16FromAWindowsEditorIsReadAndStaysUtf16)
{
    const QString antes = QStringLiteral("[Defaults]\r\nDiretorioBase=C:\\Ação\r\nOperadora=000019\r\n");
    const QString depois = QStringLiteral("[Defaults]\r\nDiretorioBase=C:\\Ação\r\nOperadora=123456\r\nNovo=Łódź\r\n");
    const struct {
        const char* nome;
        bool little, bom;
    } casos[] = {{"LE with mark", true, true}, {"BE with mark", false, true}, {"LE without mark", true, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Put(Utf16(antes, c.little, c.bom));
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"), QString()),
                  QStringLiteral("C:\\Ação"));
        EXPECT_TRUE(ini.ValueExists(QStringLiteral("Defaults"), QStringLiteral("Operadora")));
        ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QStringLiteral("123456"));
        ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("Novo"), QStringLiteral("Łódź"));
        // Changed in place, in its own encoding: no second section, no mixture.
        EXPECT_EQ(Bytes(), Utf16(depois, c.little, c.bom));
        EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Defaults")});
    }
}

TEST_F(IniFileTest, FileThatIsNotTextReadsEmptyAndIsNeverWrittenOver)
{
    static const char bytes[] = "\x01\x00\x00\x7F[Defaults]\x00\x01\x02 lixo \x00";
    // The literal ends with an implied zero, which sizeof minus one drops, so only the listed
    // bytes are written.
    const QByteArray binario(bytes, sizeof bytes - 1);
    Put(binario);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Defaults"), QStringLiteral("Operadora")));
    try {
        ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QStringLiteral("000019"));
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("não foi alterado"))) << e.what();
    }
    // DeleteKey raises as well, and the bytes stay unchanged after both attempts.
    EXPECT_THROW(ini.DeleteKey(QStringLiteral("Defaults"), QStringLiteral("x")), EInOutError);
    EXPECT_EQ(Bytes(), binario);
    // A reader can tell it from a missing or empty file, and say so.
    EXPECT_EQ(ini.ReadError(),
              QStringLiteral("O arquivo de configuração \"%1\" não está num formato de texto reconhecido.").arg(path));
    Put(QByteArray());
    // The same object's ReadError turns empty once the file is emptied, so it follows the file's
    // current content. A missing file reports no error either.
    EXPECT_TRUE(ini.ReadError().isEmpty());
    EXPECT_TRUE(TIniFile(dir.filePath(QStringLiteral("nenhum.ini"))).ReadError().isEmpty());
}

TEST_F(IniFileTest, TextWhoseEncodingIsBrokenIsNotTextAndIsNeverWrittenOver)
{
    // What the file's own mark promises, broken inside: a half of a UTF-16
    // pair that has no other half, bytes that are no UTF-8.
    const QString inicio = QStringLiteral("[Defaults]\r\nDiretorioBase=/dados\r\n");
    // The ANSI rows put a single zero byte at an odd offset, at an even offset, and after LF line
    // ends, so all three must be refused as text wherever the zero falls.
    const struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"UTF-16 LE, high half alone", Utf16(inicio + QChar(0xD800) + u'A', true, true)},
        {"UTF-16 BE, low half alone", Utf16(inicio + QChar(0xDC00) + QStringLiteral("\r\n"), false, true)},
        {"UTF-8 with mark, a stray byte", "\xEF\xBB\xBF" + inicio.toUtf8() + "Operadora=\xC3\r\n"},
        // ANSI text with one stray zero byte, which would read as UTF-16
        // without a mark by the place of its only zero.
        {"ANSI, a zero at an odd offset", inicio.toLatin1() + QByteArray("Operadora=1\0", 12) + "234567\r\n"},
        {"ANSI, a zero at an even offset", inicio.toLatin1() + QByteArray("Operadora=12\0", 13) + "34567\r\n"},
        {"ANSI with Unix line ends, a zero", QByteArray("[Defaults]\nDiretorioBase=/dados\n\0Operadora=12\n", 46)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Put(c.bytes);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadError(),
                  QStringLiteral("O arquivo de configuração \"%1\" não está num formato de texto reconhecido.").arg(path));
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase")));
        // Even writing an empty value raises, and the next check confirms the bytes were left
        // untouched.
        EXPECT_THROW(ini.WriteString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QString()), EInOutError);
        EXPECT_EQ(Bytes(), c.bytes);
    }
}

} // namespace
