#pragma once
// The hint window that shows cell markup (bold sizes while a column or row is
// sized, positions while a scroll bar's thumb is dragged). It never takes the
// focus and stays inside the screen; a new caption shows only when the window
// is activated again or repainted.
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class THTMLHintWindow : public QWidget {
    Q_OBJECT
public:
    explicit THTMLHintWindow(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    // Stores the text; the window keeps showing the old one until repainted.
    void SetCaption(const QString& s) { caption_ = s; }
    QColor Color() const { return color_; }
    void SetColor(const QColor& c) { color_ = c; }
    // From (0, 0) to the measured width and height of the markup.
    QRect CalcHintRect(int MaxWidth, const QString& AHint);
    // Shows the hint with its top-left corner at Rect's (screen coordinates),
    // sized to the markup plus its margins and moved to stay 2 pixels inside
    // the screen, on top of every window and without taking the activation.
    void ActivateHint(const QRect& Rect, const QString& AHint);
    // The size of the last measured text.
    QSize TextSize() const { return textSize_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
    QColor color_{255, 255, 225};
    QSize textSize_;
};
