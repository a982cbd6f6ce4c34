#include "platform/sys/LockFile.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/BloqueioVisto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

// Another program holding a lock file as the program does: created whole
// under its own umask, the system's locks taken on it, its name written.
// Closed, it removes its lock; killed, it leaves it behind.
class ProgramaComBloqueio {
public:
    ProgramaComBloqueio(const QString& arquivo, mode_t mascara)
    {
        const QByteArray caminho = QFile::encodeName(arquivo);
        const QByteArray computador = TLockFile::HostName().toUtf8();
        int pronto[2];
        if (::pipe(pronto) != 0 || ::pipe(fim_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // Only system calls between fork and exit.
            ::close(pronto[0]);
            ::close(fim_[1]);
            ::umask(mascara);
            const int fd = ::open(caminho.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fcntl(fd, F_SETLK, &fl) != 0)
                _exit(1);
            char numero[24];
            int n = sizeof numero;
            for (pid_t p = getpid(); p > 0; p /= 10)
                numero[--n] = char('0' + p % 10);
            if (::write(fd, numero + n, sizeof numero - n) < 0 || ::write(fd, "\nkvd\n", 5) < 0 ||
                ::write(fd, computador.constData(), computador.size()) < 0 || ::write(fd, "\n", 1) < 0 ||
                ::write(pronto[1], "1", 1) != 1)
                _exit(1);
            char c = 0;
            if (::read(fim_[0], &c, 1) == 1 && c == 'f')
                ::unlink(caminho.constData());
            _exit(0);
        }
        ::close(pronto[1]);
        ::close(fim_[0]);
        char c = 0;
        ok_ = pid_ > 0 && ::read(pronto[0], &c, 1) == 1;
        ::close(pronto[0]);
    }
    ~ProgramaComBloqueio() { Mata(); }
    ProgramaComBloqueio(const ProgramaComBloqueio&) = delete;
    ProgramaComBloqueio& operator=(const ProgramaComBloqueio&) = delete;

    bool Rodando() const { return ok_; }
    pid_t Pid() const { return pid_; }
    void Fecha() { Termina('f'); }
    void Mata()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
        Termina(0);
    }

private:
    void Termina(char comando)
    {
        if (pid_ <= 0)
            return;
        if (comando) {
            EXPECT_EQ(::write(fim_[1], &comando, 1), 1);
        }
        ::close(fim_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        ok_ = false;
    }

    pid_t pid_ = 0;
    int fim_[2] = {-1, -1};
    bool ok_ = false;
};

QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// A folder every account may write in, as a shared network folder is.
bool Compartilhada(const QTemporaryDir& dir)
{
    return chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0;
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

// A lock this account cannot read is another account's program, kept while
// the system shows it held; once that program ends (closed, or killed and its
// lock left behind), the lock is taken over.
TEST(LockFile, ALockAnotherAccountKeepsUnreadableIsKeptWhileItsProgramRunsAndTakenAfter)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run a program under another account here";
    for (const bool morto : {false, true}) {
        SCOPED_TRACE(morto ? "killed" : "closed");
        QTemporaryDir dir;
        ASSERT_TRUE(Compartilhada(dir));
        const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
        ProgramaComBloqueio outro(nome, 077);
        ASSERT_TRUE(outro.Rodando());
        const QByteArray antes = Conteudo(nome);
        {
            OutroUsuario eu;
            ASSERT_FALSE(QFile(nome).open(QIODevice::ReadOnly));
            TLockFile bloqueio(nome);
            EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::HeldUnnamed);
            EXPECT_FALSE(bloqueio.IsLocked());
            EXPECT_EQ(bloqueio.Holder().user, QStringLiteral("root"));
            EXPECT_EQ(bloqueio.Holder().pid, qint64(outro.Pid()));
            EXPECT_EQ(bloqueio.Holder().host, TLockFile::HostName());
            EXPECT_TRUE(bloqueio.Holder().since.isValid());
        }
        EXPECT_EQ(Conteudo(nome), antes);
        if (morto)
            outro.Mata();
        else
            outro.Fecha();
        EXPECT_EQ(QFile::exists(nome), morto);
        OutroUsuario eu;
        TLockFile bloqueio(nome);
        EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Locked);
        EXPECT_EQ(Conteudo(nome).split('\n').value(0), QByteArray::number(qint64(getpid())));
    }
}

// A lock this account cannot read, where the system cannot show that no
// program holds it (here: a folder this account may not write, so no lock of
// its own can show that the system's table sees this folder's locks): it is
// another account's, neither removed nor taken for a free one.
TEST(LockFile, AnUnreadableLockWhoseHolderTheSystemCannotShowGoneIsAnotherAccounts)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account here";
    QTemporaryDir dir;
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
    EscreveBloqueio(nome, ProcessoEncerrado(), QStringLiteral("kvd"), TLockFile::HostName());
    ASSERT_EQ(chmod(QFile::encodeName(nome).constData(), 0600), 0);
    const QByteArray antes = Conteudo(nome);
    {
        OutroUsuario eu;
        TLockFile bloqueio(nome);
        EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Unverifiable);
        EXPECT_EQ(bloqueio.Holder().user, QStringLiteral("root"));
        EXPECT_EQ(bloqueio.Holder().pid, 0);
        EXPECT_TRUE(bloqueio.Holder().since.isValid());
    }
    EXPECT_EQ(Conteudo(nome), antes);
}

// A lock that names its holder but that this account may not write: kept
// while its process runs, taken once the system shows it gone.
TEST(LockFile, ANamedLockOfAnotherAccountIsKeptWhileItsProcessRunsAndTakenAfter)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run a program under another account here";
    QTemporaryDir dir;
    ASSERT_TRUE(Compartilhada(dir));
    const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
    ProgramaComBloqueio outro(nome, 022);
    ASSERT_TRUE(outro.Rodando());
    const QByteArray antes = Conteudo(nome);
    {
        OutroUsuario eu;
        TLockFile bloqueio(nome);
        EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::HeldHere);
        EXPECT_EQ(bloqueio.Holder().pid, qint64(outro.Pid()));
        EXPECT_EQ(bloqueio.Holder().user, QStringLiteral("root"));
    }
    EXPECT_EQ(Conteudo(nome), antes);
    outro.Mata();
    OutroUsuario eu;
    TLockFile bloqueio(nome);
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Locked);
}

// A lock whose text was removed by hand while its program runs is still
// that program's: the system's lock says so, and it is left in place.
TEST(LockFile, ALockEmptiedWhileItsProgramRunsIsHeldNotRemoved)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
    for (const bool outroProcesso : {false, true}) {
        SCOPED_TRACE(outroProcesso ? "another process" : "this process");
        std::optional<ProgramaComBloqueio> outro;
        std::optional<TLockFile> primeiro;
        if (outroProcesso) {
            outro.emplace(nome, 022);
            ASSERT_TRUE(outro->Rodando());
        } else {
            primeiro.emplace(nome);
            ASSERT_EQ(primeiro->TryLock(), TLockFile::TResult::Locked);
        }
        ASSERT_TRUE(QFile(nome).resize(0));
        TLockFile segundo(nome);
        EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::HeldUnnamed);
        EXPECT_EQ(segundo.Holder().pid, outroProcesso ? qint64(outro->Pid()) : qint64(getpid()));
        EXPECT_EQ(segundo.Holder().host, TLockFile::HostName());
        EXPECT_TRUE(segundo.Holder().user.isEmpty());
        EXPECT_TRUE(QFile::exists(nome));
        EXPECT_EQ(QFileInfo(nome).size(), 0);
        outro.reset();
        primeiro.reset();
        EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::Locked);
        segundo.Unlock();
    }
}

// A link named as the lock that leads nowhere holds nothing: the link goes
// and the lock is taken; the file it would lead to is not created.
TEST(LockFile, ALinkToNothingNamedAsTheLockIsTakenOver)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("KVD.MDB.lock"));
    const QString alvo = dir.filePath(QStringLiteral("nao-existe"));
    ASSERT_TRUE(QFile::link(alvo, nome));
    TLockFile bloqueio(nome);
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Locked);
    EXPECT_FALSE(QFileInfo(nome).isSymLink());
    EXPECT_FALSE(QFile::exists(alvo));
    bloqueio.Unlock();
    EXPECT_FALSE(QFileInfo::exists(nome));
}

// Every way to one database file meets one lock, beside the file itself.
TEST(LockFile, TheLockIsNamedAfterTheFileItselfThroughLinks)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(real).mkdir(QStringLiteral("rede")));
    const QString banco = real + QStringLiteral("/rede/KVD.MDB");
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/rede"), real + QStringLiteral("/atalho")));
    const QString semBanco = TLockFile::For(real + QStringLiteral("/atalho/KVD.MDB"));
    EXPECT_EQ(semBanco, banco + QStringLiteral(".lock"));
    {
        QFile f(banco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(banco, real + QStringLiteral("/KVD.MDB")));
    for (const QString& caminho : {banco, real + QStringLiteral("/atalho/KVD.MDB"), real + QStringLiteral("/KVD.MDB"),
                                   real + QStringLiteral("/atalho//../rede/KVD.MDB")})
        EXPECT_EQ(TLockFile::For(caminho), banco + QStringLiteral(".lock")) << caminho.toStdString();

    TLockFile primeiro(TLockFile::For(real + QStringLiteral("/KVD.MDB")));
    ASSERT_EQ(primeiro.TryLock(), TLockFile::TResult::Locked);
    TLockFile segundo(TLockFile::For(real + QStringLiteral("/atalho/KVD.MDB")));
    EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::HeldHere);
}

TEST(LockFile, AFolderThatCannotHoldTheLockIsAFailureNotAHolder)
{
    QTemporaryDir dir;
    TLockFile bloqueio(dir.filePath(QStringLiteral("nao-existe/KVD.MDB.lock")));
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Failed);
    EXPECT_FALSE(bloqueio.IsLocked());
}

// A file to guard, in a folder of its own.
QString Arquivo(const QTemporaryDir& dir)
{
    const QString arquivo = dir.filePath(QStringLiteral("KVD.MDB"));
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("dados");
    return arquivo;
}

// The holder's lock on the file itself is met by every name of the file and
// whatever became of the lock file: a hard link in another folder (whose
// lock file is another), the lock file removed, or replaced by one naming a
// process that has ended. What the lock file credibly names is told.
TEST(LockFile, TheLockOnTheFileItselfKeepsOthersOutWhateverNameOrLockFileTheyMeet)
{
    enum class Caso { LinkFisico, ReservaApagada, ReservaDeProcessoEncerrado, ReservaIntacta };
    for (const Caso caso : {Caso::LinkFisico, Caso::ReservaApagada, Caso::ReservaDeProcessoEncerrado,
                            Caso::ReservaIntacta}) {
        SCOPED_TRACE(int(caso));
        QTemporaryDir dir, outra;
        const QString arquivo = Arquivo(dir);
        QString nome = arquivo;
        if (caso == Caso::LinkFisico) {
            nome = outra.filePath(QStringLiteral("KVD.MDB"));
            ASSERT_EQ(::link(QFile::encodeName(arquivo).constData(), QFile::encodeName(nome).constData()), 0);
        }
        auto primeiro = std::make_unique<TLockFile>(TLockFile::For(arquivo), arquivo);
        ASSERT_EQ(primeiro->TryLock(), TLockFile::TResult::Locked);
        EXPECT_TRUE(primeiro->HoldsGuarded());
        EXPECT_TRUE(primeiro->Guards(nome));
        if (caso == Caso::ReservaApagada || caso == Caso::ReservaDeProcessoEncerrado) {
            ASSERT_TRUE(QFile::remove(primeiro->FileName()));
        }
        if (caso == Caso::ReservaDeProcessoEncerrado)
            EscreveBloqueio(primeiro->FileName(), ProcessoEncerrado(), QStringLiteral("kvd"), TLockFile::HostName());
        const QByteArray reserva = Conteudo(primeiro->FileName()), dados = Conteudo(arquivo);

        TLockFile segundo(TLockFile::For(nome), nome);
        EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::InUse);
        EXPECT_FALSE(segundo.IsLocked());
        EXPECT_FALSE(segundo.HoldsGuarded());
        if (caso == Caso::ReservaIntacta) {
            EXPECT_EQ(segundo.Holder().pid, qint64(getpid()));
            EXPECT_EQ(segundo.Holder().host, TLockFile::HostName());
        } else {
            EXPECT_EQ(segundo.Holder().pid, 0);
            EXPECT_TRUE(segundo.Holder().host.isEmpty());
            EXPECT_TRUE(segundo.Holder().user.isEmpty());
        }
        EXPECT_EQ(Conteudo(primeiro->FileName()), reserva);
        EXPECT_EQ(Conteudo(arquivo), dados);
        EXPECT_EQ(QFile::exists(TLockFile::For(nome)), caso == Caso::ReservaIntacta || caso == Caso::ReservaDeProcessoEncerrado);

        primeiro.reset();
        EXPECT_FALSE(kvd_teste::BloqueadoParaOutros(arquivo));
        EXPECT_EQ(segundo.TryLock(), TLockFile::TResult::Locked);
        EXPECT_EQ(Conteudo(segundo.FileName()).split('\n').value(0), QByteArray::number(qint64(getpid())));
    }
}

// While no one holds the file itself, a lock file of this computer is
// stale whatever process it names: one that ended, or a number that runs
// here (the first process of another PID namespace, or a number reused).
// Another computer's lock is still taken only on request, and one whose own
// system lock a program keeps is still held.
TEST(LockFile, WithTheFileFreeALockOfThisComputerIsTakenOverWhateverProcessItNames)
{
    for (const qint64 pid : {qint64(1), qint64(getpid()), ProcessoEncerrado()}) {
        SCOPED_TRACE(pid);
        QTemporaryDir dir;
        const QString arquivo = Arquivo(dir);
        EscreveBloqueio(TLockFile::For(arquivo), pid, QCoreApplication::applicationName(), TLockFile::HostName());
        TLockFile bloqueio(TLockFile::For(arquivo), arquivo);
        EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::Locked);
        EXPECT_EQ(Conteudo(bloqueio.FileName()).split('\n').value(0), QByteArray::number(qint64(getpid())));
    }

    QTemporaryDir dir;
    const QString arquivo = Arquivo(dir);
    const QString nome = TLockFile::For(arquivo);
    EscreveBloqueio(nome, 4321, QStringLiteral("kvd"), QStringLiteral("ESTACAO-7"));
    {
        TLockFile bloqueio(nome, arquivo);
        EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::HeldElsewhere);
        EXPECT_EQ(bloqueio.Holder().host, QStringLiteral("ESTACAO-7"));
        // The file itself stays this copy's while its user is asked.
        EXPECT_TRUE(bloqueio.HoldsGuarded());
        EXPECT_TRUE(kvd_teste::BloqueadoParaOutros(arquivo));
        EXPECT_EQ(bloqueio.TakeOver(), TLockFile::TResult::Locked);
    }
    EXPECT_FALSE(QFile::exists(nome));
    EXPECT_FALSE(kvd_teste::BloqueadoParaOutros(arquivo));

    ProgramaComBloqueio antigo(nome, 022);
    ASSERT_TRUE(antigo.Rodando());
    TLockFile bloqueio(nome, arquivo);
    EXPECT_EQ(bloqueio.TryLock(), TLockFile::TResult::HeldHere);
    EXPECT_EQ(bloqueio.Holder().pid, qint64(antigo.Pid()));
    EXPECT_FALSE(bloqueio.HoldsGuarded());
    EXPECT_FALSE(kvd_teste::BloqueadoParaOutros(arquivo));
}

}  // namespace
