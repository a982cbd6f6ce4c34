#pragma once
// Every message box and every file or folder dialog of the program goes through
// this unit. When a responder is installed (tests), no window is shown: the
// request is handed to it and its answer is returned as if the user had chosen.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <vector>

// ---- message box flags and results (the Windows values) ------------------------
enum : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,

    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,

    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,

    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// ---- message dialogs --------------------------------------------------------------
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
};

// A set of buttons, written like the old set literals: MessageDlg(s, mtError, {mbOK}).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            bits_ |= 1u << b;
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ >> b) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TMsgDlgButtons operator|(TMsgDlgButtons o) const
    {
        TMsgDlgButtons r;
        r.bits_ = bits_ | o.bits_;
        return r;
    }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    unsigned bits_ = 0;
};

inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// Modal results; 1 to 7 coincide with the IDxxx results of MessageBox.
enum : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

// ---- the requests a responder sees ---------------------------------------------------
enum class DialogIcon { None, Error, Question, Warning, Information };

struct DialogButton {
    int result = 0;    // IDxxx for MessageBox, mrXxx otherwise
    QString caption;   // with "&" accelerators, as shown
};

struct DialogRequest {
    enum class Kind { MessageBox, MessageDlg, ShowMessage };
    Kind kind = Kind::MessageBox;
    QString text;      // as passed: "\r" and "\r\n" are kept here; the window shows line breaks
    QString caption;
    DialogIcon icon = DialogIcon::None;
    int flags = 0;                   // MessageBox only
    TMsgDlgType type = mtCustom;     // MessageDlg only
    std::vector<DialogButton> buttons;  // in display order
    int defaultResult = 0;  // the button Enter presses
    int escapeResult = 0;   // what Esc or the close button gives; 0 when the box cannot be escaped

    std::vector<int> Results() const;
    bool HasButton(int result) const;
};

struct FileDialogRequest {
    enum class Kind { Open, Save, Directory };
    Kind kind = Kind::Open;
    QString caption;
    QString filter;       // as passed ("Texto|*.txt|Todos|*.*" or Qt's "Texto (*.txt);;...")
    QString initialDir;   // the folder the dialog starts in (Directory: the current choice, else the root)
    QString fileName;     // the proposed file name (Open/Save)
    QString defaultExt;   // without the dot
    int filterIndex = 1;  // the filter shown first, counted from 1
    int options = 0;      // FileDialogOption bits
    QStringList history;  // folders offered for quick return
    bool comboBox = false;  // the name is picked from the history as from a list
    bool picture = false;   // a picture dialog: picture files and a preview
    int helpContext = 0;  // Directory: non-zero adds a help button
};

// What a file dialog allows or asks (Open/Save).
enum FileDialogOption {
    fdoReadOnly = 1 << 0,
    fdoOverwritePrompt = 1 << 1,
    fdoHideReadOnly = 1 << 2,
    fdoNoChangeDir = 1 << 3,
    fdoAllowMultiSelect = 1 << 4,
    fdoPathMustExist = 1 << 5,
    fdoFileMustExist = 1 << 6,
    fdoCreatePrompt = 1 << 7,
};

// The seam. Answer returns the result of the chosen button; AnswerFile returns the
// chosen path, or nothing when the user cancelled.
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    virtual int Answer(const DialogRequest& request) = 0;
    virtual std::optional<QString> AnswerFile(const FileDialogRequest& request) = 0;
};

// Installs a responder (nullptr: real dialogs again) and returns the previous one.
// The responder is kept by the application object; the caller keeps ownership.
DialogResponder* SetDialogResponder(DialogResponder* responder);
DialogResponder* CurrentDialogResponder();

// ---- the boxes ---------------------------------------------------------------------
// The framework's Application.MessageBox: buttons, icon and default button from the
// flags; a default button beyond the buttons falls back to the first one. An empty
// caption gives the application title.
int MessageBox(const QString& text, const QString& caption, int flags = MB_OK);

// The captions are "Aviso", "Erro", "Informação", "Confirmação", and the application
// title for mtCustom. Buttons keep the set's order; the default is OK, else Yes, else
// the first; Esc gives Cancel, else No, else OK (a single button is its own escape).
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);

// An OK box without icon, captioned with the application title.
void ShowMessage(const QString& text);

// Portuguese caption of a modal result's button ("&Sim", "Cancelar", ...).
QString ButtonCaption(int modalResult);

// The request MessageBox / MessageDlg would make, without showing anything.
DialogRequest MessageBoxRequest(const QString& text, const QString& caption, int flags);
DialogRequest MessageDlgRequest(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);

// "\r\n" and lone "\r" as "\n", the way the box shows them.
QString DisplayText(const QString& text);

// ---- file and folder dialogs ---------------------------------------------------------
// fileName is the proposed name on entry and the chosen one on return; false when
// cancelled (fileName then unchanged). The filter may use the "desc|mask|desc|mask"
// form; masks separated by ";" and "*.*" (any file) are understood.
bool OpenFileDialog(QString& fileName, const QString& caption = {}, const QString& filter = {},
                    const QString& initialDir = {}, const QString& defaultExt = {});
bool SaveFileDialog(QString& fileName, const QString& caption = {}, const QString& filter = {},
                    const QString& initialDir = {}, const QString& defaultExt = {});
// The dialog a whole request describes (kind Open or Save); the chosen name, or
// nothing when cancelled.
std::optional<QString> RunFileDialog(const FileDialogRequest& request);
// dir is the current choice on entry (may be empty: root is used) and the chosen
// folder, without a trailing separator, on return.
// A non-zero help context adds a "&Help" button to the dialog.
bool SelectDirectory(const QString& caption, const QString& root, QString& dir, int helpContext = 0);

// A filter in Qt's "Desc (*.a *.b);;Desc2 (*)" form.
QString QtFileFilter(const QString& filter);
