// The print window of a yearly no-adjustment communication and its report.
#include "import_validation/ImprimeSemReajuste.h"

#include "import_validation/RelSemReajuste.h"
#include "tests/import_validation/ConferenciaDeTeste.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

using namespace conferencia_teste;

namespace {

// Fixture that adds a second operator, 123456, and locates it. kOper's own 2007 contract X-1 must
// therefore not show in its report.
class ImprimeSemReajuste : public ConferenciaDeTeste {
protected:
    void SetUp() override
    {
        ConferenciaDeTeste::SetUp();
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES ('123456', 'Saúde Sul')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '123456', 'Plano Sul', '111111111'), "
                    "(2, '123456', 'Plano Norte', '222222222')");
        // The third column sets 2008 apart from the other two years. Operator kOper also gets a
        // 2007 communication.
        db_.Execute("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE VALUES ('123456', '2007-01-01', 0), "
                    "('123456', '2008-01-01', 1), ('123456', '2009-01-01', 0), (?, '2007-01-01', 0)",
                    {kOper});
        // S-2 is stored before S-1, so the report's S-1, S-2 order comes from the query, not from
        // the storage order.
        db_.Execute("INSERT INTO TB_SEM_REAJUSTE VALUES ('S-2', 2, '123456', '2007-01-01', 1500, 3), "
                    "('S-1', 1, '123456', '2007-01-01', 40, 2), ('T-1', 1, '123456', '2008-01-01', 7, 2), "
                    "('X-1', 1, ?, '2007-01-01', 9, 2)",
                    {kOper});
        // The operator table is reopened so that the operator inserted above can be located.
        dm_->tblOper->Close();
        dm_->tblOper->Open();
        dm_->tblOper->Locate(QStringLiteral("NR_REGS_OPER"), QStringLiteral("123456"));
    }
    // Chooses the year as the user does, then prints.
    void Imprime(TfrmImprimeSemReajuste& f, int ano)
    {
        // Picks the year by its text, then runs the click handler, which is what enables the print
        // button.
        f.DBLookupComboBox1->setCurrentIndex(f.DBLookupComboBox1->findText(QString::number(ano)));
        f.DBLookupComboBox1Click(f.DBLookupComboBox1);
        f.btnImprime->click();
    }
};

}  // namespace

TEST_F(ImprimeSemReajuste, OffersTheOperatorsYearsAndPrintsOnlyOnceOneIsChosen)
{
    TfrmImprimeSemReajuste f;
    EXPECT_EQ(f.Caption(), "Imprime Relatório de Contratos Sem Reajuste");
    f.FormActivate(&f);
    ASSERT_EQ(f.DBLookupComboBox1->count(), 3);
    EXPECT_EQ(f.DBLookupComboBox1->itemText(0), "2007");
    EXPECT_EQ(f.DBLookupComboBox1->itemText(2), "2009");
    EXPECT_FALSE(f.btnImprime->isEnabled());
    Imprime(f, 2007);
    EXPECT_TRUE(f.btnImprime->isEnabled());
}

// The caption is read whole on a title bar, with the icon and the buttons a
// window manager puts there.
TEST_F(ImprimeSemReajuste, TheWindowShowsItsCaptionWhole)
{
    TfrmImprimeSemReajuste f;
    f.show();
    QApplication::processEvents();
    QFont negrito = f.font();
    negrito.setBold(true);
    // 100 pixels are kept beyond the bold title's width for the icon and the buttons.
    EXPECT_GE(f.width(), QFontMetrics(negrito).horizontalAdvance(f.windowTitle()) + 100);
    f.hide();
}

TEST_F(ImprimeSemReajuste, PreviewsTheYearsContractsOfTheOperator)
{
    TfrmImprimeSemReajuste f;
    f.Show();
    f.FormActivate(&f);
    Imprime(f, 2007);
    EXPECT_EQ(saida_.chamadas, QStringList{"preview:qrpSemReajuste"});
    ASSERT_EQ(saida_.paginas.size(), 1u);
    const TReportPage& p = saida_.paginas[0];
    // The page is portrait.
    EXPECT_LT(p.size.width(), p.size.height());
    EXPECT_EQ(p.Texts("qrlOperadora"), QStringList{"12345-6 Saúde Sul"});
    EXPECT_EQ(p.Texts("qrlDataReajuste"), QStringList{"2007"});
    EXPECT_EQ(p.Texts("qrdNR_CONTRATO"), (QStringList{"S-1", "S-2"}));
    EXPECT_EQ(p.Texts("qrdNM_PLANO"), (QStringList{"Plano Sul", "Plano Norte"}));
    // 1500 beneficiaries print with a thousands separator as "1.500", and the codes 2 and 3 print
    // as "Com patrocinador" and "Sem patrocinador".
    EXPECT_EQ(p.Texts("qrdNR_BENE"), (QStringList{"40", "1.500"}));
    EXPECT_EQ(p.Texts("qrdNM_PATR"), (QStringList{"Com patrocinador", "Sem patrocinador"}));
    // Printing also hides the window.
    EXPECT_FALSE(f.isVisible());
}

TEST_F(ImprimeSemReajuste, AYearWithNothingToPrintOnlyClosesTheWindow)
{
    // 2008 is transmitted, 2009 has no contracts; neither prints what another
    // page left in the join.
    for (int ano : {2008, 2009}) {
        SCOPED_TRACE(ano);
        // Opening 2007's join on the data module first leaves rows behind that neither later year
        // may print.
        dm_->AbreSemReajustesAno(QStringLiteral("123456"), Data(2007, 1, 1));
        TfrmImprimeSemReajuste f;
        f.Show();
    f.FormActivate(&f);
        Imprime(f, ano);
        EXPECT_TRUE(saida_.chamadas.isEmpty());
        EXPECT_FALSE(f.isVisible());
    }
}
