#pragma once
// Single-line masked edits that carry a small button inside their right edge.
// The button (or the click key, Alt+Down) either drops a pop-up window under
// the edit or runs a modal dialog whose result becomes the edit's text.
#include "controls/CtlCtrls.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskEdit.h"

#include <QColor>
#include <QFrame>
#include <QPainter>
#include <QKeySequence>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>

class TCustomComboEdit;

enum TDayOfWeekName { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

// A set of weekdays.
class TDaysOfWeek {
public:
    TDaysOfWeek() = default;
    TDaysOfWeek(std::initializer_list<TDayOfWeekName> days)
    {
        for (TDayOfWeekName d : days)
            Include(d);
    }
    bool Contains(TDayOfWeekName d) const { return (bits_ & (1u << d)) != 0; }
    TDaysOfWeek& Include(TDayOfWeekName d) { bits_ |= 1u << d; return *this; }
    TDaysOfWeek& Exclude(TDayOfWeekName d) { bits_ &= ~(1u << d); return *this; }
    bool operator==(const TDaysOfWeek& o) const = default;

private:
    unsigned bits_ = 0;
};

class EComboEditError : public Exception {
public:
    using Exception::Exception;
};

// A bordered window shown under an edit that never takes activation: the edit
// keeps the keyboard focus and passes keys on.
class TPopupWindow : public QFrame {
    Q_OBJECT
public:
    explicit TPopupWindow(QWidget* owner);

    virtual QVariant ReadValue() const = 0;
    virtual void WriteValue(const QVariant& value) = 0;
    virtual QString PopupValueText() const { return {}; }
    // Keys that the owning edit passes on while the pop-up shows; true when used.
    virtual bool PopupKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual void PopupKeyPress(QChar ch);
    // Ends the pop-up: the owner hears of it through OnCloseUp.
    virtual void FinishPopup(bool accept);

    // Shown at a screen point without being resized or activated.
    void ShowAt(const QPoint& screenPos);
    void HidePopup();
    QWidget* Owner() const { return owner_; }

    std::function<void(QObject* Sender, bool Accept)> OnCloseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> owner_;
};

// The button inside the edit.
class TEditButton : public TCtlSpeedButton {
    Q_OBJECT
public:
    explicit TEditButton(QWidget* parent = nullptr);

    // The press that closed a showing pop-up must not open it again.
    bool IgnoreNextClick() const { return ignoreNextClick_; }
    void SetIgnoreNextClick(bool value) { ignoreNextClick_ = value; }
    std::function<void()> OnPress;

protected:
    void Paint(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool ignoreNextClick_ = false;
};

enum TPopupAlign { epaRight, epaLeft };
enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

class TCustomComboEdit : public TMaskEdit {
    Q_OBJECT
public:
    explicit TCustomComboEdit(QWidget* parent = nullptr);
    ~TCustomComboEdit() override;

    TEditButton* Button() const { return button_; }
    QWidget* ButtonContainer() const { return container_; }

    QKeySequence ClickKey() const { return clickKey_; }
    void SetClickKey(const QKeySequence& value) { clickKey_ = value; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool DirectInput() const { return directInput_; }
    void SetDirectInput(bool value);
    bool AlwaysEnable() const { return alwaysEnable_; }
    void SetAlwaysEnable(bool value) { alwaysEnable_ = value; }
    TPopupAlign PopupAlign() const { return popupAlign_; }
    void SetPopupAlign(TPopupAlign value) { popupAlign_ = value; }
    TGlyphKind GlyphKind() const { return glyphKind_; }
    void SetGlyphKind(TGlyphKind value);
    QPixmap Glyph() const;
    void SetGlyph(const QPixmap& value);
    int NumGlyphs() const;
    void SetNumGlyphs(int value);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    QString ButtonHint() const;
    void SetButtonHint(const QString& value);
    bool PopupVisible() const { return popupVisible_; }
    TPopupWindow* Popup() const { return popup_; }

    // What a click on the button or the click key runs: nothing when read-only,
    // else OnButtonClick and then the edit's own action.
    void ButtonClick();
    // Closes a showing pop-up, taking its value when accepted.
    void PopupCloseUp(QObject* Sender, bool Accept);

    std::function<void(QObject* Sender)> OnButtonClick;

    QSize minimumSizeHint() const override;
    int MinimumHeight() const;

protected:
    // Opens or closes the pop-up; the dialog edits run their dialog instead.
    virtual void ButtonAction();
    virtual QPixmap DefaultButtonBitmap() const { return {}; }
    virtual int DefaultNumGlyphs() const { return 1; }
    virtual void OpenPopup(bool disableEdit);
    virtual void ShowPopupAt(const QPoint& screenPos);
    virtual void HidePopupWindow();
    virtual bool CanAcceptPopupValue(QVariant& value);
    virtual void TakeValue(const QVariant& value);
    virtual void PassValueToPopup(const QVariant& value);
    virtual QVariant ReadPopupValue();
    virtual void PopupChanged() {}
    virtual bool IsReadOnly() const;

    void SetPopup(TPopupWindow* popup);
    void Change() override;
    // While set, text changes do not fire OnChange.
    bool suppressChange_ = false;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtonLayout();
    void UpdateGlyph();
    void UpdateEditReadOnly();
    void ClosePopupQuietly();
    bool IsClickKey(const QKeyEvent* event) const;

    TEditButton* button_ = nullptr;
    QWidget* container_ = nullptr;
    TPopupWindow* popup_ = nullptr;
    QKeySequence clickKey_{QKeyCombination(Qt::AltModifier, Qt::Key_Down)};
    bool readOnly_ = false;
    bool directInput_ = true;
    bool alwaysEnable_ = false;
    bool popupVisible_ = false;
    bool popupDisablesEdit_ = false;
    bool closing_ = false;
    TPopupAlign popupAlign_ = epaRight;
    TGlyphKind glyphKind_ = gkCustom;
    QPixmap customGlyph_;
    int customNumGlyphs_ = 1;
    int buttonWidth_ = 21;
};

// Paints an edit's text itself, as a combo edit shows a value while unfocused
// (the numeric edit draws its formatted value so). With standardPaint on a
// right-to-left edit it only sets the edit's alignment and returns false,
// leaving the painting to the edit.
bool PaintComboEdit(TCustomComboEdit* editor, const QString& text, Qt::Alignment alignment, bool standardPaint,
                    QPainter& painter);

// ---- file name and directory edits --------------------------------------------

class TFileDirEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    explicit TFileDirEdit(QWidget* parent = nullptr);

    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool value);

    virtual QString LongPathText() const;
    virtual QString ShortPathText() const;
    virtual void TakeDroppedName(const QString& name) = 0;
    virtual void ClearDroppedList() {}
    // Hands dropped names over as a drop from the shell would.
    void DropFiles(const QStringList& names);

    std::function<void(QObject* Sender, QString& Name, bool& Action)> OnBeforeDialog;
    std::function<void(QObject* Sender, QString& Name, bool& Action)> OnAfterDialog;
    std::function<void(QObject* Sender)> OnDropFiles;

protected:
    QPixmap DefaultButtonBitmap() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool multipleNames_ = false;

private:
    bool acceptFiles_ = false;
};

enum TFileDialogKind { dkOpen, dkSave, dkOpenPicture, dkSavePicture };
// The file dialog's options (a set of FileDialogOption bits).
using TOpenOptions = int;
enum TFileEditStyle { fsEdit, fsComboBox };

class TFilenameEdit : public TFileDirEdit {
    Q_OBJECT
public:
    explicit TFilenameEdit(QWidget* parent = nullptr);

    QString FileName() const;
    void SetFileName(const QString& value);

    TFileDialogKind DialogKind() const { return dialogKind_; }
    void SetDialogKind(TFileDialogKind value) { dialogKind_ = value; }
    QString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString& value) { defaultExt_ = value; }
    TFileEditStyle FileEditStyle() const { return fileEditStyle_; }
    void SetFileEditStyle(TFileEditStyle value) { fileEditStyle_ = value; }
    QString Filter() const { return filter_; }
    void SetFilter(const QString& value) { filter_ = value; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int value) { filterIndex_ = value; }
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& value) { initialDir_ = value; }
    QStringList HistoryList() const { return historyList_; }
    void SetHistoryList(const QStringList& value) { historyList_ = value; }
    QString DialogTitle() const { return dialogTitle_; }
    void SetDialogTitle(const QString& value) { dialogTitle_ = value; }
    TOpenOptions DialogOptions() const { return dialogOptions_; }
    void SetDialogOptions(TOpenOptions value) { dialogOptions_ = value; }
    // The names dropped or chosen.
    QStringList DialogFiles() const { return files_; }

    void TakeDroppedName(const QString& name) override;
    void ClearDroppedList() override;

    // The text as a file name: blanks around it and one pair of surrounding
    // double quotes removed.
    static QString NormalizeFileName(const QString& text);
    // The first item of the text split as a command line, without its quotes.
    static QString FirstItem(const QString& text);
    static bool ValidFileName(const QString& name);

protected:
    void ButtonAction() override;

private:
    TFileDialogKind dialogKind_ = dkOpen;
    QString defaultExt_;
    TFileEditStyle fileEditStyle_ = fsEdit;
    QString filter_ = QStringLiteral("All files (*.*)|*.*");
    int filterIndex_ = 1;
    QString initialDir_;
    QStringList historyList_;
    QString dialogTitle_ = QStringLiteral("Browse");
    TOpenOptions dialogOptions_ = fdoHideReadOnly;
    QStringList files_;
};

enum TSelectDirOpt { sdAllowCreate = 1, sdPerformCreate = 2, sdPrompt = 4 };
using TSelectDirOpts = int;
enum TDirDialogKind { dkFramework, dkWin32 };

class TDirectoryEdit : public TFileDirEdit {
    Q_OBJECT
public:
    explicit TDirectoryEdit(QWidget* parent = nullptr);

    bool MultipleDirs() const { return multipleNames_; }
    void SetMultipleDirs(bool value) { multipleNames_ = value; }
    TSelectDirOpts DialogOptions() const { return dialogOptions_; }
    void SetDialogOptions(TSelectDirOpts value) { dialogOptions_ = value; }
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& value) { initialDir_ = value; }
    QString DialogText() const { return dialogText_; }
    void SetDialogText(const QString& value) { dialogText_ = value; }
    TDirDialogKind DialogKind() const { return dialogKind_; }
    void SetDialogKind(TDirDialogKind value) { dialogKind_ = value; }

    void TakeDroppedName(const QString& name) override;

protected:
    void ButtonAction() override;

private:
    TSelectDirOpts dialogOptions_ = 0;
    QString initialDir_;
    QString dialogText_;
    TDirDialogKind dialogKind_ = dkFramework;
};

// ---- date edit ------------------------------------------------------------------

enum TCalendarStyle { csPopup, csDialog };
enum TYearDigits { dyDefault, dyFour, dyTwo };

class TCustomDateEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    explicit TCustomDateEdit(QWidget* parent = nullptr);
    ~TCustomDateEdit() override;

    TDateTime Date() const { return GetDate(); }
    void SetDate(TDateTime value);
    TDateTime GetDate() const;
    virtual void SetDateAndSelect(TDateTime value);
    virtual void RefreshDateMask();

    QChar BlanksChar() const { return blanksChar_; }
    void SetBlanksChar(QChar value);
    QStringList CalendarHints() const { return calendarHints_; }
    void SetCalendarHints(const QStringList& value);
    TCalendarStyle CalendarStyle() const { return Popup() ? csPopup : csDialog; }
    void SetCalendarStyle(TCalendarStyle value);
    bool CheckOnExit() const { return checkOnExit_; }
    void SetCheckOnExit(bool value) { checkOnExit_ = value; }
    bool DefaultToday() const { return defaultToday_; }
    void SetDefaultToday(bool value) { defaultToday_ = value; }
    QString DialogTitle() const { return dialogTitle_; }
    void SetDialogTitle(const QString& value) { dialogTitle_ = value; }
    QColor PopupColor() const { return popupColor_; }
    void SetPopupColor(const QColor& value);
    TDayOfWeekName StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(TDayOfWeekName value);
    TDaysOfWeek Weekends() const { return weekends_; }
    void SetWeekends(const TDaysOfWeek& value);
    QColor WeekendColor() const { return weekendColor_; }
    void SetWeekendColor(const QColor& value);
    TYearDigits YearDigits() const { return yearDigits_; }
    void SetYearDigits(TYearDigits value);
    bool UseFourDigitYears() const;
    // The display and parse format in use ("DD/MM/YYYY" and the like).
    QString DateFormat() const { return dateFormat_; }
    // True when the text holds only blanks, the blank character and date separators.
    bool TextIsEmpty() const;

    // Leaving the edit with CheckOnExit: raises EConvertError on a text that is
    // not a date, else writes the date back normalised.
    void CheckValidDate();

    std::function<void(QObject* Sender, TDateTime& ADate, bool& Action)> OnAcceptDate;

protected:
    void ButtonAction() override;
    QPixmap DefaultButtonBitmap() const override;
    int DefaultNumGlyphs() const override { return 2; }
    bool CanAcceptPopupValue(QVariant& value) override;
    void TakeValue(const QVariant& value) override;
    void PassValueToPopup(const QVariant& value) override;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ApplyDate(TDateTime value);
    // The text read with the date format; false for an empty, partial or wrong text.
    bool TryTextToDate(TDateTime& out) const;
    void ConfigurePopup();
    void CreatePopup();

    QChar blanksChar_ = u' ';
    QStringList calendarHints_;
    bool checkOnExit_ = false;
    bool defaultToday_ = false;
    QString dialogTitle_ = QStringLiteral("Select a Date");
    QColor popupColor_;
    TDayOfWeekName startOfWeek_ = Mon;
    TDaysOfWeek weekends_{Sun};
    QColor weekendColor_{Qt::red};
    TYearDigits yearDigits_ = dyDefault;
    QString dateFormat_;
};

class TDateEdit : public TCustomDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
};
