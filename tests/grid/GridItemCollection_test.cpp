/*
 * Tests the collection that keeps one string list under each index. ListOf(7) reaches the same
 * list twice, a reference from Add stays valid as more items arrive, FindItem returns null for an
 * absent index, and Items and Delete throw EExtGridError outside the range.
 */
#include "grid/GridItemCollection.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

TEST(GridItemCollection, ListsKeptUnderTheirIndexes)
{
    TGridItemCollection c;
    c.ListOf(7) << QStringLiteral("a") << QStringLiteral("b");
    TGridItem& three = c.Add(3);
    three.Items() << QStringLiteral("x");
    c.ListOf(7) << QStringLiteral("c"); // the same list again
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Items(0).Idx(), 7);
    EXPECT_EQ(c.Items(0).Items(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(three.Items(), QStringList({"x"})); // still valid after more items came
    ASSERT_NE(c.FindItem(3), nullptr);
    EXPECT_EQ(c.FindItem(3)->Items(), QStringList({"x"}));
    EXPECT_EQ(c.FindItem(4), nullptr);
    c.Delete(0);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.FindItem(7), nullptr);
    EXPECT_THROW(c.Items(1), EExtGridError);
    EXPECT_THROW(c.Delete(-1), EExtGridError);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}
