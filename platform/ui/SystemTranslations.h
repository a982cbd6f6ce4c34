#pragma once
// The texts of Qt's own windows (file and folder dialogs, standard buttons, edit
// menus) in Brazilian Portuguese, like the rest of the program.
class QTranslator;

// Installs Qt's Portuguese (Brazil) translations on the application; returns the
// installed translator (owned by the application object), or nullptr when they are
// not installed on this machine (the dialogs then stay in English).
QTranslator* LoadSystemTranslations();
