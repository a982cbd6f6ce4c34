#include "controls/BrowseFolderDlg.h"

#include "controls/WinUtils.h"
#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace {

// Centres the folder dialog that opens while it lives on the screen, as the
// library's own centring does, instead of over its parent window. The
// dialog is caught as it shows, before it is on the screen.
class TCentreOnScreen : public QObject {
public:
    TCentreOnScreen() { qApp->installEventFilter(this); }
    ~TCentreOnScreen() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !done_ && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && qobject_cast<QDialog*>(w)) {
                done_ = true;
                CenterWindow(w);
            }
        }
        return false;
    }

private:
    bool done_ = false;
};

} // namespace

TBrowseFolderDlg::TBrowseFolderDlg(QObject* owner) : QObject(owner) {}

QString TBrowseFolderDlg::RootFolder() const
{
    // The whole file tree stands for the desktop, the drives and the network alike.
    return QStringLiteral("/");
}

bool TBrowseFolderDlg::Execute()
{
    if (OnInitialized)
        OnInitialized(this);
    QPointer<QWidget> active = QApplication::activeWindow();
    QString chosen = kind_ == bfFolders ? folder_ : QString();
    std::optional<TCentreOnScreen> centre;
    if (centered_)
        centre.emplace();
    const bool confirmed = SelectDirectory(title_, RootFolder(), chosen, help_context_);
    centre.reset();
    if (active)
        active->activateWindow();
    if (!confirmed)
        return false;

    QString path = chosen;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    // An item without a path of the file system, or one that is no folder,
    // cannot be confirmed.
    bool accept = !path.isEmpty() && DirectoryExists(path);
    if (OnSelChanged)
        OnSelChanged(this, path, accept);
    if (!accept)
        return false;
    // A computer is known by its name.
    folder_ = kind_ == bfComputers ? QDir(path).dirName() : path;
    return true;
}

bool ValidDirName(const QString& path)
{
    for (QChar c : path)
        switch (c.unicode()) {
        case u'<':
        case u'>':
        case u'"':
        case u'[':
        case u']':
        case u'|': return false;
        default: break;
        }
    return true;
}
