#include "platform/sys/LockFile.h"
#include "tests/support/OutroUsuario.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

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

TEST(LockFile, ALockThatNamesNoHolderIsTakenOverAsTheLockOfAnEndedProcess)
{
    const struct {
        const char* nome;
        QByteArray conteudo;
        bool legivel;
    } casos[] = {
        {"empty (cut off between creating and writing it)", QByteArray(), true},
        {"garbled", QByteArray("\x01\x02lixo\n\n", 8), true},
        {"unreadable", QByteArray("4321\nkvd\nESTACAO-7\n"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
        {
            QFile f(nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        if (!c.legivel) {
            ASSERT_EQ(chmod(QFile::encodeName(nome).constData(), 0), 0);
        }
        {
            std::optional<OutroUsuario> outro;
            if (!c.legivel)
                outro.emplace();
            TLockFile bloqueio(nome);
            EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Locked);
            EXPECT_TRUE(bloqueio.IsLocked());
            QFile f(nome);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readLine().trimmed(), QByteArray::number(qint64(getpid())));
            f.close();
            // Ours now: another program is told who holds it.
            TLockFile segundo(nome);
            EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::HeldHere);
            EXPECT_EQ(segundo.Holder().pid, qint64(getpid()));
        }
        EXPECT_FALSE(QFile::exists(nome));
    }
    // A folder of that name names no holder either, and cannot be removed.
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
    ASSERT_TRUE(QDir().mkdir(nome));
    TLockFile bloqueio(nome);
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Unremovable);
    EXPECT_FALSE(bloqueio.IsLocked());
    EXPECT_TRUE(QFileInfo(nome).isDir());
}

TEST(LockFile, AFolderThatCannotHoldTheLockIsAFailureNotAHolder)
{
    QTemporaryDir dir;
    TLockFile bloqueio(dir.filePath(QStringLiteral("nao-existe/KVD.MDB.lock")));
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Failed);
    EXPECT_FALSE(bloqueio.IsLocked());
}

}  // namespace
