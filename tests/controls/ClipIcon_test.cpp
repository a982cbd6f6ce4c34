/*
 * Copies a solid green 16x16 icon into mime data, which then also offers a plain image, and reads
 * it back byte for byte; bytes under the icon format that are no icon throw EInvalidGraphic, and
 * empty mime data yields false.
 */
#include "controls/ClipIcon.h"

#include "controls/CtlGraph.h"

#include <gtest/gtest.h>

TEST(ClipIcon, IconTravelsInItsOwnFormat) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(qRgb(10, 200, 30));
    TIcon icon;
    icon.AssignImage(img);
    QMimeData mime;
    CopyIconToClipboard(icon, mime);
    EXPECT_TRUE(mime.hasImage());
    TIcon pasted;
    ASSERT_TRUE(LoadIconFromClipboard(pasted, mime));
    EXPECT_EQ(pasted.SaveToBytes(), icon.SaveToBytes());
    QMimeData other;
    other.setData(IconClipboardFormat(), "not an icon");
    EXPECT_THROW(LoadIconFromClipboard(pasted, other), EInvalidGraphic);
    EXPECT_FALSE(LoadIconFromClipboard(pasted, QMimeData()));
}
