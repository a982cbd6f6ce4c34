/*
 * Builds the application font at a fixed pixel height and installs it as the application's font.
 */
#include "platform/ui/ProgramFont.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace {

constexpr double kPoints = 8.0;
constexpr double kDesignDpi = 96.0;

} // namespace

QFont ProgramFont()
{
    QFont font;
    // Liberation Sans has the metrics of the font the layouts were drawn with.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // With no screen or a zero reading, 96 is assumed, which gives 8 points.
    double dpi = kDesignDpi;
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->logicalDotsPerInchY() > 0)
        dpi = screen->logicalDotsPerInchY();
    // Points grow with dpi, so dividing by it keeps the pixels fixed. At 120 dpi this gives
    // 8*96/120 = 6.4 points, which is 6.4*120/72 ≈ 10.7 pixels, the same as 8 points at 96.
    font.setPointSizeF(kPoints * kDesignDpi / dpi);
    return font;
}

void UseProgramFont()
{
    // A console-only application has no GUI font, and the call then does nothing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setFont(ProgramFont());
}
