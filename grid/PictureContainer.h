#pragma once
// Pictures shown by cell markup: named pictures of a picture container that a
// grid links, and pictures addressed by a source text ("RES://name" for a
// picture built into the program, "FILE://path" for a file; other sources are
// network addresses, which are only recorded and stay empty) kept in the
// grid's picture cache.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;

class THTMLPicture {
public:
    THTMLPicture() = default;

    // Each load raises Exception on failure: "Empty image stream created"
    // (no bytes), "Could not load image. Invalid format" (not a picture).
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromStream(QIODevice& stream);
    void LoadFromFile(const QString& fileName);
    // A picture built into the program (Qt resource ":/name").
    void LoadFromResource(const QString& name);
    // Loads by source text as described above.
    void LoadFromSource(const QString& source);
    void Assign(const THTMLPicture& other);
    void Clear();

    bool Empty() const { return image_.isNull(); }
    const QByteArray& Bytes() const { return bytes_; }
    const QImage& Image() const { return image_; }
    // Pixel size (0 when empty).
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // The frame shown of an animated picture (1-based; 0 or 1 is the first).
    int Frame() const { return frame_; }
    void SetFrame(int f);
    int FrameCount() const { return frameCount_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }
    QString ID() const { return id_; }
    void SetID(const QString& id) { id_ = id; }
    bool Asynch() const { return asynch_; }
    void SetAsynch(bool v) { asynch_ = v; }

    // Stretched to the rectangle when Stretch, else at its own size at the
    // rectangle's top-left corner; transparent parts stay transparent.
    void Draw(QPainter& p, const QRect& r) const;

private:
    void Decode();

    QByteArray bytes_;
    QImage image_;
    int frame_ = 0;
    int frameCount_ = 0;
    bool stretch_ = false;
    QString id_;
    bool asynch_ = false;
};

// Pictures by source text; a new one is added on first use.
class THTMLPictureCache {
public:
    THTMLPicture* FindPicture(const QString& id) const;
    // The cached picture of the source, loaded on first use (a source that
    // fails to load stays in the cache as an empty picture).
    THTMLPicture* AddPicture(const QString& source);
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<THTMLPicture>> items_;
};

class TPictureItem {
public:
    QString Name;
    int Tag = 0;
    THTMLPicture& Picture() { return picture_; }
    const THTMLPicture& Picture() const { return picture_; }
    void SetPicture(const THTMLPicture& p) { picture_.Assign(p); }

private:
    THTMLPicture picture_;
};

class TPictureCollection {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TPictureItem& Items(int i) { return *items_.at(static_cast<std::size_t>(i)); }
    TPictureItem& Add();
    void Delete(int i);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TPictureItem>> items_;
};

class TPictureContainer : public QObject {
    Q_OBJECT
public:
    explicit TPictureContainer(QObject* owner = nullptr) : QObject(owner) {}
    TPictureCollection& Items() { return items_; }
    // Case-insensitive; nullptr when absent.
    THTMLPicture* FindPicture(const QString& name);

private:
    TPictureCollection items_;
};
