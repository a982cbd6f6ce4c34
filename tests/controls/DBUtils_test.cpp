/*
 * Checks saving and restoring a dataset's field layout (display order, display width and
 * visibility) through an INI file. SaveFields writes one key per field, named by the dataset's
 * object name plus the field name, holding "index,width,visible". RestoreFields reads these back
 * into a freshly built dataset of the same shape. The Reg variants go through a TFormPlacement and
 * its INI file, and a grid bound to the restored dataset then shows the new column order.
 * ParseLayoutEntry's handling of partial or malformed entries is checked case by case.
 */
#include "controls/DBUtils.h"

#include "controls/CtlDBCtrl.h"
#include "platform/db/ClientDataSet.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void MakeDataSet(TClientDataSet& cds)
{
    // The object name is the prefix of every saved key, so each dataset built here shares it.
    cds.setObjectName("cdsItens");
    cds.FieldDefs().Add("CODIGO", TFieldType::ftInteger);
    cds.FieldDefs().Add("NOME", TFieldType::ftString, 30);
    cds.FieldDefs().Add("VALOR", TFieldType::ftFloat);
    cds.FieldDefs().Add("OBS", TFieldType::ftString, 50);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("CODIGO").SetAsInteger(7);
    cds.FieldByName("NOME").SetAsString("sete");
    cds.Post();
}

QStringList DisplayNames(const TDataSet& ds)
{
    QStringList out;
    for (const TField* f : ds.DisplayFields())
        out << f->FieldName();
    return out;
}

} // namespace

TEST(DBUtils, FieldLayoutRoundTripsThroughTheIniFile)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("campos.ini"));
    TClientDataSet cds;
    MakeDataSet(cds);
    // Moving VALOR to index 0 shifts CODIGO, NOME and OBS to 1, 2 and 3, as the saved keys show.
    cds.SetDisplayIndex(cds.FieldByName("VALOR"), 0);
    cds.FieldByName("NOME").SetDisplayWidth(12);
    cds.FieldByName("OBS").SetVisible(false);
    SaveFields(cds, ini, "frmItens");
    EXPECT_EQ(ini.ReadString("frmItens", "cdsItensVALOR", ""), "0,10,1");
    EXPECT_EQ(ini.ReadString("frmItens", "cdsItensCODIGO", ""), "1,10,1");
    EXPECT_EQ(ini.ReadString("frmItens", "cdsItensNOME", ""), "2,12,1");
    // OBS stores its declared size 50 as its width and, being hidden, 0 as the last number; the
    // numeric fields store width 10.
    EXPECT_EQ(ini.ReadString("frmItens", "cdsItensOBS", ""), "3,50,0");

    struct Case {
        bool restoreVisible;
        bool obsVisible;
    };
    // With restoreVisible false, the saved hidden flag of OBS is ignored and it stays visible;
    // with true, it is hidden again.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.restoreVisible);
        TClientDataSet other;
        MakeDataSet(other);
        RestoreFields(other, ini, "frmItens", c.restoreVisible);
        EXPECT_EQ(DisplayNames(other), (QStringList{"VALOR", "CODIGO", "NOME", "OBS"}));
        EXPECT_EQ(other.FieldByName("NOME").DisplayWidth(), 12);
        EXPECT_EQ(other.FieldByName("OBS").Visible(), c.obsVisible);
        // The data stay where they were: only the shown order moved.
        EXPECT_EQ(other.FieldByName("CODIGO").AsInteger(), 7);
        EXPECT_EQ(other.FieldByName("NOME").AsString(), "sete");
    }

    // Keys that are missing keep their field's place; indexes apply in ascending
    // order, so OBS (stored first) ends first and NOME (stored last) ends last.
    ini.EraseSection("frmItens");
    ini.WriteString("frmItens", "cdsItensNOME", "3");
    // The width part is empty, so OBS keeps its declared width 50 while its index 0 and visibility
    // still apply.
    ini.WriteString("frmItens", "cdsItensOBS", "0,,1");
    TClientDataSet partial;
    MakeDataSet(partial);
    RestoreFields(partial, ini, "frmItens", true);
    // Trace: OBS to index 0 gives OBS, CODIGO, NOME, VALOR; then NOME to index 3 gives OBS,
    // CODIGO, VALOR, NOME.
    EXPECT_EQ(DisplayNames(partial), (QStringList{"OBS", "CODIGO", "VALOR", "NOME"}));
    EXPECT_EQ(partial.FieldByName("OBS").DisplayWidth(), 50);
}

TEST(DBUtils, GridShowsTheRestoredOrderThroughTheFormPlacement)
{
    QTemporaryDir dir;
    QWidget form;
    form.setObjectName("frmItens");
    // The placement's INI file carries the layout from SaveFieldsReg on one dataset to
    // RestoreFieldsReg on the other.
    TFormPlacement placement(&form);
    placement.SetIniFileName(dir.filePath("campos.ini"));
    TClientDataSet cds;
    MakeDataSet(cds);
    // OBS to index 1 gives CODIGO, OBS, NOME, VALOR, the order the grid columns must follow.
    cds.SetDisplayIndex(cds.FieldByName("OBS"), 1);
    SaveFieldsReg(cds, placement);

    TClientDataSet other;
    MakeDataSet(other);
    RestoreFieldsReg(other, placement);
    TDataSource ds;
    ds.SetDataSet(&other);
    TCtlDBGrid grid;
    grid.SetDataSource(&ds);
    other.First();
    ASSERT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.Columns(0).FieldName, "CODIGO");
    EXPECT_EQ(grid.Columns(1).FieldName, "OBS");
    EXPECT_EQ(grid.Columns(2).FieldName, "NOME");
    EXPECT_EQ(grid.Columns(3).FieldName, "VALOR");
}

TEST(DBUtils, LayoutEntryKeepsOnlyTheNumbersItCarries)
{
    struct Case {
        const char* value;
        std::optional<int> index, width, visible;
    };
    // Each comma-separated part is read on its own. Spaces around numbers are allowed. A part that
    // is missing or not a number yields nullopt without affecting the others, and a width of zero
    // or below is not kept.
    const Case cases[] = {
        {"3,120,1", 3, 120, 1},
        {" 4 , 50 ", 4, 50, std::nullopt},
        {"2", 2, std::nullopt, std::nullopt},
        {"x,80,0", std::nullopt, 80, 0},
        {"5,0,1", 5, std::nullopt, 1},
        {"5,-7", 5, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TLayoutEntry e = ParseLayoutEntry(QString::fromLatin1(c.value));
        EXPECT_EQ(e.Index, c.index);
        EXPECT_EQ(e.Width, c.width);
        EXPECT_EQ(e.Visible, c.visible);
    }
}
