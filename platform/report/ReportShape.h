#pragma once
// A line across the element (horizontal through its middle, or vertical) or
// its outline, drawn with a pen whose width is in layout pixels.
#include "platform/report/ReportElement.h"

#include <QColor>

enum TShapeKind { qrsRectangle, qrsHorLine, qrsVertLine };

class TReportShape : public TReportElement {
    Q_OBJECT
public:
    explicit TReportShape(TReportBand* band, TShapeKind shape = qrsHorLine);

    TShapeKind Shape() const { return shape_; }
    void SetShape(TShapeKind s) { shape_ = s; }
    double PenWidth() const { return penWidth_; }
    void SetPenWidth(double w) { penWidth_ = w; }
    const QColor& PenColor() const { return penColor_; }
    void SetPenColor(const QColor& c) { penColor_ = c; }

private:
    TShapeKind shape_;
    double penWidth_ = 1;
    QColor penColor_ = Qt::black;
};
