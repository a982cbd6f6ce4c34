#pragma once
// Base of everything placed on a band. Positions and sizes are layout pixels
// (1/96 inch) from the band's top-left corner; an element lying wholly off the
// paper is not printed.
#include <QObject>

class TReportBand;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TReportElement : public QObject {
    Q_OBJECT
public:
    explicit TReportElement(TReportBand* band);

    TReportBand* Band() const;

    double Left() const { return left_; }
    void SetLeft(double v) { left_ = v; }
    double Top() const { return top_; }
    void SetTop(double v) { top_ = v; }
    double Width() const { return width_; }
    void SetWidth(double v) { width_ = v; }
    double Height() const { return height_; }
    void SetHeight(double v) { height_ = v; }
    void SetBounds(double left, double top, double width, double height);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool b) { enabled_ = b; }

private:
    double left_ = 0, top_ = 0, width_ = 65, height_ = 17;
    bool enabled_ = true;
};
