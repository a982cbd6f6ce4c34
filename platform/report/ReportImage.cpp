/*
 * Loads the picture of an image element from a JPEG file or from JPEG bytes in memory, replacing
 * any picture it held.
 */
#include "platform/report/ReportImage.h"

#include "platform/report/JpegImage.h"

TReportImage::TReportImage(TReportBand* band) : TReportElement(band) {}

void TReportImage::LoadFromFile(const QString& fileName)
{
    picture_ = LoadJpegFile(fileName);
}

void TReportImage::LoadJpeg(const QByteArray& data)
{
    picture_ = DecodeJpeg(data);
}
