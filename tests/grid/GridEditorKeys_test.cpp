// The keys that end an edit, typed on the open editor of a grid that sits on
// a window with a default and a cancel button: what the editor takes stays
// with the editor, and the editor leaves the cell as the user expects.
#include "grid/ExtGrid.h"
#include "grid/GridCombo.h"
#include "grid/GridSpin.h"
#include "platform/ui/Form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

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
