/*
 * Exercises the file helpers of Files.h against a fresh temporary folder in each test, checking
 * results by reading the bytes back with Read. Name splitting and extension changes are
 * table-driven, and each row is checked against every splitter. The atomic-write tests build the
 * target first, turn on TDiscoCheio just before the one write meant to fail, and call Libera right
 * after it, so the later checks and writes run without the limit. Error and reason texts are
 * compared whole, so any change of wording in the helpers must be made here too.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"
#include "tests/support/DiscoCheio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so it never passes for a
// file that exists but is empty.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(FileNames, SplittingAndExtensions)
{
    // Each row holds a name and what every splitter must give for it. For example, "arq.tar.gz"
    // has no folder and only its last dot starts the extension, so ChangeFileExt gives
    // "arq.tar.kvd". A name ending in the delimiter, like "/pasta/", has no file or extension, and
    // ".kvd" lands after the slash.
    struct {
        QString name, path, dir, file, ext, changed;
    } cases[] = {
        {"/a/b.c/KVD.MDB", "/a/b.c/", "/a/b.c", "KVD.MDB", ".MDB", "/a/b.c/KVD.kvd"},
        {"/a/b.c/semext", "/a/b.c/", "/a/b.c", "semext", "", "/a/b.c/semext.kvd"},
        {"arq.tar.gz", "", "", "arq.tar.gz", ".gz", "arq.tar.kvd"},
        {"/raiz", "/", "/", "raiz", "", "/raiz.kvd"},
        {"/pasta/", "/pasta/", "/pasta", "", "", "/pasta/.kvd"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the row's name, since every row runs on the same lines.
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ChangeFileExt(c.name, QStringLiteral(".kvd")), c.changed);
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/x")), QStringLiteral("/x/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/x/")), QStringLiteral("/x/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/x/")), QStringLiteral("/x"));
    // The root keeps its only delimiter, just as ExtractFileDir of "/raiz" stays "/".
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(Folders, ExecutableAndTemporaryFolders)
{
    EXPECT_EQ(ExeDir(), QCoreApplication::applicationDirPath() + u'/');
    EXPECT_TRUE(TempDir().endsWith(u'/'));
    EXPECT_TRUE(DirectoryExists(TempDir()));
    {
        // A TMPDIR naming a missing folder still gives a usable folder.
        const bool havia = qEnvironmentVariableIsSet("TMPDIR");
        // TMPDIR is saved before TempDir is called and restored at once afterwards, so the rest of
        // the process sees it as before, or unset if it was unset.
        const QByteArray antes = qgetenv("TMPDIR");
        qputenv("TMPDIR", "/nao/existe/kvd");
        const QString dir = TempDir();
        if (havia)
            qputenv("TMPDIR", antes);
        else
            qunsetenv("TMPDIR");
        // "/" is ruled out on purpose, so falling back to the root folder does not count as
        // usable.
        EXPECT_NE(dir, QStringLiteral("/"));
        EXPECT_TRUE(DirectoryExists(dir));
    }
    const quint32 t0 = GetTickCount();
    // The subtraction is unsigned, so the check stays right even if the counter wraps between the
    // two reads.
    EXPECT_LE(GetTickCount() - t0, 1000u);
}

TEST(FileOperations, CopyRenameDeleteRefuseWhatWindowsRefused)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath(QStringLiteral("a.txt")), b = tmp.filePath(QStringLiteral("b.txt"));
    // Atomic writes also create the test files, so their success is asserted before anything
    // depends on them.
    ASSERT_TRUE(WriteFileAtomically(a, "um"));
    EXPECT_TRUE(FileExists(a));
    EXPECT_FALSE(FileExists(tmp.path()));   // a folder is no file

    EXPECT_TRUE(CopyFile(a, b, true));
    EXPECT_EQ(Read(b), "um");
    ASSERT_TRUE(WriteFileAtomically(a, "dois"));
    // With the third argument true, an existing target is left as it was and the copy fails. With
    // false it is replaced, and a missing source fails either way.
    EXPECT_FALSE(CopyFile(a, b, true));
    EXPECT_EQ(Read(b), "um");
    EXPECT_TRUE(CopyFile(a, b, false));
    EXPECT_EQ(Read(b), "dois");
    EXPECT_FALSE(CopyFile(tmp.filePath(QStringLiteral("nada")), b, false));

    // RenameFile refuses an existing target rather than replacing it. DeleteFile then fails the
    // second time because the file is already gone.
    EXPECT_FALSE(RenameFile(a, b));   // the target exists
    EXPECT_TRUE(DeleteFile(b));
    EXPECT_FALSE(DeleteFile(b));
    EXPECT_TRUE(RenameFile(a, b));
    EXPECT_FALSE(FileExists(a));

    const QString deep = tmp.filePath(QStringLiteral("x/y/z"));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    // DeleteFile does not remove a folder, even an empty one.
    EXPECT_FALSE(DeleteFile(deep));
}

TEST(FileOperations, ReadFileBytesRaisesOnAMissingFile)
{
    QTemporaryDir tmp;
    const QString nada = tmp.filePath(QStringLiteral("nada"));
    try {
        ReadFileBytes(nada);
        ADD_FAILURE() << "read a missing file";
    } catch (const EInOutError& e) {
        // The message names the path in quotes and gives the reason in Portuguese.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Não foi possível abrir o arquivo \"%1\": o arquivo ou o diretório não existe.").arg(nada));
    }
    // A zero byte and 0xFF survive both the write and the read, so neither treats the content as
    // text.
    ASSERT_TRUE(WriteFileAtomically(tmp.filePath(QStringLiteral("b")), QByteArray("\x00\xFF", 2)));
    EXPECT_EQ(ReadFileBytes(tmp.filePath(QStringLiteral("b"))), QByteArray("\x00\xFF", 2));
}

// A full disk met only when the last buffered bytes are written (the
// file-size limit stands in for it) is a failure, and the old file stays.
TEST(AtomicWrite, AFailureMetOnlyAtTheLastFlushKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath(QStringLiteral("dados.cds"));
    ASSERT_TRUE(WriteFileAtomically(target, "antigo"));

    QSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Small enough to stay in the file's buffer until the end.
    ASSERT_EQ(file.write(QByteArray(2000, 'x')), 2000);
    TDiscoCheio disco(100);
    ASSERT_TRUE(disco.Ativo());
    const bool ok = CommitSaveFile(file);
    disco.Libera();

    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(target), "antigo");
    // The folder must hold only the target, so a failed commit leaves no temporary file behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("dados.cds")});

    QSaveFile whole(target);
    // Commits again once the limit is released, showing that the failed commit left the target
    // writable.
    ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
    whole.write("novo");
    EXPECT_TRUE(CommitSaveFile(whole));
    EXPECT_EQ(Read(target), "novo");
}

// The reason a file cannot be opened comes in the user's words, whatever the
// language of the system's own texts.
TEST(FileOperations, OpenForReadingGivesTheReason)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(WriteFileAtomically(tmp.filePath(QStringLiteral("a")), QByteArray("abc")));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("pasta")));
    // An empty reason marks the one case that must open. "a/b" treats a file as a folder yet reads
    // as not existing, while a folder gets a reason of its own.
    struct {
        const char* nome;
        QString reason;
    } cases[] = {
        {"a", QString()},
        {"nada", QStringLiteral("o arquivo ou o diretório não existe")},
        {"a/b", QStringLiteral("o arquivo ou o diretório não existe")},
        {"pasta", QStringLiteral("o nome é de uma pasta")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        QFile f(tmp.filePath(QString::fromLatin1(c.nome)));
        QString reason;
        // OpenForReading returns true exactly when it leaves the reason empty, and on success the
        // file is open for reading from its start.
        EXPECT_EQ(OpenForReading(f, &reason), c.reason.isEmpty());
        EXPECT_EQ(reason, c.reason);
        if (c.reason.isEmpty()) {
            EXPECT_EQ(f.readAll(), QByteArray("abc"));
        }
    }
    // Maps errno values to fixed Portuguese texts, whatever language the system's own messages
    // use.
    EXPECT_EQ(SystemErrorReason(ENOSPC), QStringLiteral("o disco está cheio"));
    EXPECT_EQ(SystemErrorReason(EACCES), QStringLiteral("o acesso foi negado"));
}

// A write that fails half-way (the file-size limit stops it) leaves the old file whole
// and no temporary file behind.
TEST(AtomicWrite, FailureLeavesTheOldFile)
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath(QStringLiteral("KVD.INI"));
    ASSERT_TRUE(WriteFileAtomically(target, "antigo"));

    TDiscoCheio disco(1024);
    ASSERT_TRUE(disco.Ativo());
    QString error;
    // A 64 KiB write against the 1024-byte limit fails partway, and the error text must be filled.
    const bool ok = WriteFileAtomically(target, QByteArray(64 * 1024, 'x'), &error);
    disco.Libera();

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Read(target), "antigo");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("KVD.INI")});

    // A folder as the target, or a target whose folder does not exist, is refused.
    EXPECT_FALSE(WriteFileAtomically(tmp.path(), "x"));   // a folder is never replaced
    EXPECT_FALSE(WriteFileAtomically(tmp.filePath(QStringLiteral("nao/existe")), "x"));
}

} // namespace
