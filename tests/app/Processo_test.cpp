// The real program started as a process, unattended: its boxes answered with their
// default buttons (and written to the standard error).
#include "platform/sys/IniFile.h"
#include "platform/ui/DefaultAnswers.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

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
