/*
 * Builds dialog requests from message-box and file-dialog style calls, then either shows them with
 * Qt or hands them to a responder stored on the application object. MessageBox, MessageDlg and
 * ShowMessage turn their arguments into a DialogRequest (buttons, default, escape, icon, caption)
 * and pass it to Run; the file functions fill a FileDialogRequest and pass it to RunFile. Both
 * runners ask the installed responder first and build widgets only when none is set, so a
 * responder sees the same request a user would. Around a shown dialog they record the window
 * underneath with DialogParent and call ReturnActivation on it afterwards, while ArrowWhileOpen
 * keeps the cursor an arrow.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

// Dynamic property on qApp holding the responder as a raw void*; storing it takes no ownership, so
// whoever installs a responder keeps it alive until it is replaced.
const char* const kResponderProperty = "kvd.dialogResponder";
// Room a title bar takes beside the caption: the window's icon, its three
// buttons and the margins between them.
constexpr int kCaptionRoom = 120;

// Button captions, with & marking the keyboard accelerator; a result outside this list gets an
// empty caption.
QString ButtonText(int result)
{
    switch (result) {
    case mrOk: return QStringLiteral("OK");
    case mrCancel: return QStringLiteral("Cancelar");
    case mrAbort: return QStringLiteral("&Abortar");
    case mrRetry: return QStringLiteral("&Repetir");
    case mrIgnore: return QStringLiteral("&Ignorar");
    case mrYes: return QStringLiteral("&Sim");
    case mrNo: return QStringLiteral("&Não");
    case mrAll: return QStringLiteral("&Todos");
    case mrNoToAll: return QStringLiteral("N&ão para Todos");
    case mrYesToAll: return QStringLiteral("Sim para T&odos");
    default: return QString();
    }
}

// The help button closes nothing; it has no modal result of its own.
constexpr int kHelpResult = -1;

// mbHelp maps to kHelpResult, which ShowBox treats as a click that keeps the box open.
int ResultOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return kHelpResult;
    }
    return mrNone;
}

// Only the bits under 0xF0 choose the icon, so button-set and default-button bits in the same
// flags do not disturb it; a value matching no icon constant gives no icon.
DialogIcon IconOfFlags(int flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return DialogIcon::Error;
    case MB_ICONQUESTION: return DialogIcon::Question;
    case MB_ICONWARNING: return DialogIcon::Warning;
    case MB_ICONINFORMATION: return DialogIcon::Information;
    default: return DialogIcon::None;
    }
}

QMessageBox::Icon QtIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Error: return QMessageBox::Critical;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The role decides only where Qt places a button and how it behaves; the number the caller gets
// back comes from the map in ShowBox, never from the role. Unlisted results fall to ActionRole.
QMessageBox::ButtonRole RoleOf(int result)
{
    switch (result) {
    case mrOk: case mrYes: case mrYesToAll: case mrAll: case mrRetry: return QMessageBox::AcceptRole;
    case mrNo: case mrNoToAll: return QMessageBox::NoRole;
    case mrCancel: case mrAbort: return QMessageBox::RejectRole;
    case mrIgnore: return QMessageBox::ActionRole;
    case kHelpResult: return QMessageBox::HelpRole;
    default: return QMessageBox::ActionRole;
    }
}

// Picks the window a new dialog sits over: an open modal dialog first, then the active window,
// then the single visible top-level window or dialog.
QWidget* DialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    // Right after another box has gone, the window under it waits for the
    // window system to give it the activation back; the next box still
    // belongs over it, and gives the activation back to it in turn. It is
    // the one ordinary window shown (pop-ups, hints and the splash are no
    // window a box sits over); with several, none is guessed.
    QWidget* under = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (!w->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        // A second candidate makes the choice ambiguous, so null is returned and the dialog gets
        // no parent.
        if (under)
            return nullptr;
        under = w;
    }
    return under;
}

// A box over a busy window still shows the ordinary arrow.
class ArrowWhileOpen {
public:
    // An arrow is pushed only when some override cursor, such as a busy one, is already set;
    // pushed_ remembers it, so the destructor pops exactly the cursor this object pushed and no
    // other.
    ArrowWhileOpen() : pushed_(QGuiApplication::overrideCursor() != nullptr)
    {
        if (pushed_)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileOpen()
    {
        if (pushed_)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowWhileOpen(const ArrowWhileOpen&) = delete;
    ArrowWhileOpen& operator=(const ArrowWhileOpen&) = delete;

private:
    bool pushed_;
};

// Shows the request as a modal QMessageBox and maps the clicked Qt button back to the result value
// the request assigned to it.
int ShowBox(const DialogRequest& r)
{
    QMessageBox box(QtIcon(r.icon), r.caption, DisplayText(r.text), QMessageBox::NoButton, DialogParent());
    // Plain text, so characters that look like markup in a message are shown literally.
    box.setTextFormat(Qt::PlainText);
    // A short text would size the box below its own caption, which the window
    // manager then cuts beside its icon and buttons ("Erro" shown as "E...").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titulo = box.font();
        titulo.setBold(true);
        // Example: a caption 40 pixels wide in the bold font plus kCaptionRoom gives a 160-pixel
        // spacer; it spans every column of a new bottom row, widening the box without adding
        // height.
        const int largura = QFontMetrics(titulo).horizontalAdvance(r.caption) + kCaptionRoom;
        grid->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // Pairs each Qt button with the request's own result, since a role cannot carry an arbitrary
    // number.
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (const DialogButton& b : r.buttons) {
        QPushButton* pb = box.addButton(b.caption, RoleOf(b.result));
        map.emplace_back(pb, b.result);
        // With duplicate results, the later button ends up as the default or escape button.
        if (b.result == r.defaultResult)
            box.setDefaultButton(pb);
        if (b.result == r.escapeResult)
            box.setEscapeButton(pb);
    }
    // Held across every exec, including the reopenings after Help, and released when the function
    // returns.
    ArrowWhileOpen arrow;
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // Closing by the title bar or by Escape without an escape button matches no entry, so the
        // escape result stands in.
        int result = r.escapeResult;
        for (const auto& [button, value] : map)
            if (button == clicked)
                result = value;
        if (result == kHelpResult)
            continue;   // no help file: the box stays
        // Zero means neither a matched button nor an escape result; as in TDefaultAnswers, the
        // first button, or OK for a box with none, is the answer.
        if (result == 0)
            result = r.buttons.empty() ? mrOk : r.buttons.front().result;
        return result;
    }
}

DialogResponder* Responder()
{
    if (!qApp)
        return nullptr;
    // Before the application object exists, or when nothing has been stored, the variant yields
    // null and there is no responder.
    return static_cast<DialogResponder*>(qApp->property(kResponderProperty).value<void*>());
}

} // namespace

std::vector<int> DialogRequest::Results() const
{
    std::vector<int> out;
    for (const DialogButton& b : buttons)
        out.push_back(b.result);
    return out;
}

bool DialogRequest::HasButton(int result) const
{
    for (const DialogButton& b : buttons)
        if (b.result == result)
            return true;
    return false;
}

// Installs a responder (null removes it) and returns the one it replaced so the caller can restore
// it later; without an application object nothing is stored and null is returned.
DialogResponder* SetDialogResponder(DialogResponder* responder)
{
    DialogResponder* previous = Responder();
    if (qApp)
        qApp->setProperty(kResponderProperty, QVariant::fromValue(static_cast<void*>(responder)));
    return previous;
}

DialogResponder* CurrentDialogResponder()
{
    return Responder();
}

QString DisplayText(const QString& text)
{
    QString s = text;
    // CR LF pairs must become one LF before lone CRs are replaced; the other order would turn each
    // pair into two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString ButtonCaption(int modalResult)
{
    return ButtonText(modalResult);
}

DialogRequest MessageBoxRequest(const QString& text, const QString& caption, int flags)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::MessageBox;
    r.text = text;
    // A box without a caption carries the application's title, as the old
    // framework's did, not the executable's name the window system would show.
    r.caption = caption.isEmpty() ? ApplicationTitle() : caption;
    r.flags = flags;
    r.icon = IconOfFlags(flags);
    std::vector<int> results;
    // The low four bits pick the button set; any value not listed gets a single OK.
    switch (flags & 0xF) {
    case MB_OKCANCEL: results = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: results = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: results = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: results = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: results = {IDRETRY, IDCANCEL}; break;
    default: results = {IDOK}; break;
    }
    for (int id : results)
        r.buttons.push_back({id, ButtonText(id)});
    // The bits under 0xF00 give a zero-based index of the default button: 0x100 gives 1, so a
    // yes/no/cancel box defaults to No; an index past the last button falls back to the first.
    const std::size_t def = static_cast<std::size_t>((flags & 0xF00) >> 8);
    r.defaultResult = def < results.size() ? results[def] : results.front();
    // Escape means Cancel when it is shown, or the only button of a one-button box; yes/no and
    // abort/retry/ignore boxes keep the struct's default escape result.
    if (std::find(results.begin(), results.end(), IDCANCEL) != results.end())
        r.escapeResult = IDCANCEL;
    else if (results.size() == 1)
        r.escapeResult = results.front();
    return r;
}

DialogRequest MessageDlgRequest(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::MessageDlg;
    r.text = text;
    r.type = type;
    // The type fixes the caption and icon; mtCustom uses the application title and no icon.
    switch (type) {
    case mtWarning: r.caption = QStringLiteral("Aviso"); r.icon = DialogIcon::Warning; break;
    case mtError: r.caption = QStringLiteral("Erro"); r.icon = DialogIcon::Error; break;
    case mtInformation: r.caption = QStringLiteral("Informação"); r.icon = DialogIcon::Information; break;
    case mtConfirmation: r.caption = QStringLiteral("Confirmação"); r.icon = DialogIcon::Question; break;
    case mtCustom: r.caption = ApplicationTitle(); r.icon = DialogIcon::None; break;
    }
    // An empty button set is treated as OK alone.
    if (buttons.Empty())
        buttons = {mbOK};
    // Buttons are added in enumeration order from mbYes to mbHelp, not in the order the caller
    // listed them.
    for (int b = mbYes; b <= mbHelp; ++b) {
        const auto btn = static_cast<TMsgDlgBtn>(b);
        if (buttons.Contains(btn)) {
            const int result = ResultOf(btn);
            // Help has no modal result of its own, so its caption is given here instead of through
            // ButtonText.
            r.buttons.push_back({result, btn == mbHelp ? QStringLiteral("&Ajuda") : ButtonText(result)});
        }
    }
    // The default prefers OK, then Yes, then the first button added.
    if (buttons.Contains(mbOK))
        r.defaultResult = mrOk;
    else if (buttons.Contains(mbYes))
        r.defaultResult = mrYes;
    else
        r.defaultResult = r.buttons.front().result;
    // Escape prefers Cancel, then No, then OK, then a lone button other than Help; Yes with Help
    // leaves escape unset, and ShowBox then falls back to the first button.
    if (buttons.Contains(mbCancel))
        r.escapeResult = mrCancel;
    else if (buttons.Contains(mbNo))
        r.escapeResult = mrNo;
    else if (buttons.Contains(mbOK))
        r.escapeResult = mrOk;
    else if (r.buttons.size() == 1 && r.buttons.front().result != kHelpResult)
        r.escapeResult = r.buttons.front().result;
    return r;
}

namespace {

int Run(const DialogRequest& r)
{
    // A responder answers without creating any widget.
    if (DialogResponder* responder = Responder())
        return responder->Answer(r);
    // Taken before the box opens, while the window is still active; QPointer becomes null if that
    // window is destroyed while the box is up.
    const QPointer<QWidget> under = DialogParent();
    const int result = ShowBox(r);
    ReturnActivation(under);
    return result;
}

} // namespace

int MessageBox(const QString& text, const QString& caption, int flags)
{
    return Run(MessageBoxRequest(text, caption, flags));
}

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/)
{
    return Run(MessageDlgRequest(text, type, buttons));
}

void ShowMessage(const QString& text)
{
    DialogRequest r = MessageBoxRequest(text, ApplicationTitle(), MB_OK);
    // Marked ShowMessage so a responder can tell it apart from an equal MessageBox call.
    r.kind = DialogRequest::Kind::ShowMessage;
    Run(r);
}

// ---- file dialogs ------------------------------------------------------------------

namespace {

// The masks a description shows at its end, "Texto (*.txt *.csv)" giving *.txt and
// *.csv; none when it does not end in parentheses.
QStringList DescribedMasks(const QString& desc)
{
    const QString t = desc.trimmed();
    const qsizetype open = t.lastIndexOf(u'(');
    if (!t.endsWith(u')') || open < 0)
        return {};
    // Takes the text between the last '(' and the final ')' and splits it on spaces or semicolons:
    // "Texto (*.txt; *.csv)" gives *.txt and *.csv.
    return t.mid(open + 1, t.size() - open - 2).split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
}

} // namespace

QString QtFileFilter(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList masks;
        for (const QString& m : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = m.trimmed();
            // '*.*' becomes '*' so that names without an extension still match.
            masks << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        const QString list = masks.join(u' ');
        // A pair with an empty description is labelled with its own masks.
        if (desc.isEmpty())
            desc = list;
        // A description that already ends with its own masks in parentheses
        // ("Texto(*.txt)") is shown as it is: Qt reads the patterns from the last
        // parentheses, and repeating them would show them twice.
        if (DescribedMasks(desc) == masks)
            out << desc;
        else
            out << desc + QStringLiteral(" (") + list + u')';
    }
    // An odd trailing part, a description with no masks, is kept as an entry of its own.
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
        out << parts.last().trimmed();
    return out.join(QStringLiteral(";;"));
}

namespace {

// A relative name "a.txt" with the initial folder "/dados" gives "/dados/a.txt"; an absolute name,
// or no initial folder, gives the name as it is; no name gives the folder.
QString StartDir(const FileDialogRequest& r)
{
    if (r.fileName.isEmpty())
        return r.initialDir;
    const QFileInfo fi(r.fileName);
    if (fi.isAbsolute() || r.initialDir.isEmpty())
        return r.fileName;
    return r.initialDir + u'/' + r.fileName;
}

// Configures a QFileDialog from the request and returns the first selected path, or nothing when
// the dialog is cancelled. The help button, history list and preview each switch to Qt's own
// dialog, because they look up its child widgets by type or name.
std::optional<QString> ShowFileDialog(const FileDialogRequest& r)
{
    QFileDialog dlg(DialogParent(), r.caption);
    ArrowWhileOpen arrow;
    switch (r.kind) {
    case FileDialogRequest::Kind::Directory:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        dlg.setDirectory(r.initialDir);
        if (r.helpContext != 0) {
            // The help button sits with the dialog's own buttons, in its font;
            // there is no help file to open, so it closes nothing.
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            // If no button box is found, the dialog stays non-native but shows no help button.
            if (auto* botoes = dlg.findChild<QDialogButtonBox*>()) {
                QPushButton* ajuda = botoes->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
                ajuda->setObjectName(QStringLiteral("btnHelp"));
                ajuda->setProperty("helpContext", r.helpContext);
            }
        }
        break;
    case FileDialogRequest::Kind::Open:
        // Multi-select wins; otherwise a create prompt without must-exist lets the user type a
        // name that does not exist yet.
        dlg.setFileMode(r.options & fdoAllowMultiSelect ? QFileDialog::ExistingFiles
                        : r.options & fdoCreatePrompt && !(r.options & fdoFileMustExist) ? QFileDialog::AnyFile
                                                                                        : QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::Kind::Save:
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // Qt confirms overwriting unless told not to, so confirmation stays on only when the
        // request asks for it.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !(r.options & fdoOverwritePrompt));
        break;
    }
    if (r.options & fdoReadOnly && !(r.options & fdoHideReadOnly))
        dlg.setOption(QFileDialog::ReadOnly, true);
    if (!r.history.isEmpty()) {
        dlg.setHistory(r.history);
        // The name field offers the history as a list of its own.
        if (r.comboBox && r.kind != FileDialogRequest::Kind::Directory) {
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            if (auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                // Parented to the name field, so it is destroyed with the dialog; the unfiltered
                // popup always lists the whole history, whatever has been typed.
                auto* list = new QCompleter(r.history, name);
                list->setObjectName(QStringLiteral("historyList"));
                list->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
                name->setCompleter(list);
            }
        }
    }
    QLabel* preview = nullptr;
    if (r.picture && r.kind != FileDialogRequest::Kind::Directory) {
        // The preview needs the dialog's own widgets.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            preview = new QLabel(&dlg);
            preview->setObjectName(QStringLiteral("imgPreview"));
            preview->setFixedSize(160, 160);
            preview->setAlignment(Qt::AlignCenter);
            preview->setFrameShape(QFrame::StyledPanel);
            // Placed in a new column on the right, spanning from the second row down to the last.
            grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
            // Each change of the highlighted entry reloads the image; folders and files that are
            // no images load as null and clear the preview. The label is the connection's context,
            // so the connection ends with it.
            QObject::connect(&dlg, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
                const QImage img(path);
                preview->setPixmap(img.isNull() ? QPixmap()
                                                : QPixmap::fromImage(img.scaled(preview->size(), Qt::KeepAspectRatio,
                                                                                Qt::SmoothTransformation)));
            });
        }
    }
    // Folders got their start in the switch above; files start from StartDir, which may also name
    // a file to preselect.
    if (r.kind != FileDialogRequest::Kind::Directory) {
        const QString start = StartDir(r);
        const QFileInfo fi(start);
        if (!start.isEmpty()) {
            if (fi.isDir()) {
                dlg.setDirectory(start);
            } else {
                // A name in a folder that does not exist is proposed in the initial folder.
                dlg.setDirectory(QFileInfo(fi.absolutePath()).isDir() ? fi.absolutePath() : r.initialDir);
                dlg.selectFile(fi.fileName());
            }
        }
        if (!r.filter.isEmpty()) {
            const QString filters = QtFileFilter(r.filter);
            dlg.setNameFilter(filters);
            const QStringList list = filters.split(QStringLiteral(";;"));
            // filterIndex counts from 1; zero or a value past the end leaves Qt's own choice.
            if (r.filterIndex >= 1 && r.filterIndex <= list.size())
                dlg.selectNameFilter(list[r.filterIndex - 1]);
        }
        if (!r.defaultExt.isEmpty())
            dlg.setDefaultSuffix(r.defaultExt);
    }
    // A rejected dialog and an empty selection both give nothing; with multi-select only the first
    // selected file reaches the caller.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().front();
}

std::optional<QString> RunFile(const FileDialogRequest& r)
{
    // As in Run, a responder answers before any dialog is built, and the window underneath gets
    // its activation back afterwards.
    if (DialogResponder* responder = Responder())
        return responder->AnswerFile(r);
    const QPointer<QWidget> under = DialogParent();
    std::optional<QString> chosen = ShowFileDialog(r);
    ReturnActivation(under);
    return chosen;
}

} // namespace

std::optional<QString> RunFileDialog(const FileDialogRequest& request)
{
    return RunFile(request);
}

namespace {

// fileName is both the suggested name going in and the chosen path coming out; it stays unchanged
// when the dialog is cancelled or returns an empty string, and the return value tells which case
// happened.
bool RunFileInto(FileDialogRequest::Kind kind, QString& fileName, const QString& caption,
                 const QString& filter, const QString& initialDir, const QString& defaultExt)
{
    FileDialogRequest r;
    r.kind = kind;
    r.caption = caption;
    r.filter = filter;
    r.initialDir = initialDir;
    r.fileName = fileName;
    r.defaultExt = defaultExt;
    const std::optional<QString> chosen = RunFile(r);
    if (!chosen || chosen->isEmpty())
        return false;
    fileName = *chosen;
    return true;
}

} // namespace

bool OpenFileDialog(QString& fileName, const QString& caption, const QString& filter,
                    const QString& initialDir, const QString& defaultExt)
{
    return RunFileInto(FileDialogRequest::Kind::Open, fileName, caption, filter, initialDir, defaultExt);
}

bool SaveFileDialog(QString& fileName, const QString& caption, const QString& filter,
                    const QString& initialDir, const QString& defaultExt)
{
    return RunFileInto(FileDialogRequest::Kind::Save, fileName, caption, filter, initialDir, defaultExt);
}

bool SelectDirectory(const QString& caption, const QString& root, QString& dir, int helpContext)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Directory;
    r.caption = caption;
    r.helpContext = helpContext;
    // An empty dir starts the dialog at root; root is used for nothing else.
    r.initialDir = dir.isEmpty() ? root : dir;
    const std::optional<QString> chosen = RunFile(r);
    if (!chosen || chosen->isEmpty())
        return false;
    QString d = *chosen;
    // Trailing slashes are dropped but a lone '/' is kept: "/dados/" gives "/dados", while "/"
    // stays "/".
    while (d.size() > 1 && d.endsWith(u'/'))
        d.chop(1);
    dir = d;
    return true;
}
