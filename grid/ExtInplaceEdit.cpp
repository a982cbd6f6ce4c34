#include "grid/ExtInplaceEdit.h"

#include "grid/ExtGrid.h"
#include "grid/ExtUtil.h"
#include "grid/GridEditKind.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The text as the multi-line view shows it: each CR LF (or lone CR) one break.
QString ToLines(QString t)
{
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

bool CrLfAt(const QString& t, qsizetype i) { return i >= 0 && i + 1 < t.size() && t[i] == u'\r' && t[i + 1] == u'\n'; }

// A position in the edit's text as a position in the view's text, and back.
int ToLinesPos(const QString& t, int pos)
{
    int out = pos;
    for (int i = 0; i + 1 < pos; ++i)
        if (CrLfAt(t, i))
            --out;
    return out;
}

int FromLinesPos(const QString& t, int pos)
{
    int i = 0;
    for (int v = 0; i < t.size() && v < pos; ++v)
        i += CrLfAt(t, i) ? 2 : 1;
    return i;
}

} // namespace

TExtInplaceEdit::TExtInplaceEdit(TExtStringGrid* grid) : TInplaceEdit(grid), grid_(grid)
{
    setObjectName(QStringLiteral("ExtInplaceEdit"));
}

TExtInplaceEdit::~TExtInplaceEdit() = default;

void TExtInplaceEdit::SetVAlign(bool v)
{
    vAlign_ = v;
    setAlignment(v ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

int TExtInplaceEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
int TExtInplaceEdit::SelLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }

void TExtInplaceEdit::UpdateContents()
{
    wordWrap_ = grid_->WordWrap();
    const bool password = grid_->EditorType() == 16;
    setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (password && !grid_->PasswordChar().isEmpty())
        setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(grid_->PasswordChar().at(0).unicode()));
    else
        setStyleSheet(QString());
    TInplaceEdit::UpdateContents();
    startText_ = Text();
    SetMultiLine(grid_->Multilinecells() && !password && !IsMasked());
}

void TExtInplaceEdit::SetMultiLine(bool on)
{
    if (on && !lines_) {
        lines_ = new QPlainTextEdit(this);
        lines_->setObjectName(QStringLiteral("ExtInplaceEditLines"));
        lines_->setFrameStyle(QFrame::NoFrame);
        lines_->setContextMenuPolicy(Qt::NoContextMenu);
        lines_->setAcceptDrops(false);
        // The view moves the caret and selects; every change of the text
        // goes through the edit's own filters.
        lines_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        lines_->document()->setDocumentMargin(1);
        lines_->installEventFilter(this);
        lines_->viewport()->installEventFilter(this);
        connect(lines_, &QPlainTextEdit::cursorPositionChanged, this, [this] { TakeFromLines(); });
        connect(lines_, &QPlainTextEdit::selectionChanged, this, [this] { TakeFromLines(); });
        connect(this, &QLineEdit::textChanged, this, [this] { ShowInLines(); });
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] { ShowInLines(); });
        connect(this, &QLineEdit::selectionChanged, this, [this] { ShowInLines(); });
    }
    const bool hadFocus = QApplication::focusWidget() == this || (lines_ && QApplication::focusWidget() == lines_);
    multiLine_ = on;
    if (!lines_)
        return;
    if (on) {
        lines_->setGeometry(rect());
        lines_->setFont(font());
        lines_->setPalette(palette());
        lines_->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        lines_->show();
        setFocusProxy(lines_);
        ShowInLines();
        if (hadFocus)
            lines_->setFocus(Qt::OtherFocusReason);
    } else {
        setFocusProxy(nullptr);
        lines_->hide();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
}

void TExtInplaceEdit::ShowInLines()
{
    if (!multiLine_ || !lines_ || syncing_)
        return;
    syncing_ = true;
    const QString t = text();
    const QString shown = ToLines(t);
    if (lines_->toPlainText() != shown)
        lines_->setPlainText(shown);
    const int cur = cursorPosition();
    int anchor = cur;
    if (hasSelectedText()) {
        const int start = selectionStart();
        anchor = cur == start ? start + static_cast<int>(selectionLength()) : start;
    }
    QTextCursor c = lines_->textCursor();
    c.setPosition(ToLinesPos(t, anchor));
    c.setPosition(ToLinesPos(t, cur), QTextCursor::KeepAnchor);
    lines_->setTextCursor(c);
    lines_->ensureCursorVisible();
    syncing_ = false;
}

void TExtInplaceEdit::TakeFromLines()
{
    if (!multiLine_ || !lines_ || syncing_)
        return;
    syncing_ = true;
    const QString t = text();
    const QTextCursor c = lines_->textCursor();
    const int pos = FromLinesPos(t, c.position());
    const int anchor = FromLinesPos(t, c.anchor());
    if (pos == anchor)
        setCursorPosition(pos);
    else
        setSelection(anchor, pos - anchor);
    syncing_ = false;
}

void TExtInplaceEdit::PlaceCaretAt(QPoint pos)
{
    if (multiLine_ && lines_) {
        lines_->setTextCursor(lines_->cursorForPosition(lines_->viewport()->mapFrom(this, pos)));
        return;
    }
    deselect();
    setCursorPosition(cursorPositionAt(pos));
}

bool TExtInplaceEdit::LinesKey(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    bool inView = false;
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && !mods) {
        // Between the lines of the text the caret moves; from the first
        // (last) line the grid does.
        QTextCursor probe = lines_->textCursor();
        inView = probe.movePosition(e->key() == Qt::Key_Up ? QTextCursor::Up : QTextCursor::Down);
    } else if ((e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && !mods) {
        inView = true; // the start and end of the caret's line
    }
    if (inView)
        return false;
    // Everything else is the edit's: it filters, validates and navigates.
    if (e->spontaneous()) {
        e->ignore(); // passed on to the edit, the view's parent
        return true;
    }
    QCoreApplication::sendEvent(this, e);
    return true;
}

bool TExtInplaceEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (!lines_ || !multiLine_ || (watched != lines_ && watched != lines_->viewport()))
        return TInplaceEdit::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::KeyPress:
        if (watched == lines_)
            return LinesKey(static_cast<QKeyEvent*>(e));
        break;
    case QEvent::KeyRelease:
        if (watched == lines_) {
            if (e->spontaneous()) {
                e->ignore();
                return true;
            }
            QCoreApplication::sendEvent(this, e);
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
        // The edit's own editing keys are not the window's short-cuts.
        if (watched == lines_)
            QCoreApplication::sendEvent(this, e);
        break;
    case QEvent::FocusIn:
        if (watched == lines_)
            TInplaceEdit::focusInEvent(static_cast<QFocusEvent*>(e));
        break;
    case QEvent::FocusOut:
        if (watched == lines_)
            TInplaceEdit::focusOutEvent(static_cast<QFocusEvent*>(e));
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == lines_->viewport() && grid_->OnDblClickCell && !grid_->Destroying())
            grid_->OnDblClickCell(grid_, grid_->Row(), grid_->RemapCol(grid_->Col()));
        break;
    default:
        break;
    }
    return TInplaceEdit::eventFilter(watched, e);
}

void TExtInplaceEdit::resizeEvent(QResizeEvent* e)
{
    TInplaceEdit::resizeEvent(e);
    if (lines_)
        lines_->setGeometry(rect());
}

void TExtInplaceEdit::GrowRowForNewLine()
{
    if (!grid_->SizeWhileTyping().Height() || !grid_->Multilinecells())
        return;
    const int row = grid_->Row();
    if (row < 0 || row >= grid_->RowCount())
        return;
    // The text as it stands, each line wrapped at the editor's width, and
    // one line more for the break being typed.
    const QFontMetrics fm(font());
    const QRect room(0, 0, std::max(1, width() - 4), 100000);
    int height = 0;
    for (const QString& line : ToLines(text()).split(u'\n'))
        height += fm.boundingRect(room, Qt::TextWordWrap, line.isEmpty() ? QStringLiteral(" ") : line).height();
    const int wanted = height + fm.lineSpacing() + 4;
    if (grid_->RowHeights(row) < wanted)
        grid_->SetRowHeights(row, wanted);
    else
        grid_->AutoSizeRow(row);
}

void TExtInplaceEdit::CopyToClipboard()
{
    bool allow = true;
    if (grid_->OnClipboardCopy && !grid_->Destroying())
        grid_->OnClipboardCopy(this, allow);
    if (allow)
        TInplaceEdit::CopyToClipboard();
}

void TExtInplaceEdit::CutToClipboard()
{
    bool allow = true;
    if (grid_->OnClipboardCut && !grid_->Destroying())
        grid_->OnClipboardCut(this, allow);
    if (allow)
        TInplaceEdit::CutToClipboard();
}

void TExtInplaceEdit::PasteFromClipboard()
{
    if (ReadOnly())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    const QString clip = data->text();
    const int start = SelStart();
    const QString composed = GridEditKind::ComposePaste(text(), start, SelLength(), clip);
    if (!IsMasked() && MaxLength() > 0 && composed.size() > MaxLength())
        return;
    bool allow = true;
    if (grid_->OnClipboardPaste && !grid_->Destroying())
        grid_->OnClipboardPaste(this, allow);
    if (!allow)
        return;
    if (IsMasked()) {
        // The mask decides where each pasted character lands.
        if (GridEditKind::PasteByKind(grid_->EditorType(), composed, 0))
            TInplaceEdit::PasteFromClipboard();
        return;
    }
    const std::optional<QString> result = GridEditKind::PasteByKind(grid_->EditorType(), composed, MaxLength());
    if (!result)
        return;
    setText(*result);
    setCursorPosition(qMin(start + static_cast<int>(clip.size()), static_cast<int>(result->size())));
    setModified(true);
}

void TExtInplaceEdit::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    dropChar_ = false;
    const bool ctrl = Shift & Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Escape:
        // The grid puts the starting text back (RestoreEditText) when the
        // Escape character reaches it.
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter breaks the line where the cell has several lines.
        if (ctrl && (multiLine_ || grid_->Navigation().LineFeedOnEnter())) {
            if (multiLine_)
                GrowRowForNewLine();
            InsertLineBreak();
            Key = 0;
            dropChar_ = true;
            return;
        }
        if (grid_->Navigation().LineFeedOnEnter())
            break;
        if (!grid_->CellValidate(Text())) {
            // Refused: the cell's text is back in the editor and the Enter
            // goes nowhere, its character included.
            SetText(grid_->Cells(grid_->Col(), grid_->Row()));
            Key = 0;
            dropChar_ = true;
            return;
        }
        startText_ = Text();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // A line break (CR LF) goes as one character.
        if (!hasSelectedText() && !ReadOnly() && !IsMasked()) {
            const int pos = cursorPosition();
            const int at = Key == Qt::Key_Backspace ? pos - 2 : pos;
            if (at >= 0 && at + 1 < text().size() && text()[at] == u'\r' && text()[at + 1] == u'\n')
                setSelection(at, 2);
        }
        break;
    case Qt::Key_Right:
        if (grid_->Navigation().CursorWalkEditor() && !hasSelectedText() && !(Shift & Qt::ShiftModifier) &&
            cursorPosition() >= text().size()) {
            const int last = grid_->ColCount() - grid_->FixedRightCols() - 1;
            if (grid_->Col() < last) {
                grid_->SetCol(grid_->Col() + 1);
                Key = 0;
                return;
            }
        }
        break;
    case Qt::Key_Left:
        if (grid_->Navigation().CursorWalkEditor() && !hasSelectedText() && !(Shift & Qt::ShiftModifier) &&
            cursorPosition() == 0) {
            if (grid_->Col() > grid_->FixedCols()) {
                grid_->SetCol(grid_->Col() - 1);
                Key = 0;
                return;
            }
        }
        break;
    default:
        break;
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

void TExtInplaceEdit::KeyPress(QChar& Key)
{
    typedChar_ = false;
    if (dropChar_) {
        dropChar_ = false;
        Key = QChar();
        return;
    }
    if (Key.isNull())
        return;
    const bool control = Key.unicode() < 32;
    // Escape, and Enter or Tab outside the filters' concern, go straight on.
    if (Key == GridEditKind::kEscape || (control && Key != GridEditKind::kBackspace && Key != GridEditKind::kEnter &&
                                         Key != GridEditKind::kTab)) {
        TInplaceEdit::KeyPress(Key);
        return;
    }
    GridEditKind::TCharContext c;
    c.kind = grid_->EditorType();
    c.ch = Key;
    c.text = text();
    c.selStart = SelStart();
    c.selLength = SelLength();
    // A mask fixes the length itself; its display text always holds every
    // position (blanks included), so it is never compared with the limit.
    c.lengthLimit = IsMasked() ? 0 : MaxLength();
    c.excelStyleDecimal = grid_->ExcelStyleDecimalSeparator();
    c.fromKeypadDot = keypadDot_;
    c.advanceOnEnter = grid_->Navigation().AdvanceOnEnter();
    c.lineFeedOnEnter = grid_->Navigation().LineFeedOnEnter();
    const GridEditKind::TCharVerdict v = GridEditKind::FilterChar(c);
    switch (v.action) {
    case GridEditKind::TCharVerdict::Beep:
        QApplication::beep();
        Key = QChar();
        return;
    case GridEditKind::TCharVerdict::Drop:
        Key = QChar();
        return;
    case GridEditKind::TCharVerdict::LineBreak:
        InsertLineBreak();
        Key = QChar();
        return;
    case GridEditKind::TCharVerdict::Accept:
        Key = v.ch;
        break;
    }
    properCasePending_ = v.properCase;
    TInplaceEdit::KeyPress(Key);
    typedChar_ = !Key.isNull() && Key.unicode() >= 32;
    if (Key.isNull())
        properCasePending_ = false;
}

void TExtInplaceEdit::Change()
{
    if (properCasePending_ && !inChange_) {
        properCasePending_ = false;
        inChange_ = true;
        const int pos = cursorPosition();
        const QString proper = ExtUtil::ProperCase(text());
        if (proper != text()) {
            setText(proper);
            setCursorPosition(pos);
        }
        inChange_ = false;
    }
    TInplaceEdit::Change();
    // An editor that stays open after its value was accepted (an Enter the
    // length limit kept out) is editing again as soon as the text moves on.
    TGridEditSession& session = grid_->session_;
    if (!grid_->restoringEdit_ && !session.EditPending() && !session.SpecialEditor() && isVisible() &&
        Text() != session.EditText() && Text() != startText_ &&
        session.EditCol() == grid_->RemapCol(grid_->Col()) && session.EditRow() == grid_->Row()) {
        session.SetEditPending(true);
        session.SetEditorShown(true);
    }
    if (grid_->Navigation().AdvanceAuto() && typedChar_ && MaxLength() > 0 && !text().contains(u' ') &&
        cursorPosition() >= text().size() && text().size() >= MaxLength()) {
        typedChar_ = false;
        // The Enter comes once the character is in (AdvanceIfFull), before
        // any key typed after it.
        advanceDue_ = true;
    }
}

void TExtInplaceEdit::DoExit()
{
    if (grid_->LookupHistory() && !text().isEmpty() && !grid_->LookupItemsRef().contains(text()))
        grid_->LookupItemsRef().append(text());
    TInplaceEdit::DoExit();
    // The value itself is judged where the edit really ends: when another
    // cell is selected or the focus leaves the grid (one question, not two).
    if (grid_->Destroying() || !isVisible())
        return;
    // An edit not yet judged keeps the user's text: the cell holds it, and
    // the command that took the focus judges it. Otherwise the editor holds
    // the cell's edit text, which a mask or a code may make differ from what
    // the cell shows; that is also the text an Escape or an unchanged Enter
    // goes back to.
    if (grid_->session_.EditPending())
        return;
    const QString edit = grid_->GetEditText(grid_->Col(), grid_->Row());
    if (Text() != edit)
        SetText(edit);
    startText_ = edit;
}

bool TExtInplaceEdit::event(QEvent* e)
{
    // With goTabs the Tab key belongs to the grid, not to focus navigation.
    if (e->type() == QEvent::KeyPress && (grid_->Options() & goTabs)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return TInplaceEdit::event(e);
}

void TExtInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    // The keypad's "." is told apart from the main one for the character filter.
    keypadDot_ = (e->modifiers() & Qt::KeypadModifier) && e->text() == QStringLiteral(".");
    TInplaceEdit::keyPressEvent(e);
    keypadDot_ = false;
    AdvanceIfFull();
}

void TExtInplaceEdit::AdvanceIfFull()
{
    if (!advanceDue_)
        return;
    advanceDue_ = false;
    if (!isVisible())
        return;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(this, &enter);
}

void TExtInplaceEdit::keyReleaseEvent(QKeyEvent* e)
{
    TInplaceEdit::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)
        return;
    Complete();
    if (grid_->SizeWhileTyping().Height() && grid_->WordWrap() && isVisible())
        grid_->AutoSizeRow(grid_->Row());
    if (grid_->SizeWhileTyping().Width()) {
        // The column grows with what is typed (it never shrinks here).
        const int col = grid_->Col();
        const int wanted = fontMetrics().horizontalAdvance(text()) + 10;
        if (wanted > grid_->ColWidths(col))
            grid_->SetColWidths(col, wanted);
    }
}

void TExtInplaceEdit::Complete()
{
    if (!grid_->Lookup() || !typedChar_ || cursorPosition() < text().size() || text().isEmpty())
        return;
    typedChar_ = false;
    const QString typed = text();
    const Qt::CaseSensitivity cs = grid_->LookupCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& item : grid_->LookupItemsRef()) {
        if (item.size() > typed.size() && item.startsWith(typed, cs)) {
            setText(item);
            setSelection(static_cast<int>(typed.size()), static_cast<int>(item.size() - typed.size()));
            return;
        }
    }
}

void TExtInplaceEdit::InsertLineBreak()
{
    insert(QStringLiteral("\r\n"));
}

void TExtInplaceEdit::mousePressEvent(QMouseEvent* e)
{
    TInplaceEdit::mousePressEvent(e);
    if (grid_->Navigation().ImproveMaskSel() && MaxLength() > 0 && !text().isEmpty())
        setSelection(0, 1);
}

void TExtInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    TInplaceEdit::mouseDoubleClickEvent(e);
    if (grid_->OnDblClickCell && !grid_->Destroying())
        grid_->OnDblClickCell(grid_, grid_->Row(), grid_->RemapCol(grid_->Col()));
}
