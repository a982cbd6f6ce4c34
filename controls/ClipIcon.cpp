#include "controls/ClipIcon.h"

void CopyIconToClipboard(const TIcon& icon, QMimeData& data) {
    if (icon.Empty()) return;
    data.setData(IconClipboardFormat(), icon.SaveToBytes());
    data.setImageData(icon.Image());
}

bool LoadIconFromClipboard(TIcon& icon, const QMimeData& data) {
    if (!data.hasFormat(IconClipboardFormat())) return false;
    icon.LoadFromBytes(data.data(IconClipboardFormat()));
    return true;
}
