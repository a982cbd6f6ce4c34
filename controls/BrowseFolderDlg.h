#pragma once
// The folder browser: a modal choice of a folder, through the program's
// dialog layer (so tests answer it). Only an existing folder can be confirmed.
#include <QObject>
#include <QString>
#include <functional>

enum TBrowseKind { bfFolders, bfComputers };

class TBrowseFolderDlg : public QObject {
    Q_OBJECT
public:
    explicit TBrowseFolderDlg(QObject* owner = nullptr);

    // The chosen folder: the starting choice on entry, the answer after a confirmed run.
    QString Folder() const { return folder_; }
    void SetFolder(const QString& value) { folder_ = value; }
    // The prompt shown with the tree.
    QString Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }
    TBrowseKind BrowseKind() const { return kind_; }
    void SetBrowseKind(TBrowseKind value) { kind_ = value; }
    bool DesktopRoot() const { return desktop_root_; }
    void SetDesktopRoot(bool value) { desktop_root_ = value; }
    bool Centered() const { return centered_; }
    void SetCentered(bool value) { centered_ = value; }
    int HelpContext() const { return help_context_; }
    void SetHelpContext(int value) { help_context_ = value; }

    // The folder where the tree starts.
    QString RootFolder() const;

    // True when the user confirmed a folder (then in Folder); a cancel, or a
    // choice that names no existing folder, leaves Folder unchanged.
    bool Execute();

    std::function<void(QObject* Sender)> OnInitialized;
    // Path is the item chosen; Accept starts true only for an existing folder.
    std::function<void(QObject* Sender, const QString& Path, bool& Accept)> OnSelChanged;

private:
    QString folder_;
    QString title_;
    TBrowseKind kind_ = bfFolders;
    bool desktop_root_ = true;
    bool centered_ = true;
    int help_context_ = 0;
};

// True when the path holds none of the characters < > " [ ] |.
bool ValidDirName(const QString& path);
