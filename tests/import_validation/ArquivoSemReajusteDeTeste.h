#pragma once
// No-adjustment files in the agency's fixed-width layout, for the tests of
// their import: the operator line, a contract line from its fields and the
// closing line with its counts.
#include <QString>

namespace arquivo_sem_reajuste {

inline const QString kOper = QStringLiteral("123455");
inline const QString kSucesso = QStringLiteral("Importação realizada com sucesso!!");
inline const QString kFormato1 =
    QStringLiteral("Erro ao processar o arquivo (1). Formato inválido! Operação não realizada.");
inline const QString kFormato2 =
    QStringLiteral("Erro ao processar o arquivo (2). Formato inválido! Operação não realizada.");

inline QString Campo(const QString& s, int largura)
{
    return s.leftJustified(largura, u' ', true);
}

inline QString S1(const QString& data = QStringLiteral("15082005"))
{
    return QStringLiteral("S1") + kOper + QStringLiteral("11222333000181") + Campo(QStringLiteral("NOVA RAZÃO"), 60) +
           data;
}

inline QString S2(const QString& registro, const QString& plano, const QString& contrato, const QString& modalidade,
                  const QString& beneficiarios)
{
    return QStringLiteral("S2") + registro + Campo(plano, 60) + Campo(contrato, 20) + modalidade + beneficiarios;
}

inline QString S9(int total, int contratos)
{
    return QStringLiteral("S9%1%2").arg(total, 6, 10, QChar(u'0')).arg(contratos, 6, 10, QChar(u'0'));
}

}  // namespace arquivo_sem_reajuste
