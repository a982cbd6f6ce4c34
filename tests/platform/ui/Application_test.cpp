/*
 * Tests how exceptions are stopped at the edge of event handling. One leaving a Qt event handler
 * or timer callback becomes an error box captioned with the application title. An Abort is
 * swallowed without a box, and later events still run. ScriptedDialogs answers each box and
 * records the request, and ExceptionDisplayText's full-stop rule is checked on its own.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "tests/support/DialogResponder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// An object whose event handler runs the given code.
class Thrower : public QObject {
public:
    explicit Thrower(std::function<void()> f) : f_(std::move(f)) {}
    bool event(QEvent* e) override
    {
        // Only QEvent::User runs the code; every other event goes to the base handler, so the
        // object otherwise behaves as a plain QObject.
        if (e->type() == QEvent::User) {
            f_();
            return true;
        }
        return QObject::event(e);
    }

private:
    std::function<void()> f_;
};

class ExceptionBoundary : public ::testing::Test {
protected:
    // A distinct title in each test lets the caption check show that the box takes its caption
    // from SetApplicationTitle.
    void SetUp() override { SetApplicationTitle(QStringLiteral("Quorbel")); }
    void TearDown() override { SetApplicationTitle(QStringLiteral("KVD")); }
    ScriptedDialogs dialogs;
};

TEST_F(ExceptionBoundary, AnExceptionInAnEventHandlerBecomesAnErrorBox)
{
    // One OK answer for each of the two boxes that the throws below must raise.
    dialogs.ExpectAny(IDOK).ExpectAny(IDOK);
    Thrower ours([] { throw EDatabaseError(QStringLiteral("Tabela bloqueada"), 5); });
    QEvent e(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&ours, &e));

    Thrower foreign([] { throw std::runtime_error("bad alloc"); });
    QEvent e2(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&foreign, &e2));

    ASSERT_EQ(dialogs.Shown().size(), 2u);
    const DialogRequest& box = dialogs.Shown()[0];
    // The display text gains a full stop because the message ends in a letter.
    EXPECT_EQ(box.text, QStringLiteral("Tabela bloqueada."));
    EXPECT_EQ(box.caption, QStringLiteral("Quorbel"));
    EXPECT_EQ(box.icon, DialogIcon::Error);
    EXPECT_EQ(box.Results(), std::vector<int>{IDOK});
    EXPECT_EQ(dialogs.Shown()[1].text, QStringLiteral("bad alloc."));
}

TEST_F(ExceptionBoundary, AbortIsSilentAndTheEventLoopGoesOn)
{
    int after = 0;
    // The three zero-delay timers fire in order: the Abort shows nothing, the Exception shows one
    // box, and the third still runs.
    QTimer::singleShot(0, [] { Abort(); });
    QTimer::singleShot(0, [] { throw Exception(QStringLiteral("Arquivo de protocolo não encontrado!")); });
    QTimer::singleShot(0, [&after] { ++after; });
    dialogs.Expect(QStringLiteral("protocolo"), IDOK);
    for (int i = 0; i < 5 && after == 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(after, 1);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, QStringLiteral("Arquivo de protocolo não encontrado!"));
}

TEST_F(ExceptionBoundary, GuardedCatchesAtAnyBoundary)
{
    dialogs.Expect(QStringLiteral("Erro inesperado"), IDOK);
    bool ran = false;
    Guarded([&] { ran = true; });
    Guarded([] { Abort(); });
    // A thrown int is no Exception, yet it still gives one box, the generic one expected above;
    // the Abort adds none.
    Guarded([] { throw 42; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST(ExceptionText, FullStopAddedOnlyAfterALetterOrDigit)
{
    // Only a last letter or digit earns a full stop; other endings and an empty text are kept as
    // they are.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Senha não informada"), QStringLiteral("Senha não informada.")},
        {QStringLiteral("Valor 100"), QStringLiteral("Valor 100.")},
        {QStringLiteral("Pronto."), QStringLiteral("Pronto.")},
        {QStringLiteral("Danificada!"), QStringLiteral("Danificada!")},
        {QStringLiteral("Linha\r"), QStringLiteral("Linha\r")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExceptionDisplayText(Exception(in)), out) << in.toStdString();
    EXPECT_EQ(ExceptionDisplayText(EAbort()), QString());
}

} // namespace
