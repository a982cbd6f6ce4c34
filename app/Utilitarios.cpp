/*
 * Implements the shared helpers declared alongside it. AlteraCursor switches the busy cursor and
 * the window freeze. VersaoAplicativo reads the fixed version parts. Every other routine works
 * only on its arguments and returns a new value, except RemoveCaractere, which edits the text it
 * is given. The check-digit routines pad the text with leading zeros to a fixed length before
 * weighting its digits. The formatters rely on Format's printf-style patterns.
 */
#include "app/Utilitarios.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/BusyCursor.h"

namespace Utilitarios {

namespace {
// The executable's file version.
constexpr int kVersionMajor = 3;
constexpr int kVersionMinor = 1;
constexpr int kVersionRelease = 5;

int DigitAt(const QString& s, int i)
{
    const QChar c = s.at(i);
    // A character that is not a digit counts as 0 in the check sums instead of failing the check
    // by itself.
    return c.isDigit() ? c.digitValue() : 0;
}
}  // namespace

void RemoveCaractere(QChar c, QString& text)
{
    text.remove(c);
}

QString SomenteDigitos(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Only ASCII 0 to 9 are kept; other Unicode digits are dropped.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

QString FormataInteiro(qint64 value, int width)
{
    // The precision sets the minimum digit count, so 42 with width 5 gives "00042"; a value with
    // more digits than the width is not cut.
    return Format(QStringLiteral("%.*d"), {width, static_cast<long long>(value)});
}

QString FormataValor(int width, int decimals, double value)
{
    QString s = Format(QStringLiteral("%*.*f"), {width, decimals, value});
    s.replace(u' ', u'0');
    return s;
}

QString CompletaZeros(const QString& text, int length)
{
    const int missing = length - int(text.size());
    // Text already at or over the length comes back unchanged, never cut.
    return missing > 0 ? QString(missing, u'0') + text : text;
}

QString Replica(const QString& text, int count)
{
    // A count of zero or below gives an empty text.
    return count > 0 ? text.repeated(count) : QString();
}

bool ValidaRegistroOperadora(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    QString digits = SomenteDigitos(text);
    // Seven or more digits are refused; shorter ones are padded to six, the last being the check
    // digit.
    if (digits.size() >= 7)
        return false;
    digits = CompletaZeros(digits, 6);
    int s = 0;
    for (int i = 0; i < 5; ++i)
        s += digits.at(i).digitValue() * (6 - i);
    const int r = s % 11;
    // r = 0 gives 1 and r = 1 gives 0: the agency's rule, not the usual one.
    const int check = r == 0 ? 1 : r == 1 ? 0 : 11 - r;
    return digits.at(5).digitValue() == check;
}

bool ValidaCNPJ(const QString& text, int kind)
{
    if (text.trimmed().isEmpty())
        return false;
    int n;
    if (kind == 0)
        n = 14;
    else if (kind == 1)
        n = 11;
    else
        return false;
    // The length is measured on the raw text, so a number typed with its dots, slash and dash
    // exceeds n and fails; shorter text gets leading zeros.
    if (text.size() > n)
        return false;
    const QString s = QString(n - int(text.size()), u'0') + text;
    static const char first0[] = "543298765432";
    static const char second0[] = "654329876543";
    int s1 = 0, s2 = 0;
    for (int i = 0; i < n - 2; ++i) {
        const int d = DigitAt(s, i);
        // Positions count from 1 in the 11-digit weights.
        const int w1 = kind == 0 ? first0[i] - '0' : 11 - (i + 1);
        const int w2 = kind == 0 ? second0[i] - '0' : 12 - (i + 1);
        s1 += d * w1;
        s2 += d * w2;
    }
    const int r1 = s1 % 11;
    const int c1 = r1 < 2 ? 0 : 11 - r1;
    // The second sum weights the first check digit by 2 before its own remainder is taken, so c1
    // must be found first.
    s2 += c1 * 2;
    const int r2 = s2 % 11;
    const int c2 = r2 < 2 ? 0 : 11 - r2;
    return DigitAt(s, n - 2) == c1 && DigitAt(s, n - 1) == c2;
}

QByteArray CodificaTexto(const QByteArray& bytes, quint16 key, int mode)
{
    int shift;
    if (mode == 0)
        shift = -(key / 2) + (key / 3);
    else if (mode == 1)
        shift = -(key / 3) + (key / 2);
    else
        return bytes;
    QByteArray out(bytes.size(), Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        o[i] = static_cast<unsigned char>((in[i] + shift) & 0xff);
    return out;
}

void AlteraCursor(TCursor cursor)
{
    // Any cursor other than crDefault turns the busy state on; the release runs in the reverse
    // order of the set-up.
    if (cursor != crDefault) {
        SetBusyCursor(true);
        FreezeActiveWindow(true);
    } else {
        FreezeActiveWindow(false);
        SetBusyCursor(false);
    }
}

QString VersaoAplicativo()
{
    // Each part as the decimal text of part + 100 from its third character:
    // 0..99 read plainly, larger values lose their hundreds.
    auto part = [](int v) { return QString::number(v + 100).mid(2, 2); };
    // With the parts 3, 1 and 5 the texts are "103", "101" and "105", giving "3.1.5".
    return part(kVersionMajor) + u'.' + part(kVersionMinor) + u'.' + part(kVersionRelease);
}

QString TraduzErroBanco(const QString& errorText)
{
    // The first two phrases are matched with their case, the later ones on the upper-cased text;
    // the checks run in this order and the first match wins.
    if (errorText.contains(QStringLiteral("currently locked")))
        return QStringLiteral("Registro está sendo alterado por outro usuário");
    if (errorText.contains(QStringLiteral("is not a valid integer value")))
        return QStringLiteral("Houve um erro de conversão ao tentar gravar os dados.");
    const QString upper = errorText.toUpper();
    if (upper.contains(QStringLiteral("COULD NOT FIND FILE"))) {
        // The text after the first "file"; without one, from the fourth character.
        const int at = int(errorText.indexOf(QStringLiteral("file")));
        return QStringLiteral("Não foi possível localizar o arquivo ") + errorText.mid(at + 4);
    }
    if (upper.contains(QStringLiteral("CREATE DUPLICATE VALUES IN THE INDEX, PRIMARY KEY, OR RELATIONSHIP")))
        return QStringLiteral("Houve violação de chave primária");
    // The engine's own words would leave the user guessing why nothing is saved.
    if (upper.contains(QStringLiteral("READONLY DATABASE")))
        return QStringLiteral("O banco de dados não pode ser gravado: o arquivo ou o diretório em que ele está não "
                              "permite gravação.\rOperação não realizada! ");
    if (upper.contains(QStringLiteral("DATABASE OR DISK IS FULL")))
        return QStringLiteral("O banco de dados não pode ser gravado: o disco está cheio.\rOperação não realizada! ");
    // Any other message is shown as it came, followed by a carriage return and the not-done
    // notice.
    return errorText + u'\r' + QStringLiteral("Operação não realizada! ");
}

QString RetiraPontos(const QString& text)
{
    QString s = text;
    s.remove(u'.');
    return s;
}

}  // namespace Utilitarios
