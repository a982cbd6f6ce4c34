#pragma once
// Small pop-up windows of the grid: the lime arrows that mark where a moved
// column will land, and a raised button-faced panel.
#include <QWidget>

class TArrowWindow : public QWidget {
    Q_OBJECT
public:
    // 0 pointing up, 1 down, 2 right, 3 left.
    TArrowWindow(int direction, QWidget* parent = nullptr);
    int Direction() const { return direction_; }
    // The seven corners of the arrow's outline.
    static QPolygon Outline(int direction);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int direction_;
};

class TPopupButton : public QWidget {
    Q_OBJECT
public:
    explicit TPopupButton(QWidget* parent = nullptr);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& s);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
};
