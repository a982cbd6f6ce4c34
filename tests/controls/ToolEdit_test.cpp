/*
 * Exercises the combo-edit controls: the date edit's format, mask, value reading, exit check,
 * keyboard stepping, pop-up calendar and modal calendar dialog, the file and folder edits'
 * quoting, dialog requests and dropped names, and the button glyph and layout. ScriptedDialogs
 * stands in for message and file dialogs: it records each request and returns the answer queued
 * before the action that opens it. Tests that depend on focus or keys use DateEditFixture or a
 * shown, active window, because focus changes and key routing need a real active window. Dates are
 * written day/month/year.
 */
#include "controls/CtlGIF.h"
#include "controls/PickDate.h"
#include "controls/ToolEdit.h"

#include "platform/rtl/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DialogResponder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// D is shorthand that returns EncodeDate's value for a calendar date.
TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

TDateTime Today()
{
    // trunc drops any fraction of a day, so the value compares equal to the whole-day dates the
    // edit returns.
    return std::trunc(Date());
}

// A date edit on a shown window, focused, as a user meets it.
struct DateEditFixture : ::testing::Test {
    QWidget window;
    // The edit is parented to the window, which frees it. It exists before SetUp runs.
    TDateEdit* edit = new TDateEdit(&window);

    void SetUp() override
    {
        // Four-digit years make the texts read like 28/02/2004.
        edit->SetYearDigits(dyFour);
        window.resize(300, 100);
        edit->setGeometry(10, 10, 121, 21);
        window.show();
        // Activating the window lets setFocus give the edit real focus, which the focus and key
        // tests rely on.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }
    TLocCalendar* Calendar() const
    {
        // Popup is not a TPopupCalendar in every case, for example it is null with the dialog
        // style, and then this returns null.
        auto* popup = qobject_cast<TPopupCalendar*>(edit->Popup());
        return popup ? popup->Calendar() : nullptr;
    }
};

} // namespace

TEST(DateEditFormat, FormatAndMaskFollowYearDigitsAndBlanksChar)
{
    struct Case {
        TYearDigits digits;
        QChar blanks;
        const char* format;
        const char* mask;
    };
    // The mask ends with the blanks character, so it follows the BlanksChar set in each case.
    const Case cases[] = {
        {dyFour, u' ', "DD/MM/YYYY", "!99/99/9999;1; "},
        {dyTwo, u' ', "DD/MM/YY", "!99/99/99;1; "},
        {dyFour, u'_', "DD/MM/YYYY", "!99/99/9999;1;_"},
        // A control character is stored as a blank.
        {dyTwo, QChar(9), "DD/MM/YY", "!99/99/99;1; "},
    };
    for (const Case& c : cases) {
        TDateEdit edit;
        edit.SetYearDigits(c.digits);
        edit.SetBlanksChar(c.blanks);
        EXPECT_EQ(edit.DateFormat(), QString::fromLatin1(c.format));
        EXPECT_EQ(edit.EditMask(), QString::fromLatin1(c.mask));
        // Code points below 32 are stored as a space, so QChar(9) reads back as ' '.
        EXPECT_EQ(edit.BlanksChar(), c.blanks.unicode() < 32 ? QChar(u' ') : c.blanks);
    }
}

TEST(DateEditValue, TextsReadAsDatesOrTheNullDate)
{
    TDateEdit edit;
    edit.SetYearDigits(dyFour);
    // An empty edit reads as 0, the null date.
    EXPECT_EQ(edit.Date(), 0);
    EXPECT_TRUE(edit.TextIsEmpty());

    edit.SetDate(D(2004, 2, 28));
    EXPECT_EQ(edit.text(), QStringLiteral("28/02/2004"));
    EXPECT_EQ(edit.Date(), D(2004, 2, 28));
    // The first SetDate changes the text, which marks the edit modified. Repeating it with the
    // same date leaves isModified false.
    EXPECT_TRUE(edit.isModified());
    edit.SetDate(D(2004, 2, 28));
    EXPECT_FALSE(edit.isModified());

    // 31 February does not exist, so the text reads as the null date. So does the partly filled
    // text below.
    edit.SetEditText(QStringLiteral("31/02/2004"));
    EXPECT_EQ(edit.Date(), 0);
    edit.SetEditText(QStringLiteral("12/0 /    "));
    EXPECT_EQ(edit.Date(), 0);
    // With DefaultToday set, an unreadable text reads as today instead of 0.
    edit.SetDefaultToday(true);
    EXPECT_EQ(edit.Date(), Today());

    // The null date shows as an empty text (today with DefaultToday).
    edit.SetDefaultToday(false);
    // Without DefaultToday, the null date leaves the text empty.
    edit.SetDate(0);
    EXPECT_TRUE(edit.TextIsEmpty());
    edit.SetDefaultToday(true);
    edit.SetDate(0);
    EXPECT_EQ(edit.Date(), Today());
}

TEST(DateEditValue, CheckOnExitRejectsAnImpossibleDateAndNormalisesAGoodOne)
{
    TDateEdit edit;
    edit.SetYearDigits(dyFour);
    edit.SetCheckOnExit(true);
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };

    edit.SetEditText(QStringLiteral("31/02/2004"));
    // The counter is reset after the text is set, so only changes made by CheckValidDate are
    // counted.
    changes = 0;
    try {
        edit.CheckValidDate();
        ADD_FAILURE() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31/02/2004' is not a valid date"));
    }
    // A failed check leaves the typed text as it was.
    EXPECT_EQ(edit.text(), QStringLiteral("31/02/2004"));

    // Blanks in the day and month are padded with zeros, so " 1/ 3/2004" becomes "01/03/2004". The
    // counter at 0 shows this rewrite raises no OnChange.
    edit.SetEditText(QStringLiteral(" 1/ 3/2004"));
    changes = 0;
    edit.CheckValidDate();
    EXPECT_EQ(edit.text(), QStringLiteral("01/03/2004"));
    EXPECT_EQ(changes, 0);
}

TEST_F(DateEditFixture, LeavingWithAnImpossibleDateShowsTheErrorAndKeepsTheText)
{
    ScriptedDialogs dialogs;
    // The check's error is expected as a message dialog, answered with OK.
    dialogs.Expect(QStringLiteral("'31/02/2004' is not a valid date"), IDOK);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 50, 100, 21);
    other->show();
    edit->SetCheckOnExit(true);
    edit->SetEditText(QStringLiteral("31/02/2004"));
    other->setFocus();
    // The expected message has already been used up when focus moves. Processing events then lets
    // the edit end up focused again, with its text kept.
    EXPECT_EQ(dialogs.Pending(), 0u);
    QApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("31/02/2004"));
}

TEST_F(DateEditFixture, KeypadStepsDaysTypedSignsAreSwallowedAndTGivesToday)
{
    edit->SetDate(D(2004, 2, 28));
    // Keypad plus adds a day: 28/02/2004 goes to 29/02 in the leap year, then to 01/03. Keypad
    // minus goes back.
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("29/02/2004"));
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("01/03/2004"));
    QTest::keyClick(edit, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("29/02/2004"));

    // Typed signs change nothing.
    edit->setCursorPosition(0);
    // These signs arrive without the keypad modifier, so they are swallowed rather than typed or
    // used to step.
    QTest::keyClicks(edit, QStringLiteral("+-"));
    EXPECT_EQ(edit->text(), QStringLiteral("29/02/2004"));

    QTest::keyClick(edit, Qt::Key_T);
    EXPECT_EQ(edit->Date(), Today());

    // An empty date steps from today.
    edit->SetDate(0);
    // From the null date, stepping starts at today, so minus gives Today()-1.
    QTest::keyClick(edit, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(edit->Date(), Today() - 1);

    // A read-only edit keeps its date.
    edit->SetDate(D(2004, 2, 28));
    edit->SetReadOnly(true);
    // Neither stepping nor T changes a read-only edit.
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_T);
    EXPECT_EQ(edit->Date(), D(2004, 2, 28));
}

TEST_F(DateEditFixture, AltDownOpensTheCalendarOnTheShownMonth)
{
    edit->SetDate(D(2004, 2, 10));
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    auto* popup = qobject_cast<TPopupCalendar*>(edit->Popup());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->TitleLabel()->text(), QStringLiteral("fevereiro, 2004"));
    EXPECT_EQ(Calendar()->DayAt(6, 1), 1);
    EXPECT_EQ(Calendar()->CalendarDate(), D(2004, 2, 10));
    // The edit keeps the focus and cannot be typed into meanwhile.
    EXPECT_TRUE(edit->hasFocus());
    // The edit turns read-only while the pop-up is open, so keys act on the calendar and not on
    // the text.
    EXPECT_TRUE(edit->isReadOnly());

    // Keys go to the calendar: Right and Page Down, keypad plus, typed T.
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_PageDown);
    // Right moves from 10/02 to 11/02, and Page Down moves a month to 11/03. The text keeps 10/02
    // until the date is accepted.
    EXPECT_EQ(Calendar()->CalendarDate(), D(2004, 3, 11));
    EXPECT_EQ(edit->text(), QStringLiteral("10/02/2004"));

    // Enter accepts; the popup hides and the edit is writable again.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(edit->isReadOnly());
    // Accepting writes the calendar's date and makes the edit writable again.
    EXPECT_EQ(edit->text(), QStringLiteral("11/03/2004"));

    // Escape closes without taking the date.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    QTest::keyClick(edit, Qt::Key_Left);
    // Left moves the calendar to 10/03. Escape drops it, so the text keeps 11/03.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("11/03/2004"));

    // An empty text opens on today; Alt+Down again closes, accepting.
    edit->SetDate(0);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    // With an empty text the calendar opens on today. A second Alt+Down closes the pop-up and
    // takes that date.
    EXPECT_EQ(Calendar()->CalendarDate(), Today());
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->Date(), Today());
}

TEST_F(DateEditFixture, AcceptDateMayChangeOrRefuseTheChosenDate)
{
    edit->SetDate(D(2004, 2, 10));
    bool allow = false;
    std::vector<TDateTime> offered;
    // The handler records the offered date, allows or refuses it with allow, and always swaps in
    // 25/12/2004. A refusal keeps 10/02. An allowed pick takes the swapped date, not the one
    // chosen.
    edit->OnAcceptDate = [&](QObject*, TDateTime& date, bool& action) {
        offered.push_back(date);
        action = allow;
        date = D(2004, 12, 25);
    };
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Date(), D(2004, 2, 10));
    allow = true;
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Date(), D(2004, 12, 25));
    ASSERT_EQ(offered.size(), 2u);
    // The first offer is 11/02, because Right moved one day from 10/02.
    EXPECT_EQ(offered[0], D(2004, 2, 11));
}

TEST_F(DateEditFixture, ClickKeyNeedsAButtonAndAWritableEdit)
{
    int buttonClicks = 0;
    edit->OnButtonClick = [&](QObject*) { ++buttonClicks; };
    // A read-only edit opens nothing and raises no OnButtonClick, from either the key or the
    // mouse.
    edit->SetReadOnly(true);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(buttonClicks, 0);
    QTest::mouseClick(edit->Button(), Qt::LeftButton, {}, edit->Button()->rect().center());
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(buttonClicks, 0);

    edit->SetReadOnly(false);
    // A zero button width hides the button. Alt+Down is then left unaccepted, so it can go on to
    // the parent.
    edit->SetButtonWidth(0);
    EXPECT_FALSE(edit->ButtonContainer()->isVisible());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    press.ignore();
    QApplication::sendEvent(edit, &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(buttonClicks, 0);

    // The mouse on the button opens and, pressed again, closes the pop-up.
    edit->SetButtonWidth(21);
    // A click opens the pop-up and raises OnButtonClick once. A second click closes it.
    QTest::mouseClick(edit->Button(), Qt::LeftButton, {}, edit->Button()->rect().center());
    EXPECT_TRUE(edit->PopupVisible());
    EXPECT_EQ(buttonClicks, 1);
    QTest::mouseClick(edit->Button(), Qt::LeftButton, {}, edit->Button()->rect().center());
    EXPECT_FALSE(edit->PopupVisible());
}

TEST_F(DateEditFixture, DialogStyleRunsTheModalCalendar)
{
    edit->SetCalendarStyle(csDialog);
    // The dialog style keeps no pop-up object.
    EXPECT_EQ(edit->Popup(), nullptr);
    edit->SetDialogTitle(QStringLiteral("Data do comunicado"));
    edit->SetDate(D(2004, 1, 31));
    QString title;
    // The zero timer fires inside the modal loop that Alt+Down starts. Page Down from 31/01/2004
    // lands on 29/02/2004, the last day of February in the leap year, and Return accepts it.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        QTest::keyClick(dlg->Calendar, Qt::Key_PageDown);
        QTest::keyClick(dlg->Calendar, Qt::Key_Return);
    });
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(title, QStringLiteral("Data do comunicado"));
    EXPECT_EQ(edit->text(), QStringLiteral("29/02/2004"));

    edit->SetCalendarStyle(csPopup);
    ASSERT_NE(edit->Popup(), nullptr);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(edit->PopupVisible());
}

TEST(DateEditPopup, OpensAboveNearTheBottomAndStaysOnScreen)
{
    QWidget window;
    // The large window lets the edit sit near the bottom and the right of the screen.
    window.setGeometry(0, 0, 4000, 4000);
    auto* edit = new TDateEdit(&window);
    window.show();
    const QRect screen = edit->screen()->geometry();
    // Right-aligned pop-up of an edit at the screen's left edge and bottom.
    edit->setGeometry(0, screen.height() - 30, 121, 21);
    edit->ButtonClick();
    ASSERT_TRUE(edit->PopupVisible());
    const QRect p = edit->Popup()->geometry();
    // Near the bottom the pop-up opens above: its last row is the row just above the edit's top in
    // global coordinates.
    EXPECT_EQ(p.bottom() + 1, edit->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_GE(p.left(), screen.left());
    // The pop-up is closed before the next placement is tried.
    edit->PopupCloseUp(edit, false);

    // Left-aligned at the right edge: moved back inside.
    edit->SetPopupAlign(epaLeft);
    // A left-aligned pop-up here would run past the right edge, so it is moved back inside. It
    // opens just below the edit.
    edit->setGeometry(screen.width() - 130, 10, 121, 21);
    edit->ButtonClick();
    const QRect q = edit->Popup()->geometry();
    EXPECT_LE(q.right(), screen.right());
    EXPECT_EQ(q.top(), edit->mapToGlobal(QPoint(0, 0)).y() + edit->height());
}

TEST(DateEditHints, OnlyTheFirstFourCalendarHintsAreKept)
{
    TDateEdit edit;
    edit.SetCalendarHints({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")});
    // Only the first four hints are kept, so the fifth, "e", is dropped.
    EXPECT_EQ(edit.CalendarHints().size(), 4);
    auto* popup = qobject_cast<TPopupCalendar*>(edit.Popup());
    ASSERT_NE(popup, nullptr);
    // Step button 3 is the fourth, so it carries hint "d".
    EXPECT_EQ(popup->StepButton(3)->toolTip(), QStringLiteral("d"));
}

TEST(FilenameEdit, NamesWithBlanksAreQuotedAndReadBackWithoutQuotes)
{
    TFilenameEdit edit;
    struct Case {
        const char* value;
        const char* text;
        const char* fileName;
    };
    // A name with blanks is quoted in the text. A name that is already quoted is kept as it is.
    // FileName returns the name without the quotes, and an empty name stays empty.
    const Case cases[] = {
        {"/tmp/comunicado.txt", "/tmp/comunicado.txt", "/tmp/comunicado.txt"},
        {"/tmp/meus arquivos/com unicado.txt", "\"/tmp/meus arquivos/com unicado.txt\"",
         "/tmp/meus arquivos/com unicado.txt"},
        // One pair of surrounding quotes is dropped; blanks inside are kept.
        {"\"/tmp/a b.txt\"", "\"/tmp/a b.txt\"", "/tmp/a b.txt"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        edit.SetFileName(QString::fromUtf8(c.value));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.value;
        EXPECT_EQ(edit.FileName(), QString::fromUtf8(c.fileName)) << c.value;
    }
    try {
        // A tab in the name raises EComboEditError, naming the rejected value.
        edit.SetFileName(QStringLiteral("a\tb"));
        ADD_FAILURE() << "no error raised";
    } catch (const EComboEditError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid file name - a\tb"));
    }

    // An existing file whose name starts with a quote is taken as typed.
    QTemporaryDir dir;
    // A file named "x" with its quotes really exists. Because it exists, FileName keeps the
    // quotes.
    const QString odd = dir.path() + QStringLiteral("/\"x\"");
    QFile(odd).open(QIODevice::WriteOnly);
    edit.setText(odd);
    EXPECT_EQ(edit.FileName(), odd);
}

TEST(FilenameEdit, ButtonRunsTheFileDialogFromTheFileFolder)
{
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/atual.txt");
    QFile(existing).open(QIODevice::WriteOnly);
    ScriptedDialogs answers;
    TFilenameEdit edit;
    edit.SetFilter(QStringLiteral("Comunicados de Reajuste(*.txt)|*.txt"));
    edit.SetDialogTitle(QStringLiteral("Comunicado de Reajuste"));
    // The dialog's starting folder comes from this file's folder, and the file's full name is
    // passed in as well.
    edit.SetFileName(existing);
    std::vector<std::pair<QString, bool>> after;
    edit.OnAfterDialog = [&](QObject*, QString& name, bool& action) { after.emplace_back(name, action); };

    const QString chosen = dir.path() + QStringLiteral("/novo arquivo.txt");
    answers.ExpectFile(chosen);
    edit.ButtonClick();
    ASSERT_EQ(answers.FilesShown().size(), 1u);
    EXPECT_EQ(answers.FilesShown()[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(answers.FilesShown()[0].caption, QStringLiteral("Comunicado de Reajuste"));
    EXPECT_EQ(answers.FilesShown()[0].filter, QStringLiteral("Comunicados de Reajuste(*.txt)|*.txt"));
    EXPECT_EQ(answers.FilesShown()[0].initialDir, dir.path());
    EXPECT_EQ(answers.FilesShown()[0].fileName, existing);
    // The chosen name has a blank, so the text is quoted. InitialDir moves to that name's folder.
    EXPECT_EQ(edit.text(), u'"' + chosen + u'"');
    EXPECT_EQ(edit.FileName(), chosen);
    EXPECT_EQ(edit.InitialDir(), dir.path());

    // Cancelled: text unchanged, the after-dialog event still told.
    answers.ExpectFile(std::nullopt);
    edit.ButtonClick();
    EXPECT_EQ(edit.FileName(), chosen);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0].second);
    EXPECT_FALSE(after[1].second);

    // The before-dialog event may cancel the dialog.
    edit.OnBeforeDialog = [](QObject*, QString&, bool& action) { action = false; };
    edit.ButtonClick();
    EXPECT_EQ(answers.FilesShown().size(), 2u);
}

TEST(DirectoryEdit, ButtonRunsTheFolderDialogStartingAtTheRootWhenTheFolderIsMissing)
{
    QTemporaryDir dir;
    ScriptedDialogs answers;
    TDirectoryEdit edit;
    // This kind asks for a folder dialog. A folder that does not exist makes the dialog start at
    // "/".
    edit.SetDialogKind(dkWin32);
    edit.SetDialogText(QStringLiteral("Diretório Destino"));
    edit.setText(QStringLiteral("/nao/existe"));

    answers.ExpectFile(dir.path());
    edit.ButtonClick();
    ASSERT_EQ(answers.FilesShown().size(), 1u);
    EXPECT_EQ(answers.FilesShown()[0].kind, FileDialogRequest::Kind::Directory);
    EXPECT_EQ(answers.FilesShown()[0].initialDir, QStringLiteral("/"));
    EXPECT_EQ(edit.text(), dir.path());
    EXPECT_EQ(edit.InitialDir(), dir.path());

    // An empty text starts at InitialDir; several folders are joined with ";".
    edit.setText(QString());
    // With an empty text the dialog starts at InitialDir. With MultipleDirs set, each pick is
    // appended after ";".
    edit.SetMultipleDirs(true);
    answers.ExpectFile(QStringLiteral("/tmp"));
    edit.ButtonClick();
    EXPECT_EQ(answers.FilesShown()[1].initialDir, dir.path());
    EXPECT_EQ(edit.text(), QStringLiteral("/tmp"));
    answers.ExpectFile(dir.path());
    edit.ButtonClick();
    EXPECT_EQ(edit.text(), QStringLiteral("/tmp;") + dir.path());

    // Cancel leaves the text alone.
    answers.ExpectFile(std::nullopt);
    edit.ButtonClick();
    EXPECT_EQ(edit.text(), QStringLiteral("/tmp;") + dir.path());
}

TEST(DirectoryEdit, DroppedNamesGiveFoldersAndFileNamesGiveTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a.txt");
    QFile(file).open(QIODevice::WriteOnly);

    TDirectoryEdit dirs;
    int drops = 0;
    dirs.OnDropFiles = [&](QObject*) { ++drops; };
    // With a single folder, only the first dropped name counts, and a file gives its own folder.
    // Each drop call raises OnDropFiles once, so two drops give 2.
    dirs.DropFiles({file, QStringLiteral("/tmp")});
    EXPECT_EQ(dirs.text(), dir.path());
    dirs.SetMultipleDirs(true);
    dirs.DropFiles({QStringLiteral("/tmp"), QStringLiteral("/usr")});
    // With MultipleDirs set, the dropped folders are appended after the existing text, separated
    // by ";".
    EXPECT_EQ(dirs.text(), dir.path() + QStringLiteral(";/tmp;/usr"));
    EXPECT_EQ(drops, 2);
    dirs.setText(QStringLiteral(";/tmp;;/usr;"));
    // Empty items are dropped: ";/tmp;;/usr;" gives "/tmp;/usr".
    EXPECT_EQ(dirs.LongPathText(), QStringLiteral("/tmp;/usr"));

    TFilenameEdit files;
    // A file edit takes only the first dropped name, both as FileName and as DialogFiles.
    files.DropFiles({QStringLiteral("/tmp/x y.txt"), QStringLiteral("/tmp/z.txt")});
    EXPECT_EQ(files.FileName(), QStringLiteral("/tmp/x y.txt"));
    EXPECT_EQ(files.DialogFiles(), QStringList{QStringLiteral("/tmp/x y.txt")});
}

TEST(ComboEditGlyph, EllipsisDotsAreCentredAndDefaultGlyphWidensTheButton)
{
    TDateEdit date;
    // The date edit's default glyph has two images and a button at least 21 pixels wide.
    EXPECT_EQ(date.NumGlyphs(), 2);
    EXPECT_GE(date.ButtonWidth(), 21);

    TDirectoryEdit edit;
    edit.SetGlyphKind(gkEllipsis);
    edit.SetButtonWidth(21);
    const QImage img = edit.Button()->Glyph().toImage();
    // The ellipsis glyph is 15 by 4 pixels. Rows 1 and 2 hold three dots two pixels wide, with
    // three-pixel gaps, one pixel before and two after: 1+2+3+2+3+2+2=15. Row 0 is transparent.
    ASSERT_EQ(img.size(), QSize(15, 4));
    QString row;
    for (int x = 0; x < img.width(); ++x)
        row += qAlpha(img.pixel(x, 1)) ? u'#' : u'.';
    EXPECT_EQ(row, QStringLiteral(".##...##...##.."));
    for (int x = 0; x < img.width(); ++x) {
        EXPECT_EQ(qAlpha(img.pixel(x, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(x, 2)) != 0, row.at(x) == u'#');
    }
}

TEST(ComboEditLayout, ButtonSitsAtTheRightEdgeAndTooLowAnEditGrowsBack)
{
    TDirectoryEdit edit;
    edit.setGeometry(0, 0, 200, 21);
    edit.show();
    // The style's frame width counts only when the edit draws a frame.
    const int frame = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    // The button container ends just inside the frame, at width-1-frame.
    EXPECT_EQ(edit.ButtonContainer()->geometry().right(), edit.width() - 1 - frame);
    EXPECT_EQ(edit.Button()->width(), edit.ButtonWidth());
    // A height below MinimumHeight is raised back to it.
    edit.resize(200, 5);
    EXPECT_EQ(edit.height(), edit.MinimumHeight());
    EXPECT_GT(edit.height(), 5);
}

TEST_F(DateEditFixture, PartlyTypedDatesReadAsTheNullDate)
{
    struct Case {
        const char* typed;
        const char* text;
        TDateTime date;
    };
    // Any date that is not fully typed reads as 0. The mask shows the untyped places as blanks.
    const Case cases[] = {
        {"2512202", "25/12/202 ", 0},
        {"25122", "25/12/2   ", 0},
        {"2512", "25/12/    ", 0},
        {"25", "25/  /    ", 0},
        {"25122004", "25/12/2004", D(2004, 12, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->SetDate(0);
        // Keys are sent to the focus widget, so the test first asserts that this is the edit.
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(edit->Date(), c.date);
    }
    // Leaving a partly typed date with the check on is an error, not a guess.
    edit->SetCheckOnExit(true);
    edit->SetDate(0);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("2512202"));
    EXPECT_THROW(edit->CheckValidDate(), EConvertError);
    // The failed check does not complete the year. The partly typed text stays.
    EXPECT_EQ(edit->text(), QStringLiteral("25/12/202 "));
}

TEST_F(DateEditFixture, DateDialogIsCentredOnTheScreen)
{
    // The window is moved to the corner, so a centred dialog cannot come from centring on the
    // window.
    window.move(0, 0);
    edit->SetCalendarStyle(csDialog);
    QPoint centre, screenCentre;
    // This runs inside the dialog's modal loop. It measures the frame centre against the available
    // screen area, then Escape closes the dialog.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        centre = dlg->frameGeometry().center();
        screenCentre = dlg->screen()->availableGeometry().center();
        QTest::keyClick(dlg->Calendar, Qt::Key_Escape);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    // Up to two pixels of difference is allowed for rounding.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

TEST(FilenameEdit, FileNameIsTheFirstItemOfTheTextWithoutQuotes)
{
    QWidget window;
    auto* edit = new TFilenameEdit(&window);
    edit->setGeometry(10, 10, 200, 21);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    struct Case {
        const char* typed;
        const char* fileName;
    };
    // FileName is the first item of the text. A quoted part may hold blanks, leading blanks are
    // skipped, an unquoted blank ends the item, and quoted pieces join, so "/tmp/nao" and " " and
    // "existe.txt" give "/tmp/nao existe.txt". Blanks alone give an empty name.
    const Case cases[] = {
        {"\"/tmp/nao existe/a b.txt\" extra", "/tmp/nao existe/a b.txt"},
        {"  /tmp/nao-existe.txt outro", "/tmp/nao-existe.txt"},
        {"/tmp/nao\" \"existe.txt", "/tmp/nao existe.txt"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->clear();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->FileName(), QString::fromUtf8(c.fileName));
    }
}

TEST(FilenameEdit, DialogGetsTheEditsOptionsFilterIndexHistoryAndKind)
{
    ScriptedDialogs answers;
    QWidget window;
    auto* edit = new TFilenameEdit(&window);
    edit->setGeometry(10, 10, 200, 21);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    // Before any change the options hold only fdoHideReadOnly.
    EXPECT_EQ(edit->DialogOptions(), fdoHideReadOnly);

    edit->SetFilter(QStringLiteral("Textos|*.txt|Todos|*.*"));
    edit->SetFilterIndex(2);
    edit->SetDialogOptions(fdoOverwritePrompt | fdoPathMustExist);
    edit->SetHistoryList({QStringLiteral("/tmp"), QStringLiteral("/var")});
    edit->SetFileEditStyle(fsComboBox);
    edit->SetDialogKind(dkSave);
    answers.ExpectFile(QStringLiteral("/tmp/saida.txt"));
    // Alt+Down runs the same dialog as the button. The request carries the filter index, options,
    // history, combo-box style and save kind.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(answers.FilesShown().size(), 1u);
    const FileDialogRequest& r = answers.FilesShown()[0];
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.options, fdoOverwritePrompt | fdoPathMustExist);
    EXPECT_EQ(r.history, (QStringList{QStringLiteral("/tmp"), QStringLiteral("/var")}));
    EXPECT_TRUE(r.comboBox);
    EXPECT_FALSE(r.picture);
    EXPECT_EQ(edit->FileName(), QStringLiteral("/tmp/saida.txt"));

    // The picture kinds ask for a picture dialog; left with the default filter,
    // it offers the registered picture formats first.
    RegisterGIFImage();
    struct Case {
        TFileDialogKind kind;
        FileDialogRequest::Kind dialog;
    };
    for (const Case c : {Case{dkOpenPicture, FileDialogRequest::Kind::Open}, Case{dkSavePicture, FileDialogRequest::Kind::Save}}) {
        TFilenameEdit pictures(&window);
        pictures.SetDialogKind(c.kind);
        pictures.setGeometry(10, 40, 200, 21);
        pictures.show();
        pictures.setFocus();
        // Each picture dialog is cancelled. Only the recorded request is checked.
        answers.ExpectFile(std::nullopt);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        const FileDialogRequest& p = answers.FilesShown().back();
        EXPECT_TRUE(p.picture);
        EXPECT_EQ(p.kind, c.dialog);
        EXPECT_TRUE(p.filter.startsWith(QStringLiteral("CompuServe GIF Image (*.gif)|*.gif|"))) << p.filter.toStdString();
        EXPECT_TRUE(p.filter.endsWith(QStringLiteral("All files (*.*)|*.*")));
    }
    UnregisterGIFImage();
}
