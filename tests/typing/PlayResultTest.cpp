// The figures of a finished play, and whether it beat the stored best.
#include "typing/PlayResultUnit.h"
#include "typing/PlaySpeedUnit.h"
#include "typing/ScoreUnit.h"
#include "typing/TypingUnit.h"

#include "FakeTick.h"
#include "KeySequence.h"
#include "data/WordsUnit.h"

#include <gtest/gtest.h>

namespace {

// Checks how the score and the speed of a play are combined into its result. The first test types
// a title key by key: the play takes each key, then the speed meter looks at the play, and the
// score is updated before the result is made. The other two fill score items by hand, so they can
// test the order of the missed characters and the comparison with a stored record without playing.
TEST(PlayResult, FiguresOfAPlay) {
    TWordsItem title;
    title.Input() = {QStringLiteral("かしし"), QStringLiteral("あ")};
    TTyping play(FakeTick);
    play.Start(&title);
    TPlaySpeed speed;
    quint32 time = 1000;
    // Q misses か, then Q and Z miss the first し, and Enter gives up あ. That makes 6 right keys, 3
    // misses and 3 finished characters.
    for (quint16 key : Keys("QKAQZSISI<13>")) {
        time += 100;
        if (key == 13) {
            play.NextText();
            speed.GaveUp();
        } else {
            play.Typing(key);
            speed.Typed(time, play);
        }
    }
    play.UpdateScore();
    const TPlayResult r = PlayResultOf(play.Score(), speed, nullptr, true);
    EXPECT_EQ(r.Rank, play.Score().Rank());
    EXPECT_EQ(r.Rank, 3); // 3 of 4 characters: 75 %
    EXPECT_EQ(r.Score, play.Score().Score());
    EXPECT_EQ(r.Misses, 3);
    // The combo counts characters and not keys: か stands alone before the misses, then し and し
    // make 2.
    EXPECT_EQ(r.BestCombo, 2);
    EXPECT_EQ(r.TypingTime, 800);
    EXPECT_DOUBLE_EQ(r.Accuracy, 6.0 / 9);
    EXPECT_DOUBLE_EQ(r.KeysPerMinute, 6 * 60000.0 / 800);
    EXPECT_DOUBLE_EQ(r.KanaPerSecond, 3 * 1000.0 / 800);
    ASSERT_EQ(r.MostMissed.size(), 2u);
    EXPECT_EQ(r.MostMissed[0].Name, QStringLiteral("し"));
    EXPECT_EQ(r.MostMissed[0].Misses, 2);
    EXPECT_EQ(r.MostMissed[1].Name, QStringLiteral("か"));
    EXPECT_EQ(r.MostMissed[1].Misses, 1);
    EXPECT_TRUE(r.NewBest);
}

TEST(PlayResult, MostMissedAreThreeAtMostTiesInSlotOrder) {
    TScoreItem score;
    // The slots are set from high to low among equal counts, so a list in the order of setting
    // would fail. Of five missed characters, slot 70 loses its tie to slot 50 and slot 120 has the
    // fewest misses, so both drop out.
    score.SetCharMiss(70, 2); // ゆ
    score.SetCharMiss(50, 2); // ふ
    score.SetCharMiss(10, 4); // か
    score.SetCharMiss(5, 4);  // ぁ
    score.SetCharMiss(120, 1);
    const TPlayResult r = PlayResultOf(score, TPlaySpeed(), nullptr, true);
    ASSERT_EQ(r.MostMissed.size(), 3u);
    EXPECT_EQ(r.MostMissed[0].Name, QStringLiteral("ぁ"));
    EXPECT_EQ(r.MostMissed[1].Name, QStringLiteral("か"));
    EXPECT_EQ(r.MostMissed[2].Name, QStringLiteral("ふ"));
    EXPECT_TRUE(PlayResultOf(TScoreItem(), TPlaySpeed(), nullptr, true).MostMissed.empty());
}

TEST(PlayResult, BeatsTheBestAsTheStoreKeepsIt) {
    struct TCase {
        int Score;
        // No record is not the same as a best of 0, yet a score of 0 is no new best even then. An
        // equal score does not beat the record, and a play that is not stored never does.
        std::optional<int> Best; // none: the title has no stored record
        bool Stored;
        bool NewBest;
    };
    const TCase cases[] = {
        {500, std::nullopt, true, true}, {0, std::nullopt, true, false}, {500, 400, true, true},
        {500, 500, true, false},         {500, 600, true, false},        {500, 400, false, false},
    };
    for (const TCase& c : cases) {
        TScoreItem play;
        play.SetScore(c.Score);
        TScoreItem best;
        best.SetScore(c.Best.value_or(0));
        // A null pointer tells PlayResultOf that there is no record. The 0 put into best above is
        // then not used.
        const TScoreItem* stored = c.Best ? &best : nullptr;
        EXPECT_EQ(PlayResultOf(play, TPlaySpeed(), stored, c.Stored).NewBest, c.NewBest)
            << c.Score << " against " << c.Best.value_or(-1) << (c.Stored ? "" : " in practice");
    }
}

} // namespace
