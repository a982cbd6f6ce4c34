// The real program started as a process, unattended: its boxes answered with their
// default buttons (and written to the standard error).
#include "platform/sys/IniFile.h"
#include "platform/sys/LockFile.h"
#include "platform/ui/DefaultAnswers.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// An account a copy of the program runs under, and the umask its files are
// created with.
struct Conta {
    uid_t uid;
    gid_t gid;
    mode_t mascara;
};

// Whether the account can reach the folder (every folder above it entered,
// the folder itself read and entered), tried as that account.
bool AlcancavelPor(const Conta& c, const QString& pasta)
{
    const QByteArray caminho = QFile::encodeName(pasta);
    const pid_t filho = ::fork();
    if (filho == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(c.gid) != 0 || ::setuid(c.uid) != 0)
            ::_exit(2);
        ::_exit(::access(caminho.constData(), R_OK | X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return filho > 0 && ::waitpid(filho, &status, 0) == filho && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A temporary folder the account can reach, where a copy of the program can
// run as it: the build tree may live where no other account may enter (a
// clone in a private folder). Empty when there is none.
QString PastaAlcancavelPor(const Conta& c)
{
    for (const QString& pasta : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
                                 QStringLiteral("/dev/shm")})
        if (QFileInfo(pasta).isDir() && AlcancavelPor(c, pasta))
            return pasta;
    return {};
}

// The program in a folder of its own (it looks for "KVD.INI" beside its
// resolved path), with its INI pointing at the base directory; under
// another account, the folder and its INI are that account's, in a place
// that account can reach. The program links our libraries statically: the
// executable alone, with the system's libraries and Qt's plugins, runs.
struct CopiaDoPrograma {
    std::optional<Conta> conta;
    QTemporaryDir exe;
    QString programa = exe.filePath(QStringLiteral("kvd"));

    static QString Modelo(const std::optional<Conta>& c)
    {
        if (!c)
            return QStringLiteral(KVD_TEST_BINARY_DIR "/kvd-XXXXXX");
        const QString pasta = PastaAlcancavelPor(*c);
        return pasta.isEmpty() ? QStringLiteral("/nenhuma-pasta-alcancavel/kvd-XXXXXX") : pasta + "/kvd-XXXXXX";
    }

    explicit CopiaDoPrograma(const QString& diretorioBase, std::optional<Conta> c = std::nullopt)
        : conta(c), exe(Modelo(c))
    {
        if (!exe.isValid())
            return;
        // A hard link where the file system allows it (the executable is large).
        EXPECT_TRUE(::link(KVD_EXECUTAVEL, QFile::encodeName(programa).constData()) == 0 ||
                    QFile::copy(QStringLiteral(KVD_EXECUTAVEL), programa));
        const QString ini = exe.filePath(QStringLiteral("KVD.INI"));
        TIniFile(ini).WriteString("Defaults", "DiretorioBase", diretorioBase);
        if (conta) {
            EXPECT_EQ(::chown(QFile::encodeName(exe.path()).constData(), conta->uid, conta->gid), 0);
            EXPECT_EQ(::chown(QFile::encodeName(ini).constData(), conta->uid, conta->gid), 0);
            EXPECT_EQ(::chmod(QFile::encodeName(exe.path()).constData(), 0755), 0);
        }
    }
    // Why this copy cannot run; empty when it can.
    QString Impedimento() const
    {
        if (!exe.isValid())
            return QStringLiteral("no temporary folder that the account %1 can reach").arg(conta ? conta->uid : 0);
        if (conta && !AlcancavelPor(*conta, programa))
            return QStringLiteral("the account %1 cannot run %2").arg(conta->uid).arg(programa);
        return {};
    }
    // Started unattended: every box answered with its default button and
    // written to the standard error. In a PID namespace of its own (where it
    // is the first process, and the processes outside it cannot be seen) when
    // asked; killing the starter kills it.
    void Inicia(QProcess& processo, bool outroNamespace = false) const
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QString::fromLatin1(kDefaultAnswersVariable), QStringLiteral("1"));
        QStringList argumentos;
        if (outroNamespace) {
            argumentos << QStringLiteral("-p") << QStringLiteral("-f") << QStringLiteral("--mount-proc")
                       << QStringLiteral("--kill-child");
            if (conta)
                argumentos << QStringLiteral("--setuid") << QString::number(conta->uid) << QStringLiteral("--setgid")
                           << QString::number(conta->gid);
            argumentos << programa;
        }
        if (conta) {
            ambiente.insert(QStringLiteral("HOME"), exe.path());
            ambiente.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            const Conta c = *conta;
            // The namespace is made by root: the account is taken inside it.
            processo.setChildProcessModifier([c, outroNamespace] {
                if (!outroNamespace && (::setgroups(0, nullptr) != 0 || ::setgid(c.gid) != 0 || ::setuid(c.uid) != 0))
                    ::_exit(126);
                ::umask(c.mascara);
            });
        }
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(exe.path());
        processo.start(outroNamespace ? QStringLiteral("unshare") : programa, argumentos);
        ASSERT_TRUE(processo.waitForStarted(10000));
    }
};

// Why this machine cannot start a program in a PID namespace of its own;
// empty when it can.
QString SemNamespace()
{
    QProcess p;
    p.start(QStringLiteral("unshare"), {QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--mount-proc"),
                                        QStringLiteral("true")});
    if (!p.waitForStarted(10000))
        return QStringLiteral("unshare cannot be started");
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("unshare cannot make a PID namespace here: ") +
               QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
}

// What the program wrote to its standard error (its boxes, answered) until
// the text came, or 20 s passed.
QString EsperaTexto(QProcess& processo, const QString& texto)
{
    QString saida;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            processo.waitForReadyRead(100);
            saida += QString::fromUtf8(processo.readAllStandardError());
            return saida.contains(texto);
        },
        20000));
    return saida;
}

struct stat Estado(const QString& arquivo)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(arquivo).constData(), &st), 0) << arquivo.toStdString();
    return st;
}

// Killed with what it started: a copy in a namespace of its own is the
// child of its starter (which cannot pass its own death on to a child that
// took another account).
void Encerra(QProcess& processo)
{
    if (processo.state() != QProcess::NotRunning) {
        const qint64 pid = processo.processId();
        QFile filhos(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (filhos.open(QIODevice::ReadOnly))
            for (const QByteArray& filho : filhos.readAll().split(' '))
                if (const qint64 n = filho.trimmed().toLongLong(); n > 0)
                    ::kill(pid_t(n), SIGKILL);
        processo.kill();
        processo.waitForFinished(5000);
    }
}

// The first line of a lock file: its holder's process number.
qint64 Dono(const QString& bloqueio)
{
    QFile f(bloqueio);
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
}

TEST(ProgramaReal, ASecondCopyIsRefusedTheDatabaseAndTheLockOfAKilledCopyIsTakenOver)
{
    TempDatabase db;
    const QString bloqueio = TLockFile::For(db.File());
    CopiaDoPrograma copia(db.Dir());

    QProcess a;
    copia.Inicia(a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == a.processId(); }, 20000));

    QProcess b;
    copia.Inicia(b);
    QString saida;
    const bool recusou = QTest::qWaitFor(
        [&] {
            b.waitForReadyRead(100);
            saida += QString::fromUtf8(b.readAllStandardError());
            return saida.contains(QStringLiteral("Não foi possível estabelecer conexão"));
        },
        20000);
    Encerra(b);
    EXPECT_TRUE(recusou) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("está em uso por outro KVD: computador \"%1\", processo %2, desde ")
                                   .arg(TLockFile::HostName())
                                   .arg(a.processId())))
        << saida.toStdString();
    EXPECT_LT(saida.indexOf(QStringLiteral("em uso")), saida.indexOf(QStringLiteral("Não foi possível")));
    EXPECT_EQ(Dono(bloqueio), a.processId());

    // Killed, the first copy leaves its lock behind; the next copy takes it
    // over without a word and connects.
    Encerra(a);
    ASSERT_TRUE(QFile::exists(bloqueio));
    QProcess c;
    copia.Inicia(c);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == c.processId(); }, 20000));
    Encerra(c);
    const QString avisos = QString::fromUtf8(c.readAllStandardError());
    EXPECT_FALSE(avisos.contains(QStringLiteral("em uso"))) << avisos.toStdString();
    EXPECT_FALSE(avisos.contains(QStringLiteral("Não foi possível"))) << avisos.toStdString();
}

TEST(ProgramaReal, ADatabaseOfAnotherVersionEndsTheProcessAfterItsMessage)
{
    TempDatabase db;
    db.Execute("UPDATE TA_SISTEMA SET DE_VERSAO_BANCO = '3.1.4'");
    // The program looks for "KVD.INI" beside itself (its resolved path): a copy
    // of it in a folder of the test's.
    QTemporaryDir exe(QStringLiteral(KVD_TEST_BINARY_DIR "/kvd-XXXXXX"));
    ASSERT_TRUE(exe.isValid());
    const QString programa = exe.filePath(QStringLiteral("kvd"));
    // A hard link where the file system allows it (the executable is large).
    ASSERT_TRUE(::link(KVD_EXECUTAVEL, QFile::encodeName(programa).constData()) == 0 ||
                QFile::copy(QStringLiteral(KVD_EXECUTAVEL), programa));
    TIniFile(exe.filePath(QStringLiteral("KVD.INI"))).WriteString("Defaults", "DiretorioBase", db.Dir());

    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QString::fromLatin1(kDefaultAnswersVariable), QStringLiteral("1"));
    processo.setProcessEnvironment(ambiente);
    processo.setWorkingDirectory(exe.path());
    QElapsedTimer relogio;
    relogio.start();
    processo.start(programa, {});
    ASSERT_TRUE(processo.waitForStarted(10000));
    const bool terminou = processo.waitForFinished(20000);
    if (!terminou) {
        processo.kill();
        processo.waitForFinished(5000);
    }
    ASSERT_TRUE(terminou) << "the program kept running after the version message";
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 1);
    const QString saida = QString::fromUtf8(processo.readAllStandardError());
    EXPECT_TRUE(saida.contains(QStringLiteral("[Erro de versão do Banco de Dados] Versão do banco de dados inválida : 3.1.4")))
        << saida.toStdString();
    // The closing steps ran: the operator key written at shutdown.
    EXPECT_TRUE(TIniFile(exe.filePath(QStringLiteral("KVD.INI"))).ValueExists("Defaults", "Operadora"));
    EXPECT_LT(relogio.elapsed(), 15000);
}

// Two accounts on one shared folder (every account may write it and the
// database), the second reaching it through a link: the second copy is
// refused while the first runs, although the first one's umask keeps its lock
// unreadable to others; once the first has ended (killed, its lock left
// behind) the second gets in. Nothing of the first account's is removed,
// emptied or rewritten on the way, and the database keeps its data.
TEST(ProgramaReal, UnderTwoAccountsTheSecondCopyIsRefusedWhileTheFirstRunsAndGetsInAfter)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start the program under other accounts here";
    TempDatabase db;
    db.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
               "VALUES ('000001', 'Operadora Um', '11222333000181')");
    ASSERT_EQ(::chmod(QFile::encodeName(db.Dir()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(db.File()).constData(), 0666), 0);
    QTemporaryDir atalhos;
    ASSERT_EQ(::chmod(QFile::encodeName(atalhos.path()).constData(), 0755), 0);
    const QString rede = atalhos.filePath(QStringLiteral("rede"));
    ASSERT_TRUE(QFile::link(db.Dir(), rede));
    const QString bloqueio = TLockFile::For(db.File());
    const struct stat banco = Estado(db.File());

    CopiaDoPrograma primeira(db.Dir(), Conta{65534, 65534, 077});  // nobody
    CopiaDoPrograma segunda(rede, Conta{54321, 54321, 022});     // an account with no name
    for (const CopiaDoPrograma* copia : {&primeira, &segunda}) {
        if (const QString porque = copia->Impedimento(); !porque.isEmpty()) {
            GTEST_SKIP() << porque.toStdString();
        }
    }
    if (!AlcancavelPor(Conta{54321, 54321, 022}, rede) || !AlcancavelPor(Conta{65534, 65534, 077}, db.Dir()))
        GTEST_SKIP() << "the temporary database lies where the other accounts cannot reach it";
    QProcess a;
    primeira.Inicia(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == a.processId(); }, 20000));
    const struct stat reserva = Estado(bloqueio);
    EXPECT_EQ(reserva.st_uid, 65534u);
    EXPECT_EQ(reserva.st_mode & 0777, 0600u);
    const QByteArray conteudoReserva = [&] {
        QFile f(bloqueio);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    QProcess b;
    segunda.Inicia(b);
    const QString saida = EsperaTexto(b, QStringLiteral("Não foi possível estabelecer conexão"));
    Encerra(b);
    EXPECT_TRUE(saida.contains(QStringLiteral("O banco de dados \"%1/KVD.MDB\" está em uso por outro KVD: usuário "
                                              "\"nobody\", computador \"%2\", processo %3, desde ")
                                   .arg(rede, TLockFile::HostName())
                                   .arg(a.processId())))
        << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("peça ao usuário \"nobody\" que feche o programa"))) << saida.toStdString();
    // The first copy's lock as it wrote it.
    const struct stat depois = Estado(bloqueio);
    EXPECT_EQ(depois.st_ino, reserva.st_ino);
    EXPECT_EQ(depois.st_uid, 65534u);
    EXPECT_EQ(Dono(bloqueio), a.processId());
    {
        QFile f(bloqueio);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), conteudoReserva);
    }

    Encerra(a);
    ASSERT_TRUE(QFile::exists(bloqueio));
    QProcess c;
    segunda.Inicia(c);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == c.processId(); }, 20000));
    EXPECT_EQ(Estado(bloqueio).st_uid, 54321u);
    Encerra(c);
    const QString avisos = QString::fromUtf8(c.readAllStandardError());
    EXPECT_FALSE(avisos.contains(QStringLiteral("em uso"))) << avisos.toStdString();
    EXPECT_FALSE(avisos.contains(QStringLiteral("Não foi possível"))) << avisos.toStdString();

    // The shared database: the same file (compacted in place), every
    // account's still, with its data.
    const struct stat bancoDepois = Estado(db.File());
    EXPECT_EQ(bancoDepois.st_ino, banco.st_ino);
    EXPECT_EQ(bancoDepois.st_uid, banco.st_uid);
    EXPECT_EQ(bancoDepois.st_mode & 0777, 0666u);
    EXPECT_EQ(db.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '000001'").toString(),
              QStringLiteral("Operadora Um"));
}

// The whole file as it is now.
QByteArray Bytes(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// A database the first copy has connected to and is done writing at its
// start (the system's version is written back once the version check
// passes); with an operator, so that no window asks for one.
struct BancoEmUso {
    TempDatabase db;
    BancoEmUso()
    {
        db.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                   "VALUES ('000001', 'Operadora Um', '11222333000181')");
        db.Execute("UPDATE TA_SISTEMA SET DE_VERSAO_SISTEMA = '0'");
    }
    bool Conectado() const
    {
        return QTest::qWaitFor(
            [&] { return db.Scalar("SELECT DE_VERSAO_SISTEMA FROM TA_SISTEMA").toString() == "3.1.5"; }, 20000);
    }
};

// The second copy's refusal, as it wrote it, once it gave up connecting.
QString Recusa(QProcess& processo)
{
    const QString saida = EsperaTexto(processo, QStringLiteral("Não foi possível estabelecer conexão"));
    Encerra(processo);
    return saida;
}

// A second copy that reaches the first one's database another way than
// through its name and folder (a hard link in another folder, the lock file
// removed or replaced by one naming a process that does not exist) is
// refused while the first runs, without touching the file; once the first
// has ended, it gets in.
TEST(ProgramaReal, ACopyThatMeetsNoLockFileOfTheFirstIsStillRefusedWhileTheFirstRuns)
{
    enum class Caminho { LinkFisico, ReservaApagada, ReservaDeProcessoInexistente };
    for (const Caminho caminho : {Caminho::LinkFisico, Caminho::ReservaApagada, Caminho::ReservaDeProcessoInexistente}) {
        SCOPED_TRACE(int(caminho));
        BancoEmUso banco;
        const QString bloqueio = TLockFile::For(banco.db.File());
        QTemporaryDir outraPasta;
        QString base = banco.db.Dir();
        if (caminho == Caminho::LinkFisico) {
            ASSERT_EQ(::link(QFile::encodeName(banco.db.File()).constData(),
                             QFile::encodeName(outraPasta.filePath("KVD.MDB")).constData()),
                      0);
            base = outraPasta.path();
        }
        CopiaDoPrograma primeira(banco.db.Dir()), segunda(base);
        QProcess a;
        primeira.Inicia(a);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == a.processId(); }, 20000));
        ASSERT_TRUE(banco.Conectado());
        if (caminho == Caminho::ReservaApagada) {
            ASSERT_TRUE(QFile::remove(bloqueio));
        }
        if (caminho == Caminho::ReservaDeProcessoInexistente) {
            ASSERT_TRUE(QFile::remove(bloqueio));
            QFile f(bloqueio);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            const pid_t encerrado = ::fork();
            if (encerrado == 0)
                ::_exit(0);
            ::waitpid(encerrado, nullptr, 0);
            f.write(QByteArray::number(encerrado) + "\nkvd\n" + TLockFile::HostName().toUtf8() + "\n");
        }
        const QByteArray antes = Bytes(banco.db.File()), reserva = Bytes(bloqueio);

        QProcess b;
        segunda.Inicia(b);
        const QString saida = Recusa(b);
        const QString mostrado = QDir::cleanPath(base) + "/KVD.MDB";
        EXPECT_TRUE(saida.contains(QStringLiteral("O banco de dados \"%1\" está em uso por outra cópia do KVD.\n"
                                                  "O KVD é usado por um usuário de cada vez: feche o outro programa "
                                                  "e tente novamente.")
                                       .arg(mostrado)))
            << saida.toStdString();
        EXPECT_EQ(Bytes(banco.db.File()), antes);
        EXPECT_EQ(Bytes(bloqueio), reserva);
        EXPECT_FALSE(QFile::exists(outraPasta.filePath("KVD.MDB.lock")));

        Encerra(a);
        QProcess c;
        segunda.Inicia(c);
        const QString seu = TLockFile::For(base + "/KVD.MDB");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Dono(seu) == c.processId(); }, 20000));
        Encerra(c);
        const QString avisos = QString::fromUtf8(c.readAllStandardError());
        EXPECT_FALSE(avisos.contains(QStringLiteral("em uso"))) << avisos.toStdString();
        EXPECT_FALSE(avisos.contains(QStringLiteral("Não foi possível"))) << avisos.toStdString();
    }
}

// A copy in a PID namespace of its own (as a sandboxed or containerised
// program runs) cannot see the first copy's process, nor, under another
// account, read its lock: it is refused all the same, naming the account,
// and the database is left as it was; it gets in once the first has ended.
TEST(ProgramaReal, ACopyInAnotherPidNamespaceIsRefusedWhileTheFirstRunsAndGetsInAfter)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start the program under other accounts here";
    if (const QString porque = SemNamespace(); !porque.isEmpty())
        GTEST_SKIP() << porque.toStdString();
    BancoEmUso banco;
    ASSERT_EQ(::chmod(QFile::encodeName(banco.db.Dir()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(banco.db.File()).constData(), 0666), 0);
    const QString bloqueio = TLockFile::For(banco.db.File());
    CopiaDoPrograma primeira(banco.db.Dir(), Conta{65534, 65534, 077});  // nobody, its lock unreadable to others
    CopiaDoPrograma segunda(banco.db.Dir(), Conta{54321, 54321, 022});
    for (const CopiaDoPrograma* copia : {&primeira, &segunda}) {
        if (const QString porque = copia->Impedimento(); !porque.isEmpty()) {
            GTEST_SKIP() << porque.toStdString();
        }
    }
    if (!AlcancavelPor(Conta{54321, 54321, 022}, banco.db.Dir()))
        GTEST_SKIP() << "the temporary database lies where the other accounts cannot reach it";

    QProcess a;
    primeira.Inicia(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == a.processId(); }, 20000));
    ASSERT_TRUE(banco.Conectado());
    const QByteArray antes = Bytes(banco.db.File()), reserva = Bytes(bloqueio);

    QProcess b;
    segunda.Inicia(b, true);
    const QString saida = Recusa(b);
    EXPECT_TRUE(saida.contains(QStringLiteral("O banco de dados \"%1KVD.MDB\" está em uso por outro KVD: usuário "
                                              "\"nobody\", desde ")
                                   .arg(banco.db.Dir())))
        << saida.toStdString();
    EXPECT_EQ(Bytes(banco.db.File()), antes);
    EXPECT_EQ(Bytes(bloqueio), reserva);
    EXPECT_EQ(Estado(bloqueio).st_uid, 65534u);

    Encerra(a);
    QProcess c;
    segunda.Inicia(c, true);
    // The first process of its namespace.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == 1; }, 20000));
    Encerra(c);
    const QString avisos = QString::fromUtf8(c.readAllStandardError());
    EXPECT_FALSE(avisos.contains(QStringLiteral("em uso"))) << avisos.toStdString();
    EXPECT_FALSE(avisos.contains(QStringLiteral("Não foi possível"))) << avisos.toStdString();
}

// A copy killed as the first process of its namespace leaves a lock naming
// "processo 1", a number that always runs outside that namespace (and whose
// program an ordinary account cannot see): the lock is taken over, since no
// copy holds the database.
TEST(ProgramaReal, TheLockLeftByTheFirstProcessOfAnotherNamespaceIsTakenOver)
{
    if (const QString porque = SemNamespace(); !porque.isEmpty())
        GTEST_SKIP() << porque.toStdString();
    BancoEmUso banco;
    const QString bloqueio = TLockFile::For(banco.db.File());
    // Root sees every process's program: the copies run as an ordinary account.
    std::optional<Conta> conta;
    if (geteuid() == 0) {
        conta = Conta{54321, 54321, 022};
        ASSERT_EQ(::chmod(QFile::encodeName(banco.db.Dir()).constData(), 0777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(banco.db.File()).constData(), 0666), 0);
    }
    CopiaDoPrograma copia(banco.db.Dir(), conta);
    if (const QString porque = copia.Impedimento(); !porque.isEmpty())
        GTEST_SKIP() << porque.toStdString();
    if (conta && !AlcancavelPor(*conta, banco.db.Dir()))
        GTEST_SKIP() << "the temporary database lies where the other accounts cannot reach it";
    QProcess a;
    copia.Inicia(a, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == 1; }, 20000));
    ASSERT_TRUE(banco.Conectado());
    Encerra(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.state() == QProcess::NotRunning; }, 5000));
    ASSERT_EQ(Dono(bloqueio), 1);

    QProcess b;
    copia.Inicia(b);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dono(bloqueio) == b.processId(); }, 20000));
    Encerra(b);
    const QString avisos = QString::fromUtf8(b.readAllStandardError());
    EXPECT_FALSE(avisos.contains(QStringLiteral("em uso"))) << avisos.toStdString();
    EXPECT_FALSE(avisos.contains(QStringLiteral("Não foi possível"))) << avisos.toStdString();
}

// Ten copies started at the same instant: one connects, the nine others are
// refused, each before it touches the file.
TEST(ProgramaReal, OfTenCopiesStartedAtOnceOneConnectsAndTheOthersAreRefused)
{
    BancoEmUso banco;
    const QString bloqueio = TLockFile::For(banco.db.File());
    CopiaDoPrograma copia(banco.db.Dir());
    std::vector<std::unique_ptr<QProcess>> copias;
    for (int i = 0; i < 10; ++i) {
        copias.push_back(std::make_unique<QProcess>());
        copia.Inicia(*copias.back());
    }
    std::vector<QString> saidas(copias.size());
    auto recusadas = [&] {
        int n = 0;
        for (size_t i = 0; i < copias.size(); ++i) {
            saidas[i] += QString::fromUtf8(copias[i]->readAllStandardError());
            n += saidas[i].contains(QStringLiteral("Não foi possível estabelecer conexão")) ? 1 : 0;
        }
        return n;
    };
    const bool nove = QTest::qWaitFor([&] { return recusadas() >= 9; }, 60000);
    QTest::qWait(500);
    EXPECT_TRUE(nove);
    EXPECT_EQ(recusadas(), 9);
    const qint64 dono = Dono(bloqueio);
    int conectadas = 0;
    for (size_t i = 0; i < copias.size(); ++i) {
        if (saidas[i].contains(QStringLiteral("Não foi possível"))) {
            EXPECT_TRUE(saidas[i].contains(QStringLiteral("está em uso por"))) << saidas[i].toStdString();
        } else {
            ++conectadas;
            EXPECT_EQ(dono, copias[i]->processId());
            EXPECT_FALSE(saidas[i].contains(QStringLiteral("em uso"))) << saidas[i].toStdString();
        }
    }
    EXPECT_EQ(conectadas, 1);
    EXPECT_TRUE(banco.Conectado());
    for (auto& p : copias)
        Encerra(*p);
}

}  // namespace
