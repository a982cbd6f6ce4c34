#pragma once
// Machine-wide settings written by other programs' installers. The transmitter's
// installer records its executable as "PATH" in the system-wide settings of
// organisation "XOG", application "JQT" (an INI file in the system configuration
// folders, /etc/xdg/XOG/JQT.ini by default; XDG_CONFIG_DIRS moves it).
#include <QString>

// The value, or nothing when the key (or the whole file) is missing.
bool ReadMachineSetting(const QString& organization, const QString& application, const QString& key,
                        QString& value);

// The transmitter's full path as installed; empty when it is not recorded.
QString TransmitterPath();
