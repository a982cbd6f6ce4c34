#pragma once
// A small calculator: a display over a panel of flat buttons, driven by the
// buttons or by keys, and the pop-up that a numeric edit drops down from its
// button to compute a value.
#include "controls/ToolEdit.h"

#include <QString>
#include <functional>

class QLabel;
class QToolButton;

class TLocCalculator : public QFrame {
    Q_OBJECT
public:
    enum TCalcState { csFirst, csValid, csError };

    explicit TLocCalculator(QWidget* parent = nullptr);
    ~TLocCalculator() override;

    int Precision() const { return precision_; }
    void SetPrecision(int value);
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool value) { beepOnError_ = value; }

    // The number shown; asking while "Error" is shown beeps and gives 0.
    double Value();
    void SetValue(double value);
    QString DisplayText() const { return display_; }
    double Memory() const { return memory_; }
    TCalcState Status() const { return status_; }

    // One key as the buttons name them: digits, the decimal separator, "+",
    // "-", "*", "/", "%", "=", "Q" (square root), "R" (reciprocal), "_"
    // (sign), "C", backspace (8), Enter (13, as "=") and Escape (27, as "C").
    // False when the key is not the calculator's.
    bool CalcKey(QChar key);
    // The memory keys "MP", "MS", "MR", "MC".
    void MemoryKey(const QString& key);
    void Clear();
    void CopyToClipboard() const;
    void PasteFromClipboard();
    // True for the keys CalcKey takes.
    static bool IsCalcKey(QChar key);

    QToolButton* Botao(const QString& caption) const;

    // After "=", Enter or "%" with no error on the display.
    std::function<void(QObject* Sender)> OnResult;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Mostra(double value);
    void Erro();
    void Refused() const;
    double DisplayValue() const;
    void UpdateLabel();

    QLabel* lblDisplay_ = nullptr;
    QList<QToolButton*> botoes_;
    QString display_ = QStringLiteral("0");
    double operand_ = 0.0;
    double memory_ = 0.0;
    QChar operator_ = u'=';
    TCalcState status_ = csFirst;
    int precision_ = 15;
    bool beepOnError_ = true;
};

class TPopupCalculator : public TPopupWindow {
    Q_OBJECT
public:
    explicit TPopupCalculator(QWidget* owner);
    ~TPopupCalculator() override;

    TLocCalculator* Calculator() const { return calculator_; }

    QVariant ReadValue() const override;
    void WriteValue(const QVariant& value) override;
    bool PopupKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void PopupKeyPress(QChar ch) override;

private:
    TLocCalculator* calculator_ = nullptr;
};
