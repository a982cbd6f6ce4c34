/*
 * Saves and restores a widget's window placement through a TPlacementStore, a pair of read and
 * write callbacks that wrap either an INI file or a QSettings object. WriteFormPlacement turns the
 * window state into flag and show numbers and writes the restored rectangle as left, top, right
 * and bottom. ReadFormPlacement reads that rectangle back, parses it strictly and applies it. Both
 * sides use the same key names, so a section written by one can be read by the other.
 */
#include "controls/AppUtils.h"
#include "controls/ctlStrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/IniFile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// The values of the platform's window placement record.
constexpr int kRestoreToMaximized = 2;
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

using TPosition = std::array<int, 4>;

QString PositionText(const TPosition& p)
{
    return Format(QStringLiteral("%d,%d,%d,%d"), {p[0], p[1], p[2], p[3]});
}

// The first four comma-separated words must each parse as an integer after trimming, and a fifth
// word makes the whole text unusable. So " 10, 20 ,310,220" parses, while "10,20,310", "1,2,3,4,5"
// and an empty text do not.
std::optional<TPosition> ParsePosition(const QString& text)
{
    const ctlStrUtils::TCharSet comma{','};
    TPosition p{};
    for (int i = 0; i < 4; ++i) {
        if (!TryStrToInt(ctlStrUtils::Trim(ctlStrUtils::ExtractWord(i + 1, text, comma)), p[static_cast<size_t>(i)]))
            return std::nullopt;
    }
    if (!ctlStrUtils::ExtractWord(5, text, comma).isEmpty())
        return std::nullopt;
    return p;
}

void WritePosition(const TPlacementStore& store, const QString& section, const QString& key, const TPosition& p)
{
    const QString text = PositionText(p);
    store.Write(section, key, text);
    store.Write(section, key + ScreenResolutionSuffix(), text);
}

std::optional<TPosition> ReadPosition(const TPlacementStore& store, const QString& section, const QString& key)
{
    QString text = store.Read(section, key + ScreenResolutionSuffix(), QString());
    if (text.isEmpty())
        text = store.Read(section, key, QString());
    return ParsePosition(text);
}

int ReadInt(const TPlacementStore& store, const QString& section, const QString& key, int def)
{
    return StrToIntDef(store.Read(section, key, QString()), def);
}

} // namespace

// The callbacks hold a reference to ini, so the file object must outlive every copy of the
// returned store.
TPlacementStore IniPlacementStore(TIniFile& ini)
{
    TPlacementStore store;
    store.Read = [&ini](const QString& s, const QString& k, const QString& d) { return ini.ReadString(s, k, d); };
    store.Write = [&ini](const QString& s, const QString& k, const QString& v) { ini.WriteString(s, k, v); };
    return store;
}

TPlacementStore RegistryPlacementStore(const QString& key)
{
    // Both callbacks share this settings object, so it lives as long as any copy of the store.
    // Each value sits under "section/key", and every write is synced at once.
    auto settings = std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Software"), key);
    TPlacementStore store;
    store.Read = [settings](const QString& s, const QString& k, const QString& d) {
        return settings->value(s + u'/' + k, d).toString();
    };
    store.Write = [settings](const QString& s, const QString& k, const QString& v) {
        settings->setValue(s + u'/' + k, v);
        settings->sync();
    };
    return store;
}

QString GetDefaultSection(const QWidget* form)
{
    if (!form)
        return QString();
    // The owner is the top-level window of the parent. A form "Edit" whose parent window is named
    // "Main" gives "Main.Edit"; a form without a parent, or one whose owner is unnamed, gives its
    // own name.
    const QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (owner && owner != form && !owner->objectName().isEmpty())
        return Format(QStringLiteral("%s.%s"), {owner->objectName(), form->objectName()});
    return form->objectName();
}

QString GetDefaultIniName()
{
    const QString exe = QCoreApplication::applicationFilePath();
    const int dot = static_cast<int>(exe.lastIndexOf(u'.'));
    const int slash = static_cast<int>(exe.lastIndexOf(u'/'));
    // The extension is cut only when the last dot comes after the last slash. "/opt/app.bin" gives
    // "/opt/app.INI", while "/opt/my.dir/app" keeps its whole path and becomes
    // "/opt/my.dir/app.INI".
    return (dot > slash ? exe.left(dot) : exe) + QStringLiteral(".INI");
}

QString ScreenResolutionSuffix()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the default QSize is (-1, -1), which gives "(-1x-1)".
    const QSize size = screen ? screen->size() : QSize();
    return Format(QStringLiteral("(%dx%d)"), {size.width(), size.height()});
}

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

void WriteFormPlacement(QWidget* form, const TPlacementStore& store, const QString& section)
{
    if (!form)
        return;
    const Qt::WindowStates state = form->windowState();
    const bool minimized = state.testFlag(Qt::WindowMinimized);
    const bool maximized = state.testFlag(Qt::WindowMaximized);
    // A window that is both minimised and maximised is flagged to come back maximised; ShowCmd
    // still records it as minimised.
    const int flags = minimized && maximized ? kRestoreToMaximized : 0;
    const int showCmd = minimized ? kShowMinimized : maximized ? kShowMaximized : kShowNormal;
    // For a minimised or maximised window, the geometry it returns to on restore is stored. When
    // Qt reports no valid normal geometry, the current geometry is used instead.
    QRect normal = (minimized || maximized) ? form->normalGeometry() : form->geometry();
    if (!normal.isValid())
        normal = form->geometry();

    store.Write(section, QStringLiteral("Flags"), IntToStr(flags));
    store.Write(section, QStringLiteral("ShowCmd"), IntToStr(showCmd));
    store.Write(section, QStringLiteral("PixelsPerInch"), IntToStr(ScreenPixelsPerInch()));
    // The platform keeps no minimised or maximised position of its own.
    WritePosition(store, section, QStringLiteral("MinMaxPos"), {-1, -1, -1, -1});
    // Right and bottom are exclusive, so a rectangle at (10, 20) of 300 by 200 is stored as
    // "10,20,310,220".
    WritePosition(store, section, QStringLiteral("NormPos"),
                  {normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()});
}

bool ReadFormPlacement(QWidget* form, const TPlacementStore& store, const QString& section)
{
    if (!form)
        return false;
    const std::optional<TPosition> norm = ReadPosition(store, section, QStringLiteral("NormPos"));
    if (!norm)
        return false;
    const int ppi = ReadInt(store, section, QStringLiteral("PixelsPerInch"), ScreenPixelsPerInch());
    const int showCmd = ReadInt(store, section, QStringLiteral("ShowCmd"), kShowNormal);
    const TPosition& p = *norm;
    // The size is rebuilt from the exclusive corners, so "10,20,310,220" gives 300 by 200 again.
    const QRect rect(QPoint(p[0], p[1]), QSize(p[2] - p[0], p[3] - p[1]));
    // A size stored at another pixel density, or an empty or inverted one, is ignored, and only
    // the position is applied.
    if (ppi == ScreenPixelsPerInch() && rect.width() > 0 && rect.height() > 0)
        form->setGeometry(rect);
    else
        form->move(rect.topLeft());
    // Flags is never read back. Both minimised and maximised are cleared, and only a stored
    // ShowCmd of maximised sets the state again.
    Qt::WindowStates state = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (showCmd == kShowMaximized)
        state |= Qt::WindowMaximized;
    form->setWindowState(state);
    return true;
}
