/*
 * Packs each laid-out page into a compact byte form, deflates it, and unpacks it again on request.
 * Add writes the page number, size and every item through Escrita, turning names, fonts, colours,
 * images and coordinates into indices of tables the store shares across all its pages, then
 * deflates the bytes with the first page as the preset dictionary. Page inflates and reads them
 * back through Leitura, checking every count, length and index against the data and the tables.
 * Because pages refer to those shared tables and to page 1's bytes, a page can only be read back
 * by the store that wrote it, and the tables are only ever appended to.
 */
#include "platform/report/ReportPageStore.h"

#include "platform/rtl/Exceptions.h"

#include <cstring>
#include <zlib.h>

namespace {

// Distinct coordinates kept in the store's table; past it they are written
// whole (a report whose positions never repeat does not grow the table).
constexpr std::size_t kMaxReais = 1 << 16;

// Pages are deflated against the first page laid out: the header, the column
// titles and the texts a report repeats page after page are then a reference
// each. Deflate looks back this far at the most.
constexpr qsizetype kMaxDicionario = 32 * 1024;

// Raw deflate (negative window bits: no zlib header or checksum) at level 6 with a 32 KB window;
// the output is sized by deflateBound so that a single Z_FINISH call must end the stream, and
// anything else raises an Exception. Inflate has to use the same raw format and the same
// dictionary.
QByteArray Deflate(const QByteArray& dados, const QByteArray& dicionario)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception(QStringLiteral("Memória insuficiente para guardar a página do relatório."));
    // An empty dictionary, as for page 1, is not set at all; Inflate skips it in the same case.
    if (!dicionario.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dicionario.constData()), uInt(dicionario.size()));
    QByteArray saida(qsizetype(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    const auto escritos = qsizetype(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw Exception(QStringLiteral("Não foi possível guardar a página do relatório."));
    // Cut back from the bound to the bytes actually written.
    saida.truncate(escritos);
    return saida;
}

}  // namespace

// Appends encoded values to the caller's buffer, which must outlive it; no tags or types are
// written, so Leitura has to make the same calls in the same order.
class TReportPageStore::Escrita {
public:
    explicit Escrita(QByteArray& out) : out_(out) {}
    void Byte(quint8 v) { out_.append(char(v)); }
    // Base-128, small numbers (indices, counts) in one byte.
    void Numero(quint64 v)
    {
        // Seven bits per byte, low bits first, the high bit marking that more follow. Example: 300
        // is written 0xAC (44 with the high bit) then 0x02, and read back as 44 + 2·128.
        while (v >= 0x80) {
            out_.append(char(quint8(v | 0x80)));
            v >>= 7;
        }
        out_.append(char(quint8(v)));
    }
    // The double's raw eight bytes in the machine's byte order, read back the same way by
    // Leitura::Double.
    void Double(double v) { out_.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v)); }
    // As UTF-8: the report's texts are mostly Latin letters, one byte each.
    void Texto(const QString& s)
    {
        // The length is the UTF-8 byte count, not the character count: "é" counts 2.
        const QByteArray utf8 = s.toUtf8();
        Numero(quint64(utf8.size()));
        out_.append(utf8);
    }

private:
    QByteArray& out_;
};

// Reads back what Escrita wrote, from a buffer that must outlive it; any read past the end or any
// malformed value raises the corrupt-page Exception instead of reading out of bounds.
class TReportPageStore::Leitura {
public:
    explicit Leitura(const QByteArray& in) : in_(in) {}
    [[noreturn]] static void Corrompida() { throw Exception(QStringLiteral("Página do relatório corrompida.")); }
    quint8 Byte()
    {
        if (pos_ >= in_.size())
            Corrompida();
        return quint8(in_[pos_++]);
    }
    quint64 Numero()
    {
        quint64 v = 0;
        // At most ten bytes (shifts 0 to 63): a longer run of continuation bytes is taken as
        // corruption.
        for (int desloca = 0; desloca < 64; desloca += 7) {
            const quint8 b = Byte();
            v |= quint64(b & 0x7f) << desloca;
            if (!(b & 0x80))
                return v;
        }
        Corrompida();
    }
    double Double()
    {
        double v = 0;
        if (pos_ + qsizetype(sizeof v) > in_.size())
            Corrompida();
        std::memcpy(&v, in_.constData() + pos_, sizeof v);
        pos_ += qsizetype(sizeof v);
        return v;
    }
    QString Texto()
    {
        const quint64 n = Numero();
        // Checked against the bytes left, so a damaged length cannot read past the buffer.
        if (n > quint64(in_.size() - pos_))
            Corrompida();
        QString s = QString::fromUtf8(in_.constData() + pos_, qsizetype(n));
        pos_ += qsizetype(n);
        return s;
    }
    qsizetype Posicao() const { return pos_; }

private:
    const QByteArray& in_;
    qsizetype pos_ = 0;
};

// Even numbers are table indices shifted left by one; 1 marks a raw double that follows. Example:
// the first coordinate met takes index 0 and is written 0x00, one at index 5 is written 10, still
// one byte; once 65536 values are held, a new one is written 1 plus eight bytes. Values are
// matched by their bits, so 0.0 and -0.0 get separate entries.
void TReportPageStore::Real(Escrita& w, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    auto found = realIndex_.constFind(bits);
    // A new value joins the table only while there is room; otherwise found stays at the end and
    // the raw form below is chosen.
    if (found == realIndex_.constEnd() && reals_.size() < kMaxReais) {
        reals_.push_back(v);
        found = realIndex_.insert(bits, quint32(reals_.size() - 1));
    }
    if (found != realIndex_.constEnd()) {
        w.Numero(quint64(*found) << 1);
    } else {
        w.Numero(1);
        w.Double(v);
    }
}

// An index beyond the table is corruption.
double TReportPageStore::Real(Leitura& r) const
{
    const quint64 v = r.Numero();
    if (v & 1)
        return r.Double();
    if ((v >> 1) >= reals_.size())
        Leitura::Corrompida();
    return reals_[std::size_t(v >> 1)];
}

// Element and band names share one table, found by hash; an index is the name's position in
// names_, stable because names are only appended.
int TReportPageStore::NameIndex(const QString& name)
{
    if (auto found = nameIndex_.constFind(name); found != nameIndex_.constEnd())
        return *found;
    names_ << name;
    nameIndex_.insert(name, int(names_.size() - 1));
    return int(names_.size() - 1);
}

// The first loop finds a font sharing the same data (isCopyOf), newest entries first, without
// comparing values; only then are values compared, and a value match is appended as a new entry so
// its copies are found by the first loop from then on. One font can therefore hold several
// indices, all reading back as equal fonts.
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

// Linear search by value; an unknown colour is appended.
int TReportPageStore::ColorIndex(const QColor& color)
{
    for (size_t i = 0; i < colors_.size(); ++i)
        if (colors_[i] == color)
            return int(i);
    colors_.push_back(color);
    return int(colors_.size() - 1);
}

// A matching cacheKey means the same shared image data and avoids comparing pixels; the full
// comparison catches equal pictures held as separate data.
int TReportPageStore::ImageIndex(const QImage& image)
{
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i].cacheKey() == image.cacheKey() || images_[i] == image)
            return int(i);
    images_.push_back(image);
    return int(images_.size() - 1);
}

// Writes the number, width, height and item count, then for each item its kind byte, name and band
// indices, rectangle and the fields of its kind. Page reads in exactly this order, so the two must
// change together.
void TReportPageStore::Add(const TReportPage& page)
{
    QByteArray packed;
    Escrita w(packed);
    auto retangulo = [&](const QRectF& r) {
        Real(w, r.x());
        Real(w, r.y());
        Real(w, r.width());
        Real(w, r.height());
    };
    w.Numero(quint64(qint64(page.number)));
    Real(w, page.size.width());
    Real(w, page.size.height());
    w.Numero(page.items.size());
    for (const TReportItem& item : page.items) {
        w.Byte(quint8(item.kind));
        w.Numero(quint64(NameIndex(item.name)));
        w.Numero(quint64(NameIndex(item.band)));
        retangulo(item.rect);
        switch (item.kind) {
        case TReportItem::Kind::Text: {
            w.Numero(quint64(FontIndex(item.font)));
            w.Numero(quint64(ColorIndex(item.color)));
            w.Numero(quint64(item.alignment.toInt()));
            Real(w, item.lineHeight);
            // Most texts are their own single line: the line is not kept twice.
            const bool proprias = item.lines.size() == 1 && item.lines[0] == item.text;
            // Bit 1 is clip, bit 2 means the lines are just the text; a clipped single-line text
            // writes 3.
            w.Byte(quint8((item.clip ? 1 : 0) | (proprias ? 2 : 0)));
            w.Texto(item.text);
            if (!proprias) {
                w.Numero(quint64(item.lines.size()));
                for (const QString& l : item.lines)
                    w.Texto(l);
            }
            break;
        }
        case TReportItem::Kind::Line:
        case TReportItem::Kind::Rect:
            Real(w, item.line.x1());
            Real(w, item.line.y1());
            Real(w, item.line.x2());
            Real(w, item.line.y2());
            Real(w, item.penWidth);
            w.Numero(quint64(ColorIndex(item.penColor)));
            break;
        case TReportItem::Kind::Image:
            w.Numero(quint64(ImageIndex(item.image)));
            retangulo(item.target);
            break;
        }
    }
    // Deflated: a page repeats its names' references, fonts, positions and
    // many of its texts from item to item and from the first page, and is
    // unpacked only to be shown or painted, which inflating a few kilobytes
    // does not delay.
    QByteArray deflated;
    // The stored record starts with the unpacked size as a Numero, so Inflate can allocate the
    // output exactly and check it.
    Escrita tamanho(deflated);
    tamanho.Numero(quint64(packed.size()));
    deflated += Deflate(packed, dictionary_);
    // Drops the spare capacity left by the appends, since many pages are held at once.
    deflated.squeeze();
    // Only the first page becomes the dictionary, and only after it has been deflated, so page 1
    // itself is deflated without one; only its last 32 KB are kept.
    if (pages_.empty())
        dictionary_ = packed.right(kMaxDicionario);
    // The count includes each record's size prefix.
    packedBytes_ += deflated.size();
    pages_.push_back(std::move(deflated));
}

QByteArray TReportPageStore::Inflate(const QByteArray& deflated, const QByteArray& dicionario)
{
    Leitura cabecalho(deflated);
    const quint64 tamanho = cabecalho.Numero();
    const qsizetype inicio = cabecalho.Posicao();
    // Deflate packs at most about a thousand to one.
    if (tamanho > quint64(deflated.size()) * 1032 + 64)
        Leitura::Corrompida();
    // Allocated only after the bound check: with 100 stored bytes, a claimed size above 103264
    // never gets here.
    QByteArray saida(qsizetype(tamanho), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        Leitura::Corrompida();
    // Same choice as in Add: no dictionary for page 1.
    if (!dicionario.isEmpty())
        inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dicionario.constData()), uInt(dicionario.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData() + inicio));
    z.avail_in = uInt(deflated.size() - inicio);
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = inflate(&z, Z_FINISH);
    // Complete only when the stream ended and produced exactly the recorded size; short output is
    // corruption.
    const bool completa = r == Z_STREAM_END && z.total_out == tamanho;
    inflateEnd(&z);
    if (!completa)
        Leitura::Corrompida();
    return saida;
}

// A number out of range gives an empty page (number 0, no items) rather than an error; a decoding
// failure raises the corrupt-page Exception.
TReportPage TReportPageStore::Page(int number) const
{
    TReportPage page;
    if (number < 1 || number > Count())
        return page;
    // Page 1 was deflated before the dictionary existed, so it is inflated without one.
    const QByteArray packed = Inflate(pages_[size_t(number - 1)], number == 1 ? QByteArray() : dictionary_);
    Leitura r(packed);
    auto retangulo = [&] {
        // Separate declarators are evaluated in order, x, y, width, height; QRectF(Real(r),
        // Real(r), ...) would leave the order of the reads unspecified.
        const double x = Real(r), y = Real(r), w = Real(r), h = Real(r);
        return QRectF(x, y, w, h);
    };
    // Every table reference is checked against the table's current size before it is used.
    auto indice = [&](size_t limite) {
        const quint64 i = r.Numero();
        if (i >= limite)
            Leitura::Corrompida();
        return size_t(i);
    };
    page.number = int(qint64(r.Numero()));
    // The width is read into its own variable first because the order in which constructor
    // arguments are evaluated is unspecified.
    const double largura = Real(r);
    page.size = QSizeF(largura, Real(r));
    // Each item takes a few bytes at the least: a count beyond that is not
    // believed.
    const quint64 n = r.Numero();
    if (n > quint64(packed.size()))
        Leitura::Corrompida();
    page.items.resize(size_t(n));
    for (TReportItem& item : page.items) {
        // The kind byte is cast without a check; an unknown value reaches the default branch below
        // and is rejected.
        item.kind = TReportItem::Kind(r.Byte());
        item.name = names_[qsizetype(indice(size_t(names_.size())))];
        item.band = names_[qsizetype(indice(size_t(names_.size())))];
        item.rect = retangulo();
        switch (item.kind) {
        case TReportItem::Kind::Text: {
            item.font = fonts_[indice(fonts_.size())];
            item.color = colors_[indice(colors_.size())];
            item.alignment = Qt::Alignment(int(r.Numero()));
            item.lineHeight = Real(r);
            const quint8 marcas = r.Byte();
            item.clip = marcas & 1;
            item.text = r.Texto();
            // Flag 2: the lines are the text alone, as Add wrote them.
            if (marcas & 2) {
                item.lines = QStringList{item.text};
            } else {
                const quint64 linhas = r.Numero();
                // As with the item count, a line count larger than the byte count cannot be
                // genuine.
                if (linhas > quint64(packed.size()))
                    Leitura::Corrompida();
                for (quint64 i = 0; i < linhas; ++i)
                    item.lines << r.Texto();
            }
            break;
        }
        case TReportItem::Kind::Line:
        case TReportItem::Kind::Rect: {
            const double x1 = Real(r), y1 = Real(r), x2 = Real(r), y2 = Real(r);
            item.line = QLineF(x1, y1, x2, y2);
            item.penWidth = Real(r);
            item.penColor = colors_[indice(colors_.size())];
            break;
        }
        case TReportItem::Kind::Image:
            item.image = images_[indice(images_.size())];
            item.target = retangulo();
            break;
        default:
            Leitura::Corrompida();
        }
    }
    return page;
}
