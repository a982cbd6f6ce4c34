#pragma once
// A data module on a temporary database with one valid operator and its
// communications of 31/01/2004 (1 untransmitted, 2 transmitted) and
// 30/06/2005 (1 untransmitted), an older-layout one of 01/01/2003 and a
// transmitted-only date 01/01/2006. Rows are added by each test.
#include "app/udmKWS.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/JanelaModal.h"
#include "tests/support/LinhaValida.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace valida_teste {

// Readable failures: each text as it is.
inline std::string Texto(const QStringList& l)
{
    return l.join(QStringLiteral(" / ")).toStdString();
}

inline const QString kOper = QStringLiteral("000019");
inline const QString kRegistrado = QStringLiteral("123456781");  // valid check digit

class ValidaReajusteDados : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        VersaoComunicado = QStringLiteral("3.1.5");
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        dm_->adoconKWS->SetDatabaseName(db_.File());
        dm_->adoconKWS->SetPassword(db_.Chave());
        dm_->adoconKWS->Open();
        Executa("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES "
                "(?, 'Operadora Teste', '11222333000181'), ('000027', 'Outra', '11222333000181')",
                {kOper});
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, ?, 'Plano Registrado', ?), (2, ?, 'Plano Livre', '999999999')",
                {kOper, kRegistrado, kOper});
        Executa("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                "VALUES (?, '2004-01-31', 1, 0, '3.1.5'), (?, '2004-01-31', 2, 1, '3.1.5'), "
                "(?, '2005-06-30', 1, 0, '3.1.5'), (?, '2003-01-01', 1, 0, '2.7.0'), "
                "(?, '2006-01-01', 1, 1, '3.1.5')",
                {kOper, kOper, kOper, kOper, kOper});
        SelecionaOperadora(kOper);
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    void SelecionaOperadora(const QString& codigo)
    {
        dm_->tblOper->Close();
        dm_->tblOper->Open();
        ASSERT_TRUE(dm_->tblOper->Locate(QStringLiteral("NR_REGS_OPER"), codigo));
    }

    void Executa(const QString& sql, const QVariantList& valores = {}) const { dm_->adoconKWS->Execute(sql, valores); }

    // A row that passes every check, changed by the values given.
    void GravaReajuste(const QVariantMap& mudancas) const
    {
        QVariantMap linha = kvd_teste::LinhaValida(kOper);
        for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
            linha[it.key()] = it.value();
        QStringList colunas, marcas;
        QVariantList valores;
        for (auto it = linha.begin(); it != linha.end(); ++it) {
            colunas << it.key();
            marcas << "?";
            valores << it.value();
        }
        Executa("INSERT INTO TB_REAJUSTE (" + colunas.join(',') + ") VALUES (" + marcas.join(',') + ")", valores);
    }

    static TDateTime Data(int a, int m, int d) { return EncodeDate(a, m, d); }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

using kvd_teste::QuandoAbrir;

// Picks the item of that text (leading blanks aside) in a closed list as a
// user does: from the first item down with the arrow keys. False when the
// list has no such item.
inline bool EscolheNaLista(QComboBox* lista, const QString& texto)
{
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Home);
    for (int i = 0; i < lista->count(); ++i) {
        if (lista->currentText().trimmed() == texto)
            return true;
        QTest::keyClick(lista, Qt::Key_Down);
    }
    return lista->currentText().trimmed() == texto;
}

// In the date-and-sequence window: the date as the list shows it ("31 de
// janeiro de 2004") and the sequence, then a click on "Confirmar". When
// either is not offered the window is cancelled and the test fails.
template <class Janela>
void EscolheComunicado(Janela& j, const QString& data, const QString& sequencia)
{
    const bool temData = EscolheNaLista(j.dblComboPeriodo, data);
    const bool temSequencia = temData && EscolheNaLista(j.cbSequencia, sequencia);
    EXPECT_TRUE(temData) << "no date " << data.toStdString();
    EXPECT_TRUE(temSequencia) << "no sequence " << sequencia.toStdString();
    QTest::mouseClick(temSequencia ? j.btnConfirma : j.btnCancela, Qt::LeftButton);
}

}  // namespace valida_teste
