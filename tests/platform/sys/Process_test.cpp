/*
 * Tests TProcessRunner on /bin/sh. Start runs a program in a given working folder,
 * WaitWhilePumping returns its exit code while calling an optional callback, and a failed start
 * reports an errno value and a text. A program killed by a signal gives -1.
 */
#include "platform/sys/Process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QString kSh = QStringLiteral("/bin/sh");

TEST(ProcessRunner, ExitCodeAndWorkingFolder)
{
    QTemporaryDir tmp;
    TProcessRunner p;
    ASSERT_TRUE(p.Start(kSh, {QStringLiteral("-c"), QStringLiteral("pwd > onde.txt; exit 9")}, tmp.path()));
    EXPECT_EQ(WaitWhilePumping(p, 500, 200, nullptr), 9);
    QFile f(tmp.filePath(QStringLiteral("onde.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()).trimmed(), QDir(tmp.path()).canonicalPath());
}

TEST(ProcessRunner, PumpsWhileTheProgramRuns)
{
    TProcessRunner p;
    ASSERT_TRUE(p.Start(kSh, {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 4")}, QString()));
    int pumps = 0;
    // The program sleeps 0.3 s, so the callback is expected at least three times before exit code
    // 4 comes back.
    EXPECT_EQ(WaitWhilePumping(p, 20, 20, [&] { ++pumps; }), 4);
    EXPECT_GE(pumps, 3);
    EXPECT_FALSE(p.Running());
}

TEST(ProcessRunner, FailuresToStartAndCrashes)
{
    QTemporaryDir tmp;
    TProcessRunner p;
    EXPECT_FALSE(p.Start(tmp.filePath(QStringLiteral("JQT")), {}, tmp.path()));
    EXPECT_EQ(p.ErrorCode(), ENOENT);
    EXPECT_FALSE(p.ErrorText().isEmpty());

    QFile notExec(tmp.filePath(QStringLiteral("texto")));
    ASSERT_TRUE(notExec.open(QIODevice::WriteOnly));
    notExec.close();
    EXPECT_FALSE(p.Start(notExec.fileName(), {}, tmp.path()));
    EXPECT_EQ(p.ErrorCode(), EACCES);

    // The shell kills itself with SIGKILL and leaves no exit code, so the wait returns -1.
    ASSERT_TRUE(p.Start(kSh, {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, QString()));
    EXPECT_EQ(WaitWhilePumping(p, 5000, 100, nullptr), -1);
}

} // namespace
