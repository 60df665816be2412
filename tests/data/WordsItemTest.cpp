/*
 * Checks that Base() and Input() hand out the item's own lists, so appended lines stay.
 */
#include "data/WordsUnit.h"

#include <gtest/gtest.h>

TEST(WordsItem, ListsAreChangedInPlace) {
    TWordsItem item;
    item.Base() << QStringLiteral("シャボン玉とんだ");
    item.Input() << QStringLiteral("しゃぼんだまとんだ");
    EXPECT_EQ(item.Base().size(), 1);
    EXPECT_EQ(item.Input().front(), QStringLiteral("しゃぼんだまとんだ"));
}
