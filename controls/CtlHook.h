#pragma once
// Hooks on a control's events. Each hook sees the control's events before the
// control does (and may keep them from it), and optionally after it. Every
// control keeps one chain of its hooks, installed as an event filter with the
// first hook and removed with the last.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class TCtlWindowHook : public QObject {
    Q_OBJECT
public:
    explicit TCtlWindowHook(QObject* owner = nullptr);
    ~TCtlWindowHook() override;

    QWidget* WinControl() const { return control_; }
    // Moves the hook to another control (nullptr: none), keeping it active or not.
    void SetWinControl(QWidget* control);
    bool Active() const { return active_; }
    void SetActive(bool value);

    void HookControl();
    void UnhookControl();

    // Before the control: set Handled to keep the event from the control (and
    // from the hooks after this one).
    std::function<void(QObject* Sender, QEvent* Msg, bool& Handled)> OnBeforeMessage;
    // After the control has handled the event.
    std::function<void(QObject* Sender, QEvent* Msg)> OnAfterMessage;

private:
    QPointer<QWidget> control_;
    bool active_ = false;
};
