#pragma once
// Numeric edits: a floating-point Value shown with a display format while the
// control is not focused and as a plain number while it is; keys are filtered
// so that only a number can be typed, and the value is kept inside an
// optional range. The currency edit shows no button.
#include "controls/ToolEdit.h"

class TPopupCalculator;

#include <QString>

class TCustomNumEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    explicit TCustomNumEdit(QWidget* parent = nullptr);
    ~TCustomNumEdit() override;

    // Reading takes the typed text first (parsed and brought into range).
    double Value();
    void SetValue(double value);
    int DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(int value);
    QString DisplayFormat() const { return displayFormat_.isEmpty() ? DefaultDisplayFormat() : displayFormat_; }
    void SetDisplayFormat(const QString& value);
    // True when the display format differs from the default one.
    bool StoredDisplayFormat() const { return !displayFormat_.isEmpty() && displayFormat_ != DefaultDisplayFormat(); }
    double MinValue() const { return minValue_; }
    void SetMinValue(double value);
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value);
    bool ZeroEmpty() const { return zeroEmpty_; }
    void SetZeroEmpty(bool value);
    bool FormatOnEditing() const { return formatOnEditing_; }
    void SetFormatOnEditing(bool value);
    bool CheckOnExit() const { return checkOnExit_; }
    void SetCheckOnExit(bool value) { checkOnExit_ = value; }
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool value) { beepOnError_ = value; }
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment value);
    // The limit counts the characters of the plain number: the group
    // separators put in while editing never cut a typed digit off.
    int MaxLength() const { return numMaxLength_; }
    void SetMaxLength(int value);
    // The edit text; writing it parses it into Value.
    QString Text() const { return EditText(); }
    void SetText(const QString& value);

    // The calculator dropped down from the button.
    TPopupCalculator* Calculator() const { return calculator_; }

    // What the control shows while unfocused.
    QString DisplayText() const;
    // Clamps value into the range; with raise set, a value that had to change
    // raises ERangeError instead.
    double CheckValue(double value, bool raise) const;
    // Parses the edit text back into Value (brought into range).
    void ReformatEditText();
    // What leaving the control does: the range check (raising with
    // CheckOnExit), the text parsed back into Value, the caret to the start.
    void ExitCheck();

    // Trimmed text with thousands separators dropped and "." or "," turned
    // into the decimal separator; "" gives "0", "-" gives "-0".
    static QString TextToValText(const QString& text);

protected:
    virtual QString DefaultDisplayFormat() const { return QStringLiteral(",0.##"); }
    // The plain text of the value (format "0" with DecimalPlaces "#").
    QString EditTextOfValue(double value) const;
    void DataChanged();
    bool IsValidChar(QChar key) const;

    bool CanAcceptPopupValue(QVariant& value) override;
    void TakeValue(const QVariant& value) override;
    void PassValueToPopup(const QVariant& value) override;
    void keyPressEvent(QKeyEvent* event) override;
    void KeyPress(QChar& Key) override;
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void Change() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormatTextWhileEditing();
    void Refused();

    TPopupCalculator* calculator_ = nullptr;
    double value_ = 0.0;
    int decimalPlaces_ = 2;
    QString displayFormat_;
    double minValue_ = 0.0;
    double maxValue_ = 0.0;
    bool zeroEmpty_ = true;
    bool formatOnEditing_ = false;
    bool checkOnExit_ = false;
    bool beepOnError_ = true;
    bool focused_ = false;
    bool formatting_ = false;
    int numMaxLength_ = 0;
    Qt::Alignment alignment_ = Qt::AlignRight;
};

class TCurrencyEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget* parent = nullptr);

    // ",0." with the currency decimals and the currency symbol placed as the
    // settings' currency format says, the same for both signs.
    static QString CurrencyDisplayFormat();

protected:
    QString DefaultDisplayFormat() const override { return CurrencyDisplayFormat(); }
};
