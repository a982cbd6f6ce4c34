// The no-adjustment validation page on a temporary database: its year list,
// the result rows of a run and the printed list.
#include "import_validation/ValidaSemReajustePeriodo.h"

#include "app/udmKWS.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/GridStringGrid.h"
#include "tests/import_validation/SaidaRelatorio.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Only this operator's communications and contracts are checked. The '000002' year inserted below
// must never reach the year list.
const QString kOper = QStringLiteral("123455");
// Expected once for each contract stored with zero beneficiaries, after the year's header row.
const QString kBeneficiarios = QStringLiteral("Valor da quantidade de beneficiários tem que ser maior que 0 (zero)");

class ValidaSemReajustePeriodoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        // The rows are written before the data module exists, so the first open of tblOper already
        // sees them.
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, 'Operadora', "
                    "'11222333000181')",
                    {kOper});
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, ?, 'Plano', '123456781')", {kOper});
        // 2004 transmitted, 2005 and 2006 open; 2009 belongs to another operator.
        db_.Execute("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE VALUES (?, '2006-01-01', 0), (?, '2004-01-01', 1), "
                    "(?, '2005-01-01', 0), ('000002', '2009-01-01', 0)",
                    {kOper, kOper, kOper});
        dm_ = std::make_unique<TdmKWS>();
        // Page code reaches the data module through this global, so it must point at the test's
        // module before the page is built.
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
        dm_->tblOper->Open();
        // The year list follows the operator that tblOper is positioned on.
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
        f_ = std::make_unique<TfraValidaSemReajustePeriodo>();
        f_->SetPausas(0, 0);
    }
    void TearDown() override
    {
        // The page is destroyed while the data module it reads is still alive. The members then go
        // in reverse order, dm_ before db_.
        f_.reset();
        ReiniciaEstadoPrograma();
    }
    void Contrato(const char* data, const char* contrato, int beneficiarios) const
    {
        // Positional insert that relies on TB_SEM_REAJUSTE's column order: contract, plan 1,
        // kOper, the date as text and the beneficiaries.
        db_.Execute("INSERT INTO TB_SEM_REAJUSTE VALUES (?, 1, ?, ?, ?, 2)",
                    {contrato, kOper, QString::fromLatin1(data), beneficiarios});
    }
    // Chooses the year as the user does and runs the checks.
    QStringList Valida(const QString& ano)
    {
        // findText gives -1 for a year that is not listed, which leaves no item selected.
        f_->cbxPeriodo->setCurrentIndex(f_->cbxPeriodo->findText(ano));
        // setCurrentIndex alone does not run the page's handler, so it is called as a user's
        // change would call it.
        f_->cbxPeriodoChange(f_->cbxPeriodo);
        EXPECT_TRUE(f_->pnlInicio->isVisibleTo(f_.get()));
        f_->btnConfirma->click();
        QStringList r;
        // Reads column 1 only and stops at the first empty cell, because the grid can hold more
        // rows than the run wrote.
        for (int i = 1; i < f_->stgValida->RowCount() && !f_->stgValida->Cells(1, i).isEmpty(); ++i)
            r << f_->stgValida->Cells(1, i);
        return r;
    }
    QStringList Anos() const
    {
        QStringList r;
        for (int i = 0; i < f_->cbxPeriodo->count(); ++i)
            r << f_->cbxPeriodo->itemText(i);
        return r;
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
    std::unique_ptr<TfraValidaSemReajustePeriodo> f_;
};

TEST_F(ValidaSemReajustePeriodoTest, LoadingListsTheOperatorsYearsAndKeepsTheCurrentOne)
{
    DataSemReajuste = EncodeDate(2005, 1, 1);
    f_->Carrega();
    EXPECT_EQ(f_->Titulo(), QStringLiteral("Validação Contratos Sem Reajuste"));
    EXPECT_EQ(f_->gbxPeriodo->title(), QStringLiteral("Ano:"));
    // The years were inserted as 2006, 2004, 2005, so the list is ordered by year and not by
    // insertion.
    EXPECT_EQ(Anos(), (QStringList{"2004", "2005", "2006"}));
    EXPECT_EQ(f_->cbxPeriodo->currentText(), QStringLiteral("2005"));
    EXPECT_EQ(DataSemReajuste, EncodeDate(2005, 1, 1));
    // Before a run only the start panel shows. The include and edit buttons are never offered on
    // this page.
    for (QWidget* w : std::initializer_list<QWidget*>{f_->btnIncluiPeriodo, f_->btnEditaPeriodo, f_->pnlAguarda,
                                                      f_->pnlResultado, f_->sbtImprime})
        EXPECT_FALSE(w->isVisibleTo(f_.get())) << w->objectName().toStdString();
    EXPECT_TRUE(f_->pnlInicio->isVisibleTo(f_.get()));

    // A date that is not one of the operator's years gives its latest year,
    // not a later one of another operator.
    DataSemReajuste = EncodeDate(2001, 1, 1);
    f_->Carrega();
    EXPECT_EQ(f_->cbxPeriodo->currentText(), QStringLiteral("2006"));
    EXPECT_EQ(DataSemReajuste, EncodeDate(2006, 1, 1));
}

TEST_F(ValidaSemReajustePeriodoTest, ResultRowsOfAYear)
{
    Contrato("2005-01-01", "ZERO-1", 0);
    Contrato("2005-01-01", "BOM", 12);
    Contrato("2005-01-01", "ZERO-2", 0);
    Contrato("2006-01-01", "BOM", 3);
    Contrato("2004-01-01", "TRANSMITIDO", 3);
    f_->Carrega();

    // The two zero contracts give two rows, and BOM with 12 beneficiaries gives none.
    EXPECT_EQ(Valida("2005"), (QStringList{"Ano: 2005", kBeneficiarios, kBeneficiarios}));
    EXPECT_FALSE(f_->SemErros());
    // The year confirmed is written back to the global.
    EXPECT_EQ(DataSemReajuste, EncodeDate(2005, 1, 1));
    EXPECT_TRUE(f_->pnlResultado->isVisibleTo(f_.get()));
    EXPECT_TRUE(f_->sbtImprime->isVisibleTo(f_.get()));
    EXPECT_FALSE(f_->pnlInicio->isVisibleTo(f_.get()));
    EXPECT_FALSE(f_->pnlAguarda->isVisibleTo(f_.get()));

    // Each run starts from an emptied grid.
    EXPECT_EQ(Valida("2006"), (QStringList{"Ano: 2006", "Comunicado sem erros de preenchimento"}));
    EXPECT_TRUE(f_->SemErros());
    // A transmitted year is not checked.
    EXPECT_EQ(Valida("2004"), (QStringList{"Ano: 2004", "Comunicado não preenchido"}));

    // Loading the page again hides the result and offers the start again.
    f_->Carrega();
    EXPECT_FALSE(f_->pnlResultado->isVisibleTo(f_.get()));
    EXPECT_FALSE(f_->sbtImprime->isVisibleTo(f_.get()));
    EXPECT_TRUE(f_->pnlInicio->isVisibleTo(f_.get()));
}

TEST_F(ValidaSemReajustePeriodoTest, TheStartButtonSitsUnderTheYearAndAClickShowsTheResult)
{
    Contrato("2006-01-01", "ZERO", 0);
    f_->resize(900, 600);
    f_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f_.get()));
    f_->Carrega();
    QCoreApplication::processEvents();
    const int abaixoDoAno = f_->gbxPeriodo->geometry().bottom();
    const int botao = f_->btnConfirma->mapTo(f_.get(), QPoint(0, 0)).y();
    EXPECT_GT(botao, abaixoDoAno);
    // The button must sit below the year box and less than three of its own heights away.
    EXPECT_LT(botao, abaixoDoAno + 3 * f_->btnConfirma->height());

    QTest::mouseClick(f_->btnConfirma, Qt::LeftButton);
    EXPECT_TRUE(f_->stgValida->isVisible());
    EXPECT_EQ(f_->stgValida->Cells(1, 1), QStringLiteral("Ano: 2006"));
    EXPECT_EQ(f_->stgValida->Cells(1, 2), kBeneficiarios);
}

TEST_F(ValidaSemReajustePeriodoTest, TextsTheFileCannotHoldAreRowsNamingTheContractAndTheField)
{
    const QString fora = QStringLiteral(" contém caracteres que não podem ser gravados no arquivo: ");
    db_.Execute("UPDATE TB_OPERADORA SET NM_RAZAO_SOCIAL = 'Operadora 中'");
    db_.Execute("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = 'Plano Ω'");
    Contrato("2005-01-01", "CT-Ł", 0);
    Contrato("2005-01-01", "BOM", 4);
    dm_->tblOper->Close();
    // tblOper is reopened and located again so it sees the changed operator name.
    dm_->tblOper->Open();
    ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
    f_->Carrega();
    // BOM's rows come before CT-Ł's even though CT-Ł was inserted first. Each offending field gets
    // its own row quoting only the characters the file cannot hold.
    EXPECT_EQ(Valida("2005"),
              (QStringList{"Ano: 2005", "Erro: O campo \"Razão social\" da operadora" + fora + "\"中\"",
                           "Erro: O campo \"Nome do plano\" do contrato \"BOM\" do plano \"Plano Ω\"" + fora + "\"Ω\"",
                           kBeneficiarios,
                           "Erro: O campo \"Nome do plano\" do contrato \"CT-Ł\" do plano \"Plano Ω\"" + fora + "\"Ω\"",
                           "Erro: O campo \"Número do contrato\" do contrato \"CT-Ł\" do plano \"Plano Ω\"" + fora +
                               "\"Ł\""}));
    EXPECT_FALSE(f_->SemErros());
}

TEST_F(ValidaSemReajustePeriodoTest, PrintButtonPreviewsTheMessages)
{
    Contrato("2005-01-01", "ZERO", 0);
    f_->Carrega();
    const QStringList linhas = Valida("2005");
    // Created before the click so that the preview reaches it instead of a window. It gives the
    // responder back at the end of the test.
    SaidaRelatorio saida;
    f_->sbtImprime->click();
    ASSERT_EQ(saida.previas, 1);
    ASSERT_EQ(saida.paginas.size(), 1u);
    // The printed descriptions are exactly the rows the grid showed, in the same order.
    EXPECT_EQ(saida.paginas[0].Texts("qrlDescricao"), linhas);
}

}  // namespace
