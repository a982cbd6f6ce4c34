// The main window's activation on any desktop: its first showing, the return from
// the program's own windows, the offers a cancel does not repeat at once, and the
// navigation bar that follows a connection at once.
#include "app/NovaOperadora.h"
#include "app/SelDiretorio.h"
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "controls/NavOutlookBar.h"
#include "controls/ToolEdit.h"
#include "import_validation/ImportaReajuste.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Codec.h"
#include "platform/sys/IniFile.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/JanelaModal.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Swallows the platform's activation: a desktop without a window manager, or one
// that keeps the focus elsewhere at start-up.
class SemGerenciador : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::WindowActivate; }
};

using kvd_teste::QuandoModal;

class Ativacao : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        CriaModulo();
    }
    void ComOperadora()
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000001', 'Operadora Um', '11222333000181')");
    }
    // Opens "Arquivo" with Alt+A and picks the item with its accelerator.
    void Menu(TfrmPrincipal& p, Qt::Key item)
    {
        // Under a window manager the activation and the menu's popup arrive
        // a little later than the calls that ask for them.
        p.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &p, Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "the Arquivo menu did not open";
        QTest::keyClick(menu, item);
        QApplication::processEvents();
    }

};

TEST_F(Ativacao, ReturnFromTheProgramsOwnModalWindowRunsTheActivationWork)
{
    ComOperadora();
    ScriptedDialogs dialogs;
    TfrmPrincipal& p = Principal(db_.Dir());
    p.show();
    QApplication::processEvents();
    ASSERT_TRUE(dmKWS->adoconKWS->Connected());
    ASSERT_EQ(NomesMotivoReajuste[3], "Outra");

    // The activation work reads the reasons again: forget them, then open the
    // base-directory window from the menu and cancel it with Esc.
    NomesMotivoReajuste = {};
    bool abriu = false;
    QuandoModal([&](QWidget* janela) {
        abriu = qobject_cast<TfrmSelDiretorio*>(janela) != nullptr;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : janela, Qt::Key_Escape);
    });
    Menu(p, Qt::Key_D);
    QApplication::processEvents();
    EXPECT_TRUE(abriu);
    EXPECT_EQ(QApplication::activeWindow(), &p);
    EXPECT_EQ(NomesMotivoReajuste[0], "Variação de Custos assistenciais");
    EXPECT_EQ(NomesMotivoReajuste[3], "Outra");
}

TEST_F(Ativacao, ConnectingThroughTheBaseDirectoryCommandEnablesTheBarAtOnce)
{
    ComOperadora();
    QTemporaryDir exe;
    const QString dirExe = exe.path() + "/";
    ScriptedDialogs dialogs;
    dialogs.Expect("não foi encontrado", mrOk).Expect("Não foi possível estabelecer conexão", mrOk);
    TfrmPrincipal& p = Principal(dirExe);
    int ofertas = 0;
    auto selecionaReal = p.SelecionaDiretorio;
    p.SelecionaDiretorio = [&](QWidget* pai) {
        ++ofertas;
        return ofertas > 1 && selecionaReal(pai);  // the start-up offer is cancelled
    };
    p.show();
    QApplication::processEvents();
    ASSERT_FALSE(dmKWS->adoconKWS->Connected());
    EXPECT_EQ(ofertas, 1);
    EXPECT_FALSE(p.olbMain->isEnabled());

    // From here the platform's activations are kept from the window: whatever is
    // enabled comes from the connection itself.
    SemGerenciador filtro;
    p.installEventFilter(&filtro);
    QuandoModal([&](QWidget*) {
        QWidget* campo = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<TDirectoryEdit*>(campo), nullptr);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, db_.Dir());
        auto* janela = qobject_cast<TfrmSelDiretorio*>(QApplication::activeModalWidget());
        QTest::mouseClick(janela->btnConfirma, Qt::LeftButton);
    });
    Menu(p, Qt::Key_D);
    EXPECT_EQ(ofertas, 2);
    EXPECT_TRUE(dmKWS->adoconKWS->Connected());
    EXPECT_TRUE(p.olbMain->isEnabled());
    EXPECT_TRUE(p.mmReajuste->isEnabled());
    EXPECT_EQ(p.dbedtRazao->text(), "Operadora Um");
    p.removeEventFilter(&filtro);
}

TEST_F(Ativacao, EmptyOperatorTableOpensTheRegistrationAtStartUpWithoutWindowManager)
{
    ScriptedDialogs dialogs;
    TfrmPrincipal& p = Principal(db_.Dir());
    SemGerenciador filtro;
    p.installEventFilter(&filtro);
    int cadastros = 0;
    p.CadastraOperadora = [&](QWidget*) { ++cadastros; };
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(cadastros, 1);
    EXPECT_FALSE(p.olbMain->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(cadastros, 1);  // once per activation
    p.removeEventFilter(&filtro);
}

TEST_F(Ativacao, ACancelledOfferIsNotRepeatedOnTheReturnFromItsWindow)
{
    ScriptedDialogs dialogs;
    TfrmPrincipal& p = Principal(db_.Dir());
    int cadastros = 0;
    // The registration the activation offers: a real modal window, cancelled.
    p.CadastraOperadora = [&](QWidget* pai) {
        ++cadastros;
        TForm janela(pai);
        auto* cancela = new QPushButton(QStringLiteral("Cancelar"), &janela);
        janela.SetCancelButton(cancela);
        QuandoModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        janela.ShowModal();
    };
    p.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(cadastros, 1);  // not again on the return from the cancelled window
    EXPECT_EQ(QApplication::activeWindow(), &p);

    // A return from another application offers it again.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QEvent sai(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&p, &sai);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QEvent volta(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&p, &volta);
    QApplication::processEvents();
    EXPECT_EQ(cadastros, 2);
}

// A report that would open the preview window fails the test instead.
class SemPrevia : public ReportOutputResponder {
public:
    SemPrevia() : anterior_(SetReportOutputResponder(this)) {}
    ~SemPrevia() override { SetReportOutputResponder(anterior_); }
    void Preview(TReport&) override { ADD_FAILURE() << "a report was previewed"; }
    void Print(TReport&) override { ADD_FAILURE() << "a report was printed"; }

private:
    ReportOutputResponder* anterior_;
};

// The operator a user registers when the program starts on an empty database is
// the one the header of an imported file must name: the import of its own file
// goes through without a restart.
TEST_F(Ativacao, TheOperatorRegisteredAtStartUpIsTheOneTheImportChecksTheFileAgainst)
{
    VersaoSistema = QStringLiteral("3.1.5");
    const QString arquivo = db_.Dir() + QStringLiteral("comunicado.txt");
    {
        auto campo = [](const QString& s, int largura) { return s.leftJustified(largura, u' ', true); };
        const QStringList linhas = {
            QStringLiteral("C1123455112223330001") + QStringLiteral("81") + campo(QStringLiteral("Operadora Ação"), 60) +
                QStringLiteral("15032024001"),
            QStringLiteral("C2123456781") + campo(QStringLiteral("Plano São José"), 60) +
                campo(QStringLiteral("CT-1"), 20) + QStringLiteral("1052023042024052022042023") +
                QStringLiteral("0000000100P001000SPE1SNP000000") + campo(QStringLiteral("999999999"), 20),
            QStringLiteral("C3001") + campo(QStringLiteral("Custos"), 100),
            QStringLiteral("C9000000040000010000010000000"),
        };
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Win1252::Encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    ScriptedDialogs dialogs;
    SemPrevia semPrevia;
    TfrmPrincipal& p = Principal(db_.Dir());
    // The registration the activation offers, typed as a user types it.
    QuandoModal([](QWidget* janela) {
        auto* cadastro = qobject_cast<TfrmNovaOperadora*>(janela);
        ASSERT_NE(cadastro, nullptr);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123455"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Operadora Um"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11222333000181"));
        QTest::mouseClick(cadastro->btnConfirma, Qt::LeftButton);
    });
    p.show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toInt(), 1);
    ASSERT_TRUE(p.olbMain->isEnabled());

    dialogs.Expect("Confirma a importação do arquivo", mrYes).Expect("Importação concluída!", mrOk);
    QuandoModal([&](QWidget* janela) {
        auto* importa = qobject_cast<TfrmImportaReajuste*>(janela);
        ASSERT_NE(importa, nullptr);
        QTest::mouseClick(importa->fnArqComunicado, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), arquivo);
        QTest::mouseClick(importa->btnCria, Qt::LeftButton);
    });
    QTest::mouseClick(p.sbtImportaComunicado, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Pending(), 0u) << dialogs.Texts().join(u'\n').toStdString();
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_COMUNICADO WHERE NR_REGS_OPER = '123455'").toInt(), 1);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_REAJUSTE WHERE NR_REGS_OPER = '123455' AND NR_CONTRATO = 'CT-1'").toInt(),
              1);
}

}  // namespace
