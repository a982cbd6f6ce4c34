#pragma once
// One stored adjustment row (TB_REAJUSTE columns) that passes every check of
// the record validator and of the submission writer: plan 1 of the
// communication of 31/01/2004, sequence 1, application 05/2003 to 04/2004,
// analysis 05/2002 to 04/2003. Tests change the values they are about.
#include <QString>
#include <QVariantMap>

namespace kvd_teste {

inline QVariantMap LinhaValida(const QString& operadora = QStringLiteral("000019"))
{
    return {
        {"NR_REGS_OPER", operadora},    {"DT_INIC_VIGN", "2004-01-31"},       {"SEQ_COMUNICADO", 1},
        {"SEQ_PLANO", 1},               {"SEQ_REAJUSTE", 1},                  {"NR_CONTRATO", "CT-100"},
        {"IN_PATR", 2},                 {"DT_INIC_APLIC_REAJ", "2003-05-01"}, {"DT_FIM_APLIC_REAJ", "2004-04-01"},
        {"DT_INIC_ANLS", "2002-05-01"}, {"DT_FIM_ANLS", "2003-04-01"},        {"PC_REAJ", 10.5},
        {"NR_BENE", 120},               {"TX_JUST_TECN", "Aumento de custos"}, {"SG_UF_CONTRATO_REAJ", "SP"},
        {"CD_UF_CONTRATO_MAJO", "E"},   {"CD_MOTIVO_REAJUSTE", 1},            {"LG_REAJUSTE_LINEAR", "S"},
        {"LG_INT_FRANQ_COPART", "N"},   {"PC_REAJ_COPART_FRANQ", 0},          {"CD_PLANO_OPER", "999999999"},
    };
}

}  // namespace kvd_teste
