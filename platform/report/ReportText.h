#pragma once
// An element that prints a text: its font and colour, alignment, and how the
// text fits the element (auto-size widens it to the text, word wrap breaks the
// text at the element's width, auto-stretch lets it grow downwards, taking its
// band along).
#include "platform/report/ReportElement.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class TReport;

class TReportText : public TReportElement {
    Q_OBJECT
public:
    explicit TReportText(TReportBand* band);

    const QFont& Font() const { return font_; }
    QFont& Font() { return font_; }
    void SetFont(const QFont& f) { font_ = f; }
    const QColor& FontColor() const { return color_; }
    void SetFontColor(const QColor& c) { color_ = c; }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool b) { autoSize_ = b; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool b) { wordWrap_ = b; }
    bool AutoStretch() const { return autoStretch_; }
    void SetAutoStretch(bool b) { autoStretch_ = b; }

    // The text the element would print now (current row, page and date),
    // before OnPrint sees it.
    virtual QString PrintValue(const TReport& report) const = 0;

    // Called each time the element prints; may replace the text and change the
    // element's font or colour.
    std::function<void(TReportText& sender, QString& value)> OnPrint;

private:
    QFont font_;
    QColor color_ = Qt::black;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = false, wordWrap_ = false, autoStretch_ = false;
};
