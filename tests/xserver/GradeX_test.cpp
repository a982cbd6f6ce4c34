// The grid in a window with a default button, a Cancel button and an Esc
// short-cut, keys typed through the X server: a key that ends an edit raises
// a box (the cell's validation asking "Confirma …?", or the conversion error
// of a cell its editor cannot read), and the keys typed behind it, at once,
// answer the box and then land where they land when typed one by one.
#include "grid/ExtGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "tests/xserver/TesteX.h"

#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>


using namespace kvd_teste;

namespace {

// The grid window after the keys, compared whole, so one difference prints every field through
// operator<<.
struct EstadoGrade {
    QStringList celulas;  // row 1, columns 1 to 3
    // The grid's current column after the keys.
    int col = 0;
    QString foco;
    // Each box seen while the keys were typed, as its text followed by the button that closed it.
    QStringList caixas;
    // Clicks on OK and Cancel and activations of the Esc short-cut. Every case expects all three
    // at zero: no Return or Esc meant for a box or an editor may reach the window.
    int ok = 0, cancel = 0, esc = 0;
    // Defaulted, so every field must match, including the three counters.
    bool operator==(const EstadoGrade&) const = default;
};

// Google Test prints an EstadoGrade through this on a failed EXPECT_EQ.
std::ostream& operator<<(std::ostream& os, const EstadoGrade& e)
{
    return os << "cells [" << e.celulas.join('|').toStdString() << "] col " << e.col << " focus "
              << e.foco.toStdString() << " boxes [" << e.caixas.join(" / ").toStdString() << "] ok " << e.ok
              << " cancel " << e.cancel << " esc " << e.esc;
}

struct CasoGrade {
    const char* nome;
    int tipo;            // the editor of column 1
    const char* celula;  // column 1 before the keys
    bool pergunta;       // the validation asks "Confirma …?"
    bool direto;         // DirectComboDrop
    // The keys, typed with the grid focused on cell (1, 1).
    TTeclas teclas;
    EstadoGrade esperado;
};

class GradeX : public TesteX {
protected:
    // Builds a new window for each run, with every widget owned by the form and destroyed on
    // return, so nothing of the one-by-one run carries into the at-once run. The lambdas capture e
    // and c by reference; both outlive the form.
    EstadoGrade Roda(const CasoGrade& c, bool deUmaVez)
    {
        TForm form;
        form.resize(560, 300);
        auto* layout = new QVBoxLayout(&form);
        auto* grid = new TExtStringGrid(&form);
        grid->setObjectName(QStringLiteral("grid"));
        layout->addWidget(grid);
        auto* ok = new QPushButton(QStringLiteral("OK"), &form);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        // A default button and a Cancel button give a stray Return or Esc somewhere to land, and
        // the counters show it.
        form.SetDefaultButton(ok);
        form.SetCancelButton(cancel, mrNone);
        EstadoGrade e;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++e.ok; });
        QObject::connect(cancel, &QPushButton::clicked, [&] { ++e.cancel; });
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &form);
        // The short-cut fires for Esc anywhere in the form or its children, the grid's editor
        // included.
        esc->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(esc, &QShortcut::activated, [&] { ++e.esc; });

        grid->SetColCount(5);
        grid->SetRowCount(4);
        // Editing is on, and goTabs lets Tab move between cells instead of leaving the grid.
        grid->SetOptions(grid->Options() | goEditing | goTabs);
        grid->MouseActions().SetDirectComboDrop(c.direto);
        for (const char* s : {"Alfa", "Beta", "Gama"})
            grid->AddComboItem(QString::fromUtf8(s));
        // Only column 1 gets the case's editor; columns 2 and 3 keep the grid's default.
        grid->OnGetEditorType = [&](QObject*, int col, int, TEditorType& k) {
            if (col == 1)
                k = c.tipo;
        };
        // With pergunta, a cell of column 1 is accepted only when the box is answered Yes.
        grid->OnCellValidate = [&](QObject*, int col, int, QString& v, bool& valido) {
            if (c.pergunta && col == 1)
                valido = MessageDlg(QStringLiteral("Confirma %1?").arg(v), mtConfirmation, {mbYes, mbNo}) == mrYes;
        };
        grid->SetCells(1, 1, QString::fromUtf8(c.celula));
        // Column 1, row 1 is current before the window is shown, so the first key reaches that
        // cell.
        grid->SetCol(1);
        grid->SetRow(1);
        EXPECT_TRUE(Ativa(form));
        grid->setFocus();
        QTest::qWait(50);

        // Records only the boxes raised by the keys typed after this point.
        TCaixasVistas caixas;
        Digita(c.teclas, deUmaVez);
        for (int col = 1; col <= 3; ++col)
            e.celulas << grid->Cells(col, 1);
        e.col = grid->Col();
        const QWidget* f = QApplication::focusWidget();
        // "grid" when the grid itself has focus, "editor" when a child of it does, "(none)" when
        // nothing does, otherwise the widget's objectName.
        e.foco = !f ? QStringLiteral("(none)") : f == grid ? QStringLiteral("grid")
                                                           : grid->isAncestorOf(f) ? QStringLiteral("editor")
                                                                                   : f->objectName();
        e.caixas = caixas.Vistas();
        return e;
    }
};

}  // namespace

TEST_F(GradeX, KeysTypedAheadOfABoxAnswerItAndLandAfterIt)
{
    // In the question cases, the first Return ends the edit and raises the box, the second answers
    // Yes, and Right with "hi" lands in column 2's editor. In the last three cases, the cell keeps
    // "xyz" after the error box, and the keys behind it still put "ok" in column 2 and leave the
    // focus on the grid.
    const CasoGrade casos[] = {
        {"text", 0, "", true, false, TTeclas().T("abc").K(XK_Return).K(XK_Return).K(XK_Right).T("hi"),
         {{"abc", "hi", ""}, 2, "editor", {"Confirma abc? => &Sim"}}},
        {"spin", 1, "5", true, false,
         TTeclas().K(XK_F2).K(XK_End).K(XK_BackSpace).T("7").K(XK_Return).K(XK_Return).K(XK_Right).T("hi"),
         {{"7", "hi", ""}, 2, "editor", {"Confirma 7? => &Sim"}}},
        {"edit with button", 4, "a", true, false,
         TTeclas().K(XK_F2).T("bc").K(XK_Return).K(XK_Return).K(XK_Right).T("hi"),
         {{"bc", "hi", ""}, 2, "editor", {"Confirma bc? => &Sim"}}},
        {"editable list", 2, "", true, false,
         TTeclas().K(XK_F2).T("Be").K(XK_Return).K(XK_Return).K(XK_Right).T("hi"),
         {{"Beta", "hi", ""}, 2, "editor", {"Confirma Beta? => &Sim"}}},
        {"list only", 3, "Alfa", true, false,
         TTeclas().K(XK_F2).K(XK_Down).K(XK_Return).K(XK_Return).K(XK_Right).T("hi"),
         {{"Beta", "hi", ""}, 2, "editor", {"Confirma Beta? => &Sim"}}},
        {"list only, dropped at once", 3, "Alfa", true, true,
         TTeclas().K(XK_F2).K(XK_Down).K(XK_Return).K(XK_Return).K(XK_Right).T("hi"),
         {{"Beta", "hi", ""}, 2, "editor", {"Confirma Beta? => &Sim"}}},
        {"a date its editor cannot read", 22, "xyz", false, false,
         TTeclas().K(XK_F2).K(XK_Return).K(XK_Right).T("ok").K(XK_Return),
         {{"xyz", "ok", ""}, 2, "grid", {"'xyz' is not a valid date. => OK"}}},
        {"a number its spin cannot read", 1, "xyz", false, false,
         TTeclas().K(XK_F2).K(XK_Return).K(XK_Right).T("ok").K(XK_Return),
         {{"xyz", "ok", ""}, 2, "grid", {"Cell does not contain integer value. => OK"}}},
        {"a decimal its spin cannot read", 20, "xyz", false, false,
         TTeclas().K(XK_F2).K(XK_Return).K(XK_Right).T("ok").K(XK_Return),
         {{"xyz", "ok", ""}, 2, "grid", {"Cell does not contain a float value. => OK"}}},
    };
    // Each case runs twice against the same expected state; SCOPED_TRACE names the case in any
    // failure.
    for (const CasoGrade& c : casos) {
        SCOPED_TRACE(c.nome);
        const EstadoGrade umaAUma = Roda(c, false);
        EXPECT_EQ(umaAUma, c.esperado) << "one by one";
        const EstadoGrade deUmaVez = Roda(c, true);
        EXPECT_EQ(deUmaVez, c.esperado) << "at once";
    }
}
