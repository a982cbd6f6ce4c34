// The choice of the communication a new one is copied from.
#include "entry/IncorporaDados.h"

#include "tests/entry/ComunicadosDeTeste.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace comunicados_teste;

namespace {

class IncorporaDados : public ComunicadosDeTeste {
protected:
    // Item texts are trimmed, so any padding the form puts around dates or sequences does not
    // count.
    static QStringList Itens(const QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i).trimmed();
        return l;
    }
};

}  // namespace

TEST_F(IncorporaDados, OffersTheOperatorsDatesOfTheChosenLayoutWithTheirSequences)
{
    // The form is built for one operator; only that operator's communications are offered.
    TfrmIncorporaDados f(kOper);
    EXPECT_EQ(f.Caption(), "Copiar dados de outro comunicado");
    // The current layout is chosen before the form is shown.
    EXPECT_TRUE(f.RB_VersaoTres->isChecked());
    // FormShow fills both combos for the checked layout.
    f.FormShow(&f);
    EXPECT_EQ(Itens(f.dblComboPeriodo), QStringList{"31 de janeiro de 2004"});
    EXPECT_EQ(f.KeyValue(), Data(2004, 1, 31));
    // Transmitted communications are offered too.
    EXPECT_EQ(Itens(f.cbSequencia), (QStringList{"1", "2"}));
    // Sequence 2, the last one offered, is the one preselected.
    EXPECT_EQ(f.cbSequencia->currentText().trimmed(), "2");
    EXPECT_EQ(f.Versao(), "3");

    // Clicking the other layout reloads the dates, the sequences and the version from that
    // layout's communications.
    f.RB_MenorTres->click();
    EXPECT_EQ(Itens(f.dblComboPeriodo), QStringList{"1 de junho de 2005"});
    EXPECT_EQ(Itens(f.cbSequencia), QStringList{"1"});
    EXPECT_EQ(f.Versao(), "2");

    // An operator without communications of that layout: nothing to choose.
    TfrmIncorporaDados outro(QStringLiteral("000002"));
    outro.RB_MenorTres->setChecked(true);
    outro.FormShow(&outro);
    EXPECT_EQ(outro.dblComboPeriodo->count(), 0);
    EXPECT_EQ(outro.cbSequencia->count(), 0);
}

TEST_F(IncorporaDados, ChoosingAnotherDateReadsItsSequences)
{
    // A second date for the operator, holding only sequence 3.
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                "VALUES (?, '2004-07-01', 3, '3.1.5')",
                {kOper});
    TfrmIncorporaDados f(kOper);
    f.FormShow(&f);
    ASSERT_EQ(f.dblComboPeriodo->count(), 2);
    f.dblComboPeriodo->setCurrentIndex(1);
    // The close-up handler is what rereads the sequences of the date now current.
    f.dblComboPeriodoCloseUp(f.dblComboPeriodo);
    EXPECT_EQ(f.KeyValue(), Data(2004, 7, 1));
    EXPECT_EQ(Itens(f.cbSequencia), QStringList{"3"});
}

TEST_F(IncorporaDados, ConfirmsOnlyACommunicationWithRows)
{
    // Sequence 3 gets a header with no rows under it, so it can be picked but holds no data.
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                "VALUES (?, '2004-01-31', 3, '3.1.5')",
                {kOper});
    ScriptedDialogs boxes;
    boxes.Expect("Para o período e comunicado informado, não existem dados", IDOK);
    TfrmIncorporaDados f(kOper);
    // The script runs once the form opens modally. Confirming sequence 3 warns and keeps the
    // window open; confirming sequence 1 closes it.
    QuandoAbrir<TfrmIncorporaDados>([](TfrmIncorporaDados& w) {
        // MatchEndsWith finds the sequence even when the item text carries leading padding.
        w.cbSequencia->setCurrentIndex(w.cbSequencia->findText("3", Qt::MatchEndsWith));
        w.btnConfirma->click();
        EXPECT_TRUE(w.isVisible());
        w.cbSequencia->setCurrentIndex(w.cbSequencia->findText("1", Qt::MatchEndsWith));
        w.btnConfirma->click();
    });
    // ShowForm returns true when the choice was confirmed.
    EXPECT_TRUE(f.ShowForm());
    EXPECT_EQ(boxes.Shown().at(0).caption, "Atenção");
    EXPECT_EQ(boxes.Shown().at(0).buttons.size(), 1u);
    QStringList contratos;
    // After the confirmation QryIncReajuste holds the rows of the chosen source. They are sorted
    // here because the query's order is not checked.
    TQuery* q = dmKWS->QryIncReajuste;
    for (q->First(); !q->Eof(); q->Next())
        contratos << q->FieldByName("NR_CONTRATO").AsString();
    contratos.sort();
    EXPECT_EQ(contratos, (QStringList{"C-1", "C-2"}));

    TfrmIncorporaDados cancelado(kOper);
    QuandoAbrir<TfrmIncorporaDados>([](TfrmIncorporaDados& w) { w.btnCancela->click(); });
    // Cancelling returns false.
    EXPECT_FALSE(cancelado.ShowForm());
}
