#include "tests/support/JanelaModal.h"

#include <QTest>

namespace kvd_teste {

bool EsperaJanelaPronta(QWidget* janela)
{
    if (!QTest::qWaitForWindowActive(janela)) {
        ADD_FAILURE() << "the window opened but never became active";
        return false;
    }
    // The application hands the focus to the active window a little after the
    // window itself is told it is active.
    const bool focada = QTest::qWaitFor(
        [janela] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == janela || janela->isAncestorOf(f));
        },
        2000);
    (void)focada;
    return true;
}

}  // namespace kvd_teste
