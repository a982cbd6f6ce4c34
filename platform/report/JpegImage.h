#pragma once
// JPEG pictures of report layouts, decoded with libjpeg (the toolkit's own
// image plugins may be missing on the machine).
#include <QByteArray>
#include <QImage>
#include <QString>

// Raises Exception with a Portuguese text on data that is not a readable JPEG.
QImage DecodeJpeg(const QByteArray& data);
// Raises EInOutError when the file cannot be read, Exception when it is not a JPEG.
QImage LoadJpegFile(const QString& fileName);
// True when the bytes start with a JPEG signature.
bool IsJpeg(const QByteArray& data);
