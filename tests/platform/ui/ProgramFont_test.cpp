#include "platform/ui/ProgramFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

// The layouts were drawn for an 8-point font at 96 dpi: 11 pixels, in the
// sans-serif with the matching metrics.
TEST(ProgramFont, IsTheElevenPixelSansSerifTheLayoutsWereDrawnFor)
{
    const QFont font = ProgramFont();
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(info.pixelSize(), 11);
    EXPECT_EQ(font.pointSize(), 8);
}

TEST(ProgramFont, IsTheFontOfEveryNewWidget)
{
    ASSERT_EQ(QApplication::font(), ProgramFont());
    QLabel label(QStringLiteral("Operadora"));
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 11);
    EXPECT_EQ(QFontInfo(label.font()).family(), QStringLiteral("Liberation Sans"));
}
