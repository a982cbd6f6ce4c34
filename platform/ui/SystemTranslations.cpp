/*
 * Loads Qt's own qtbase catalogue for Brazilian Portuguese from Qt's translations folder and
 * installs it on the running application.
 */
#include "platform/ui/SystemTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* LoadSystemTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Before the application object exists, nothing is loaded.
    if (!app)
        return nullptr;
    // The translator is parented to the application, which deletes it later. A failed load deletes
    // it at once and installs nothing.
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
