#pragma once
// Windows with the old framework's life cycle: create, show, activate, close query,
// close and destroy events, a modal run that ends when ModalResult is set, Cancel
// and Default buttons, and placement on show.
//
// Activation, for these windows, is their first becoming active after each showing
// and their becoming active again when the user comes back from another
// application. Coming back from the program's own modal windows and message boxes
// is not an activation (Qt reports those too).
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

// Decides which window activations count. Fed by the platform's notifications.
class TActivationRule {
public:
    // The window became the platform's focus window (ours) or another of the
    // program's windows did (not ours).
    void FocusMoved(bool ours);
    // The whole application lost (false) or regained (true) the user.
    void ApplicationActive(bool active);
    // The window was hidden: its next showing counts afresh.
    void Hidden();
    // The window became active; true when that is an activation.
    bool Activated();

private:
    bool activatedOnce_ = false;
    bool lastFocusOurs_ = false;
    bool leftFromHere_ = false;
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

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TPosition position_ = poDesigned;
    TActivationRule activation_;
};

// Queues a key press and release for the widget, as if typed (text: the character
// the key produces, when any).
void PostKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());
