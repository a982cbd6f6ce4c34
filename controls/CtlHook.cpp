#include "controls/CtlHook.h"

#include <algorithm>
#include <vector>

namespace {

const char* const kChainName = "CtlHookChain";

// The hooks of one control, in the order they were attached. It lives as a
// child of the control, so it goes with it.
class THookChain : public QObject {
public:
    explicit THookChain(QWidget* control) : QObject(control), control_(control)
    {
        setObjectName(QString::fromLatin1(kChainName));
        control->installEventFilter(this);
    }
    ~THookChain() override { Detach(); }

    // The control's own handling is restored at once; the chain itself goes as
    // soon as no event is passing through it.
    void Release()
    {
        Detach();
        if (depth_ > 0)
            deleteLater();
        else
            delete this;
    }

    static THookChain* Of(QWidget* control)
    {
        return control->findChild<THookChain*>(QString::fromLatin1(kChainName), Qt::FindDirectChildrenOnly);
    }

    void Add(TCtlWindowHook* hook)
    {
        if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end())
            hooks_.emplace_back(hook);
    }
    // True when the chain is empty afterwards.
    bool Remove(TCtlWindowHook* hook)
    {
        std::erase_if(hooks_, [hook](const QPointer<TCtlWindowHook>& h) { return !h || h == hook; });
        return hooks_.empty();
    }

private:
    void Detach()
    {
        setObjectName(QString());
        if (control_)
            control_->removeEventFilter(this);
        control_ = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_)
            return false;
        Busy busy(depth_);
        // A handler may attach or detach hooks: walk a copy.
        const std::vector<QPointer<TCtlWindowHook>> hooks = hooks_;
        bool wantsAfter = false;
        for (const QPointer<TCtlWindowHook>& hook : hooks) {
            if (!hook || !hook->Active())
                continue;
            if (hook->OnBeforeMessage) {
                bool handled = false;
                hook->OnBeforeMessage(hook, event, handled);
                if (handled)
                    return true;
            }
            wantsAfter = wantsAfter || static_cast<bool>(hook->OnAfterMessage);
        }
        if (!wantsAfter || !control_)
            return false;
        // Let the control handle it now, then tell the hooks that asked.
        QPointer<QWidget> control = control_;
        static_cast<QObject*>(control.data())->event(event);
        if (!control)
            return true;
        for (const QPointer<TCtlWindowHook>& hook : hooks)
            if (hook && hook->Active() && hook->OnAfterMessage)
                hook->OnAfterMessage(hook, event);
        return true;
    }

private:
    QPointer<QWidget> control_;
    struct Busy {
        explicit Busy(int& d) : depth(d) { ++depth; }
        ~Busy() { --depth; }
        int& depth;
    };

    std::vector<QPointer<TCtlWindowHook>> hooks_;
    int depth_ = 0;
};

} // namespace

TCtlWindowHook::TCtlWindowHook(QObject* owner) : QObject(owner) {}

TCtlWindowHook::~TCtlWindowHook()
{
    UnhookControl();
}

void TCtlWindowHook::SetWinControl(QWidget* control)
{
    if (control == control_)
        return;
    const bool wasActive = active_;
    UnhookControl();
    control_ = control;
    if (wasActive)
        HookControl();
}

void TCtlWindowHook::SetActive(bool value)
{
    if (value)
        HookControl();
    else
        UnhookControl();
}

void TCtlWindowHook::HookControl()
{
    active_ = true;
    if (!control_)
        return;
    THookChain* chain = THookChain::Of(control_);
    if (!chain)
        chain = new THookChain(control_);
    chain->Add(this);
}

void TCtlWindowHook::UnhookControl()
{
    active_ = false;
    if (!control_)
        return;
    if (THookChain* chain = THookChain::Of(control_))
        if (chain->Remove(this))
            chain->Release();
}
