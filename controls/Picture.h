#pragma once
// The picture container's registry of picture classes: which file extensions and
// clipboard formats each class reads. Clipboard formats are registered by name
// and get a number, the same number for the same name for the whole run.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class TPicture {
public:
    // Reads a picture from its file or clipboard bytes (raises on bad data).
    using TLoader = std::function<QImage(const QByteArray& bytes)>;

    static void RegisterFileFormat(const QString& extension, const QString& description, const QString& graphicClass,
                                   TLoader loader);
    static void RegisterClipboardFormat(unsigned format, const QString& graphicClass, TLoader loader);
    // Drops every file and clipboard format bound to the class.
    static void UnregisterGraphicClass(const QString& graphicClass);

    // The class bound to an extension (without the dot, any case) or a
    // clipboard format; empty when none.
    static QString FileFormatClass(const QString& extension);
    static QString FileFormatDescription(const QString& extension);
    static QString ClipboardFormatClass(unsigned format);
    // "Description (*.ext)|*.ext|..." for every registered extension, in
    // registration order, for the picture file dialogs.
    static QString GraphicFilter();
    // A picture file read by the class its extension is bound to.
    static QImage LoadFromFile(const QString& fileName);
    static QImage LoadFromClipboardFormat(unsigned format, const QByteArray& bytes);
};

// The system's clipboard format registration: a number from 0xC000 on for each
// new name, the same number again for a name already registered (any case).
unsigned RegisterClipboardFormat(const QString& name);
// The name of a registered format, empty for an unknown number.
QString ClipboardFormatName(unsigned format);
