/*
 * Loads, decodes and draws markup pictures and keeps them in two caches. Every load path ends in
 * LoadFromBytes, which keeps the raw bytes and decodes the chosen frame into an image; SetFrame
 * decodes again from those bytes. THTMLPictureCache owns pictures by source text and keeps one per
 * source even when loading it fails. TPictureContainer finds named items of its collection,
 * ignoring case.
 */
#include "grid/PictureContainer.h"

#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

void THTMLPicture::LoadFromBytes(const QByteArray& bytes)
{
    // Cleared before the empty check, so a failed load leaves the picture empty instead of showing
    // the old image.
    Clear();
    if (bytes.isEmpty())
        throw Exception(QStringLiteral("Empty image stream created"));
    bytes_ = bytes;
    Decode();
}

void THTMLPicture::LoadFromStream(QIODevice& stream)
{
    LoadFromBytes(stream.readAll());
}

void THTMLPicture::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Could not create image stream"));
    LoadFromStream(f);
}

void THTMLPicture::LoadFromResource(const QString& name)
{
    QFile f(QStringLiteral(":/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Could not create image stream"));
    LoadFromStream(f);
}

void THTMLPicture::LoadFromSource(const QString& source)
{
    // Recorded before loading, so the ID is set even when a load below throws.
    id_ = source;
    if (source.startsWith(QLatin1String("RES://"), Qt::CaseInsensitive)) {
        LoadFromResource(source.mid(6));
    } else if (source.startsWith(QLatin1String("FILE://"), Qt::CaseInsensitive)) {
        LoadFromFile(source.mid(7));
    }
    // Network sources are recorded only; nothing fetches them.
    id_ = source;
}

void THTMLPicture::Assign(const THTMLPicture& other)
{
    // The ID and asynch flag are not copied; this picture keeps its own.
    bytes_ = other.bytes_;
    image_ = other.image_;
    frame_ = other.frame_;
    frameCount_ = other.frameCount_;
    stretch_ = other.stretch_;
}

void THTMLPicture::Clear()
{
    bytes_.clear();
    image_ = QImage();
    // frame_ and stretch_ survive Clear, so a reload shows the same frame the same way.
    frameCount_ = 0;
}

void THTMLPicture::SetFrame(int f)
{
    frame_ = f;
    if (!bytes_.isEmpty())
        Decode();
}

void THTMLPicture::Decode()
{
    QBuffer buf(&bytes_);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // A format without animation counts as one frame; an animated one reporting no count still
    // counts as one.
    frameCount_ = reader.supportsAnimation() ? qMax(1, reader.imageCount()) : 1;
    // Frames 0 and 1, and any frame past the count, read the first image: with 5 frames, frame 3
    // jumps to image 2 and frame 9 reads image 0.
    if (frame_ > 1 && frame_ <= frameCount_)
        reader.jumpToImage(frame_ - 1);
    QImage img = reader.read();
    if (img.isNull()) {
        // The bytes are dropped too, so a later SetFrame does not try to decode them again.
        bytes_.clear();
        frameCount_ = 0;
        throw Exception(QStringLiteral("Could not load image. Invalid format"));
    }
    image_ = img;
}

void THTMLPicture::Draw(QPainter& p, const QRect& r) const
{
    if (image_.isNull())
        return;
    if (stretch_)
        p.drawImage(r, image_);
    else
        p.drawImage(r.topLeft(), image_);
}

THTMLPicture* THTMLPictureCache::FindPicture(const QString& id) const
{
    for (const auto& p : items_)
        if (p->ID() == id)
            return p.get();
    return nullptr;
}

THTMLPicture* THTMLPictureCache::AddPicture(const QString& source)
{
    // The lookup compares IDs exactly, case included.
    if (THTMLPicture* found = FindPicture(source))
        return found;
    auto pic = std::make_unique<THTMLPicture>();
    try {
        pic->LoadFromSource(source);
    } catch (const Exception&) {
        // A picture that fails to load draws nothing.
    }
    // The ID is set again after the attempt, so a source that threw is still found here on the
    // next request rather than loaded again.
    pic->SetID(source);
    items_.push_back(std::move(pic));
    return items_.back().get();
}

TPictureItem& TPictureCollection::Add()
{
    items_.push_back(std::make_unique<TPictureItem>());
    return *items_.back();
}

void TPictureCollection::Delete(int i)
{
    if (i >= 0 && i < Count())
        items_.erase(items_.begin() + i);
}

THTMLPicture* TPictureContainer::FindPicture(const QString& name)
{
    // The first item whose name matches wins.
    for (int i = 0; i < items_.Count(); ++i)
        if (items_.Items(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return &items_.Items(i).Picture();
    return nullptr;
}
