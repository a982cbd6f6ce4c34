#include "controls/Icon.h"

#include "controls/CtlGraph.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

namespace {
[[noreturn]] void Invalid() { throw EInvalidGraphic(QStringLiteral("Icon image is not valid")); }
}  // namespace

void TIcon::Changed() {
    if (OnChange) OnChange(this);
}

void TIcon::LoadFromBytes(const QByteArray& bytes) {
    QImage img;
    if (!bytes.isEmpty()) {
        if (bytes.size() < 6 || qFromLittleEndian<std::uint16_t>(bytes.constData()) != 0 ||
            qFromLittleEndian<std::uint16_t>(bytes.constData() + 2) != 1 ||
            qFromLittleEndian<std::uint16_t>(bytes.constData() + 4) == 0)
            Invalid();
        QBuffer buf;
        buf.setData(bytes);
        QImageReader reader(&buf, "ico");
        img = reader.read();
        if (img.isNull()) Invalid();
    }
    bytes_ = bytes;
    image_ = img;
    Changed();
}

void TIcon::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(fileName));
    LoadFromBytes(f.readAll());
}

void TIcon::Assign(const TIcon& source) {
    if (&source == this) return;
    bytes_ = source.bytes_;
    image_ = source.image_;
    Changed();
}

void TIcon::AssignImage(const QImage& image) {
    if (image.isNull()) {
        bytes_.clear();
        image_ = QImage();
        Changed();
        return;
    }
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "ico");
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) Invalid();
    LoadFromBytes(buf.data());
}
