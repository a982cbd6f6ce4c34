// In-memory datasets: filters, files, the change log and its application
// through a provider, and appends on join queries.
#include "platform/db/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Provider.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Key used both to create each database and to open every connection to it; the fixture's
// connection opens only with the key the file was created with.
const QString kKey = QStringLiteral("&7!4+9=2^5");

// Schema and rows every fixture database starts with. T_ITEM's key is (COD, SEQ, TIPO), so A,1,1
// and A,1,2 differ only in TIPO and A,2,1 differs from A,1,1 only in SEQ. Each item's TIPO has a
// T_TIPO row, so the join yields all four items. A,1,2 holds NULL VALOR, OBS and DT.
const QString kScript = QStringLiteral(R"(
CREATE TABLE T_ITEM (COD TEXT(6) NOT NULL, SEQ SMALLINT NOT NULL, TIPO SMALLINT NOT NULL,
  VALOR DOUBLE, OBS TEXT(40), DT DATE, PRIMARY KEY (COD, SEQ, TIPO));
CREATE TABLE T_TIPO (TIPO SMALLINT NOT NULL PRIMARY KEY, DESCR TEXT(30));
INSERT INTO T_TIPO VALUES (1, 'Consulta'), (2, 'Exame'), (3, 'Terapia');
INSERT INTO T_ITEM VALUES ('A', 1, 1, 10.5, 'x', '2004-01-31'), ('A', 1, 2, NULL, NULL, NULL),
  ('A', 2, 1, 3, 'y', NULL), ('B', 1, 3, 7, NULL, NULL);
)");

// Walks from First to Eof and collects one field's text per row, leaving the cursor at the end.
// Under an active filter only the rows the filter shows are collected, which is how the filter
// tests read their results.
QStringList Column(TDataSet& d, const QString& field)
{
    QStringList out;
    for (d.First(); !d.Eof(); d.Next())
        out << d.FieldByName(field).AsString();
    return out;
}

// Gives each test a fresh keyed database in its own temporary directory and chains connection,
// query, provider and client dataset. The client dataset takes its rows from the query through the
// provider and sends its change log back the same way.
class ClientData : public ::testing::Test {
protected:
    // The file is created before the connection names it. A failed ASSERT here stops the test
    // before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("t.db"));
        TConnection::CreateDatabase(file, kKey, kScript);
        con.SetDatabaseName(file);
        con.SetPassword(kKey);
        con.Open();
        query.SetConnection(&con);
        provider.SetDataSet(&query);
        cds.SetProvider(&provider);
    }
    // Reads the first column of the first row through a separate query on the same connection, so
    // checks see what reached the file rather than the client dataset's rows. An empty result
    // gives an invalid QVariant, which converts to 0, empty text or 0.0 in the comparisons.
    QVariant Scalar(const QString& sql)
    {
        TQuery q;
        q.SetConnection(&con);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    }
    // The item rows joined with their type's description, written to T_ITEM.
    void OpenJoin()
    {
        // Ordering by the whole key fixes the row positions the tests use: First is A,1,1, Next
        // after it is A,1,2, and Last is B,1,3.
        query.SetSQL(QStringLiteral("SELECT I.COD, I.SEQ, I.TIPO, I.VALOR, I.OBS, I.DT, T.DESCR "
                                    "FROM T_ITEM I, T_TIPO T WHERE I.TIPO = T.TIPO ORDER BY I.COD, I.SEQ, I.TIPO"));
        // Names T_ITEM as the table that writes go to, so T_TIPO is never written even when DESCR
        // is edited.
        query.SetUpdateTableName(QStringLiteral("T_ITEM"));
        cds.Open();
    }

    QTemporaryDir dir;
    QString file;
    TConnection con;
    TQuery query;
    TDataSetProvider provider;
    TClientDataSet cds;
};

// Four rows held only in memory. Two rows share ID 2, so an ID filter can return more than one
// row. "O'Brien" carries a quote for the quoting cases, "bia" is lower-case for the case checks,
// and Caio's day 0 leaves DATA null. The rows are appended, so they stay in the change log until
// it is merged.
TClientDataSet& MadeHere(TClientDataSet& c)
{
    c.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    c.FieldDefs().Add(QStringLiteral("NOME"), TFieldType::ftString, 10);
    c.FieldDefs().Add(QStringLiteral("DATA"), TFieldType::ftDate);
    c.FieldDefs().Add(QStringLiteral("NOTA"), TFieldType::ftMemo);
    c.CreateDataSet();
    const struct {
        int id;
        const char* nome;
        int dia;
    } rows[] = {{1, "Ana", 1}, {2, "O'Brien", 2}, {2, "bia", 3}, {10, "Caio", 0}};
    for (const auto& r : rows) {
        c.Append();
        c.FieldByName(QStringLiteral("ID")).SetAsInteger(r.id);
        c.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf8(r.nome));
        // Day 0 stands for no date, so the field is left null rather than set.
        if (r.dia)
            c.FieldByName(QStringLiteral("DATA")).SetAsDateTime(EncodeDate(2004, 2, r.dia));
        c.Post();
    }
    return c;
}

}  // namespace

TEST(ClientDataSet, FiltersNarrowTheRowsShown)
{
    TClientDataSet c;
    MadeHere(c);
    // Each filter is paired with the names it should show, joined by commas in insertion order.
    // Both date spellings, '02/02/2004' and '2004-02-02', read as 2 Feb 2004, so "<" keeps only
    // Ana (day 1) and ">=" keeps days 2 and 3. "= NULL" and "<> NULL" act like IS NULL and IS NOT
    // NULL.
    const struct {
        const char* filter;
        const char* names;
    } cases[] = {
        {"ID = 2", "O'Brien,bia"},
        {"id=2 and NOME <> 'bia'", "O'Brien"},
        {"NOME = 'O''Brien'", "O'Brien"},
        {"ID > 1 AND NOT (NOME = 'bia' OR ID = 10)", "O'Brien"},
        {"ID >= 2 or nome = 'Ana'", "Ana,O'Brien,bia,Caio"},
        {"DATA IS NULL", "Caio"},
        {"DATA = NULL", "Caio"},
        {"DATA <> NULL", "Ana,O'Brien,bia"},
        {"DATA < '02/02/2004'", "Ana"},
        {"DATA >= '2004-02-02'", "O'Brien,bia"},
        {"NOME = 'ana'", ""},  // case matters
        {"ID = 99", ""},
    };
    for (const auto& t : cases) {
        c.SetFilter(QString::fromUtf8(t.filter));
        c.SetFiltered(true);
        EXPECT_EQ(Column(c, QStringLiteral("NOME")).join(u','), QString::fromUtf8(t.names)) << t.filter;
        // With the filter off all four rows count again, so the filter only hid rows and removed
        // none.
        c.SetFiltered(false);
        EXPECT_EQ(c.RecordCount(), 4) << t.filter;
    }
}

TEST(ClientDataSet, BadFiltersRaiseAndLeaveTheRowsAlone)
{
    TClientDataSet c;
    MadeHere(c);
    c.SetFilter(QStringLiteral("ID = 2"));
    c.SetFiltered(true);
    // Each malformed text is refused by SetFilter itself, before it is stored: the earlier "ID =
    // 2" filter and its two rows stay in force.
    for (const char* bad : {"ID =", "ID = 'x", "(ID = 1", "ID == 1", "1 = ID", "ID = 1 AND"})
        EXPECT_THROW(c.SetFilter(QString::fromLatin1(bad)), EDatabaseError) << bad;
    EXPECT_EQ(c.Filter(), "ID = 2");
    EXPECT_EQ(c.RecordCount(), 2);
    // An unknown field is found out when the filter applies.
    EXPECT_THROW(c.SetFilter(QStringLiteral("NADA = 1")), EDatabaseError);
    EXPECT_EQ(c.Filter(), "ID = 2");
    EXPECT_EQ(c.RecordCount(), 2);
}

TEST(ClientDataSet, EditsUnderAFilterReachTheRightRows)
{
    TClientDataSet c;
    MadeHere(c);
    c.SetFilter(QStringLiteral("ID = 2"));
    c.SetFiltered(true);
    // Under the filter Last is "bia", not Caio, so the rename reaches the filtered row. First is
    // then "O'Brien", which the delete removes, and the appended Duda has ID 2 so the filter would
    // show it.
    c.Last();
    c.Edit();
    c.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Bia"));
    c.Post();
    c.First();
    c.Delete();
    c.Append();
    c.FieldByName(QStringLiteral("ID")).SetAsInteger(2);
    c.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Duda"));
    c.SetFiltered(false);  // posts the pending row first
    EXPECT_EQ(Column(c, QStringLiteral("NOME")).join(u','), "Ana,Bia,Caio,Duda");
}

TEST(ClientDataSet, TextsLongerThanTheFieldAreCutAndRequiredFieldsChecked)
{
    TClientDataSet c;
    // K is three characters long and required (the fourth argument).
    c.FieldDefs().Add(QStringLiteral("K"), TFieldType::ftString, 3, true);
    c.CreateDataSet();
    c.Append();
    // The failed Post leaves the row in insert, so the field can still be set and the row posted
    // afterwards.
    EXPECT_THROW(c.Post(), EDatabaseError);
    c.FieldByName(QStringLiteral("K")).SetAsString(QStringLiteral("abcdef"));
    c.Post();
    EXPECT_EQ(c.FieldByName(QStringLiteral("K")).AsString(), "abc");
}

TEST(ClientDataSet, FilesKeepRowsTypesAndChanges)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Importacao.cds"));
    TClientDataSet c;
    MadeHere(c);
    c.First();
    c.Edit();
    // The memo holds CR LF, a semicolon and both quote kinds, so the file must keep every
    // character of it.
    c.FieldByName(QStringLiteral("NOTA")).SetAsString(QStringLiteral("linha 1\r\nlinha 2; ' \""));
    c.Post();
    c.SaveToFile(name);

    TClientDataSet back;
    back.LoadFromFile(name);
    ASSERT_TRUE(back.Active());
    EXPECT_EQ(back.FieldByName(QStringLiteral("DATA")).DataType(), TFieldType::ftDate);
    EXPECT_EQ(back.FieldByName(QStringLiteral("NOME")).Size(), 10);
    EXPECT_EQ(Column(back, QStringLiteral("NOME")).join(u','), "Ana,O'Brien,bia,Caio");
    back.First();
    EXPECT_EQ(back.FieldByName(QStringLiteral("NOTA")).AsString(), "linha 1\r\nlinha 2; ' \"");
    EXPECT_EQ(back.FieldByName(QStringLiteral("DATA")).AsDateTime(), EncodeDate(2004, 2, 1));
    EXPECT_EQ(back.ChangeCount(), 4);  // the four appends are still pending
    // Merging makes the loaded rows the baseline, so the count falls from 4 to 0.
    back.MergeChangeLog();
    EXPECT_EQ(back.ChangeCount(), 0);

    // A dataset with a file name reads it at open and writes it at close.
    TClientDataSet named;
    // With a file name set, Open loads the four saved rows. The delete removes Caio, Close writes
    // the file back, and the next Open reads 3 rows.
    named.SetFileName(name);
    named.Open();
    named.Last();
    named.Delete();
    named.Close();
    named.Open();
    EXPECT_EQ(named.RecordCount(), 3);
}

TEST(ClientDataSet, DamagedFilesAreRefused)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.cds"));
    TClientDataSet c;
    MadeHere(c);
    c.SaveToFile(good);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();

    // Five bad inputs: an empty file, foreign text, the first half of a good file, its first 12
    // bytes, and the whole file with bytes 8 to 11 overwritten by 0xFF.
    const QByteArray damaged[] = {QByteArray(), QByteArray("not a dataset at all"), bytes.left(bytes.size() / 2),
                                  bytes.left(12), QByteArray(bytes).replace(8, 4, QByteArray(4, '\xff'))};
    int i = 0;
    for (const QByteArray& d : damaged) {
        const QString name = dir.filePath(QStringLiteral("bad%1.cds").arg(i++));
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(d);
        out.close();
        TClientDataSet t;
        // i has already been incremented, so the trace shows the case number counted from 1.
        EXPECT_THROW(t.LoadFromFile(name), EDatabaseError) << i;
        EXPECT_FALSE(t.Active());
    }
    TClientDataSet t;
    EXPECT_THROW(t.LoadFromFile(dir.filePath(QStringLiteral("missing.cds"))), EDatabaseError);
    // Open with none of provider, file name or field definitions has nothing to read from and
    // raises.
    EXPECT_THROW(t.Open(), EDatabaseError);  // no provider, file or field definitions
}

TEST(ClientDataSet, CancelUpdatesRestoresEveryRow)
{
    TClientDataSet c;
    MadeHere(c);
    // After the merge the four rows are the baseline, so the log then holds only the three changes
    // below: the modify of Ana, the delete of O'Brien and the insert of Novo.
    c.MergeChangeLog();
    c.First();
    c.Edit();
    c.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Zeca"));
    c.Post();
    c.Next();
    c.Delete();
    c.Append();
    c.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Novo"));
    c.Post();
    EXPECT_EQ(c.ChangeCount(), 3);
    // CancelUpdates undoes all three changes: Zeca goes back to Ana, O'Brien returns and Novo
    // goes.
    c.CancelUpdates();
    EXPECT_EQ(c.ChangeCount(), 0);
    EXPECT_EQ(Column(c, QStringLiteral("NOME")).join(u','), "Ana,O'Brien,bia,Caio");
    // Emptying the dataset adds nothing to the change log; the count stays 0.
    c.EmptyDataSet();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.ChangeCount(), 0);
}

TEST(ClientDataSet, NewRowsCanBeRefusedByTheTag)
{
    TClientDataSet c;
    MadeHere(c);
    // Aborting from OnNewRecord cancels the Append itself: the state goes back to browse and no
    // row is added. With Tag 0 the handler lets the append through.
    c.OnNewRecord = [](TDataSet& d) {
        if (d.Tag() != 0)
            Abort();
    };
    c.SetTag(1);
    EXPECT_THROW(c.Append(), EAbort);
    EXPECT_EQ(c.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(c.RecordCount(), 4);
    c.SetTag(0);
    c.Append();
    EXPECT_EQ(c.State(), TDataSetState::dsInsert);
}

TEST_F(ClientData, ProviderRowsComeBackAsTheyWereWritten)
{
    OpenJoin();
    ASSERT_EQ(cds.RecordCount(), 4);
    EXPECT_FALSE(query.Active());  // opened for the delivery only
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DT")).AsDateTime(), EncodeDate(2004, 1, 31));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DESCR")).AsString(), "Consulta");

    cds.Edit();
    cds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(11);
    // The text carries a quote and SQL syntax. It is stored as plain data, which the read of OBS
    // and the unchanged T_TIPO count confirm.
    cds.FieldByName(QStringLiteral("OBS")).SetAsString(QStringLiteral("a'b; DROP TABLE T_TIPO; --"));
    cds.FieldByName(QStringLiteral("DT")).SetAsDateTime(EncodeDate(2005, 3, 1));
    cds.Post();
    // Next is A,1,2, the row with NULLs, so the delete is checked by counting A,1,2 afterwards.
    cds.Next();
    cds.Delete();
    cds.Append();
    // DESCR belongs to T_TIPO. Its value is set on the row but written nowhere.
    for (const auto& [n, v] : {std::pair{"COD", QVariant("C")}, {"SEQ", QVariant(4)}, {"TIPO", QVariant(2)},
                              {"VALOR", QVariant(1.25)}, {"DESCR", QVariant("ignored")}})
        cds.FieldByName(QString::fromLatin1(n)).SetValue(v);
    cds.Post();

    // The argument is the number of failures tolerated and the return is the number that failed. 0
    // here means the modify, delete and insert were all written, the log was emptied and no
    // transaction stayed open.
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(Scalar("SELECT OBS FROM T_ITEM WHERE COD = 'A' AND SEQ = 1 AND TIPO = 1").toString(),
              "a'b; DROP TABLE T_TIPO; --");
    // Concatenating with '' reads the stored date as text, which shows it was written in ISO form.
    EXPECT_EQ(Scalar("SELECT DT || '' FROM T_ITEM WHERE COD = 'A' AND SEQ = 1 AND TIPO = 1").toString(), "2005-03-01");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_ITEM WHERE COD = 'A' AND SEQ = 1 AND TIPO = 2").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT VALOR FROM T_ITEM WHERE COD = 'C'").toDouble(), 1.25);
    // The joined table is untouched.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_TIPO").toInt(), 3);
    EXPECT_EQ(Scalar("SELECT DESCR FROM T_TIPO WHERE TIPO = 2").toString(), "Exame");
}

TEST_F(ClientData, AnUpdateTouchesOnlyItsOwnRowByTheWholeKey)
{
    OpenJoin();
    // A,2,1 shares COD and TIPO with A,1,1, so only the whole key tells them apart. The two checks
    // show one row with 99 and A,1,1 still at 10.5.
    cds.Locate(QStringLiteral("COD;SEQ;TIPO"), {QStringLiteral("A"), 2, 1});
    cds.Edit();
    cds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(99);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_ITEM WHERE VALOR = 99").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT VALOR FROM T_ITEM WHERE COD = 'A' AND SEQ = 1 AND TIPO = 1").toDouble(), 10.5);
}

TEST_F(ClientData, FailedRowsAreCountedReconciledAndKept)
{
    OpenJoin();
    // Two changes; the second duplicates a key and fails.
    cds.First();
    cds.Edit();
    cds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(1);
    cds.Post();
    cds.Append();
    // B,1,3 is already in T_ITEM, so this insert breaks the primary key when applied.
    for (const auto& [n, v] : {std::pair{"COD", QVariant("B")}, {"SEQ", QVariant(1)}, {"TIPO", QVariant(3)}})
        cds.FieldByName(QString::fromLatin1(n)).SetValue(v);
    cds.Post();

    std::vector<std::pair<int, TUpdateKind>> seen;
    // Records each failure's error code and update kind. The action is left as it is, so the
    // failed row stays in the log.
    cds.OnReconcileError = [&](TClientDataSet&, const EReconcileError& e, TUpdateKind k, TReconcileAction&) {
        seen.emplace_back(e.ErrorCode(), k);
    };
    // No error tolerated: nothing is written and both changes wait.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].first, 0);
    EXPECT_EQ(seen[0].second, TUpdateKind::ukInsert);
    EXPECT_EQ(cds.ChangeCount(), 2);
    EXPECT_EQ(Scalar("SELECT VALOR FROM T_ITEM WHERE COD = 'A' AND SEQ = 1 AND TIPO = 1").toDouble(), 10.5);
    EXPECT_FALSE(con.InTransaction());

    // Without a limit the good row is written and the failed one stays.
    seen.clear();
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(seen.size(), 1u);
    // The modify succeeds and leaves the log; only the refused insert remains.
    EXPECT_EQ(cds.ChangeCount(), 1);
    EXPECT_EQ(Scalar("SELECT VALOR FROM T_ITEM WHERE COD = 'A' AND SEQ = 1 AND TIPO = 1").toDouble(), 1.0);

    // A cancelled row leaves the log and the dataset.
    cds.OnReconcileError = [&](TClientDataSet&, const EReconcileError&, TUpdateKind, TReconcileAction& a) {
        // Four rows remain: the four read at open, without the refused B,1,3.
        a = TReconcileAction::raCancel;
    };
    // The return is still 1 because the row failed before its handler cancelled it.
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.RecordCount(), 4);
}

TEST_F(ClientData, ARowChangedElsewhereIsAnError)
{
    OpenJoin();
    // Last is B,1,3. The statement on the connection removes it from the table first, so the
    // provider's delete finds no row to match.
    cds.Last();
    cds.Delete();
    con.Execute(QStringLiteral("DELETE FROM T_ITEM WHERE COD = 'B'"));
    int code = 0;
    cds.OnReconcileError = [&](TClientDataSet&, const EReconcileError& e, TUpdateKind, TReconcileAction&) {
        code = e.ErrorCode();
    };
    // A delete that matches no row counts as a failure: 1 is returned and the handler sees a
    // nonzero code.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_NE(code, 0);
}

TEST_F(ClientData, BeforeUpdateRecordNarrowsOrTakesOverTheWrite)
{
    // Without an update table the joined column makes the row ambiguous ...
    query.SetSQL(QStringLiteral("SELECT I.COD, I.SEQ, I.TIPO, I.VALOR, T.DESCR FROM T_ITEM I, T_TIPO T "
                                "WHERE I.TIPO = T.TIPO"));
    cds.Open();
    cds.Edit();
    cds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(5);
    cds.FieldByName(QStringLiteral("DESCR")).SetAsString(QStringLiteral("changed"));
    cds.Post();
    // The apply returns 1 and the change stays in the log for the retry below.
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    // ... until the handler drops its flags.
    std::vector<TUpdateKind> kinds;
    // The handler gets the query as source and the delta carrying DESCR's new value. Clearing
    // DESCR's provider flags drops it from the write, so only VALOR is written: one T_ITEM row
    // gets 5 and T_TIPO has no "changed" description.
    provider.BeforeUpdateRecord = [&](TDataSetProvider&, TSqlDataSet& src, TDelta& delta, TUpdateKind k, bool&) {
        EXPECT_EQ(&src, &query);
        EXPECT_EQ(delta.FieldByName(QStringLiteral("DESCR")).NewValue().toString(), "changed");
        delta.FieldByName(QStringLiteral("DESCR")).SetProviderFlags(0);
        kinds.push_back(k);
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(kinds, std::vector<TUpdateKind>{TUpdateKind::ukModify});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_ITEM WHERE VALOR = 5").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_TIPO WHERE DESCR = 'changed'").toInt(), 0);

    // A handler that writes the row itself stops the provider's own statement.
    provider.BeforeUpdateRecord = [&](TDataSetProvider&, TSqlDataSet&, TDelta&, TUpdateKind, bool& applied) {
        // Setting applied marks the row as written, so the provider skips its own statement. The
        // apply reports no failure, yet no row holds VALOR 6.
        applied = true;
    };
    cds.Edit();
    cds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(6);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_ITEM WHERE VALOR = 6").toInt(), 0);
}

TEST_F(ClientData, AppliesRunInsideTheCallersTransaction)
{
    OpenJoin();
    cds.First();
    cds.Delete();
    // The transaction is opened here, before the apply. ApplyUpdates writes inside it and leaves
    // it active, so the rollback undoes the delete and all four rows remain.
    TTransaction transacao(con);
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_TRUE(transacao.Active());
    transacao.Rollback();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_ITEM").toInt(), 4);
}

TEST_F(ClientData, AppendsOnAJoinQueryInsertIntoItsBaseTable)
{
    // The joined DESCR column comes before the base table's columns taken by I.*.
    query.SetSQL(QStringLiteral("SELECT T.DESCR, I.* FROM T_ITEM I, T_TIPO T WHERE I.TIPO = T.TIPO"));
    query.SetUpdateTableName(QStringLiteral("T_ITEM"));
    query.Open();
    query.Append();
    // The code contains a quote. The check doubles it inside the SQL literal to find the row.
    query.FieldByName(QStringLiteral("COD")).SetAsString(QStringLiteral("Z'1"));
    query.FieldByName(QStringLiteral("SEQ")).SetAsInteger(1);
    query.FieldByName(QStringLiteral("TIPO")).SetAsInteger(1);
    // DESCR is set on the row but not inserted; T_TIPO still holds its three rows.
    query.FieldByName(QStringLiteral("DESCR")).SetAsString(QStringLiteral("not written"));
    query.FieldByName(QStringLiteral("DT")).SetAsDateTime(EncodeDate(2004, 2, 29));
    query.Post();
    EXPECT_EQ(Scalar("SELECT DT || '' FROM T_ITEM WHERE COD = 'Z''1'").toString(), "2004-02-29");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_TIPO").toInt(), 3);
    // The edit after the insert finds the new row by its key and updates only VALOR.
    query.Edit();
    query.FieldByName(QStringLiteral("VALOR")).SetAsFloat(2);
    query.Post();
    EXPECT_EQ(Scalar("SELECT VALOR FROM T_ITEM WHERE COD = 'Z''1'").toDouble(), 2.0);
}

TEST_F(ClientData, RowsMadeHereGoToTheProvidersUpdateTable)
{
    query.SetSQL(QStringLiteral("SELECT * FROM T_TIPO"));
    query.SetUpdateTableName(QStringLiteral("T_TIPO"));
    // The client dataset is built from its own field definitions and never opened through the
    // provider. ApplyUpdates still sends its insert through the provider to T_TIPO.
    cds.FieldDefs().Add(QStringLiteral("TIPO"), TFieldType::ftInteger);
    cds.FieldDefs().Add(QStringLiteral("DESCR"), TFieldType::ftString, 30);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("TIPO")).SetAsInteger(9);
    cds.FieldByName(QStringLiteral("DESCR")).SetAsString(QStringLiteral("Nova"));
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT DESCR FROM T_TIPO WHERE TIPO = 9").toString(), "Nova");
}

TEST_F(ClientData, AFailedCommitLeavesNoTransactionOpen)
{
    // A deferred check fails only when the outermost level is released.
    con.Execute(QStringLiteral("CREATE TABLE T_FILHO (ID INTEGER PRIMARY KEY, TIPO SMALLINT "
                               "REFERENCES T_TIPO (TIPO) DEFERRABLE INITIALLY DEFERRED)"));
    con.Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    query.SetSQL(QStringLiteral("SELECT * FROM T_FILHO"));
    cds.Open();
    cds.Append();
    cds.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
    cds.FieldByName(QStringLiteral("TIPO")).SetAsInteger(77);
    cds.Post();
    // The commit failure raises instead of returning a count. It rolls back, so T_FILHO has no
    // row, and the change stays in the log.
    EXPECT_THROW(cds.ApplyUpdates(0), EDatabaseError);
    EXPECT_FALSE(con.InTransaction());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T_FILHO").toInt(), 0);
    EXPECT_EQ(cds.ChangeCount(), 1);
}
