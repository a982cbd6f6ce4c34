#pragma once
// The buttons a window's title bar offers, as the old framework named them, and
// the Qt window flags that ask the window manager for exactly those: a dialog
// frame with its title, plus the close button and system menu, the help button
// and the minimise and maximise buttons only where they are asked for.
#include <QFlags>
#include <Qt>

enum TBorderIcon {
    biSystemMenu = 0x1,  // the window menu and the close button
    biMinimize = 0x2,
    biMaximize = 0x4,
    biHelp = 0x8,
};
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorderIcons)

// The window flags of a dialog-style window with these border icons. An empty
// set gives a title bar with no buttons at all.
Qt::WindowFlags FlagsBordaDialogo(TBorderIcons icones);

class QWidget;

// The width a window needs for its caption to be read whole on the title bar
// beside the icon and the buttons a window manager may draw there whatever the
// flags ask (some draw them all), in the larger bold face title bars commonly
// use; never less than the width the window is laid out for.
int LarguraParaLegenda(const QWidget& janela, int largura);
