/*
 * Tests for a column-based record store: values of any type must read back unchanged through
 * Value, ValueInto and SetValue, whatever the column held before. Repeated texts must come back as
 * one shared string buffer, whether rows were built with the append calls or push_back. A store
 * that shares another's columns must be changeable on its own, while permuting, erasing and
 * inserting move whole rows together.
 */
#include "platform/db/RecordStore.h"

#include <QByteArray>
#include <QDate>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Record = TRecordStore::Record;

// A value read back is the value stored: same type, same value, null as null.
void ExpectSame(const QVariant& got, const QVariant& want, const char* what)
{
    // Labels any failure with which reader (Value, ValueInto or SetValue) produced it.
    SCOPED_TRACE(what);
    EXPECT_EQ(got.isValid(), want.isValid());
    if (!want.isValid())
        return;
    EXPECT_EQ(got.typeId(), want.typeId());
    // Minus zero equals plus zero under ==, so only the sign bit tells them apart.
    if (want.typeId() == QMetaType::Double) {
        EXPECT_EQ(std::signbit(got.toDouble()), std::signbit(want.toDouble()));
    }
    EXPECT_EQ(got, want);
    // A null QString and an empty one compare equal, so nullness is checked on its own.
    if (want.typeId() == QMetaType::QString) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull());
    }
}

}  // namespace

TEST(RecordStore, EveryValueComesBackAsItWasStoredWhateverTheColumnHeldBefore)
{
    const qint64 grande = qint64(1) << 40;
    struct Caso {
        const char* what;
        std::vector<QVariant> values;  // one column, row by row
    };
    const Caso casos[] = {
        {"whole numbers, then one beyond 32 bits", {QVariant::fromValue<qint64>(7), QVariant(), QVariant::fromValue<qint64>(-3),
                                                    QVariant::fromValue<qint64>(grande)}},
        {"days, then fractions and minus zero", {38017.0, 38018.0, QVariant(), 38017.25, -0.0, 1e300}},
        {"flags", {true, QVariant(), false}},
        {"texts, empty and null among them", {QStringLiteral("SP"), QString(), QStringLiteral(""), QStringLiteral("SP"),
                                              QStringLiteral("ação"), QVariant()}},
        {"a number column that gets a text", {QVariant::fromValue<qint64>(1), QStringLiteral("x"), QVariant()}},
        {"a text column that gets a number", {QStringLiteral("x"), 2.5, QVariant::fromValue<qint64>(4)}},
        {"other types", {QByteArray("\0\1", 2), QDate(2004, 1, 31), QVariant(int(5))}},
        {"nulls only", {QVariant(), QVariant()}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.what);
        TRecordStore s;
        for (const QVariant& v : c.values)
            s.push_back(Record{QVariant::fromValue<qint64>(1), v});
        ASSERT_EQ(s.size(), c.values.size());
        for (size_t r = 0; r < c.values.size(); ++r) {
            ExpectSame(s.Value(r, 1), c.values[r], "Value");
            // Seeding with row 0's value makes ValueInto overwrite a variant that already holds
            // something, often of another type.
            QVariant into = s.Value(0, 1);
            s.ValueInto(r, 1, into);
            ExpectSame(into, c.values[r], "ValueInto");
            EXPECT_EQ(s.IsNull(r, 1), !c.values[r].isValid());
        }
        // Set row by row, in reverse, over what the column held.
        for (size_t r = 0; r < c.values.size(); ++r)
            s.SetValue(r, 1, c.values[c.values.size() - 1 - r]);
        // Writing in reverse makes each row take another row's value. With three values, row 0
        // gets values[2], row 2 gets values[0], and row 1 keeps its own.
        for (size_t r = 0; r < c.values.size(); ++r)
            ExpectSame(s.Value(r, 1), c.values[c.values.size() - 1 - r], "SetValue");
    }
}

TEST(RecordStore, RepeatedTextsAreHeldOnceAndRowsReadAtOpeningToo)
{
    TRecordStore s;
    const QByteArray uf = "SP";
    for (int i = 0; i < 2000; ++i) {
        s.AppendUtf8(0, uf.constData(), int(uf.size()));
        const QByteArray contrato = "CT-" + QByteArray::number(i);
        s.AppendUtf8(1, contrato.constData(), int(contrato.size()));
        s.AppendInt(2, i);
        s.EndRow();
    }
    // Row 2000 comes from push_back rather than the append calls, with a null third column.
    s.push_back(Record{QStringLiteral("SP"), QStringLiteral("CT-x"), QVariant()});
    const QString primeiro = s.Value(0, 0).toString();
    // Equal data pointers show that rows 1, 1999 and 2000 share row 0's string buffer rather than
    // holding copies.
    for (size_t r : {size_t(1), size_t(1999), size_t(2000)})
        EXPECT_EQ(s.Value(r, 0).toString().constData(), primeiro.constData()) << r;
    EXPECT_EQ(s.Value(1999, 1).toString(), QStringLiteral("CT-1999"));
    EXPECT_EQ(s.Value(1999, 2).toLongLong(), 1999);
    EXPECT_TRUE(s.IsNull(2000, 2));
}

TEST(RecordStore, SharedColumnsChangeApartAndRowsMoveTogether)
{
    TRecordStore a;
    for (int i = 0; i < 5; ++i)
        a.push_back(Record{QVariant::fromValue<qint64>(i), QStringLiteral("t%1").arg(i), double(i) / 2});
    TRecordStore b;
    // Column 2 of a becomes column 0 of b, and column 0 of a becomes column 1.
    b.ShareColumns(a, {2, 0});
    ASSERT_EQ(b.size(), 5u);
    ASSERT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Value(3, 0).toDouble(), 1.5);

    b.SetValue(3, 0, 9.0);
    // Traced: after the reversal, the erase and the insert, b holds (9,3), (-1,-1), (1,2),
    // (0.5,1), (0,0). The 9.0 written into row 3 travels with its key.
    b.Permute({4, 3, 2, 1, 0});
    b.erase(0);
    b.insert(1, Record{-1.0, QVariant::fromValue<qint64>(-1)});
    // b: rows 3, new, 2, 1, 0 of a; a unchanged.
    const double esperadoB[] = {9.0, -1.0, 1.0, 0.5, 0.0};
    const qint64 chaveB[] = {3, -1, 2, 1, 0};
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(b.Value(r, 0).toDouble(), esperadoB[r]) << r;
        EXPECT_EQ(b.Value(r, 1).toLongLong(), chaveB[r]) << r;
        // a still reads its original values, so b's edits never reached the columns it shared.
        EXPECT_EQ(a.Value(r, 0).toLongLong(), qint64(r)) << r;
        EXPECT_EQ(a.Value(r, 2).toDouble(), double(r) / 2) << r;
    }
    EXPECT_EQ(b.Row(0), (Record{9.0, QVariant::fromValue<qint64>(3)}));
}
