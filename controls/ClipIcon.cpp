/*
 * Carries icons through clipboard data as their saved bytes under the icon MIME type, plus an
 * image copy, and registers a decoder so the picture container can turn those bytes into an image.
 */
#include "controls/ClipIcon.h"

#include "controls/Picture.h"

void CopyIconToClipboard(const TIcon& icon, QMimeData& data) {
    // An empty icon adds neither format to the data.
    if (icon.Empty()) return;
    data.setData(IconClipboardFormat(), icon.SaveToBytes());
    data.setImageData(icon.Image());
}

unsigned RegisterIconClipboardFormat() {
    const unsigned format = RegisterClipboardFormat(IconClipboardFormat());
    TPicture::RegisterClipboardFormat(format, QStringLiteral("TIcon"), [](const QByteArray& bytes) {
        TIcon icon;
        icon.LoadFromBytes(bytes);
        return icon.Image();
    });
    return format;
}

bool LoadIconFromClipboard(TIcon& icon, const QMimeData& data) {
    if (!data.hasFormat(IconClipboardFormat())) return false;
    icon.LoadFromBytes(data.data(IconClipboardFormat()));
    return true;
}
