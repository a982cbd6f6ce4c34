// The date dialog of a new communication.
#include "entry/DataReajuste.h"

#include "controls/ToolEdit.h"
#include "tests/entry/ComunicadosDeTeste.h"
#include "tests/support/DialogResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

using comunicados_teste::QuandoAbrir;

// Checks only the window's static setup: caption, tooltips, four-digit year entry, and btnCancela
// as the button that answers cancel.
TEST(DataReajuste, LooksAsTheDialogOfANewCommunication)
{
    TfrmDataReajuste f;
    EXPECT_EQ(f.Caption(), "Comunicado de Reajuste");
    EXPECT_EQ(f.medDataReajuste->objectName(), "medDataReajuste");
    EXPECT_EQ(f.medDataReajuste->toolTip(), "Selecione a data de comunicado");
    EXPECT_TRUE(f.medDataReajuste->UseFourDigitYears());
    EXPECT_EQ(f.btnConfirma->toolTip(), "Confirmar");
    EXPECT_EQ(f.btnCancela->toolTip(), "Cancelar");
    EXPECT_EQ(f.CancelButton(), f.btnCancela);
}

TEST(DataReajuste, AnInvalidDateKeepsTheDialogOpenUntilAValidOneIsConfirmed)
{
    ScriptedDialogs boxes;
    // Two refusals: 31/02/2004 is no real date and an empty text is no date at all; each shows an
    // error box and leaves the dialog open.
    boxes.Expect("Data Inválida", IDOK).Expect("Data Inválida", IDOK);
    TfrmDataReajuste f;
    QuandoAbrir<TfrmDataReajuste>([&](TfrmDataReajuste& w) {
        w.medDataReajuste->SetText(QStringLiteral("31/02/2004"));
        w.btnConfirma->click();
        EXPECT_TRUE(w.isVisible());
        w.medDataReajuste->SetText(QString());
        w.btnConfirma->click();
        EXPECT_TRUE(w.isVisible());
        // 2004 is a leap year, so 29/02/2004 is accepted and closes the dialog.
        w.medDataReajuste->SetText(QStringLiteral("29/02/2004"));
        w.btnConfirma->click();
    });
    // The dialog must overwrite -7 on confirm and leave it alone otherwise.
    TDateTime data = -7;
    EXPECT_TRUE(f.ShowForm(data));
    EXPECT_EQ(data, EncodeDate(2004, 2, 29));
    // Only the first box's icon is checked, and it must be an error.
    EXPECT_EQ(boxes.Shown().at(0).icon, DialogIcon::Error);
}

TEST(DataReajuste, APartlyTypedYearIsAnInvalidDate)
{
    ScriptedDialogs boxes;
    boxes.Expect("Data Inválida", IDOK);
    TfrmDataReajuste f;
    QString textoRecusado;
    QuandoAbrir<TfrmDataReajuste>([&](TfrmDataReajuste& w) {
        w.medDataReajuste->setFocus();
        // Seven digits fill day, month and three year places, leaving the mask at "25/12/202 "
        // with a blank in the last year place, which confirm refuses.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2512202"));
        textoRecusado = w.medDataReajuste->text();
        QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        // After the refusal the focus is back on the date field, so the next keys land there; Home
        // moves the cursor to the start so the eight digits overwrite the whole text.
        EXPECT_EQ(QApplication::focusWidget(), w.medDataReajuste);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25122024"));
        QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
    });
    TDateTime data = -7;
    EXPECT_TRUE(f.ShowForm(data));
    // The refused text keeps its blank year place, showing what was on screen when confirm was
    // pressed.
    EXPECT_EQ(textoRecusado, QStringLiteral("25/12/202 "));
    EXPECT_EQ(data, EncodeDate(2024, 12, 25));
    EXPECT_EQ(boxes.Pending(), 0u);
}

TEST(DataReajuste, CancelAndEscapeLeaveTheDateAlone)
{
    // Cancel and Escape each get a fresh dialog, and both must return false without touching the
    // date or marking the dialog confirmed.
    for (const bool escape : {false, true}) {
        TfrmDataReajuste f;
        QuandoAbrir<TfrmDataReajuste>([escape](TfrmDataReajuste& w) {
            w.medDataReajuste->SetText(QStringLiteral("01/03/2004"));
            if (escape)
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                w.btnCancela->click();
        });
        TDateTime data = -7;
        EXPECT_FALSE(f.ShowForm(data)) << escape;
        EXPECT_EQ(data, -7);
        EXPECT_FALSE(f.Confirmado());
    }
}

// The date typed as people write it, separators included, or without them.
TEST(DataReajuste, TypedDatesWithOrWithoutTheirSeparators)
{
    // Whether the slashes are typed or left out, the edit must show the same text and yield the
    // same date.
    for (const char* digitado : {"15/03/2024", "15032024"}) {
        SCOPED_TRACE(digitado);
        TfrmDataReajuste f;
        QuandoAbrir<TfrmDataReajuste>([&](TfrmDataReajuste& w) {
            QWidget* foco = QApplication::focusWidget();
            EXPECT_EQ(foco, w.medDataReajuste);
            if (foco != w.medDataReajuste)
                foco = w.medDataReajuste; // still closed below, so the dialog never waits
            QTest::keyClick(foco, Qt::Key_Home);
            QTest::keyClicks(foco, QString::fromLatin1(digitado));
            EXPECT_EQ(w.medDataReajuste->EditText(), "15/03/2024");
            QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
        });
        TDateTime data = -7;
        EXPECT_TRUE(f.ShowForm(data));
        EXPECT_EQ(data, EncodeDate(2024, 3, 15));
    }
}
