// Speed and accuracy over key sequences with their times: what counts as a
// key, a kana and typing time, line by line.
#include "typing/PlaySpeedUnit.h"
#include "typing/TypingUnit.h"

#include "FakeTick.h"
#include "KeySequence.h"
#include "data/WordsUnit.h"

#include <gtest/gtest.h>

namespace {

// Feeds timed key sequences to a play and to its speed meter, and compares the counts, the typing
// time and the rates taken from them. Each key sets the fake tick, goes to the play, and is then
// reported to the meter, which reads the state the play is in after it. Enter takes another path:
// the play moves to the next line and the meter is told that the line was given up. The last tests
// cover clearing the meter for a second play and choosing the time of a key.
constexpr quint16 KeyEnter = 13;

struct TTimedKey {
    // Milliseconds in 32 bits, so a sequence may run past the end of the range: from 4294967000 to
    // 200 is 296 + 200 = 496.
    quint32 Time;
    const char* Key; // one key as KeySequence writes it; <13> is Enter
};

struct TSpeedCase {
    const char* Name;
    QStringList Lines;
    std::vector<TTimedKey> Keys;
    // Right keys only. Misses are counted apart, and Enter is in neither count.
    int KeyCount;
    int Misses;
    int Kana;
    // The sum over the lines of the time from the first key to the last, a miss included. In the
    // first case that is 200 + 300 = 500, without the pause between the lines. A second N after a
    // finished ん still counts for the old line: 150 + 100 = 250.
    qint64 TypingTime;
    // Right keys times 60000 over the typing time, so 4 keys in 500 ms give 480. With no typing
    // time yet, both speeds are 0.
    double KeysPerMinute;
    double KanaPerSecond;
    // Right keys over all keys, misses included, so 2 right and 1 missed give 2/3. Without a key
    // it is 0.
    double Accuracy;
};

// GoogleTest finds this by the type of the argument and shows the name of a case instead of its
// raw bytes.
void PrintTo(const TSpeedCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

class PlaySpeedTest : public testing::TestWithParam<TSpeedCase> {};

TEST_P(PlaySpeedTest, Figures) {
    const TSpeedCase& c = GetParam();
    TWordsItem title;
    title.Input() = c.Lines;
    TTyping play(FakeTick);
    play.Start(&title);
    TPlaySpeed speed;
    speed.Clear();
    for (const TTimedKey& k : c.Keys) {
        // The play reads its time from this tick, so it is set before the key and agrees with the
        // time given to the meter.
        FakeTickNow = k.Time;
        const quint16 key = Keys(k.Key).front();
        if (key == KeyEnter) {
            play.NextText();
            // The meter gets no time here, so a long wait before Enter stays out: the key at 1200
            // ends its line although Enter comes at 9000.
            speed.GaveUp();
        } else {
            // Offers the key again until the play takes it, as with a line that has nothing to
            // type. The check for the end keeps this from looping forever once no line is left.
            while (!play.Typing(key) && !play.Finished()) {
            }
            // Reported once per key, however often the play was offered it, or the key would count
            // more than once.
            speed.Typed(k.Time, play);
        }
    }
    EXPECT_EQ(speed.Keys(), c.KeyCount);
    EXPECT_EQ(speed.Misses(), c.Misses);
    EXPECT_EQ(speed.Kana(), c.Kana);
    EXPECT_EQ(speed.TypingTime(), c.TypingTime);
    EXPECT_NEAR(speed.KeysPerMinute(), c.KeysPerMinute, 1e-9);
    EXPECT_NEAR(speed.KanaPerSecond(), c.KanaPerSecond, 1e-9);
    EXPECT_NEAR(speed.Accuracy(), c.Accuracy, 1e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sequences, PlaySpeedTest, testing::Values(
    TSpeedCase{"the pause before a line is no typing time", {"か", "き"},
               {{1000, "K"}, {1200, "A"}, {5000, "K"}, {5300, "I"}},
               4, 0, 2, 500, 480, 4, 1},
    TSpeedCase{"a pause inside a line is", {"かき"},
               {{1000, "K"}, {1100, "A"}, {4000, "K"}, {4100, "I"}},
               4, 0, 2, 3100, 4 * 60000.0 / 3100, 2 * 1000.0 / 3100, 1},
    TSpeedCase{"a miss opens the line and counts against the accuracy", {"あい"},
               {{1000, "Q"}, {1100, "A"}, {1300, "I"}},
               2, 1, 2, 300, 400, 2 * 1000.0 / 300, 2.0 / 3},
    TSpeedCase{"a combination spelling completes two kana", {"しゃ"},
               {{1000, "S"}, {1100, "H"}, {1200, "A"}},
               3, 0, 2, 200, 900, 10, 1},
    TSpeedCase{"Enter ends the line at its last key and is no key", {"かき", "く"},
               {{1000, "K"}, {1100, "A"}, {1200, "K"}, {9000, "<13>"}, {10000, "K"}, {10100, "U"}},
               5, 0, 2, 300, 1000, 2 * 1000.0 / 300, 1},
    TSpeedCase{"Enter before any key of the line adds nothing", {"か", "き"},
               {{1000, "<13>"}, {2000, "K"}, {2500, "I"}},
               2, 0, 1, 500, 240, 2, 1},
    TSpeedCase{"the tick wraps at 2^32 inside a line", {"かき"},
               {{4294967000u, "K"}, {4294967196u, "A"}, {100, "K"}, {200, "I"}},
               4, 0, 2, 496, 4 * 60000.0 / 496, 2 * 1000.0 / 496, 1},
    TSpeedCase{"the tick wraps between two lines", {"か", "き"},
               {{4294967000u, "K"}, {4294967100u, "A"}, {50, "K"}, {250, "I"}},
               4, 0, 2, 300, 800, 2 * 1000.0 / 300, 1},
    TSpeedCase{"one key is no typing time: no speed yet", {"あ"},
               {{1000, "A"}},
               1, 0, 1, 0, 0, 0, 1},
    TSpeedCase{"no key: every figure 0", {"あ"},
               {},
               0, 0, 0, 0, 0, 0, 0},
    TSpeedCase{"the second N of a ん that ended its line belongs to that line", {"ん", "か"},
               {{1000, "N"}, {1150, "N"}, {5000, "K"}, {5100, "A"}},
               4, 0, 2, 250, 960, 8, 1},
    TSpeedCase{"the second N of a ん inside a line", {"んか"},
               {{1000, "N"}, {1150, "N"}, {1300, "K"}, {1400, "A"}},
               4, 0, 2, 400, 600, 5, 1},
    TSpeedCase{"a key passing over a line without rules opens the next line", {"あ", "♪", "い"},
               {{1000, "A"}, {3000, "X"}, {3100, "I"}},
               2, 1, 2, 100, 1200, 20, 2.0 / 3},
    TSpeedCase{"pending keys of an unfinished line count up to the last key", {"しゃ"},
               {{1000, "S"}, {1400, "H"}},
               2, 0, 0, 400, 300, 0, 1}));
// clang-format on

TEST(PlaySpeed, ClearForgetsThePlayBefore) {
    TWordsItem title;
    title.Input() = {QStringLiteral("かき")};
    TTyping play(FakeTick);
    play.Start(&title);
    TPlaySpeed speed;
    // Leaves two right keys, a miss and a finished か in the meter. Any of them that outlived Clear
    // would show in the figures below.
    for (quint16 key : Keys("KQA")) {
        play.Typing(key);
        speed.Typed(key * 10, play);
    }
    // The play and the meter each hold their own state, so a new play has to reset both.
    play.Restart();
    speed.Clear();
    play.Typing('K');
    speed.Typed(5000, play);
    play.Typing('A');
    speed.Typed(5100, play);
    EXPECT_EQ(speed.Keys(), 2);
    EXPECT_EQ(speed.Misses(), 0);
    EXPECT_EQ(speed.Kana(), 1);
    EXPECT_EQ(speed.TypingTime(), 100);
}

TEST(PlaySpeed, KeyTimeIsTheEventsOwnWhereItHasOne) {
    FakeTickNow = 777;
    // An event time of 0 means the event has none, so the tick is asked and gives 777.
    EXPECT_EQ(TPlaySpeed::KeyTime(0, FakeTick), 777u);
    EXPECT_EQ(TPlaySpeed::KeyTime(1234, FakeTick), 1234u);
    // The event time has 64 bits and only the low 32 are kept: 2^32 + 5 becomes 5, in the range of
    // the tick.
    EXPECT_EQ(TPlaySpeed::KeyTime(0x100000005ull, FakeTick), 5u);
}

} // namespace
