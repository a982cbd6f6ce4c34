/*
 * Tests the TJQT transmitter driver end to end by running a copy of a helper program in place of
 * the transmitter, inside a fresh temporary root for each test. The fixture points the
 * system-scope settings at that copy, sends TMPDIR to a folder of its own and writes a small data
 * file. Each test then sets the helper's behaviour through an INI file beside it, calls Executa or
 * another TJQT method, and reads back from recebido.ini what the helper was given. The checks
 * cover exit-code mapping, the owner-only parameter file and its cleanup, loading or setting aside
 * the protocol XML, installation and input errors, the window during a run, and storing the
 * protocol number through the data module.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "submission/BlowfishJQT.h"
#include "submission/Crc32.h"
#include "submission/uJQT.h"
#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "tests/support/app/TempDatabase.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/DiscoCheio.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

namespace {

// Protocol file name passed to every run; the tests also expect to find it under name in the
// Protocolos folder after a success.
const QString kProtocolo = QStringLiteral("EnvioJQT.KVD");
// Compared exactly, so the leading space is part of the expected text.
const QString kNaoInstalado = QStringLiteral(" O JQT não está instalado ou sua instalação foi danificada!");

// ASSERT_* inside a void helper returns only from this helper, so a failed write is reported but
// the calling test goes on.
void Grava(const QString& nome, const QByteArray& dados)
{
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(dados), dados.size());
}

// Only Exception is caught, so any other exception type still escapes to gtest. The sentinel makes
// an EXPECT_EQ against an expected message fail with readable output when nothing was thrown.
QString Mensagem(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nenhuma exceção>");
}

// The two-argument arg substitutes %1 and %2 in one pass, so a % inside either value is never
// substituted again. The values are not XML-escaped, and operator 000123 and the date are fixed.
QByteArray ProtocoloXml(const QString& protocoloTX, const QString& info)
{
    return QStringLiteral("<?xml version=\"1.0\"?><protocolo><operadora>000123</operadora>"
                          "<protocoloTX>%1</protocoloTX><informacoesArquivo>%2</informacoesArquivo>"
                          "<dataTransmissao>02/01/2024</dataTransmissao></protocolo>")
        .arg(protocoloTX, info)
        .toUtf8();
}

// A transmitter installed in a folder of its own (the test program beside the
// test binaries, copied), the machine settings naming it, and a temporary
// folder of our own for the parameter files.
class JQTTest : public ::testing::Test {
protected:
    // The SystemScope path must be redirected before Instala runs, so that the settings file is
    // written under raiz and not into the machine's real configuration.
    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        jqtDir = raiz.filePath(QStringLiteral("JQT"));
        tmpDir = raiz.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(jqtDir));
        ASSERT_TRUE(QDir().mkpath(tmpDir));
        exe = jqtDir + QStringLiteral("/jqt");
        // KVD_TEST_BINARY_DIR is a compile-time string joined to the literal, so the helper must
        // be built into that folder before this test runs.
        const QString fake = QStringLiteral(KVD_TEST_BINARY_DIR "/fake_jqt");
        ASSERT_TRUE(QFile::exists(fake)) << "build the fake_jqt target";
        ASSERT_TRUE(QFile::copy(fake, exe));
        // Only the owner gets read, write and execute; ProgramThatWillNotStartIsReported later
        // removes the execute bit from this copy.
        QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, raiz.filePath(QStringLiteral("etc")));
        Instala(exe);

        // qgetenv gives a null array when TMPDIR is unset, which lets TearDown tell an unset
        // variable apart from an empty one.
        tmpAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmpDir));

        // Two CRLF-terminated lines in the data file, enough for a CRC and an open to succeed.
        dados = raiz.filePath(QStringLiteral("KVD000123202403150002.KVD"));
        Grava(dados, "C1 linha\r\nC9 fim\r\n");
    }

    // Only TMPDIR is put back; every file lives under raiz, which QTemporaryDir removes when the
    // fixture is destroyed.
    void TearDown() override
    {
        if (tmpAntes.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAntes);
    }

    // A null QVariant deletes the PATH key to mimic a missing installation. Any other value is
    // stored unchanged, including paths that do not exist or point to a folder.
    void Instala(const QVariant& caminho)
    {
        // Organisation XOG and application JQT choose the INI file under the redirected etc
        // folder.
        QSettings ajustes(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("XOG"), QStringLiteral("JQT"));
        if (caminho.isNull())
            ajustes.remove(QStringLiteral("PATH"));
        else
            ajustes.setValue(QStringLiteral("PATH"), caminho);
        // sync flushes to disk so that another QSettings reading the same scope sees the change
        // straight away.
        ajustes.sync();
    }

    // clear() first, so each call replaces the previous setup; an empty map leaves the helper with
    // its defaults.
    void Configura(const QVariantMap& valores)
    {
        // The helper's settings file, fake_jqt.ini, sits in the transmitter folder next to the
        // copied program.
        QSettings cfg(jqtDir + QStringLiteral("/fake_jqt.ini"), QSettings::IniFormat);
        cfg.clear();
        for (auto it = valores.begin(); it != valores.end(); ++it)
            cfg.setValue(it.key(), it.value());
        cfg.sync();
    }

    // The default CRC of eight zeros is only accepted while the helper's verificaCrc is off. The
    // final empty QString reaches the helper as the eleventh field.
    int Executa(const QString& operadora = QStringLiteral("000123"), const QString& senha = QStringLiteral("segredo"),
                const QString& crc = QStringLiteral("00000000"))
    {
        return jqt.Executa(operadora, senha, dados, kProtocolo, QStringLiteral("KVD"), QStringLiteral("3.1.5"),
                           QStringLiteral("Comunicado: 15/03/2024 - Sequencial: 002"), crc, QStringLiteral("4242"),
                           QString());
    }

    // Written by the helper; it records the exit code, the fields, the arguments, the working
    // directory and the parameter file mode it saw.
    QSettings Recebido() const { return QSettings(jqtDir + QStringLiteral("/recebido.ini"), QSettings::IniFormat); }
    // Our own folder inside the temporary folder.
    QString Pasta() const { return tmpDir + u'/' + TJQT::NomePastaParametros(); }
    // Lists files both directly in tmpDir and in our own folder, hidden ones included, because a
    // run must leave nothing in either place.
    QStringList ArquivosTemporarios() const
    {
        return QDir(tmpDir).entryList(QDir::Files | QDir::Hidden) + QDir(Pasta()).entryList(QDir::Files | QDir::Hidden);
    }
    // Sorted by name, so the order is stable and the set-aside test can take last().
    QStringList Protocolos() const
    {
        return QDir(jqtDir + QStringLiteral("/Protocolos")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir raiz;
    QString jqtDir, tmpDir, exe, dados;
    QByteArray tmpAntes;
    // One driver per test, reused across runs within that test, which lets tests check that state
    // from one run is cleared before the next.
    TJQT jqt;
};

} // namespace

TEST_F(JQTTest, ExitCodesMapToResultsAndTheParameterFileIsGone)
{
    // Pairs of (helper exit code, expected result): 9 gives 0; 0, 6, 7, 8 and an unlisted 42 give
    // 1; 1 to 5 give 2 to 6.
    const std::pair<int, int> casos[] = {{9, 0}, {0, 1}, {6, 1}, {7, 1}, {8, 1}, {42, 1},
                                         {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}};
    for (auto [saida, resultado] : casos) {
        Configura({{QStringLiteral("saida"), saida}});
        EXPECT_EQ(Executa(), resultado) << saida;
        EXPECT_EQ(Recebido().value(QStringLiteral("saida")).toInt(), saida) << "the fake did not run";
        EXPECT_TRUE(ArquivosTemporarios().isEmpty()) << saida;
        // Only the success code 9 leaves a protocol loaded.
        EXPECT_EQ(jqt.protocoloTX().isEmpty(), saida != 9) << saida;
        // Removes the protocol a success stored, so every case starts with the same Protocolos
        // folder.
        jqt.ApagaProtocolo(kProtocolo);
    }
}

TEST_F(JQTTest, TransmitterReceivesTheElevenFieldsOwnerOnly)
{
    // The CRC of the data file, so the helper's own check passes once verificaCrc is on.
    TCrc32 crc;
    crc.SetCrc32FileName(dados);
    Configura({{QStringLiteral("verificaCrc"), true}});
    // A non-ASCII password checks that the text keeps its encoding all the way into the parameter
    // file.
    ASSERT_EQ(Executa(QStringLiteral("000123"), QStringLiteral("sênha€"), crc.Crc()), 0);

    const QSettings r = Recebido();
    // A leading "1", then the Executa arguments in the order they were passed, ending with the
    // empty last argument.
    EXPECT_EQ(r.value(QStringLiteral("campos")).toStringList(),
              (QStringList{"1", "000123", "sênha€", dados, kProtocolo, "KVD", "3.1.5",
                           "Comunicado: 15/03/2024 - Sequencial: 002", crc.Crc(), "4242", ""}));
    // The parameter file had mode 600, owner read and write only, while the helper was running.
    EXPECT_EQ(r.value(QStringLiteral("modoPar")).toString(), QStringLiteral("600"));
    const QStringList args = r.value(QStringLiteral("argumentos")).toStringList();
    ASSERT_EQ(args.size(), 1);
    // Exactly one argument, the path of the parameter file, which must sit in Pasta().
    EXPECT_EQ(QFileInfo(args[0]).absolutePath(), QFileInfo(Pasta()).absoluteFilePath());
    // Qt sets both the Owner and User flags when the caller owns the path, so this is mode 700 on
    // the folder.
    EXPECT_EQ(QFile::permissions(Pasta()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ExeUser)
        << "only its owner may enter the folder of the parameter files";
    // The name is operator, tick, then five digits ending in 0 or 1;
    // ParameterFileNameFollowsTheTick fixes which cases give which.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^000123-\\d+-0000[01]\\.par$"))
                    .match(QFileInfo(args[0]).fileName())
                    .hasMatch())
        << args[0].toStdString();
    // Compared canonically so symlinks in the temporary path do not matter; the helper runs with
    // the transmitter folder as its working directory.
    EXPECT_EQ(QFileInfo(r.value(QStringLiteral("diretorio")).toString()).canonicalFilePath(),
              QFileInfo(jqtDir).canonicalFilePath());

    // A wrong CRC is the transmitter's check failing.
    EXPECT_EQ(Executa(QStringLiteral("000123"), QStringLiteral("x"), QStringLiteral("00000000")), 6);
}

TEST_F(JQTTest, SuccessLoadsTheProtocolFields)
{
    // NumeroProtocolo drops the # marks: "#2024000123##" becomes "2024000123".
    Configura({{QStringLiteral("protocoloTX"), QStringLiteral("#2024000123##")}});
    ASSERT_EQ(Executa(), 0);
    EXPECT_EQ(jqt.protocoloTX(), QStringLiteral("#2024000123##"));
    EXPECT_EQ(jqt.NumeroProtocolo(), QStringLiteral("2024000123"));
    EXPECT_EQ(jqt.operadora(), QStringLiteral("000123"));
    EXPECT_EQ(jqt.informacoesArquivo(), QStringLiteral("Comunicado: 15/03/2024 - Sequencial: 002"));
    EXPECT_EQ(jqt.arquivo(), QFileInfo(dados).fileName());
    EXPECT_EQ(jqt.tipo_Arquivo(), QStringLiteral("KVD"));
    EXPECT_EQ(jqt.clienteTransmissao(), QStringLiteral("KVD"));
    // aplicativo joins the "KVD" and "3.1.5" arguments with a space.
    EXPECT_EQ(jqt.aplicativo(), QStringLiteral("KVD 3.1.5"));
    EXPECT_EQ(jqt.dataTransmissao(), QStringLiteral("02/01/2024 10:00:00"));
    // A success stores exactly one protocol, named after the protocol argument.
    EXPECT_EQ(Protocolos(), QStringList{kProtocolo});

    // The next run starts empty.
    Configura({{QStringLiteral("saida"), 4}});
    // Exit 4 maps to 5, as in the table above, and the fields loaded by the earlier success are
    // emptied.
    EXPECT_EQ(Executa(), 5);
    EXPECT_TRUE(jqt.protocoloTX().isEmpty());
    EXPECT_TRUE(jqt.NumeroProtocolo().isEmpty());
}

TEST_F(JQTTest, ProtocolThatCannotBeStoredAfterSuccessIsKeptAsideAndTheRunStillSucceeds)
{
    // Thirty digits; the last case expects exactly this length to be accepted.
    const QString trinta = QStringLiteral("123456789012345678901234567890");
    struct Caso {
        QByteArray xml;
        bool aceito;
    };
    // Each case is the XML the helper leaves as its protocol; the bytes kept aside must match it
    // exactly.
    const Caso casos[] = {
        {"<protocolo><protocoloTX>#1##</protocoloTX>", false},              // not well-formed
        {ProtocoloXml(u'#' + trinta + u'1' + QStringLiteral("##"), {}), false}, // 31 > column
        {ProtocoloXml(QStringLiteral("##"), {}), false},                    // no number
        {ProtocoloXml(QStringLiteral("#   ##"), {}), false},
        {"<protocolo/>", false},
        // 100,000 nested elements: refused at once, not read level by level.
        {QByteArray("<a>").repeated(100000) + "<protocoloTX>#1##</protocoloTX>" + QByteArray("</a>").repeated(100000),
         false},
        {ProtocoloXml(u'#' + trinta + QStringLiteral("##"), {}), true}, // exactly the column
    };
    // Refused files pile up in Protocolos, so after the k-th refused case there are k of them; the
    // single accepted case comes last so the count stays correct.
    int n = 0;
    for (const Caso& c : casos) {
        // A separate model file per case, so no case reads another's XML.
        const QString modelo = raiz.filePath(QStringLiteral("modelo%1.xml").arg(++n));
        Grava(modelo, c.xml);
        Configura({{QStringLiteral("xml"), modelo}});
        if (c.aceito) {
            EXPECT_EQ(Executa(), 0);
            EXPECT_EQ(jqt.NumeroProtocolo(), trinta);
            continue;
        }
        // The transmission itself succeeded, so the result is still 0 even though the protocol is
        // refused.
        EXPECT_EQ(Executa(), 0) << "the agency has the file";
        const QString msg = jqt.FalhaProtocolo();
        EXPECT_TRUE(msg.contains(QStringLiteral("não pôde ser registrado"))) << msg.toStdString();
        EXPECT_TRUE(jqt.protocoloTX().isEmpty());
        EXPECT_TRUE(jqt.NumeroProtocolo().isEmpty());
        EXPECT_TRUE(ArquivosTemporarios().isEmpty());
        const QStringList nomes = Protocolos();
        ASSERT_EQ(nomes.size(), n) << nomes.join(u' ').toStdString();
        // The refused XML is kept under another name, so the kProtocolo slot stays free.
        EXPECT_FALSE(nomes.contains(kProtocolo)) << "a refused protocol must not block the next run";
        // Relies on the newest set-aside name sorting last, and on the message naming that file.
        EXPECT_TRUE(msg.contains(nomes.last())) << msg.toStdString();
        QFile guardado(jqtDir + QStringLiteral("/Protocolos/") + nomes.last());
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), c.xml);
    }
}

TEST_F(JQTTest, SuccessWithoutProtocolFileIsReported)
{
    // The helper exits successfully but writes no protocol file.
    Configura({{QStringLiteral("gravaProtocolo"), false}});
    EXPECT_EQ(Executa(), 0);
    const QString msg = jqt.FalhaProtocolo();
    EXPECT_TRUE(msg.contains(QStringLiteral("Arquivo de protocolo não encontrado!"))) << msg.toStdString();
    EXPECT_TRUE(jqt.protocoloTX().isEmpty());
    EXPECT_TRUE(ArquivosTemporarios().isEmpty());

    // The next run starts without the failure of the last one.
    Configura({});
    // A clean run after the failed one.
    EXPECT_EQ(Executa(), 0);
    // The failure text is reset to a null QString, not kept from the run before.
    EXPECT_EQ(jqt.FalhaProtocolo(), QString());
}

TEST_F(JQTTest, NotInstalledStopsBeforeTheRunAndLeavesNoParameterFile)
{
    // Three installations that must fail: no PATH key, a path to a program that does not exist,
    // and a path to the folder rather than the program.
    for (const QVariant& caminho : {QVariant(), QVariant(raiz.filePath(QStringLiteral("apagado/jqt"))),
                                    QVariant(jqtDir)}) {
        Instala(caminho);
        // The path lookup alone raises the same message, before any parameter file is made.
        EXPECT_EQ(Mensagem([&] { jqt.CaminhoJQT(); }), kNaoInstalado);
        EXPECT_EQ(Mensagem([&] { Executa(); }), kNaoInstalado);
        EXPECT_TRUE(ArquivosTemporarios().isEmpty());
        // The helper never started, since it never wrote its record.
        EXPECT_FALSE(QFile::exists(jqtDir + QStringLiteral("/recebido.ini")));
    }
    Instala(exe);
    // Once installed again, both paths are absolute; the protocol folder ends in a slash.
    EXPECT_EQ(jqt.CaminhoJQT(), QFileInfo(exe).absoluteFilePath());
    EXPECT_EQ(jqt.DiretorioProtocolos(), QFileInfo(jqtDir).absoluteFilePath() + QStringLiteral("/Protocolos/"));
}

TEST_F(JQTTest, ProgramThatWillNotStartIsReported)
{
    // Without the execute bit the program cannot be started.
    QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString msg = Mensagem([&] { Executa(); });
    // Only the prefix is compared, because the error code that follows comes from the system.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("<JQT> Erro ao executar o JQT. Isto pode indicar que o JQT não está "
                                              "instalado \rou que sua instalação foi danificada. Verifique o "
                                              "código de erro do windows: ")))
        << msg.toStdString();
    EXPECT_TRUE(ArquivosTemporarios().isEmpty());
}

TEST_F(JQTTest, InputChecksComeBeforeAnythingIsWritten)
{
    // A letter in the operator code is refused before the data file is opened.
    EXPECT_EQ(Mensagem([&] { Executa(QStringLiteral("12A456")); }),
              QStringLiteral("O código da operadora deve conter 6 algarismos numéricos apenas."));
    dados = raiz.filePath(QStringLiteral("nao-existe.KVD"));
    // A missing data file gives this exact message, code included, and neither a parameter file
    // nor a run follows.
    EXPECT_EQ(Mensagem([&] { Executa(); }),
              QStringLiteral("Erro ao abrir arquivo para envio. Código de erro do Windows: 2"));
    EXPECT_TRUE(ArquivosTemporarios().isEmpty());
    EXPECT_FALSE(QFile::exists(jqtDir + QStringLiteral("/recebido.ini")));
}

TEST_F(JQTTest, OperatorCodeOfDigitsPassesWhateverItsLength)
{
    Configura({{QStringLiteral("saida"), 0}});
    // Only digits are checked, so a seven-digit code goes through to the helper, and exit 0 maps
    // to 1.
    EXPECT_EQ(Executa(QStringLiteral("1234567")), 1);
    EXPECT_EQ(Recebido().value(QStringLiteral("campos")).toStringList().value(1), QStringLiteral("1234567"));
}

TEST_F(JQTTest, ParameterFileNameFollowsTheTick)
{
    // Ticks 14 and 17 give suffix 00000, 18 and 20 give 00001, and the largest 32-bit tick gives
    // 00000 and is written in full.
    const std::pair<quint32, const char*> casos[] = {{14, "000123-14-00000.par"}, {17, "000123-17-00000.par"},
                                                     {18, "000123-18-00001.par"}, {20, "000123-20-00001.par"},
                                                     {4294967295u, "000123-4294967295-00000.par"}};
    for (auto [tick, nome] : casos)
        EXPECT_EQ(TJQT::NomeArquivoParametros(QStringLiteral("000123"), tick), QString::fromLatin1(nome));
}

TEST_F(JQTTest, WithoutTemporaryFolderTheParameterFileGoesBesideTheTransmitter)
{
    // TMPDIR names a folder that does not exist.
    qputenv("TMPDIR", QFile::encodeName(raiz.filePath(QStringLiteral("nao-existe"))));
    Configura({{QStringLiteral("saida"), 0}});
    EXPECT_EQ(Executa(), 1);
    const QString par = Recebido().value(QStringLiteral("argumentos")).toStringList().value(0);
    // The parameter folder is then created beside the transmitter, under the same name.
    EXPECT_EQ(QFileInfo(par).absolutePath(),
              QFileInfo(jqtDir).absoluteFilePath() + u'/' + TJQT::NomePastaParametros());
    // The parameter file is removed after the run there too.
    EXPECT_FALSE(QFile::exists(par));
}

TEST_F(JQTTest, ParameterFileFailuresExplainThemselvesAndLeaveNothing)
{
    // A name the file system refuses.
    const QString longo(300, u'1');
    // A 300-character operator code makes a file name the file system refuses.
    const QString criar = Mensagem([&] { jqt.GravaArquivoParametros(longo, QStringLiteral("1|2")); });
    // The message quotes the full path, starting with the temporary folder.
    EXPECT_TRUE(criar.startsWith(QStringLiteral("Erro ao criar arquivo temporário \"") + tmpDir)) << criar.toStdString();
    EXPECT_TRUE(criar.endsWith(QStringLiteral(".par\". \rO Windows reportou o erro de número: 36"))) << criar.toStdString();

    // A write that fails (the file-size limit stands in for a full disk).
    TDiscoCheio disco(0);
    // Fails the test at once if the write limit could not be set.
    ASSERT_TRUE(disco.Ativo());
    const QString gravar = Mensagem([&] { jqt.GravaArquivoParametros(QStringLiteral("000123"), QStringLiteral("1|2")); });
    // Released straight after the call, so the normal write below is not limited.
    disco.Libera();
    EXPECT_TRUE(gravar.startsWith(QStringLiteral("Erro ao gravar dados no arquivo temporário \"") + Pasta() +
                                  QStringLiteral("/000123-")))
        << gravar.toStdString();
    EXPECT_TRUE(gravar.endsWith(QStringLiteral(".par\". \rO Windows reportou o erro de número: 27"))) << gravar.toStdString();
    // The half-written file is removed.
    EXPECT_TRUE(ArquivosTemporarios().isEmpty());

    // Written normally: owner-only, only letters.
    const QString par = jqt.GravaArquivoParametros(QStringLiteral("000123"), QStringLiteral("1|2"));
    // Mode 600 on the file itself, while its folder has 700.
    EXPECT_EQ(QFile::permissions(par), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile f(par);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read as Latin-1 and compared with the cipher of the same text, so the file holds nothing but
    // the cipher output.
    EXPECT_EQ(QString::fromLatin1(f.readAll()), BlowfishJQT::CifraParametros(QStringLiteral("1|2")));
}

TEST_F(JQTTest, StaleParameterFilesGoAtStartAndBeforeTheNextTransmission)
{
    // What a killed run leaves, beside what is not ours to delete.
    ASSERT_TRUE(QDir().mkpath(Pasta()));
    // Group and other access is set here so the test can check later that a run takes it away.
    QFile(Pasta()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Stale: a .par name in our folder that nobody holds.
    const QString velho = Pasta() + QStringLiteral("/000123-4242-00000.par");
    // Locked below, so it counts as belonging to a run still going on.
    const QString emUso = Pasta() + QStringLiteral("/000123-4343-00001.par");
    // Not a .par name, so cleanup must leave it.
    const QString alheio = Pasta() + QStringLiteral("/anotacoes.txt");
    // Earlier versions wrote straight into the temporary folder.
    const QString versaoAnterior = tmpDir + QStringLiteral("/000123-4444-00000.par");
    // The extra suffix keeps this name out of the pattern.
    const QString outroNome = tmpDir + QStringLiteral("/000123-4444-00000.par.bak");
    for (const QString& nome : {velho, emUso, alheio, versaoAnterior, outroNome})
        Grava(nome, "ABCDEFGHIJKLMNOP");
    // Another user's file of the same pattern (only root can make one here).
    const QString deOutroUsuario = tmpDir + QStringLiteral("/000999-4545-00000.par");
    // chown to another owner needs root, so without root this file is never created and the check
    // below expects it absent.
    if (geteuid() == 0) {
        Grava(deOutroUsuario, "ABCDEFGHIJKLMNOP");
        ASSERT_EQ(chown(QFile::encodeName(deOutroUsuario).constData(), 65534, 65534), 0);
    }
    // A run in progress elsewhere holds its file.
    QFile trava(emUso);
    ASSERT_TRUE(trava.open(QIODevice::ReadOnly));
    // A shared flock is enough to mark the file as in use.
    ASSERT_EQ(flock(trava.handle(), LOCK_SH), 0);

    // Start-up.
    EXPECT_EQ(TJQT::ApagaParametrosAntigos(), 2);
    EXPECT_FALSE(QFile::exists(velho));
    EXPECT_FALSE(QFile::exists(versaoAnterior));
    for (const QString& nome : {emUso, alheio, outroNome})
        EXPECT_TRUE(QFile::exists(nome)) << nome.toStdString();
    EXPECT_EQ(QFile::exists(deOutroUsuario), geteuid() == 0);

    // Before the next transmission.
    Grava(velho, "ABCDEFGHIJKLMNOP");
    Configura({{QStringLiteral("saida"), 0}});
    // Executa also clears stale files before it writes its own, and exit 0 maps to 1.
    EXPECT_EQ(Executa(), 1);
    EXPECT_FALSE(QFile::exists(velho));
    EXPECT_TRUE(QFile::exists(emUso));
    // The run brought the folder back to owner-only.
    EXPECT_EQ(QFile::permissions(Pasta()) & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup), 0)
        << "the folder is made owner-only again";

    // Once that run has ended its file is stale too.
    trava.close();
    // With the lock released, emUso is now stale, giving a count of 1.
    EXPECT_EQ(TJQT::ApagaParametrosAntigos(), 1);
    // Only the file that is not a .par remains.
    EXPECT_EQ(QDir(Pasta()).entryList(QDir::Files), QStringList{QStringLiteral("anotacoes.txt")});
}

TEST_F(JQTTest, FolderOfTheSameNameThatIsNotOursIsNeverUsed)
{
    // A link planted where our folder would be.
    const QString alvo = raiz.filePath(QStringLiteral("alvo"));
    ASSERT_TRUE(QDir().mkpath(alvo));
    Grava(alvo + QStringLiteral("/000123-1-00000.par"), "x");
    // Pasta() is now a symlink to alvo, holding a file whose name matches the pattern.
    ASSERT_TRUE(QFile::link(alvo, Pasta()));
    const QString msg = Mensagem([&] { Executa(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro ao criar arquivo temporário \"") + Pasta())) << msg.toStdString();
    // The run is refused with access denied instead of writing through the link.
    EXPECT_TRUE(msg.endsWith(QStringLiteral("O Windows informa que o acesso foi negado."))) << msg.toStdString();
    // Cleanup does not follow the link either: nothing is deleted and alvo keeps its file.
    EXPECT_EQ(TJQT::ApagaParametrosAntigos(), 0);
    EXPECT_EQ(QDir(alvo).entryList(QDir::Files), QStringList{QStringLiteral("000123-1-00000.par")});
    EXPECT_FALSE(QFile::exists(jqtDir + QStringLiteral("/recebido.ini")));
}

TEST_F(JQTTest, WindowIsDisabledAndCannotCloseWhileTheTransmitterRuns)
{
    QWidget janela;
    auto* botao = new QPushButton(QStringLiteral("Gravar"), &janela);
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    janela.show();
    jqt.SetJanela(&janela);
    // The helper waits 900 ms before it exits; the timer at 300 ms can only fire if Executa keeps
    // processing events while it waits.
    Configura({{QStringLiteral("saida"), 0}, {QStringLiteral("esperaMs"), 900}});

    bool habilitadaDurante = true, fechou = true, visivelDurante = false;
    QTimer::singleShot(300, [&] {
        habilitadaDurante = janela.isEnabled();
        botao->click(); // ignored by a disabled button
        // close() returns false when the close is refused.
        fechou = janela.close();
        visivelDurante = janela.isVisible();
    });
    EXPECT_EQ(Executa(), 1);
    EXPECT_FALSE(habilitadaDurante);
    EXPECT_FALSE(fechou);
    // Refusing the close must also leave the window shown.
    EXPECT_TRUE(visivelDurante);
    EXPECT_EQ(cliques, 0);
    // The window is enabled again once the run has ended.
    EXPECT_TRUE(janela.isEnabled());
    EXPECT_TRUE(janela.close()) << "closing works again once the transmitter has ended";
}

TEST_F(JQTTest, PendingProtocolGivesWhatIsStored)
{
    // What the data module sees of the driver.
    ILeitorProtocolo& leitor = jqt;
    const QString protocolos = jqtDir + QStringLiteral("/Protocolos/");
    // Without a stored protocol, reading throws this message.
    EXPECT_EQ(Mensagem([&] { leitor.LeProtocolo(kProtocolo); }), QStringLiteral("Arquivo de protocolo não encontrado!"));

    ASSERT_TRUE(QDir().mkpath(protocolos));
    Grava(protocolos + kProtocolo,
          ProtocoloXml(QStringLiteral("#2024000123##"), QStringLiteral("Comunicado: 15/03/2024 - Sequencial: 002")));
    leitor.LeProtocolo(kProtocolo);
    EXPECT_EQ(leitor.operadora(), QStringLiteral("000123"));
    EXPECT_EQ(leitor.NumeroProtocolo(), QStringLiteral("2024000123"));
    // Date and sequence come from the information text: "Comunicado: 15/03/2024 - Sequencial: 002"
    // gives 15 March 2024 and 2.
    EXPECT_EQ(leitor.DataComunicadoProtocolo(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(leitor.SequenciaComunicadoProtocolo(), 2);
    // Removing the protocol leaves the Protocolos folder empty.
    leitor.ApagaProtocolo(kProtocolo);
    EXPECT_TRUE(Protocolos().isEmpty());

    // Four texts that must be refused: an impossible date, trailing text after the sequence, a
    // missing colon and dash, and an empty value.
    for (const QString& info : {QStringLiteral("Comunicado: 31/02/2024 - Sequencial: 002"),
                                QStringLiteral("Comunicado: 15/03/2024 - Sequencial: 2 OR 1=1"),
                                QStringLiteral("Comunicado 15/03/2024 Sequencial 002"), QString()}) {
        Grava(protocolos + kProtocolo, ProtocoloXml(QStringLiteral("#2024000123##"), info));
        const QString msg = Mensagem([&] { leitor.LeProtocolo(kProtocolo); });
        EXPECT_TRUE(msg.contains(QStringLiteral("foi recusado"))) << info.toStdString();
        EXPECT_TRUE(leitor.NumeroProtocolo().isEmpty());
        // Each refusal frees the kProtocolo name.
        EXPECT_FALSE(QFile::exists(protocolos + kProtocolo)) << info.toStdString();
    }
    // Each refused file is kept aside under another name, so four remain.
    EXPECT_EQ(Protocolos().size(), 4);
}

TEST_F(JQTTest, NoticeThatTheXmlWasWritten)
{
    // Answers the expected message with mrOk and records every dialog shown.
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("O JQT informa que o XML já foi gravado!"), mrOk);
    jqt.MsgXMLGravado();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].type, mtInformation);
    // The component version and date are fixed strings.
    EXPECT_EQ(jqt.VersaoComponente(), QStringLiteral("1.0"));
    EXPECT_EQ(jqt.DataComponente(), QStringLiteral("11/05/2006 17:26"));
}

TEST(TJQTSchema, ProtocolNumberFitsItsColumn)
{
    // The schema is found relative to the fixtures folder.
    QFile schema(QDir::cleanPath(QStringLiteral(KVD_FIXTURES_DIR "/../../app/schema.sql")));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    const auto m = QRegularExpression(QStringLiteral("NR_PROTOCOLO_REGISTRO\\s+TEXT\\((\\d+)\\)"))
                       .match(QString::fromUtf8(schema.readAll()));
    ASSERT_TRUE(m.hasMatch());
    // Links the column width in the schema to the length the driver accepts, which the
    // thirty-digit case above tests.
    EXPECT_EQ(m.captured(1).toInt(), TJQT::TamanhoNumeroProtocolo);
}

TEST_F(JQTTest, PendingProtocolIsStoredThroughTheDataModule)
{
    TempDatabase db;
    // One untransmitted comunicado for 000123, 15 March 2024, sequence 2, matching the information
    // text Executa passes.
    db.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
               "VALUES ('000123', '2024-03-15', 2, 0, '3.1.5')");
    TdmKWS dm;
    db.Conecta(*dm.adoconKWS);
    // The data module reads the protocol through this driver.
    dm.SetLeitorProtocolo(&jqt);

    Configura({{QStringLiteral("protocoloTX"), QStringLiteral("#2024000123##")}});
    ASSERT_EQ(Executa(), 0);
    // Stores the number and marks the row transmitted; the checks below also expect the stored
    // protocol file to be removed.
    dm.RegistraProtocolo();
    // The module's connection is closed before the test reads the table through db.
    dm.adoconKWS->Close();

    EXPECT_EQ(db.Scalar("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").toString(), "2024000123");
    EXPECT_EQ(db.Scalar("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 1);
    EXPECT_TRUE(Protocolos().isEmpty());
}
