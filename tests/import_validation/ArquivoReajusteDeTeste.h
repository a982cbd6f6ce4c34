/*
 * Builds lines in the fixed-width communication layout for import tests. Each builder joins a
 * two-letter line type with fields padded or cut to fixed widths. Contrato holds a default for
 * every C2 field, so a test changes only the field it checks. ArquivoBom assembles a header, two
 * contracts with their C3 and C4 lines, and a C9 trailer. Bytes turns the lines into Windows-1252
 * file bytes.
 */
#pragma once
// Communication files in the agency's fixed-width layout, for the tests of the
// import: a contract line built from its fields, the other kinds of line, and
// a good file of two contracts.
#include "platform/rtl/Codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace arquivo_reajuste {

inline const QString kOper = QStringLiteral("123455");
inline const QString kCnpj = QStringLiteral("11222333000181");

inline QString Campo(const QString& s, int largura)
{
    // With truncation on, the text is padded with spaces or cut to exactly largura characters,
    // e.g. Campo("CT-1", 20) is "CT-1" followed by 16 spaces.
    return s.leftJustified(largura, u' ', true);
}

struct Contrato {
    QString registro = QStringLiteral("123456781");
    QString nome = QStringLiteral("PLANO A");
    QString contrato = QStringLiteral("CT-1");
    QString modalidade = QStringLiteral("1");
    QString iniAplic = QStringLiteral("012005"), fimAplic = QStringLiteral("122005");
    QString iniAnl = QStringLiteral("012004"), fimAnl = QStringLiteral("122004");
    QString benef = QStringLiteral("0000000100");
    QString sinal = QStringLiteral("P"), perc = QStringLiteral("001000");
    QString uf = QStringLiteral("SP"), majo = QStringLiteral("E"), motivo = QStringLiteral("1");
    QString linear = QStringLiteral("S"), franq = QStringLiteral("N");
    QString sinalF = QStringLiteral("P"), percF = QStringLiteral("000000");
    QString planoOper = QStringLiteral("999999999");

    QString Linha() const
    {
        // Only nome, contrato and planoOper go through Campo, so every other field must already
        // have its exact width. With the defaults the line is 166 characters long.
        return QStringLiteral("C2") + registro + Campo(nome, 60) + Campo(contrato, 20) + modalidade + iniAplic +
               fimAplic + iniAnl + fimAnl + benef + sinal + perc + uf + majo + motivo + linear + franq + sinalF +
               percF + Campo(planoOper, 20);
    }
};

inline QString C1(const QString& oper = kOper, const QString& cnpj = kCnpj)
{
    return QStringLiteral("C1") + oper + cnpj + Campo(QStringLiteral("OPERADORA IMPORTADA"), 60) +
           QStringLiteral("01012006001");
}

inline QString C3(const QString& seq, const QString& texto)
{
    return QStringLiteral("C3") + seq + Campo(texto, 100);
}

inline QString C4(const QString& codigo, const QString& va, const QString& vd, const QString& obs)
{
    // The two values are zero-padded on the left to 15 digits, e.g. "1000" becomes eleven zeros
    // then 1000. A twelve-zero field follows, then obs padded to 150.
    return QStringLiteral("C4") + codigo + va.rightJustified(15, u'0') + vd.rightJustified(15, u'0') +
           QStringLiteral("000000000000") + Campo(obs, 150);
}

inline QString C9(int total, int c2, int c3, int c4)
{
    // The counts are zero-padded to widths 8, 6, 6 and 7, so C9(9, 2, 3, 2) gives "C9" "00000009"
    // "000002" "000003" "0000002".
    return QStringLiteral("C9%1%2%3%4")
        .arg(total, 8, 10, QChar(u'0'))
        .arg(c2, 6, 10, QChar(u'0'))
        .arg(c3, 6, 10, QChar(u'0'))
        .arg(c4, 7, 10, QChar(u'0'));
}

// Two contracts: one with items 001 and 009, one without registration (its
// line in lower case) and without items.
inline QStringList ArquivoBom()
{
    Contrato a;
    a.franq = QStringLiteral("S");
    a.percF = QStringLiteral("002000");
    Contrato b;
    b.registro = QStringLiteral("999999999");
    b.nome = QStringLiteral("Plano b");
    b.contrato = QStringLiteral("CT-2");
    b.modalidade = QStringLiteral("2");
    b.planoOper = QStringLiteral("COD-B");
    // The trailer's 9 counts every line including C1 and C9 itself, with 2 C2, 3 C3 and 2 C4
    // lines.
    return {C1(),
            a.Linha(),
            C3(QStringLiteral("001"), QStringLiteral("CUSTOS ")),
            C3(QStringLiteral("002"), QStringLiteral("MEDICOS")),
            C4(QStringLiteral("001"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("CONSULTA")),
            C4(QStringLiteral("009"), QStringLiteral("5000"), QStringLiteral("6000"), QStringLiteral("INTERNACAO")),
            b.Linha().toLower(),
            C3(QStringLiteral("001"), QStringLiteral("SEM ITENS")),
            C9(9, 2, 3, 2)};
}

// The lines as the file's bytes, each ended by CR LF.
inline QByteArray Bytes(const QStringList& linhas)
{
    // A CR LF is appended after the join so the last line is also ended by one.
    return Win1252::Encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

}  // namespace arquivo_reajuste
