// The title-bar buttons of the program's dialogs: the window manager is asked
// for the title and for no more buttons than each window offers.
#include "app/NovaOperadora.h"
#include "app/SelDiretorio.h"
#include "app/SelOperadora.h"
#include "app/shell/Finaliza.h"
#include "app/shell/TutorialTransmissao.h"
#include "controls/PickDate.h"
#include "entry/DataReajuste.h"
#include "entry/Plano.h"
#include "import_validation/DataValidaReajuste.h"
#include "import_validation/ImportaReajuste.h"
#include "import_validation/ImportaSemReajuste.h"
#include "submission/frmGravaReajuste.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/DialogResponder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Fixture for the title-bar checks; each test first calls CriaModulo through SetUp before any
// dialog is built.
class BordasJanelas : public JanelaPrincipalTeste {
protected:
    void SetUp() override { CriaModulo(); }
};

TEST_F(BordasJanelas, EachDialogAsksForItsOwnTitleBarButtonsOnly)
{
    // One dialog per case: a name for the failure trace, a factory that builds it unshown, and the
    // two button groups it is expected to ask for.
    struct Caso {
        const char* nome;
        std::function<QWidget*()> cria;
        bool fechar;  // system menu and close button
        bool ajuda;   // the help button
    };
    // Expected sets: DataValidaReajuste alone asks for help; SelDiretorio and SelectDateDlg alone
    // ask for close; every other window gets its title only. SelDiretorio's factory captures this
    // to pass the temporary database's folder and the KVD.INI path in it.
    const std::vector<Caso> casos = {
        {"Finaliza", [] { return new TfrmFinaliza; }, false, false},
        {"TutorialTransmissao", [] { return new TfrmTutorialTransmissao; }, false, false},
        {"NovaOperadora", [] { return new TfrmNovaOperadora; }, false, false},
        {"SelOperadora", [] { return new TfrmSelOperadora; }, false, false},
        {"DataReajuste", [] { return new TfrmDataReajuste; }, false, false},
        {"Plano", [] { return new TfrmPlano; }, false, false},
        {"ImportaReajuste", [] { return new TfrmImportaReajuste; }, false, false},
        {"ImportaSemReajuste", [] { return new TfrmImportaSemReajuste; }, false, false},
        {"GravaReajuste", [] { return new TfrmGravaReajuste(nullptr); }, false, false},
        {"DataValidaReajuste", [] { return new TfrmDataValidaReajuste; }, false, true},
        {"SelDiretorio", [this] { return new TfrmSelDiretorio(nullptr, db_.Dir() + "KVD.INI", db_.Dir()); }, true,
         false},
        {"SelectDateDlg", [] { return new TSelectDateDlg; }, true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Two OK answers are queued with ExpectAny, so a box shown while a dialog is being built
        // is answered instead of blocking the test.
        ScriptedDialogs dialogs;
        dialogs.ExpectAny(mrOk).ExpectAny(mrOk);
        // The unique_ptr deletes each window at the end of its pass. Declared after dialogs, it is
        // destroyed before dialogs.
        std::unique_ptr<QWidget> janela(caso.cria());
        // The flags are read straight after construction; nothing is shown.
        const Qt::WindowFlags f = janela->windowFlags();
        // Without CustomizeWindowHint Qt lets the window manager add every button.
        EXPECT_TRUE(f.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
        // No window of the list may offer minimize or maximize.
        EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
        // The close button is expected exactly when fechar is set.
        EXPECT_EQ(f.testFlag(Qt::WindowCloseButtonHint), caso.fechar);
        // The help button comes with the window menu it lives in.
        EXPECT_EQ(f.testFlag(Qt::WindowSystemMenuHint), caso.fechar || caso.ajuda);
        // Worked case: DataValidaReajuste has fechar false and ajuda true, so it expects no close
        // button, a system menu and the help button.
        EXPECT_EQ(f.testFlag(Qt::WindowContextHelpButtonHint), caso.ajuda);
        // Called while the window still exists, before both locals are destroyed in reverse order.
        dialogs.Clear();
    }
}

}  // namespace
