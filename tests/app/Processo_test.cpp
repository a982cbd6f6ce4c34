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

#include <unistd.h>

namespace {

// The program in a folder of its own (it looks for "KVD.INI" beside its
// resolved path), with its INI pointing at the base directory.
struct CopiaDoPrograma {
    QTemporaryDir exe{QStringLiteral(KVD_TEST_BINARY_DIR "/kvd-XXXXXX")};
    QString programa = exe.filePath(QStringLiteral("kvd"));

    explicit CopiaDoPrograma(const QString& diretorioBase)
    {
        EXPECT_TRUE(exe.isValid());
        // A hard link where the file system allows it (the executable is large).
        EXPECT_TRUE(::link(KVD_EXECUTAVEL, QFile::encodeName(programa).constData()) == 0 ||
                    QFile::copy(QStringLiteral(KVD_EXECUTAVEL), programa));
        TIniFile(exe.filePath(QStringLiteral("KVD.INI"))).WriteString("Defaults", "DiretorioBase", diretorioBase);
    }
    // Started unattended: every box answered with its default button and
    // written to the standard error.
    void Inicia(QProcess& processo) const
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QString::fromLatin1(kDefaultAnswersVariable), QStringLiteral("1"));
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(exe.path());
        processo.start(programa, {});
        ASSERT_TRUE(processo.waitForStarted(10000));
    }
};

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

}  // namespace
