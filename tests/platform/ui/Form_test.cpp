/*
 * Drives TForm and TMainForm through the Qt event loop under GoogleTest, covering the modal run,
 * close handling, keyboard shortcuts, placement and activation. Most tests queue clicks or keys
 * with Soon before calling ShowModal, because ShowModal blocks in its own loop and only queued
 * callbacks can act while it runs. Nested Soon calls step forward one loop pass at a time.
 * TActivationRule is first tested on its own as a state machine fed FocusMoved, ApplicationActive
 * and Hidden. It is then tested through real windows whose OnActivate records the kind reported by
 * ActivationKind.
 */
#include "platform/ui/Form.h"
#include "tests/support/DialogResponder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A window with OK and Cancel buttons, as the program's dialogs have them.
class OkCancelForm : public TForm {
public:
    // The buttons and edit are moved apart so they don't overlap. OK gets mrOk as its modal result
    // and Cancel is registered as the cancel button, which the key tests expect Esc to press.
    // OnCreate is assigned before DoCreate so that creation is counted once.
    explicit OkCancelForm(QWidget* parent = nullptr) : TForm(parent)
    {
        btnConfirma = new QPushButton(QStringLiteral("OK"), this);
        btnCancela = new QPushButton(QStringLiteral("Cancelar"), this);
        btnCancela->move(0, 40);
        edt = new QLineEdit(this);
        edt->move(0, 80);
        SetButtonModalResult(btnConfirma, mrOk);
        SetCancelButton(btnCancela);
        OnCreate = [this] { ++created; };
        DoCreate();
    }
    QPushButton* btnConfirma;
    QPushButton* btnCancela;
    QLineEdit* edt;
    // Counts OnCreate calls; the first modal test expects it to stay at 1 across two ShowModal
    // runs on the same form.
    int created = 0;
};

// Runs f on the event loop once the modal run is going.
void Soon(std::function<void()> f)
{
    // A zero-delay single shot runs on the next pass of whichever event loop is spinning. A call
    // made just before ShowModal therefore fires inside the modal loop, after the window is up.
    QTimer::singleShot(0, std::move(f));
}

// Two modal runs on one form: the first ends with a button click, the second with a result set
// directly. OnShow fires once per run and OnCreate does not fire again.
TEST(FormModalRun, EndsWithTheResultOfTheButtonClicked)
{
    OkCancelForm f;
    int shown = 0;
    f.OnShow = [&] { ++shown; };
    Soon([&] { f.btnConfirma->click(); });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.created, 1);
    EXPECT_EQ(shown, 1);

    // An arbitrary value such as 7 also ends the run and comes back from ShowModal, so results are
    // not limited to the named constants.
    Soon([&] { f.SetModalResult(7); });
    EXPECT_EQ(f.ShowModal(), 7);
    EXPECT_EQ(f.created, 1);
    EXPECT_EQ(shown, 2);
}

// close() asks OnCloseQuery, which refuses. The next pass checks the window is still up and the
// result was reset to mrNone. A click is then refused the same way, and once the flag flips a
// third attempt closes, so asked ends at 3.
TEST(FormModalRun, CloseQueryRefusalKeepsTheWindowAndClearsTheResult)
{
    OkCancelForm f;
    bool podeFechar = false;
    int asked = 0;
    f.OnCloseQuery = [&](bool& canClose) {
        ++asked;
        canClose = podeFechar;
    };
    int resultAfterRefusal = -1;
    Soon([&] {
        f.close();   // the title-bar button
        Soon([&] {
            // Read one pass after the refused close, so the form has finished handling it.
            resultAfterRefusal = f.ModalResult();
            EXPECT_TRUE(f.isVisible());
            f.btnConfirma->click();
            Soon([&] {
                podeFechar = true;
                f.btnConfirma->click();
            });
        });
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(resultAfterRefusal, mrNone);
    EXPECT_EQ(asked, 3);
}

// Setting caNone in OnClose on the first call cancels that close even though Cancel had set
// mrCancel. The second click leaves the action alone and ends the run with mrCancel.
TEST(FormModalRun, OnCloseNoneKeepsItOpen)
{
    OkCancelForm f;
    int closes = 0;
    f.OnClose = [&](TCloseAction& action) {
        if (++closes == 1)
            action = caNone;
    };
    Soon([&] {
        f.btnCancela->click();
        Soon([&] { f.btnCancela->click(); });
    });
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(closes, 2);
}

// This handler is connected after the form's own connection from SetButtonModalResult, so Qt calls
// it second. Clearing the result to mrNone here still keeps the form open, so the test expects the
// close to be decided only after every click handler has run.
TEST(FormModalRun, ClickHandlerRunsBeforeTheCloseAndMayTakeTheResultBack)
{
    OkCancelForm f;
    int clicks = 0;
    QObject::connect(f.btnConfirma, &QPushButton::clicked, &f, [&] {
        if (++clicks == 1)
            f.SetModalResult(mrNone);   // refused: invalid input
    });
    Soon([&] {
        f.btnConfirma->click();
        Soon([&] { f.btnConfirma->click(); });
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
}

// Four cases, each with a fresh form in its own scope: Esc presses Cancel, Return in an edit
// presses the default button, Return on a focused button presses that button, and Esc with no
// cancel button leaves the form open.
TEST(FormKeys, EscapeClicksCancelAndEnterTheDefaultButton)
{
    {
        OkCancelForm f;
        Soon([&] { QTest::keyClick(f.edt, Qt::Key_Escape); });
        EXPECT_EQ(f.ShowModal(), mrCancel);
    }
    {
        OkCancelForm f;
        f.SetDefaultButton(f.btnConfirma);
        f.SetActiveControl(f.edt);
        Soon([&] { QTest::keyClick(f.edt, Qt::Key_Return); });
        EXPECT_EQ(f.ShowModal(), mrOk);
    }
    {
        // Enter on a focused button presses that button, not the default one.
        OkCancelForm f;
        f.SetDefaultButton(f.btnConfirma);
        // autoDefault is turned off so focusing Cancel cannot make it the default. Return must
        // still press it simply because it has the focus.
        f.btnCancela->setAutoDefault(false);
        f.SetActiveControl(f.btnCancela);
        Soon([&] { QTest::keyClick(f.btnCancela, Qt::Key_Return); });
        EXPECT_EQ(f.ShowModal(), mrCancel);
    }
    {
        // Without a Cancel button Esc does nothing.
        TForm f;
        auto* ok = new QPushButton(QStringLiteral("OK"), &f);
        f.SetButtonModalResult(ok, mrOk);
        bool stillOpen = false;
        Soon([&] {
            // The key goes to the form itself, which has no edit to hold focus. stillOpen is read
            // one pass later, and the OK click then ends the run.
            QTest::keyClick(&f, Qt::Key_Escape);
            Soon([&] {
                stillOpen = f.isVisible();
                ok->click();
            });
        });
        EXPECT_EQ(f.ShowModal(), mrOk);
        EXPECT_TRUE(stillOpen);
    }
}

TEST(FormPlacement, ScreenCenter)
{
    TForm f;
    f.resize(300, 200);
    f.SetPosition(poScreenCenter);
    f.Show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two pixels of slack each way allow for rounding when odd sizes are halved.
    EXPECT_NEAR(f.geometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(f.geometry().center().y(), screen.center().y(), 2);
}

TEST(FormModeless, CloseActions)
{
    // The form is created with new and tracked by a QPointer, because caFree deletes it. The three
    // close actions are walked in turn: caNone makes Close return false and keeps the form
    // visible, caHide hides it, and caFree deletes it.
    auto* f = new TForm;
    QPointer<TForm> alive(f);
    TCloseAction next = caNone;
    f->OnClose = [&](TCloseAction& action) { action = next; };
    f->Show();
    EXPECT_FALSE(f->Close());
    EXPECT_TRUE(f->isVisible());
    next = caHide;
    EXPECT_TRUE(f->Close());
    EXPECT_FALSE(f->isVisible());
    f->Show();
    next = caFree;
    EXPECT_TRUE(f->Close());
    // No event loop runs in this test, so the deferred deletion is flushed by hand. Without this
    // flush the QPointer would still point at a live form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(FormEvents, DestroyFiresOnce)
{
    int destroyed = 0;
    {
        TForm f;
        f.OnDestroy = [&] { ++destroyed; };
        // DoDestroy is called by hand and the form then leaves scope. A count of 1 shows the
        // destructor does not fire OnDestroy a second time.
        f.DoDestroy();
    }
    EXPECT_EQ(destroyed, 1);
}

// ---- activation ------------------------------------------------------------------

TEST(ActivationRule, OnlyFirstShowingAndReturnFromOutsideCount)
{
    using K = TActivationKind;
    // The first Activated after construction reports FirstShowing. After that, a rule not made for
    // a main window reports only a return from another program that the user left from this same
    // window.
    TActivationRule r;
    EXPECT_EQ(r.Activated(), K::FirstShowing);
    r.FocusMoved(true);
    EXPECT_EQ(r.Activated(), K::None);       // a plain re-activation inside the program

    r.FocusMoved(false);                     // a modal child or message box takes the focus
    EXPECT_EQ(r.Activated(), K::None);       // and the window gets it back

    r.FocusMoved(true);
    r.ApplicationActive(false);              // the user leaves for another program from here
    r.ApplicationActive(true);
    r.FocusMoved(true);
    EXPECT_EQ(r.Activated(), K::ReturnFromOtherApplication);

    r.ApplicationActive(false);              // leaves from here, but comes back to a child window
    r.FocusMoved(false);
    r.ApplicationActive(true);
    EXPECT_EQ(r.Activated(), K::None);       // the return from that child is not an activation

    r.FocusMoved(false);                     // the child is up and the user leaves from it
    r.ApplicationActive(false);
    r.ApplicationActive(true);
    EXPECT_EQ(r.Activated(), K::None);

    // Hidden re-arms the first showing. FirstShowingPending reports it until the next Activated
    // consumes it.
    r.Hidden();
    EXPECT_TRUE(r.FirstShowingPending());
    EXPECT_EQ(r.Activated(), K::FirstShowing);  // a new showing
    EXPECT_FALSE(r.FirstShowingPending());
}

TEST(ActivationRule, MainWindowAlsoCountsReturnsFromItsOwnWindowsButNotRepeats)
{
    using K = TActivationKind;
    // Built with true, the rule also reports ReturnFromOwnWindow when focus comes back from
    // another of the program's windows. A FocusMoved(true) right after the first showing still
    // reports nothing.
    TActivationRule r(true);
    EXPECT_EQ(r.Activated(), K::FirstShowing);
    r.FocusMoved(true);
    EXPECT_EQ(r.Activated(), K::None);          // the platform confirms what already ran

    r.FocusMoved(false);                        // a modal window or box of the program
    r.FocusMoved(true);
    EXPECT_EQ(r.Activated(), K::ReturnFromOwnWindow);

    r.ApplicationActive(false);                 // another program, from here
    r.ApplicationActive(true);
    EXPECT_EQ(r.Activated(), K::ReturnFromOtherApplication);

    r.FocusMoved(false);                        // from a child to another program and back to the child
    r.ApplicationActive(false);
    r.ApplicationActive(true);
    r.FocusMoved(false);
    EXPECT_EQ(r.Activated(), K::ReturnFromOwnWindow);  // then the child closes
}

// The same rule through a real TForm. Closing a modal child and reactivating the parent leaves the
// count at 1, while leaving for another program and coming back raises it to 2.
TEST(FormActivation, ReturnFromOwnModalWindowDoesNotActivate)
{
    TForm main;
    main.resize(200, 100);
    int activations = 0;
    main.OnActivate = [&] { ++activations; };
    main.Show();
    QApplication::processEvents();
    EXPECT_EQ(activations, 1);

    {
        OkCancelForm child(&main);
        Soon([&] { child.btnConfirma->click(); });
        EXPECT_EQ(child.ShowModal(), mrOk);
    }
    main.activateWindow();   // what the window manager does when the child goes
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_EQ(activations, 1);

    // The user switches to another program and back.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // The application-state signals and window events are sent by hand in the order a desktop
    // delivers them: application inactive, window deactivate, application active, window activate.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&main, &deactivate);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&main, &activate);
    EXPECT_EQ(activations, 2);
}

TEST(MainForm, CloseQueryAndFirstActivation)
{
    TMainForm w;
    int activations = 0;
    bool allow = false;
    w.OnActivate = [&] { ++activations; };
    w.OnCloseQuery = [&](bool& canClose) { canClose = allow; };
    w.Show();
    QApplication::processEvents();
    EXPECT_EQ(activations, 1);
    // Close on TMainForm also asks OnCloseQuery: a refusal returns false and the window stays
    // visible.
    EXPECT_FALSE(w.Close());
    EXPECT_TRUE(w.isVisible());
    allow = true;
    EXPECT_TRUE(w.Close());
    EXPECT_FALSE(w.isVisible());
}

TEST(MainForm, EnterPressesTheFocusedButtonOfAPage)
{
    // Both Return and keypad Enter press the focused push button on a plain page widget in the
    // main window. Return in an edit, or Return while the button is disabled, presses nothing.
    TMainForm w;
    auto* pagina = new QWidget(&w);
    w.setCentralWidget(pagina);
    auto* botao = new QPushButton(QStringLiteral("Incluir"), pagina);
    auto* edit = new QLineEdit(pagina);
    edit->move(0, 40);
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    botao->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(cliques, 2);
    // Enter in an edit presses nothing.
    edit->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(cliques, 2);
    botao->setEnabled(false);
    botao->setFocus();
    // setFocus has no effect on a disabled button, so the key is sent to the window itself.
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(cliques, 2);
}

TEST(MainForm, ReturnFromItsOwnModalWindowIsAnActivation)
{
    // Unlike a plain TForm, the main window counts the close of its own modal child as an
    // activation. ActivationKind reads None again once OnActivate has returned.
    TMainForm main;
    main.resize(300, 200);
    std::vector<TActivationKind> kinds;
    main.OnActivate = [&] { kinds.push_back(main.ActivationKind()); };
    main.Show();
    QApplication::processEvents();
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], TActivationKind::FirstShowing);

    {
        OkCancelForm child(&main);
        Soon([&] { QTest::mouseClick(child.btnConfirma, Qt::LeftButton); });
        EXPECT_EQ(child.ShowModal(), mrOk);
    }
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main);
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[1], TActivationKind::ReturnFromOwnWindow);
    EXPECT_EQ(main.ActivationKind(), TActivationKind::None);
}

// Swallows the platform's activation, as a desktop without a window manager does.
class NoActivation : public QObject {
public:
    // Returning true drops every WindowActivate before the form sees it; all other events pass
    // through.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::WindowActivate; }
};

TEST(MainForm, FirstShowingActivatesWhenThePlatformGivesNoFocus)
{
    // The first showing must raise OnActivate once even when no WindowActivate arrives. The real
    // activation that comes later must not be counted again.
    TMainForm main;
    NoActivation filter;
    main.installEventFilter(&filter);
    std::vector<TActivationKind> kinds;
    main.OnActivate = [&] { kinds.push_back(main.ActivationKind()); };
    main.show();
    QApplication::processEvents();
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], TActivationKind::FirstShowing);
    // The focus that comes later is the same activation.
    main.removeEventFilter(&filter);
    main.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(kinds.size(), 1u);
}

TEST(PostKeyTest, PostedKeysArriveThroughTheEventQueue)
{
    QLineEdit edit;
    edit.show();
    // PostKey queues the key instead of delivering it, so the edit stays empty until processEvents
    // runs the queue.
    PostKey(&edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit.text(), QString());
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

} // namespace
