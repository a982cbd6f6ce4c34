/*
 * Exercises the keyed database layer. It covers opening and refusing files, compaction and its
 * damage report, parameter binding, typed values through posts, tables with ordering, locate and
 * truncation, transactions as savepoints, the Portuguese collation, and forward-only queries. Most
 * tests share the DataAccess fixture, which creates a fresh database from kScript in a temporary
 * directory and opens one connection. Other tests build their own files. Raw sqlite3 calls are
 * used to make a plain engine file and to walk a connection's statements through
 * TConexaoInterna::Handle, to see whether any still holds a read lock.
 */
#include "platform/db/Collation.h"
#include "platform/db/Connection.h"
#include "platform/db/ConexaoInterna.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QCryptographicHash>
#include <functional>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Defined before sqlite3.h is included, so that the header's declarations for keyed databases are
// visible.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("&7!4+9=2^5");

// T_OPER's names are out of byte order and mixed in case ("Beta", "alfa", "Gama"), so ordering and
// locate tests can tell byte order from case-insensitive matching and from the collation. NOME is
// 10 long for the truncation check. T_COM starts empty and its key has three columns. T_SIS has no
// primary key.
const QString kScript = QStringLiteral(R"(
CREATE TABLE T_OPER (COD TEXT(6) NOT NULL PRIMARY KEY, NOME TEXT(10), EMAIL TEXT(255));
CREATE TABLE T_COM (COD TEXT(6) NOT NULL, DT DATE NOT NULL, SEQ SMALLINT NOT NULL,
  ENVIADO BOOLEAN DEFAULT 0, PC DOUBLE, JUST LONGTEXT, PRIMARY KEY (COD, DT, SEQ));
CREATE TABLE T_SIS (VERSAO TEXT(20), BANCO TEXT(20));
INSERT INTO T_SIS VALUES ('1', '3.1.5');
INSERT INTO T_OPER VALUES ('000011', 'Beta', NULL), ('000021', 'alfa', 'a@b'), ('000031', 'Gama', NULL);
)");

// Gives each test its own keyed database with the kScript tables and one open connection. The
// temporary directory removes the file when the test ends.
class DataAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("t.db"));
        TConnection::CreateDatabase(file, kKey, kScript);
        con.SetDatabaseName(file);
        con.SetPassword(kKey);
        con.Open();
    }
    QTemporaryDir dir;
    QString file;
    TConnection con;
};

// SHA-256 of the whole file, used to show that a refused compaction changed nothing. A file that
// cannot be opened hashes like an empty one.
QByteArray Digest(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

TEST(Connection, RefusesMissingForeignOrWronglyKeyedFiles)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.db"));
    TConnection::CreateDatabase(good, kKey, kScript);

    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    struct Case {
        QString file, key;
    } cases[] = {{missing, kKey}, {garbage, kKey}, {good, QStringLiteral("wrong")}, {good, QString()}};
    for (const auto& c : cases) {
        TConnection con;
        con.SetDatabaseName(c.file);
        con.SetPassword(c.key);
        EXPECT_THROW(con.Open(), EDatabaseError) << c.file.toStdString();
        EXPECT_FALSE(con.Connected());
    }
    EXPECT_FALSE(QFile::exists(missing)) << "opening must never create the file";

    TConnection con;
    con.SetDatabaseName(good);
    con.SetPassword(kKey);
    EXPECT_NO_THROW(con.Open());
    // CreateDatabase refuses an existing file rather than overwriting it.
    EXPECT_THROW(TConnection::CreateDatabase(good, kKey, kScript), EDatabaseError);
}

namespace {

// An unreadable file yields a marker text, so it cannot compare equal to earlier bytes that were
// empty.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// An ASSERT failure here returns from this helper only; the calling test carries on.
void Write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs the action and returns the database error's message. Other exception types pass through,
// and an action that succeeds gives a marker text.
QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// File permissions bind only an unprivileged identity: a test run by root
// takes another one while it looks.
class AsAnotherUser {
public:
    // Switches the effective user only when running as root; otherwise the object does nothing.
    // Copying is deleted so the switch back in the destructor happens once.
    AsAnotherUser() : root_(geteuid() == 0)
    {
        if (root_) {
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~AsAnotherUser()
    {
        if (root_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    // Whether the constructor switched, so the destructor switches back only in that case.
    bool root_;
};

}  // namespace

TEST(Connection, FilesThatAreNotOursFailAndStayByteForByte)
{
    QTemporaryDir dir;
    // A plain database of the engine, not keyed.
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(plain).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (A); INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Keyed with our key, but without a single table.
    const QString bare = dir.filePath(QStringLiteral("bare.db"));
    TConnection::CreateDatabase(bare, kKey, QStringLiteral("CREATE TABLE X (A); DROP TABLE X;"));
    const struct {
        const char* name;
        QByteArray bytes;
    } made[] = {{"empty.db", {}}, {"one.db", "x"}, {"text.db", "Operadora;CNPJ\r\n000019;11222333000181\r\n"},
                {"zeros.db", QByteArray(4096, '\0')}};
    QStringList files{plain, bare};
    for (const auto& m : made) {
        files << dir.filePath(QString::fromLatin1(m.name));
        Write(files.last(), m.bytes);
    }
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = Bytes(file);
        TConnection con;
        con.SetDatabaseName(file);
        con.SetPassword(kKey);
        // The message must start with the unrecognized-format text followed by the file's path.
        // The streamed call opens again only to print the message when the check fails.
        EXPECT_TRUE(ErrorOf([&] { con.Open(); }).startsWith(QStringLiteral("Unrecognized database format '") + file))
            << ErrorOf([&] { con.Open(); }).toStdString();
        EXPECT_FALSE(con.Connected());
        EXPECT_THROW(TConnection::CompactDatabase(file, kKey), EDatabaseError);
        EXPECT_EQ(Bytes(file), before);
    }
    // Only the files made here may remain in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), files.size()) << "no journal or copy left";
}

TEST(Connection, FileOrDirectoryThatCannotBeWrittenIsRefusedWithTheReason)
{
    QTemporaryDir base;
    // The base directory is made readable and traversable, so only each case's own modes decide
    // the outcome.
    ASSERT_EQ(chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const struct {
        const char* name;
        mode_t dirMode, fileMode;
        const char* reason;
    } cases[] = {
        {"file", 0777, 0444, "o arquivo está protegido contra gravação (somente leitura)"},
        {"folder", 0555, 0666, "não há permissão de gravação no diretório"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = base.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/KVD.MDB");
        TConnection::CreateDatabase(file, kKey, kScript);
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
        ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), c.dirMode), 0);
        const QByteArray before = Bytes(file);
        QString opening, compacting;
        {
            // Under a non-root identity the modes apply; the identity comes back when this scope
            // ends.
            AsAnotherUser other;
            TConnection con;
            con.SetDatabaseName(file);
            con.SetPassword(kKey);
            opening = ErrorOf([&] { con.Open(); });
            EXPECT_FALSE(con.Connected());
            compacting = ErrorOf([&] { TConnection::CompactDatabase(file, kKey); });
        }
        // The open error and the compaction error both start with the same sentence naming the
        // file, and both give the case's reason.
        for (const QString& m : {opening, compacting}) {
            EXPECT_TRUE(m.startsWith(QStringLiteral("O banco de dados \"") + file + QStringLiteral("\" não pode ser "
                                                                                               "gravado: ")))
                << m.toStdString();
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.reason))) << m.toStdString();
        }
        EXPECT_EQ(Bytes(file), before);
        // Restores the directory's mode so the temporary directory can be removed.
        chmod(QFile::encodeName(dir).constData(), 0755);
    }
}

TEST_F(DataAccess, QueryBindsNamedParametersWhateverTheirCase)
{
    TQuery q;
    q.SetConnection(&con);
    // SQL() adds lines to the text. The parameters are written :Cod and :NOME and found below as
    // "cod" and "nome".
    q.SQL() << QStringLiteral("SELECT * FROM T_OPER") << QStringLiteral("WHERE COD = :Cod OR NOME = :NOME");
    q.ParamByName(QStringLiteral("cod")).SetAsString(QStringLiteral("000011"));
    // The text is bound as a value, so it matches no name and only the row with COD 000011 comes
    // back.
    q.ParamByName(QStringLiteral("nome")).SetAsString(QStringLiteral("x' OR '1'='1"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // Freshly opened on a row: neither end is reached, also when reopened.
    EXPECT_FALSE(q.Eof());
    q.Close();
    q.Open();
    EXPECT_FALSE(q.Eof());
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Beta"));
    // The size comes from the declared TEXT(10).
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME")).Size(), 10);
    EXPECT_THROW(q.FieldByName(QStringLiteral("NADA")), EDatabaseError);
    EXPECT_THROW(q.ParamByName(QStringLiteral("NADA")), EDatabaseError);
}

TEST_F(DataAccess, EmptyResultReadsAsNullZeroAndEmpty)
{
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT * FROM T_COM"));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("DT")).IsNull());
    // With no current row, each field reads its type's empty value: null, 0, empty text, false.
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQ")).AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COD")).AsString(), QString());
    EXPECT_FALSE(q.FieldByName(QStringLiteral("ENVIADO")).AsBoolean());

    TQuery agg;
    agg.SetConnection(&con);
    agg.SetSQL(QStringLiteral("SELECT MAX (SEQ) AS M FROM T_COM"));
    agg.Open();
    // An aggregate over no rows still yields one row, whose MAX is null.
    EXPECT_TRUE(agg.FieldByName(QStringLiteral("M")).IsNull());
}

TEST_F(DataAccess, TypedValuesRoundTripThroughPosts)
{
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT * FROM T_COM WHERE COD = :c"));
    q.ParamByName(QStringLiteral("c")).SetAsString(QStringLiteral("000011"));
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("COD")).SetAsString(QStringLiteral("000011"));
    q.FieldByName(QStringLiteral("DT")).SetAsDateTime(EncodeDate(2004, 2, 29));
    q.FieldByName(QStringLiteral("SEQ")).SetAsInteger(1);
    q.FieldByName(QStringLiteral("ENVIADO")).SetAsBoolean(true);
    q.FieldByName(QStringLiteral("PC")).SetAsFloat(12.5);
    // JUST is a text column, so "1.50" comes back unchanged rather than as a number.
    q.FieldByName(QStringLiteral("JUST")).SetAsString(QStringLiteral("1.50"));
    q.Post();

    TQuery r;
    r.SetConnection(&con);
    r.SetSQL(QStringLiteral("SELECT * FROM T_COM WHERE DT = :d AND ENVIADO = :e"));
    r.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2004, 2, 29));
    r.ParamByName(QStringLiteral("e")).SetAsBoolean(true);
    r.Open();
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.FieldByName(QStringLiteral("DT")).AsDateTime(), EncodeDate(2004, 2, 29));
    // Dates read as text in day/month/year form and floats with a decimal comma.
    EXPECT_EQ(r.FieldByName(QStringLiteral("DT")).AsString(), QStringLiteral("29/02/2004"));
    EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("PC")).AsFloat(), 12.5);
    EXPECT_EQ(r.FieldByName(QStringLiteral("PC")).AsString(), QStringLiteral("12,5"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("JUST")).AsString(), QStringLiteral("1.50"));

    // Edit by primary key, then delete.
    r.Edit();
    r.FieldByName(QStringLiteral("PC")).SetAsFloat(-3.25);
    r.Post();
    // Execute returns the number of rows affected. 1 shows the edit stored -3.25 in the row it
    // found by its key.
    EXPECT_EQ(con.Execute(QStringLiteral("UPDATE T_COM SET SEQ = SEQ WHERE PC = ?"), {-3.25}), 1);
    r.Delete();
    TQuery c;
    c.SetConnection(&con);
    c.SetSQL(QStringLiteral("SELECT COUNT (*) AS N FROM T_COM"));
    c.Open();
    EXPECT_EQ(c.FieldByName(QStringLiteral("N")).AsInteger(), 0);
}

TEST_F(DataAccess, RowsReadAtOpeningHoldARepeatedTextOnceAndEditAsBefore)
{
    con.Execute(QStringLiteral("INSERT INTO T_COM (COD, DT, SEQ, PC, JUST) VALUES (?, '2004-01-31', ?, ?, ?)"),
                {QStringLiteral("000011"), 1, 2.5, QStringLiteral("igual")});
    con.Execute(QStringLiteral("INSERT INTO T_COM (COD, DT, SEQ, PC, JUST) VALUES (?, '2004-01-31', ?, ?, ?)"),
                {QStringLiteral("000011"), 2, QVariant(), QStringLiteral("igual")});
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT * FROM T_COM ORDER BY SEQ"));
    q.Open();
    TField& just = q.FieldByName(QStringLiteral("JUST"));
    const QString primeira = just.AsString();
    q.Next();
    // Same data pointer: the text repeated in both rows is held once and shared.
    EXPECT_EQ(just.AsString().constData(), primeira.constData());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("PC")).IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("DT")).AsDateTime(), EncodeDate(2004, 1, 31));

    // Editing the second row gives it its own text, while the first row still reads "igual" and
    // 2.5.
    q.Edit();
    just.SetAsString(QStringLiteral("outra"));
    q.FieldByName(QStringLiteral("PC")).SetAsFloat(0.5);
    q.Post();
    q.First();
    EXPECT_EQ(just.AsString(), QStringLiteral("igual"));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("PC")).AsFloat(), 2.5);
    // Locate on two fields at once matches the edited row's new text and float, which is row 2.
    ASSERT_TRUE(q.Locate(QStringLiteral("JUST;PC"), QVariantList{QStringLiteral("outra"), 0.5}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQ")).AsInteger(), 2);
    // Refresh reads the rows again, and the edited text is still there, so it reached the file.
    q.Refresh();
    EXPECT_EQ(just.AsString(), QStringLiteral("outra"));
}

TEST_F(DataAccess, DuplicateKeyAndLockCarryTheTextsTheTranslationLooksFor)
{
    try {
        con.Execute(QStringLiteral("INSERT INTO T_OPER (COD) VALUES (?)"), {QStringLiteral("000011")});
        FAIL() << "duplicate key accepted";
    } catch (const EDatabaseError& e) {
        // The message is compared upper-cased, so the duplicate-key phrase is found whatever its
        // case.
        EXPECT_TRUE(e.Message().toUpper().contains(
            QStringLiteral("CREATE DUPLICATE VALUES IN THE INDEX, PRIMARY KEY, OR RELATIONSHIP")));
    }
    TConnection other;
    other.SetDatabaseName(file);
    other.SetPassword(kKey);
    other.Open();
    // The other connection's open transaction, once it has written, holds the write lock until the
    // rollback.
    TTransaction escrita(other);
    other.Execute(QStringLiteral("UPDATE T_OPER SET NOME = 'x'"));
    try {
        // busy_timeout is in milliseconds, so the blocked write fails within about 10 ms instead
        // of waiting.
        con.Execute(QStringLiteral("PRAGMA busy_timeout = 10"));
        con.Execute(QStringLiteral("UPDATE T_OPER SET NOME = 'y'"));
        FAIL() << "write under another writer's lock accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("currently locked")));
    }
    escrita.Rollback();
}

// A query opened again with the same text reuses its statement: between opens
// it must hold no lock, see the schema as it is now, and not outlive the
// handle it was made on.
TEST_F(DataAccess, AQueryOpenedAgainSeesNewColumnsHoldsNoLockAndFollowsTheConnection)
{
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT * FROM T_OPER WHERE COD >= :DESDE ORDER BY COD"));
    q.ParamByName(QStringLiteral("DESDE")).SetAsString(QStringLiteral("000000"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);

    TConnection other;
    other.SetDatabaseName(file);
    other.SetPassword(kKey);
    other.Open();
    other.Execute(QStringLiteral("PRAGMA busy_timeout = 10"));
    TTransaction escrita(other);
    EXPECT_NO_THROW(other.Execute(QStringLiteral("INSERT INTO T_OPER (COD, NOME) VALUES ('000041', 'Delta')")));
    // The commit succeeds only if the open query on the first connection holds no read lock.
    EXPECT_NO_THROW(escrita.Commit()) << "the open query holds a lock";
    other.Close();

    q.Close();
    q.ParamByName(QStringLiteral("DESDE")).SetAsString(QStringLiteral("000021"));
    q.Open();
    // With DESDE 000021 the rows are 000021, 000031 and the newly committed 000041, so the count
    // is 3 again but starts at 000021.
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COD")).AsString(), QStringLiteral("000021"));

    // The column is added after the statement was prepared, and the reopen with the same text must
    // show it.
    con.Execute(QStringLiteral("ALTER TABLE T_OPER ADD COLUMN FONE TEXT(20)"));
    q.Close();
    q.Open();
    EXPECT_NE(q.FindField(QStringLiteral("FONE")), nullptr);

    // Closed and opened again: the statement of the old handle is gone, and
    // the file can be rebuilt meanwhile.
    q.Close();
    con.Close();
    // Compaction needs the connection closed. The query, closed too, must not keep a statement of
    // the old handle.
    EXPECT_NO_THROW(TConnection::CompactDatabase(file, kKey));
    con.Open();
    q.Open();
    // The parameter still holds 000021, so the same three rows come back after the rebuild.
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_NE(q.FindField(QStringLiteral("FONE")), nullptr);

    q.Close();
    // A new text replaces the statement, so the query has one field, and the row committed by the
    // other connection is read.
    q.SetSQL(QStringLiteral("SELECT NOME FROM T_OPER WHERE COD = :C"));
    q.ParamByName(QStringLiteral("C")).SetAsString(QStringLiteral("000041"));
    q.Open();
    EXPECT_EQ(q.FieldCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Delta"));
}

TEST_F(DataAccess, TableOrdersLocatesAndTruncatesToFieldSize)
{
    TTable t;
    t.SetConnection(&con);
    t.SetTableName(QStringLiteral("T_OPER"));
    // Ordered by NOME byte by byte, the rows run Beta, Gama, alfa, because every capital sorts
    // before every small letter.
    t.SetIndexFieldNames(QStringLiteral("NOME"));
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Beta"));
    // The case-insensitive locate finds "alfa", which is the third row in this order.
    EXPECT_TRUE(t.Locate(QStringLiteral("NOME"), QStringLiteral("ALFA"), loCaseInsensitive));
    EXPECT_EQ(t.FieldByName(QStringLiteral("COD")).AsString(), QStringLiteral("000021"));
    EXPECT_FALSE(t.Locate(QStringLiteral("NOME"), QStringLiteral("ALFA")));
    // The case-sensitive locate fails and the cursor stays on "alfa", RecNo 3.
    EXPECT_EQ(t.RecNo(), 3) << "a failed locate keeps the current row";
    EXPECT_TRUE(t.Locate(QStringLiteral("COD;NOME"), QVariantList{QStringLiteral("000031"), QStringLiteral("Gama")}));
    // A partial key matches at the start of the text: "Ga" finds Gama.
    EXPECT_TRUE(t.Locate(QStringLiteral("NOME"), QStringLiteral("Ga"), loPartialKey));

    t.Append();
    t.FieldByName(QStringLiteral("COD")).SetAsString(QStringLiteral("000041"));
    // The 20-character name is cut to NOME's size of 10, "Um nome lo", both on the row and in the
    // file.
    t.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Um nome longo demais"));
    t.Post();
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Um nome lo"));
    t.Close();
    t.Open();
    EXPECT_TRUE(t.Locate(QStringLiteral("COD"), QStringLiteral("000041")));
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Um nome lo"));
}

TEST_F(DataAccess, TableWithoutKeyIsEditedInPlace)
{
    TTable t;
    t.SetConnection(&con);
    t.SetTableName(QStringLiteral("T_SIS"));
    // T_SIS has no primary key; the edit still updates its single row, which the query then reads.
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("VERSAO")).SetAsString(QStringLiteral("3.1.5"));
    t.Post();
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT VERSAO FROM T_SIS"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("VERSAO")).AsString(), QStringLiteral("3.1.5"));
}

TEST_F(DataAccess, BeforePostAbortLeavesTheRowInEditAndCalcFieldsFollow)
{
    TTable t;
    t.SetConnection(&con);
    t.SetTableName(QStringLiteral("T_OPER"));
    t.SetIndexFieldNames(QStringLiteral("COD"));
    // ROTULO is not a table column. OnCalcFields fills it for every row the cursor reaches.
    t.AddCalcField(QStringLiteral("ROTULO"), TFieldType::ftString, 30);
    t.OnCalcFields = [](TDataSet& d) {
        d.FieldByName(QStringLiteral("ROTULO")).SetAsString(d.FieldByName(QStringLiteral("COD")).AsString() + "-" +
                                                            d.FieldByName(QStringLiteral("NOME")).AsString());
    };
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("000011-Beta"));
    int scrolls = 0;
    // AfterScroll runs once per move, so one Next gives 1.
    t.AfterScroll = [&](TDataSet&) { ++scrolls; };
    t.Next();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("000021-alfa"));

    // The aborted Post throws EAbort, and the row stays in edit with its change pending. Once the
    // handler is cleared, the same Post writes it and ROTULO is recomputed from the new NOME.
    t.BeforePost = [](TDataSet&) { Abort(); };
    t.Edit();
    t.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("novo"));
    EXPECT_THROW(t.Post(), EAbort);
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    t.BeforePost = nullptr;
    t.Post();
    EXPECT_EQ(t.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("000021-novo"));
    t.Last();
    // Next from the last row sets Eof instead of moving.
    t.Next();
    EXPECT_TRUE(t.Eof());
}

TEST_F(DataAccess, NestedTransactionsAreSavepoints)
{
    auto count = [&] {
        TQuery q;
        q.SetConnection(&con);
        q.SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM T_OPER"));
        q.Open();
        return q.FieldByName(QStringLiteral("N")).AsInteger();
    };
    // Tracing the counts: the outer level inserts "1" (4 rows) and the inner level inserts "2"
    // (5). Rolling back the inner level returns to 4 at level 1, and the commit keeps those 4.
    TTransaction externa(con);
    con.Execute(QStringLiteral("INSERT INTO T_OPER (COD) VALUES (?)"), {QStringLiteral("1")});
    TTransaction interna(con);
    EXPECT_EQ(con.TransactionLevel(), 2);
    con.Execute(QStringLiteral("INSERT INTO T_OPER (COD) VALUES (?)"), {QStringLiteral("2")});
    interna.Rollback();
    EXPECT_EQ(con.TransactionLevel(), 1);
    EXPECT_EQ(count(), 4);
    externa.Commit();
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(count(), 4);

    TTransaction apaga(con);
    con.Execute(QStringLiteral("DELETE FROM T_OPER"));
    apaga.Rollback();
    EXPECT_EQ(count(), 4);
    // Once rolled back, the transaction is finished, and committing it raises.
    EXPECT_THROW(apaga.Commit(), EDatabaseError);
}

TEST_F(DataAccess, CompactionKeepsDataAndRefusesADamagedFile)
{
    con.Close();
    TConnection::CompactDatabase(file, kKey);
    con.Open();
    TTable t;
    t.SetConnection(&con);
    t.SetTableName(QStringLiteral("T_OPER"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    con.Close();

    // Cut the file short: the check must refuse it and leave it as it was.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Halving the file leaves a truncated database. Compaction must refuse it without touching
        // a byte, as the digest shows.
        f.resize(f.size() / 2);
    }
    const QByteArray before = Digest(file);
    EXPECT_THROW(TConnection::CompactDatabase(file, kKey), EDatabaseError);
    EXPECT_EQ(Digest(file), before);
    EXPECT_THROW(TConnection::CompactDatabase(dir.filePath(QStringLiteral("none.db")), kKey), EDatabaseError);
}

TEST(Connection, DamagedFileIsReportedInAFewLinesAndLeftAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.db"));
    TConnection::CreateDatabase(file, kKey, kScript);
    {
        TConnection con;
        con.SetDatabaseName(file);
        con.SetPassword(kKey);
        con.Open();
        TTransaction carga(con);
        // 3000 rows with 200-character texts spread the file over many pages. COD cycles through
        // 000000 to 000099, so (COD, DT, SEQ) stays unique through SEQ.
        for (int i = 0; i < 3000; ++i)
            con.Execute(QStringLiteral("INSERT INTO T_COM (COD, DT, SEQ, JUST) VALUES (?, '2004-01-31', ?, ?)"),
                        {QStringLiteral("%1").arg(i % 100, 6, 10, QLatin1Char('0')), i, QString(200, QLatin1Char('j'))});
        carga.Commit();
    }
    // One flipped byte in the middle of the tree makes the check find about
    // a hundred problems; the box that shows them must fit on the screen.
    QByteArray bytes = Bytes(file);
    const qsizetype at = bytes.size() / 2 + 100;
    // One changed byte in the middle of the file damages the tree of pages without making the
    // whole file unreadable.
    bytes[at] = char(bytes[at] ^ 0x40);
    Write(file, bytes);
    const QString message = ErrorOf([&] { TConnection::CompactDatabase(file, kKey); });
    // The message is split at CR: a title, three problems and a summary of the rest, five lines in
    // all.
    const QStringList lines = message.split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 5) << message.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("O arquivo do banco de dados \"%1\" está danificado:").arg(file));
    for (const QString& problem : lines.mid(1, 3))
        EXPECT_TRUE(problem.startsWith(QStringLiteral("Page ")) && !problem.contains(QLatin1Char('\n')))
            << problem.toStdString();
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("(e mais ")) && lines[4].endsWith(QStringLiteral(" problemas)")))
        << lines[4].toStdString();
    EXPECT_EQ(Bytes(file), bytes) << "a damaged file is not rebuilt";
}

TEST_F(DataAccess, BinaryColumnsRoundTripByteForByte)
{
    TQuery ddl;
    ddl.SetConnection(&con);
    ddl.SQL() << QStringLiteral("CREATE TABLE T_BIN (ID INTEGER PRIMARY KEY, DADOS BLOB, FIGURA IMAGE)");
    ddl.ExecSQL();
    // Eight bytes with embedded NULs and 0xFF. The explicit length keeps the bytes after the first
    // NUL.
    const QByteArray bytes("\x00\x01\xFFGIF\x00;", 8);
    TQuery ins;
    ins.SetConnection(&con);
    ins.SQL() << QStringLiteral("INSERT INTO T_BIN VALUES (1, :d, :f)");
    ins.ParamByName(QStringLiteral("d")).SetValue(bytes);
    // An empty byte array in the IMAGE column reads back empty.
    ins.ParamByName(QStringLiteral("f")).SetValue(QByteArray());
    ins.ExecSQL();
    TQuery q;
    q.SetConnection(&con);
    q.SQL() << QStringLiteral("SELECT DADOS, FIGURA FROM T_BIN");
    q.Open();
    // The declared column types decide the field types: BLOB gives ftBlob and IMAGE gives
    // ftGraphic.
    EXPECT_EQ(q.FieldByName(QStringLiteral("DADOS")).DataType(), TFieldType::ftBlob);
    EXPECT_EQ(q.FieldByName(QStringLiteral("FIGURA")).DataType(), TFieldType::ftGraphic);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DADOS")).Value().toByteArray(), bytes);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("FIGURA")).Value().toByteArray().isEmpty());
}

TEST(PortugueseCollation, LettersFirstThenAccentsThenCase)
{
    struct Caso {
        const char* a;
        const char* b;
        int sinal;
    };
    const Caso casos[] = {
        {"Ágil Saúde", "bela vida", -1},   // the accent does not lift "Á" after the ASCII letters
        {"bela vida", "Zeta Saúde", -1},   // nor the small letter after the capitals
        {"Acre", "Ágil", -1},              // letters decide before accents
        {"Agil", "Ágil", -1},              // equal letters: the plain one first
        {"agil", "Agil", -1},              // equal up to case: the small one first
        {"Óptica", "óptica", 1},
        {"Ágil", "Ágil", 0},
        {"", "a", -1},
        {"Çaí", "Cai", 1},
    };
    for (const Caso& c : casos) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        const int r = ComparePortuguese(a, b);
        // (r > 0) - (r < 0) turns any result into -1, 0 or 1. The swapped call below must give the
        // opposite sign, so each pair also checks that the order is symmetric.
        EXPECT_EQ((r > 0) - (r < 0), c.sinal) << c.a << " / " << c.b;
        const int inverso = ComparePortuguese(b, a);
        EXPECT_EQ((inverso > 0) - (inverso < 0), -c.sinal) << c.b << " / " << c.a;
    }
}

TEST_F(DataAccess, TableOrderedWithThePortugueseCollationKeepsExactEquality)
{
    TQuery ins;
    ins.SetConnection(&con);
    ins.SetSQL(QStringLiteral("INSERT INTO T_OPER (COD, NOME) VALUES (:C, :N)"));
    const std::pair<const char*, const char*> linhas[] = {{"000041", "Zeta"}, {"000051", "Ágil"}, {"000061", "ágil"}};
    for (const auto& [cod, nome] : linhas) {
        ins.ParamByName(QStringLiteral("C")).SetValue(QString::fromUtf8(cod));
        ins.ParamByName(QStringLiteral("N")).SetValue(QString::fromUtf8(nome));
        ins.ExecSQL();
    }
    TTable t;
    t.SetConnection(&con);
    t.SetTableName(QStringLiteral("T_OPER"));
    t.SetIndexFieldNames(QStringLiteral("NOME"));
    // Ordering by the collation puts case-variant and accented names next to their plain letters.
    // The byte order seen in the earlier table test does not.
    t.SetIndexCollation(QString::fromLatin1(kPortugueseCollation));
    t.Open();
    QStringList nomes;
    for (t.First(); !t.Eof(); t.Next())
        nomes << t.FieldByName(QStringLiteral("NOME")).AsString();
    // "ágil" sorts before "alfa" because the letters decide first (g before l). Between the two
    // "ágil" spellings the small one comes first. Beta, Gama and Zeta follow by letters alone.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ágil"), QStringLiteral("Ágil"), QStringLiteral("alfa"),
                                  QStringLiteral("Beta"), QStringLiteral("Gama"), QStringLiteral("Zeta")}));
    // Without the collation the stored characters decide (and equality stays exact).
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM T_OPER WHERE NOME = :N"));
    // Equality in a WHERE clause stays exact: "Agil" matches neither "Ágil" nor "ágil", so the
    // count is 0.
    q.ParamByName(QStringLiteral("N")).SetValue(QStringLiteral("Agil"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 0);
}

namespace {

// Whether any statement of the connection is in the middle of a walk (and so
// holds the file's read lock).
bool AlgumComandoAtivo(const TConnection& c)
{
    // sqlite3_next_stmt walks every prepared statement of the handle. sqlite3_stmt_busy is true
    // for one that has been stepped but not yet reset or run to completion.
    for (sqlite3_stmt* s = sqlite3_next_stmt(TConexaoInterna::Handle(c), nullptr); s;
         s = sqlite3_next_stmt(TConexaoInterna::Handle(c), s))
        if (sqlite3_stmt_busy(s))
            return true;
    return false;
}

// Walks from First to Eof and pairs each COD with its calculated ROTULO. On a forward-only query,
// First starts the statement over.
QStringList Codigos(TQuery& q)
{
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("COD")).AsString() + u'=' + q.FieldByName(QStringLiteral("ROTULO")).AsString();
    return out;
}

}  // namespace

// A forward-only query reads a row only when asked for one, keeps just the
// current row, holds nothing once walked or closed, and runs its statement
// again when walked a second time.
TEST_F(DataAccess, AForwardOnlyQueryReadsRowsAsItAdvances)
{
    TQuery q;
    q.SetConnection(&con);
    q.SetSQL(QStringLiteral("SELECT COD, NOME FROM T_OPER WHERE COD >= :DESDE ORDER BY COD"));
    q.AddCalcField(QStringLiteral("ROTULO"), TFieldType::ftString, 20);
    q.OnCalcFields = [](TDataSet& d) {
        d.FieldByName(QStringLiteral("ROTULO")).SetAsString(d.FieldByName(QStringLiteral("NOME")).AsString().toUpper());
    };
    q.SetForwardOnly(true);
    q.ParamByName(QStringLiteral("DESDE")).SetAsString(QStringLiteral("000000"));
    q.Open();
    // Open prepares the statement but reads no row, so no statement is busy yet.
    EXPECT_FALSE(AlgumComandoAtivo(con)) << "opened, nothing asked for";
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME")).DataType(), TFieldType::ftString);
    // The mode cannot change while the query is open.
    EXPECT_THROW(q.SetForwardOnly(false), EDatabaseError);

    // IsEmpty needs a row, so it reads the first one, and the statement is now busy.
    EXPECT_FALSE(q.IsEmpty());
    EXPECT_TRUE(AlgumComandoAtivo(con));
    EXPECT_EQ(q.FieldByName(QStringLiteral("COD")).AsString(), QStringLiteral("000011"));
    q.Next();
    EXPECT_EQ(q.RecNo(), 2);
    // Going backwards, searching, editing and appending are all refused on a forward-only query.
    for (const auto& [nome, acao] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"Prior", [&] { q.Prior(); }},
             {"Locate", [&] { q.Locate(QStringLiteral("COD"), QStringLiteral("000011")); }},
             {"Edit", [&] { q.Edit(); }},
             {"Append", [&] { q.Append(); }},
         })
        EXPECT_THROW(acao(), EDatabaseError) << nome;

    EXPECT_EQ(Codigos(q), (QStringList{"000011=BETA", "000021=ALFA", "000031=GAMA"}));
    EXPECT_TRUE(q.Eof());
    // At Eof the fields keep the values of the last row read.
    EXPECT_EQ(q.FieldByName(QStringLiteral("COD")).AsString(), QStringLiteral("000031")) << "the last row stays";
    EXPECT_FALSE(AlgumComandoAtivo(con)) << "walked to the end";

    con.Execute(QStringLiteral("UPDATE T_OPER SET NOME = 'Zeta' WHERE COD = '000021'"));
    // The second walk runs the statement again, so the update made in between shows.
    EXPECT_EQ(Codigos(q), (QStringList{"000011=BETA", "000021=ZETA", "000031=GAMA"}));

    q.First();
    q.Next();
    EXPECT_TRUE(AlgumComandoAtivo(con));
    q.Close();
    EXPECT_FALSE(AlgumComandoAtivo(con)) << "closed half-way";

    q.ParamByName(QStringLiteral("DESDE")).SetAsString(QStringLiteral("999999"));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    // A walk with no row leaves RecNo at 0 and no statement busy.
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_FALSE(AlgumComandoAtivo(con));
    q.Close();

    // With the query closed, the mode can change. The full read counts all rows and allows Locate
    // again.
    q.SetForwardOnly(false);
    q.ParamByName(QStringLiteral("DESDE")).SetAsString(QStringLiteral("000000"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Locate(QStringLiteral("COD"), QStringLiteral("000031")));
}

// A forward-only walk reads each row into the storage of an earlier one: a
// text kept from a row it left, longer or shorter, null, accented, still
// reads as it was, and every row reads as a full read gives it.
TEST_F(DataAccess, AForwardOnlyWalkKeepsTheTextsTakenFromRowsItLeft)
{
    con.Execute(QStringLiteral("CREATE TABLE T_TEXTO (N INTEGER, TX VARCHAR(20))"));
    // Texts of different lengths, an accented one, a null and an empty string, so that reusing one
    // row's storage for the next would show in any text kept from it.
    const QVariant textos[] = {QStringLiteral("abcdef"), QStringLiteral("klmnop"), QStringLiteral("xyz"),
                               QStringLiteral("ação"),   QStringLiteral("ab"),     QVariant(),
                               QString(),                QStringLiteral("qr")};
    int n = 0;
    for (const QVariant& t : textos)
        con.Execute(QStringLiteral("INSERT INTO T_TEXTO (N, TX) VALUES (?, ?)"), {++n, t});
    // Reads every row in the given mode and returns the copies of each row's text together with
    // the texts kept from the even rows.
    auto le = [this](bool paraFrente) {
        TQuery q;
        q.SetConnection(&con);
        q.SetForwardOnly(paraFrente);
        q.SetSQL(QStringLiteral("SELECT TX FROM T_TEXTO ORDER BY N"));
        q.Open();
        // What each row read (a copy of its own), and the text itself of
        // every other row, kept while the walk goes on.
        QStringList lidos, guardados;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString texto = q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
            // A deep copy built from the raw characters, so it cannot share storage with the
            // field.
            lidos << QString(texto.constData(), texto.size());
            // Even rows keep the text exactly as the field returned it. These must still read
            // correctly after later rows reuse the storage.
            if (q.RecNo() % 2 == 0)
                guardados << q.Fields(0).AsString();
        }
        return std::pair{lidos, guardados};
    };
    const auto esperados = le(false);
    EXPECT_EQ(esperados.first.size(), 8);
    // The forward-only walk must give the same copies and kept texts as the full read.
    EXPECT_EQ(le(true), esperados);
}

// Expression columns carry no declared type: forward-only, the first row's
// values type them as they do when every row is read.
TEST_F(DataAccess, AForwardOnlyQueryTypesExpressionColumnsByTheFirstRow)
{
    for (bool paraFrente : {false, true}) {
        SCOPED_TRACE(paraFrente);
        TQuery q;
        q.SetConnection(&con);
        q.SetForwardOnly(paraFrente);
        // Tracing the values: the three COD values are six long each, so the sum is 18 and 18 /
        // 4.0 = 4.5. MAX(NOME) compares bytes, and "alfa" beats "Beta" and "Gama" because small
        // letters sort after capitals.
        q.SetSQL(QStringLiteral("SELECT COUNT(*) AS N, SUM(LENGTH(COD)) / 4.0 AS X, MAX(NOME) AS M FROM T_OPER"));
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("N")).DataType(), TFieldType::ftLargeint);
        EXPECT_EQ(q.FieldByName(QStringLiteral("X")).DataType(), TFieldType::ftFloat);
        EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 3);
        EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("X")).AsFloat(), 4.5);
        EXPECT_EQ(q.FieldByName(QStringLiteral("M")).AsString(), QStringLiteral("alfa"));
        q.Close();
        // With one row read and nothing further asked for, the statement must still be released
        // once the query closes.
        EXPECT_FALSE(AlgumComandoAtivo(con));
    }
}
