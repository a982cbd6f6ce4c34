// The system lock a connection holds on its file, beside the database
// engine's own record locks on the same file in the same process.
#include "platform/db/Connection.h"
#include "platform/sys/LockFile.h"
#include "tests/support/BloqueioVisto.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kKey = QStringLiteral("&7!4+9=2^5");

// Taken before compaction and kept by the connection, the lock neither stops
// the engine (its reads, writes and compaction) nor goes when the engine, or
// anything else in the process, closes a descriptor of the file; it ends when
// the connection closes.
TEST(ConnectionLock, TheFilesLockOutlivesEveryOtherDescriptorOfItAndEndsWithTheConnection)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("KVD.MDB"));
    TConnection::CreateDatabase(arquivo, kKey, QStringLiteral("CREATE TABLE T (A INTEGER);"));
    auto bloqueio = std::make_unique<TLockFile>(TLockFile::For(arquivo), arquivo);
    ASSERT_EQ(bloqueio->TryLock(), TLockFile::TResult::Locked);

    TConnection::CompactDatabase(arquivo, kKey);
    EXPECT_TRUE(kvd_teste::BloqueadoParaOutros(arquivo));
    TConnection con;
    con.SetDatabaseName(arquivo);
    con.SetPassword(kKey);
    con.Open();
    con.SetLock(std::move(bloqueio));
    con.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    {
        TConnection outra;
        outra.SetDatabaseName(arquivo);
        outra.SetPassword(kKey);
        outra.Open();
        outra.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        outra.Close();
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(16).size(), 16);
    }
    EXPECT_TRUE(kvd_teste::BloqueadoParaOutros(arquivo));
    TLockFile segunda(TLockFile::For(arquivo), arquivo);
    EXPECT_EQ(segunda.TryLock(), TLockFile::TResult::InUse);
    con.Execute(QStringLiteral("INSERT INTO T VALUES (3)"));

    con.Close();
    EXPECT_FALSE(kvd_teste::BloqueadoParaOutros(arquivo));
    EXPECT_EQ(segunda.TryLock(), TLockFile::TResult::Locked);
}

}  // namespace
