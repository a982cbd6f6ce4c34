#include "grid/GridTypeAhead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TGridTypeAhead::TGridTypeAhead(QWidget* owner) : QObject(owner), owner_(owner) {}

TGridTypeAhead::~TGridTypeAhead()
{
    if (installed_)
        qApp->removeEventFilter(this);
}

void TGridTypeAhead::Begin()
{
    ++depth_;
    if (!installed_) {
        qApp->installEventFilter(this);
        installed_ = true;
    }
}

void TGridTypeAhead::End()
{
    if (depth_ == 0 || --depth_ > 0 || givingBack_)
        return;
    // Keys typed while these are given back are kept behind them.
    givingBack_ = true;
    GiveBack(false);
    givingBack_ = false;
    if (depth_ == 0 && installed_) {
        qApp->removeEventFilter(this);
        installed_ = false;
    }
}

QWidget* TGridTypeAhead::BoxUp() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == owner_->window() || !modal->isActiveWindow())
        return nullptr;
    return modal;
}

QWidget* TGridTypeAhead::Target() const
{
    if (QWidget* box = BoxUp())
        return box->focusWidget() ? box->focusWidget() : box;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* f = QApplication::focusWidget())
        return f;
    QWidget* w = owner_->window();
    return w->focusWidget() ? w->focusWidget() : owner_;
}

void TGridTypeAhead::GiveBack(bool toBoxOnly)
{
    // One at a time, each to the focus of its moment: a key may move the
    // focus, or raise a box that takes the next ones. Once the box has gone,
    // the rest wait for the edit to end.
    while (!kept_.empty() && (!toBoxOnly || BoxUp())) {
        const TKey k = kept_.front();
        kept_.pop_front();
        QWidget* target = Target();
        if (!target)
            continue;
        QKeyEvent e(static_cast<QEvent::Type>(k.type), k.key, k.mods, k.text, k.autoRepeat, k.count);
        QCoreApplication::sendEvent(target, &e);
    }
}

void TGridTypeAhead::Keep(const QKeyEvent& k)
{
    kept_.push_back({static_cast<int>(k.type()), k.key(), k.modifiers(), k.text(), k.isAutoRepeat(),
                     static_cast<ushort>(k.count())});
}

void TGridTypeAhead::Redirect(const QKeyEvent& k)
{
    Keep(k);
    if (!Keeping() || BoxUp())
        GiveBack(Keeping());
}

bool TGridTypeAhead::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // A kept key is no short-cut of the window behind.
        if (!BoxUp() && watched->isWidgetType()) {
            e->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Only the user's keys: the program's own go where they are sent.
        if (!e->spontaneous() || !watched->isWidgetType())
            break;
        Keep(*static_cast<QKeyEvent*>(e));
        if (BoxUp())
            GiveBack(true);
        return true;
    }
    case QEvent::FocusIn:
        // The box is up: it takes what was typed while it came.
        if (!kept_.empty() && BoxUp() && watched == QApplication::focusWidget())
            GiveBack(true);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
