#include "platform/report/ReportPageStore.h"

#include "platform/rtl/Exceptions.h"

#include <cstring>

namespace {

class Escrita {
public:
    explicit Escrita(QByteArray& out) : out_(out) {}
    template <class T>
    void Valor(T v)
    {
        out_.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v));
    }
    // As UTF-8: the report's texts are mostly Latin letters, one byte each.
    void Texto(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        Valor<quint32>(quint32(utf8.size()));
        out_.append(utf8);
    }
    void Retangulo(const QRectF& r)
    {
        Valor(r.x());
        Valor(r.y());
        Valor(r.width());
        Valor(r.height());
    }

private:
    QByteArray& out_;
};

class Leitura {
public:
    explicit Leitura(const QByteArray& in) : in_(in) {}
    template <class T>
    T Valor()
    {
        T v{};
        if (pos_ + qsizetype(sizeof v) > in_.size())
            throw Exception(QStringLiteral("Página do relatório corrompida."));
        std::memcpy(&v, in_.constData() + pos_, sizeof v);
        pos_ += qsizetype(sizeof v);
        return v;
    }
    QString Texto()
    {
        const auto n = qsizetype(Valor<quint32>());
        if (n < 0 || n > in_.size() - pos_)
            throw Exception(QStringLiteral("Página do relatório corrompida."));
        QString s = QString::fromUtf8(in_.constData() + pos_, n);
        pos_ += n;
        return s;
    }
    QRectF Retangulo()
    {
        const double x = Valor<double>(), y = Valor<double>(), w = Valor<double>(), h = Valor<double>();
        return QRectF(x, y, w, h);
    }

private:
    const QByteArray& in_;
    qsizetype pos_ = 0;
};

}  // namespace

int TReportPageStore::NameIndex(const QString& name)
{
    if (auto found = nameIndex_.constFind(name); found != nameIndex_.constEnd())
        return *found;
    names_ << name;
    nameIndex_.insert(name, int(names_.size() - 1));
    return int(names_.size() - 1);
}

int TReportPageStore::FontIndex(const QFont& font)
{
    // Items hand out copies of their element's font: the same data first.
    for (size_t i = fonts_.size(); i-- > 0;)
        if (fonts_[i].isCopyOf(font))
            return int(i);
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font) {
            fonts_.push_back(font);  // known by this copy too from now on
            return int(fonts_.size() - 1);
        }
    fonts_.push_back(font);
    return int(fonts_.size() - 1);
}

int TReportPageStore::ColorIndex(const QColor& color)
{
    for (size_t i = 0; i < colors_.size(); ++i)
        if (colors_[i] == color)
            return int(i);
    colors_.push_back(color);
    return int(colors_.size() - 1);
}

int TReportPageStore::ImageIndex(const QImage& image)
{
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i].cacheKey() == image.cacheKey() || images_[i] == image)
            return int(i);
    images_.push_back(image);
    return int(images_.size() - 1);
}

void TReportPageStore::Add(const TReportPage& page)
{
    QByteArray packed;
    Escrita w(packed);
    w.Valor<qint32>(page.number);
    w.Valor(page.size.width());
    w.Valor(page.size.height());
    w.Valor<quint32>(quint32(page.items.size()));
    for (const TReportItem& item : page.items) {
        w.Valor<quint8>(quint8(item.kind));
        w.Valor<quint32>(quint32(NameIndex(item.name)));
        w.Valor<quint32>(quint32(NameIndex(item.band)));
        w.Retangulo(item.rect);
        switch (item.kind) {
        case TReportItem::Kind::Text: {
            w.Valor<quint32>(quint32(FontIndex(item.font)));
            w.Valor<quint32>(quint32(ColorIndex(item.color)));
            w.Valor<quint16>(quint16(item.alignment));
            w.Valor(item.lineHeight);
            // Most texts are their own single line: the line is not kept twice.
            const bool proprias = item.lines.size() == 1 && item.lines[0] == item.text;
            w.Valor<quint8>(quint8((item.clip ? 1 : 0) | (proprias ? 2 : 0)));
            w.Texto(item.text);
            if (!proprias) {
                w.Valor<quint32>(quint32(item.lines.size()));
                for (const QString& l : item.lines)
                    w.Texto(l);
            }
            break;
        }
        case TReportItem::Kind::Line:
        case TReportItem::Kind::Rect:
            w.Valor(item.line.x1());
            w.Valor(item.line.y1());
            w.Valor(item.line.x2());
            w.Valor(item.line.y2());
            w.Valor(item.penWidth);
            w.Valor<quint32>(quint32(ColorIndex(item.penColor)));
            break;
        case TReportItem::Kind::Image:
            w.Valor<quint32>(quint32(ImageIndex(item.image)));
            w.Retangulo(item.target);
            break;
        }
    }
    // Deflated: a page repeats its names' references, fonts, geometry and
    // many of its texts from item to item, and is unpacked only to be shown
    // or painted, which inflating a few kilobytes does not delay.
    QByteArray deflated = qCompress(packed, 1);
    deflated.squeeze();
    packedBytes_ += deflated.size();
    pages_.push_back(std::move(deflated));
}

TReportPage TReportPageStore::Page(int number) const
{
    TReportPage page;
    if (number < 1 || number > Count())
        return page;
    const QByteArray& deflated = pages_[size_t(number - 1)];
    const QByteArray packed = qUncompress(deflated);
    if (packed.isEmpty() && !deflated.isEmpty())
        throw Exception(QStringLiteral("Página do relatório corrompida."));
    Leitura r(packed);
    page.number = r.Valor<qint32>();
    const double largura = r.Valor<double>();
    page.size = QSizeF(largura, r.Valor<double>());
    const quint32 n = r.Valor<quint32>();
    page.items.resize(n);
    auto indice = [&](size_t limite) {
        const quint32 i = r.Valor<quint32>();
        if (i >= limite)
            throw Exception(QStringLiteral("Página do relatório corrompida."));
        return size_t(i);
    };
    for (TReportItem& item : page.items) {
        item.kind = TReportItem::Kind(r.Valor<quint8>());
        item.name = names_[qsizetype(indice(size_t(names_.size())))];
        item.band = names_[qsizetype(indice(size_t(names_.size())))];
        item.rect = r.Retangulo();
        switch (item.kind) {
        case TReportItem::Kind::Text: {
            item.font = fonts_[indice(fonts_.size())];
            item.color = colors_[indice(colors_.size())];
            item.alignment = Qt::Alignment(r.Valor<quint16>());
            item.lineHeight = r.Valor<double>();
            const quint8 marcas = r.Valor<quint8>();
            item.clip = marcas & 1;
            item.text = r.Texto();
            if (marcas & 2) {
                item.lines = QStringList{item.text};
            } else {
                const quint32 linhas = r.Valor<quint32>();
                for (quint32 i = 0; i < linhas; ++i)
                    item.lines << r.Texto();
            }
            break;
        }
        case TReportItem::Kind::Line:
        case TReportItem::Kind::Rect: {
            const double x1 = r.Valor<double>(), y1 = r.Valor<double>(), x2 = r.Valor<double>(),
                         y2 = r.Valor<double>();
            item.line = QLineF(x1, y1, x2, y2);
            item.penWidth = r.Valor<double>();
            item.penColor = colors_[indice(colors_.size())];
            break;
        }
        case TReportItem::Kind::Image:
            item.image = images_[indice(images_.size())];
            item.target = r.Retangulo();
            break;
        }
    }
    return page;
}
