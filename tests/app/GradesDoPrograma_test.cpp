// What every grid of the program's pages and windows keeps from its form.
#include "entry/ContratoColetivoSem.h"
#include "entry/Quadro6.h"
#include "grid/ExtGrid.h"
#include "import_validation/ImportaReajuste.h"
#include "import_validation/ValidaReajuste.h"
#include "tests/app/JanelaPrincipalTeste.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Fixture for the grid checks; CriaModulo runs before each window is built.
class GradesDoPrograma : public JanelaPrincipalTeste {
protected:
    void SetUp() override { CriaModulo(); }
};

TEST_F(GradesDoPrograma, ScrollBarsAreSixteenPixelsWhateverTheStyle)
{
    struct Caso {
        const char* nome;
        std::function<QWidget*()> cria;
    };
    // Four windows, each holding at least one TExtStringGrid.
    const Caso casos[] = {
        {"ContratoColetivo", [] { return new TfraContratoColetivo; }},
        {"ContratoColetivoSem", [] { return new TfraContratoColetivoSem; }},
        {"ValidaReajuste", [] { return new TfraValidaReajuste; }},
        {"ImportaReajuste", [] { return new TfrmImportaReajuste; }},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<QWidget> janela(c.cria());
        // findChildren searches recursively, so grids nested in panels count too.
        const auto grades = janela->findChildren<TExtStringGrid*>();
        // A window with no grid fails its case instead of passing with nothing checked.
        ASSERT_FALSE(grades.isEmpty()) << c.nome;
        for (TExtStringGrid* g : grades) {
            // The grid's own ScrollWidth and both scroll bars' limits must all be 16.
            EXPECT_EQ(g->ScrollWidth(), 16) << c.nome << " " << g->objectName().toStdString();
            EXPECT_EQ(g->verticalScrollBar()->maximumWidth(), 16) << c.nome;
            EXPECT_EQ(g->horizontalScrollBar()->maximumHeight(), 16) << c.nome;
        }
    }
}

} // namespace
