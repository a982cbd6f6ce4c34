/*
 * Checks how form placement is saved to and restored from an INI section through a placement
 * store, and how default section and INI names are formed. IniFixture gives each test a fresh INI
 * file in a temporary directory. Tests use Write to set up stored states directly, and Read to
 * check what WriteFormPlacement produced.
 */
#include "controls/AppUtils.h"
#include "platform/sys/IniFile.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct IniFixture {
    IniFixture() : ini(dir.filePath(QStringLiteral("KVD.INI"))), store(IniPlacementStore(ini)) {}
    QString Read(const QString& key) const { return ini.ReadString(QStringLiteral("frmTeste"), key, QString()); }
    void Write(const QString& key, const QString& value) { ini.WriteString(QStringLiteral("frmTeste"), key, value); }

    // Members are built in declaration order, so dir must come before ini, whose path it supplies,
    // and ini before store.
    QTemporaryDir dir;
    TIniFile ini;
    TPlacementStore store;
};

} // namespace

TEST(AppUtils, PlacementIsWrittenTwiceAndReadBack)
{
    IniFixture f;
    QWidget form;
    form.setGeometry(40, 50, 300, 200);
    WriteFormPlacement(&form, f.store, QStringLiteral("frmTeste"));
    const QString res = ScreenResolutionSuffix();
    EXPECT_TRUE(res.startsWith(u'(') && res.contains(u'x') && res.endsWith(u')'));
    // Position is stored as left,top,right,bottom with exclusive edges: 40+300=340 and 50+200=250.
    EXPECT_EQ(f.Read(QStringLiteral("NormPos")), QStringLiteral("40,50,340,250"));
    // The same value is also kept under a key suffixed with the screen resolution.
    EXPECT_EQ(f.Read(QStringLiteral("NormPos") + res), QStringLiteral("40,50,340,250"));
    EXPECT_EQ(f.Read(QStringLiteral("MinMaxPos")), QStringLiteral("-1,-1,-1,-1"));
    EXPECT_EQ(f.Read(QStringLiteral("ShowCmd")), QStringLiteral("1"));
    EXPECT_EQ(f.Read(QStringLiteral("Flags")), QStringLiteral("0"));
    EXPECT_EQ(f.Read(QStringLiteral("PixelsPerInch")).toInt(), ScreenPixelsPerInch());

    QWidget other;
    ASSERT_TRUE(ReadFormPlacement(&other, f.store, QStringLiteral("frmTeste")));
    EXPECT_EQ(other.geometry(), QRect(40, 50, 300, 200));

    // The key of this resolution comes first; without it the plain key serves.
    f.Write(QStringLiteral("NormPos") + res, QStringLiteral("1,2,101,52"));
    ASSERT_TRUE(ReadFormPlacement(&other, f.store, QStringLiteral("frmTeste")));
    EXPECT_EQ(other.geometry(), QRect(1, 2, 100, 50));
    f.ini.DeleteKey(QStringLiteral("frmTeste"), QStringLiteral("NormPos") + res);
    ASSERT_TRUE(ReadFormPlacement(&other, f.store, QStringLiteral("frmTeste")));
    EXPECT_EQ(other.geometry(), QRect(40, 50, 300, 200));
}

TEST(AppUtils, RestoreRules)
{
    IniFixture f;
    f.Write(QStringLiteral("NormPos"), QStringLiteral("10,20,210,120"));
    QWidget form;
    form.setGeometry(0, 0, 50, 40);

    // Stored at another resolution: the position only.
    f.Write(QStringLiteral("PixelsPerInch"), QString::number(ScreenPixelsPerInch() + 24));
    ASSERT_TRUE(ReadFormPlacement(&form, f.store, QStringLiteral("frmTeste")));
    EXPECT_EQ(form.geometry(), QRect(10, 20, 50, 40));
    // Set back to the screen's value so the following cases apply in full.
    f.Write(QStringLiteral("PixelsPerInch"), QString::number(ScreenPixelsPerInch()));

    // Maximised comes back maximised, minimised comes back normal.
    f.Write(QStringLiteral("ShowCmd"), QStringLiteral("3"));
    ReadFormPlacement(&form, f.store, QStringLiteral("frmTeste"));
    EXPECT_TRUE(form.windowState().testFlag(Qt::WindowMaximized));
    f.Write(QStringLiteral("ShowCmd"), QStringLiteral("2"));
    ReadFormPlacement(&form, f.store, QStringLiteral("frmTeste"));
    EXPECT_EQ(form.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowStates());

    // Nothing usable stored: nothing applied.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "1,,3,4"}) {
        f.Write(QStringLiteral("NormPos"), QString::fromLatin1(bad));
        EXPECT_FALSE(ReadFormPlacement(&form, f.store, QStringLiteral("frmTeste"))) << bad;
    }
}

TEST(AppUtils, DefaultNames)
{
    QWidget owner;
    owner.setObjectName(QStringLiteral("frmPrincipal"));
    QWidget inner(&owner);
    inner.setObjectName(QStringLiteral("fraQuadro"));
    EXPECT_EQ(GetDefaultSection(&owner), QStringLiteral("frmPrincipal"));
    // A child's section joins its owner's name and its own with a dot.
    EXPECT_EQ(GetDefaultSection(&inner), QStringLiteral("frmPrincipal.fraQuadro"));
    EXPECT_TRUE(GetDefaultIniName().endsWith(QStringLiteral(".INI")));
}
