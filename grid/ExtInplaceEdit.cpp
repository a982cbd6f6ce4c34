#include "grid/ExtInplaceEdit.h"

#include "grid/ExtGrid.h"
#include "grid/ExtUtil.h"
#include "grid/GridEditKind.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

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
    if (MaxLength() == 0 && grid_->MaxEditLength() > 0)
        SetMaxLength(grid_->MaxEditLength());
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
    if (MaxLength() > 0 && composed.size() > MaxLength())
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
        SetText(grid_->session_.EditText());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (grid_->Navigation().LineFeedOnEnter()) {
            if (ctrl) {
                InsertLineBreak();
                Key = 0;
                return;
            }
            break;
        }
        if (!grid_->CellValidate(Text())) {
            // Refused: the cell's text is back in the editor and the Enter
            // goes nowhere, its character included.
            SetText(grid_->Cells(grid_->Col(), grid_->Row()));
            Key = 0;
            dropChar_ = true;
            return;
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
    c.lengthLimit = MaxLength();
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
    if (!session.EditPending() && !session.SpecialEditor() && isVisible() && Text() != session.EditText() &&
        session.EditCol() == grid_->RemapCol(grid_->Col()) && session.EditRow() == grid_->Row()) {
        session.SetEditPending(true);
        session.SetEditorShown(true);
    }
    if (grid_->Navigation().AdvanceAuto() && typedChar_ && MaxLength() > 0 && !text().contains(u' ') &&
        cursorPosition() >= text().size() && text().size() >= MaxLength()) {
        typedChar_ = false;
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                        QStringLiteral("\r")));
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
    const QString cell = grid_->Cells(grid_->Col(), grid_->Row());
    if (Text() != cell)
        SetText(cell);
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
}

void TExtInplaceEdit::keyReleaseEvent(QKeyEvent* e)
{
    TInplaceEdit::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)
        return;
    Complete();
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
