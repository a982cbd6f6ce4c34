// The choice of the communication to validate.
#include "import_validation/DataValidaReajuste.h"

#include "tests/import_validation/ValidaReajusteDados.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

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
    // The handler is registered before ShowForm is called, and it checks the form while it is
    // open.
    QuandoAbrir<TfrmDataValidaReajuste>([](TfrmDataValidaReajuste& j) {
        // Neither the older layout's date nor the date whose only
        // communication was transmitted.
        EXPECT_EQ(Itens(j.dblComboPeriodo), (QStringList{"31 de janeiro de 2004", "30 de junho de 2005"}));
        EXPECT_EQ(j.KeyValue(), Data(2004, 1, 31));
        EXPECT_EQ(Itens(j.cbSequencia), (QStringList{"1", "2"}));
        // With two sequences for the first date, the selection starts on 2, the last one listed.
        EXPECT_EQ(j.Sequencia(), 2);
        EXPECT_TRUE(j.btnConfirma->isEnabled());
        EXPECT_TRUE(EscolheNaLista(j.dblComboPeriodo, "30 de junho de 2005"));
        // Choosing the other date reloads the sequence list with only that date's communications.
        EXPECT_EQ(Itens(j.cbSequencia), QStringList{"1"});
        QTest::mouseClick(j.btnCancela, Qt::LeftButton);
    });
    TDateTime data = 0;
    // Cancelling leaves ShowForm returning false.
    EXPECT_FALSE(f.ShowForm(data));
}

TEST_F(DataValidaReajuste, OperatorWithNothingToValidateCannotConfirm)
{
    SelecionaOperadora(QStringLiteral("000027"));
    TfrmDataValidaReajuste f;
    QuandoAbrir<TfrmDataValidaReajuste>([](TfrmDataValidaReajuste& j) {
        EXPECT_EQ(j.dblComboPeriodo->count(), 0);
        EXPECT_FALSE(j.btnConfirma->isEnabled());
        QTest::mouseClick(j.btnConfirma, Qt::LeftButton);  // disabled: nothing happens
        EXPECT_TRUE(j.isVisible());
        QTest::mouseClick(j.btnCancela, Qt::LeftButton);
    });
    TDateTime data = 0;
    EXPECT_FALSE(f.ShowForm(data));

    // The handler itself still refuses a confirmation without a date.
    ScriptedDialogs caixas;
    caixas.Expect("Selecione uma data", mrOk);
    // Calling the handler directly bypasses the disabled button, so the handler's own check on the
    // date is exercised.
    f.btnConfirmaClick(f.btnConfirma);
    EXPECT_FALSE(f.Confirmado());
    // No pending expectation means the "Selecione uma data" box was actually shown.
    EXPECT_EQ(caixas.Pending(), 0u);
}

TEST_F(DataValidaReajuste, DateWithoutSequenceConfirmsWithoutAnExtraQuestion)
{
    TfrmDataValidaReajuste f;
    f.CarregaListas();
    f.FormShow(&f);
    // CarregaListas and FormShow are run by hand, and then the sequence combo is cleared so that a
    // date is confirmed with no sequence chosen.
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
    QuandoAbrir<TfrmDataValidaReajuste>(
        [](TfrmDataValidaReajuste& j) { EscolheComunicado(j, "30 de junho de 2005", "1"); });
    TfrmDataValidaReajuste f;
    TDateTime data = 0;
    EXPECT_TRUE(f.ShowForm(data));
    EXPECT_EQ(data, Data(2005, 6, 30));
    // A confirmed dialog returns the chosen date through the reference and the sequence through
    // Sequencia.
    EXPECT_EQ(f.Sequencia(), 1);

    QuandoAbrir<TfrmDataValidaReajuste>(
        [](TfrmDataValidaReajuste& j) { QTest::mouseClick(j.btnCancela, Qt::LeftButton); });
    TfrmDataValidaReajuste g;
    EXPECT_FALSE(g.ShowForm(data));
}

}  // namespace
