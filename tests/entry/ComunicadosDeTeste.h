#pragma once
// A data module on a temporary database holding one operator's communications:
// two of the current layout on 31/01/2004 (the second transmitted) and one of
// the older layout on 01/06/2005, each with rows and franchise items, plus
// another operator's communication.
#include "app/udmKWS.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/JanelaModal.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace comunicados_teste {

// A quote and a semicolon: the code only ever travels as a bound value.
inline const QString kOper = QStringLiteral("1'2;3");

class ComunicadosDeTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        VersaoSistema = QStringLiteral("3.1.5");
        VersaoComunicado = QStringLiteral("3.1.5");
        OrdemReajustes = 1;
        Semeia();
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        dm_->adoconKWS->SetDatabaseName(db_.File());
        dm_->adoconKWS->SetPassword(db_.Chave());
        dm_->adoconKWS->Open();
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    void Semeia()
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES (?, 'Aspas'), ('000002', 'Beta')",
                    {kOper});
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, ?, 'Plano A', '100'), (2, ?, 'Plano B', '200'), "
                    "(1, '000002', 'Outro', '300')",
                    {kOper, kOper});
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                    "VALUES (?, '2004-01-31', 1, 0, '3.1.5'), (?, '2004-01-31', 2, 1, '3.1.5'), "
                    "(?, '2005-06-01', 1, 1, '2.7.0'), ('000002', '2006-01-01', 1, 0, '3.1.5')",
                    {kOper, kOper, kOper});
        const char* reaj =
            "INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
            "NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, PC_REAJ, NR_BENE, "
            "TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, "
            "LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) VALUES (?, ?, ?, ?, ?, ?, 2, '2004-05-01', "
            "'2005-04-01', '2003-01-01', '2003-12-01', 9.5, 120, ?, 'SP', 'E', 1, 'S', 'N', 10.25, 'P-7')";
        db_.Execute(reaj, {kOper, "2004-01-31", 1, 1, 1, "C-1", "Custos 'médicos'; alta"});
        db_.Execute(reaj, {kOper, "2004-01-31", 1, 2, 2, "C-2", "Plano B"});
        db_.Execute(reaj, {kOper, "2004-01-31", 2, 1, 1, "T-1", "Transmitido"});
        db_.Execute(reaj, {kOper, "2005-06-01", 1, 1, 1, "V-1", "Antigo"});
        const char* item = "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                           "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                           "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, VL_FRANQUIA_ITEM, PC_FRANQUIA_ITEM, "
                           "TX_OBSERVACAO) VALUES (?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?)";
        const QVariant nulo;
        db_.Execute(item, {kOper, "2004-01-31", 1, 6, 10.0, 12.0, 0.0, 0.0, nulo, nulo, "consulta"});
        db_.Execute(item, {kOper, "2004-01-31", 1, 3, 0.0, 0.0, 5.0, 7.5, nulo, nulo, "exame"});
        // The older layout kept one value and one percentage per item.
        db_.Execute(item, {kOper, "2005-06-01", 1, 5, nulo, nulo, nulo, nulo, 50.0, nulo, "internação"});
        db_.Execute(item, {kOper, "2005-06-01", 1, 9, nulo, nulo, nulo, nulo, 100.0, nulo, "nove"});
        db_.Execute(item, {kOper, "2005-06-01", 1, 10, nulo, nulo, nulo, nulo, nulo, 20.0, "dez"});
        db_.Execute(item, {kOper, "2005-06-01", 1, 11, nulo, nulo, nulo, nulo, 3.0, nulo, "onze"});
    }

    // The rows of a statement, each as its columns joined by "|".
    QStringList Linhas(const QString& sql)
    {
        TQuery q;
        q.SetConnection(dm_->adoconKWS);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList colunas;
            for (int i = 0; i < q.FieldCount(); ++i)
                colunas << q.Fields(i).AsString();
            linhas << colunas.join(QLatin1Char('|'));
        }
        return linhas;
    }
    int Conta(const QString& sql) { return Linhas(sql).value(0).toInt(); }

    static TDateTime Data(int a, int m, int d) { return EncodeDate(a, m, d); }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

// Scripts for the modal windows the entry tests open (kept under this name for them).
using kvd_teste::QuandoAbrir;

}  // namespace comunicados_teste
