#include "platform/report/ReportEngine.h"

#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBand.h"
#include "platform/report/ReportImage.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportSysData.h"
#include "platform/report/ReportText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Text is measured on a 96 dpi device, the unit of the layout.
const QImage& MeasuringDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return device;
}

const QPaintDevice* Device()
{
    return &MeasuringDevice();
}

Qt::Alignment ToQt(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

constexpr double kEpsilon = 0.01;

// What a font measures at 96 dpi, kept for the fonts a report uses: its line
// spacing and the advance of each Latin-1 character. Every field of every row
// is measured; asking the font engine each time costs more than the layout.
struct Medidas {
    QFont font;
    double lineSpacing = 0;
    double advances[256] = {};
    // Widths of whole lines measured so far (the captions of every page).
    QHash<QString, double> larguras;
    // Paragraphs broken so far, with the width they were broken at: a column
    // repeats its longer values ("Com patrocinador") from row to row.
    QHash<QString, std::pair<double, QStringList>> quebras;
};

// The measures of the fonts met so far. Every text of every row asks for its
// font's several times, and a comparison of fonts by value costs more than
// the measuring it saves: each font object met is kept beside the measures
// it stands for, and found again by its shared data (a pointer comparison).
// The elements of a band ask in the same order row after row, each several
// times in a row: the search starts at the one found last and goes on from
// there, so that both the same font again and the next element's are found
// at once.
struct CacheMedidas {
    std::vector<std::unique_ptr<Medidas>> medidas;
    std::vector<std::pair<QFont, Medidas*>> copias;
    size_t ultima = 0;
};

Medidas& MedidasDe(const QFont& font)
{
    thread_local CacheMedidas cache;
    std::vector<std::pair<QFont, Medidas*>>& copias = cache.copias;
    const size_t n = copias.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (cache.ultima + k) % n;
        if (copias[i].first.isCopyOf(font)) {
            cache.ultima = i;
            return *copias[i].second;
        }
    }
    Medidas* achada = nullptr;
    for (const auto& m : cache.medidas)
        if (m->font == font) {
            achada = m.get();
            break;
        }
    if (!achada) {
        auto m = std::make_unique<Medidas>();
        m->font = font;
        const QFontMetricsF metrics(font, Device());
        m->lineSpacing = metrics.lineSpacing();
        for (int c = 0; c < 256; ++c)
            m->advances[c] = metrics.horizontalAdvance(QChar(c));
        if (cache.medidas.size() >= 64) {
            const Medidas* saindo = cache.medidas.front().get();
            std::erase_if(copias, [saindo](const auto& c) { return c.second == saindo; });
            cache.medidas.erase(cache.medidas.begin());
        }
        cache.medidas.push_back(std::move(m));
        achada = cache.medidas.back().get();
    }
    // Learnt afresh once too many font objects have come and gone.
    if (copias.size() >= 256)
        copias.clear();
    copias.emplace_back(font, achada);
    cache.ultima = copias.size() - 1;
    return *achada;
}

// True when the paragraph surely fits the width on one line: plain Latin-1
// text whose characters, side by side, stay clear of the width by more than
// kerning could add. Anything else goes through the full text layout.
bool CabeNumaLinha(const QString& para, const QFont& font, double width)
{
    if (para.size() > 200)
        return false;
    const Medidas& m = MedidasDe(font);
    double total = 0;
    for (QChar ch : para) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c >= 0x100 || c == 0x7f || c == 0xa0 || c == 0xad)
            return false;
        total += m.advances[c];
    }
    return total + 2 + 0.05 * total < width;
}

}  // namespace

TReportEngine::TReportEngine(TReport& report) : report_(report) {}

QStringList TReportEngine::BreakLines(const QString& text, const QFont& font, double width, bool wrap)
{
    QStringList paragraphs;
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        paragraphs << text;
    } else {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        paragraphs = t.split(QLatin1Char('\n'));
    }
    if (!wrap)
        return paragraphs;
    QStringList out;
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        if (CabeNumaLinha(para, font, width)) {
            QString piece = para;
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            out << piece;
            continue;
        }
        QHash<QString, std::pair<double, QStringList>>& quebras = MedidasDe(font).quebras;
        if (auto found = quebras.constFind(para); found != quebras.constEnd() && found->first == width) {
            out << found->second;
            continue;
        }
        QStringList pieces;
        QTextLayout layout(para, font, Device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(width, 1.0));
            QString piece = para.mid(line.textStart(), line.textLength());
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            pieces << piece;
        }
        layout.endLayout();
        out << pieces;
        if (quebras.size() >= 4096)
            quebras.clear();
        quebras.insert(para, {width, pieces});
    }
    return out;
}

double TReportEngine::LineHeight(const QFont& font)
{
    return MedidasDe(font).lineSpacing;
}

double TReportEngine::TextWidth(const QString& line, const QFont& font)
{
    QHash<QString, double>& larguras = MedidasDe(font).larguras;
    if (auto found = larguras.constFind(line); found != larguras.constEnd())
        return *found;
    const double width = QFontMetricsF(font, Device()).horizontalAdvance(line);
    if (larguras.size() >= 4096)
        larguras.clear();
    larguras.insert(line, width);
    return width;
}

double TReportEngine::BodyBottom() const
{
    double bottom = report_.PageHeight() - TReport::MmToPixels(report_.BottomMargin());
    if (TReportBand* footer = report_.BandOfKind(rbPageFooter))
        bottom -= footer->Height();
    return bottom;
}

bool TReportEngine::NextPage(TReportPage& page)
{
    try {
        while (ready_.empty() && phase_ != Phase::Done)
            Step();
    } catch (...) {
        phase_ = Phase::Done;
        ready_.clear();
        throw;
    }
    if (ready_.empty())
        return false;
    page = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

std::vector<TReportPage> TReportEngine::Run()
{
    std::vector<TReportPage> pages;
    TReportPage page;
    while (NextPage(page))
        pages.push_back(std::move(page));
    return pages;
}

void TReportEngine::Step()
{
    switch (phase_) {
    case Phase::NotStarted:
        Begin();
        break;
    case Phase::Rows:
        if (!PrintNextRow())
            Finish();
        break;
    case Phase::Done:
        break;
    }
}

void TReportEngine::Begin()
{
    bool printReport = true;
    if (report_.BeforePrint)
        report_.BeforePrint(report_, printReport);
    if (!printReport) {
        phase_ = Phase::Done;
        return;
    }

    left_ = TReport::MmToPixels(report_.LeftMargin());
    std::vector<TReportBand*> subHeaders;
    for (TReportBand* b : report_.Bands())
        if (b->Kind() == rbSubDetail && b->Enabled()) {
            subDetails_.push_back(b);
            subHeaders.push_back(b->HeaderBand());
        }
    for (TReportBand* b : report_.Bands())
        if (b->Kind() == rbGroupHeader && b->Enabled() &&
            std::find(subHeaders.begin(), subHeaders.end(), b) == subHeaders.end())
            groups_.push_back({b, QVariant()});

    StartPage();
    if (TDataSet* data = report_.DataSet()) {
        if (!data->Active())
            data->Open();
        data->First();
    }
    phase_ = Phase::Rows;
}

bool TReportEngine::PrintNextRow()
{
    if (TDataSet* data = report_.DataSet()) {
        // Controls stay enabled: print events may read the row through
        // data-aware widgets bound to the dataset.
        if (data->Eof())
            return false;
        PrintRow();
        data->Next();
        return true;
    }
    if (report_.OnNeedData) {
        bool moreData = false;
        report_.OnNeedData(report_, moreData);
        if (!moreData)
            return false;
        PrintRow();
        return true;
    }
    if (singleRowPrinted_)
        return false;
    singleRowPrinted_ = true;
    PrintRow();
    return true;
}

void TReportEngine::Finish()
{
    if (groupsStarted_)
        for (auto g = groups_.rbegin(); g != groups_.rend(); ++g)
            PrintBand(g->header->FooterBand());
    PrintBand(report_.BandOfKind(rbSummary));
    EndPage();
    ready_.push_back(std::move(page_));
    phase_ = Phase::Done;
}

QVariant TReportEngine::GroupKey(const TReportBand& header) const
{
    QString expr = header.Expression().trimmed();
    if (expr.isEmpty())
        return {};
    TDataSet* data = header.DataSet() ? header.DataSet() : report_.DataSet();
    if (!data)
        return {};
    const QString fieldName = expr.mid(expr.lastIndexOf(QLatin1Char('.')) + 1);
    TField* field = data->FindField(fieldName);
    if (!field)
        throw Exception(Format("Campo '%s' não encontrado para o grupo do relatório (%s).",
                               {fieldName, header.objectName()}));
    return field->Value();
}

void TReportEngine::PrintRow()
{
    // The outermost group whose value changed closes itself and the inner
    // ones, then opens them again.
    size_t changed = groups_.size();
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (!groupsStarted_ || GroupKey(*groups_[i].header) != groups_[i].key) {
            changed = i;
            break;
        }
    }
    if (changed < groups_.size()) {
        if (groupsStarted_)
            for (size_t j = groups_.size(); j-- > changed;)
                PrintBand(groups_[j].header->FooterBand());
        // The headers go to the next page with their first row rather than
        // end this one alone.
        TReportBand* detail = report_.BandOfKind(rbDetail);
        for (size_t j = changed; j < groups_.size(); ++j) {
            double seguinte = detail && detail->Enabled() ? detail->Height() : 0;
            for (size_t k = j + 1; k < groups_.size(); ++k)
                if (groups_[k].header->Enabled())
                    seguinte += groups_[k].header->Height();
            groups_[j].key = GroupKey(*groups_[j].header);
            PrintBand(groups_[j].header, seguinte);
        }
    }
    groupsStarted_ = true;

    PrintBand(report_.BandOfKind(rbDetail));

    for (TReportBand* sub : subDetails_) {
        TDataSet* rows = sub->DataSet();
        if (!rows || !rows->Active())
            continue;
        rows->First();
        if (rows->Eof())
            continue;
        PrintBand(sub->HeaderBand(), sub->Height());
        for (; !rows->Eof(); rows->Next())
            PrintBand(sub);
        PrintBand(sub->FooterBand());
    }
}

void TReportEngine::StartPage()
{
    startingPage_ = true;
    if (pageCount_ > 0)
        ready_.push_back(std::move(page_));
    report_.pageNumber_ = ++pageCount_;
    page_ = TReportPage();
    page_.number = report_.pageNumber_;
    page_.size = QSizeF(report_.PageWidth(), report_.PageHeight());
    y_ = TReport::MmToPixels(report_.TopMargin());
    PrintBand(report_.BandOfKind(rbPageHeader));
    titleOnPage_ = pageCount_ == 1 && PrintBand(report_.BandOfKind(rbTitle));
    PrintBand(report_.BandOfKind(rbColumnHeader));
    bodyTop_ = y_;
    startingPage_ = false;
}

void TReportEngine::EndPage()
{
    TReportBand* footer = report_.BandOfKind(rbPageFooter);
    if (!footer)
        return;
    bool print = true;
    if (footer->BeforePrint)
        footer->BeforePrint(*footer, print);
    if (!print)
        return;
    PreparedBand prepared = PrepareBand(*footer);
    Place(prepared, BodyBottom());
}

bool TReportEngine::PrintBand(TReportBand* band, double keepWithNext)
{
    if (!band || !band->Enabled())
        return false;
    bool print = true;
    if (band->BeforePrint)
        band->BeforePrint(*band, print);
    if (!print)
        return false;
    PreparedBand prepared = PrepareBand(*band);
    // A band that does not fit goes to the next page, unless the page holds
    // nothing else yet (it would not fit on any page; it is cut instead).
    if (!startingPage_ && y_ + prepared.height > BodyBottom() + kEpsilon && y_ > bodyTop_ + kEpsilon) {
        EndPage();
        StartPage();
    } else if (!startingPage_ && keepWithNext > 0 && y_ + prepared.height + keepWithNext > BodyBottom() + kEpsilon &&
               (y_ > bodyTop_ + kEpsilon || titleOnPage_)) {
        EndPage();
        StartPage();
    }
    Place(prepared, y_);
    y_ += prepared.height;
    return true;
}

void TReportEngine::PrepareText(TReportText& text, Prepared& out)
{
    QString value = text.PrintValue(report_);
    if (text.OnPrint)
        text.OnPrint(text, value);
    TReportItem& item = out.item;
    item.kind = TReportItem::Kind::Text;
    item.text = value;
    item.font = text.Font();
    item.color = text.FontColor();
    item.alignment = ToQt(text.Alignment());
    item.lineHeight = LineHeight(item.font);
    const bool wrap = text.WordWrap() && !text.AutoSize();
    item.lines = BreakLines(value, item.font, text.Width(), wrap);
    double width = text.Width();
    double left = text.Left();
    if (text.AutoSize() && !text.WordWrap()) {
        width = 0;
        for (const QString& line : item.lines)
            width = std::max(width, std::ceil(TextWidth(line, item.font)));
        if (text.Alignment() == taRightJustify)
            left = text.Left() + text.Width() - width;
        else if (text.Alignment() == taCenter)
            left = text.Left() + (text.Width() - width) / 2;
    }
    double height = text.Height();
    // The first line fits the height the element was drawn with; each further
    // line adds one line's height.
    if ((text.AutoStretch() || text.AutoSize()) && item.lines.size() > 1)
        height += (item.lines.size() - 1) * item.lineHeight;
    item.rect = QRectF(left_ + left, text.Top(), width, height);
    // Fixed-size text is cut at its rectangle; the cut is kept only for text
    // that may cross it, as each one costs the printer and the PDF a state.
    if (!(text.AutoSize() && !text.WordWrap())) {
        item.clip = double(item.lines.size()) * item.lineHeight > height + kEpsilon;
        for (qsizetype i = 0; i < item.lines.size() && !item.clip; ++i)
            item.clip = !item.lines[i].isEmpty() && !CabeNumaLinha(item.lines[i], item.font, width);
    }
    if (auto* sys = qobject_cast<TReportSysData*>(&text); sys && sys->Data() == qrsPageNumber) {
        out.pageNumberSource = &text;
        out.preparedOnPage = report_.PageNumber();
    }
}

TReportEngine::PreparedBand TReportEngine::PrepareBand(TReportBand& band)
{
    PreparedBand out;
    out.band = &band;
    double growth = 0;
    const double pageWidth = report_.PageWidth();
    const std::vector<TReportElement*> elements = band.Elements();
    // A detail band is prepared for every row.
    out.items.reserve(elements.size());
    for (TReportElement* element : elements) {
        if (!element->Enabled())
            continue;
        // Moved off the paper: not printed (nor asked for its text).
        const double x = left_ + element->Left();
        if (x + element->Width() <= 0 || x >= pageWidth)
            continue;
        Prepared p;
        p.item.name = element->objectName();
        p.item.band = band.objectName();
        if (auto* text = qobject_cast<TReportText*>(element)) {
            PrepareText(*text, p);
            if (text->AutoStretch())
                growth = std::max(growth, p.item.rect.height() - text->Height());
        } else if (auto* shape = qobject_cast<TReportShape*>(element)) {
            const QRectF r(x, element->Top(), element->Width(), element->Height());
            p.item.rect = r;
            p.item.penWidth = shape->PenWidth();
            p.item.penColor = shape->PenColor();
            switch (shape->Shape()) {
            case qrsHorLine:
                p.item.kind = TReportItem::Kind::Line;
                p.item.line = QLineF(r.left(), r.center().y(), r.right(), r.center().y());
                break;
            case qrsVertLine:
                p.item.kind = TReportItem::Kind::Line;
                p.item.line = QLineF(r.center().x(), r.top(), r.center().x(), r.bottom());
                break;
            case qrsRectangle:
                p.item.kind = TReportItem::Kind::Rect;
                break;
            }
        } else if (auto* image = qobject_cast<TReportImage*>(element)) {
            if (image->Picture().isNull())
                continue;
            const QRectF r(x, element->Top(), element->Width(), element->Height());
            p.item.kind = TReportItem::Kind::Image;
            p.item.rect = r;
            p.item.image = image->Picture();
            if (image->Stretch()) {
                p.item.target = r;
            } else {
                QSizeF natural = image->Picture().size();
                QPointF corner = r.topLeft();
                if (image->Center())
                    corner = r.center() - QPointF(natural.width() / 2, natural.height() / 2);
                p.item.target = QRectF(corner, natural);
            }
        } else {
            continue;
        }
        out.items.push_back(std::move(p));
    }
    out.height = band.Height() + growth;
    return out;
}

void TReportEngine::Place(PreparedBand& prepared, double top)
{
    TReportPage& page = page_;
    for (Prepared& p : prepared.items) {
        TReportItem item = std::move(p.item);
        if (p.pageNumberSource && p.preparedOnPage != page.number) {
            QString value = p.pageNumberSource->PrintValue(report_);
            if (p.pageNumberSource->OnPrint)
                p.pageNumberSource->OnPrint(*p.pageNumberSource, value);
            item.text = value;
            item.lines = QStringList{value};
        }
        item.rect.translate(0, top);
        item.line.translate(0, top);
        item.target.translate(0, top);
        page.items.push_back(std::move(item));
    }
}
