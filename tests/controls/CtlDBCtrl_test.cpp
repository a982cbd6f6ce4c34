// The data grid over an in-memory dataset: which colour event runs, the
// options it keeps for itself, title buttons, editing that posts through the
// dataset, the delete confirmation and the stored column layout.
#include "controls/CtlDBCtrl.h"

#include "controls/Placemnt.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/IniFile.h"
#include "tests/support/DialogResponder.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Where a part of a horizontal scroll bar (an arrow, the thumb) sits, as the
// bar's style draws it now.
QPoint CentroDaParte(QScrollBar* sb, QStyle::SubControl parte)
{
    // The option is rebuilt from the bar's current range, position and steps, so the style places
    // each part where it is drawn now; after any scroll the thumb's centre moves with it.
    QStyleOptionSlider opt;
    opt.initFrom(sb);
    // Forced horizontal because the helper only serves horizontal bars; a vertical bar would get
    // wrong rectangles.
    opt.orientation = Qt::Horizontal;
    opt.minimum = sb->minimum();
    opt.maximum = sb->maximum();
    opt.sliderPosition = sb->sliderPosition();
    opt.sliderValue = sb->value();
    opt.singleStep = sb->singleStep();
    opt.pageStep = sb->pageStep();
    // With every sub-control present, the style lays the arrows and the thumb out as a full bar.
    opt.subControls = QStyle::SC_All;
    return sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, parte, sb).center();
}

// Each test starts from three fields and four records with the cursor on the first, bound through
// ds_ to a shown 400x200 grid.
class CtlDBGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        cds_.setObjectName("cdsTeste");
        cds_.FieldDefs().Add("CODIGO", TFieldType::ftInteger);
        cds_.FieldDefs().Add("NOME", TFieldType::ftString, 10);
        cds_.FieldDefs().Add("VALOR", TFieldType::ftFloat);
        // The field definitions must all be added before the dataset is created; records can be
        // appended only afterwards.
        cds_.CreateDataSet();
        // Records i = 1..4 get CODIGO i, NOME "nome i" and VALOR i * 1.5, so record 2 holds VALOR
        // 3, as the Enter test reads back.
        for (int i = 1; i <= 4; ++i) {
            cds_.Append();
            cds_.FieldByName("CODIGO").SetAsInteger(i);
            cds_.FieldByName("NOME").SetAsString(QString("nome %1").arg(i));
            cds_.FieldByName("VALOR").SetAsFloat(i * 1.5);
            cds_.Post();
        }
        // The cursor goes back to the first record before binding, so the grid starts on row 0.
        cds_.First();
        ds_.SetDataSet(&cds_);
        // The grid's object name is the key prefix of its stored column layout, as in
        // "gdTeste.NOME".
        grid_.setObjectName("gdTeste");
        grid_.resize(400, 200);
        grid_.SetDataSource(&ds_);
        grid_.show();
        // Lets the shown grid lay out its rows and titles so that visualRect and header positions
        // are valid.
        QApplication::processEvents();
    }

    // Returns viewport coordinates, for clicks sent to grid_.viewport(); row and column are
    // 0-based model indexes.
    QPoint CellCenter(int row, int col)
    {
        return grid_.visualRect(grid_.model()->index(row, col)).center();
    }
    QPoint TitleCenter(int col)
    {
        // The point is in the header viewport's coordinates: the section's visible left edge plus
        // half its width, at half the header height.
        QHeaderView* h = grid_.horizontalHeader();
        return QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    }

    // Types into the open editor, or to the grid while none is open.
    void Type(const QString& text)
    {
        // The editor is looked up again before each character because the first key may open it;
        // later keys then go straight into it. Only Latin-1 characters can be typed this way.
        for (QChar c : text) {
            QWidget* editor = grid_.indexWidget(grid_.currentIndex());
            QTest::keyClick(editor ? editor : &grid_, c.toLatin1());
        }
    }

    // Members are destroyed in reverse order: the grid first, then the data source, then the
    // dataset, so nothing outlives what it points at.
    TClientDataSet cds_;
    TDataSource ds_;
    TCtlDBGrid grid_;
};

TEST_F(CtlDBGrid, ShowsTheVisibleFieldsAndFollowsTheDataSet)
{
    // One column per visible field: CODIGO, NOME and VALOR.
    ASSERT_EQ(grid_.ColumnCount(), 3);
    EXPECT_EQ(grid_.model()->rowCount(), 4);
    EXPECT_EQ(grid_.model()->index(2, 1).data().toString(), "nome 3");
    // Hiding CODIGO followed by a cursor move must leave two columns.
    cds_.FieldByName("CODIGO").SetVisible(false);
    cds_.First();
    EXPECT_EQ(grid_.ColumnCount(), 2);
    // RecNo is 1-based and grid rows are 0-based, so record 3 is row 2.
    cds_.SetRecNo(3);
    EXPECT_EQ(grid_.currentIndex().row(), 2);
    // Painting other rows leaves the dataset's cursor alone.
    grid_.grab();
    EXPECT_EQ(cds_.RecNo(), 3);
}

TEST_F(CtlDBGrid, OnlyTheCellParamsEventColoursWhenBothAreSet)
{
    // params counts calls to the cell-params event, props calls to the cell-props event; nomes
    // gathers the NOME text each call saw.
    int params = 0, props = 0;
    QStringList nomes;
    grid_.OnGetCellParams = [&](QObject*, TField* f, TCellFont& font, QColor& bg, bool) {
        ++params;
        if (f->FieldName() == "NOME")
            nomes << f->DataSet()->FieldByName("NOME").AsString();
        bg = Qt::red;
        font.Color = Qt::blue;
    };
    // Set together with the params event, this handler must never run, so props stays 0.
    grid_.OnGetCellProps = [&](QObject*, TField*, TCellFont&, QColor&) { ++props; };
    grid_.grab();
    EXPECT_GT(params, 0);
    EXPECT_EQ(props, 0);
    // Each row's handler call sees that row's record.
    EXPECT_TRUE(nomes.contains("nome 4"));
    EXPECT_TRUE(nomes.contains("nome 1"));
}

TEST_F(CtlDBGrid, CellPropsCannotRecolourTheHighlight)
{
    grid_.OnGetCellProps = [&](QObject*, TField*, TCellFont& font, QColor& bg) {
        bg = Qt::yellow;
        font.Color = Qt::green;
    };
    // Font and colour start as highlight colours; the first call must leave them unchanged, so the
    // second call also starts from white on dark blue.
    TCellFont font{QFont(), Qt::white};
    QColor bg = Qt::darkBlue;
    // With the last argument true the handler still runs, but its yellow and green are not kept.
    grid_.GetCellProps(&cds_.FieldByName("NOME"), font, bg, true);
    EXPECT_EQ(font.Color, QColor(Qt::white));
    EXPECT_EQ(bg, QColor(Qt::darkBlue));
    grid_.GetCellProps(&cds_.FieldByName("NOME"), font, bg, false);
    EXPECT_EQ(font.Color, QColor(Qt::green));
    EXPECT_EQ(bg, QColor(Qt::yellow));
}

TEST_F(CtlDBGrid, MultiSelectIsKeptApartFromTheOtherOptions)
{
    // MultiSelect is given among the other flags and must be read back both as its own property
    // and inside Options.
    grid_.SetOptions(dgEditing | dgTitles | dgMultiSelect);
    EXPECT_TRUE(grid_.MultiSelect());
    EXPECT_EQ(grid_.Options(), dgEditing | dgTitles | dgMultiSelect);
    // Turning title buttons on must not change the reported options.
    grid_.SetTitleButtons(true);
    EXPECT_EQ(grid_.Options(), dgEditing | dgTitles | dgMultiSelect);

    // A plain click selects row 0, a Ctrl click adds row 2, a Ctrl click on row 0 drops it, and a
    // plain click on row 3 replaces the whole selection.
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellCenter(0, 1));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(2, 1));
    EXPECT_EQ(grid_.SelectedRows(), (std::vector<int>{0, 2}));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(0, 1));
    EXPECT_EQ(grid_.SelectedRows(), (std::vector<int>{2}));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellCenter(3, 1));
    EXPECT_EQ(grid_.SelectedRows(), (std::vector<int>{3}));

    // Switching multi-select off clears the selection and takes the flag out of Options, leaving
    // the other flags.
    grid_.SetMultiSelect(false);
    EXPECT_TRUE(grid_.SelectedRows().empty());
    EXPECT_EQ(grid_.Options(), dgEditing | dgTitles);
}

TEST_F(CtlDBGrid, TitleButtonsClickOnlyWhenReleasedOverThePressedTitle)
{
    // Each click is recorded as its column index and the field name behind it.
    std::vector<std::pair<int, QString>> clicks;
    grid_.OnTitleBtnClick = [&](QObject*, int col, TField* f) { clicks.emplace_back(col, f->FieldName()); };
    QWidget* titles = grid_.horizontalHeader()->viewport();

    // Off: a title click is no button.
    QTest::mouseClick(titles, Qt::LeftButton, {}, TitleCenter(1));
    EXPECT_TRUE(clicks.empty());

    // Column 1 is NOME, so the first button click must report (1, "NOME").
    grid_.SetTitleButtons(true);
    QTest::mouseClick(titles, Qt::LeftButton, {}, TitleCenter(1));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(1, QString("NOME")));

    // Pressed on title 1 and released over title 2: the pressed title is reset to -1 and no click
    // is reported.
    QTest::mousePress(titles, Qt::LeftButton, {}, TitleCenter(1));
    EXPECT_EQ(grid_.PressedTitle(), 1);
    QTest::mouseMove(titles, TitleCenter(2));
    QTest::mouseRelease(titles, Qt::LeftButton, {}, TitleCenter(2));
    EXPECT_EQ(grid_.PressedTitle(), -1);
    EXPECT_EQ(clicks.size(), 1u);

    // The check event disables column 0's button, so a click on that title adds nothing.
    grid_.OnCheckButton = [](QObject*, int col, TField*, bool& enabled) { enabled = col != 0; };
    QTest::mouseClick(titles, Qt::LeftButton, {}, TitleCenter(0));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(CtlDBGrid, APressedTitleIsDrawnPressedOnlyWhileThePointerIsOverIt)
{
    grid_.SetTitleButtons(true);
    QHeaderView* header = grid_.horizontalHeader();
    QWidget* titles = header->viewport();
    // Column 1's title in header viewport coordinates, as tall as the whole title row.
    const QRect title(header->sectionViewportPosition(1), 0, header->sectionSize(1), titles->height());
    // Each look grabs just that title; states are compared as whole images.
    const auto looks = [&] { return titles->grab(title).toImage(); };
    const QImage raised = looks();
    QTest::mousePress(titles, Qt::LeftButton, {}, TitleCenter(1));
    const QImage pressed = looks();
    // Unless pressed and raised differ, every comparison below would pass whatever was drawn.
    ASSERT_FALSE(pressed == raised);

    struct Case {
        const char* where;
        QPoint at;
        bool down;
    };
    const QPoint centre = TitleCenter(1);
    // The title is drawn pressed only while the pointer is inside its rectangle: y = height - 1 is
    // in, y = height is out, and the same column above or below does not count.
    const Case cases[] = {
        {"below, in the same column", centre + QPoint(0, titles->height() + 30), false},
        {"back over it", centre, true},
        {"above, in the same column", QPoint(centre.x(), -10), false},
        {"just over its lower edge", QPoint(centre.x(), titles->height() - 1), true},
        {"just under its lower edge", QPoint(centre.x(), titles->height()), false},
        {"beside it in the title row", TitleCenter(2), false},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(titles, c.at);
        EXPECT_TRUE(looks() == (c.down ? pressed : raised)) << c.where;
    }
    // Releasing over column 2 ends the press and the title is raised again.
    QTest::mouseRelease(titles, Qt::LeftButton, {}, TitleCenter(2));
    EXPECT_TRUE(looks() == raised);
}

TEST_F(CtlDBGrid, TypedCellsPostWhenTheRowIsLeftAndARefusalKeepsTheRow)
{
    grid_.setFocus();
    // Row 0, column 1 is the NOME cell of record 1.
    grid_.setCurrentIndex(grid_.model()->index(0, 1));
    Type("abc");
    // The typed keys open an in-place editor found by its object name, holding the typed text.
    auto* editor = grid_.findChild<QLineEdit*>("InplaceEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "abc");
    // Down leaves the row, which posts the record and moves the cursor to record 2.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(cds_.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cds_.RecNo(), 2);
    cds_.First();
    EXPECT_EQ(cds_.FieldByName("NOME").AsString(), "abc");

    // A refused post: the row stays current and in edit.
    cds_.BeforePost = [](TDataSet&) { throw EAbort(); };
    grid_.setCurrentIndex(grid_.model()->index(0, 1));
    Type("x");
    editor = grid_.findChild<QLineEdit*>("InplaceEditor");
    ASSERT_NE(editor, nullptr);
    // The refused post keeps row 0 current and the record in edit, so the cursor stays on record
    // 1.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(cds_.State(), TDataSetState::dsEdit);
    EXPECT_EQ(grid_.currentIndex().row(), 0);
    EXPECT_EQ(cds_.RecNo(), 1);
    // Esc then gives the record up.
    QTest::keyClick(&grid_, Qt::Key_Escape);
    // Esc cancels the pending edit, so NOME keeps the value posted before, "abc", not the typed
    // "x".
    EXPECT_EQ(cds_.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cds_.FieldByName("NOME").AsString(), "abc");
}

TEST_F(CtlDBGrid, KeysPassTheKeyPressEventAndReadOnlyCellsRefuseTheEditor)
{
    // The handler can drop a key by blanking it or swap it for another.
    grid_.OnKeyPress = [](QObject*, QChar& key) {
        if (key == 'z')
            key = QChar();
        else if (key == 'a')
            key = 'b';
    };
    grid_.setFocus();
    grid_.setCurrentIndex(grid_.model()->index(1, 1));
    // "zaz1a" becomes "b1b": each z is dropped, each a turned into b, and 1 passes through.
    Type("zaz1a");
    auto* editor = grid_.findChild<QLineEdit*>("InplaceEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "b1b");
    QTest::keyClick(editor, Qt::Key_Escape);

    bool asked = false;
    // The show-editor event is asked before opening and refuses the VALOR column.
    grid_.OnShowEditor = [&](QObject*, TField* f, bool& allow) {
        asked = true;
        allow = f->FieldName() != "VALOR";
    };
    // Row 1, column 2 is VALOR, so F2 asks and opens nothing.
    grid_.setCurrentIndex(grid_.model()->index(1, 2));
    QTest::keyClick(&grid_, Qt::Key_F2);
    EXPECT_TRUE(asked);
    EXPECT_EQ(grid_.indexWidget(grid_.currentIndex()), nullptr);
    // Without dgEditing, F2 on NOME, which the handler allows, still opens no editor.
    grid_.SetOptions(grid_.Options() & ~unsigned(dgEditing));
    grid_.setCurrentIndex(grid_.model()->index(1, 1));
    QTest::keyClick(&grid_, Qt::Key_F2);
    EXPECT_EQ(grid_.indexWidget(grid_.currentIndex()), nullptr);
}

// Columns declared as the item windows declare them: each width set on the
// column just added, the data source bound last. The ellipsis button of an
// open editor is drawn and a click on it runs the edit-button event.
TEST_F(CtlDBGrid, DeclaredColumnsKeepTheirWidthsAndTheEllipsisButtonShows)
{
    // A grid of its own, with declared columns, over the fixture's data source.
    TCtlDBGrid grid;
    grid.resize(500, 200);
    // AddColumn returns the new column, so its width is set right after it is added; all widths
    // are set before the data source is bound.
    grid.AddColumn("CODIGO").Width = 40;
    grid.AddColumn("NOME").Width = 90;
    TColumn& valor = grid.AddColumn("VALOR");
    valor.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    valor.Width = 180;
    grid.SetDataSource(&ds_);
    int cliques = 0;
    grid.OnEditButtonClick = [&](QObject*) { ++cliques; };
    grid.show();
    // The window must be active so that focus and key events reach the grid.
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    EXPECT_EQ(grid.columnWidth(0), 40);
    EXPECT_EQ(grid.columnWidth(1), 90);
    EXPECT_EQ(grid.columnWidth(2), 180);

    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = grid.findChild<QLineEdit*>("InplaceEditor");
    ASSERT_NE(editor, nullptr);
    // The editor may own several tool buttons; the last visible one is taken as the ellipsis
    // button.
    QToolButton* botao = nullptr;
    for (QToolButton* b : editor->findChildren<QToolButton*>())
        if (b->isVisible())
            botao = b;
    ASSERT_NE(botao, nullptr);
    EXPECT_FALSE(botao->icon().isNull());
    // At 16x16 the icon must have at least one pixel that is not fully transparent, so the button
    // shows something.
    const QImage imagem = botao->icon().pixmap(16, 16).toImage();
    bool pintado = false;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            pintado = pintado || qAlpha(imagem.pixel(x, y)) > 0;
    EXPECT_TRUE(pintado);
    // A click on the button runs the edit-button event exactly once.
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_EQ(cliques, 1);
}

TEST_F(CtlDBGrid, DeletingAsksFirst)
{
    // Scripted answers to the confirmation prompts: each Expect gives the prompt text and the
    // answer to return.
    ScriptedDialogs dialogs;
    grid_.setFocus();
    // Record 2 is current when Ctrl+Delete asks to delete it.
    cds_.SetRecNo(2);
    dialogs.Expect("Delete record?", mrNo);
    QTest::keyClick(&grid_, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cds_.RecordCount(), 4);
    dialogs.Expect("Delete record?", mrYes);
    QTest::keyClick(&grid_, Qt::Key_Delete, Qt::ControlModifier);
    // After the deletion the grid's model follows the dataset down to three rows.
    EXPECT_EQ(cds_.RecordCount(), 3);
    EXPECT_EQ(grid_.model()->rowCount(), 3);

    // With records 1, 3 and 4 left, rows 0 and 2 hold CODIGO 1 and 4, so deleting the selection
    // leaves only CODIGO 3.
    grid_.SetMultiSelect(true);
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellCenter(0, 1));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(2, 1));
    dialogs.Expect("Delete all selected records?", mrYes);
    grid_.DeleteRecords();
    ASSERT_EQ(cds_.RecordCount(), 1);
    cds_.First();
    EXPECT_EQ(cds_.FieldByName("CODIGO").AsInteger(), 3);
}

TEST_F(CtlDBGrid, EnterAndASecondClickOnTheCurrentCellOpenTheEditor)
{
    // The grid's window must be active for the keyboard tests below.
    QApplication::setActiveWindow(&grid_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid_));
    grid_.setFocus();
    QStringList passos;
    // Each cell-click event records whether an editor was already open at that moment, and the
    // column's field name.
    grid_.OnCellClick = [&](TColumn& c) {
        passos << (grid_.indexWidget(grid_.currentIndex()) ? "editor " : "clique ") + c.FieldName;
    };
    // The editor is whatever widget sits on the current index, cast to a line edit; null when none
    // is open.
    auto editor = [&] { return qobject_cast<QLineEdit*>(grid_.indexWidget(grid_.currentIndex())); };
    // Closes the editor with Esc and waits until the widget is gone, since it may be removed later
    // than the key.
    auto fecha = [&] {
        QTest::keyClick(editor(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));
    };

    // A click that makes the cell current only selects it; the next one edits.
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellCenter(1, 1));
    EXPECT_EQ(grid_.currentIndex(), grid_.model()->index(1, 1));
    EXPECT_EQ(editor(), nullptr);
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellCenter(1, 1));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "nome 2");
    // The click event ran before the editor opened.
    EXPECT_EQ(passos, QStringList({"clique NOME", "clique NOME"}));
    fecha();

    // Right moves to VALOR of record 2, whose value 2 * 1.5 shows as "3".
    QTest::keyClick(&grid_, Qt::Key_Right);
    QTest::keyClick(&grid_, Qt::Key_Return);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "3"); // 2 * 1,5
    fecha();
    // The keypad Enter opens the editor just as Return does.
    QTest::keyClick(&grid_, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_NE(editor(), nullptr);
    fecha();
    // Enter in the open editor ends the edit and does not open it again.
    QTest::keyClick(&grid_, Qt::Key_Return);
    ASSERT_NE(editor(), nullptr);
    // The old value is replaced by 7; Return ends the edit and posts it.
    editor()->selectAll();
    QTest::keyClicks(editor(), "7");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));
    // Pending events run so that an editor reopened by the same Return would be caught.
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(cds_.FieldByName("VALOR").AsFloat(), 7);

    // Without editing neither opens anything.
    grid_.SetOptions(grid_.Options() & ~unsigned(dgEditing));
    QTest::keyClick(&grid_, Qt::Key_Return);
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellCenter(1, 2));
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(CtlDBGrid, ADeleteKeepsTheCurrentColumn)
{
    ScriptedDialogs dialogs;
    // Counts column-enter events, to show that the deletion does not run them.
    int entradas = 0;
    grid_.OnColEnter = [&](QObject*) { ++entradas; };
    grid_.setFocus();
    // The click makes VALOR of row 1 current.
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, CellCenter(1, 2));
    ASSERT_EQ(grid_.SelectedIndex(), 2);
    // The count is reset after the click's own column change.
    entradas = 0;
    dialogs.Expect("Delete record?", mrYes);
    QTest::keyClick(&grid_, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(cds_.RecordCount(), 3);
    // The grid stays on column 2, on the row of whatever record is current after the deletion.
    EXPECT_EQ(grid_.currentIndex(), grid_.model()->index(cds_.RecNo() - 1, 2));
    EXPECT_EQ(entradas, 0);
}

TEST_F(CtlDBGrid, ColumnAndRowLinesComeAndGoApart)
{
    struct Caso {
        TDBGridOptions linhas;
        bool coluna, linha;
    };
    // Each case sets one combination of the two line flags and the lines that must then be seen.
    const Caso casos[] = {
        {dgColLines | dgRowLines, true, true},
        {dgColLines, true, false},
        {dgRowLines, false, true},
        {0, false, false},
    };
    for (const Caso& c : casos) {
        // Both line flags are cleared first, then the case's combination is set; the other options
        // are kept.
        grid_.SetOptions((grid_.Options() & ~unsigned(dgColLines | dgRowLines)) | c.linhas);
        const QImage imagem = grid_.viewport()->grab().toImage();
        // A cell away from the current one, on a blank part of its edges.
        const QRect celula = grid_.visualRect(grid_.model()->index(2, 1));
        // The background is sampled one pixel inside the cell's top-right corner, where no text is
        // drawn.
        const QRgb fundo = imagem.pixel(celula.right() - 1, celula.top() + 1);
        // The pixel on the cell's right edge differs from the background only when column lines
        // are drawn; the pixel on its bottom edge, only with row lines.
        EXPECT_EQ(imagem.pixel(celula.right(), celula.top() + 1) != fundo, c.coluna) << c.linhas;
        EXPECT_EQ(imagem.pixel(celula.right() - 1, celula.bottom()) != fundo, c.linha) << c.linhas;
    }
}

TEST_F(CtlDBGrid, InsertAndDownPastTheLastRecordAddOne)
{
    QApplication::setActiveWindow(&grid_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid_));
    grid_.setFocus();
    // Insert on record 2 opens a new record in dsInsert.
    cds_.SetRecNo(2);
    QTest::keyClick(&grid_, Qt::Key_Insert);
    EXPECT_EQ(cds_.State(), TDataSetState::dsInsert);
    // The new record appears as a fifth row, at row 4, the end of the grid.
    EXPECT_EQ(grid_.model()->rowCount(), 5);
    EXPECT_EQ(grid_.currentIndex().row(), 4);
    // Nothing more below a blank new record; Up gives it up.
    QTest::keyClick(&grid_, Qt::Key_Down);
    EXPECT_EQ(grid_.model()->rowCount(), 5);
    QTest::keyClick(&grid_, Qt::Key_Up);
    EXPECT_EQ(cds_.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cds_.RecordCount(), 4);

    // Down on the last record: typed, the next Down posts it and adds another.
    grid_.setCurrentIndex(grid_.model()->index(3, 1));
    QTest::keyClick(&grid_, Qt::Key_Down);
    ASSERT_EQ(cds_.State(), TDataSetState::dsInsert);
    Type("novo");
    // The typed text has put the focus in the editor, so Down is sent there; it posts "novo" and
    // starts another insert at row 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(cds_.RecordCount(), 5);
    EXPECT_EQ(cds_.State(), TDataSetState::dsInsert);
    EXPECT_EQ(grid_.currentIndex(), grid_.model()->index(5, 1));
    // Esc cancels the second, blank insert, and the last record is the posted one.
    QTest::keyClick(&grid_, Qt::Key_Escape);
    cds_.Last();
    EXPECT_EQ(cds_.FieldByName("NOME").AsString(), "novo");

    // A dataset that takes no new records, and a grid without editing.
    cds_.OnNewRecord = [](TDataSet&) { throw EAbort(); };
    QTest::keyClick(&grid_, Qt::Key_Insert);
    QTest::keyClick(&grid_, Qt::Key_Down);
    EXPECT_EQ(cds_.State(), TDataSetState::dsBrowse);
    cds_.OnNewRecord = nullptr;
    // Without dgEditing, Insert and Down add nothing, and the count stays at the five records.
    grid_.SetOptions(grid_.Options() & ~unsigned(dgEditing));
    QTest::keyClick(&grid_, Qt::Key_Insert);
    QTest::keyClick(&grid_, Qt::Key_Down);
    EXPECT_EQ(cds_.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cds_.RecordCount(), 5);
}

// A blank inserted record goes when the focus leaves the grid for another
// control, with the option; a typed one stays.
TEST_F(CtlDBGrid, CancelOnExitDropsABlankInsertedRecord)
{
    struct Caso {
        bool opcao;
        const char* digitado;
        TDataSetState estado;
    };
    // The blank record goes only when the option is set and nothing was typed; with the option
    // off, or with typed text, it stays in insert.
    const Caso casos[] = {
        {true, "", TDataSetState::dsBrowse},
        {false, "", TDataSetState::dsInsert},
        {true, "x", TDataSetState::dsInsert},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("opcao %1, digitado '%2'").arg(c.opcao).arg(c.digitado).toStdString());
        // A fresh window per case; the grid and line edit are its children, freed with it when the
        // iteration ends.
        QWidget janela;
        auto* grid = new TCtlDBGrid(&janela);
        grid->setGeometry(0, 0, 300, 150);
        grid->SetDataSource(&ds_);
        auto* outro = new QLineEdit(&janela);
        outro->setGeometry(0, 160, 100, 20);
        janela.show();
        QApplication::setActiveWindow(&janela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        const TDBGridOptions opcoes = grid->Options();
        // Only dgCancelOnExit is switched; the other options are kept.
        grid->SetOptions(c.opcao ? (opcoes | dgCancelOnExit) : (opcoes & ~unsigned(dgCancelOnExit)));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_Insert);
        ASSERT_EQ(cds_.State(), TDataSetState::dsInsert);
        // F2 opens the cell either way: the focus leaves from its editor.
        QTest::keyClick(grid, Qt::Key_F2);
        // After F2 the focus widget is the cell's editor, so the case's text goes into it; an
        // empty string types nothing.
        QTest::keyClicks(QApplication::focusWidget(), c.digitado);
        // A click on the other line edit takes the focus away from the grid and its editor.
        QTest::mouseClick(outro, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == outro; }));
        EXPECT_EQ(cds_.State(), c.estado);
        // Any insert still open is discarded, so every case ends with the fixture's four records.
        cds_.Cancel();
        EXPECT_EQ(cds_.RecordCount(), 4);
    }
}

TEST_F(CtlDBGrid, FixedColumnsStayWhileTheGridScrolls)
{
    TCtlDBGrid grid;
    grid.resize(400, 200);
    // 120 + 250 + 250 = 620 pixels of columns in a 400-pixel grid, so it must scroll sideways.
    grid.AddColumn("CODIGO").Width = 120;
    grid.AddColumn("NOME").Width = 250;
    grid.AddColumn("VALOR").Width = 250;
    // Without the indicator column, column 0 starts at viewport x 0, where the samples and clicks
    // at x = 4 fall.
    grid.SetOptions(grid.Options() & ~unsigned(dgIndicator));
    grid.SetFixedCols(1);
    grid.SetDataSource(&ds_);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    ASSERT_EQ(grid.columnWidth(0), 120);
    // The current column starts at the first column that is not fixed.
    EXPECT_EQ(grid.SelectedIndex(), 1);

    // What the user sees at the left of the second row, on the fixed column.
    auto aEsquerda = [&] {
        const QPoint p = grid.viewport()->mapTo(&grid, QPoint(4, grid.rowViewportPosition(1) + 2));
        return grid.grab().toImage().pixel(p);
    };
    const QRgb fixa = aEsquerda();
    // Left stops at the fixed column; End scrolls to the last one.
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.SelectedIndex(), 2);
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    // Despite the scroll, the same pixel and the same model column 0 are still under x = 4.
    EXPECT_EQ(aEsquerda(), fixa);
    EXPECT_EQ(grid.indexAt(QPoint(4, grid.rowViewportPosition(1) + 2)), grid.model()->index(1, 0));
    // The current cell is wholly to the right of the fixed column.
    EXPECT_GE(grid.visualRect(grid.currentIndex()).left(), 120);

    // Without the indicator a click on a fixed cell moves to its record.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(4, grid.rowViewportPosition(3) + 2));
    EXPECT_EQ(cds_.RecNo(), 4);
    EXPECT_EQ(grid.SelectedIndex(), 2);

    // The fixed column's title stays a button where it is seen.
    std::vector<int> titulos;
    grid.OnTitleBtnClick = [&](QObject*, int col, TField*) { titulos.push_back(col); };
    grid.SetTitleButtons(true);
    // Four pixels above the viewport lands in the title row.
    const QPoint acima = grid.viewport()->mapTo(&grid, QPoint(4, -4));  // in the title row, over the fixed column
    // childAt gives the widget actually under that point, so the click is sent where it is seen.
    QWidget* titulo = grid.childAt(acima);
    ASSERT_NE(titulo, nullptr);
    QTest::mouseClick(titulo, Qt::LeftButton, {}, titulo->mapFrom(&grid, acima));
    EXPECT_EQ(titulos, std::vector<int>{0});
}

TEST_F(CtlDBGrid, ScrolledSidewaysTheTitlesStayOverTheirColumnsBesideTheFixedOnes)
{
    struct Case {
        const char* how;
        std::function<void(TCtlDBGrid&)> scroll;
    };
    const auto bar = [](TCtlDBGrid& g, QStyle::SubControl part) { return CentroDaParte(g.horizontalScrollBar(), part); };
    // Four ways of scrolling sideways: the arrow, the thumb dragged 100 pixels, End, and two Right
    // keys.
    const Case cases[] = {
        {"a click on the right arrow",
         [&](TCtlDBGrid& g) {
             QTest::mouseClick(g.horizontalScrollBar(), Qt::LeftButton, {}, bar(g, QStyle::SC_ScrollBarAddLine));
         }},
        {"the thumb dragged part of the way",
         [&](TCtlDBGrid& g) {
             const QPoint thumb = bar(g, QStyle::SC_ScrollBarSlider);
             QTest::mousePress(g.horizontalScrollBar(), Qt::LeftButton, {}, thumb);
             QTest::mouseMove(g.horizontalScrollBar(), thumb + QPoint(100, 0));
             QTest::mouseRelease(g.horizontalScrollBar(), Qt::LeftButton, {}, thumb + QPoint(100, 0));
         }},
        {"End", [](TCtlDBGrid& g) { QTest::keyClick(&g, Qt::Key_End); }},
        {"Right, Right", [](TCtlDBGrid& g) {
             QTest::keyClick(&g, Qt::Key_Right);
             QTest::keyClick(&g, Qt::Key_Right);
         }},
    };
    for (const Case& c : cases) {
        // Unlike the fixed-column test above, these grids keep the indicator column.
        TCtlDBGrid grid;
        grid.resize(400, 200);
        grid.AddColumn("CODIGO").Width = 120;
        grid.AddColumn("NOME").Width = 250;
        grid.AddColumn("VALOR").Width = 250;
        grid.SetFixedCols(1);
        grid.SetDataSource(&ds_);
        grid.show();
        QApplication::setActiveWindow(&grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        c.scroll(grid);
        // Pending events run so that the headers and cells are placed after the scroll.
        QApplication::processEvents();
        ASSERT_GT(grid.horizontalScrollBar()->value(), 0) << c.how;

        // Every scrolling column still in sight begins right of the fixed
        // column, its title over its cells; the first begins at its edge.
        QHeaderView* titles = grid.horizontalHeader();
        // The fixed column's width is the edge that no scrolling column may start left of.
        const int edge = grid.columnWidth(0);
        int first = -1;
        for (int col = 1; col < 3; ++col) {
            const int left = titles->sectionViewportPosition(col);
            // A column that ends at or before the edge has scrolled wholly out of sight and is
            // skipped.
            if (left + titles->sectionSize(col) <= edge)
                continue;  // wholly scrolled away
            EXPECT_GE(left, edge) << c.how << ", column " << col;
            EXPECT_EQ(left, grid.visualRect(grid.model()->index(0, col)).left()) << c.how << ", column " << col;
            if (first < 0)
                first = col;
        }
        // At least one scrolling column must still be in sight, and the first of them starts
        // exactly at the edge.
        ASSERT_GT(first, 0) << c.how;
        EXPECT_EQ(titles->sectionViewportPosition(first), edge) << c.how;
        // And its caption is seen there, beside the fixed title.
        const QImage shot = grid.grab().toImage();
        const QPoint origin = titles->viewport()->mapTo(&grid, QPoint(edge, 0));
        bool caption = false;
        // Scans 38 pixels right of the edge, two pixels in from the title's top and bottom, for a
        // dark pixel (gray below 100) of the caption.
        for (int x = origin.x() + 2; x < origin.x() + 40; ++x)
            for (int y = origin.y() + 2; y < origin.y() + titles->height() - 2; ++y)
                caption = caption || qGray(shot.pixel(x, y)) < 100;
        EXPECT_TRUE(caption) << c.how;
    }
}

// Beside fixed columns the grid scrolls by whole columns: one click on an
// arrow of the bar brings exactly one column in or out of sight, however
// wide the columns are next to the bar's own step.
TEST(CtlDBGridArrows, EachArrowClickMovesOneColumn)
{
    TClientDataSet cds;
    const char* const campos[] = {"A", "B", "C", "D", "E", "F"};
    for (const char* campo : campos)
        cds.FieldDefs().Add(campo, TFieldType::ftInteger);
    cds.CreateDataSet();
    cds.Append();
    for (const char* campo : campos)
        cds.FieldByName(campo).SetAsInteger(1);
    cds.Post();
    TDataSource ds;
    ds.SetDataSet(&cds);
    TCtlDBGrid grid;
    grid.resize(400, 200);
    // B is 120 pixels wide, C 90 and D 350, wider than the view, so one step at D moves much more
    // than the others.
    const int larguras[] = {80, 120, 90, 350, 60, 60};
    for (int i = 0; i < 6; ++i)
        grid.AddColumn(campos[i]).Width = larguras[i];
    // Without the indicator, column 0 starts at x 0, so its width alone marks where the scrolling
    // columns start.
    grid.SetOptions(grid.Options() & ~unsigned(dgIndicator));
    grid.SetFixedCols(1);
    grid.SetDataSource(&ds);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QScrollBar* sb = grid.horizontalScrollBar();
    // Clicks the given arrow, lets the scroll settle and returns the bar's value.
    const auto seta = [&](QStyle::SubControl parte) {
        QTest::mouseClick(sb, Qt::LeftButton, {}, CentroDaParte(sb, parte));
        QApplication::processEvents();
        return sb->value();
    };
    // The first scrolling column in sight, beside the fixed one.
    const auto primeira = [&] { return grid.columnAt(grid.columnWidth(0) + 1); };
    ASSERT_EQ(sb->value(), 0);
    ASSERT_EQ(primeira(), 1);
    struct Passo {
        QStyle::SubControl seta;
        int valor;
        int coluna;
    } const passos[] = {
        {QStyle::SC_ScrollBarAddLine, 120, 2}, {QStyle::SC_ScrollBarAddLine, 210, 3},
        {QStyle::SC_ScrollBarAddLine, 560, 4}, {QStyle::SC_ScrollBarSubLine, 210, 3},
        {QStyle::SC_ScrollBarSubLine, 120, 2}, {QStyle::SC_ScrollBarSubLine, 0, 1},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.valor);
        EXPECT_EQ(seta(p.seta), p.valor);
        EXPECT_EQ(primeira(), p.coluna);
    }
}

TEST_F(CtlDBGrid, WheelMovesTheRecord)
{
    grid_.setFocus();
    // A delta of -120, one notch down, sent to the viewport at the centre of cell (0, 0).
    QWheelEvent down(CellCenter(0, 0), grid_.viewport()->mapToGlobal(CellCenter(0, 0)), {}, QPoint(0, -120),
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid_.viewport(), &down);
    // The wheel moves the cursor one record, from record 1 to record 2.
    EXPECT_EQ(cds_.RecNo(), 2);
}

TEST_F(CtlDBGrid, ColumnLayoutRoundTripsThroughTheIniFile)
{
    QTemporaryDir dir;
    QWidget form;
    form.setObjectName("frmTeste");
    // The placement names the ini file in a temporary folder; the grid stores its layout under the
    // placement's section.
    TFormPlacement placement(&form);
    placement.SetIniFileName(dir.filePath("layout.ini"));
    grid_.SetIniStorage(&placement);
    grid_.AddColumn("CODIGO").Width = 40;
    grid_.AddColumn("NOME").Width = 90;
    grid_.AddColumn("VALOR").Width = 70;
    grid_.SaveLayout();
    TIniFile ini(dir.filePath("layout.ini"));
    // Each column is stored under the grid's name and field name as its position and width: NOME
    // at 1, 90 wide.
    EXPECT_EQ(ini.ReadString(placement.IniSection(), "gdTeste.NOME", ""), "1,90");
    // VALOR first; CODIGO keeps no stored place.
    ini.WriteString(placement.IniSection(), "gdTeste.VALOR", "0,120");
    ini.WriteString(placement.IniSection(), "gdTeste.NOME", "2,55");
    ini.DeleteKey(placement.IniSection(), "gdTeste.CODIGO");
    grid_.RestoreLayout();
    ASSERT_EQ(grid_.ColumnCount(), 3);
    // CODIGO, with no stored place, fills the gap between VALOR at 0 and NOME at 2.
    EXPECT_EQ(grid_.Columns(0).FieldName, "VALOR");
    EXPECT_EQ(grid_.Columns(1).FieldName, "CODIGO");
    EXPECT_EQ(grid_.Columns(2).FieldName, "NOME");
    // Widths come from the stored entries: 120 for VALOR, 55 for NOME.
    EXPECT_EQ(grid_.columnWidth(0), 120);
    EXPECT_EQ(grid_.columnWidth(2), 55);
}

TEST_F(CtlDBGrid, RowsHeightSetsRowsAndTheTitleRow)
{
    grid_.SetRowsHeight(30);
    EXPECT_EQ(grid_.verticalHeader()->sectionSize(0), 30);
    // The title row is two pixels taller than the rows: 30 gives 32.
    EXPECT_EQ(grid_.horizontalHeader()->height(), 32);
}

}  // namespace

TEST(CtlDBGridGlyphs, BlobMemoAndPictureFieldsShowGlyphsAndRefuseTheEditor)
{
    struct Case {
        TFieldType type;
        const char* glyph;
    };
    // Blob, memo and graphic fields map to a glyph name; all other types map to the empty string.
    const Case table[] = {
        {TFieldType::ftBlob, "DBG_BLOB"},     {TFieldType::ftMemo, "DBG_MEMO"},   {TFieldType::ftGraphic, "DBG_PICT"},
        {TFieldType::ftString, ""},           {TFieldType::ftInteger, ""},        {TFieldType::ftFloat, ""},
        {TFieldType::ftDateTime, ""},         {TFieldType::ftBoolean, ""},
    };
    for (const Case& c : table)
        EXPECT_EQ(TCtlDBGrid::FieldGlyph(c.type), QString::fromLatin1(c.glyph)) << c.glyph;

    TClientDataSet cds;
    cds.FieldDefs().Add("NOME", TFieldType::ftString, 10);
    cds.FieldDefs().Add("DADOS", TFieldType::ftBlob);
    cds.FieldDefs().Add("TEXTO", TFieldType::ftMemo);
    cds.FieldDefs().Add("FIGURA", TFieldType::ftGraphic);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("NOME").SetAsString("um");
    // DADOS holds two bytes and TEXTO a short text; FIGURA is left empty.
    cds.FieldByName("DADOS").SetValue(QByteArray("\x01\x02", 2));
    cds.FieldByName("TEXTO").SetAsString("linhas");
    cds.Post();
    TDataSource ds;
    ds.SetDataSet(&cds);
    TCtlDBGrid grid;
    grid.resize(400, 200);
    grid.SetDataSource(&ds);
    grid.show();
    grid.setFocus();
    QApplication::processEvents();
    // With glyphs shown, only column 0 (NOME) opens an editor on F2; with them off, all four
    // columns do.
    for (bool glyphs : {true, false}) {
        grid.SetShowGlyphs(glyphs);
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE(QStringLiteral("glyphs %1, column %2").arg(glyphs).arg(col).toStdString());
            grid.setCurrentIndex(grid.model()->index(0, col));
            // F2 is sent to whatever has the focus, which the grid regains after each column.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QWidget* editor = grid.indexWidget(grid.currentIndex());
            EXPECT_EQ(editor != nullptr, col == 0 || !glyphs);
            if (editor)
                QTest::keyClick(editor, Qt::Key_Escape);
            grid.setFocus();
        }
    }
}
