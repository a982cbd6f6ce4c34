/*
 * Installs a single event filter on the application, found again by its object name, that shows
 * each widget's tooltip with a fixed hide delay in place of the platform's.
 */
#include "platform/ui/HintPause.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {

THintPause* Installed()
{
    return qApp ? qApp->findChild<THintPause*>(QStringLiteral("kvd.hintPause"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

bool THintPause::eventFilter(QObject* watched, QEvent* event)
{
    // A negative pause lets every event pass, so the platform's own tooltip shows.
    if (pause_ < 0 || event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->toolTip().isEmpty())
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), w->toolTip(), w, QRect(), pause_);
    // Consumed, so the default tooltip does not show as well.
    return true;
}

void SetHintHidePause(int ms)
{
    if (!qApp)
        return;
    THintPause* filter = Installed();
    // Created on the first call only; later calls just change the pause, and a negative value
    // leaves the filter installed but idle.
    if (!filter) {
        filter = new THintPause(qApp);
        filter->setObjectName(QStringLiteral("kvd.hintPause"));
        qApp->installEventFilter(filter);
    }
    filter->SetPause(ms);
}

int HintHidePause()
{
    const THintPause* filter = Installed();
    return filter ? filter->Pause() : -1;
}
