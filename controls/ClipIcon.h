#pragma once
// The clipboard format that carries icons in their icon-file form.
#include "controls/Icon.h"

#include <QMimeData>
#include <QString>

inline QString IconClipboardFormat() { return QStringLiteral("image/vnd.microsoft.icon"); }

// Puts the icon's bytes (and its picture, for programs that only know pictures).
void CopyIconToClipboard(const TIcon& icon, QMimeData& data);
// Loads the icon from the clipboard data; false when no icon is there.
bool LoadIconFromClipboard(TIcon& icon, const QMimeData& data);
// Program start: the icon format is registered and bound to TIcon in the
// picture container; returns the format's number.
unsigned RegisterIconClipboardFormat();
