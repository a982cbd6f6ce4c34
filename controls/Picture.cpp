/*
 * Keeps registries that map file extensions and clipboard format numbers to a picture class name
 * and a loader, plus a list of clipboard format names. Registering replaces any earlier entry with
 * the same key, so each lookup finds at most one match. Loading looks up the loader by extension
 * or format number and hands it the raw bytes, throwing EInvalidGraphic when nothing is bound.
 * Clipboard names get their number from their position in the name list, and nothing removes a
 * name, so a number stays tied to its name.
 */
#include "controls/Picture.h"

#include "controls/CtlGraph.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

struct FileFormat {
    QString extension;
    QString description;
    QString graphicClass;
    TPicture::TLoader loader;
};

struct ClipFormat {
    unsigned format;
    QString graphicClass;
    TPicture::TLoader loader;
};

// The program-wide registries of the picture container and of the clipboard.
std::vector<FileFormat>& FileFormats()
{
    // Function-local statics are built on first use, so registration from other static
    // initialisers does not depend on the order in which files are initialised.
    static std::vector<FileFormat> formats;
    return formats;
}

std::vector<ClipFormat>& ClipFormats()
{
    static std::vector<ClipFormat> formats;
    return formats;
}

QStringList& ClipboardNames()
{
    static QStringList names;
    return names;
}

// The name at index i of the name list gets the number kFirstClipboardFormat + i.
constexpr unsigned kFirstClipboardFormat = 0xC000;

// Stored extensions are lowercase, but callers may pass any case. The returned pointer points into
// the vector, and any later registration or unregistration invalidates it.
const FileFormat* FindFile(const QString& extension)
{
    const auto& all = FileFormats();
    const auto it = std::find_if(all.begin(), all.end(), [&](const FileFormat& f) {
        return f.extension.compare(extension, Qt::CaseInsensitive) == 0;
    });
    return it == all.end() ? nullptr : &*it;
}

const ClipFormat* FindClip(unsigned format)
{
    const auto& all = ClipFormats();
    const auto it = std::find_if(all.begin(), all.end(), [&](const ClipFormat& f) { return f.format == format; });
    return it == all.end() ? nullptr : &*it;
}

}  // namespace

void TPicture::RegisterFileFormat(const QString& extension, const QString& description, const QString& graphicClass,
                                  TLoader loader)
{
    auto& all = FileFormats();
    // Removing the old binding first keeps each extension bound once. A re-registered extension
    // moves to the end: registering bmp, jpg and then bmp again puts jpg before bmp in
    // GraphicFilter.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const FileFormat& f) { return f.extension.compare(extension, Qt::CaseInsensitive) == 0; }),
              all.end());
    all.push_back({extension.toLower(), description, graphicClass, std::move(loader)});
}

void TPicture::RegisterClipboardFormat(unsigned format, const QString& graphicClass, TLoader loader)
{
    auto& all = ClipFormats();
    // Format numbers are compared exactly, and a re-registered format moves to the end.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const ClipFormat& f) { return f.format == format; }), all.end());
    all.push_back({format, graphicClass, std::move(loader)});
}

// Only the bindings go: clipboard names already registered keep their numbers.
void TPicture::UnregisterGraphicClass(const QString& graphicClass)
{
    auto& files = FileFormats();
    files.erase(std::remove_if(files.begin(), files.end(), [&](const FileFormat& f) { return f.graphicClass == graphicClass; }),
                files.end());
    auto& clips = ClipFormats();
    clips.erase(std::remove_if(clips.begin(), clips.end(), [&](const ClipFormat& f) { return f.graphicClass == graphicClass; }),
                clips.end());
}

QString TPicture::FileFormatClass(const QString& extension)
{
    const FileFormat* f = FindFile(extension);
    return f ? f->graphicClass : QString();
}

QString TPicture::FileFormatDescription(const QString& extension)
{
    const FileFormat* f = FindFile(extension);
    return f ? f->description : QString();
}

QString TPicture::ClipboardFormatClass(unsigned format)
{
    const ClipFormat* f = FindClip(format);
    return f ? f->graphicClass : QString();
}

QString TPicture::GraphicFilter()
{
    QStringList parts;
    // Each format adds two parts. Description "Bitmaps" with extension bmp gives "Bitmaps
    // (*.bmp)|*.bmp". An empty registry gives an empty string.
    for (const FileFormat& f : FileFormats())
        parts << QStringLiteral("%1 (*.%2)").arg(f.description, f.extension) << QStringLiteral("*.") + f.extension;
    return parts.join(QLatin1Char('|'));
}

QImage TPicture::LoadFromFile(const QString& fileName)
{
    // The suffix is the text after the last dot. An unbound extension throws before the file is
    // opened.
    const FileFormat* f = FindFile(QFileInfo(fileName).suffix());
    if (!f)
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(QFileInfo(fileName).suffix()));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(fileName));
    // The loader gets the whole file at once, and anything it throws reaches the caller.
    return f->loader(file.readAll());
}

QImage TPicture::LoadFromClipboardFormat(unsigned format, const QByteArray& bytes)
{
    const ClipFormat* f = FindClip(format);
    if (!f)
        throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
    return f->loader(bytes);
}

unsigned RegisterClipboardFormat(const QString& name)
{
    QStringList& names = ClipboardNames();
    // A linear, case-insensitive search: "Foo" and later "FOO" get the same number, and the first
    // spelling is the one kept.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return kFirstClipboardFormat + unsigned(i);
    names << name;
    return kFirstClipboardFormat + unsigned(names.size() - 1);
}

QString ClipboardFormatName(unsigned format)
{
    const QStringList& names = ClipboardNames();
    // The lower bound is checked first, so the unsigned subtraction cannot wrap. With two names,
    // 0xC000 and 0xC001 are found and 0xC002 gives an empty string.
    if (format < kFirstClipboardFormat || format - kFirstClipboardFormat >= unsigned(names.size()))
        return {};
    return names[qsizetype(format - kFirstClipboardFormat)];
}
