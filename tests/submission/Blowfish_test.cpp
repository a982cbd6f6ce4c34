/*
 * Checks the Blowfish routines against fixed vectors, their key-length limits and in-place
 * encryption, and that BlowfishBurn wipes the context. It also checks the TBlowfishJQT wrapper:
 * zero padding to 8-byte blocks, each block enciphered alone, letter encoding of the cipher bytes,
 * and Windows-1252 conversion of parameter text. Hex and Encrypt are helpers that run one block
 * under a fresh context.
 */
#include "platform/rtl/Exceptions.h"
#include "submission/Blowfish.h"
#include "submission/BlowfishJQT.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstring>

namespace {

QByteArray Hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// Initialises a context with the whole key and enciphers the first 8 bytes of bloco. out is sized
// to 8 beforehand because BlowfishEncryptECB writes through a raw pointer.
QByteArray Encrypt(const QByteArray& key, const QByteArray& bloco)
{
    TBlowfishContext ctx;
    BlowfishInit(ctx, reinterpret_cast<const std::uint8_t*>(key.constData()), int(key.size()));
    QByteArray out(8, '\0');
    BlowfishEncryptECB(ctx, reinterpret_cast<const std::uint8_t*>(bloco.constData()),
                       reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

} // namespace

TEST(Blowfish, ReproducesPublishedVectors)
{
    struct Caso {
        const char *key, *plain, *cipher;
    };
    // Each case is a key, a plaintext block and the expected ciphertext, each 16 hex digits, so
    // one 8-byte block.
    const Caso casos[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Encrypt(Hex(c.key), Hex(c.plain)).toHex(), QByteArray(c.cipher)) << c.key;
}

TEST(Blowfish, KeyLengthLimitsAndInPlaceBlock)
{
    TBlowfishContext ctx;
    const std::uint8_t key[57] = {};
    // Both 0 and 57 fall outside the 1 to 56 byte range and must throw Exception with this
    // message. FAIL reports a length that got through.
    for (int n : {0, 57}) {
        try {
            BlowfishInit(ctx, key, n);
            FAIL() << n;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Blowfish: Key must be between 1 and 56 bytes long"));
        }
    }
    EXPECT_NO_THROW(BlowfishInit(ctx, key, 56));
    BlowfishInit(ctx, key, 8);
    std::uint8_t bloco[8] = {};
    // Input and output are the same buffer, and the result must still match the first case's
    // ciphertext, which uses the same key and block.
    BlowfishEncryptECB(ctx, bloco, bloco);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bloco), 8).toHex(), QByteArray("4ef997456198dd78"));
}

TEST(Blowfish, BurnZeroesTheWholeContext)
{
    TBlowfishContext ctx;
    const std::uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The optional fourth argument sets the chaining bytes, and they are checked before the burn
    // so the wipe is seen to clear real data.
    BlowfishInit(ctx, reinterpret_cast<const std::uint8_t*>("QZMRTBKXVLWHJGDY"), 16, iv);
    EXPECT_EQ(std::memcmp(ctx.Chaining, iv, 8), 0);
    BlowfishBurn(ctx);
    const auto* p = reinterpret_cast<const unsigned char*>(&ctx);
    // Reads the context byte by byte over its full size, so padding and every table count.
    for (size_t i = 0; i < sizeof ctx; ++i)
        ASSERT_EQ(p[i], 0u) << i;
}

TEST(BlowfishJQT, PadsWithZerosAndEnciphersEachBlockAlone)
{
    const TBlowfishJQT bf{QByteArray(BlowfishJQT::ChaveParametros)};
    EXPECT_TRUE(bf.CifraTexto({}).isEmpty());
    // Exactly 8 bytes make one block, while 9 bytes pad to two.
    EXPECT_EQ(bf.CifraTexto("12345678").size(), 8);
    EXPECT_EQ(bf.CifraTexto("123456789").size(), 16);
    // Short input is padded with zero bytes: abc enciphers the same as abc followed by five zeros.
    EXPECT_EQ(bf.CifraTexto("abc"), bf.CifraTexto(QByteArray("abc\0\0\0\0\0", 8)));
    const QByteArray duplo = bf.CifraTexto("ABCDEFGHABCDEFGH");
    // Equal plaintext blocks give equal ciphertext blocks, so no chaining links them.
    EXPECT_EQ(duplo.left(8), duplo.mid(8));
    EXPECT_EQ(duplo.left(8), bf.CifraTexto("ABCDEFGH"));
    EXPECT_NE(bf.CifraTexto("ABCDEFGH"), TBlowfishJQT(QByteArray("outra")).CifraTexto("ABCDEFGH"));
}

TEST(BlowfishJQT, LetterForm)
{
    // Each byte becomes two letters from A (0) to P (15), low half first. So 0x5A reads KF, 0x00
    // reads AA and 0xFF reads PP.
    EXPECT_EQ(BlowfishJQT::Letras(QByteArray("\x5A\x00\xFF", 3)), QStringLiteral("KFAAPP"));
    EXPECT_EQ(BlowfishJQT::CifraParametros(QString()), QString());
    const QString letras = BlowfishJQT::CifraParametros(QStringLiteral("123456789"));
    // Nine bytes pad to 16, and two letters per byte give 32.
    EXPECT_EQ(letras.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-P]*$")).match(letras).hasMatch());
}

TEST(BlowfishJQT, ParameterTextIsEncipheredAsWindows1252)
{
    // CifraParametros must equal the Windows-1252 bytes enciphered and then turned into letters,
    // with the expected bytes written out by hand.
    const TBlowfishJQT bf{QByteArray(BlowfishJQT::ChaveParametros)};
    // "ç" and "€" are one byte each in the code page the transmitter reads.
    EXPECT_EQ(BlowfishJQT::CifraParametros(QStringLiteral("senhaç€")),
              BlowfishJQT::Letras(bf.CifraTexto(QByteArray("senha\xE7\x80"))));
}
