/*
 * Tests the dialog layer in two ways. Pure request builders (MessageBoxRequest, MessageDlgRequest,
 * QtFileFilter) are checked against tables of expected buttons, defaults, escape results, captions
 * and filters. A ScriptedDialogs object becomes the current responder for its scope, records every
 * box and file dialog, answers each from its queued expectations in order, and restores the
 * previous responder when destroyed. Tests that need the real Qt widgets call
 * SetDialogResponder(nullptr) and put the saved responder back afterwards. Each of them queues a
 * zero-delay timer that finds the active modal widget once the blocking call has entered its event
 * loop, reads what it shows and closes it.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemTranslations.h"
#include "tests/support/CaixasReais.h"
#include "tests/support/DialogResponder.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTranslator>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of the MessageBox flag table: the flags passed in, and the ordered buttons, default
// result, escape result and icon the built request must carry. An escapeResult of 0 appears only
// in the Yes/No and Abort/Retry/Ignore rows, which have no Cancel button.
struct BoxCase {
    int flags;
    std::vector<int> buttons;
    int defaultResult;
    int escapeResult;
    DialogIcon icon;
};

TEST(MessageBoxFlags, ButtonsDefaultEscapeAndIcon)
{
    // The 0x134 and 0x34 rows differ only in their default, No versus Yes. The default-button
    // choice depends on how many buttons there are. DEFBUTTON3 on Yes/No/Cancel picks Cancel, but
    // on OK/Cancel, which has only two buttons, the default falls back to OK.
    const BoxCase cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK, DialogIcon::None},
        {0x30, {IDOK}, IDOK, IDOK, DialogIcon::Warning},
        {0x134, {IDYES, IDNO}, IDNO, 0, DialogIcon::Warning},
        {0x34, {IDYES, IDNO}, IDYES, 0, DialogIcon::Warning},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL,
         DialogIcon::Question},
        {MB_OKCANCEL | MB_DEFBUTTON3, {IDOK, IDCANCEL}, IDOK, IDCANCEL, DialogIcon::None},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, 0,
         DialogIcon::Error},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL, DialogIcon::Information},
    };
    for (const BoxCase& c : cases) {
        // Tags any failure with the flags value so the failing row can be told apart from the
        // others.
        SCOPED_TRACE(c.flags);
        const DialogRequest r = MessageBoxRequest(QStringLiteral("t"), QStringLiteral("c"), c.flags);
        // Results() is compared as an ordered vector, so the order of the buttons matters as well
        // as which ones appear.
        EXPECT_EQ(r.Results(), c.buttons);
        EXPECT_EQ(r.defaultResult, c.defaultResult);
        EXPECT_EQ(r.escapeResult, c.escapeResult);
        EXPECT_EQ(r.icon, c.icon);
    }
    // The button captions are set by the request builder itself. Yes/No gets the Portuguese labels
    // with '&' before the accelerator letter, even with an empty text and caption.
    const DialogRequest yesNo = MessageBoxRequest(QString(), QString(), MB_YESNO);
    EXPECT_EQ(yesNo.buttons[0].caption, QStringLiteral("&Sim"));
    EXPECT_EQ(yesNo.buttons[1].caption, QStringLiteral("&Não"));
}

// One row of the MessageDlg table: the dialog type and button set passed in, and the caption,
// ordered results, default and escape the request must carry.
struct DlgCase {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    QString caption;
    std::vector<int> results;
    int defaultResult;
    int escapeResult;
};

TEST(MessageDlgRequests, CaptionsOrderDefaultAndEscape)
{
    // Several rows list their buttons in a different order from the expected results, yet the
    // results come back in one fixed order. The caption follows the type, with mtCustom taking
    // ApplicationTitle(). The default is the first result. The escape is Cancel if present, else
    // No, else the lone button of a one-button dialog, else 0.
    const DlgCase cases[] = {
        {mtError, {mbOK}, QStringLiteral("Erro"), {mrOk}, mrOk, mrOk},
        {mtConfirmation, {mbNo, mbYes}, QStringLiteral("Confirmação"), {mrYes, mrNo}, mrYes, mrNo},
        {mtWarning, mbYesNoCancel, QStringLiteral("Aviso"), {mrYes, mrNo, mrCancel}, mrYes, mrCancel},
        {mtError, {mbAbort}, QStringLiteral("Erro"), {mrAbort}, mrAbort, mrAbort},
        {mtInformation, {mbCancel, mbOK}, QStringLiteral("Informação"), {mrOk, mrCancel}, mrOk, mrCancel},
        {mtCustom, {mbRetry, mbIgnore}, ApplicationTitle(), {mrRetry, mrIgnore}, mrRetry, 0},
        {mtWarning, {mbYesToAll, mbAll, mbNoToAll}, QStringLiteral("Aviso"), {mrAll, mrNoToAll, mrYesToAll},
         mrAll, 0},
    };
    for (const DlgCase& c : cases) {
        // Captions repeat across rows (two rows each use 'Erro' and 'Aviso'), so a failure trace
        // alone may not single out the row.
        SCOPED_TRACE(c.caption.toStdString());
        const DialogRequest r = MessageDlgRequest(QStringLiteral("t"), c.type, c.buttons);
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.Results(), c.results);
        EXPECT_EQ(r.defaultResult, c.defaultResult);
        EXPECT_EQ(r.escapeResult, c.escapeResult);
    }
}

TEST(DialogResponderSeam, RecordsAndAnswersEveryKindOfBox)
{
    // While this object lives, every MessageBox, MessageDlg and ShowMessage call goes to it
    // instead of a real widget, and its expectations are consumed in the order the boxes appear.
    ScriptedDialogs dialogs;
    // Expect checks the box text against the given fragment, here the start of the real text, and
    // answers IDNO. ExpectAny answers whatever the text is. The same queue serves both IDxx and
    // mrXxx values.
    dialogs.Expect(QStringLiteral("Confirma"), IDNO).ExpectAny(mrYes).ExpectAny(mrOk);

    EXPECT_EQ(MessageBox(QStringLiteral("Confirma o valor?\rSim ou não"), QStringLiteral("Percentual"), 0x134), IDNO);
    EXPECT_EQ(MessageDlg(QStringLiteral("Excluir?"), mtConfirmation, {mbYes, mbNo}), mrYes);
    // ShowMessage returns nothing, but it still consumes the third expectation and is recorded.
    ShowMessage(QStringLiteral("Pronto"));

    ASSERT_EQ(dialogs.Shown().size(), 3u);
    const DialogRequest& box = dialogs.Shown()[0];
    EXPECT_EQ(box.kind, DialogRequest::Kind::MessageBox);
    EXPECT_EQ(box.text, QStringLiteral("Confirma o valor?\rSim ou não"));   // the text as passed
    EXPECT_EQ(box.caption, QStringLiteral("Percentual"));
    EXPECT_EQ(box.flags, 0x134);
    EXPECT_EQ(dialogs.Shown()[1].kind, DialogRequest::Kind::MessageDlg);
    EXPECT_EQ(dialogs.Shown()[1].icon, DialogIcon::Question);
    EXPECT_EQ(dialogs.Shown()[2].kind, DialogRequest::Kind::ShowMessage);
    // ShowMessage takes no caption argument, so its recorded caption is the application title.
    EXPECT_EQ(dialogs.Shown()[2].caption, ApplicationTitle());
    EXPECT_EQ(dialogs.Texts().last(), QStringLiteral("Pronto"));
}

TEST(MessageBoxCaption, AnEmptyCaptionTakesTheApplicationTitle)
{
    // The application title is global state. It is restored before any assertion, so that an
    // ASSERT returning early cannot leave the changed title to later tests.
    const QString antes = ApplicationTitle();
    SetApplicationTitle(QStringLiteral("Quorbel"));
    ScriptedDialogs dialogs;
    dialogs.ExpectAny(IDYES).ExpectAny(IDOK);
    // An empty caption is replaced by the application title in effect at the time of the call.
    MessageBox(QStringLiteral("Confirma?"), QString(), MB_YESNO);
    // A non-empty caption is kept exactly as given.
    MessageBox(QStringLiteral("Aviso"), QStringLiteral("UF do Contrato"), MB_ICONEXCLAMATION);
    SetApplicationTitle(antes);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].caption, QStringLiteral("Quorbel"));
    EXPECT_EQ(dialogs.Shown()[1].caption, QStringLiteral("UF do Contrato"));
}

TEST(DialogResponderSeam, FlagsUnexpectedMissingAndMismatchedBoxes)
{
    // EXPECT_NONFATAL_FAILURE passes only if the block reports a non-fatal failure whose message
    // contains the given text. Each block owns its responder, so the failure is raised either when
    // the box is shown or when the responder is destroyed at the closing brace, as in the 'never
    // shown' case.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(MessageBox(QStringLiteral("Surpresa"), QString(), MB_YESNO), IDCANCEL);
        },
        "Unexpected box");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.Expect(QStringLiteral("Nunca"), IDOK);
        },
        "never shown");
    // On a mismatch the failure message names the text that was actually shown.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.Expect(QStringLiteral("Gravar"), IDOK);
            MessageBox(QStringLiteral("Excluir"), QString(), MB_OK);
        },
        "Excluir");
    // File dialogs go through the same responder. An unscripted one fails the test and returns
    // false, as a cancelled dialog would.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            QString name;
            EXPECT_FALSE(OpenFileDialog(name));
        },
        "Unexpected file dialog");
}

TEST(DialogResponderSeam, NestedRespondersRestoreThePreviousOne)
{
    // The responder in effect before the test is the one the outer scope must get back.
    DialogResponder* outer = CurrentDialogResponder();
    {
        ScriptedDialogs a;
        {
            ScriptedDialogs b;
            // Each ScriptedDialogs becomes current on construction, and destroying one restores
            // the one before it, so responders nest like a stack.
            EXPECT_EQ(CurrentDialogResponder(), &b);
        }
        EXPECT_EQ(CurrentDialogResponder(), &a);
    }
    EXPECT_EQ(CurrentDialogResponder(), outer);
}

TEST(FileDialogs, AnswersFlowBackAndCancelKeepsTheName)
{
    ScriptedDialogs dialogs;
    // ExpectFile queues answers for file dialogs in order: a path to accept, std::nullopt to
    // cancel, then a directory path with a trailing slash.
    dialogs.ExpectFile(QStringLiteral("/dados/com.txt")).ExpectFile(std::nullopt).ExpectFile(QStringLiteral("/base/"));

    QString name = QStringLiteral("inicial.txt");
    // On accept, the chosen path replaces name in place and the call returns true.
    EXPECT_TRUE(OpenFileDialog(name, QStringLiteral("Comunicado de Reajuste"), QStringLiteral("Comunicados|*.*"),
                               QStringLiteral("/dados")));
    EXPECT_EQ(name, QStringLiteral("/dados/com.txt"));
    // A cancelled dialog returns false and leaves name holding the earlier answer.
    EXPECT_FALSE(SaveFileDialog(name, QStringLiteral("Salvar")));
    EXPECT_EQ(name, QStringLiteral("/dados/com.txt"));
    QString dir;
    EXPECT_TRUE(SelectDirectory(QStringLiteral("Diretório"), QStringLiteral("/"), dir));
    // SelectDirectory drops the trailing slash of the answer, so '/base/' comes back as '/base'.
    EXPECT_EQ(dir, QStringLiteral("/base"));

    // File dialogs are logged in FilesShown(), apart from the box log in Shown().
    ASSERT_EQ(dialogs.FilesShown().size(), 3u);
    const FileDialogRequest& open = dialogs.FilesShown()[0];
    EXPECT_EQ(open.kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(open.caption, QStringLiteral("Comunicado de Reajuste"));
    EXPECT_EQ(open.filter, QStringLiteral("Comunicados|*.*"));
    // fileName records the name as it was before the dialog opened, not the answer given to it.
    EXPECT_EQ(open.fileName, QStringLiteral("inicial.txt"));
    EXPECT_EQ(dialogs.FilesShown()[1].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.FilesShown()[2].initialDir, QStringLiteral("/"));
}

TEST(FileDialogs, FiltersBecomeQtFilters)
{
    // Descriptions and masks separated by '|' become Qt's 'Description (masks)' form, with ';;'
    // between filters. '*.*' becomes '*', ';' between masks becomes a space, and an empty
    // description takes the masks as its text. A string without '|' passes through unchanged.
    // Masks are appended only when the description does not already show the same list, as the
    // '*.csv' row shows.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Comunicados de Reajuste|*.*"), QStringLiteral("Comunicados de Reajuste (*)")},
        {QStringLiteral("Texto|*.txt;*.TXT|Todos|*.*"), QStringLiteral("Texto (*.txt *.TXT);;Todos (*)")},
        {QStringLiteral("|*.kvd"), QStringLiteral("*.kvd (*.kvd)")},
        {QStringLiteral("Imagens (*.png *.jpg)"), QStringLiteral("Imagens (*.png *.jpg)")},
        // A description that already shows its masks is not given them twice.
        {QStringLiteral("Comunicados de Reajuste(*.txt)|*.txt"), QStringLiteral("Comunicados de Reajuste(*.txt)")},
        {QStringLiteral("Texto (*.txt;*.csv)|*.txt;*.csv"), QStringLiteral("Texto (*.txt;*.csv)")},
        {QStringLiteral("Texto (*.txt)|*.csv"), QStringLiteral("Texto (*.txt) (*.csv)")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(QtFileFilter(in), out) << in.toStdString();
}

// The real box, driven by keys: Enter presses the default button, Esc the escape
// one, and carriage returns are shown as line breaks.
int RunRealBox(const QString& text, int flags, int key, QString* shownText)
{
    // Clearing the responder makes MessageBox build a real QMessageBox. The old responder is kept
    // so it can be restored once the box has closed.
    DialogResponder* saved = SetDialogResponder(nullptr);
    // MessageBox blocks in the modal box's own event loop, so the check has to be queued
    // beforehand. The zero-delay timer fires once that loop runs, when the box is the active modal
    // widget. [=] copies the key and the shownText pointer into the lambda.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        *shownText = box->text();
        // The key is sent to the box itself, so Return triggers its default button and Escape its
        // escape button.
        QTest::keyClick(box, static_cast<Qt::Key>(key));
        if (box->isVisible())
            box->done(0);   // never leave the test waiting
    });
    // Returns only after the queued lambda has closed the box; the result is the id of the button
    // the key pressed.
    const int result = MessageBox(text, QStringLiteral("KVD"), flags);
    SetDialogResponder(saved);
    return result;
}

TEST(RealFileDialog, TakesTheRequestsFilterIndexOptionsAndHistory)
{
    DialogResponder* saved = SetDialogResponder(nullptr);
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.caption = QStringLiteral("Salvar");
    r.filter = QStringLiteral("Textos|*.txt|Todos|*.*");
    r.filterIndex = 2;
    // fdoOverwritePrompt has to leave Qt's DontConfirmOverwrite option off; this is checked at the
    // confirmsOverwrite line.
    r.options = fdoOverwritePrompt;
    r.history = {QStringLiteral("/tmp/um.txt"), QStringLiteral("/tmp/dois.txt")};
    // With comboBox set, the history is offered through a completer that the dialog names
    // 'historyList'.
    r.comboBox = true;
    QString filter;
    bool confirmsOverwrite = false;
    QStringList history;
    // Captures by reference. This works because the lambda runs inside RunFileDialog's event loop,
    // while these locals are still alive.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        filter = dlg->selectedNameFilter();
        confirmsOverwrite = !dlg->testOption(QFileDialog::DontConfirmOverwrite);
        // If no completer has that name, history stays empty and the final comparison fails.
        if (auto* list = dlg->findChild<QCompleter*>(QStringLiteral("historyList")))
            for (int i = 0; i < list->model()->rowCount(); ++i)
                history << list->model()->index(i, 0).data().toString();
        // reject() cancels the dialog, so RunFileDialog returns an empty optional.
        dlg->reject();
    });
    EXPECT_FALSE(RunFileDialog(r).has_value());
    SetDialogResponder(saved);
    EXPECT_EQ(filter, QStringLiteral("Todos (*)"));
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_EQ(history, r.history);
}

TEST(RealMessageBox, DefaultButtonEscapeAndLineBreaks)
{
    QString shown;
    // The 0x134 flags have default No in the flag table, so Return answers IDNO. Both '\r' and
    // '\r\n' end up as a single '\n' in the shown text.
    EXPECT_EQ(RunRealBox(QStringLiteral("um\rdois\r\ntrês"), 0x134, Qt::Key_Return, &shown), IDNO);
    EXPECT_EQ(shown, QStringLiteral("um\ndois\ntrês"));
    // MB_DEFBUTTON1 makes Yes the default, so Return answers IDYES.
    EXPECT_EQ(RunRealBox(QStringLiteral("x"), MB_YESNO | MB_DEFBUTTON1, Qt::Key_Return, &shown), IDYES);
    // Escape on a box with a Cancel button answers IDCANCEL, the same as the escapeResult of the
    // Yes/No/Cancel request.
    EXPECT_EQ(RunRealBox(QStringLiteral("x"), MB_YESNOCANCEL | MB_DEFBUTTON1, Qt::Key_Escape, &shown), IDCANCEL);
}

// A box with a short text is still wide enough for its caption beside the
// title bar's icon and buttons.
TEST(RealMessageBox, IsWideEnoughForItsCaption)
{
    // Three captions of different lengths are tried, two of them with a trailing space, each in a
    // fresh box.
    for (const QString& caption : {QStringLiteral("Erro"), QStringLiteral("Característica do Reajuste "),
                                  QStringLiteral("Percentual de Reajuste ")}) {
        DialogResponder* saved = SetDialogResponder(nullptr);
        int largura = 0;
        QFont titulo;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            largura = box->width();
            // The box font is copied so the caption can be measured after the box is gone.
            titulo = box->font();
            QTest::keyClick(box, Qt::Key_Return);
            if (box->isVisible())
                box->done(0);
        });
        MessageBox(QStringLiteral("Ok."), caption, MB_OK);
        SetDialogResponder(saved);
        // The caption is measured in the bold form of the box font, and the box must be at least
        // that width plus 100 pixels.
        titulo.setBold(true);
        EXPECT_GE(largura, QFontMetrics(titulo).horizontalAdvance(caption) + 100) << caption.toStdString();
    }
}

// The real open dialog, in Portuguese once Qt's translations are loaded, shows the
// import filter once and gives the activation back to the window under it.
TEST(RealFileDialog, PortugueseTextsAndTheFilterShownOnce)
{
    // LoadSystemTranslations passes ownership of a translator, or null. Deleting a QTranslator
    // also removes it from the application, so the unique_ptr undoes the translation at the end of
    // the test.
    std::unique_ptr<QTranslator> traducao(LoadSystemTranslations());
    // A null translator means Qt's own translation files were not found, and the test stops here.
    ASSERT_NE(traducao, nullptr) << "qt6-translations-l10n is not installed";
    QWidget janela;
    janela.show();
    janela.activateWindow();
    // Processing events lets the window actually become active, so the final check compares
    // against a known starting state.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &janela);

    DialogResponder* saved = SetDialogResponder(nullptr);
    QStringList filtros, rotulos;
    QString botao;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // Only the combo that Qt names 'fileTypeCombo' holds the filters. The labels are gathered
        // from every QLabel child.
        for (QComboBox* c : dlg->findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < c->count(); ++i)
                filtros << c->itemText(i);
        for (QLabel* l : dlg->findChildren<QLabel*>())
            rotulos << l->text();
        QTest::keyClick(dlg, Qt::Key_Escape);
        if (dlg->isVisible())
            dlg->reject();
    });
    QString nome;
    // The description already shows its mask, so the combo must list it once, with no ' (*.txt)'
    // appended.
    EXPECT_FALSE(OpenFileDialog(nome, QStringLiteral("Comunicado"), QStringLiteral("Comunicados de Reajuste(*.txt)|*.txt")));
    SetDialogResponder(saved);
    // Lets the window under the dialog take the activation back before it is checked.
    QApplication::processEvents();

    EXPECT_EQ(filtros, QStringList{QStringLiteral("Comunicados de Reajuste(*.txt)")});
    // The English label texts must be absent and the translated 'Look in:' present, which shows
    // the loaded translator reached the dialog.
    EXPECT_FALSE(rotulos.contains(QStringLiteral("Look in:")));
    EXPECT_FALSE(rotulos.contains(QStringLiteral("Files of type:")));
    EXPECT_TRUE(rotulos.contains(QCoreApplication::translate("QFileDialog", "Look in:")));
    EXPECT_EQ(QApplication::activeWindow(), &janela);
}

// A second box raised right after a first one, while the window under them
// still waits for the activation back: it sits over that window, and the
// window is active again once the second box has gone.
TEST(RealMessageBox, ASecondBoxRightAfterAFirstBelongsToTheWindowUnderIt)
{
    QWidget janela;
    // The field is owned by its parent window. Its focus is checked after both boxes have gone.
    auto* campo = new QLineEdit(&janela);
    campo->setFocus();
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QList<QWidget*> donos;
    // The boxes block, so their parents are sampled from their event loops by a timer that polls
    // every 5 ms.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        // The 'kvd.visto' property marks a modal widget that has already been recorded, so each
        // box adds its parent only once however often the timer fires.
        if (QWidget* caixa = QApplication::activeModalWidget(); caixa && !caixa->property("kvd.visto").toBool()) {
            caixa->setProperty("kvd.visto", true);
            donos << caixa->parentWidget();
        }
    });
    vigia.start(5);
    {
        // One 'OK' entry is given for each of the two boxes raised in this scope. The helper is
        // destroyed at the closing brace, before the window's activation is checked.
        kvd_teste::CaixasReais caixas({QStringLiteral("OK"), QStringLiteral("OK")});
        MessageBox(QStringLiteral("Primeira"), QStringLiteral("KVD"), MB_OK);
        // The test depends on this state: the second box is raised while the window has not yet
        // got the activation back from the first.
        ASSERT_FALSE(janela.isActiveWindow());
        MessageBox(QStringLiteral("Segunda"), QStringLiteral("KVD"), MB_OK);
        EXPECT_EQ(caixas.Pendentes(), 0);
    }
    vigia.stop();
    // Both boxes must be parented to the window, even though it was not the active window when the
    // second one opened.
    EXPECT_EQ(donos, (QList<QWidget*>{&janela, &janela}));
    // The window must become active again, and focus must return to the field that had it before
    // the boxes.
    EXPECT_TRUE(kvd_teste::EsperaAtivacao(janela));
    EXPECT_EQ(QApplication::focusWidget(), campo);
}

} // namespace
