/*
 * Checks the program's GIF picture. Through the program's own GIF class, it checks the decoded
 * structure. It also checks that the splash and about windows show the same pixels Qt's reader
 * decodes, and that registering the picture formats maps the gif extension and clipboard formats
 * to their classes until they are removed. FiguraPeloQt supplies the reference image, and
 * ExpectSamePixels compares two images pixel by pixel after converting both to RGB32.
 */
#include "app/shell/Splash.h"
#include "app/shell/Sobre.h"

#include "controls/ClipIcon.h"
#include "controls/CtlGIF.h"
#include "controls/Picture.h"

#include <QImageReader>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

const QString kFigura = QStringLiteral(":/kvd/pictures/kvd.gif");

// The program's picture as Qt's own GIF reader decodes it.
QImage FiguraPeloQt()
{
    // Called before reading kFigura, as each test here does.
    CarregaFigurasShell();
    QImageReader reader(kFigura, "gif");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

void ExpectSamePixels(const QImage& a, const QImage& b)
{
    ASSERT_EQ(a.size(), b.size());
    const QImage ca = a.convertToFormat(QImage::Format_RGB32), cb = b.convertToFormat(QImage::Format_RGB32);
    // The ASSERT stops at the first differing pixel and reports its x,y.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(ca.pixel(x, y), cb.pixel(x, y)) << x << "," << y;
}

} // namespace

TEST(FiguraKVD, IsOneGifFrameOfTheSplashSize)
{
    CarregaFigurasShell();
    TGIFImage gif;
    gif.LoadFromFile(kFigura);
    EXPECT_EQ(gif.Version(), 2);
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.FrameIndex(), 0);
    EXPECT_EQ(gif.GetWidth(), 238);
    EXPECT_EQ(gif.GetHeight(), 60);
    EXPECT_EQ(gif.Data().ColorMap.Count, 32u);
    EXPECT_EQ(static_cast<int>(gif.Frame(0).Item().ZipData->at(0)), 5);
    EXPECT_FALSE(gif.Frame(0).TransparentColor().has_value());
    EXPECT_FALSE(gif.Frame(0).Damaged());
    EXPECT_TRUE(gif.Frame(0).Extensions().empty());
}

TEST(FiguraKVD, SplashAndAboutWindowsShowThePictureReadThroughTheGifUnit)
{
    const QImage esperada = FiguraPeloQt();
    ASSERT_EQ(esperada.size(), QSize(238, 60));

    // The splash has no parent, so it is deleted explicitly.
    auto* splash = new TfrmSplash();
    auto* imgSplash = splash->findChild<QLabel*>(QStringLiteral("imgSplash"));
    ASSERT_NE(imgSplash, nullptr);
    ExpectSamePixels(imgSplash->pixmap().toImage(), esperada);
    delete splash;

    TfrmSobre sobre;
    auto* imgSobre = sobre.findChild<QLabel*>(QStringLiteral("imgSobre"));
    ASSERT_NE(imgSobre, nullptr);
    ExpectSamePixels(imgSobre->pixmap().toImage(), esperada);
}

TEST(FiguraKVD, StartUpRegistersTheGifAndIconFormats)
{
    RegistraFormatosFiguras();
    EXPECT_EQ(TPicture::FileFormatClass(QStringLiteral("gif")), QStringLiteral("TGIFImage"));
    EXPECT_EQ(TPicture::FileFormatDescription(QStringLiteral("gif")), QStringLiteral("CompuServe GIF Image"));
    EXPECT_EQ(TPicture::ClipboardFormatClass(RegisterClipboardFormat(QStringLiteral("GIF Image"))), QStringLiteral("TGIFImage"));
    EXPECT_EQ(TPicture::ClipboardFormatClass(RegisterClipboardFormat(IconClipboardFormat())), QStringLiteral("TIcon"));
    ExpectSamePixels(TPicture::LoadFromFile(kFigura), FiguraPeloQt());
    // After removal, the gif extension maps to no class.
    RetiraFormatosFiguras();
    EXPECT_TRUE(TPicture::FileFormatClass(QStringLiteral("gif")).isEmpty());
}
