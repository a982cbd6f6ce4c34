/*
 * Checks that a TFormPlacement placed on a widget saves the widget's geometry and focused control
 * to an INI file when the widget closes, and restores them on the first show. It also checks that
 * the stored values are used only when the version matches, that size limits are applied, and that
 * a write failure does not stop the widget from closing. Form builds the widget, its two edits and
 * the placement component, and points the component at a file in a fresh temporary folder. Each
 * test then drives the widget through show, close and hide.
 */
#include "controls/Placemnt.h"
#include "platform/sys/IniFile.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form with two edits, placed by a component writing to a temporary INI.
struct Form {
    explicit Form(const QString& ini, int version = 0)
    {
        widget = std::make_unique<QWidget>();
        widget->setObjectName(QStringLiteral("frmTeste"));
        first = new QLineEdit(widget.get());
        first->setObjectName(QStringLiteral("edPrimeiro"));
        second = new QLineEdit(widget.get());
        second->setObjectName(QStringLiteral("edSegundo"));
        second->move(0, 30);
        // The component and both edits have the widget as their Qt parent, so destroying the
        // unique_ptr frees all of them.
        placement = new TFormPlacement(widget.get());
        placement->SetIniFileName(ini);
        placement->SetVersion(version);
    }
    std::unique_ptr<QWidget> widget;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    TFormPlacement* placement = nullptr;
};

} // namespace

TEST(FormPlacement, SavedOnCloseAndRestoredOnFirstShow)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("KVD.INI"));
    {
        Form f(ini, 2);
        f.widget->setGeometry(30, 40, 250, 150);
        f.widget->show();
        // The focus goes to the second edit so that the restored focus checked later can be told
        // apart from the first edit.
        f.second->setFocus();
        f.widget->close();
        // The position is stored as left, top, right and bottom: 30+250=280 and 40+150=190.
        EXPECT_EQ(TIniFile(ini).ReadString(QStringLiteral("frmTeste"), QStringLiteral("NormPos"), QString()),
                  QStringLiteral("30,40,280,190"));
    }
    {
        Form f(ini, 2);
        int restored = 0;
        // The counter shows that the restore event fires once, and not again on a later show.
        f.placement->OnRestorePlacement = [&](QObject*) { ++restored; };
        f.widget->show();
        EXPECT_EQ(restored, 1);
        EXPECT_TRUE(f.placement->Restored());
        EXPECT_EQ(f.widget->geometry(), QRect(30, 40, 250, 150));
        EXPECT_EQ(f.widget->focusWidget(), f.second);
        // Hiding and showing again must not restore a second time.
        f.widget->hide();
        f.widget->show();
        EXPECT_EQ(restored, 1);
    }
    {
        // Another version of the form ignores what the old one stored.
        Form f(ini, 3);
        // This geometry must survive the show, because version 3 does not match the stored version
        // 2.
        f.widget->setGeometry(5, 5, 100, 100);
        f.widget->show();
        EXPECT_EQ(f.widget->geometry(), QRect(5, 5, 100, 100));
    }
}

TEST(FormPlacement, SizeLimits)
{
    QTemporaryDir dir;
    Form f(dir.filePath(QStringLiteral("KVD.INI")));
    TWinMinMaxInfo info;
    info.MinTrackWidth = 120;
    info.MinTrackHeight = 80;
    info.MaxTrackWidth = 400;
    f.placement->SetMinMaxInfo(info);
    EXPECT_EQ(f.widget->minimumSize(), QSize(120, 80));
    EXPECT_EQ(f.widget->maximumWidth(), 400);
    // MaxTrackHeight is not set here, and the height stays unbounded.
    EXPECT_EQ(f.widget->maximumHeight(), QWIDGETSIZE_MAX);

    f.widget->resize(200, 100);
    // With resizing prevented, the maximise hint is dropped at once. After show, the minimum and
    // maximum sizes are pinned to the 200x100 set above.
    f.placement->SetPreventResize(true);
    EXPECT_FALSE(f.widget->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    f.widget->show();
    EXPECT_EQ(f.widget->minimumSize(), f.widget->size());
    EXPECT_EQ(f.widget->maximumSize(), f.widget->size());
}

TEST(FormPlacement, AnUnwritableFileDoesNotKeepTheFormOpen)
{
    QTemporaryDir dir;
    // The file lies in folders that do not exist under the temporary folder, so the save cannot
    // write it.
    Form f(dir.filePath(QStringLiteral("nao/existe/KVD.INI")));
    f.widget->show();
    // Closing still succeeds. An explicit save reports the failure by throwing.
    EXPECT_TRUE(f.widget->close());
    EXPECT_FALSE(f.widget->isVisible());
    EXPECT_ANY_THROW(f.placement->SaveFormPlacement());
}
