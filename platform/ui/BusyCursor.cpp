#include "platform/ui/BusyCursor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QVariant>

namespace {

// Kept on the application object, so there is no process-wide variable.
const char* const kBusyProperty = "kvd.busyCursor";
const char* const kFrozenProperty = "kvd.frozenWindow";

QPointer<QWidget> Frozen()
{
    if (!qApp)
        return {};
    return qApp->property(kFrozenProperty).value<QPointer<QWidget>>();
}

void SetFrozen(QWidget* w)
{
    if (qApp)
        qApp->setProperty(kFrozenProperty, QVariant::fromValue(QPointer<QWidget>(w)));
}

} // namespace

bool IsBusyCursor()
{
    return qApp && qApp->property(kBusyProperty).toBool();
}

void SetBusyCursor(bool busy)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || IsBusyCursor() == busy)
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    qApp->setProperty(kBusyProperty, busy);
}

QWidget* FrozenWindow()
{
    return Frozen().data();
}

void FreezeActiveWindow(bool freeze)
{
    if (QWidget* old = Frozen().data()) {
        SetFrozen(nullptr);
        old->setUpdatesEnabled(true);
        // Drawing asked for while frozen (a page shown, the area a closed dialog
        // uncovered) was put aside by Qt and no later update() brings it back:
        // paint the whole window now.
        old->repaint();
    }
    if (!freeze || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (QWidget* w = QApplication::activeWindow()) {
        w->setUpdatesEnabled(false);
        SetFrozen(w);
    }
}

BusyCursorGuard::BusyCursorGuard() : wasBusy_(IsBusyCursor())
{
    SetBusyCursor(true);
}

BusyCursorGuard::~BusyCursorGuard()
{
    SetBusyCursor(wasBusy_);
}

FreezeUpdates::FreezeUpdates(QWidget* widget) : widget_(widget)
{
    if (widget_) {
        wasEnabled_ = widget_->updatesEnabled();
        widget_->setUpdatesEnabled(false);
    }
}

FreezeUpdates::~FreezeUpdates()
{
    if (widget_ && wasEnabled_)
        widget_->setUpdatesEnabled(true);
}
