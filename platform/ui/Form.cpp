#include "platform/ui/Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QScopedValueRollback>
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

// ---- activation ----------------------------------------------------------------------

void TActivationRule::FocusMoved(bool ours)
{
    lastFocusOurs_ = ours;
    // The user came back to another of our windows (a modal child, say): the
    // return from outside was that window's, not this one's.
    if (!ours) {
        leftFromHere_ = false;
        active_ = false;
    }
}

void TActivationRule::ApplicationActive(bool active)
{
    if (active)
        return;
    if (lastFocusOurs_)
        leftFromHere_ = true;
    active_ = false;
}

void TActivationRule::Hidden()
{
    activatedOnce_ = false;
    leftFromHere_ = false;
    active_ = false;
}

TActivationKind TActivationRule::Activated()
{
    TActivationKind kind = TActivationKind::None;
    if (!activatedOnce_)
        kind = TActivationKind::FirstShowing;
    else if (leftFromHere_)
        kind = TActivationKind::ReturnFromOtherApplication;
    else if (ownReturnsCount_ && !active_)
        kind = TActivationKind::ReturnFromOwnWindow;
    activatedOnce_ = true;
    leftFromHere_ = false;
    active_ = true;
    return kind;
}

namespace {

template <class W>
void WatchActivation(W* window, TActivationRule& rule)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, window, [window, &rule](QWindow* w) {
        if (w)
            rule.FocusMoved(w == window->windowHandle());
    });
    QObject::connect(app, &QGuiApplication::applicationStateChanged, window, [&rule](Qt::ApplicationState s) {
        rule.ApplicationActive(s == Qt::ApplicationActive);
    });
}

void ApplyPosition(QWidget* w, TPosition position)
{
    QRect area;
    switch (position) {
    case poScreenCenter:
    case poDesktopCenter:
        break;
    case poMainFormCenter:
    case poOwnerFormCenter:
        if (QWidget* owner = w->parentWidget())
            area = owner->window()->frameGeometry();
        break;
    default:
        return;
    }
    if (!w->testAttribute(Qt::WA_Resized))
        w->adjustSize();
    if (area.isEmpty()) {
        QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    const QSize size = w->size();
    w->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

// A window that gets the activation back (after a message box, the window
// manager returns it some time after the box is gone) gives the focus to the
// control it last had, or was last asked to take meanwhile. When that control
// was hidden or disabled in the meantime (a grid's cell editor closed by the
// answer), the platform would hand the focus to the first control of the
// window; it goes instead to the nearest container of that control that takes
// it, where the user was.
void LandFocus(QWidget* window)
{
    QWidget* last = window->focusWidget();
    if (!last || (last->isVisible() && last->isEnabled()))
        return;
    for (QWidget* w = last->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

// OnCloseQuery, then OnClose with the default action; true when the window may close.
bool AskClose(const std::function<void(bool&)>& onCloseQuery, const std::function<void(TCloseAction&)>& onClose,
              TCloseAction& action)
{
    bool canClose = true;
    if (onCloseQuery)
        onCloseQuery(canClose);
    if (!canClose) {
        action = caNone;
        return false;
    }
    if (onClose)
        onClose(action);
    return action != caNone && action != caMinimize;
}

} // namespace

// ---- TFormEvents -----------------------------------------------------------------------

void TFormEvents::DoCreate()
{
    if (created_)
        return;
    created_ = true;
    if (OnCreate)
        OnCreate();
}

void TFormEvents::DoDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (OnDestroy)
        OnDestroy();
}

// ---- TForm -----------------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QDialog(parent)
{
    WatchActivation(this, activation_);
}

TForm::~TForm()
{
    DoDestroy();
}

int TForm::ShowModal()
{
    if (isVisible() || inModalRun_)
        throw Exception(QStringLiteral("Cannot make a visible window modal"));
    DoCreate();
    modalResult_ = mrNone;
    const Qt::WindowModality oldModality = windowModality();
    setWindowModality(Qt::ApplicationModal);
    inModalRun_ = true;
    QPointer<TForm> self(this);
    // The window under it gets the activation back, as it did on the old
    // desktop, whatever the window manager (or none) does with the focus.
    QPointer<QWidget> under = QApplication::activeWindow();
    if (!under && parentWidget())
        under = parentWidget()->window();
    // Also when a handler's exception leaves the run.
    struct Restore {
        QPointer<TForm>& form;
        Qt::WindowModality modality;
        QPointer<QWidget>& under;
        ~Restore()
        {
            if (form) {
                form->inModalRun_ = false;
                if (form->isVisible())
                    form->QDialog::setVisible(false);
                form->setWindowModality(modality);
            }
            ReturnActivation(under);
        }
    } restore{self, oldModality, under};

    show();
    QEventLoop loop;
    for (;;) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (!self)
            return mrCancel;
        if (modalResult_ != mrNone) {
            if (TryEndModal())
                break;
        } else if (!isVisible()) {
            modalResult_ = mrCancel;
            break;
        }
    }
    return modalResult_;
}

bool TForm::TryEndModal()
{
    TCloseAction action = caHide;
    if (!AskClose(OnCloseQuery, OnClose, action)) {
        if (action == caMinimize)
            showMinimized();
        modalResult_ = mrNone;
        return false;
    }
    // Whoever ran the window frees it afterwards, so caFree ends the run like caHide.
    QDialog::setVisible(false);
    return true;
}

void TForm::Show()
{
    // A window already shown comes to the front; a new one is on top anyway.
    if (isVisible())
        raise();
    show();
    activateWindow();
}

bool TForm::Close()
{
    if (inModalRun_) {
        SetModalResult(mrCancel);
        return false;
    }
    return close();
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
}

void TForm::SetActiveControl(QWidget* w)
{
    activeControl_ = w;
    if (w && isVisible())
        w->setFocus(Qt::OtherFocusReason);
}

void TForm::SetCancelButton(QAbstractButton* button, int modalResult)
{
    cancelButton_ = button;
    if (button && modalResult != mrNone)
        SetButtonModalResult(button, modalResult);
}

void TForm::SetDefaultButton(QAbstractButton* button)
{
    if (auto* old = qobject_cast<QPushButton*>(defaultButton_.data()))
        old->setDefault(false);
    defaultButton_ = button;
    if (auto* pb = qobject_cast<QPushButton*>(button))
        pb->setDefault(true);
}

void TForm::SetButtonModalResult(QAbstractButton* button, int result)
{
    // Connected now, this runs ahead of handlers the window connects afterwards.
    connect(button, &QAbstractButton::clicked, this, [this, result] { SetModalResult(result); });
}

void TForm::done(int r)
{
    const int result = r == QDialog::Rejected ? mrCancel : r;
    if (inModalRun_) {
        SetModalResult(result);
        return;
    }
    modalResult_ = result;
    close();
}

void TForm::accept()
{
    done(mrOk);
}

void TForm::reject()
{
    done(mrCancel);
}

void TForm::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        DoCreate();
        ApplyPosition(this, position_);
    }
    QDialog::setVisible(visible);
}

bool TForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        LandFocus(this);
        const bool counts = activation_.Activated() != TActivationKind::None;
        const bool handled = QDialog::event(e);
        if (counts && OnActivate)
            OnActivate();
        return handled;
    }
    return QDialog::event(e);
}

void TForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (activeControl_)
        activeControl_->setFocus(Qt::OtherFocusReason);
    if (OnShow)
        OnShow();
}

void TForm::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    if (!e->spontaneous())
        activation_.Hidden();
}

void TForm::closeEvent(QCloseEvent* e)
{
    if (inModalRun_) {
        // The run asks OnCloseQuery and OnClose when it sees the result.
        e->ignore();
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = caHide;
    if (!AskClose(OnCloseQuery, OnClose, action)) {
        e->ignore();
        if (action == caMinimize)
            showMinimized();
        return;
    }
    e->accept();
    if (action == caFree)
        deleteLater();
}

void TForm::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Escape:
            if (cancelButton_ && cancelButton_->isEnabled() && cancelButton_->isVisible())
                cancelButton_->click();
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A focused button is the default one while it has the focus:
            // Enter presses it, as Space does.
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
                focused && focused->isEnabled() && focused->isVisible() && isAncestorOf(focused)) {
                focused->click();
                e->accept();
                return;
            }
            if (defaultButton_ && defaultButton_->isEnabled() && defaultButton_->isVisible()) {
                defaultButton_->click();
                e->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Not QDialog's: it would reject on Esc even without a Cancel button.
    QWidget::keyPressEvent(e);
}

// ---- TMainForm -------------------------------------------------------------------------

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    WatchActivation(this, activation_);
}

TMainForm::~TMainForm()
{
    DoDestroy();
}

void TMainForm::Show()
{
    // A window already shown comes to the front; a new one is on top anyway.
    if (isVisible())
        raise();
    show();
    activateWindow();
}

bool TMainForm::Close()
{
    return close();
}

void TMainForm::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        DoCreate();
        ApplyPosition(this, position_);
    }
    QMainWindow::setVisible(visible);
}

bool TMainForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        LandFocus(this);
        const TActivationKind kind = activation_.Activated();
        const bool handled = QMainWindow::event(e);
        RunActivation(kind);
        return handled;
    }
    return QMainWindow::event(e);
}

void TMainForm::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // The buttons of the pages are no dialog's default buttons, so Qt
        // leaves Enter to the window; a focused button is the one meant.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused && focused->isEnabled() && focused->isVisible() && isAncestorOf(focused)) {
            focused->click();
            e->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(e);
}

void TMainForm::RunActivation(TActivationKind kind)
{
    if (kind == TActivationKind::None || !OnActivate)
        return;
    const QScopedValueRollback restore(activationKind_, kind);
    OnActivate();
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (e->spontaneous())
        return;
    if (OnShow)
        OnShow();
    // Without a window manager, or with one that keeps the focus elsewhere, the
    // platform never activates the window: its first showing still is one.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && activation_.FirstShowingPending())
            RunActivation(activation_.Activated());
    });
}

void TMainForm::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    if (!e->spontaneous())
        activation_.Hidden();
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    TCloseAction action = caHide;
    if (!AskClose(OnCloseQuery, OnClose, action)) {
        e->ignore();
        if (action == caMinimize)
            showMinimized();
        return;
    }
    e->accept();
    if (action == caFree)
        deleteLater();
}

// ---- modal returns ---------------------------------------------------------------------

void ReturnActivation(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window)
        window->activateWindow();
}

// ---- keys --------------------------------------------------------------------------------

void PostKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (!target)
        return;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}
