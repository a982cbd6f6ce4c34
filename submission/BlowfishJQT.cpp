/*
 * Enciphers text with Blowfish, block by block, under one context per object that is wiped when
 * the object dies. CifraParametros turns the text into Windows-1252 bytes and enciphers them under
 * the fixed key. It then wipes the clear bytes and spells the cipher bytes as letters.
 */
#include "submission/BlowfishJQT.h"

#include "platform/rtl/Codec.h"

#include <string.h> // explicit_bzero

TBlowfishJQT::TBlowfishJQT(const QByteArray& key)
{
    BlowfishInit(ctx_, reinterpret_cast<const std::uint8_t*>(key.constData()), int(key.size()));
}

TBlowfishJQT::~TBlowfishJQT()
{
    BlowfishBurn(ctx_);
}

QByteArray TBlowfishJQT::CifraTexto(const QByteArray& texto) const
{
    QByteArray bloco = texto;
    // Pads with zeros up to the next multiple of 8: 13 bytes get 3 more, 16 get none, and an empty
    // text stays empty.
    bloco.append((8 - bloco.size() % 8) % 8, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(bloco.data());
    for (qsizetype i = 0; i < bloco.size(); i += 8)
        BlowfishEncryptECB(ctx_, p + i, p + i);
    return bloco;
}

namespace BlowfishJQT {

QString Letras(const QByteArray& cifra)
{
    QString s;
    s.reserve(cifra.size() * 2);
    for (char c : cifra) {
        const auto b = static_cast<unsigned char>(c);
        // Low nibble first: the byte 0x3C becomes "MD".
        s.append(QChar(u'A' + (b & 15)));
        s.append(QChar(u'A' + (b >> 4)));
    }
    return s;
}

QString CifraParametros(const QString& texto)
{
    QByteArray claro = Win1252::Encode(texto);
    QByteArray cifra;
    {
        const TBlowfishJQT cifrador{QByteArray(ChaveParametros)};
        cifra = cifrador.CifraTexto(claro);
    }
    // The clear text holds the password: leave none of it in freed memory.
    explicit_bzero(claro.data(), size_t(claro.size()));
    return Letras(cifra);
}

} // namespace BlowfishJQT
