#pragma once
// The pages a preview keeps, packed: the names, fonts, colours and pictures
// that repeat from item to item and page to page are kept once, and each item
// as a few bytes of kind, references, geometry and text (UTF-8), and the page
// so written is deflated against the first one. A page is unpacked into the page model when it is
// shown or painted. A long report's pages are held in a small fraction of the
// room of the page model itself.
#include "platform/report/ReportPage.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

class TReportPageStore {
public:
    void Add(const TReportPage& page);
    int Count() const { return int(pages_.size()); }
    // Page 1 to Count().
    TReportPage Page(int number) const;
    // The bytes the packed pages take.
    qint64 PackedBytes() const { return packedBytes_; }

private:
    class Escrita;
    class Leitura;
    int NameIndex(const QString& name);
    int FontIndex(const QFont& font);
    int ColorIndex(const QColor& color);
    int ImageIndex(const QImage& image);
    // A coordinate as its place in the table of those met so far.
    void Real(Escrita& w, double v);
    double Real(Leitura& r) const;
    static QByteArray Inflate(const QByteArray& deflated, const QByteArray& dicionario);

    std::vector<QByteArray> pages_;
    qint64 packedBytes_ = 0;
    QStringList names_;
    QHash<QString, int> nameIndex_;
    std::vector<QFont> fonts_;
    std::vector<QColor> colors_;
    std::vector<QImage> images_;
    QByteArray dictionary_;  // the first page, unpacked: the others are deflated against it
    std::vector<double> reals_;
    QHash<quint64, quint32> realIndex_;  // a coordinate's bits -> its place in reals_
};
