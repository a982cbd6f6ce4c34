#pragma once
// The hint the grid shows, once it shows (null when none shows within three
// seconds).
#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <QWidget>

inline QWidget* ShownHint()
{
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000))
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QLabel") && w->windowType() == Qt::ToolTip)
            return w;
    return nullptr;
}
