/*
 * Checks how a score record turns successes, misses and line ends into points, combos, elapsed
 * time and worst slots. Most tests start from a cleared record, feed it input calls and read the
 * getters back. Time comes from FakeTick, which the clock tests steer through the shared
 * FakeTickNow, so each sets it before the call that reads it.
 */
#include "typing/ScoreUnit.h"

#include "FakeTick.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A fresh record has rank 0 and only Clear brings it to 5, so tests that need the starting state
// of a play go through here.
TScoreItem Cleared() {
    TScoreItem s(FakeTick);
    s.Clear();
    return s;
}

} // namespace

TEST(ScoreItem, NewRecordIsZeroUntilCleared) {
    TScoreItem s(FakeTick);
    EXPECT_EQ(s.Rank(), 0);
    EXPECT_EQ(s.Score(), 0);
    EXPECT_EQ(s.GetCharMiss(122), 0);
    s.Clear();
    EXPECT_EQ(s.Rank(), 5);
}

TEST(ScoreItem, ClearKeepsNameAndWorstSlots) {
    TScoreItem s = Cleared();
    s.SetName(QStringLiteral("a.txt"));
    s.InputMiss(40);
    s.InputMiss(40);
    s.InputSuccess();
    s.SetCharCnt(9);
    // Has to run before Clear, which wipes the miss counts the worst slots are drawn from.
    s.UpdateWorst();
    s.Clear();
    EXPECT_EQ(s.Name(), QStringLiteral("a.txt"));
    EXPECT_EQ(s.Worst1(), 40);
    EXPECT_EQ(s.Rank(), 5);
    EXPECT_EQ(s.Score(), 0);
    EXPECT_EQ(s.Success(), 0);
    EXPECT_EQ(s.Miss(), 0);
    EXPECT_EQ(s.Combo(), 0);
    EXPECT_EQ(s.ComboNow(), 0);
    EXPECT_EQ(s.CharCnt(), 0);
    EXPECT_EQ(s.GetCharMiss(40), 0);
}

// Points earned by the n-th success in a row, bonuses included.
TEST(ScoreItem, ComboBonusesAddUpAtThresholds) {
    // Bonuses stack on the base 20: the 50th success earns 20 + 100 + 1000 = 1120, the 100th adds
    // 5000 more for 6120. Successes missing from the map are not checked.
    const std::map<int, int> points = {
        {1, 20},     {9, 20},     {10, 120},   {11, 20},    {40, 120}, {50, 1120},   {90, 120},
        {100, 6120}, {150, 1120}, {200, 6120}, {450, 1120}, {499, 20}, {500, 106120}};
    TScoreItem s = Cleared();
    for (int n = 1; n <= 500; ++n) {
        const int before = s.Score();
        s.InputSuccess();
        if (auto it = points.find(n); it != points.end()) {
            EXPECT_EQ(s.Score() - before, it->second) << "success " << n;
        }
    }
    EXPECT_EQ(s.Success(), 500);
    EXPECT_EQ(s.Combo(), 500);
}

TEST(ScoreItem, MissResetsCurrentComboOnly) {
    TScoreItem s = Cleared();
    for (int i = 0; i < 42; ++i)
        s.InputSuccess();
    s.InputMiss(23);
    EXPECT_EQ(s.ComboNow(), 0);
    EXPECT_EQ(s.Combo(), 42);
    EXPECT_EQ(s.Miss(), 1);
    EXPECT_EQ(s.GetCharMiss(23), 1);
    // The combo starts over: the tenth success after the miss earns the bonus.
    for (int i = 0; i < 9; ++i)
        s.InputSuccess();
    const int before = s.Score();
    s.InputSuccess();
    EXPECT_EQ(s.Score() - before, 120);
    EXPECT_EQ(s.Combo(), 42);
}

TEST(ScoreItem, ClockRunsFromFirstInputToLineEnd) {
    TScoreItem s = Cleared();
    FakeTickNow = 1000;
    s.InputLine(false); // stopped: no time, no points
    EXPECT_EQ(s.TotalTime(), 0u);
    EXPECT_EQ(s.Score(), 0);

    s.Input();
    FakeTickNow = 1500;
    s.Input(); // already running: does not restart
    s.InputMiss(0);
    FakeTickNow = 1800;
    s.InputLine(true);
    EXPECT_EQ(s.TotalTime(), 800u);
    // Two Input calls at 5 each and 500 for the finished line; the miss adds nothing.
    EXPECT_EQ(s.Score(), 5 + 5 + 500);

    FakeTickNow = 5000; // the pause while stopped does not count
    s.Input();
    FakeTickNow = 5030;
    s.InputLine(false);
    EXPECT_EQ(s.TotalTime(), 830u);
}

TEST(ScoreItem, ClockSurvivesTickWrap) {
    TScoreItem s = Cleared();
    FakeTickNow = 0xFFFFFF00u;
    s.Input();
    FakeTickNow = 0x100u;
    s.InputLine(false);
    // Unsigned subtraction wraps: 0x100 - 0xFFFFFF00 is 0x200 modulo 2^32.
    EXPECT_EQ(s.TotalTime(), 0x200u);
}

TEST(ScoreItem, MonotonicTickIsTheDefault) {
    TScoreItem s;
    s.Clear();
    const quint32 before = MonotonicTick();
    s.Input();
    s.InputLine(false);
    // The outer readings enclose the timed span, so it cannot be longer than their difference.
    EXPECT_LE(s.TotalTime(), MonotonicTick() - before);
}

TEST(ScoreItem, UpdateWorst) {
    const struct {
        std::vector<std::pair<int, int>> Misses; // slot, count
        int W1, W2, W3;
    } cases[] = {
        {{}, 0, 1, 2},
        {{{10, 4}, {5, 4}, {70, 2}}, 5, 10, 70},
        {{{50, 1}}, 50, 0, 1},
        {{{0, 3}}, 0, 0, 1},
        {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 4, 3, 2},
        {{{122, 1}, {121, 1}, {120, 1}, {119, 1}}, 119, 120, 121},
    };
    // Equal counts go to the lower slot first. Places without misses take the start of 0, 1, 2, so
    // slot 50 alone gives 50, 0, 1.
    for (const auto& c : cases) {
        TScoreItem s = Cleared();
        for (auto [slot, count] : c.Misses)
            s.SetCharMiss(slot, count);
        s.UpdateWorst();
        EXPECT_EQ(s.Worst1(), c.W1);
        EXPECT_EQ(s.Worst2(), c.W2);
        EXPECT_EQ(s.Worst3(), c.W3);
    }
}
