// The choice of the communication to validate.
#include "import_validation/DataValidaReajuste.h"

#include "tests/import_validation/ValidaReajusteDados.h"

#include <QComboBox>
#include <QPushButton>

using namespace valida_teste;

namespace {

class DataValidaReajuste : public ValidaReajusteDados {
protected:
    static QStringList Itens(const QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i).trimmed();
        return l;
    }
};

TEST_F(DataValidaReajuste, OffersDatesWithUntransmittedCommunicationsAndAllTheirSequences)
{
    TfrmDataValidaReajuste f;
    EXPECT_EQ(f.Caption(), "Validar Comunicado de Reajuste");
    f.CarregaListas();
    f.FormShow(&f);
    // Neither the older layout's date nor the date whose only communication
    // was transmitted.
    EXPECT_EQ(Itens(f.dblComboPeriodo), (QStringList{"31 de janeiro de 2004", "30 de junho de 2005"}));
    EXPECT_EQ(f.KeyValue(), Data(2004, 1, 31));
    EXPECT_EQ(Itens(f.cbSequencia), (QStringList{"1", "2"}));
    EXPECT_EQ(f.Sequencia(), 2);
    EXPECT_TRUE(f.btnConfirma->isEnabled());

    f.dblComboPeriodo->setCurrentIndex(1);
    f.dblComboPeriodoCloseUp(f.dblComboPeriodo);
    EXPECT_EQ(Itens(f.cbSequencia), QStringList{"1"});
}

TEST_F(DataValidaReajuste, OperatorWithNothingToValidateCannotConfirm)
{
    SelecionaOperadora(QStringLiteral("000027"));
    TfrmDataValidaReajuste f;
    f.CarregaListas();
    f.FormShow(&f);
    EXPECT_EQ(f.dblComboPeriodo->count(), 0);
    EXPECT_FALSE(f.btnConfirma->isEnabled());

    ScriptedDialogs caixas;
    caixas.Expect("Selecione uma data", mrOk);
    f.btnConfirmaClick(f.btnConfirma);
    EXPECT_FALSE(f.Confirmado());
    EXPECT_EQ(caixas.Pending(), 0u);
}

TEST_F(DataValidaReajuste, DateWithoutSequenceConfirmsWithoutAnExtraQuestion)
{
    TfrmDataValidaReajuste f;
    f.CarregaListas();
    f.FormShow(&f);
    f.cbSequencia->setCurrentIndex(-1);
    ScriptedDialogs caixas;  // any box would fail the test
    f.btnConfirmaClick(f.btnConfirma);
    EXPECT_TRUE(f.Confirmado());
    // No communication has sequence 0: the page says there is nothing to validate.
    EXPECT_EQ(f.Sequencia(), 0);
    EXPECT_TRUE(caixas.Shown().empty());
}

TEST_F(DataValidaReajuste, ShowFormReturnsTheChosenDateAndSequence)
{
    QuandoAbrir<TfrmDataValidaReajuste>([](TfrmDataValidaReajuste& f) {
        f.dblComboPeriodo->setCurrentIndex(1);
        f.dblComboPeriodoCloseUp(f.dblComboPeriodo);
        f.btnConfirma->click();
    });
    TfrmDataValidaReajuste f;
    TDateTime data = 0;
    EXPECT_TRUE(f.ShowForm(data));
    EXPECT_EQ(data, Data(2005, 6, 30));
    EXPECT_EQ(f.Sequencia(), 1);

    QuandoAbrir<TfrmDataValidaReajuste>([](TfrmDataValidaReajuste& f) { f.btnCancela->click(); });
    TfrmDataValidaReajuste g;
    EXPECT_FALSE(g.ShowForm(data));
}

}  // namespace
