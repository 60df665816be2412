#include "typing/TypingUnit.h"

#include "FakeTick.h"
#include "KeySequence.h"
#include "data/WordsUnit.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class TypingTest : public testing::Test {
protected:
    TWordsItem Title;
    TTyping Play{FakeTick};

    void StartWith(const QStringList& AInput, const QStringList& ABase = {}) {
        Title.Input() = AInput;
        Title.Base() = ABase;
        Play.Start(&Title);
    }

    // A key as the main window hands it over: again while a character
    // without a rule was passed over. Returns how many times it was passed on.
    int Press(quint16 AKey) {
        int passed = 0;
        while (!Play.Typing(AKey) && !Play.Finished())
            ++passed;
        return passed;
    }

    void Type(const std::string& AKeys) {
        for (quint16 key : Keys(AKeys)) {
            ASSERT_FALSE(Play.Finished()) << AKeys;
            Press(key);
        }
    }

    QString Shown() const {
        return Play.InputOld() + "|" + Play.InputNow() + "|" + Play.InputNew();
    }
};

} // namespace

TEST_F(TypingTest, NewPlayHasNoTitleAndAnUnclearedRecord) {
    EXPECT_FALSE(Play.Enable());
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().Rank(), 0);
    EXPECT_TRUE(Play.Typing('A'));
    Play.NextText();
    EXPECT_EQ(Play.Words(), QString());
    Play.Start(nullptr);
    EXPECT_EQ(Play.Score().Rank(), 5);
    EXPECT_TRUE(Play.Finished());
}

TEST_F(TypingTest, TitleWithoutReadingLinesIsFinishedAtOnce) {
    StartWith({}, {QStringLiteral("歌")});
    EXPECT_TRUE(Play.Enable());
    EXPECT_TRUE(Play.Finished());
}

TEST_F(TypingTest, PositionsAndPendingRomajiShowInTheThreeParts) {
    StartWith({QStringLiteral("しゃか")}, {QStringLiteral("車科")});
    EXPECT_EQ(Play.Words(), QStringLiteral("車科"));
    EXPECT_EQ(Shown(), QStringLiteral("||しゃか"));
    Type("S");
    EXPECT_EQ(Shown(), QStringLiteral("|し|ゃか"));
    EXPECT_EQ(Play.TypeChar(), QStringLiteral("S"));
    Type("H");
    EXPECT_EQ(Play.TypeChar(), QStringLiteral("SH"));
    Type("A");
    EXPECT_EQ(Shown(), QStringLiteral("しゃ||か"));
    EXPECT_EQ(Play.TypeChar(), QString());
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("しゃ"));
    EXPECT_EQ(Play.Score().Success(), 2);
    EXPECT_EQ(Play.Score().Combo(), 2);
    Type("K");
    EXPECT_EQ(Play.FinishChar(), QString()); // every key but an absorbed N empties it
    Type("A");
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("か"));
    EXPECT_EQ(Play.Score().Score(), 5 * 5 + 3 * 20 + 500);
}

// Misses are charged to the slot of the target, also in the middle of a
// combination, and keep the pending romaji.
TEST_F(TypingTest, MissKeepsPendingAndChargesTheTarget) {
    StartWith({QStringLiteral("きゃ")});
    Type("K<16>Y");
    EXPECT_EQ(Play.Score().Miss(), 1);
    EXPECT_EQ(Play.Score().GetCharMiss(11), 1);
    EXPECT_EQ(Play.TypeChar(), QStringLiteral("KY"));
    EXPECT_EQ(Play.ComboTime(), 0);
    Type("E");
    EXPECT_EQ(Play.Score().GetCharMiss(11), 2);
    EXPECT_EQ(Play.Score().GetCharMiss(72), 0);
    Type("A");
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().Success(), 2);
    EXPECT_EQ(Play.Score().Score(), 3 * 5 + 2 * 20 + 500);
}

TEST_F(TypingTest, ExtraNAfterN) {
    const struct {
        const char16_t* Line;
        std::string Keys;
        const char16_t* Shown; // afterwards
        int Success, Miss, Score, MissedSlot;
    } cases[] = {
        // The second N is absorbed, a third goes to the next character.
        {u"んあい", "N", u"ん||あい", 1, 0, 25, -1},
        {u"んあい", "NN", u"ん||あい", 1, 0, 30, -1},
        {u"んあい", "NNN", u"ん||あい", 1, 1, 30, 0},
        {u"んに", "NNNI", u"んに||", 2, 0, 20 * 2 + 5 * 4 + 500, -1},
        {u"んに", "NNI", u"ん||に", 1, 1, 30, 44},
        {u"んに", "NNIN", u"ん|に|", 1, 1, 35, 44},
        // X N types ん too, and arms the allowance as well.
        {u"んな", "XNNNA", u"んな||", 2, 0, 20 * 2 + 5 * 5 + 500, -1},
        // A miss on ん, then N completes it.
        {u"んあ", "KN", u"ん||あ", 1, 1, 25, 82},
        // Only the key right after ん is looked at.
        {u"んあな", "NANNA", u"んあな||", 3, 1, 3 * 20 + 4 * 5 + 500, 43},
        {u"んあんな", "NANANA", u"んあんな||", 4, 1, 4 * 20 + 5 * 5 + 500, 43},
    };
    for (const auto& c : cases) {
        // A play of its own for each case: starting a title keeps the allowance.
        TTyping play(FakeTick);
        const QString line = QString::fromUtf16(c.Line);
        Title.Input() = QStringList{line};
        play.Start(&Title);
        for (quint16 key : Keys(c.Keys))
            play.Typing(key);
        const QString shown = play.Finished()
                                  ? line + "||"
                                  : play.InputOld() + "|" + play.InputNow() + "|" + play.InputNew();
        EXPECT_EQ(shown, QString::fromUtf16(c.Shown)) << c.Keys;
        EXPECT_EQ(play.Score().Success(), c.Success) << c.Keys;
        EXPECT_EQ(play.Score().Miss(), c.Miss) << c.Keys;
        EXPECT_EQ(play.Score().Score(), c.Score) << c.Keys;
        if (c.MissedSlot >= 0) {
            EXPECT_EQ(play.Score().GetCharMiss(c.MissedSlot), 1) << c.Keys;
        }
    }
}

// Whole lines typed with CHI and XTSU: no key is a miss, and each character
// is finished once.
TEST_F(TypingTest, ChiAndXtsuTypeWholeLines) {
    const struct {
        const char16_t* Line;
        std::string Keys;
        int Success;
    } cases[] = {
        {u"あめふりちかい", "AMEFURICHIKAI", 7},
        {u"ちぃ", "CHIXI", 2},
        {u"ちゃ", "CHA", 2},
        {u"ちゃ", "CHIXYA", 2},
        {u"ちち", "CHICHI", 2},
        {u"まっち", "MAXTSUCHI", 3},
        {u"いっぱい", "IXTSUPAI", 4},
        {u"あっ", "AXTSU", 2},
    };
    for (const auto& c : cases) {
        StartWith({QString::fromUtf16(c.Line)});
        Type(c.Keys);
        EXPECT_TRUE(Play.Finished()) << c.Keys;
        EXPECT_EQ(Play.Score().Success(), c.Success) << c.Keys;
        EXPECT_EQ(Play.Score().Miss(), 0) << c.Keys;
    }
}

TEST_F(TypingTest, AbsorbedNLeavesFinishCharForTheDisplay) {
    StartWith({QStringLiteral("んあ")});
    Type("N");
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("ん"));
    Type("N");
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("ん"));
    Type("A");
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("あ"));
}

TEST_F(TypingTest, LeadingSpaceIsPassedOverWithTheSameKey) {
    StartWith({QStringLiteral(" あい")});
    EXPECT_FALSE(Play.Typing('A'));
    EXPECT_EQ(Shown(), QStringLiteral(" ||あい"));
    EXPECT_EQ(Play.Score().Score(), 0);
    EXPECT_TRUE(Play.Typing('A'));
    EXPECT_EQ(Shown(), QStringLiteral(" あ||い"));
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("あ"));
}

// Characters without a rule behind a completed one go with it, line end included.
TEST_F(TypingTest, RunWithoutRulesGoesWithTheCompletedCharacter) {
    StartWith({QStringLiteral("か　♪き」 "), QStringLiteral("く")});
    Type("KA");
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("か　♪"));
    EXPECT_EQ(Shown(), QStringLiteral("か　♪||き」 "));
    Type("KI");
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("き」 "));
    EXPECT_EQ(Shown(), QStringLiteral("||く"));
    EXPECT_EQ(Play.Score().Score(), 4 * 5 + 2 * 20 + 500); // the line counts as finished
    Type("QU");
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("く"));

    StartWith({QStringLiteral("しゃ♪か")});
    Type("SHA");
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("しゃ♪"));
    EXPECT_EQ(Shown(), QStringLiteral("しゃ♪||か"));
}

TEST_F(TypingTest, BlankLinesAreSkippedWithoutTouchingTheRecord) {
    StartWith({QStringLiteral("あ"), QStringLiteral(" 　 "), QString(), QStringLiteral("　"),
               QStringLiteral("い"), QStringLiteral("  ")},
              {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
               QStringLiteral("4")});
    FakeTickNow = 100;
    Type("A");
    EXPECT_EQ(Play.Words(), QStringLiteral("4"));
    EXPECT_EQ(Shown(), QStringLiteral("||い"));
    FakeTickNow = 300;
    Type("I");
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().Score(), 2 * (5 + 20 + 500));
    EXPECT_EQ(Play.Score().TotalTime(), 200u);
}

// A line of characters without rules is passed over by the next key, like a
// line given up, and the key then goes to the next line.
TEST_F(TypingTest, LineWithoutTypeableCharactersIsPassedOverByTheNextKey) {
    StartWith({QStringLiteral("あ"), QStringLiteral("♪♪"), QStringLiteral("い")});
    Type("A");
    EXPECT_EQ(Shown(), QStringLiteral("||♪♪"));
    EXPECT_EQ(Press('I'), 2);
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().Score(), 2 * (5 + 20 + 500));
    EXPECT_EQ(Play.Score().Combo(), 2);
}

// The last line ending in a line without rules: the play ends on passing it.
TEST_F(TypingTest, PassingOverTheLastLineFinishesThePlay) {
    StartWith({QStringLiteral("あ"), QStringLiteral("♪")});
    Type("A");
    EXPECT_FALSE(Play.Finished());
    EXPECT_EQ(Press('A'), 0); // the caller stops once the play is finished
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().Score(), 5 + 20 + 500);
}

TEST_F(TypingTest, EmptyFirstLineIsPassedOverWithoutBonus) {
    StartWith({QString(), QStringLiteral("か")}, {QStringLiteral("前奏"), QStringLiteral("歌")});
    EXPECT_EQ(Play.Words(), QStringLiteral("前奏"));
    EXPECT_EQ(Shown(), QStringLiteral("||"));
    EXPECT_FALSE(Play.Typing('K'));
    EXPECT_EQ(Play.Words(), QStringLiteral("歌"));
    EXPECT_EQ(Play.Score().Score(), 0);
    Type("KA");
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().Score(), 2 * 5 + 20 + 500);

    StartWith({QString(), QStringLiteral("か")});
    Play.NextText();
    EXPECT_EQ(Shown(), QStringLiteral("||か"));
    StartWith({QString()});
    EXPECT_FALSE(Play.Typing('K'));
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().Score(), 0);
}

TEST_F(TypingTest, MissingLyricsLineShowsEmpty) {
    StartWith({QStringLiteral("あ"), QStringLiteral("い")}, {QStringLiteral("亜")});
    EXPECT_EQ(Play.Words(), QStringLiteral("亜"));
    Type("A");
    EXPECT_EQ(Play.Words(), QString());
}

TEST_F(TypingTest, EnterGivesUpTheLineAndKeepsTheCombo) {
    StartWith({QStringLiteral("あいう"), QStringLiteral("え")});
    FakeTickNow = 1000;
    Type("AS"); // the miss on い breaks the combo
    Type("I");
    FakeTickNow = 1400;
    Play.NextText();
    EXPECT_EQ(Shown(), QStringLiteral("||え"));
    EXPECT_EQ(Play.TypeChar(), QString());
    EXPECT_EQ(Play.Score().ComboNow(), 1);
    EXPECT_EQ(Play.Score().Score(), 2 * (5 + 20)); // no line bonus
    EXPECT_EQ(Play.Score().TotalTime(), 400u);
    // The clock stays stopped until the next accepted key; a miss does not start it.
    FakeTickNow = 2000;
    Type("K");
    FakeTickNow = 2500;
    Play.NextText();
    EXPECT_TRUE(Play.Finished());
    EXPECT_EQ(Play.Score().TotalTime(), 400u);
    EXPECT_EQ(Play.Score().ComboNow(), 0);
    Play.NextText(); // finished: nothing happens
    EXPECT_TRUE(Play.Finished());
}

TEST_F(TypingTest, EnterDropsThePendingRomaji) {
    StartWith({QStringLiteral("かき"), QStringLiteral("く")});
    Type("K");
    Play.NextText();
    EXPECT_EQ(Play.TypeChar(), QString());
    EXPECT_EQ(Shown(), QStringLiteral("||く"));
}

// The key that ends a line stops the clock and starts it again at once, so
// the pause before the next line's first key counts towards that line.
TEST_F(TypingTest, ClockRunsOnIntoTheNextLine) {
    StartWith({QStringLiteral("あ"), QStringLiteral("い")});
    FakeTickNow = 100;
    Type("A"); // stops at 100 (nothing yet), starts at 100
    FakeTickNow = 1100;
    Type("I"); // stops at 1100
    EXPECT_EQ(Play.Score().TotalTime(), 1000u);
}

TEST_F(TypingTest, ComboPopAndUpdate) {
    StartWith({QStringLiteral("あい")});
    Type("A");
    EXPECT_EQ(Play.ComboTime(), 6);
    Play.Update();
    Play.Update();
    EXPECT_EQ(Play.ComboTime(), 4);
    Type("K"); // a miss ends the pop
    EXPECT_EQ(Play.ComboTime(), 0);
    Play.Update();
    EXPECT_EQ(Play.ComboTime(), 0);
    Type("I");
    for (int i = 0; i < 10; ++i)
        Play.Update();
    EXPECT_EQ(Play.ComboTime(), 0);
}

TEST_F(TypingTest, RestartClearsTheRecordButKeepsTheAllowanceAndDisplay) {
    StartWith({QStringLiteral("かん"), QStringLiteral("な")});
    Type("KAN");
    EXPECT_EQ(Play.DispScore(), QStringLiteral("70"));
    Play.Restart();
    EXPECT_EQ(Shown(), QStringLiteral("||かん"));
    EXPECT_EQ(Play.Score().Score(), 0);
    EXPECT_EQ(Play.Score().Rank(), 5);
    EXPECT_EQ(Play.DispScore(), QStringLiteral("0"));
    EXPECT_EQ(Play.FinishChar(), QStringLiteral("ん"));
    EXPECT_EQ(Play.ComboTime(), 6);
    Type("N"); // still absorbed after the restart
    EXPECT_EQ(Play.Score().Score(), 5);
    EXPECT_EQ(Play.Score().Miss(), 0);
    EXPECT_EQ(Shown(), QStringLiteral("||かん"));
}

TEST_F(TypingTest, DispScoreRollsInSteps) {
    StartWith({QStringLiteral("あ")});
    Play.Score().SetScore(25);
    std::vector<QString> shown;
    for (int i = 0; i < 5; ++i)
        shown.push_back(Play.DispScore());
    EXPECT_EQ(shown, (std::vector<QString>{"7", "14", "21", "21", "21"}));

    Play.Score().SetScore(21 + 7001);
    EXPECT_EQ(Play.DispScore(), QStringLiteral("7021"));
    EXPECT_EQ(Play.DispScore(), QStringLiteral("7021")); // gap 1: rests
    Play.Score().SetScore(7021 + 7000);
    EXPECT_EQ(Play.DispScore(), QStringLiteral("7721")); // a gap of exactly 7000 takes 700
    Play.Score().SetScore(7021 + 71);
    EXPECT_EQ(Play.DispScore(), QStringLiteral("7092")); // below the display: snaps down
    Play.Score().SetScore(7092 + 71);
    EXPECT_EQ(Play.DispScore(), QStringLiteral("7162"));
    EXPECT_EQ(Play.DispScore(), QStringLiteral("7162"));
}

// A score past the 32-bit maximum wraps to a negative number; the shown score
// then snaps down to it, like any score below the display, and never overflows
// on the way (in 32 bits the gap read as a small positive one here).
TEST_F(TypingTest, DispScoreSnapsDownWhenTheScoreWraps) {
    StartWith({QStringLiteral("あ")});
    const int top = std::numeric_limits<int>::max() - 3;
    Play.Score().SetScore(top);
    QString shown, last;
    do {
        last = shown;
        shown = Play.DispScore();
    } while (shown != last);
    const qint64 rest = shown.toLongLong();
    ASSERT_GE(rest, top - 7);
    const int wrapped = int(rest + 7001 - (qint64(1) << 32));
    Play.Score().SetScore(wrapped);
    EXPECT_EQ(Play.DispScore(), QString::number(wrapped));
    Play.Score().SetScore(wrapped + 25);
    EXPECT_EQ(Play.DispScore(), QString::number(wrapped + 7));
}

TEST_F(TypingTest, UpdateScoreRanksTheShareOfCompletedCharacters) {
    // 100 typeable characters among characters without rules.
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("あいうえお ♪ abcde");
    lines << QStringLiteral("漢字");
    const struct {
        int Success, Rank;
    } cases[] = {{0, 4},  {50, 4}, {51, 3}, {75, 3}, {76, 2},
                 {90, 2}, {91, 1}, {97, 1}, {98, 0}, {100, 0}};
    for (const auto& c : cases) {
        StartWith(lines);
        Play.Score().SetSuccess(c.Success);
        Play.UpdateScore();
        EXPECT_EQ(Play.Score().CharCnt(), 100);
        EXPECT_EQ(Play.Score().Rank(), c.Rank) << c.Success;
    }
    // Truncating: 2 of 3 is 66 %.
    StartWith({QStringLiteral("あいう")});
    Play.Score().SetSuccess(2);
    Play.UpdateScore();
    EXPECT_EQ(Play.Score().Rank(), 3);
    // No typeable character: the rank stays.
    StartWith({QStringLiteral("♪"), QStringLiteral("　")});
    Play.UpdateScore();
    EXPECT_EQ(Play.Score().CharCnt(), 0);
    EXPECT_EQ(Play.Score().Rank(), 5);
}
