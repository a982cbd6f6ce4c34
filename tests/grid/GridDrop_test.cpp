/*
 * Tests what the string grid does with dropped data: file drops load only a matching extension, in
 * any letter case, and text drops insert rows at a clamped cell. The drop handler's Allow flag
 * decides whether anything changes. Two helpers build the inputs, a file written in a temporary
 * folder and mime data listing local-file URLs.
 */
#include "grid/ExtGrid.h"

#include "grid/ArrowWindow.h"
#include "grid/GrdDD.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The caller owns the returned data; a `.get()` on a temporary stays valid until the end of the
// full expression that uses it.
std::unique_ptr<QMimeData> Files(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

} // namespace

TEST(GridDrop, FilesLoadByExtensionInAnyCase)
{
    QTemporaryDir dir;
    const QString csv = WriteFile(dir, QStringLiteral("dados.CsV"), "a;b\r\n1;2\r\n");
    const QString txt = WriteFile(dir, QStringLiteral("outro.txt"), "x;y\r\n");
    TExtStringGrid g;
    g.SetColCount(2);
    g.SetRowCount(2);
    int asked = 0;
    g.OnOleDrop = [&](QObject*, int, int, const QMimeData*, bool&) { ++asked; };
    EXPECT_FALSE(g.OleDropAt(Files({txt}).get(), 1, 1));
    EXPECT_EQ(asked, 0);
    // Only the semicolon-separated `.CsV` file loads. Its two lines fill rows 1 and 2 from the
    // drop cell (1,1), adding one row (2 to 3) and putting "2" at column 2, row 2.
    EXPECT_TRUE(g.OleDropAt(Files({txt, csv}).get(), 1, 1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("2"));
}

TEST(GridDrop, TextDropInsertsRowsAndARefusalChangesNothing)
{
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetOptions(g.Options() | goEditing);
    g.SetCells(1, 1, QStringLiteral("velho"));
    g.SetOleInsertRows(true);
    QMimeData data;
    data.setText(QStringLiteral("n1\tn2\r\nm1\tm2"));

    bool allow = false;
    g.OnOleDrop = [&](QObject*, int, int, const QMimeData*, bool& Allow) { Allow = allow; };
    TGridRect dropped{-1, -1, -1, -1};
    g.OnOleDropped = [&](QObject*, const TGridRect& R) { dropped = R; };
    // The grid and its arrow windows are shown so the test can check that a refused drop hides the
    // arrows.
    g.show();
    for (QWidget* w : g.findChildren<TArrowWindow*>())
        w->show();
    EXPECT_FALSE(g.OleDropAt(&data, 0, 0));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("velho"));
    for (QWidget* w : g.findChildren<TArrowWindow*>())
        EXPECT_FALSE(w->isVisible());

    // A drop on the fixed cells goes to the first normal row and column.
    allow = true;
    EXPECT_TRUE(g.OleDropAt(&data, 0, 0));
    // The two tab-separated text lines become two inserted rows (3 + 2 = 5), which pushes "velho"
    // from row 1 down to row 3.
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("n1"));
    EXPECT_EQ(g.Cells(2, 2), QStringLiteral("m2"));
    EXPECT_EQ(g.Cells(1, 3), QStringLiteral("velho"));
    EXPECT_EQ(dropped, (TGridRect{1, 1, 2, 2}));
}

TEST(GridDrop, FilterConditionsStartCaseSensitive)
{
    EXPECT_TRUE(TFilterData().CaseSensitive);
}
