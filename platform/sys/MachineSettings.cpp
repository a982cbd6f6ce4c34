#include "platform/sys/MachineSettings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

bool ReadMachineSetting(const QString& organization, const QString& application, const QString& key,
                        QString& value)
{
    const QSettings settings(QSettings::IniFormat, QSettings::SystemScope, organization, application);
    if (settings.status() != QSettings::NoError || !settings.contains(key))
        return false;
    const QVariant v = settings.value(key);
    // An unquoted value with commas is read back as a list; the text is the joined list.
    value = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    return true;
}
