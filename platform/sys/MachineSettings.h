#pragma once
// Machine-wide settings written by other programs' installers: the system-wide
// settings of an organisation and application, an INI file in the system
// configuration folders (/etc/xdg/<organisation>/<application>.ini by default;
// XDG_CONFIG_DIRS moves it).
#include <QString>

// The value, or nothing when the key (or the whole file) is missing.
bool ReadMachineSetting(const QString& organization, const QString& application, const QString& key,
                        QString& value);
