// The editing frame base: its undo button and the Esc key inside the page.
#include "app/ModeloQuadroCadastro.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Overrides Desfaz only to count its calls, so the test can tell whether the undo button and the
// Esc key reach it.
class QuadroDesfaz : public TfraModeloQuadroCadastro {
public:
    QuadroDesfaz()
    {
        campo = new QLineEdit(this);
        campo->setObjectName("campo");
        // The field goes into the page body so that Esc is pressed on a child widget of the frame,
        // not on the frame itself.
        Corpo()->addWidget(campo);
    }
    int desfeitos = 0;
    QLineEdit* campo;
    void Desfaz() override { ++desfeitos; }
};

} // namespace

TEST(ModeloQuadroCadastro, UndoButtonAndEscInsideThePageDiscard)
{
    QuadroDesfaz q;
    EXPECT_EQ(q.btnDesfaz->text(), "Desfazer");
    EXPECT_EQ(q.btnDesfaz->toolTip(), "Desfaz alterações no quadro");
    q.btnDesfaz->click();
    EXPECT_EQ(q.desfeitos, 1);

    q.show();
    QApplication::setActiveWindow(&q);
    q.campo->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&q));
    // Esc typed in the child field counts as a second undo, on top of the button click.
    QTest::keyClick(q.campo, Qt::Key_Escape);
    EXPECT_EQ(q.desfeitos, 2);

    // A page that cannot be undone now ignores Esc.
    q.btnDesfaz->setEnabled(false);
    QTest::keyClick(q.campo, Qt::Key_Escape);
    EXPECT_EQ(q.desfeitos, 2);
}

TEST(ModeloQuadroCadastro, BaseStandsInForAPage)
{
    // The bare base, with nothing overridden, must load, undo and save without failing, and still
    // hold every named child widget.
    TfraModeloQuadroCadastro base;
    base.Carrega();
    base.btnDesfaz->click();
    base.Grava();
    for (const char* nome : {"Panel1", "Panel5", "btnDesfaz", "gbxPeriodo", "pnlTituloQuadro"})
        EXPECT_NE(base.findChild<QWidget*>(nome), nullptr) << nome;
}
