// The keys that end an edit, typed on the open editor of a grid that sits on
// a window with a default and a cancel button: what the editor takes stays
// with the editor, and the editor leaves the cell as the user expects.
#include "grid/ExtGrid.h"
#include "grid/ExtInplaceEdit.h"
#include "grid/GridButton.h"
#include "grid/GridCombo.h"
#include "grid/GridSpin.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Form.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/Rajada.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A window holding a grid (one fixed row and column, four normal columns),
// an OK button that is the window's default and a Cancel button pressed by
// Esc; every click of either, and every validation, is counted.
class GridEditorKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.resize(560, 300);
        auto* layout = new QVBoxLayout(&form);
        grid = new TExtStringGrid(&form);
        grid->setObjectName(QStringLiteral("grid"));
        layout->addWidget(grid);
        ok = new QPushButton(QStringLiteral("OK"), &form);
        cancel = new QPushButton(QStringLiteral("Cancel"), &form);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        form.SetDefaultButton(ok);
        form.SetCancelButton(cancel, mrNone);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancelClicks; });

        grid->SetColCount(5);
        grid->SetRowCount(4);
        grid->SetOptions(grid->Options() | goEditing | goTabs);
        for (const char* s : {"Alfa", "Beta", "Gama"})
            grid->AddComboItem(QString::fromUtf8(s));
        grid->OnGetEditorType = [this](QObject*, int c, int, TEditorType& k) {
            if (auto it = kinds.find(c); it != kinds.end())
                k = it->second;
        };
        grid->OnCellValidate = [this](QObject*, int, int, QString& v, bool&) { validated << v; };
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return grid->hasFocus(); }));
    }

    // What a real keyboard reaches: an open list first, else the focus.
    static QWidget* Target()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = Target();
        ASSERT_NE(w, nullptr) << "nothing has the focus before key " << key;
        QTest::keyClick(w, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    static void Type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* w = Target();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, c.toLatin1());
            QApplication::processEvents();
        }
    }
    void GoTo(int col, int row)
    {
        grid->SetCol(col);
        grid->SetRow(row);
        grid->setFocus();
    }
    // An editor of the grid has the focus.
    bool Editing() const
    {
        const QWidget* f = QApplication::focusWidget();
        return (f && f != grid && grid->isAncestorOf(f)) || QApplication::activePopupWidget();
    }
    QWidget* List() const { return grid->Combobox()->view()->window(); }
    // A key of the open list ends the edit once the list has closed.
    bool ListEditEnds() const
    {
        return QTest::qWaitFor([this] { return !List()->isVisible() && !grid->Combobox()->isVisible(); }, 2000);
    }
    void ClickCell(int col, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->CellRect(col, row).center());
        QApplication::processEvents();
    }

    TForm form;
    TExtStringGrid* grid = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    int okClicks = 0;
    int cancelClicks = 0;
    std::map<int, TEditorType> kinds;
    QStringList validated;
};

// One way to change what an editor of the given kind shows.
void ChangeIn(TEditorType kind)
{
    QWidget* w = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                   : QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    if (kind == 3)
        QTest::keyClick(w, Qt::Key_Down);
    else
        QTest::keyClicks(w, QStringLiteral("7"));
    QApplication::processEvents();
}

} // namespace

TEST_F(GridEditorKeys, EscapeAndEnterInAnOpenEditorNeverReachTheWindowsButtons)
{
    struct Case {
        TEditorType kind;
        QString start;
    } const cases[] = {
        {0, "Alfa"}, {11, "12"}, {1, "12"}, {2, "Alfa"}, {3, "Alfa"}, {4, "Alfa"}, {17, "12kg"},
    };
    for (const Case& c : cases) {
        const std::string label = "kind " + std::to_string(c.kind);
        kinds[1] = c.kind;
        grid->SetCells(1, 1, c.start);
        GoTo(1, 1);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Editing()) << label;
        ChangeIn(c.kind);
        Key(Qt::Key_Escape);
        EXPECT_EQ(cancelClicks, 0) << label;
        EXPECT_EQ(grid->Cells(1, 1), c.start) << label;

        GoTo(1, 1);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Editing()) << label;
        ChangeIn(c.kind);
        Key(Qt::Key_Return);
        EXPECT_EQ(okClicks, 0) << label;
        EXPECT_NE(grid->Cells(1, 1), c.start) << label;
        if (Editing())
            Key(Qt::Key_Tab);
        cancelClicks = okClicks = 0;
    }
    // With no editor open, Esc is the window's again.
    GoTo(2, 1);
    ASSERT_FALSE(Editing());
    Key(Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 1);
}

// A page that answers Esc through a short-cut of its own (an undo button)
// gets the key only while no editor of its grid is open.
TEST_F(GridEditorKeys, EscapeInAnOpenEditorIsNoShortcutOfTheWindow)
{
    int undone = 0;
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &form);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(esc, &QShortcut::activated, [&] { ++undone; });
    struct Case {
        TEditorType kind;
        bool listOpen;
    } const cases[] = {{0, false}, {1, false}, {3, false}, {4, false}, {3, true}};
    for (const Case& c : cases) {
        const std::string label = "kind " + std::to_string(c.kind) + (c.listOpen ? ", list open" : "");
        const QString start = c.kind == 3 ? "Alfa" : "12";
        kinds[1] = c.kind;
        grid->SetCells(1, 1, start);
        GoTo(1, 1);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Editing()) << label;
        if (c.listOpen) {
            Key(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([this] { return List()->isVisible(); }, 2000)) << label;
        }
        ChangeIn(c.kind);
        Key(Qt::Key_Escape);
        if (c.listOpen) {
            EXPECT_TRUE(ListEditEnds()) << label;
        }
        EXPECT_EQ(undone, 0) << label;
        EXPECT_EQ(grid->Cells(1, 1), start) << label;
        EXPECT_FALSE(Editing()) << label;
        if (Editing())
            Key(Qt::Key_Escape);
        undone = 0;
    }
    GoTo(2, 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(undone, 1);
}

// A list cell whose list drops at the first click: Escape, Enter and the
// side arrows are the grid's even while the list is open.
TEST_F(GridEditorKeys, AnOpenListGivesEscapeEnterAndTheSideArrowsToTheGrid)
{
    kinds[2] = 3;
    grid->MouseActions().SetDirectComboDrop(true);
    TGridCombo* combo = grid->Combobox();

    // Escape: the cell keeps its empty text, the list shows no item, and a
    // later click elsewhere stores nothing.
    ClickCell(2, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->isVisible(); }, 2000));
    Key(Qt::Key_Down);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(ListEditEnds());
    EXPECT_EQ(combo->currentIndex(), -1);
    ClickCell(3, 2);
    EXPECT_EQ(grid->Cells(2, 1), QString());
    EXPECT_TRUE(validated.isEmpty());

    // Escape on a cell with an item puts that item back.
    grid->SetCells(2, 2, QStringLiteral("Beta"));
    ClickCell(2, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->isVisible(); }, 2000));
    Key(Qt::Key_Down);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(ListEditEnds());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("Beta"));

    // One Enter validates the highlighted item and ends the edit.
    ClickCell(2, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->isVisible(); }, 2000));
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_TRUE(ListEditEnds());
    EXPECT_FALSE(Editing());
    EXPECT_EQ(validated, QStringList{"Beta"});
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("Beta"));
    EXPECT_EQ(okClicks, 0);

    // Right and Left move the grid, list open or not.
    for (int key : {Qt::Key_Right, Qt::Key_Left}) {
        ClickCell(2, 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return List()->isVisible(); }, 2000));
        Key(key);
        EXPECT_TRUE(ListEditEnds()) << key;
        EXPECT_EQ(grid->Col(), key == Qt::Key_Right ? 3 : 1) << key;
        EXPECT_EQ(grid->Row(), 3) << key;
    }
}

// Enter from a spin or an edit-with-button editor moves on as it does from
// a text cell when the grid advances on Enter, so what is typed next lands
// in the next cell.
TEST_F(GridEditorKeys, EnterFromSpinAndButtonEditorsAdvancesLikeText)
{
    grid->Navigation().SetAdvanceOnEnter(true);
    for (TEditorType kind : {0, 1, 4}) {
        kinds[1] = kind;
        kinds[2] = 0;
        grid->SetCells(1, 1, QStringLiteral("5"));
        grid->SetCells(2, 1, QString());
        GoTo(1, 1);
        Key(Qt::Key_F2);
        Type(QStringLiteral("3"));
        Key(Qt::Key_Return);
        EXPECT_EQ(grid->Col(), 2) << "kind " << kind;
        Type(QStringLiteral("9"));
        Key(Qt::Key_Return);
        EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("9")) << "kind " << kind;
        EXPECT_TRUE(grid->Cells(1, 1).endsWith(u'3')) << "kind " << kind;
    }
}

// A spin editor leaves its cell with a value inside its range, however it
// is left.
TEST_F(GridEditorKeys, SpinLeavesTheCellWithTheValueClampedToItsRange)
{
    kinds[1] = 1;
    TGridSpin* spin = grid->SpinEdit();
    struct Case {
        QString typed;
        int leave; // a key, or 0 for a click on another cell
        QString stored;
    } const cases[] = {
        {"9876543", Qt::Key_Tab, "100"},
        {"9876543", Qt::Key_Return, "100"},
        {"9876543", 0, "100"},
        {"-40", Qt::Key_Tab, "0"},
        {"42", Qt::Key_Tab, "42"},
    };
    for (const Case& c : cases) {
        grid->SetCells(1, 1, QStringLiteral("5"));
        GoTo(1, 1);
        Key(Qt::Key_F2);
        ASSERT_TRUE(spin->hasFocus());
        spin->selectAll();
        Type(c.typed);
        if (c.leave)
            Key(c.leave);
        else
            ClickCell(3, 2);
        EXPECT_FALSE(spin->isVisible()) << c.typed.toStdString() << " " << c.leave;
        EXPECT_EQ(grid->Cells(1, 1), c.stored) << c.typed.toStdString() << " " << c.leave;
    }
}

namespace {

// The same window with an Esc short-cut of its own as well (a page's undo):
// a key that an editor takes reaches neither button nor short-cut. Column 1
// may hold a masked cell whose editor text differs from what the cell shows
// ("Sem patrocinador" is edited as "2").
class GridEditorEnds : public GridEditorKeys {
protected:
    void SetUp() override
    {
        GridEditorKeys::SetUp();
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &form);
        esc->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(esc, &QShortcut::activated, [this] { ++escShortcuts; });
        grid->OnGetEditMask = [this](QObject*, int c, int, QString& m) {
            if (masked && c == 1)
                m = QStringLiteral("9");
        };
        grid->OnGetEditText = [this](QObject*, int c, int, QString& v) {
            if (masked && c == 1)
                v = v == QStringLiteral("Sem patrocinador") ? QStringLiteral("2") : QStringLiteral("1");
        };
        grid->OnCellValidate = [this](QObject*, int c, int, QString& v, bool&) {
            validated << v;
            if (masked && c == 1)
                v = v == QStringLiteral("2") ? QStringLiteral("Sem patrocinador") : QStringLiteral("Com patrocinador");
        };
        grid->OnEllipsClick = [this](QObject*, int, int, QString&) { ++ellipsClicks; };
    }

    // Everything a user could see or the window could have done.
    struct Estado {
        QStringList cells;
        int col = 0, row = 0;
        QString focus, editor;
        bool listOpen = false;
        int ok = 0, cancel = 0, esc = 0, ellips = 0;
        QStringList validated;
        bool operator==(const Estado&) const = default;
        std::string Text() const
        {
            return QStringLiteral("cells [%1] at %2,%3 focus %4 editor %5%6 ok %7 cancel %8 esc %9 ellips %10 "
                                  "validated [%11]")
                .arg(cells.join(u'|'))
                .arg(col)
                .arg(row)
                .arg(focus, editor, listOpen ? QStringLiteral(" (list open)") : QString())
                .arg(ok)
                .arg(cancel)
                .arg(esc)
                .arg(ellips)
                .arg(validated.join(u'|'))
                .toStdString();
        }
    };
    Estado Agora() const
    {
        Estado e;
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 3; ++c)
                e.cells << grid->Cells(c, r);
        e.col = grid->Col();
        e.row = grid->Row();
        const QWidget* f = QApplication::focusWidget();
        e.focus = !f ? QStringLiteral("(none)") : f->window() == List() ? QStringLiteral("list") : f->objectName();
        e.editor = EditorShowing();
        e.listOpen = List()->isVisible();
        e.ok = okClicks;
        e.cancel = cancelClicks;
        e.esc = escShortcuts;
        e.ellips = ellipsClicks;
        e.validated = validated;
        return e;
    }
    // The editor control over the grid, if any.
    QString EditorShowing() const
    {
        QStringList shown;
        for (QObject* o : grid->viewport()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible())
                shown << w->objectName();
        shown.sort();
        return shown.isEmpty() ? QStringLiteral("none") : shown.join(u',');
    }
    // Back to an idle grid on (1, 1) with the given first row.
    void Start(TEditorType kind, const QStringList& row1, bool mask = false)
    {
        grid->setFocus();
        if (grid->EditorMode())
            grid->HideEditor();
        QApplication::processEvents();
        masked = mask;
        kinds.clear();
        kinds[1] = kind;
        for (int r = 1; r < grid->RowCount(); ++r)
            for (int c = 1; c < grid->ColCount(); ++c)
                grid->SetCells(c, r, r == 1 && c - 1 < row1.size() ? row1[c - 1] : QString());
        GoTo(1, 1);
        QApplication::processEvents();
        okClicks = cancelClicks = escShortcuts = ellipsClicks = 0;
        validated.clear();
    }

    bool masked = false;
    int escShortcuts = 0;
    int ellipsClicks = 0;
};

} // namespace

// A typed key that an editor takes never reaches the window; Escape in any
// editor ends the edit and gives the cell its starting value back.
TEST_F(GridEditorEnds, EscapeInTheCheckBoxAndRichEditorsEndsTheEditOnly)
{
    struct Case {
        TEditorType kind;
        QString start;
        QString change;
    } const cases[] = {{5, "Sim", " "}, {26, "texto", "xyz"}};
    for (const Case& c : cases) {
        const std::string label = "kind " + std::to_string(c.kind);
        Start(c.kind, {c.start});
        Key(Qt::Key_F2);
        ASSERT_TRUE(Editing()) << label;
        Type(c.change);
        Key(Qt::Key_Escape);
        EXPECT_EQ(cancelClicks, 0) << label;
        EXPECT_EQ(escShortcuts, 0) << label;
        EXPECT_FALSE(Editing()) << label;
        EXPECT_EQ(QApplication::focusWidget(), grid) << label;
        EXPECT_EQ(grid->Cells(1, 1), c.start) << label;
        EXPECT_TRUE(validated.isEmpty()) << label;
    }
}

// F2, Escape, Enter on a masked cell whose editor text is not what the cell
// shows: nothing changes and nothing is judged.
TEST_F(GridEditorEnds, EscapeOnAMaskedCellPutsBackTheEditorsStartingText)
{
    Start(0, {"Sem patrocinador"}, true);
    Key(Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), grid->NormalEdit());
    EXPECT_EQ(grid->NormalEdit()->Text(), QStringLiteral("2"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Sem patrocinador"));
    if (grid->NormalEdit()->isVisible()) {
        EXPECT_EQ(grid->NormalEdit()->Text(), QStringLiteral("2"));
    }
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Sem patrocinador"));
    if (grid->NormalEdit()->isVisible()) {
        EXPECT_EQ(grid->NormalEdit()->Text(), QStringLiteral("2"));
    }
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Sem patrocinador"));
    EXPECT_TRUE(validated.isEmpty());
    EXPECT_EQ(okClicks + cancelClicks + escShortcuts, 0);

    // A typed value goes through the validation, which shows it its own way.
    Start(0, {"Sem patrocinador"}, true);
    Type(QStringLiteral("1"));
    Key(Qt::Key_Return);
    EXPECT_EQ(validated, QStringList{"1"});
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Com patrocinador"));
}

// A masked cell's editor left by a click on another control, the edit
// unchanged or already judged: the cell keeps what it shows and the editor
// the cell's own editor text.
TEST_F(GridEditorEnds, AMaskedCellLeftByAClickKeepsItsText)
{
    auto* outro = new QLineEdit(&form);
    outro->setObjectName(QStringLiteral("outro"));
    outro->move(0, form.height() - 30);
    outro->show();
    struct Case {
        const char* typed;  // then Enter; none: F2 only
        const char* shown;
        const char* code;
    } const cases[] = {{"", "Sem patrocinador", "2"}, {"1", "Com patrocinador", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Start(0, {"Sem patrocinador"}, true);
        Key(Qt::Key_F2);
        ASSERT_EQ(QApplication::focusWidget(), grid->NormalEdit());
        if (*c.typed) {
            Key(Qt::Key_Backspace);
            Type(QString::fromLatin1(c.typed));
            Key(Qt::Key_Return);
        }
        QTest::mouseClick(outro, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), outro);
        EXPECT_EQ(grid->Cells(1, 1), QString::fromUtf8(c.shown));
        if (grid->NormalEdit()->isVisible()) {
            EXPECT_EQ(grid->NormalEdit()->Text(), QString::fromLatin1(c.code));
        }
    }
}

// A list-only cell whose list does not drop by itself: F2 opens it on the
// first item, a letter opens it and picks by that letter, and Enter ends
// the edit in the grid. The list editor may have been an editable one just
// before (another column's).
TEST_F(GridEditorEnds, AListOnlyCellOpensOnF2OrALetterAndEnterStaysInTheGrid)
{
    struct Case {
        int opener; // a key, or a letter typed
        QString picked;
    } const cases[] = {{Qt::Key_F2, "Alfa"}, {Qt::Key_G, "Gama"}, {Qt::Key_B, "Beta"}};
    for (const Case& c : cases) {
        const std::string label = "opened by " + std::to_string(c.opener);
        Start(3, {"Zeta", "Beta"});
        kinds[2] = 2;
        GoTo(2, 1);
        Key(Qt::Key_F2);
        ASSERT_EQ(EditorShowing(), QStringLiteral("GridCombo")) << label;
        Key(Qt::Key_Escape);
        GoTo(1, 1);
        if (c.opener == Qt::Key_F2)
            Key(Qt::Key_F2);
        else
            Type(QString(QChar(u'a' + (c.opener - Qt::Key_A))));
        // Whatever the editor let go of meanwhile is gone, as in a running program.
        QTest::qWait(20);
        ASSERT_TRUE(Editing()) << label;
        EXPECT_TRUE(grid->Combobox()->hasFocus() || List()->isVisible()) << label;
        EXPECT_EQ(grid->Combobox()->currentText(), c.picked) << label;
        EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Zeta")) << label;
        Key(Qt::Key_Return);
        EXPECT_FALSE(grid->Combobox()->isVisible()) << label;
        EXPECT_EQ(grid->Cells(1, 1), c.picked) << label;
        EXPECT_EQ(QApplication::focusWidget(), grid) << label;
        EXPECT_EQ(grid->Col(), 1) << label;
        EXPECT_EQ(okClicks, 0) << label;
    }
}

// The cell button answers Space and a click, not Enter, which ends its edit.
TEST_F(GridEditorEnds, TheCellButtonIsPressedBySpaceAndClickNotByEnter)
{
    Start(9, {"Abrir"});
    Key(Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), grid->GridButton());
    Key(Qt::Key_Space);
    EXPECT_EQ(ellipsClicks, 1);
    QTest::mouseClick(grid->GridButton(), Qt::LeftButton);
    EXPECT_EQ(ellipsClicks, 2);
    Key(Qt::Key_Return);
    EXPECT_EQ(ellipsClicks, 2);
    EXPECT_EQ(okClicks, 0);
    EXPECT_FALSE(grid->GridButton()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

// A date-spin cell whose text is no date: the conversion error is shown and
// the grid is idle again, with the focus.
TEST_F(GridEditorEnds, ADateSpinOnATextThatIsNoDateShowsTheErrorAndStaysIdle)
{
    Start(22, {"amanhã"});
    ScriptedDialogs boxes;
    boxes.Expect(QStringLiteral("amanhã"), IDOK);
    Key(Qt::Key_F2);
    EXPECT_EQ(boxes.Pending(), 0u);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].icon, DialogIcon::Error);
    EXPECT_EQ(EditorShowing(), QStringLiteral("none"));
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(grid->SpecialEditorActive());
    // The grid goes on as before: the next cell is a text cell.
    Key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 2);
    Type(QStringLiteral("ok"));
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("ok"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("amanhã"));
}

// After any editor has ended the grid is idle, as after a text edit: Enter
// opens the cell's editor again, and a click on another cell only selects it.
TEST_F(GridEditorEnds, AfterAnEditorEndsTheGridIsIdle)
{
    struct Case {
        TEditorType kind;
        QString start;
        int leave;
    } const cases[] = {{0, "a", Qt::Key_Return}, {1, "5", Qt::Key_Return}, {3, "Alfa", Qt::Key_Return},
                       {4, "a", Qt::Key_Return}, {4, "a", Qt::Key_Escape}, {20, "1.5", Qt::Key_Return},
                       {5, "x", Qt::Key_Return}, {9, "x", Qt::Key_Escape}};
    for (const Case& c : cases) {
        const std::string label = "kind " + std::to_string(c.kind) + " left by " + std::to_string(c.leave);
        Start(c.kind, {c.start});
        Key(Qt::Key_F2);
        ASSERT_TRUE(Editing()) << label;
        const QString editor = EditorShowing();
        Key(c.leave);
        ASSERT_FALSE(Editing()) << label;
        EXPECT_FALSE(grid->EditorMode()) << label;
        Key(Qt::Key_Return);
        EXPECT_EQ(EditorShowing(), editor) << label;
        Key(Qt::Key_Escape);
        ClickCell(2, 2);
        EXPECT_EQ(grid->Col(), 2) << label;
        EXPECT_EQ(grid->Row(), 2) << label;
        EXPECT_EQ(EditorShowing(), QStringLiteral("none")) << label;
        EXPECT_EQ(QApplication::focusWidget(), grid) << label;
    }
}

// A text that fills the cell's length moves on by itself: the characters
// typed behind it go to the next cell, typed fast or slow.
TEST_F(GridEditorEnds, AFilledTextMovesOnBeforeTheNextKey)
{
    grid->Navigation().SetAdvanceAuto(true);
    grid->Navigation().SetAdvanceOnEnter(true);
    grid->SetMaxEditLength(3);
    const auto keys = kvd_teste::TRajadaTeclas().Texto("abcdefg");
    Estado seen[2];
    for (int burst = 0; burst < 2; ++burst) {
        Start(0, {});
        if (burst)
            keys.Envia();
        else
            keys.UmaAUma();
        seen[burst] = Agora();
    }
    EXPECT_EQ(seen[0], seen[1]) << "one by one: " << seen[0].Text() << "\nat once:    " << seen[1].Text();
    EXPECT_EQ(seen[0].cells.mid(0, 3), (QStringList{"abc", "def", "g"})) << seen[0].Text();
}

// The list of a cell whose list drops at the first click: the keys typed
// while it closes go where they would go one by one.
TEST_F(GridEditorEnds, KeysTypedAsTheDroppedListClosesLandWhereTheyWouldOneByOne)
{
    using kvd_teste::TRajadaTeclas;
    grid->MouseActions().SetDirectComboDrop(true);
    struct Fim {
        QStringList cells; // row 1
        int col, row;
        QString focus;
    };
    struct Case {
        QString start;
        TRajadaTeclas keys;
        Fim oneByOne;
    } const cases[] = {
        {"", TRajadaTeclas().Tecla(Qt::Key_Down).Tecla(Qt::Key_Return).Tecla(Qt::Key_Right).Texto("hello"),
         {{"Beta", "hello", ""}, 2, 1, "ExtInplaceEdit"}},
        {"", TRajadaTeclas().Tecla(Qt::Key_Down).Tecla(Qt::Key_Return).Tecla(Qt::Key_Down, 2),
         {{"Beta", "", ""}, 1, 3, "grid"}},
        {"Gama", TRajadaTeclas().Tecla(Qt::Key_Down).Tecla(Qt::Key_Escape).Tecla(Qt::Key_Left).Texto("abc"),
         {{"Gama", "", ""}, 1, 1, "list"}},
    };
    for (const Case& c : cases) {
        Estado seen[2];
        for (int burst = 0; burst < 2; ++burst) {
            Start(3, {c.start});
            ClickCell(1, 1);
            ASSERT_TRUE(List()->isVisible());
            if (burst)
                c.keys.Envia();
            else
                c.keys.UmaAUma();
            seen[burst] = Agora();
        }
        EXPECT_EQ(seen[0], seen[1]) << "one by one: " << seen[0].Text() << "\nat once: " << seen[1].Text();
        EXPECT_EQ(seen[0].cells.mid(0, 3), c.oneByOne.cells) << seen[0].Text();
        EXPECT_EQ(seen[0].col, c.oneByOne.col) << seen[0].Text();
        EXPECT_EQ(seen[0].row, c.oneByOne.row) << seen[0].Text();
        EXPECT_EQ(seen[0].focus, c.oneByOne.focus) << seen[0].Text();
    }
}

// The window system gives the keyboard back from a closed list a moment
// later: keys typed meanwhile still come to the list's window, and go on to
// whatever has the focus.
TEST_F(GridEditorEnds, KeysStillSentToTheClosedListReachTheGrid)
{
    grid->MouseActions().SetDirectComboDrop(true);
    Start(3, {""});
    ClickCell(1, 1);
    ASSERT_TRUE(List()->isVisible());
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_FALSE(List()->isVisible());
    kvd_teste::TRajadaTeclas().Tecla(Qt::Key_Right).Texto("hi").Envia(List()->windowHandle());
    const Estado now = Agora();
    EXPECT_EQ(now.cells.mid(0, 3), (QStringList{"Beta", "hi", ""})) << now.Text();
    EXPECT_EQ(now.col, 2) << now.Text();
    EXPECT_EQ(now.focus, QStringLiteral("ExtInplaceEdit")) << now.Text();
}

// Every editor kind: typical key sequences delivered at once leave the same
// cells, current cell, focus and editor as typed one by one; Escape then
// Enter reaches no button or short-cut of the window.
TEST_F(GridEditorEnds, EveryEditorTakesABurstOfKeysAsItTakesThemOneByOne)
{
    using kvd_teste::TRajadaTeclas;
    const auto escEnter = [] { return TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Escape).Tecla(Qt::Key_Return); };
    const QString today = DateToStr(Date());
    struct Case {
        const char* name;
        TEditorType kind;
        QString start;
        bool mask;
        TRajadaTeclas keys;
    } const cases[] = {
        {"text", 0, "Alfa", false, escEnter()},
        {"text", 0, "Alfa", false, TRajadaTeclas().Texto("abc").Tecla(Qt::Key_Tab).Texto("d").Tecla(Qt::Key_Return)},
        {"text", 0, "Alfa", false, TRajadaTeclas().Tecla(Qt::Key_F2).Texto("x").Tecla(Qt::Key_Escape).Tecla(Qt::Key_Down)},
        {"masked", 0, "Sem patrocinador", true, escEnter()},
        {"masked", 0, "Sem patrocinador", true, TRajadaTeclas().Tecla(Qt::Key_F2).Texto("1").Tecla(Qt::Key_Return).Tecla(Qt::Key_Right)},
        {"spin", 1, "5", false, escEnter()},
        {"spin", 1, "5", false, TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_PageUp, 2).Tecla(Qt::Key_Return).Tecla(Qt::Key_Right).Texto("7")},
        {"spin", 1, "5", false, TRajadaTeclas().Tecla(Qt::Key_F2).Texto("3").Tecla(Qt::Key_Tab).Texto("x")},
        {"list", 2, "Alfa", false, escEnter()},
        {"list", 2, "Alfa", false, TRajadaTeclas().Tecla(Qt::Key_F2).Texto("Ga").Tecla(Qt::Key_Tab).Texto("x")},
        {"list-only", 3, "Alfa", false, escEnter()},
        {"list-only", 3, "Alfa", false, TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Down).Tecla(Qt::Key_Return).Tecla(Qt::Key_Right).Texto("hi")},
        {"list-only", 3, "", false, TRajadaTeclas().Texto("g").Tecla(Qt::Key_Return).Tecla(Qt::Key_Tab).Texto("z")},
        {"edit-with-button", 4, "a", false, escEnter()},
        {"edit-with-button", 4, "a", false, TRajadaTeclas().Tecla(Qt::Key_F2).Texto("z").Tecla(Qt::Key_Return).Texto("q")},
        {"check box", 5, "Sim", false, escEnter()},
        {"check box", 5, "Sim", false, TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Space).Tecla(Qt::Key_Return).Tecla(Qt::Key_Right)},
        {"button", 9, "Abrir", false, escEnter()},
        {"button", 9, "Abrir", false, TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Space).Tecla(Qt::Key_Return).Texto("w")},
        {"unit", 17, "12kg", false, escEnter()},
        {"unit", 17, "12kg", false, TRajadaTeclas().Tecla(Qt::Key_F2).Texto("3").Tecla(Qt::Key_Tab).Texto("u")},
        {"float spin", 20, "1.50", false, escEnter()},
        {"date spin", 22, today, false, escEnter()},
        {"date spin", 22, today, false, TRajadaTeclas().Tecla(Qt::Key_F2).Tecla(Qt::Key_Up).Tecla(Qt::Key_Return).Tecla(Qt::Key_Right).Texto("d")},
        {"rich text", 26, "texto", false, escEnter()},
        {"rich text", 26, "texto", false, TRajadaTeclas().Tecla(Qt::Key_F2).Texto("ab").Tecla(Qt::Key_Escape).Tecla(Qt::Key_Right)},
    };
    for (const Case& c : cases) {
        Estado seen[2];
        for (int burst = 0; burst < 2; ++burst) {
            Start(c.kind, {c.start}, c.mask);
            if (burst)
                c.keys.Envia();
            else
                c.keys.UmaAUma();
            seen[burst] = Agora();
        }
        EXPECT_EQ(seen[0], seen[1]) << c.name << "\none by one: " << seen[0].Text()
                                    << "\nat once:    " << seen[1].Text();
        EXPECT_EQ(seen[0].ok + seen[0].cancel + seen[0].esc, 0) << c.name << ": " << seen[0].Text();
    }
    Start(0, {});
}

namespace {

// Keys typed by a user who waits for each to be taken: one per tick of a
// timer, so that a box a key raises is up, and takes the next key, before
// that key comes.
void TypedWaiting(const std::vector<std::pair<Qt::Key, QString>>& keys, int gapMs)
{
    // One timer per key: a key whose handling waits in a box does not hold
    // up the next one.
    size_t typed = 0;
    std::vector<std::unique_ptr<QTimer>> ticks;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto t = std::make_unique<QTimer>();
        t->setSingleShot(true);
        QObject::connect(t.get(), &QTimer::timeout, [&, i] {
            ++typed;
            if (QWidget* w = kvd_teste::DestinoDaTecla())
                QTest::sendKeyEvent(QTest::Click, w, keys[i].first, keys[i].second, Qt::NoModifier);
        });
        t->start(static_cast<int>(i + 1) * gapMs);
        ticks.push_back(std::move(t));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return typed >= keys.size() && !QApplication::activeModalWidget(); }, 5000));
    QTest::qWait(gapMs);
}

} // namespace

// The list's validation asks a question in a real box: the keys typed while
// the list closes wait for the box, the first of them answers it, and the
// rest land where they land when the user waits for each.
TEST_F(GridEditorEnds, KeysTypedAsTheClosingListRaisesABoxWaitForTheBox)
{
    grid->MouseActions().SetDirectComboDrop(true);
    QStringList asked;
    grid->OnCellValidate = [&](QObject*, int, int, QString& v, bool& ok) {
        validated << v;
        asked << v;
        ok = MessageDlg(QStringLiteral("Confirma %1?").arg(v), mtConfirmation, {mbYes, mbNo}) == mrYes;
    };
    DialogResponder* scripted = SetDialogResponder(nullptr);
    const auto restore = qScopeGuard([&] { SetDialogResponder(scripted); });
    // A box that no key answered is closed, and counted against the test.
    int boxTicks = 0;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        boxTicks = box ? boxTicks + 1 : 0;
        if (box && boxTicks > 20) {
            ADD_FAILURE() << "a box was left waiting for an answer";
            box->close();
        }
    });
    watchdog.start(100);
    const std::vector<std::pair<Qt::Key, QString>> keys = {
        {Qt::Key_Down, ""}, {Qt::Key_Return, "\r"}, {Qt::Key_Return, "\r"}, {Qt::Key_Right, ""},
        {Qt::Key_H, "h"},   {Qt::Key_I, "i"},
    };
    Estado seen[2];
    for (int burst = 0; burst < 2; ++burst) {
        Start(3, {""});
        asked.clear();
        ClickCell(1, 1);
        ASSERT_TRUE(List()->isVisible());
        if (burst) {
            kvd_teste::TRajadaTeclas()
                .Tecla(Qt::Key_Down)
                .Tecla(Qt::Key_Return)
                .Tecla(Qt::Key_Return)
                .Tecla(Qt::Key_Right)
                .Texto("hi")
                .Envia();
            EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
        } else {
            TypedWaiting(keys, 60);
        }
        seen[burst] = Agora();
        EXPECT_EQ(asked, QStringList{"Beta"}) << (burst ? "at once" : "one by one");
    }
    EXPECT_EQ(seen[0], seen[1]) << "one by one: " << seen[0].Text() << "\nat once:    " << seen[1].Text();
    EXPECT_EQ(seen[0].cells.mid(0, 3), (QStringList{"Beta", "hi", ""})) << seen[0].Text();
    EXPECT_EQ(seen[0].col, 2) << seen[0].Text();
    EXPECT_EQ(seen[0].focus, QStringLiteral("ExtInplaceEdit")) << seen[0].Text();
}
