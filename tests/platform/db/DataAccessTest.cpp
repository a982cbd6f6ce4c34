#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("&7!4+9=2^5");

const QString kScript = QStringLiteral(R"(
CREATE TABLE T_OPER (COD TEXT(6) NOT NULL PRIMARY KEY, NOME TEXT(10), EMAIL TEXT(255));
CREATE TABLE T_COM (COD TEXT(6) NOT NULL, DT DATE NOT NULL, SEQ SMALLINT NOT NULL,
  ENVIADO BOOLEAN DEFAULT 0, PC DOUBLE, JUST LONGTEXT, PRIMARY KEY (COD, DT, SEQ));
CREATE TABLE T_SIS (VERSAO TEXT(20), BANCO TEXT(20));
INSERT INTO T_SIS VALUES ('1', '3.1.5');
INSERT INTO T_OPER VALUES ('000011', 'Beta', NULL), ('000021', 'alfa', 'a@b'), ('000031', 'Gama', NULL);
)");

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
    EXPECT_THROW(TConnection::CreateDatabase(good, kKey, kScript), EDatabaseError);
}

TEST_F(DataAccess, QueryBindsNamedParametersWhateverTheirCase)
{
    TQuery q;
    q.SetConnection(&con);
    q.SQL() << QStringLiteral("SELECT * FROM T_OPER") << QStringLiteral("WHERE COD = :Cod OR NOME = :NOME");
    q.ParamByName(QStringLiteral("cod")).SetAsString(QStringLiteral("000011"));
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
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQ")).AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COD")).AsString(), QString());
    EXPECT_FALSE(q.FieldByName(QStringLiteral("ENVIADO")).AsBoolean());

    TQuery agg;
    agg.SetConnection(&con);
    agg.SetSQL(QStringLiteral("SELECT MAX (SEQ) AS M FROM T_COM"));
    agg.Open();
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
    EXPECT_EQ(r.FieldByName(QStringLiteral("DT")).AsString(), QStringLiteral("29/02/2004"));
    EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("PC")).AsFloat(), 12.5);
    EXPECT_EQ(r.FieldByName(QStringLiteral("PC")).AsString(), QStringLiteral("12,5"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("JUST")).AsString(), QStringLiteral("1.50"));

    // Edit by primary key, then delete.
    r.Edit();
    r.FieldByName(QStringLiteral("PC")).SetAsFloat(-3.25);
    r.Post();
    EXPECT_EQ(con.Execute(QStringLiteral("UPDATE T_COM SET SEQ = SEQ WHERE PC = ?"), {-3.25}), 1);
    r.Delete();
    TQuery c;
    c.SetConnection(&con);
    c.SetSQL(QStringLiteral("SELECT COUNT (*) AS N FROM T_COM"));
    c.Open();
    EXPECT_EQ(c.FieldByName(QStringLiteral("N")).AsInteger(), 0);
}

TEST_F(DataAccess, DuplicateKeyAndLockCarryTheTextsTheTranslationLooksFor)
{
    try {
        con.Execute(QStringLiteral("INSERT INTO T_OPER (COD) VALUES (?)"), {QStringLiteral("000011")});
        FAIL() << "duplicate key accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().toUpper().contains(
            QStringLiteral("CREATE DUPLICATE VALUES IN THE INDEX, PRIMARY KEY, OR RELATIONSHIP")));
    }
    TConnection other;
    other.SetDatabaseName(file);
    other.SetPassword(kKey);
    other.Open();
    other.BeginTrans();
    other.Execute(QStringLiteral("UPDATE T_OPER SET NOME = 'x'"));
    try {
        con.Execute(QStringLiteral("PRAGMA busy_timeout = 10"));
        con.Execute(QStringLiteral("UPDATE T_OPER SET NOME = 'y'"));
        FAIL() << "write under another writer's lock accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("currently locked")));
    }
    other.RollbackTrans();
}

TEST_F(DataAccess, TableOrdersLocatesAndTruncatesToFieldSize)
{
    TTable t;
    t.SetConnection(&con);
    t.SetTableName(QStringLiteral("T_OPER"));
    t.SetIndexFieldNames(QStringLiteral("NOME"));
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Beta"));
    EXPECT_TRUE(t.Locate(QStringLiteral("NOME"), QStringLiteral("ALFA"), loCaseInsensitive));
    EXPECT_EQ(t.FieldByName(QStringLiteral("COD")).AsString(), QStringLiteral("000021"));
    EXPECT_FALSE(t.Locate(QStringLiteral("NOME"), QStringLiteral("ALFA")));
    EXPECT_EQ(t.RecNo(), 3) << "a failed locate keeps the current row";
    EXPECT_TRUE(t.Locate(QStringLiteral("COD;NOME"), QVariantList{QStringLiteral("000031"), QStringLiteral("Gama")}));
    EXPECT_TRUE(t.Locate(QStringLiteral("NOME"), QStringLiteral("Ga"), loPartialKey));

    t.Append();
    t.FieldByName(QStringLiteral("COD")).SetAsString(QStringLiteral("000041"));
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
    t.AddCalcField(QStringLiteral("ROTULO"), TFieldType::ftString, 30);
    t.OnCalcFields = [](TDataSet& d) {
        d.FieldByName(QStringLiteral("ROTULO")).SetAsString(d.FieldByName(QStringLiteral("COD")).AsString() + "-" +
                                                            d.FieldByName(QStringLiteral("NOME")).AsString());
    };
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("000011-Beta"));
    int scrolls = 0;
    t.AfterScroll = [&](TDataSet&) { ++scrolls; };
    t.Next();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("000021-alfa"));

    t.BeforePost = [](TDataSet&) { Abort(); };
    t.Edit();
    t.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("novo"));
    EXPECT_THROW(t.Post(), EAbort);
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    t.BeforePost = nullptr;
    t.Post();
    EXPECT_EQ(t.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("000021-novo"));
    t.Last();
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
    con.BeginTrans();
    con.Execute(QStringLiteral("INSERT INTO T_OPER (COD) VALUES (?)"), {QStringLiteral("1")});
    EXPECT_EQ(con.BeginTrans(), 2);
    con.Execute(QStringLiteral("INSERT INTO T_OPER (COD) VALUES (?)"), {QStringLiteral("2")});
    con.RollbackTrans();
    EXPECT_EQ(con.TransactionLevel(), 1);
    EXPECT_EQ(count(), 4);
    con.CommitTrans();
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(count(), 4);

    con.BeginTrans();
    con.Execute(QStringLiteral("DELETE FROM T_OPER"));
    con.RollbackTrans();
    EXPECT_EQ(count(), 4);
    EXPECT_THROW(con.CommitTrans(), EDatabaseError);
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
        f.resize(f.size() / 2);
    }
    const QByteArray before = Digest(file);
    EXPECT_THROW(TConnection::CompactDatabase(file, kKey), EDatabaseError);
    EXPECT_EQ(Digest(file), before);
    EXPECT_THROW(TConnection::CompactDatabase(dir.filePath(QStringLiteral("none.db")), kKey), EDatabaseError);
}
