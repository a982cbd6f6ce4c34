/*
 * Tests a prepared statement against a fresh password-protected database holding one table of four
 * typed columns. Values are bound, inserted and read back by type. Stepping past the last row must
 * free the statement and restart it on the next Step. A statement must also survive being moved.
 */
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/rtl/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Statement : public ::testing::Test {
protected:
    // Each test gets its own temporary directory, so the database file starts with an empty table
    // every time.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("s.db"));
        TConnection::CreateDatabase(file, QStringLiteral("k"),
                                    QStringLiteral("CREATE TABLE T (I INTEGER, R REAL, S TEXT, B BLOB);"));
        con.SetDatabaseName(file);
        con.SetPassword(QStringLiteral("k"));
        con.Open();
    }
    QTemporaryDir dir;
    TConnection con;
};

}  // namespace

TEST_F(Statement, BindsEachTypeAndReadsItBack)
{
    TStatement ins(con, QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?)"));
    // The text is bound as a value, so its semicolon and DROP are stored as plain characters.
    EXPECT_EQ(ins.Run(qint64(7), 2.5, QStringLiteral("ação; DROP TABLE T"), QVariant(QByteArray("\0x", 2))), 1);
    EXPECT_EQ(ins.Run(QVariant(), QVariant(), QVariant(), QVariant()), 1);
    // One value for four placeholders must raise an error rather than insert.
    EXPECT_THROW(ins.Run(1), EDatabaseError);  // too few values

    TStatement sel(con, QStringLiteral("SELECT I, R, S, B FROM T ORDER BY rowid"));
    ASSERT_TRUE(sel.Step());
    EXPECT_EQ(sel.ColumnCount(), 4);
    EXPECT_EQ(sel.ColumnName(2), QStringLiteral("S"));
    EXPECT_EQ(sel.Int(0), 7);
    EXPECT_DOUBLE_EQ(sel.Double(1), 2.5);
    EXPECT_EQ(sel.Text(2), QStringLiteral("ação; DROP TABLE T"));
    EXPECT_EQ(sel.Value(3).toByteArray(), QByteArray("\0x", 2));
    ASSERT_TRUE(sel.Step());
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(sel.IsNull(c));
    EXPECT_FALSE(sel.Step());
    // Reset after the end: the statement runs again from the first row.
    ASSERT_TRUE(sel.Step());
    EXPECT_EQ(sel.Int(0), 7);
}

TEST_F(Statement, ReleasesItsLockAtTheEndAndRaisesOnBadText)
{
    TStatement sel(con, QStringLiteral("SELECT count(*) FROM T"));
    ASSERT_TRUE(sel.Step());
    EXPECT_FALSE(sel.Step());
    // No statement left active: schema changes need none reading.
    EXPECT_NO_THROW(con.Execute(QStringLiteral("ALTER TABLE T ADD COLUMN X TEXT")));
    // The misspelled keyword makes construction itself throw.
    EXPECT_THROW(TStatement(con, QStringLiteral("SELEC nada")), EDatabaseError);

    TStatement moved = TStatement(con, QStringLiteral("SELECT ?"));
    // Placeholders are numbered from 1 here.
    moved.Bind(1, QStringLiteral("a"));
    ASSERT_TRUE(moved.Step());
    EXPECT_EQ(moved.Text(0), QStringLiteral("a"));
}
