#pragma once
// Windows with the old framework's life cycle: create, show, activate, close query,
// close and destroy events, a modal run that ends when ModalResult is set, Cancel
// and Default buttons, and placement on show.
//
// Activation of a dialog-style window is its first becoming active after each
// showing and its becoming active again when the user comes back from another
// application; coming back from the program's own modal windows and message boxes
// is not one (Qt reports those too). The main window counts those returns as well,
// and its first showing activates it even when no window manager gives it the
// focus.
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWindow;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter
};

enum class TActivationKind {
    None,                       // not an activation
    FirstShowing,
    ReturnFromOwnWindow,        // one of the program's modal windows or boxes went away
    ReturnFromOtherApplication,
};

// Decides which window activations count. Fed by the platform's notifications.
class TActivationRule {
public:
    // ownReturnsCount: a return from the program's own windows is an activation too.
    explicit TActivationRule(bool ownReturnsCount = false) : ownReturnsCount_(ownReturnsCount) {}
    // The window became the platform's focus window (ours) or another of the
    // program's windows did (not ours).
    void FocusMoved(bool ours);
    // The whole application lost (false) or regained (true) the user.
    void ApplicationActive(bool active);
    // The window was hidden: its next showing counts afresh.
    void Hidden();
    // The window became active; what kind of activation that is.
    TActivationKind Activated();
    // Shown, but not activated since.
    bool FirstShowingPending() const { return !activatedOnce_; }

private:
    bool ownReturnsCount_;
    bool activatedOnce_ = false;
    bool lastFocusOurs_ = false;
    bool leftFromHere_ = false;
    bool active_ = false;
};

// The events every window has, with the run-once rule of its create and
// destroy events.
class TFormEvents {
public:
    virtual ~TFormEvents() = default;

    std::function<void()> OnCreate;
    std::function<void()> OnShow;
    std::function<void()> OnActivate;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(TCloseAction& action)> OnClose;
    std::function<void()> OnDestroy;

    // A derived window calls DoCreate at the end of its constructor (once its
    // controls exist) and DoDestroy at the start of its destructor. Each runs its
    // event once; a missed DoCreate runs before the first showing.
    void DoCreate();
    void DoDestroy();

private:
    bool created_ = false;
    bool destroyed_ = false;
};

// A dialog-style window, shown modally (ShowModal) or not (Show).
class TForm : public QDialog, public TFormEvents {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);
    // Fires OnDestroy when the derived window has not done so.
    ~TForm() override;

    // Shows the window modally and runs until ModalResult becomes non-zero and the
    // close is allowed; returns the ModalResult.
    int ShowModal();
    void Show();
    // Asks OnCloseQuery, then OnClose; true when the window closed. Inside a modal
    // run it sets ModalResult to mrCancel, and the run closes the window.
    bool Close();

    int ModalResult() const { return modalResult_; }
    // Inside a modal run, a non-zero value ends the run once the current event has
    // been handled (and the close is allowed).
    void SetModalResult(int result);
    bool InModalRun() const { return inModalRun_; }

    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QWidget* ActiveControl() const { return activeControl_; }
    void SetActiveControl(QWidget* w);

    // Esc clicks the Cancel button, which also sets ModalResult to modalResult
    // (mrNone: leaves it alone); Enter, outside a focused push button, clicks the
    // Default button.
    void SetCancelButton(QAbstractButton* button, int modalResult = mrCancel);
    QAbstractButton* CancelButton() const { return cancelButton_; }
    void SetDefaultButton(QAbstractButton* button);
    QAbstractButton* DefaultButton() const { return defaultButton_; }
    // Clicking the button sets the window's ModalResult to result. Call it before
    // connecting the button's own click handler, so that the handler runs after it
    // and may still take the result back (SetModalResult(mrNone)).
    void SetButtonModalResult(QAbstractButton* button, int result);

    // QDialog's own ending routes through ModalResult.
    void done(int r) override;
    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool CloseAllowed(TCloseAction defaultAction, TCloseAction& action);
    bool TryEndModal();

    int modalResult_ = 0;
    bool inModalRun_ = false;
    TPosition position_ = poDesigned;
    QPointer<QWidget> activeControl_;
    QPointer<QAbstractButton> cancelButton_;
    QPointer<QAbstractButton> defaultButton_;
    TActivationRule activation_;
};

// The main window: the same events around a QMainWindow.
class TMainForm : public QMainWindow, public TFormEvents {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void Show();
    // Asks OnCloseQuery, then OnClose (caNone keeps it open); true when it closed.
    bool Close();

    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    void setVisible(bool visible) override;

    // The kind of the activation OnActivate is running for (None outside one).
    TActivationKind ActivationKind() const { return activationKind_; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Enter on a focused button presses it, as in the program's dialogs.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void RunActivation(TActivationKind kind);

    TPosition position_ = poDesigned;
    TActivationRule activation_{true};
    TActivationKind activationKind_ = TActivationKind::None;
};

// Gives the activation back to the window that was under a modal window or box
// that has just gone (when it is still shown and nothing modal is left above it).
void ReturnActivation(QWidget* window);

// Queues a key press and release for the widget, as if typed (text: the character
// the key produces, when any).
void PostKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());
