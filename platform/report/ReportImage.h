#pragma once
// A picture on a band: drawn at its own size from the element's corner (or
// centred in it), or stretched to fill the element.
#include "platform/report/ReportElement.h"

#include <QByteArray>
#include <QImage>

class TReportImage : public TReportElement {
    Q_OBJECT
public:
    explicit TReportImage(TReportBand* band);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& image) { picture_ = image; }
    // JPEG through libjpeg; raises Exception on a file that is not one.
    void LoadFromFile(const QString& fileName);
    void LoadJpeg(const QByteArray& data);

    bool Stretch() const { return stretch_; }
    void SetStretch(bool b) { stretch_ = b; }
    bool Center() const { return center_; }
    void SetCenter(bool b) { center_ = b; }

private:
    QImage picture_;
    bool stretch_ = false, center_ = false;
};
