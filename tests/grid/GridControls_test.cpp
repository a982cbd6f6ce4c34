// The stand-alone controls and supporting pieces of the grid component.
#include "grid/ArrowWindow.h"
#include "grid/GrdComboBox.h"
#include "grid/GrdDD.h"
#include "grid/GrdSpinEdit.h"
#include "grid/IntList.h"
#include "grid/PictureContainer.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/Rajada.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// Checks clamping to the range, stepping by the increment, date stepping by the part under the
// cursor, float stepping at a set precision, and that read-only blocks stepping.
TEST(GrdSpinEdit, RangesStepsAndReadOnly)
{
    TGrdSpinEdit spin;
    EXPECT_EQ(spin.text(), QStringLiteral("0"));
    spin.SetValue(150);
    // 150 lies above the maximum and is clamped to it.
    EXPECT_EQ(spin.Value(), 100); // the constructor's range is 0..100
    spin.SetMinValue(0);
    spin.SetMaxValue(0);
    spin.SetValue(150);
    EXPECT_EQ(spin.Value(), 150); // equal bounds: no range
    spin.SetIncrement(5);
    spin.UpClick();
    // With increment 5, one up-click turns 150 into 155.
    EXPECT_EQ(spin.Value(), 155);

    spin.SetSpinType(sptDate);
    spin.SetDateValue(EncodeDate(2020, 2, 29));
    spin.setCursorPosition(static_cast<int>(spin.text().size())); // in the year
    // 2020-02-29 plus one year has no 29th in 2021, so the expected result is the 28th.
    spin.UpClick();
    EXPECT_EQ(spin.DateValue(), EncodeDate(2021, 2, 28));
    spin.setCursorPosition(0); // in the day
    // With the cursor at the start, the day part steps: 28 goes down to 27.
    spin.DownClick();
    EXPECT_EQ(spin.DateValue(), EncodeDate(2021, 2, 27));

    spin.SetSpinType(sptFloat);
    spin.SetPrecision(2);
    spin.SetIncrementFloat(0.25);
    spin.SetFloatValue(1);
    // Precision 2 and increment 0.25 turn 1 into 1.25, which is expected with a comma as the
    // decimal separator.
    spin.UpClick();
    EXPECT_EQ(spin.text(), QStringLiteral("1,25"));

    spin.SetReadOnly(true);
    // Read-only ignores the click, so the text stays at 1,25.
    spin.UpClick();
    EXPECT_EQ(spin.text(), QStringLiteral("1,25"));
}

TEST(GrdSpinEdit, TypingFollowsTheSpinType)
{
    TGrdSpinEdit spin;
    spin.SetSpinType(sptFloat);
    spin.SetText(QString());
    // Traced against the expected text: a is refused, the period yields the comma, the later comma
    // is refused because a separator is already there, and 5 and 7 follow, giving 1,57.
    QTest::keyClicks(&spin, QStringLiteral("1a.5,7"));
    EXPECT_EQ(spin.text(), QStringLiteral("1,57"));
    spin.SetEditorEnabled(false);
    // With the editor disabled, typed keys no longer change the text.
    QTest::keyClicks(&spin, QStringLiteral("9"));
    EXPECT_EQ(spin.text(), QStringLiteral("1,57"));
}

// Enter as Tab moves on at once: what is typed behind it lands in the next
// control, typed fast or slow.
TEST(GrdSpinEdit, ReturnIsTabMovesOnBeforeTheNextKey)
{
    // Each pass builds a fresh form, so focus and text from the other pass cannot carry over.
    for (bool burst : {false, true}) {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* spin = new TGrdSpinEdit(&form);
        auto* next = new TGrdSpinEdit(&form);
        layout->addWidget(spin);
        layout->addWidget(next);
        spin->SetReturnIsTab(true);
        spin->SetMaxValue(1000);
        spin->SetText(QStringLiteral("5"));
        next->SetText(QString());
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        spin->setFocus();
        // The cursor is at the end, so the typed 1 is appended to 5, giving 51.
        spin->end(false);
        // A burst sends the sequence with Envia, otherwise it goes with UmaAUma; either way the 7
        // must reach next, not spin.
        const auto keys = kvd_teste::TRajadaTeclas().Texto("1").Tecla(Qt::Key_Return).Texto("7");
        if (burst)
            keys.Envia();
        else
            keys.UmaAUma();
        EXPECT_EQ(spin->text(), QStringLiteral("51")) << burst;
        EXPECT_EQ(next->text(), QStringLiteral("7")) << burst;
        EXPECT_TRUE(next->hasFocus()) << burst;
    }
}

TEST(GrdComboBox, ButtonWidthAndStyle)
{
    TGrdComboBox combo;
    combo.SetButtonWidth(40);
    // A width of 40 is not kept as set, while 20 is.
    EXPECT_NE(combo.ButtonWidth(), 40);
    combo.SetButtonWidth(20);
    EXPECT_EQ(combo.ButtonWidth(), 20);
    EXPECT_TRUE(combo.Flat());
    EXPECT_EQ(combo.DropDownCount(), 8);
    combo.SetItems({QStringLiteral("b"), QStringLiteral("a")});
    combo.SetStyle(csDropDownList);
    combo.SetText(QStringLiteral("a"));
    // Items keep their given order, so a sits at index 1; text not in the list gives -1.
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.SetText(QStringLiteral("zz"));
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(GridSupport, SortIndexListAndArrows)
{
    TSortIndexList list;
    list.AddIndex(3, true);
    list.AddIndex(5, false);
    // FindIndex returns the list position of a column, or -1 for a column not in the list.
    EXPECT_EQ(list.FindIndex(5), 1);
    EXPECT_EQ(list.FindIndex(4), -1);
    EXPECT_TRUE(TSortIndexList::Descending(list.Items(1)));
    // A descending entry is stored as a negative value; Descending and Column read the direction
    // and the column back from it.
    EXPECT_LT(list.Items(1), 0);
    // ToggleIndex flips the direction in place, so position 1 still holds column 5.
    list.ToggleIndex(5);
    EXPECT_FALSE(TSortIndexList::Descending(list.Items(1)));
    EXPECT_EQ(TSortIndexList::Column(list.Items(1)), 5);

    // Outline returns a fixed polygon for the number given; the one for 0 has seven points.
    const QPolygon up = TArrowWindow::Outline(0);
    ASSERT_EQ(up.size(), 7);
    EXPECT_EQ(up[0], QPoint(5, 0));
    EXPECT_EQ(TArrowWindow::Outline(3)[6], QPoint(4, 0));
}

TEST(GridSupport, PicturesLoadOrSayWhy)
{
    // A 4x3 PNG is built in memory so the picture can be loaded without a file.
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");

    THTMLPicture pic;
    pic.LoadFromBytes(png);
    EXPECT_EQ(pic.Width(), 4);
    EXPECT_EQ(pic.Height(), 3);

    // Returns the message of the exception thrown by LoadFromBytes, or an empty string if none is
    // thrown; a failed load must leave the picture empty.
    auto errorOf = [](const QByteArray& bytes) {
        THTMLPicture p;
        try {
            p.LoadFromBytes(bytes);
        } catch (const Exception& e) {
            EXPECT_TRUE(p.Empty());
            return e.Message();
        }
        return QString();
    };
    // Empty input and non-image bytes fail with different messages.
    EXPECT_EQ(errorOf(QByteArray()), QStringLiteral("Empty image stream created"));
    EXPECT_EQ(errorOf(QByteArray("not a picture")), QStringLiteral("Could not load image. Invalid format"));

    TPictureContainer container;
    TPictureItem& item = container.Items().Add();
    item.Name = QStringLiteral("Logo");
    item.SetPicture(pic);
    // The name lookup ignores case: Logo is found as logo, and the pointer returned is the item's
    // own picture.
    EXPECT_EQ(container.FindPicture(QStringLiteral("logo")), &item.Picture());
    EXPECT_EQ(container.FindPicture(QStringLiteral("x")), nullptr);

    // Network sources stay empty; a missing file draws nothing.
    THTMLPictureCache cache;
    THTMLPicture* web = cache.AddPicture(QStringLiteral("http://host/a.gif"));
    EXPECT_TRUE(web->Empty());
    // Adding the same source again returns the cached entry rather than a new one.
    EXPECT_EQ(cache.AddPicture(QStringLiteral("http://host/a.gif")), web);
    EXPECT_TRUE(cache.AddPicture(QStringLiteral("FILE:///no/such/file.png"))->Empty());
    // Three adds yield two entries, since the repeated URL was folded into the first.
    EXPECT_EQ(cache.Count(), 2);
}

TEST(GridSupport, DragAndDropKinds)
{
    QMimeData text;
    text.setText(QStringLiteral("abc"));
    text.setData(GrdDD::RichTextFormat(), "{\\rtf1 abc}");
    // The rich-text kind is reported only when the second argument is true.
    EXPECT_EQ(GrdDD::KindsOf(&text, false), GrdDD::dkText);
    EXPECT_EQ(GrdDD::KindsOf(&text, true), GrdDD::dkText | GrdDD::dkRichText);

    GrdDD::TGridDropTarget target;
    // A default target takes text and files but, as checked below, not column data until
    // AcceptColumns is set.
    EXPECT_TRUE(target.DragEnter(&text));
    target.AcceptText = false;
    EXPECT_FALSE(target.DragEnter(&text));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    EXPECT_TRUE(target.DragEnter(&files));
    target.AcceptFiles = false;
    EXPECT_FALSE(target.DragEnter(&files));

    std::unique_ptr<QMimeData> column(GrdDD::MakeColumnData(7));
    int col = -1;
    ASSERT_TRUE(GrdDD::ReadColumn(column.get(), col));
    EXPECT_EQ(col, 7);
    EXPECT_FALSE(target.DragEnter(column.get()));
    target.AcceptColumns = true;
    EXPECT_TRUE(target.DragEnter(column.get()));
    EXPECT_FALSE(GrdDD::ReadColumn(&text, col));

    // Control gives a copy; no modifier gives a move.
    EXPECT_EQ(GrdDD::TGridDropTarget::Effect(Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(GrdDD::TGridDropTarget::Effect(Qt::NoModifier), Qt::MoveAction);
}
