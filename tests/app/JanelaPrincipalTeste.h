// A temporary database, the data module on it and the main window, started and
// torn down with the program-wide state at its start values.
#pragma once

#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "tests/support/app/TempDatabase.h"

#include "grid/ExtGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class JanelaPrincipalTeste : public ::testing::Test {
protected:
    JanelaPrincipalTeste() { ReiniciaEstadoPrograma(); }
    void CriaModulo()
    {
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
    }
    TfrmPrincipal& Principal(const QString& exeDir)
    {
        p_ = std::make_unique<TfrmPrincipal>();
        p_->SetDiretorioExecutavel(exeDir);
        p_->SetPausaFinaliza(0);
        return *p_;
    }
    TfrmPrincipal& Principal() { return Principal(db_.Dir()); }
    void TearDown() override
    {
        if (p_)
            p_->hide();
        p_.reset();
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    // Operator 000001 with plan 1 and the open communication of 01/06/2024
    // holding one contract row "CT-1" with the given adjustment percentage
    // (0 is refused by the row checks with the first reason).
    void GravaComunicadoDeUmaLinha(int pcReajuste)
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '000001', 'Plano A', '999999999')");
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES ('000001', '2024-06-01', 1, 0, '3.1.5')");
        db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                    "NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, PC_REAJ, "
                    "NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, "
                    "LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) VALUES ('000001', "
                    "'2024-06-01', 1, 1, 1, 'CT-1', 2, '2024-06-01', '2025-05-01', '2023-01-01', '2023-12-01', ?, "
                    "100, 'Justificativa', 'SP', 'E', 1, 'S', 'N', 0, 'PL-01')",
                    {pcReajuste});
    }

    // A click on a grid's cell; a column out of view is scrolled to first, as
    // a user does with the bar.
    static void ClicaCelula(TExtStringGrid& grade, int col, int row)
    {
        QScrollBar* barra = grade.horizontalScrollBar();
        for (int i = 0; i < 40 && grade.CellRect(col, row).isEmpty(); ++i)
            barra->triggerAction(col < grade.LeftCol() ? QAbstractSlider::SliderSingleStepSub
                                                       : QAbstractSlider::SliderSingleStepAdd);
        const QRect r = grade.CellRect(col, row);
        ASSERT_FALSE(r.isEmpty()) << col << "," << row;
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
    std::unique_ptr<TfrmPrincipal> p_;
};
