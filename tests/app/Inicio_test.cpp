// The start-up paths of the main window: connection, upgrade, version gate,
// failures, and the closing steps.
#include "app/BancoVazio.h"
#include "app/SelDiretorio.h"
#include "controls/ToolEdit.h"
#include "app/shell/Splash.h"
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/LockFile.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/BloqueioVisto.h"
#include "tests/support/DiscoCheio.h"
#include "tests/support/JanelaModal.h"
#include "tests/support/app/TempDatabase.h"
#include "tests/support/OutroUsuario.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the file's bytes, or the marker "<ausente>" when it cannot be opened. A missing file
// therefore differs from an empty one, which gives an empty array.
QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Fixture for the start-up tests; CriaModulo runs in SetUp, and Principal comes from the base
// class.
class Inicio : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        CriaModulo();
    }
    QString Ini(const QString& dir, const QString& key)
    {
        return TIniFile(dir + QStringLiteral("KVD.INI")).ReadString(QStringLiteral("Defaults"), key, QStringLiteral("<none>"));
    }

};

TEST_F(Inicio, FirstRunWritesTheIniAndConnects)
{
    ScriptedDialogs dialogs;
    // Built without connecting; ConectaBanco is then called directly.
    TfrmPrincipal& p = Principal(db_.Dir());
    EXPECT_EQ(p.windowTitle(), "KVD - Quorbel");
    p.ConectaBanco();
    EXPECT_TRUE(dmKWS->adoconKWS->Connected());
    // On a first run the INI is written with the folder the program was started from.
    EXPECT_EQ(Ini(db_.Dir(), "DiretorioBase"), db_.Dir());
    EXPECT_EQ(Ini(db_.Dir(), "Operadora"), "");
    EXPECT_EQ(VersaoSistema, "3.1.5");
    EXPECT_EQ(VersaoComunicado, "3.1.5");
    EXPECT_FALSE(p.Abortado());
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
    // The system version stored in TA_SISTEMA must match the program's.
    EXPECT_EQ(db_.Scalar("SELECT DE_VERSAO_SISTEMA FROM TA_SISTEMA").toString(), "3.1.5");
    // No operator yet: the adjustment menu stays off, operator selection is on.
    EXPECT_FALSE(p.mmReajuste->isEnabled());
    EXPECT_TRUE(p.mmSelecionaOperadora->isEnabled());
}

TEST_F(Inicio, RemembersTheOperatorOrFallsBackToTheFirstByName)
{
    db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES "
                "('000001', 'Zeta', '11222333000181'), ('200000', 'Alfa', '00000000000191')");
    // Two passes. '000001' exists and is kept. '999999' is unknown, so the fallback takes 'Alfa'
    // (200000) by name, though 'Zeta' has the lower code.
    for (const auto& [lembrada, esperada] :
         {std::pair{QStringLiteral("000001"), QStringLiteral("000001")}, {QStringLiteral("999999"), QStringLiteral("200000")}}) {
        TIniFile(db_.Dir() + "KVD.INI").WriteString("Defaults", "Operadora", lembrada);
        ScriptedDialogs dialogs;
        TfrmPrincipal& p = Principal(db_.Dir());
        p.ConectaBanco();
        EXPECT_EQ(p.Operadora(), esperada) << lembrada.toStdString();
        EXPECT_TRUE(p.mmReajuste->isEnabled());
        TCloseAction action = caFree;
        // Closing writes the operator in use back to the INI, which the next line reads.
        p.FormClose(action);
        EXPECT_EQ(Ini(db_.Dir(), "Operadora"), esperada);
        // InicioAbortado is a global, so it is reset before the next pass.
        InicioAbortado = false;
    }
}

TEST_F(Inicio, WrongDatabaseVersionShowsTheGateMessageAndCloses)
{
    // The database's version is set one step below the program's 3.1.5.
    db_.Execute("UPDATE TA_SISTEMA SET DE_VERSAO_BANCO = '3.1.4'");
    ScriptedDialogs dialogs;
    // The gate's box is answered with IDOK; its caption, icon and full text are checked below.
    dialogs.Expect("Versão do banco de dados inválida", IDOK);
    TfrmPrincipal& p = Principal(db_.Dir());
    p.show();  // the first showing connects
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    const DialogRequest& box = dialogs.Shown()[0];
    EXPECT_EQ(box.caption, "Erro de versão do Banco de Dados");
    EXPECT_EQ(box.icon, DialogIcon::Error);
    EXPECT_EQ(box.text, "Versão do banco de dados inválida : 3.1.4\r\rUtilize o Instalador do KVD com a opção de "
                        "Atualização para que\ro banco de dados seja atualizado para a versao: 3.1.5.");
    EXPECT_TRUE(p.Abortado());
    EXPECT_TRUE(InicioAbortado);
    EXPECT_FALSE(p.isVisible());  // closed through the closing steps
    EXPECT_EQ(Ini(db_.Dir(), "Operadora"), "");
    // Committed unchanged.
    EXPECT_EQ(db_.Scalar("SELECT DE_VERSAO_SISTEMA FROM TA_SISTEMA").toString(), "3.1.5");
}

// The closing window that follows the refusal opens centred on the screen, as
// it does on a normal "Sair".
TEST_F(Inicio, TheClosingWindowAfterTheVersionRefusalIsCentredOnTheScreen)
{
    db_.Execute("UPDATE TA_SISTEMA SET DE_VERSAO_BANCO = '3.1.4'");
    // Application-wide filter that records the geometry of the window named frmFinaliza when it is
    // shown. It returns false, so the event still reaches that window.
    struct Olheiro : QObject {
        std::optional<QRect> onde;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->objectName() == QLatin1String("frmFinaliza"))
                onde = static_cast<QWidget*>(o)->geometry();
            return false;
        }
    } olheiro;
    qApp->installEventFilter(&olheiro);
    ScriptedDialogs dialogs;
    dialogs.Expect("Versão do banco de dados inválida", IDOK);
    TfrmPrincipal& p = Principal(db_.Dir());
    p.show();
    // Removed before the local olheiro is destroyed at the end of the test.
    qApp->removeEventFilter(&olheiro);
    ASSERT_TRUE(olheiro.onde.has_value());
    const QPoint centro = p.screen()->availableGeometry().center();
    // A tolerance of 2 in Manhattan length allows for rounding when a size is odd.
    EXPECT_LE((olheiro.onde->center() - centro).manhattanLength(), 2)
        << olheiro.onde->x() << "," << olheiro.onde->y() << " on " << centro.x() << "," << centro.y();
}

TEST_F(Inicio, MissingProtocolColumnsAreAddedBeforeTheGateAndMissingItemColumnFailsIt)
{
    // A database of an older layout: no protocol columns and no franchise-after column.
    db_.Execute("DROP TABLE TB_COMUNICADO");
    // Recreated without NR_PROTOCOLO_REGISTRO or DT_PROTOCOLO_REGISTRO.
    db_.Execute("CREATE TABLE TB_COMUNICADO (NR_REGS_OPER TEXT(6) NOT NULL, DT_INIC_VIGN DATE NOT NULL, "
                "SEQ_COMUNICADO SMALLINT NOT NULL, IN_TRANSMITIDO BOOLEAN DEFAULT 0, VERSAO_KVD TEXT(20), "
                "PRIMARY KEY (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO))");
    db_.Execute("ALTER TABLE TB_ITEM_DESP_REAJUSTE RENAME TO VELHA");
    // The recreated items table lacks PC_FRANQUIA_ITEM_APOS.
    db_.Execute("CREATE TABLE TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER TEXT(6), VL_FRANQUIA_ITEM_ANTES DOUBLE, "
                "PC_FRANQUIA_ITEM_ANTES DOUBLE, VL_FRANQUIA_ITEM_APOS DOUBLE)");
    ScriptedDialogs dialogs;
    // The version in the text is 3.1.5 although the stored version is current, so the refusal
    // comes from the missing item column.
    dialogs.Expect("Versão do banco de dados inválida : 3.1.5\r", IDOK);
    TfrmPrincipal& p = Principal(db_.Dir());
    p.ConectaBanco();
    EXPECT_TRUE(p.Abortado());
    // A separate connection checks that the protocol columns were added before the gate refused.
    TConnection con;
    db_.Conecta(con);
    const QStringList cols = con.TableColumns("TB_COMUNICADO");
    EXPECT_TRUE(cols.contains("NR_PROTOCOLO_REGISTRO"));
    EXPECT_TRUE(cols.contains("DT_PROTOCOLO_REGISTRO"));
}

// A database written before the reports' indexes gets them when connected,
// and connecting again leaves them as they are.
TEST_F(Inicio, TheReportsIndexesAreAddedToAnOlderDatabase)
{
    // Fragments as sqlite_master stores the CREATE INDEX text.
    const QString indices[] = {
        "IX_PLANO_REGISTRO ON TB_PLANO_REAJUSTE (NR_REGS_OPER, NR_REG_PLANO, SEQ_PLANO)",
        "IX_REAJUSTE_CONTRATO ON TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, NR_CONTRATO, "
        "SEQ_REAJUSTE, SEQ_PLANO)"};
    db_.Execute("DROP INDEX IX_PLANO_REGISTRO");
    db_.Execute("DROP INDEX IX_REAJUSTE_CONTRATO");
    TfrmPrincipal& p = Principal(db_.Dir());
    p.ConectaBanco();
    ASSERT_FALSE(p.Abortado());
    // All index definitions joined by '|', read afresh for each check.
    auto criados = [this] {
        return db_.Scalar("SELECT group_concat(sql, '|') FROM sqlite_master WHERE type = 'index'").toString();
    };
    for (const QString& indice : indices)
        EXPECT_TRUE(criados().contains(indice)) << criados().toStdString();
    // A second upgrade pass must keep each index as it is.
    dmKWS->AtualizaEstruturaBanco();
    for (const QString& indice : indices)
        EXPECT_TRUE(criados().contains(indice)) << criados().toStdString();
}

TEST_F(Inicio, UpgradeHelpers)
{
    db_.Execute("DROP TABLE TB_COMUNICADO");
    // A table whose only other column is the first protocol column.
    db_.Execute("CREATE TABLE TB_COMUNICADO (NR_REGS_OPER TEXT(6), NR_PROTOCOLO_REGISTRO TEXT(30))");
    TConnection* con = dmKWS->adoconKWS;
    db_.Conecta(*con);
    EXPECT_TRUE(dmKWS->ExisteCampo("NR_PROTOCOLO_REGISTRO", "TB_COMUNICADO"));
    // The column lookup is case-sensitive.
    EXPECT_FALSE(dmKWS->ExisteCampo("nr_protocolo_registro", "TB_COMUNICADO"));
    // A table that does not exist reports no column.
    EXPECT_FALSE(dmKWS->ExisteCampo("NR_REGS_OPER", "NAO_EXISTE"));
    // Already upgraded by its first column: nothing else is added.
    dmKWS->AtualizaEstruturaBanco();
    EXPECT_FALSE(con->TableColumns("TB_COMUNICADO").contains("DT_PROTOCOLO_REGISTRO"));

    // A type name in lower case, "texto", is accepted.
    EXPECT_TRUE(dmKWS->CriaCampo("OBS", "TB_COMUNICADO", 0, "texto"));
    EXPECT_TRUE(dmKWS->CriaCampo("VALOR", "TB_COMUNICADO", -3, "REAL"));
    {
        ScriptedDialogs dialogs;
        dialogs.Expect("Caro desenvolvedor, defina o parâmetro do tipo do campo a ser criado como TEXTO, REAL, "
                       "INTEIRO ou DATA.",
                       mrOk);
        // A type outside TEXTO, REAL, INTEIRO and DATA shows the developer message and adds no
        // column.
        EXPECT_FALSE(dmKWS->CriaCampo("X", "TB_COMUNICADO", 5, "BLOB"));
    }
    const QStringList cols = con->TableColumns("TB_COMUNICADO");
    EXPECT_TRUE(cols.contains("OBS"));
    EXPECT_TRUE(cols.contains("VALOR"));
    EXPECT_FALSE(cols.contains("X"));
}

TEST_F(Inicio, AnErrorInsideTheGateRollsBackAndIsSilent)
{
    // Without TA_SISTEMA the gate's own query fails inside its transaction.
    db_.Execute("DROP TABLE TA_SISTEMA");
    ScriptedDialogs dialogs;  // nothing may be shown
    TfrmPrincipal& p = Principal(db_.Dir());
    p.ConectaBanco();
    EXPECT_TRUE(dmKWS->adoconKWS->Connected());
    EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
    EXPECT_FALSE(p.Abortado());
}

TEST_F(Inicio, MissingOrWronglyKeyedDatabaseIsAFailedConnectionAndIsNotReplaced)
{
    // Missing: compaction and connection both report.
    {
        QTemporaryDir vazio;
        const QString dir = vazio.path() + "/";
        ScriptedDialogs dialogs;
        // Boxes are expected in this order: first the compaction's, then the connection's.
        dialogs.Expect("Erro: O banco de dados \"" + dir + "KVD.MDB\" não foi encontrado.", mrOk);
        dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
        TfrmPrincipal& p = Principal(dir);
        p.ConectaBanco();
        EXPECT_FALSE(dmKWS->adoconKWS->Connected());
        EXPECT_FALSE(p.mmSelecionaOperadora->isEnabled());
        EXPECT_FALSE(p.mmReajuste->isEnabled());
        // A missing database is never created.
        EXPECT_FALSE(QFile::exists(dir + "KVD.MDB"));
    }
    // Keyed with another password: the file stays byte for byte.
    {
        QTemporaryDir outro;
        const QString dir = outro.path() + "/";
        // A database keyed with a different password.
        TConnection::CreateDatabase(dir + "KVD.MDB", "outra senha", "CREATE TABLE T (A INTEGER);");
        QFile f(dir + "KVD.MDB");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray antes = f.readAll();
        f.close();
        ScriptedDialogs dialogs;
        // The compaction's text is not fixed here; any box is answered OK.
        dialogs.ExpectAny(mrOk);  // the compaction cannot read it
        dialogs.Expect("Não foi possível estabelecer conexão", mrOk);
        TfrmPrincipal& p = Principal(dir);
        p.ConectaBanco();
        EXPECT_FALSE(dmKWS->adoconKWS->Connected());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), antes);
    }
}

TEST_F(Inicio, FileThatIsNotADatabaseOfOursFailsToConnectAndStaysUntouched)
{
    // An empty file (the engine would write a new database into it) and a file
    // of text: the compaction and the connection report, the base-directory
    // window is offered, and the file keeps every byte.
    for (const QByteArray& conteudo : {QByteArray(), QByteArray("KVD.MDB de mentira\r\n")}) {
        // The trace names the pass by content size: 0 or 20.
        SCOPED_TRACE(conteudo.size());
        QTemporaryDir pasta;
        const QString dir = pasta.path() + "/";
        {
            QFile f(dir + "KVD.MDB");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        ScriptedDialogs dialogs;
        dialogs.Expect("Erro: O arquivo \"" + dir + "KVD.MDB\" não é um banco de dados do sistema", mrOk);
        dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
        TfrmPrincipal& p = Principal(dir);
        int pedidos = 0;
        // Counts the offers and cancels each one.
        p.SelecionaDiretorio = [&](QWidget*) {
            ++pedidos;
            return false;
        };
        // The operator window must never open while there is no database.
        p.CadastraOperadora = [](QWidget*) { ADD_FAILURE() << "no operator window without a database"; };
        p.show();  // the first showing connects
        // Activation without a connection offers the base-directory window once.
        p.FormActivate();
        EXPECT_FALSE(dmKWS->adoconKWS->Connected());
        EXPECT_FALSE(p.Abortado());
        EXPECT_EQ(pedidos, 1);
        EXPECT_EQ(dialogs.Shown().size(), 2u);
        QFile f(dir + "KVD.MDB");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), conteudo);
        // No other file, journal or copy, may be left in the folder.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{"KVD.INI", "KVD.MDB"}));
        p.close();
        InicioAbortado = false;
    }
}

TEST_F(Inicio, DatabaseThatCannotBeWrittenSaysSoAndWhyInPortuguese)
{
    const QString banco = db_.File();
    const QByteArray dirBanco = QFile::encodeName(QFileInfo(banco).absolutePath());
    // The executable's folder (with KVD.INI) stays writable; the database's is another.
    QTemporaryDir exe;
    ASSERT_EQ(chmod(QFile::encodeName(exe.path()).constData(), 0777), 0);
    TIniFile(exe.path() + "/KVD.INI").WriteString("Defaults", "DiretorioBase", QFileInfo(banco).absolutePath());
    TIniFile(exe.path() + "/KVD.INI").WriteString("Defaults", "Operadora", "");
    ASSERT_EQ(chmod(QFile::encodeName(exe.path() + "/KVD.INI").constData(), 0666), 0);
    const struct {
        const char* nome;
        // Modes for the database's folder and for the file, one pair per case.
        mode_t pasta, arquivo;
        const char* motivo;
    } casos[] = {
        {"read-only file", 0777, 0444, "o arquivo está protegido contra gravação (somente leitura)"},
        {"read-only folder", 0555, 0666, "não há permissão de gravação no diretório"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Folder mode first, then file mode; with 0555 on the folder the file's chmod still works
        // for its owner.
        ASSERT_EQ(chmod(dirBanco.constData(), c.pasta), 0);
        ASSERT_EQ(chmod(QFile::encodeName(banco).constData(), c.arquivo), 0);
        QFile f(banco);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray antes = f.readAll();
        f.close();
        ScriptedDialogs dialogs;
        dialogs.Expect("não pode ser gravado", mrOk);
        dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
        {
            // The connection attempt runs while OutroUsuario is in scope, and the window is closed
            // inside it.
            OutroUsuario outro;
            TfrmPrincipal& p = Principal(exe.path() + "/");
            p.SelecionaDiretorio = [](QWidget*) { return false; };
            p.show();
            EXPECT_FALSE(dmKWS->adoconKWS->Connected());
            p.close();
            InicioAbortado = false;
        }
        ASSERT_EQ(dialogs.Shown().size(), 2u);
        const QString texto = dialogs.Shown()[0].text;
        EXPECT_TRUE(texto.startsWith("Erro: O banco de dados \"" + QFileInfo(banco).absolutePath() + "/KVD.MDB\" não "
                                     "pode ser gravado: "))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << texto.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), antes);
        f.close();
    }
    // Restores modes so the temporary folder can be removed; this is skipped if an ASSERT ended
    // the test early.
    chmod(dirBanco.constData(), 0755);
    chmod(QFile::encodeName(banco).constData(), 0644);
}

TEST_F(Inicio, ActivationWithoutConnectionOffersTheBaseDirectoryAndRetries)
{
    QTemporaryDir vazio;
    const QString dir = vazio.path() + "/";
    ScriptedDialogs dialogs;
    // Two boxes, for the failed compaction and the failed connection, answered without checking
    // their text.
    dialogs.ExpectAny(mrOk).ExpectAny(mrOk);
    TfrmPrincipal& p = Principal(dir);
    p.ConectaBanco();
    ASSERT_FALSE(dmKWS->adoconKWS->Connected());
    int pedidos = 0;
    p.SelecionaDiretorio = [&](QWidget*) {
        ++pedidos;
        // The stub points the INI at the real database and confirms, so the retry connects.
        TIniFile(dir + "KVD.INI").WriteString("Defaults", "DiretorioBase", db_.Dir());
        return true;
    };
    int cadastros = 0;
    p.CadastraOperadora = [&](QWidget*) { ++cadastros; };
    p.FormActivate();
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(dmKWS->adoconKWS->Connected());
    // Reason names are expected only after a successful connection.
    EXPECT_EQ(NomesMotivoReajuste[0], "Variação de Custos assistenciais");
    EXPECT_EQ(NomesMotivoReajuste[3], "Outra");
    EXPECT_EQ(cadastros, 1);  // an empty operator table asks for the first operator
}

TEST_F(Inicio, FirstConnectionClosesTheSplash)
{
    ScriptedDialogs dialogs;
    // QPointer becomes null once the splash is deleted.
    QPointer<TfrmSplash> splash = new TfrmSplash();
    splash->show();
    TfrmPrincipal& p = Principal(db_.Dir());
    p.SetSplash(splash);
    splash->SetProgresso(100);
    p.ConectaBanco();
    // Runs pending deferred deletions, so a splash deleted with deleteLater is gone before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    // A second connection with no splash left must still connect.
    p.ConectaBanco();  // a later connection has no splash to move
    EXPECT_TRUE(dmKWS->adoconKWS->Connected());
}

}  // namespace

namespace {

TEST_F(Inicio, ActivationReadsAtMostFourReasonsAndNeedsAConnection)
{
    // Without a connection and with the directory window cancelled, nothing
    // is read and no box appears.
    {
        QTemporaryDir vazio;
        ScriptedDialogs dialogs;
        // Two boxes for the missing database, answered OK.
        dialogs.ExpectAny(mrOk).ExpectAny(mrOk);
        TfrmPrincipal& p = Principal(vazio.path() + "/");
        p.ConectaBanco();
        p.SelecionaDiretorio = [](QWidget*) { return false; };
        p.CadastraOperadora = [](QWidget*) { ADD_FAILURE() << "no operator window without a database"; };
        p.FormActivate();
        EXPECT_EQ(dialogs.Shown().size(), 2u);
    }
    // A fifth reason, code 5.
    db_.Execute("INSERT INTO TA_MOTIVO_REAJUSTE (CD_MOTIVO_REAJUSTE, NM_MOTIVO_REAJUSTE) VALUES (5, 'Quinto')");
    ScriptedDialogs dialogs;
    TfrmPrincipal& p = Principal(db_.Dir());
    p.CadastraOperadora = [](QWidget*) {};
    p.ConectaBanco();
    p.FormActivate();
    // Index 3 still holds the fourth reason, so the fifth never replaces it.
    EXPECT_EQ(NomesMotivoReajuste[3], "Outra");
}

}  // namespace

namespace {

TEST_F(Inicio, StartUpFailuresSayTheirCauseInPortuguese)
{
    // The base directory as the INI holds it after a first run: with its
    // trailing separator, so that the file's path has a doubled one.
    QTemporaryDir pasta;
    const QString dir = pasta.path() + "/";
    // Adds 61-byte components ('p' times 60 plus '/') until the encoded path of KVD.MDB is longer
    // than MaxPathLength. For example, if dir plus "/KVD.MDB" took 40 bytes and the limit were
    // 100, one step gives 101 and the loop stops.
    const QString dirLongo = [&] {
        QString d = dir;
        while (QFile::encodeName(d + "/KVD.MDB").size() <= TConnection::MaxPathLength())
            d += QString(60, QLatin1Char('p')) + "/";
        return d;
    }();
    const struct {
        const char* nome;
        QString diretorio;
        std::function<void(const QString& arquivo)> prepara;
        QString texto;
        bool conecta;
    } casos[] = {
        {"missing", dir, [](const QString&) {}, "O banco de dados \"" + dir + "KVD.MDB\" não foi encontrado.", false},
        {"not a database", dir,
         [](const QString& arquivo) {
             QFile f(arquivo);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("texto qualquer\r\n");
         },
         "O arquivo \"" + dir + "KVD.MDB\" não é um banco de dados do sistema (formato desconhecido ou senha "
                                "diferente).",
         false},
        {"path too long", dirLongo,
         [&](const QString& arquivo) {
             ASSERT_TRUE(QDir().mkpath(dirLongo));
             ASSERT_TRUE(QFile::copy(db_.File(), arquivo));
         },
         "O caminho do banco de dados \"" + dirLongo + "KVD.MDB\" é longo demais: tem " +
             QString::number(QFile::encodeName(dirLongo + "/KVD.MDB").size()) + " caracteres e o limite é " +
             QString::number(TConnection::MaxPathLength()) +
             ". Coloque o banco de dados num diretório de caminho mais curto.",
         false},
        {"disk full", dir, [&](const QString& arquivo) { ASSERT_TRUE(QFile::copy(db_.File(), arquivo)); },
         "O disco do banco de dados \"" + dir + "KVD.MDB\" está cheio: libere espaço no disco e tente novamente.",
         true},
        {"in use by another program", dir, [&](const QString& arquivo) { ASSERT_TRUE(QFile::copy(db_.File(), arquivo)); },
         "O banco de dados \"" + dir + "KVD.MDB\" está em uso por outro programa, que o mantém bloqueado. Feche o "
                                       "outro programa e tente novamente.",
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // dir ends in '/', so the path has the doubled separator that the INI holds after a first
        // run.
        const QString arquivo = c.diretorio + "/KVD.MDB";
        // Removes the previous case's file before preparing this one.
        QFile::remove(arquivo);
        c.prepara(arquivo);
        TIniFile(dir + "KVD.INI").WriteString("Defaults", "DiretorioBase", c.diretorio);
        // Another program's transaction over the whole file.
        TConnection outro;
        // Another connection opens the same file and holds BEGIN EXCLUSIVE, so every access from
        // the program has to wait.
        if (std::string(c.nome) == "in use by another program") {
            outro.SetDatabaseName(arquivo);
            outro.SetPassword(SenhaBanco());
            outro.Open();
            outro.Execute("BEGIN EXCLUSIVE");
        }
        ScriptedDialogs dialogs;
        dialogs.Expect("Erro: " + c.texto, mrOk);
        if (!c.conecta)
            dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
        TfrmPrincipal& p = Principal(dir);
        // The other program's lock is waited for as briefly as a test can
        // afford; the program's own wait is seconds long, twice at start-up.
        dmKWS->adoconKWS->SetBusyTimeout(50);
        {
            // The disk-full condition is held only around ConectaBanco and released at the end of
            // its block.
            std::optional<TDiscoCheio> cheio;
            if (std::string(c.nome) == "disk full")
                cheio.emplace(20000);
            p.ConectaBanco();
        }
        ASSERT_FALSE(dialogs.Shown().empty());
        // The first box must match exactly; a second box, when expected, is only scripted.
        EXPECT_EQ(dialogs.Shown()[0].text.toStdString(), ("Erro: " + c.texto).toStdString());
        EXPECT_EQ(dmKWS->adoconKWS->Connected(), c.conecta);
        p.close();
        dmKWS->adoconKWS->Close();
        InicioAbortado = false;
    }
}

TEST_F(Inicio, AnUnreadableIniIsReportedKeptAsideAndTheProgramGoesOnWithoutIt)
{
    // The database beside the executable is the one used without an INI.
    const QString ini = db_.Dir() + "KVD.INI";
    // Explicit lengths keep the embedded zero bytes. The last case is a UTF-16 BOM followed by 36
    // UTF-16 units, one of them an unpaired high surrogate.
    const QByteArray ilegiveis[] = {
        QByteArray("\xFF\xFE[\0D\0e\0f\0", 9),                  // UTF-16 broken after its mark
        QByteArray("[Defaults]\r\nDiretorioBase=/dados\0\0\r\n", 36),  // zero bytes in text
        // ANSI text with one stray zero byte, at an odd offset and at an even one.
        QByteArray("[Defaults]\r\nDiretorioBase=/dados\r\nOperadora=1\0" "234567\r\n", 54),
        QByteArray("[Defaults]\r\nDiretorioBase=/dados\r\nOperadora=12\0" "34567\r\n", 54),
        // UTF-16 with half of a pair alone, after a base directory that is not to be used.
        QByteArray("\xFF\xFE") +
            QByteArray(reinterpret_cast<const char*>(u"[Defaults]\r\nDiretorioBase=/dados\r\n\xD800" u"A"), 2 * 36),
    };
    for (const QByteArray& bytes : ilegiveis) {
        SCOPED_TRACE(bytes.size());
        QFile::remove(ini);
        // Removes the INI and any earlier ".ilegivel" copy, so each case starts clean.
        QFile::remove(ini + ".ilegivel");
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        ScriptedDialogs dialogs;
        dialogs.Expect("O arquivo de configuração \"" + ini + "\" não está num formato de texto reconhecido.\rEle "
                       "foi guardado sem alterações como \"" + ini + ".ilegivel\" e um novo arquivo de configuração "
                       "será criado.\rSerá usado o banco de dados do diretório do programa",
                       mrOk);
        TfrmPrincipal& p = Principal(db_.Dir());
        p.ConectaBanco();
        EXPECT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].icon, DialogIcon::Warning);
        EXPECT_TRUE(dmKWS->adoconKWS->Connected());
        // The unreadable file is kept aside byte for byte.
        EXPECT_EQ(Conteudo(ini + ".ilegivel"), bytes);
        EXPECT_EQ(Ini(db_.Dir(), "DiretorioBase"), db_.Dir());
        TCloseAction action = caFree;
        p.FormClose(action);
        // Closing writes only the new INI; the copy set aside is left as it was.
        EXPECT_EQ(Conteudo(ini + ".ilegivel"), bytes);
        EXPECT_EQ(Ini(db_.Dir(), "Operadora"), "");
        InicioAbortado = false;
    }
}

TEST_F(Inicio, ADatabaseInUseByAnotherCopyIsNotTouchedAndTheBaseDirectoryIsOffered)
{
    // The other copy runs on this computer: its lock beside the file.
    TLockFile outraCopia(TLockFile::For(db_.Dir() + "/KVD.MDB"));
    ASSERT_EQ(outraCopia.TryLock(), TLockFile::TResult::Locked);
    const QByteArray antes = Conteudo(db_.File());
    ScriptedDialogs dialogs;
    // The holder named is this computer and this process's pid.
    dialogs.Expect("O banco de dados \"" + db_.File() + "\" está em uso por outro KVD: computador \"" +
                       TLockFile::HostName() + "\", processo " + QString::number(getpid()) + ", desde ",
                   mrOk);
    dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
    TfrmPrincipal& p = Principal(db_.Dir());
    int pedidos = 0;
    p.SelecionaDiretorio = [&](QWidget*) {
        ++pedidos;
        return false;
    };
    p.show();  // connects, then offers the base directory
    p.FormActivate();
    EXPECT_FALSE(dmKWS->adoconKWS->Connected());
    EXPECT_GE(pedidos, 1);
    EXPECT_EQ(Conteudo(db_.File()), antes);  // not even compacted
    p.close();
}

// The lock on the database file stays with the run's connection through a
// new connection to the same file (its compaction included), also by
// another name of it (a hard link in another folder); a new base directory
// with another database moves it there.
TEST_F(Inicio, TheLockOnTheDatabaseFileFollowsTheConnectionByAnyNameOfItAndMovesWithTheBaseDirectory)
{
    // ::link makes a hard link, so both paths name the same file.
    QTemporaryDir link, outra;
    ASSERT_EQ(::link(QFile::encodeName(db_.File()).constData(),
                     QFile::encodeName(link.path() + "/KVD.MDB").constData()),
              0);
    ASSERT_TRUE(QFile::copy(db_.File(), outra.path() + "/KVD.MDB"));
    ScriptedDialogs dialogs;  // no box: never refused by its own lock
    TfrmPrincipal& p = Principal(db_.Dir());
    const QString ini = db_.Dir() + "KVD.INI";
    // No lock exists before connecting.
    EXPECT_FALSE(kvd_teste::BloqueadoParaOutros(db_.File()));
    p.ConectaBanco();
    ASSERT_TRUE(dmKWS->adoconKWS->Connected());
    EXPECT_TRUE(kvd_teste::BloqueadoParaOutros(db_.File()));
    // Reconnecting to the same file keeps the lock.
    p.ConectaBanco();
    ASSERT_TRUE(dmKWS->adoconKWS->Connected());
    EXPECT_TRUE(kvd_teste::BloqueadoParaOutros(db_.File()));

    // The connection uses the link's path while the lock stays on the same file under its original
    // name.
    TIniFile(ini).WriteString("Defaults", "DiretorioBase", link.path());
    p.ConectaBanco();
    ASSERT_TRUE(dmKWS->adoconKWS->Connected());
    EXPECT_EQ(dmKWS->adoconKWS->DatabaseName(), link.path() + "/KVD.MDB");
    EXPECT_TRUE(kvd_teste::BloqueadoParaOutros(db_.File()));

    // A different database moves the lock to it and frees the first.
    TIniFile(ini).WriteString("Defaults", "DiretorioBase", outra.path());
    p.ConectaBanco();
    ASSERT_TRUE(dmKWS->adoconKWS->Connected());
    EXPECT_FALSE(kvd_teste::BloqueadoParaOutros(db_.File()));
    EXPECT_TRUE(kvd_teste::BloqueadoParaOutros(outra.path() + "/KVD.MDB"));
    // Closing the connection releases the last lock.
    dmKWS->adoconKWS->Close();
    EXPECT_FALSE(kvd_teste::BloqueadoParaOutros(outra.path() + "/KVD.MDB"));
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(Inicio, ACopyKeptOutByAnotherLeavesTheOperatorItRemembersAndKeepsTheDirectoryChosen)
{
    // The copy that holds the database remembers its operator in the shared
    // file; a second directory is held by a copy too.
    const QString ini = db_.Dir() + "KVD.INI";
    TIniFile(ini).WriteString("Defaults", "DiretorioBase", db_.Dir());
    TIniFile(ini).WriteString("Defaults", "Operadora", "000001");
    QTemporaryDir outra;
    ASSERT_TRUE(QFile::copy(db_.File(), outra.path() + "/KVD.MDB"));
    TLockFile copia1(TLockFile::For(db_.File())), copia2(TLockFile::For(outra.path() + "/KVD.MDB"));
    ASSERT_EQ(copia1.TryLock(), TLockFile::TResult::Locked);
    ASSERT_EQ(copia2.TryLock(), TLockFile::TResult::Locked);
    ScriptedDialogs dialogs;
    for (int i = 0; i < 2; ++i)
        dialogs.Expect("O banco de dados \"", mrOk).Expect("Não foi possível estabelecer conexão", mrOk);
    TfrmPrincipal& p = Principal(db_.Dir());
    p.ConectaBanco();
    // The user points the base-directory window at the other directory.
    kvd_teste::QuandoAbrir<TfrmSelDiretorio>([&](TfrmSelDiretorio& w) {
        ASSERT_EQ(QApplication::focusWidget(), w.dedtDirBanco);
        QTest::keyClick(w.dedtDirBanco, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.dedtDirBanco, outra.path());
        QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
    });
    // Confirming returns true.
    ASSERT_TRUE(p.SelecionaDiretorio(&p));
    p.ConectaBanco();
    EXPECT_FALSE(dmKWS->adoconKWS->Connected());
    TCloseAction action = caFree;
    p.FormClose(action);
    EXPECT_EQ(dialogs.Shown().size(), 4u);
    EXPECT_EQ(Ini(db_.Dir(), "DiretorioBase"), outra.path());
    // The refused copy leaves the remembered operator unchanged while keeping the new directory.
    EXPECT_EQ(Ini(db_.Dir(), "Operadora"), "000001");
}

TEST_F(Inicio, ALockThatNamesNoHolderIsTakenOverAndOneThatCannotBeRemovedIsNamed)
{
    const QString bloqueio = TLockFile::For(db_.File());
    // Empty (the power went between creating it and writing it) and garbled:
    // no box, the program connects and the lock is its own.
    for (const QByteArray& conteudo : {QByteArray(), QByteArray("\x01\x02lixo\n\n", 8)}) {
        SCOPED_TRACE(conteudo.size());
        {
            QFile f(bloqueio);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        ScriptedDialogs dialogs;
        TfrmPrincipal& p = Principal(db_.Dir());
        p.ConectaBanco();
        EXPECT_TRUE(dialogs.Shown().empty());
        EXPECT_TRUE(dmKWS->adoconKWS->Connected());
        QFile f(bloqueio);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The program's lock starts with its own pid.
        EXPECT_EQ(f.readLine().trimmed(), QByteArray::number(qint64(getpid())));
        f.close();
        dmKWS->adoconKWS->Close();
        // Closing the connection removes the lock.
        EXPECT_FALSE(QFile::exists(bloqueio));
    }
    // A folder of that name cannot be removed by the program: the user is
    // told what to remove, and the database is left alone.
    ASSERT_TRUE(QDir().mkdir(bloqueio));
    const QByteArray antes = Conteudo(db_.File());
    const QString texto = "O banco de dados \"" + db_.File() + "\" não pode ser usado: a reserva \"" + bloqueio +
                          "\" não indica nenhum KVD aberto, mas não pôde ser retirada.\rApague \"" + bloqueio +
                          "\" e tente novamente.";
    ScriptedDialogs dialogs;
    dialogs.Expect(texto, mrOk);
    dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
    TfrmPrincipal& p = Principal(db_.Dir());
    p.ConectaBanco();
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].text, texto);
    EXPECT_EQ(dialogs.Shown()[0].icon, DialogIcon::Error);
    EXPECT_FALSE(dmKWS->adoconKWS->Connected());
    EXPECT_EQ(Conteudo(db_.File()), antes);
    EXPECT_TRUE(QFileInfo(bloqueio).isDir());
}

TEST_F(Inicio, ALockOfAnotherComputerIsTakenOverOnlyWhenTheUserConfirms)
{
    const QString bloqueio = TLockFile::For(db_.Dir() + "/KVD.MDB");
    for (const int resposta : {IDNO, IDYES}) {
        SCOPED_TRACE(resposta);
        {
            QFile f(bloqueio);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Lock text: pid, program name and host name, one per line.
            f.write("4321\nkvd\nESTACAO-7\n");
        }
        // The date in the box comes from the lock's modification time, to the minute.
        const QString desde = QFileInfo(bloqueio).lastModified().toString("dd/MM/yyyy hh:mm");
        ScriptedDialogs dialogs;
        dialogs.Expect("O banco de dados \"" + db_.File() + "\" está reservado pelo KVD do computador \"ESTACAO-7\" "
                       "(processo 4321) desde " + desde + ".",
                       resposta);
        if (resposta == IDNO)
            dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
        TfrmPrincipal& p = Principal(db_.Dir());
        p.ConectaBanco();
        // IDNO adds the connection-failure box; IDYES takes the database over.
        ASSERT_EQ(dialogs.Shown().size(), resposta == IDNO ? 2u : 1u);
        EXPECT_EQ(dialogs.Shown()[0].caption, "Banco de dados em uso");
        EXPECT_EQ(dmKWS->adoconKWS->Connected(), resposta == IDYES);
        QFile f(bloqueio);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // After IDNO the other computer's lock still names pid 4321.
        EXPECT_EQ(f.readLine().trimmed(), resposta == IDYES ? QByteArray::number(qint64(getpid())) : "4321");
        f.close();
        // Closing the connection releases the lock, also when reconnecting
        // to the same file keeps it in between.
        if (resposta == IDYES) {
            // Reconnecting to the same file keeps the lock, and the Close that follows removes it.
            p.ConectaBanco();
            EXPECT_TRUE(dmKWS->adoconKWS->Connected());
            dmKWS->adoconKWS->Close();
            EXPECT_FALSE(QFile::exists(bloqueio));
        }
    }
}

// A folder every account may write in, holding a database every account may
// write, as a shared network folder is.
void Compartilha(const QString& dir)
{
    // An ASSERT here returns only from this function; the calling test continues.
    ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), 0777), 0);
    const QString banco = dir + "/KVD.MDB";
    if (QFile::exists(banco)) {
        ASSERT_EQ(chmod(QFile::encodeName(banco).constData(), 0666), 0);
    }
}

// The database held by another copy, which the next copy meets through
// another path or cannot read the lock of: refused while the other runs, with
// the holder named and the database untouched; let in once it has closed.
TEST_F(Inicio, ADatabaseHeldByACopyWhoseLockThisCopyCannotReadOrReachesAnotherWayIsRefused)
{
    // This process's host and pid, which every refusal text names.
    const QString host = TLockFile::HostName(), pid = QString::number(getpid());
    const struct {
        const char* nome;
        bool esvaziada;   // its text removed by hand while the copy runs
        bool outraConta;  // the holder's umask keeps its lock from other accounts
        bool atalho;      // this copy's base directory holds a link to the database
        QString quem;
    } casos[] = {
        {"emptied by hand", true, false, false, ": computador \"" + host + "\", processo " + pid + ", desde "},
        {"another account's, unreadable", false, true, false,
         ": usuário \"root\", computador \"" + host + "\", processo " + pid + ", desde "},
        {"through a link to the database", false, false, true, ": computador \"" + host + "\", processo " + pid + ", desde "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the root-only case is skipped, with continue, so the other cases still run.
        if (c.outraConta && geteuid() != 0) {
            std::cout << "[  SKIPPED ] " << c.nome << ": only root can act as another account here\n";
            continue;
        }
        QTemporaryDir atalhos;
        QString diretorio = db_.Dir();
        if (c.atalho) {
            diretorio = atalhos.path();
            // A symbolic link to the database in another folder.
            ASSERT_TRUE(QFile::link(db_.File(), diretorio + "/KVD.MDB"));
            ASSERT_EQ(chmod(QFile::encodeName(diretorio).constData(), 0755), 0);
        }
        TIniFile(db_.Dir() + "KVD.INI").WriteString("Defaults", "DiretorioBase", diretorio);
        Compartilha(db_.Dir());
        // The lock's path beside the database.
        const QString bloqueio = db_.Dir() + "KVD.MDB.lock";
        auto outraCopia = std::make_unique<TLockFile>(TLockFile::For(db_.File()));
        // The umask is changed only around TryLock and then restored; 077 leaves the lock readable
        // by its owner alone.
        const mode_t mascara = umask(c.outraConta ? 077 : 022);
        ASSERT_EQ(outraCopia->TryLock(), TLockFile::TResult::Locked);
        umask(mascara);
        if (c.esvaziada) {
            // Truncated while the lock is still held.
            ASSERT_TRUE(QFile(bloqueio).resize(0));
        }
        const QByteArray banco = Conteudo(db_.File()), reserva = Conteudo(bloqueio);
        {
            std::optional<OutroUsuario> eu;
            if (c.outraConta)
                eu.emplace();
            ScriptedDialogs dialogs;
            // The doubled separator is collapsed, as the box shows the path.
            const QString texto = "O banco de dados \"" + QString(diretorio + "/KVD.MDB").replace("//", "/") +
                                  "\" está em uso por outro KVD" + c.quem;
            dialogs.Expect(texto, mrOk);
            dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
            TfrmPrincipal& p = Principal(db_.Dir());
            p.ConectaBanco();
            EXPECT_EQ(dialogs.Shown().size(), 2u);
            EXPECT_TRUE(!dialogs.Shown().empty() && dialogs.Shown()[0].icon == DialogIcon::Error);
            // The ending asks a named user only when the holder is another account.
            EXPECT_TRUE(!dialogs.Shown().empty() && dialogs.Shown()[0].text.endsWith(
                c.outraConta ? QString("\rO KVD é usado por um usuário de cada vez: peça ao usuário \"root\" que feche "
                                       "o programa e tente novamente.")
                             : QString("\rO KVD é usado por um usuário de cada vez: feche o outro programa e tente "
                                       "novamente.")))
                << dialogs.Texts().join("|").toStdString();
            EXPECT_FALSE(dmKWS->adoconKWS->Connected());
            p.close();
        }
        EXPECT_EQ(Conteudo(db_.File()), banco);
        EXPECT_EQ(Conteudo(bloqueio), reserva);
        EXPECT_TRUE(outraCopia->IsLocked());

        // The other copy closes: this one gets in, the database whole.
        outraCopia.reset();
        {
            std::optional<OutroUsuario> eu;
            if (c.outraConta)
                eu.emplace();
            ScriptedDialogs dialogs;
            TfrmPrincipal& p = Principal(db_.Dir());
            p.ConectaBanco();
            EXPECT_TRUE(dialogs.Shown().empty());
            EXPECT_TRUE(dmKWS->adoconKWS->Connected());
            // The new lock's first line is this process's pid.
            EXPECT_EQ(Conteudo(bloqueio).split('\n').value(0), pid.toUtf8());
            EXPECT_EQ(db_.Scalar("SELECT DE_VERSAO_BANCO FROM TA_SISTEMA").toString(), "3.1.5");
            p.close();
            dmKWS->adoconKWS->Close();
        }
        // No lock remains once the connection is closed.
        EXPECT_FALSE(QFileInfo::exists(bloqueio));
        InicioAbortado = false;
    }
}

// Another account's lock that this user cannot read, where this computer
// cannot show its program gone: the user is told whose it is and what to do,
// and the lock and the database are left alone.
TEST_F(Inicio, AnUnreadableLockOfAnotherAccountThatCannotBeShownFreeNamesItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account here";
    const QString bloqueio = db_.Dir() + "KVD.MDB.lock";
    {
        QFile f(bloqueio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A lock naming this computer, with a pid of 4321.
        f.write("4321\nkvd\n" + TLockFile::HostName().toUtf8() + "\n");
    }
    // Readable only by its owner, root.
    ASSERT_EQ(chmod(QFile::encodeName(bloqueio).constData(), 0600), 0);
    // The folder this account may read but not write.
    ASSERT_EQ(chmod(QFile::encodeName(db_.Dir()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(db_.File()).constData(), 0644), 0);
    const QString desde = QFileInfo(bloqueio).lastModified().toString("dd/MM/yyyy hh:mm");
    const QByteArray reserva = Conteudo(bloqueio), banco = Conteudo(db_.File());
    // The expected box names the owner, the lock's time and path, and says what to ask for.
    const QString texto = "O banco de dados \"" + db_.File() + "\" está reservado pelo KVD do usuário \"root\" desde " +
                          desde + "; a reserva \"" + bloqueio + "\" não pode ser lida por este usuário, e este "
                          "computador não pode verificar se aquele KVD ainda está aberto.\rO KVD é usado por um usuário "
                          "de cada vez: peça ao usuário \"root\" que feche o programa e tente novamente. Se ele já "
                          "estiver fechado, peça ao usuário \"root\" ou ao administrador da rede que apague \"" +
                          bloqueio + "\".";
    {
        OutroUsuario eu;
        ScriptedDialogs dialogs;
        dialogs.Expect(texto, mrOk);
        dialogs.Expect("Não foi possível estabelecer conexão com \rcom o banco de dados", mrOk);
        TfrmPrincipal& p = Principal(db_.Dir());
        p.ConectaBanco();
        EXPECT_EQ(dialogs.Texts(), QStringList({texto, "Não foi possível estabelecer conexão com \rcom o banco de dados"}));
        EXPECT_FALSE(dmKWS->adoconKWS->Connected());
        p.close();
    }
    EXPECT_EQ(Conteudo(bloqueio), reserva);
    EXPECT_EQ(Conteudo(db_.File()), banco);
}

// A link named as the lock that leads nowhere holds no database: the program
// removes the link, connects, and says nothing.
TEST_F(Inicio, ALinkToNothingNamedAsTheLockIsTakenOverWithoutAWord)
{
    const QString bloqueio = db_.Dir() + "KVD.MDB.lock";
    // A symbolic link into a folder that does not exist.
    ASSERT_TRUE(QFile::link(db_.Dir() + "sumiu/KVD.MDB.lock", bloqueio));
    ScriptedDialogs dialogs;
    TfrmPrincipal& p = Principal(db_.Dir());
    p.ConectaBanco();
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(dmKWS->adoconKWS->Connected());
    // The dangling link is replaced by the program's own lock.
    EXPECT_FALSE(QFileInfo(bloqueio).isSymLink());
    dmKWS->adoconKWS->Close();
    EXPECT_FALSE(QFileInfo::exists(bloqueio));
}

// Another account's "KVD.INI", which this user may not read, is not damaged:
// it is neither renamed, replaced nor written; this copy goes on with the
// defaults (the database beside the program) and its writes fail silently.
TEST_F(Inicio, AnIniOfAnotherAccountThisUserCannotReadIsLeftAsItIsAndTheDefaultsUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account here";
    const QString ini = db_.Dir() + "KVD.INI";
    // An INI pointing at a directory this copy must not use.
    TIniFile(ini).WriteString("Defaults", "DiretorioBase", "/srv/rede-da-outra-conta");
    TIniFile(ini).WriteString("Defaults", "Operadora", "000001");
    ASSERT_EQ(chmod(QFile::encodeName(ini).constData(), 0600), 0);
    Compartilha(db_.Dir());
    const QByteArray antes = Conteudo(ini);
    // Inode, owner and mode are saved before the attempt.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(ini).constData(), &st), 0);
    {
        OutroUsuario eu;
        ScriptedDialogs dialogs;
        TfrmPrincipal& p = Principal(db_.Dir());
        p.ConectaBanco();
        EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.Texts().join("|").toStdString();
        EXPECT_TRUE(dmKWS->adoconKWS->Connected());
        TCloseAction action = caFree;
        p.FormClose(action);
        EXPECT_TRUE(dialogs.Shown().empty());
    }
    struct stat depois {};
    ASSERT_EQ(stat(QFile::encodeName(ini).constData(), &depois), 0);
    EXPECT_EQ(Conteudo(ini), antes);
    // Same inode: the file was not replaced by a new one.
    EXPECT_EQ(depois.st_ino, st.st_ino);
    EXPECT_EQ(depois.st_uid, 0u);
    EXPECT_EQ(depois.st_mode & 0777, 0600u);
    // Hidden files are listed too, so no copy of the INI may exist.
    EXPECT_EQ(QDir(db_.Dir()).entryList({"KVD.INI*"}, QDir::Files | QDir::Hidden), QStringList{"KVD.INI"});
}

}  // namespace
