/*
 * Turns border icon sets into dialog window flags, and widens a window so its bold caption fits.
 */
#include "platform/ui/BorderIcons.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

Qt::WindowFlags FlagsBordaDialogo(TBorderIcons icones)
{
    // Without CustomizeWindowHint Qt adds the buttons of its own choosing.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icones.testFlag(biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icones.testFlag(biMinimize))
        flags |= Qt::WindowMinimizeButtonHint;
    if (icones.testFlag(biMaximize))
        flags |= Qt::WindowMaximizeButtonHint;
    if (icones.testFlag(biHelp))
        flags |= Qt::WindowContextHelpButtonHint;
    return flags;
}

int LarguraParaLegenda(const QWidget& janela, int largura)
{
    QFont titulo = janela.font();
    titulo.setBold(true);
    // A caption 200 pixels wide in bold asks for 200*6/5+120 = 360, so a window laid out 300 wide
    // gets 360 and one 400 wide keeps 400.
    return std::max(largura, QFontMetrics(titulo).horizontalAdvance(janela.windowTitle()) * 6 / 5 + 120);
}
