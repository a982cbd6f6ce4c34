#pragma once
// Storage of a form's placement (window state, position and size) in an INI
// file or in the user's settings, one section per form. Positions are stored
// twice, under their plain key and under the key followed by the screen
// resolution, and read back from the resolution key first.
#include <QString>
#include <functional>

class QWidget;
class TIniFile;

// Where the placement values go.
struct TPlacementStore {
    std::function<QString(const QString& section, const QString& key, const QString& def)> Read;
    std::function<void(const QString& section, const QString& key, const QString& value)> Write;
};
TPlacementStore IniPlacementStore(TIniFile& ini);
// The user's settings, under "Software" / key.
TPlacementStore RegistryPlacementStore(const QString& key);

// The form's name, or "<owner>.<form>" for a form inside another.
QString GetDefaultSection(const QWidget* form);
// The executable's path with the extension ".INI".
QString GetDefaultIniName();
// "(<width>x<height>)" of the primary screen.
QString ScreenResolutionSuffix();
int ScreenPixelsPerInch();

// Writes "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos" and "NormPos".
void WriteFormPlacement(QWidget* form, const TPlacementStore& store, const QString& section);
// Applies what was stored; the stored size only when it was stored at the
// screen's pixels per inch. A minimised window comes back normal. False when
// the section holds no usable position.
bool ReadFormPlacement(QWidget* form, const TPlacementStore& store, const QString& section);
