/*
 * Tests TGzip, which compresses a source file into a gzip file at a destination path, using a
 * temporary folder. The files are checked with zlib's gzip reader, by byte comparison with zlib's
 * one-call raw deflate at the same level and strategy, and with the system gzip tool. The tests
 * also cover the optional header fields, progress events and the result codes with their error
 * boxes. Deleting the source only after a success, writes that fail part of the way, and
 * destinations that are pipes are covered as well. Linhas gives compressible fixed-width text, and
 * Aleatorio gives seeded bytes that hardly compress.
 */
#include "submission/Gzip.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/GzipLido.h"
#include "tests/support/DiscoCheio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty.
QByteArray Le(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Grava(const QString& nome, const QByteArray& dados)
{
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(dados), dados.size());
}

// zlib's own gzip reader: it checks the header, the stream, the CRC and the length.
bool Descomprime(const QByteArray& gz, QByteArray& saida)
{
    const TGzLido lido = DescomprimeGzip(gz);
    saida = lido.dados;
    return lido.ok;
}

// The same bytes through bare raw deflate in one call.
QByteArray Deflate(const QByteArray& dados, int nivel, int estrategia)
{
    // A negative window size makes raw deflate with no zlib header or trailer, matching the body
    // of a gzip file. The buffer is sized by deflateBound, so a single Z_FINISH call ends the
    // stream.
    z_stream z{};
    deflateInit2(&z, nivel, Z_DEFLATED, -MAX_WBITS, 8, estrategia);
    QByteArray saida(qsizetype(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

// Each line is 2 + 10 + 60 + 2 = 74 bytes. Its letter cycles through A–Z with i % 26, which makes
// the text compress well.
QByteArray Linhas(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += "C2" + QByteArray::number(i).rightJustified(10, '0') + QByteArray(60, char('A' + i % 26)) + "\r\n";
    return b;
}

QByteArray Aleatorio(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed 7 gives the same bytes on every run.
    QRandomGenerator gen(7);
    for (auto& c : b)
        c = char(gen.bounded(256));
    return b;
}

class GzipTest : public ::testing::Test {
protected:
    QString Caminho(const QString& nome) const { return dir.filePath(nome); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(GzipTest, HeaderCarriesTheFlaggedFieldsInOrder)
{
    Grava(Caminho(QStringLiteral("origem.txt")), "abc");
    struct Caso {
        TGzip::THeader header;
        QByteArray esperado;
    };
    // The 10 fixed bytes differ only in the fourth, the flag byte. Each flagged field follows them
    // with a terminating zero: 10 + 10 + 1 = 21 for the name, 10 + 6 + 1 = 17 for the comment, and
    // 10 + 11 + 7 = 28 for both. The comment is set in every case but appears only when flagged.
    const Caso casos[] = {
        {{}, QByteArray("\x1F\x8B\x08\x00\0\0\0\0\0\0", 10)},
        {TGzip::filename, QByteArray("\x1F\x8B\x08\x08\0\0\0\0\0\0origem.txt\0", 21)},
        {TGzip::comment, QByteArray("\x1F\x8B\x08\x10\0\0\0\0\0\0" "123456\0", 17)},
        {TGzip::filename | TGzip::comment,
         QByteArray("\x1F\x8B\x08\x18\0\0\0\0\0\0origem.txt\0" "123456\0", 28)},
    };
    for (const Caso& c : casos) {
        TGzip gz;
        gz.SetFileSource(Caminho(QStringLiteral("origem.txt")));
        gz.SetFileDestination(Caminho(QStringLiteral("saida.gz")));
        gz.SetGzipHeader(c.header);
        gz.SetComments(QStringLiteral("123456"));
        ASSERT_EQ(gz.Gzip(), 0);
        const QByteArray gzip = Le(gz.FileDestination());
        // The prefixes are compared as spaced hex, so a mismatch shows the bytes.
        EXPECT_EQ(gzip.left(c.esperado.size()).toHex(' '), c.esperado.toHex(' '));
        QByteArray claro;
        EXPECT_TRUE(Descomprime(gzip, claro));
        EXPECT_EQ(claro, "abc");
    }
}

TEST_F(GzipTest, EveryLevelAndStrategyRoundTrips)
{
    // 3000 × 74 = 222000 bytes of text plus 40000 random bytes.
    const QByteArray dados = Linhas(3000) + Aleatorio(40000); // several 16 KiB blocks
    Grava(Caminho(QStringLiteral("dados.txt")), dados);
    const std::pair<TGzip::TCompressionType, int> tipos[] = {{TGzip::TCompressionType::Standard, Z_DEFAULT_STRATEGY},
                                                            {TGzip::TCompressionType::Filtered, Z_FILTERED},
                                                            {TGzip::TCompressionType::HuffmanOnly, Z_HUFFMAN_ONLY}};
    for (auto [tipo, estrategia] : tipos) {
        for (int nivel : {1, 6, 9}) {
            TGzip gz;
            gz.SetFileSource(Caminho(QStringLiteral("dados.txt")));
            gz.SetFileDestination(Caminho(QStringLiteral("dados.gz")));
            gz.SetCompressionLevel(nivel);
            gz.SetCompressionType(tipo);
            ASSERT_EQ(gz.Gzip(), 0);
            const QByteArray gzip = Le(gz.FileDestination());
            QByteArray claro;
            ASSERT_TRUE(Descomprime(gzip, claro)) << nivel;
            EXPECT_EQ(claro, dados);
            // header with the name (10 + 10 bytes), then the stream, then 8 bytes of trailer
            EXPECT_EQ(gzip.mid(20, gzip.size() - 28), Deflate(dados, nivel, estrategia)) << nivel;
        }
    }
}

TEST_F(GzipTest, GzipToolAcceptsItsFilesEmptyOneIncluded)
{
    const QString gzip = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (gzip.isEmpty())
        GTEST_SKIP() << "gzip is not installed";
    // The empty source is included because even an empty stream must be accepted by the gzip tool.
    for (const QByteArray& dados : {QByteArray(), Linhas(5000)}) {
        Grava(Caminho(QStringLiteral("a.txt")), dados);
        TGzip gz;
        gz.SetFileSource(Caminho(QStringLiteral("a.txt")));
        gz.SetFileDestination(Caminho(QStringLiteral("a.kvd")));
        gz.SetGzipHeader(TGzip::filename | TGzip::comment);
        gz.SetComments(QStringLiteral("000001"));
        ASSERT_EQ(gz.Gzip(), 0);

        QProcess teste;
        teste.start(gzip, {QStringLiteral("-t"), gz.FileDestination()});
        ASSERT_TRUE(teste.waitForFinished());
        EXPECT_EQ(teste.exitCode(), 0) << teste.readAllStandardError().toStdString();
        QProcess zcat;
        zcat.start(gzip, {QStringLiteral("-dc"), gz.FileDestination()});
        ASSERT_TRUE(zcat.waitForFinished());
        EXPECT_EQ(zcat.exitCode(), 0);
        EXPECT_EQ(zcat.readAllStandardOutput(), dados);
    }
}

TEST_F(GzipTest, EmptySourceGivesHeaderEmptyStreamAndZeroTrailer)
{
    Grava(Caminho(QStringLiteral("vazio")), {});
    TGzip gz;
    gz.SetFileSource(Caminho(QStringLiteral("vazio")));
    gz.SetFileDestination(Caminho(QStringLiteral("vazio.gz")));
    gz.SetGzipHeader({});
    gz.SetProgressStep(10);
    std::vector<int> eventos;
    gz.OnProgress = [&](QObject* sender) {
        EXPECT_EQ(sender, &gz);
        eventos.push_back(gz.Progress());
    };
    ASSERT_EQ(gz.Gzip(), 0);
    const QByteArray gzip = Le(gz.FileDestination());
    // For no input, both the CRC-32 and the length in the trailer are zero.
    EXPECT_EQ(gzip.right(8), QByteArray(8, '\0'));
    QByteArray claro;
    EXPECT_TRUE(Descomprime(gzip, claro));
    // An empty source reports progress once, at 0.
    EXPECT_EQ(eventos, std::vector<int>{0});
}

TEST_F(GzipTest, ProgressRisesByAtLeastTheStepAndEndsAtHundred)
{
    // 20 × 16384 + 100 bytes, so the file does not end on a 16 KiB boundary.
    Grava(Caminho(QStringLiteral("p")), Aleatorio(20 * 16384 + 100));
    for (int passo : {1, 25, 100}) {
        TGzip gz;
        gz.SetFileSource(Caminho(QStringLiteral("p")));
        gz.SetFileDestination(Caminho(QStringLiteral("p.gz")));
        gz.SetProgressStep(passo);
        std::vector<int> eventos;
        gz.OnProgress = [&](QObject*) { eventos.push_back(gz.Progress()); };
        ASSERT_EQ(gz.Gzip(), 0);
        ASSERT_GE(eventos.size(), 2u);
        EXPECT_EQ(eventos.front(), 0);
        EXPECT_EQ(eventos.back(), 100);
        for (size_t i = 1; i + 1 < eventos.size(); ++i)
            EXPECT_GE(eventos[i] - eventos[i - 1], passo - 1) << passo; // rounding may take one off
        // With step 25, at most 100 / 25 + 2 = 6 events.
        EXPECT_LE(eventos.size(), size_t(100 / passo + 2));
    }
    // No progress step is set here, and then OnProgress is never called.
    TGzip sem;
    sem.SetFileSource(Caminho(QStringLiteral("p")));
    sem.SetFileDestination(Caminho(QStringLiteral("p.gz")));
    int chamadas = 0;
    sem.OnProgress = [&](QObject*) { ++chamadas; };
    ASSERT_EQ(sem.Gzip(), 0);
    EXPECT_EQ(chamadas, 0);
}

TEST_F(GzipTest, OpenFailuresGiveTheirCodesAndWriteNothing)
{
    ScriptedDialogs dialogs;
    TGzip gz;
    gz.SetFileSource(Caminho(QStringLiteral("nao-existe")));
    gz.SetFileDestination(Caminho(QStringLiteral("x.gz")));
    dialogs.Expect(QStringLiteral("Can't open: ") + gz.FileSource(), mrAbort);
    // Failing to open the source gives 1; failing to open the destination gives 2.
    EXPECT_EQ(gz.Gzip(), 1);
    EXPECT_FALSE(QFile::exists(gz.FileDestination()));

    Grava(Caminho(QStringLiteral("existe")), "abc");
    gz.SetFileSource(Caminho(QStringLiteral("existe")));
    gz.SetFileDestination(Caminho(QStringLiteral("sem-pasta/x.gz")));
    dialogs.Expect(QStringLiteral("Can't open: ") + gz.FileDestination(), mrAbort);
    EXPECT_EQ(gz.Gzip(), 2);
    EXPECT_TRUE(QFile::exists(gz.FileSource()));

    ASSERT_EQ(dialogs.Shown().size(), 2u);
    for (const DialogRequest& box : dialogs.Shown()) {
        EXPECT_EQ(box.type, mtError);
        EXPECT_EQ(box.Results(), std::vector<int>{mrAbort});
    }

    // No box is queued this time, and the code 2 must still come back.
    gz.SetWindowOnError(false); // and then silently
    EXPECT_EQ(gz.Gzip(), 2);
}

TEST_F(GzipTest, DeleteSourceOnlyAfterSuccess)
{
    Grava(Caminho(QStringLiteral("origem")), Linhas(10));
    TGzip gz;
    gz.SetWindowOnError(false);
    gz.SetDeleteSource(true);
    gz.SetFileSource(Caminho(QStringLiteral("origem")));
    gz.SetFileDestination(Caminho(QStringLiteral("falta/origem.gz")));
    // A failed run keeps the source even with DeleteSource on.
    EXPECT_EQ(gz.Gzip(), 2);
    EXPECT_TRUE(QFile::exists(gz.FileSource()));
    gz.SetFileDestination(Caminho(QStringLiteral("origem.gz")));
    EXPECT_EQ(gz.Gzip(), 0);
    EXPECT_FALSE(QFile::exists(gz.FileSource()));
}

// A write that fails half-way (the file-size limit stands in for a full disk)
// must leave neither a partial file nor a damaged earlier one, and must never
// be reported as a success: also when the whole output still sat in memory
// and only its last flush met the full disk.
TEST_F(GzipTest, FailedWriteLeavesNoPartialFileAndKeepsTheOldOne)
{
    struct Caso {
        const char* nome;
        qsizetype fonte;
        rlim_t limite;
    };
    // A 1 MiB source under a 64 KiB limit fails while writing. A 4 KiB random source under 512
    // bytes fails only on the final flush.
    const Caso casos[] = {
        {"writes beyond the buffer", qsizetype(1) << 20, 64 * 1024},
        {"only the last flush", 4 * 1024, 512},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QString destino = pasta.filePath(QStringLiteral("saida.kvd"));
        Grava(destino, "arquivo anterior");
        Grava(pasta.filePath(QStringLiteral("fonte")), Aleatorio(c.fonte));

        TDiscoCheio disco(c.limite);
        ASSERT_TRUE(disco.Ativo());
        TGzip gz;
        gz.SetFileSource(pasta.filePath(QStringLiteral("fonte")));
        gz.SetFileDestination(destino);
        const int resultado = gz.Gzip();
        // The limit is lifted before the checks, so they can read and write freely.
        disco.Libera();

        EXPECT_TRUE(resultado == 102 || resultado == 103) << resultado;
        EXPECT_EQ(Le(destino), "arquivo anterior");
        // Two files mean only the old destination and the source; no temporary file is left.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    }
}

// A destination that is not a regular file (a device, a pipe, or a link to
// one) receives the bytes in place, as any program writing to it would: it is
// never replaced by a new file of that name. A link to a device that is full
// then fails the compression; a pipe carries the whole gzip file.
TEST_F(GzipTest, SpecialDestinationIsWrittenInPlaceNeverReplaced)
{
    const QString pipe = Caminho(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = Caminho(QStringLiteral("saida.kvd"));
    ASSERT_TRUE(QFile::link(pipe, link));
    const QByteArray dados = Linhas(50);
    Grava(Caminho(QStringLiteral("fonte.rst")), dados);

    // The reader is there before the writer comes; the file fits the pipe.
    const int leitor = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(leitor, 0);
    TGzip gz;
    gz.SetFileSource(Caminho(QStringLiteral("fonte.rst")));
    gz.SetFileDestination(link);
    const int resultado = gz.Gzip();
    QByteArray recebido;
    char buf[4096];
    // The loop stops at end of file, once the writer has closed, or when read returns -1.
    for (ssize_t n; (n = ::read(leitor, buf, sizeof buf)) > 0;)
        recebido.append(buf, qsizetype(n));
    ::close(leitor);

    EXPECT_EQ(resultado, 0);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    // lstat looks at the pipe itself, not through a link, so a regular file put in its place would
    // be caught.
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced by a file";
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QByteArray claro;
    EXPECT_TRUE(Descomprime(recebido, claro));
    EXPECT_EQ(claro, dados);
}
