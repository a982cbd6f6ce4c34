#include "platform/sys/LockFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A lock file as another program wrote it: process, program, computer.
void EscreveBloqueio(const QString& arquivo, qint64 pid, const QString& programa, const QString& computador)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(pid) + '\n' + programa.toUtf8() + '\n' + computador.toUtf8() + '\n');
}

// The number of a process that has ended.
qint64 ProcessoEncerrado()
{
    const pid_t filho = fork();
    if (filho == 0)
        _exit(0);
    int status = 0;
    waitpid(filho, &status, 0);
    return filho;
}

TEST(LockFile, OneHolderAtATimeNamedToTheOthersAndReleasedWithIt)
{
    QTemporaryDir dir;
    const QString nome = TLockFile::For(dir.filePath(QStringLiteral("KVD.MDB")));
    EXPECT_EQ(nome, dir.filePath(QStringLiteral("KVD.MDB.lock")));
    auto primeiro = std::make_unique<TLockFile>(nome);
    ASSERT_EQ(primeiro->TryLock(), TLockFile::TResult::Locked);

    TLockFile segundo(nome);
    EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::HeldHere);
    EXPECT_EQ(segundo.Holder().pid, qint64(getpid()));
    EXPECT_EQ(segundo.Holder().host, TLockFile::HostName());
    EXPECT_TRUE(segundo.Holder().since.isValid());
    EXPECT_FALSE(segundo.IsLocked());

    primeiro.reset();
    EXPECT_FALSE(QFile::exists(nome));
    EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::Locked);
}

TEST(LockFile, ALockOfAnEndedProcessOfThisComputerIsTakenOver)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
    EscreveBloqueio(nome, ProcessoEncerrado(), QCoreApplication::applicationName(), TLockFile::HostName());
    TLockFile bloqueio(nome);
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Locked);
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readLine().trimmed(), QByteArray::number(qint64(getpid())));
}

TEST(LockFile, ALockOfAnotherComputerIsTakenOnlyOnRequest)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
    // Its process number may well run here: another computer's processes
    // cannot be seen from this one.
    EscreveBloqueio(nome, ProcessoEncerrado(), QStringLiteral("kvd"), QStringLiteral("ESTACAO-7"));
    TLockFile bloqueio(nome);
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::HeldElsewhere);
    EXPECT_EQ(bloqueio.Holder().host, QStringLiteral("ESTACAO-7"));
    EXPECT_EQ(bloqueio.Holder().program, QStringLiteral("kvd"));
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::HeldElsewhere);
    EXPECT_EQ(bloqueio.TakeOver(), TLockFile::TResult::Locked);
    bloqueio.Unlock();
    EXPECT_FALSE(QFile::exists(nome));
}

TEST(LockFile, AFolderThatCannotHoldTheLockIsAFailureNotAHolder)
{
    QTemporaryDir dir;
    TLockFile bloqueio(dir.filePath(QStringLiteral("nao-existe/KVD.MDB.lock")));
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Failed);
    EXPECT_FALSE(bloqueio.IsLocked());
}

}  // namespace
