/*
 * Runs table-driven checks over the Utilitarios helpers: the operator registration check digit,
 * the check digits chosen by a kind argument, fixed-width number and padding formats, character
 * stripping, the byte scrambler and the translation of database error texts into user messages.
 * Each loop adds the input to its failure message, so a failing row names itself. One test posts a
 * Qt event before stripping dots, to show that the stripping does not deliver events already
 * waiting in the queue.
 */
#include "app/Utilitarios.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

using namespace Utilitarios;

TEST(Utilitarios, OperatorCheckDigit)
{
    // Each row pairs an input text with whether the operator check digit must accept it. Short
    // inputs are left-filled with zeros and mask dashes are dropped before the digit is checked,
    // while empty or blank text fails.
    const struct { const char* text; bool ok; } cases[] = {
        {"000001", true},    // s = 0, r = 0: the check digit is 1, not 0
        {"000000", false},
        {"00000-1", true},   // the mask's dash is ignored
        {"1", true},         // left-filled to 000001
        {"200000", true},    // s = 12, r = 1: check digit 0
        {"001309", true},    // s = 13, r = 2: check digit 9
        {"345679", true},    // s = 90, r = 2
        {"345670", false},
        {"123455", true},    // s = 50, r = 6: check digit 5
        {"123456", false},
        {"3456790", false},  // seven digits, whatever the first six say
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidaRegistroOperadora(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST(Utilitarios, CnpjCheckDigits)
{
    // Kind 0 applies the 14-digit rule and kind 1 the 11-digit rule. Any other kind rejects even a
    // number that kind 0 accepts.
    const struct { const char* text; int kind; bool ok; } cases[] = {
        {"11222333000181", 0, true},
        {"11222333000182", 0, false},
        {"11.222.333/0001-81", 0, false},  // longer than 14 characters
        {"191", 0, true},                  // 00000000000191
        {"", 0, false},
        {"11222333000181", 2, false},      // unknown kind
        {"52998224725", 1, true},          // 11-digit rule
        {"52998224726", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidaCNPJ(QString::fromUtf8(c.text), c.kind), c.ok) << c.text << " kind " << c.kind;
}

TEST(Utilitarios, FillsAndFixedWidthFormats)
{
    // The magnitude is zero-filled and the sign is placed in front of it. When the width is
    // smaller than the number, the whole number is kept.
    EXPECT_EQ(FormataInteiro(42, 6), "000042");
    EXPECT_EQ(FormataInteiro(-42, 6), "-000042");
    EXPECT_EQ(FormataInteiro(1234567, 3), "1234567");
    // The width covers the whole text, comma and decimals included. For a negative value the zeros
    // fill in front of the sign, as in 000-1,50. With 0 decimals, 2.5 comes out as 3.
    EXPECT_EQ(FormataValor(8, 2, 1.5), "00001,50");
    EXPECT_EQ(FormataValor(8, 2, -1.5), "000-1,50");
    EXPECT_EQ(FormataValor(6, 0, 2.5), "000003");
    EXPECT_EQ(FormataValor(3, 2, 1234.5), "1234,50");
    EXPECT_EQ(CompletaZeros("123", 6), "000123");
    EXPECT_EQ(CompletaZeros("1234567", 6), "1234567");
    // A count of zero or a negative count gives an empty string.
    EXPECT_EQ(Replica(" ", 0), "");
    EXPECT_EQ(Replica("ab", 3), "ababab");
    EXPECT_EQ(Replica("ab", -1), "");
    EXPECT_EQ(SomenteDigitos("12.345/67-8a"), "12345678");
    // RemoveCaractere edits the string it is given in place and returns nothing.
    QString t = QStringLiteral("1.234.567");
    RemoveCaractere(u'.', t);
    EXPECT_EQ(t, "1234567");
    EXPECT_EQ(RetiraPontos("1.234,5"), "1234,5");
    EXPECT_EQ(VersaoAplicativo(), "3.1.5");
}

// Stripping the dots runs nothing else: an event already waiting (a key the
// user typed ahead) stays waiting for its turn.
TEST(Utilitarios, RetiraPontosLeavesWaitingEventsWaiting)
{
    // Marca records whether the one user event reached it and passes every other event to QObject.
    struct Marca : QObject {
        bool tratado = false;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            tratado = true;
            return true;
        }
    } marca;
    // postEvent only queues the event, so nothing is delivered until the queue is processed.
    QCoreApplication::postEvent(&marca, new QEvent(QEvent::User));
    EXPECT_EQ(RetiraPontos("4.321"), "4321");
    EXPECT_FALSE(marca.tratado);
    // Delivering the posted events now flips the flag, which shows the event was still waiting
    // after RetiraPontos returned.
    QCoreApplication::sendPostedEvents(&marca);
    EXPECT_TRUE(marca.tratado);
}

TEST(Utilitarios, ScramblerWorksOnBytesAndWraps)
{
    // The input holds every byte value once, so the check covers wrap-around at both ends.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QByteArray scrambled = CodificaTexto(all, 83, 0);
    ASSERT_EQ(scrambled.size(), 256);
    for (int i = 0; i < 256; ++i)  // key 83: -41 + 27 = -14
        EXPECT_EQ(static_cast<unsigned char>(scrambled[i]), (i - 14 + 256) % 256) << i;
    // Mode 1 undoes mode 0 with the same key.
    EXPECT_EQ(CodificaTexto(scrambled, 83, 1), all);
    // Mode 2 returns the bytes unchanged.
    EXPECT_EQ(CodificaTexto(all, 83, 2), all);
    EXPECT_EQ(CodificaTexto(QByteArray(), 83, 0), QByteArray());
}

TEST(Utilitarios, DatabaseErrorTexts)
{
    // A known error text, or one that begins with a known text, gets a fixed message, so the
    // longer readonly text maps to the same message as the short one. An error with no match, like
    // the disk I/O one, is returned with the "Operação não realizada!" line appended.
    const struct { const char* error; const char* message; } cases[] = {
        {"The table is currently locked by another user", "Registro está sendo alterado por outro usuário"},
        {"'abc' is not a valid integer value", "Houve um erro de conversão ao tentar gravar os dados."},
        {"Could not find file '/dados/KVD.MDB'.", "Não foi possível localizar o arquivo  '/dados/KVD.MDB'."},
        {"The changes you requested were not successful because they would create duplicate values in the index, "
         "primary key, or relationship.",
         "Houve violação de chave primária"},
        {"disk I/O error", "disk I/O error\rOperação não realizada! "},
        {"attempt to write a readonly database",
         "O banco de dados não pode ser gravado: o arquivo ou o diretório em que ele está não permite gravação."
         "\rOperação não realizada! "},
        {"attempt to write a readonly database: the file that records a write cannot be created beside "
         "'/dados/KVD.MDB' (unable to open database file)",
         "O banco de dados não pode ser gravado: o arquivo ou o diretório em que ele está não permite gravação."
         "\rOperação não realizada! "},
        {"database or disk is full", "O banco de dados não pode ser gravado: o disco está cheio.\rOperação não "
                                     "realizada! "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraduzErroBanco(QString::fromUtf8(c.error)), QString::fromUtf8(c.message)) << c.error;
}
