// Keys queued in the window system, as a typist's are while the program is
// busy: those typed ahead of a box go to the box, the rest to what has the
// focus after it; a key the program gives itself comes before them.
#include "platform/ui/TeclasAntecipadas.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/Rajada.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A field whose keys the test decides, in a window with an Esc short-cut.
class Campo : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<bool(QKeyEvent*)> aoTeclar;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (aoTeclar && aoTeclar(e))
            return;
        QLineEdit::keyPressEvent(e);
    }
};

class TeclasAntecipadas : public ::testing::Test {
protected:
    void SetUp() override
    {
        janela.resize(300, 120);
        auto* layout = new QVBoxLayout(&janela);
        primeiro = new Campo(&janela);
        primeiro->setObjectName(QStringLiteral("primeiro"));
        segundo = new Campo(&janela);
        segundo->setObjectName(QStringLiteral("segundo"));
        layout->addWidget(primeiro);
        layout->addWidget(segundo);
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &janela);
        QObject::connect(esc, &QShortcut::activated, [this] { ++escDaJanela; });
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        primeiro->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return primeiro->hasFocus(); }));
    }

    // Real boxes, shown and answered by the keys; one left up fails the test.
    void CaixasDeVerdade()
    {
        anterior = SetDialogResponder(nullptr);
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box && ++voltasComCaixa > 40) {
                ADD_FAILURE() << "a box was left waiting: " << box->text().toStdString();
                box->done(0);
            }
        });
        vigia.start(50);
    }
    void TearDown() override
    {
        vigia.stop();
        if (anterior)
            SetDialogResponder(anterior);
    }

    QWidget janela;
    Campo* primeiro = nullptr;
    Campo* segundo = nullptr;
    int escDaJanela = 0;
    DialogResponder* anterior = nullptr;
    QTimer vigia;
    int voltasComCaixa = 0;
};

// Enter raises a question; what is typed behind it answers it, and the rest
// lands in the field once the box has gone. Escape typed ahead is the box's
// Cancel, not the window's short-cut.
TEST_F(TeclasAntecipadas, KeysTypedAheadOfABoxGoToItThenToTheFocus)
{
    CaixasDeVerdade();
    struct Caso {
        const char* nome;
        kvd_teste::TRajadaTeclas teclas;
        int resposta;
        const char* texto;
    } const casos[] = {
        {"Enter answers", kvd_teste::TRajadaTeclas().Tecla(Qt::Key_Return).Tecla(Qt::Key_Return).Texto("xy"), mrOk,
         "xy"},
        {"Escape cancels", kvd_teste::TRajadaTeclas().Tecla(Qt::Key_Return).Tecla(Qt::Key_Escape).Texto("zw"),
         mrCancel, "zw"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        primeiro->clear();
        escDaJanela = 0;
        QList<int> respostas;
        primeiro->aoTeclar = [&](QKeyEvent* e) {
            if (e->key() != Qt::Key_Return)
                return false;
            respostas << MessageDlg(QStringLiteral("Confirma?"), mtConfirmation, {mbOK, mbCancel});
            return true;
        };
        c.teclas.Envia();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
        QTest::qWait(50);
        EXPECT_EQ(respostas, QList<int>{c.resposta});
        EXPECT_EQ(primeiro->text(), QString::fromLatin1(c.texto));
        EXPECT_TRUE(primeiro->hasFocus());
        EXPECT_EQ(escDaJanela, 0);
        EXPECT_EQ(static_cast<KvdApplication*>(qApp)->TeclasRetidas(), 0);
    }
}

// A Tab the program gives itself while it takes a key comes before the keys
// the user typed behind that key.
TEST_F(TeclasAntecipadas, TheProgramsOwnKeyComesBeforeTheKeysTypedBehind)
{
    primeiro->aoTeclar = [](QKeyEvent* e) {
        if (e->key() == Qt::Key_A)
            TeclaAntesDasDigitadas(Qt::Key_Tab);
        return false;
    };
    kvd_teste::TRajadaTeclas().Texto("abc").Envia();
    EXPECT_EQ(primeiro->text(), QStringLiteral("a"));
    EXPECT_EQ(segundo->text(), QStringLiteral("bc"));
    EXPECT_TRUE(segundo->hasFocus());
}

// The window system makes a window active after it has closed again: the
// keyboard stays with the window that has it, and the next keys land there.
TEST_F(TeclasAntecipadas, TheLateActivationOfAClosedWindowLeavesTheKeyboardWhereItIs)
{
    // A list opened and closed at once, before the program took the events
    // of its showing.
    QWidget lista(nullptr, Qt::Popup);
    lista.resize(50, 50);
    lista.show();
    QWindow* daLista = lista.windowHandle();
    lista.hide();
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(daLista);
    QTest::qWait(50);
    EXPECT_EQ(QGuiApplication::focusWindow(), janela.windowHandle());
    kvd_teste::TRajadaTeclas().Texto("ok").Envia();
    EXPECT_EQ(QApplication::focusWidget(), primeiro);
    EXPECT_EQ(primeiro->text(), QStringLiteral("ok"));
}

}  // namespace
