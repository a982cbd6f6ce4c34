#pragma once
// Small stateless routines shared by every subsystem: check digits, fixed-width
// fills and formats, the line scrambler of the submission files, the busy
// cursor, the program version and the Portuguese texts of database errors.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace Utilitarios {

// The cursors the program switches between.
enum TCursor { crDefault = 0, crHourGlass = -11 };

void RemoveCaractere(QChar c, QString& text);
QString SomenteDigitos(const QString& text);
// The integer left-filled with zeros to the width; a negative sign stays in front.
QString FormataInteiro(qint64 value, int width);
// The number right-aligned in the width with the decimals and the decimal
// comma, every blank then turned into "0" (a negative number gives "000-1,50").
QString FormataValor(int width, int decimals, double value);
QString CompletaZeros(const QString& text, int length);
QString Replica(const QString& text, int count);

bool ValidaRegistroOperadora(const QString& text);
// Kind 0: CNPJ (14 digits); kind 1: 11-digit number; other kinds are invalid.
bool ValidaCNPJ(const QString& text, int kind = 0);

// Shifts every byte: mode 0 scrambles, mode 1 unscrambles, other modes copy.
QByteArray CodificaTexto(const QByteArray& bytes, quint16 key, int mode);

// crHourGlass: busy cursor and the active window's drawing frozen;
// crDefault: drawing released, then the normal cursor.
void AlteraCursor(TCursor cursor);

// The program's version text, "major.minor.release".
QString VersaoAplicativo();

QString TraduzErroBanco(const QString& errorText);

// The text without any ".". Nothing else runs meanwhile: it is read while
// keys may be waiting (an editor opening, a value being judged), and those
// keys must wait for their turn.
QString RetiraPontos(const QString& text);

}  // namespace Utilitarios
