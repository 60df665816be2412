// Key times from the events' own stamps: a key handled late is judged at its press.
#include "play/KeyTimeUnit.h"

#include <gtest/gtest.h>

TEST(KeyTimes, TheSmallestGapIsTheOffsetAndALateKeyKeepsItsAge) {
    TKeyTimes times;
    const struct {
        quint64 Stamp;
        quint32 Tick;
        qint32 Age;
    } keys[] = {
        {5000, 100005, 0},  // the first key sets the offset (a gap of 95005)
        {5100, 100125, 20}, // handled 20 ms after its press
        {5200, 100203, 0},  // a smaller gap: the offset moves to it
        {5300, 100363, 60}, // three keys behind one redraw
        {5310, 100364, 51},
        {4294967290ull, 0xFFFFFFFFu, 0}, // the stamps' clock jumped: taken anew
        {4294967300ull, 9, 0},           // and both wrap past 2^32
        {4294967400ull, 119, 10},
    };
    for (const auto& k : keys)
        EXPECT_EQ(times.Age(k.Stamp, k.Tick), k.Age) << k.Stamp;
}
