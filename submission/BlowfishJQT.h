#pragma once
// Enciphers the transmitter's parameter text under the program's fixed key and
// writes it as letters 'A'..'P', the form the transmitter reads.
#include "submission/Blowfish.h"

#include <QByteArray>
#include <QString>

// One keyed cipher context; the key material is wiped when the object dies.
class TBlowfishJQT {
public:
    explicit TBlowfishJQT(const QByteArray& key);
    ~TBlowfishJQT();
    TBlowfishJQT(const TBlowfishJQT&) = delete;
    TBlowfishJQT& operator=(const TBlowfishJQT&) = delete;

    // Zero-padded to a multiple of 8 bytes, each block enciphered on its own.
    QByteArray CifraTexto(const QByteArray& texto) const;

private:
    TBlowfishContext ctx_;
};

namespace BlowfishJQT {

// The key shared with the transmitter.
inline constexpr char ChaveParametros[] = "QZMRTBKXVLWHJGDY";

// Each byte as two letters: 'A' + low nibble, then 'A' + high nibble.
QString Letras(const QByteArray& cifra);
// The parameter text as Windows-1252 bytes, enciphered, in letter form.
QString CifraParametros(const QString& texto);

} // namespace BlowfishJQT
