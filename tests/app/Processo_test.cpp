// The real program started as a process, unattended: its boxes answered with their
// default buttons (and written to the standard error).
#include "platform/sys/IniFile.h"
#include "platform/sys/LockFile.h"
#include "platform/ui/DefaultAnswers.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

// An account a copy of the program runs under, and the umask its files are
// created with.
struct Conta {
    uid_t uid;
    gid_t gid;
    mode_t mascara;
};

// The program in a folder of its own (it looks for "KVD.INI" beside its
// resolved path), with its INI pointing at the base directory; under
// another account, the folder and its INI are that account's.
struct CopiaDoPrograma {
    QTemporaryDir exe{QStringLiteral(KVD_TEST_BINARY_DIR "/kvd-XXXXXX")};
    QString programa = exe.filePath(QStringLiteral("kvd"));
    std::optional<Conta> conta;

    explicit CopiaDoPrograma(const QString& diretorioBase, std::optional<Conta> c = std::nullopt) : conta(c)
    {
        EXPECT_TRUE(exe.isValid());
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
    // Started unattended: every box answered with its default button and
    // written to the standard error.
    void Inicia(QProcess& processo) const
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QString::fromLatin1(kDefaultAnswersVariable), QStringLiteral("1"));
        if (conta) {
            ambiente.insert(QStringLiteral("HOME"), exe.path());
            ambiente.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            const Conta c = *conta;
            processo.setChildProcessModifier([c] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(c.gid) != 0 || ::setuid(c.uid) != 0)
                    ::_exit(126);
                ::umask(c.mascara);
            });
        }
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(exe.path());
        processo.start(programa, {});
        ASSERT_TRUE(processo.waitForStarted(10000));
    }
};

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

void Encerra(QProcess& processo)
{
    if (processo.state() != QProcess::NotRunning) {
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

}  // namespace
