/*
 * Checks TCrc32 against zlib's CRC-32. A file name is set, CalculaCrc returns the number and Crc
 * returns its eight upper-case hex digits. OnProgress fires with Progress values from 0 to 100,
 * and a missing file yields zero, with an error dialog unless SetWindowOnError(false) is called.
 */
#include "submission/Crc32.h"
#include "tests/support/DialogResponder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// A failing ASSERT here only returns from this helper, so the test goes on with a missing or short
// file.
void Grava(const QString& nome, const QByteArray& dados)
{
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(dados), dados.size());
}
} // namespace

TEST(TCrc32, StandardCheckValueAndHexDigits)
{
    QTemporaryDir dir;
    Grava(dir.filePath(QStringLiteral("c")), "123456789");
    TCrc32 crc;
    crc.SetCrc32FileName(dir.filePath(QStringLiteral("c")));
    // 0xCBF43926 is the well-known CRC-32 check value of the ASCII digits 1 to 9.
    EXPECT_EQ(crc.CalculaCrc(), 0xCBF43926u);
    EXPECT_EQ(crc.Crc(), QStringLiteral("CBF43926"));
    // HexCrc pads to eight digits, so 0xABCD keeps its four leading zeros.
    EXPECT_EQ(TCrc32::HexCrc(0x0000ABCDu), QStringLiteral("0000ABCD"));
    EXPECT_EQ(TCrc32::HexCrc(0xF0E1D2C3u), QStringLiteral("F0E1D2C3"));
}

TEST(TCrc32, ManyBlocksMatchTheWholeFileAndReportProgress)
{
    QTemporaryDir dir;
    // Five times 16384 plus 77 bytes, so the data does not end on a 16384-byte boundary.
    QByteArray dados(5 * 16384 + 77, Qt::Uninitialized);
    for (qsizetype i = 0; i < dados.size(); ++i)
        dados[i] = char((i * 131) ^ (i >> 7));
    Grava(dir.filePath(QStringLiteral("d")), dados);
    TCrc32 crc;
    crc.SetCrc32FileName(dir.filePath(QStringLiteral("d")));
    crc.SetProgressStep(30);
    std::vector<int> eventos;
    crc.OnProgress = [&](QObject* sender) {
        EXPECT_EQ(sender, &crc);
        eventos.push_back(crc.Progress());
    };
    // zlib's crc32 seeded with 0 over the whole buffer is the reference that the block-wise result
    // must equal.
    EXPECT_EQ(crc.CalculaCrc(), quint32(crc32(0, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size()))));
    ASSERT_GE(eventos.size(), 2u);
    EXPECT_EQ(eventos.front(), 0);
    EXPECT_EQ(eventos.back(), 100);
}

TEST(TCrc32, MissingFileGivesZerosAndItsMessage)
{
    ScriptedDialogs dialogs;
    TCrc32 crc;
    crc.SetCrc32FileName(QStringLiteral("/nao/existe/arquivo"));
    // The dialog is expected before Crc() runs; answering mrAbort still gives eight zeros.
    dialogs.Expect(QStringLiteral("File /nao/existe/arquivo does not exist."), mrAbort);
    EXPECT_EQ(crc.Crc(), QStringLiteral("00000000"));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].type, mtError);
    EXPECT_EQ(dialogs.Shown()[0].Results(), std::vector<int>{mrAbort});

    // With the error window off, the same missing file makes CalculaCrc return 0.
    crc.SetWindowOnError(false);
    EXPECT_EQ(crc.CalculaCrc(), 0u);
}
