#pragma once
// The page model of a prepared report: what each page carries, in layout
// pixels (1/96 inch) from the top-left corner of the paper. Preview, printer
// and PDF paint it; tests read it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

struct TReportItem {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QString name;  // objectName of the element that printed it
    QString band;  // objectName of its band
    QRectF rect;   // the element's place on the page

    // Text: the printed value, already broken into lines.
    QString text;
    QStringList lines;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
    double lineHeight = 0;
    bool clip = false;  // fixed-size text is cut at its rectangle

    // Line and rectangle.
    QLineF line;
    double penWidth = 1;
    QColor penColor = Qt::black;

    // Image: drawn into target, cut at rect.
    QImage image;
    QRectF target;
};

struct TReportPage {
    int number = 0;
    QSizeF size;
    std::vector<TReportItem> items;

    // The first item of the element, or nullptr.
    const TReportItem* Find(const QString& name) const;
    std::vector<const TReportItem*> FindAll(const QString& name) const;
    // The texts printed by an element, top to bottom as they were placed.
    QStringList Texts(const QString& name) const;
};
