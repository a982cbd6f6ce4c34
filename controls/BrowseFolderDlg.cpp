#include "controls/BrowseFolderDlg.h"
#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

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
    const bool confirmed = SelectDirectory(title_, RootFolder(), chosen, help_context_);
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
