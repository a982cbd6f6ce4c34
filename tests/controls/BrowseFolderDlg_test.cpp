/*
 * Exercises TBrowseFolderDlg against scripted and real folder dialogs: which answers it takes as
 * the chosen folder, how the selection handler and browse kind change the result, and how help
 * context and centring affect the real dialog. ScriptedDialogs answers each Execute with a queued
 * path or a cancel and records the request it saw. The last two tests swap the responder out with
 * SetDialogResponder(nullptr) so the real modal dialog opens, then restore it.
 */
#include "controls/BrowseFolderDlg.h"
#include "tests/support/DialogResponder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(BrowseFolderDlg, OnlyAConfirmedExistingFolderIsTaken)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path();
    TBrowseFolderDlg dlg;
    dlg.SetTitle(QStringLiteral("Selecione o diretório"));
    dlg.SetFolder(QStringLiteral("/inicial"));
    int initialized = 0;
    dlg.OnInitialized = [&](QObject*) { ++initialized; };

    ScriptedDialogs dialogs;
    // Cancel: nothing changes.
    dialogs.ExpectFile(std::nullopt);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.Folder(), QStringLiteral("/inicial"));
    ASSERT_EQ(dialogs.FilesShown().size(), 1u);
    EXPECT_EQ(dialogs.FilesShown()[0].kind, FileDialogRequest::Kind::Directory);
    EXPECT_EQ(dialogs.FilesShown()[0].caption, QStringLiteral("Selecione o diretório"));
    EXPECT_EQ(dialogs.FilesShown()[0].initialDir, QStringLiteral("/inicial"));
    // The handler has run once, for the single Execute so far.
    EXPECT_EQ(initialized, 1);

    // Something that is no existing folder cannot be confirmed.
    for (const QString& bad : {dir + QStringLiteral("/nao-existe"), QString()}) {
        dialogs.ExpectFile(bad);
        EXPECT_FALSE(dlg.Execute()) << bad.toStdString();
        EXPECT_EQ(dlg.Folder(), QStringLiteral("/inicial"));
    }

    // A folder is taken without its trailing separator; the root keeps its own.
    dialogs.ExpectFile(dir + u'/');
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Folder(), dir);
    dialogs.ExpectFile(QStringLiteral("/"));
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.Folder(), QStringLiteral("/"));

    // The selection handler may refuse it.
    QString offered;
    // accept arrives true; setting it false makes Execute fail and leaves the previous folder,
    // "/", in place.
    dlg.OnSelChanged = [&](QObject*, const QString& path, bool& accept) {
        offered = path;
        EXPECT_TRUE(accept);
        accept = false;
    };
    dialogs.ExpectFile(dir);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(offered, dir);
    EXPECT_EQ(dlg.Folder(), QStringLiteral("/"));
    // Cleared so later Execute calls are not refused.
    dlg.OnSelChanged = nullptr;

    // Browsing for computers answers a name.
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("servidor")));
    dlg.SetBrowseKind(bfComputers);
    dialogs.ExpectFile(dir + QStringLiteral("/servidor"));
    EXPECT_TRUE(dlg.Execute());
    // With bfComputers only the last path component is returned.
    EXPECT_EQ(dlg.Folder(), QStringLiteral("servidor"));
}

TEST(BrowseFolderDlg, ValidDirName)
{
    EXPECT_TRUE(ValidDirName(QStringLiteral("/home/kvd/dados base")));
    // An empty name counts as valid; each of the six characters below makes a name invalid.
    EXPECT_TRUE(ValidDirName(QString()));
    for (const char* bad : {"a<b", "a>b", "a\"b", "a[b", "a]b", "a|b"})
        EXPECT_FALSE(ValidDirName(QString::fromLatin1(bad))) << bad;
}

// A help context adds the help button to the real dialog; without one there is none.
TEST(BrowseFolderDlg, HelpContextAddsTheHelpButton)
{
    for (const int contexto : {0, 7}) {
        SCOPED_TRACE(contexto);
        TBrowseFolderDlg dlg;
        dlg.SetHelpContext(contexto);
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectFile(std::nullopt);
            EXPECT_FALSE(dlg.Execute());
            ASSERT_EQ(dialogs.FilesShown().size(), 1u);
            EXPECT_EQ(dialogs.FilesShown()[0].helpContext, contexto);
        }
        // Without a responder Execute opens the real dialog; the old responder is kept so it can
        // be restored.
        DialogResponder* saved = SetDialogResponder(nullptr);
        QStringList botoes;
        // A zero-time single shot fires once the modal loop runs, so the dialog is the active
        // modal widget by then.
        QTimer::singleShot(0, [&] {
            QWidget* janela = QApplication::activeModalWidget();
            if (!janela)
                return;
            for (QPushButton* b : janela->findChildren<QPushButton*>())
                botoes << b->text();
            QTest::keyClick(janela, Qt::Key_Escape);
            // Reject directly if Escape did not close it, so Execute cannot stay blocked.
            if (janela->isVisible())
                static_cast<QDialog*>(janela)->reject();
        });
        EXPECT_FALSE(dlg.Execute());
        SetDialogResponder(saved);
        EXPECT_EQ(botoes.contains(QStringLiteral("&Help")), contexto != 0) << botoes.join(u',').toStdString();
    }
}

// With "centred" the real dialog opens in the middle of the screen, wherever
// the window it opens over lies; without it, where the dialog layer puts it.
TEST(BrowseFolderDlg, CentredOpensInTheMiddleOfTheScreen)
{
    QWidget owner;
    owner.setGeometry(0, 0, 700, 500); // its middle well away from the screen's
    owner.show();
    const QRect screen = owner.screen()->geometry();
    for (const bool centred : {true, false}) {
        SCOPED_TRACE(centred);
        owner.activateWindow();
        // Waiting for activation each round makes the dialog open over owner, since the previous
        // round's dialog may have taken the focus away.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        TBrowseFolderDlg dlg;
        dlg.SetCentered(centred);
        DialogResponder* saved = SetDialogResponder(nullptr);
        QRect shown;
        QTimer::singleShot(0, [&] {
            QWidget* janela = QApplication::activeModalWidget();
            if (!janela)
                return;
            shown = janela->frameGeometry();
            static_cast<QDialog*>(janela)->reject();
        });
        EXPECT_FALSE(dlg.Execute());
        SetDialogResponder(saved);
        ASSERT_TRUE(shown.isValid());
        // A Manhattan distance of up to 2 pixels leaves room for one pixel of rounding on each
        // axis.
        const QPoint off = shown.center() - screen.center();
        if (centred)
            EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
        else
            EXPECT_GT(off.manhattanLength(), 2);
    }
}
