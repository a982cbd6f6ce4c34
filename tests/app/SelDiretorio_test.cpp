/*
 * Tests the network-folder selection window: which folder it offers, how it refuses bad folders,
 * how it leaves the INI untouched on close or cancel, and that the runner connects only after a
 * confirmed folder. The fixture makes two temporary directories. One stands for the executable
 * folder and holds the INI path. The other holds an empty KVD.MDB. Run drives a modal window
 * through a list of steps, one per event-loop turn, and Escolhe is the shared step that replaces
 * the edit's text and clicks confirm.
 */
#include "app/SelDiretorio.h"

#include "controls/ToolEdit.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/JanelaModal.h"
#include "tests/support/OutroUsuario.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

struct SelDiretorioTest : ::testing::Test {
    QTemporaryDir exe;   // stands for the executable's folder
    QTemporaryDir rede;  // the network folder with the database
    // Full path of KVD.INI in the executable folder; SetUp does not create it, so a test that
    // reads before writing sees no file.
    QString ini;

    void SetUp() override
    {
        ini = exe.path() + QStringLiteral("/KVD.INI");
        // The database is only an empty file; the refusal test relies on it being present in rede
        // and absent from exe.
        QFile banco(rede.path() + QStringLiteral("/KVD.MDB"));
        ASSERT_TRUE(banco.open(QIODevice::WriteOnly));
    }
    // Trailing slash included, and the first test expects the edit to show exactly this string.
    QString ExeDir() const { return exe.path() + u'/'; }
    QString IniValue() const
    {
        return TIniFile(ini).ReadString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"),
                                        QStringLiteral("<none>"));
    }

    // Runs the window modally. The steps start once the window is active and
    // has the focus; each acts in its own turn of the window's event loop, so
    // the window reacts (and settles its modal result) between steps.
    int Run(TfrmSelDiretorio& frm, std::vector<std::function<void(TfrmSelDiretorio&)>> steps)
    {
        // The lambda captures the shared pointer that holds it, so it can call itself and keep
        // itself alive through the timer callbacks; the cycle is broken by clearing it after
        // ShowModal returns.
        auto next = std::make_shared<std::function<void(std::size_t)>>();
        *next = [&frm, steps = std::move(steps), next](std::size_t i) {
            // Stops once the steps run out or the window has closed, so steps after a confirm
            // never act on a hidden window.
            if (i >= steps.size() || !frm.isVisible())
                return;
            steps[i](frm);
            // A zero-delay timer runs the next step on a later event-loop turn, after the window
            // has handled the current step's input; a callback left pending after the run finds
            // next cleared and does nothing.
            QTimer::singleShot(0, [next, i] {
                if (*next)
                    (*next)(i + 1);
            });
        };
        // The open hook only starts step 0, and it also checks next in case the run has already
        // ended.
        kvd_teste::QuandoAbrir<TfrmSelDiretorio>([next](TfrmSelDiretorio&) {
            if (*next)
                (*next)(0);
        });
        // Blocks in the window's own loop until it closes; the value returned is its modal result.
        const int result = frm.ShowModal();
        *next = nullptr;
        return result;
    }
};

// Types the folder over the edit's text and clicks the confirm button.
void Escolhe(TfrmSelDiretorio& f, const QString& dir)
{
    f.dedtDirBanco->setFocus();
    // Ctrl+A selects the whole text, so typed keys replace it instead of appending.
    QTest::keyClick(f.dedtDirBanco, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no keys, so Delete is what clears the selected text.
    if (dir.isEmpty())
        QTest::keyClick(f.dedtDirBanco, Qt::Key_Delete);
    else
        QTest::keyClicks(f.dedtDirBanco, dir);
    QTest::mouseClick(f.btnConfirma, Qt::LeftButton);
}

} // namespace

// Offers the executable folder when the INI has no entry, and the stored folder once there is one.
TEST_F(SelDiretorioTest, OffersTheExecutableFolderThenTheRememberedOne)
{
    {
        // The first window lives in its own block, so it is destroyed before the INI is written.
        TfrmSelDiretorio frm(nullptr, ini, ExeDir());
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Diretório de Rede"));
        EXPECT_EQ(frm.dedtDirBanco->text(), ExeDir());
        EXPECT_EQ(frm.dedtDirBanco->ButtonHint(), QStringLiteral("Clique para selecionar o diretório"));
        EXPECT_EQ(frm.dedtDirBanco->DialogKind(), dkWin32);
        EXPECT_FALSE(frm.PodeFechar());
    }
    // Stored without a trailing slash, and offered exactly as stored.
    TIniFile(ini).WriteString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"), rede.path());
    TfrmSelDiretorio frm(nullptr, ini, ExeDir());
    EXPECT_EQ(frm.dedtDirBanco->text(), rede.path());
}

// Three refusals (empty text, a file, a folder without KVD.MDB), each answered IDOK, then a good
// folder.
TEST_F(SelDiretorioTest, RefusesBadFoldersAndStoresAGoodOneAsTyped)
{
    // Each scripted dialog is answered in order; Pending() of 0 at the end means all three were
    // shown.
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Diretório Inválido"), IDOK)
        .Expect(QStringLiteral("Diretório Inválido"), IDOK)
        .Expect(QStringLiteral("Banco de Dados não localizado"), IDOK);
    TfrmSelDiretorio frm(nullptr, ini, ExeDir());
    int refusals = 0;
    auto tryFolder = [&](const QString& dir) {
        return [dir](TfrmSelDiretorio& f) { Escolhe(f, dir); };
    };
    auto stillOpen = [&](TfrmSelDiretorio& f) {
        // A refusal counts only if the window is still visible, cannot close and has no modal
        // result.
        if (f.isVisible() && !f.PodeFechar() && f.ModalResult() == mrNone)
            ++refusals;
    };
    // The step before the last checks that none of the refusals created the INI.
    const int result = Run(frm, {tryFolder(QString()), stillOpen,
                                 tryFolder(rede.path() + QStringLiteral("/KVD.MDB")), stillOpen,  // a file
                                 tryFolder(exe.path()), stillOpen,  // no database there
                                 [&](TfrmSelDiretorio&) { EXPECT_FALSE(QFile::exists(ini)); },
                                 tryFolder(rede.path() + u'/')});
    EXPECT_EQ(refusals, 3);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialogs.Pending(), 0u);
    ASSERT_EQ(dialogs.Shown().size(), 3u);
    EXPECT_EQ(dialogs.Shown()[0].icon, DialogIcon::Error);
    // The stored value keeps the trailing slash as typed.
    EXPECT_EQ(IniValue(), rede.path() + u'/');
}

TEST_F(SelDiretorioTest, TitleBarCloseDoesNothingAndCancelWritesNothing)
{
    // Writing an unrelated key makes the INI exist, so the byte comparison at the end catches any
    // rewrite.
    TIniFile(ini).WriteString(QStringLiteral("Defaults"), QStringLiteral("Operadora"), QStringLiteral("123456"));
    const QByteArray before = [&] {
        QFile f(ini);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TfrmSelDiretorio frm(nullptr, ini, ExeDir());
    bool openAfterClose = false;
    // Closing from the title bar must leave the window open. A valid folder is then typed and
    // Escape pressed, which must cancel without saving it.
    const int result = Run(frm, {[](TfrmSelDiretorio& f) { f.close(); },
                                 [&](TfrmSelDiretorio& f) {
                                     openAfterClose = f.isVisible();
                                     QTest::keyClick(f.dedtDirBanco, Qt::Key_A, Qt::ControlModifier);
                                     QTest::keyClicks(f.dedtDirBanco, rede.path());
                                 },
                                 [](TfrmSelDiretorio& f) { QTest::keyClick(f.dedtDirBanco, Qt::Key_Escape); }});
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(result, mrCancel);
    QFile f(ini);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(SelDiretorioTest, RunnerConnectsOnlyAfterAConfirmedFolder)
{
    int connections = 0;
    // First run: the window is cancelled as it opens, so the runner returns false and never calls
    // the connect callback.
    kvd_teste::QuandoAbrir<TfrmSelDiretorio>(
        [](TfrmSelDiretorio& f) { QTest::mouseClick(f.btnCancela, Qt::LeftButton); });
    EXPECT_FALSE(ExecutaSelDiretorio(nullptr, [&] { ++connections; }, ini));
    EXPECT_EQ(connections, 0);

    const QString dir = rede.path();
    kvd_teste::QuandoAbrir<TfrmSelDiretorio>([dir](TfrmSelDiretorio& f) { Escolhe(f, dir); });
    // Second run confirms rede without a slash; the callback runs once and the path is stored as
    // typed.
    EXPECT_TRUE(ExecutaSelDiretorio(nullptr, [&] { ++connections; }, ini));
    EXPECT_EQ(connections, 1);
    EXPECT_EQ(IniValue(), rede.path());
}

// Another account's "KVD.INI", which this user may not read: the window offers
// the defaults, and a confirmed folder closes it with OK and without a word;
// the file stays as its owner left it.
TEST_F(SelDiretorioTest, AnIniOfAnotherAccountIsNeitherReadNorWrittenAndTheFolderIsStillConfirmed)
{
    // Making the INI belong to another account requires root.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account here";
    TIniFile(ini).WriteString(QStringLiteral("Defaults"), QStringLiteral("DiretorioBase"), QStringLiteral("/srv/dela"));
    // Mode 0600 leaves the INI readable and writable only by its owner.
    ASSERT_EQ(chmod(QFile::encodeName(ini).constData(), 0600), 0);
    // The executable folder is writable by anyone, so the final listing would show any file the
    // window created beside KVD.INI.
    ASSERT_EQ(chmod(QFile::encodeName(exe.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(rede.path()).constData(), 0755), 0);
    const auto conteudo = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ilegível>");
    };
    const QByteArray antes = conteudo();
    int result = mrNone;
    {
        // The window is built and run while eu is alive; the INI is read back only after this
        // block ends.
        OutroUsuario eu;
        ScriptedDialogs dialogs;
        TfrmSelDiretorio frm(nullptr, ini, ExeDir());
        // The stored /srv/dela cannot be read, so the executable folder is offered.
        EXPECT_EQ(frm.dedtDirBanco->text(), ExeDir());
        const QString dir = rede.path();
        result = Run(frm, {[dir](TfrmSelDiretorio& f) { Escolhe(f, dir); }});
        // On failure, the message lists the texts of any dialogs shown.
        EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.Texts().join(u'|').toStdString();
    }
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(conteudo(), antes);
    // Hidden entries are listed too, so a leftover temporary or lock file fails the check.
    EXPECT_EQ(QDir(exe.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KVD.INI")});
}
