/*
 * Checks the slot name table at chosen indexes and that the names below CharSlotCount are one
 * UTF-16 code unit long.
 */
#include "typing/CharSlotUnit.h"

#include <gtest/gtest.h>

TEST(CharSlot, NamesAtTheBoundariesOfEachGroup) {
    const struct {
        int Slot;
        const char16_t* Name;
    } cases[] = {{0, u"あ"},  {9, u"ぉ"},  {20, u"ヵ"}, {21, u"ヶ"}, {42, u"っ"}, {58, u"ヴ"},
                 {63, u"ぽ"}, {74, u"ょ"}, {83, u"ゎ"}, {84, u"A"},  {109, u"Z"}, {110, u"0"},
                 {119, u"9"}, {120, u","}, {121, u"."}, {122, u"-"}};
    // Checking both ends of a run catches a shift inside it: A at 84 puts Z at 84 + 25 = 109.
    for (const auto& c : cases)
        EXPECT_EQ(CharSlotNames[c.Slot], QString::fromUtf16(c.Name)) << c.Slot;
}

TEST(CharSlot, EveryNameIsOneCodeUnit) {
    for (int i = 0; i < CharSlotCount; ++i)
        EXPECT_EQ(CharSlotNames[i].size(), 1) << i;
}
