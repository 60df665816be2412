// The play in time with the song, on a song whose clock the test sets: which keys
// count at which time, which lines end on time with what lost, and where the
// record of a timed play goes.
#include "play/PlayUnit.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "play/KeyReplayUnit.h"
#include "play/ReplayUnit.h"
#include "typing/CharSlotUnit.h"
#include "typing/TypingUnit.h"

#include "support/GameFolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Three lines of two, two and one characters.
const char* const TitleFile =
    "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n"
    "歌一\r\n歌二\r\n歌三\r\nINPUT_WORDS=\r\nかき\r\nくけ\r\nこ\r\n";
// Line one from 1 s, line two from 3 s, line three from 5 s to 7 s.
const char* const TimingFile =
    "\xEF\xBB\xBF[00:01.00]歌一\r\n[00:03.00]歌二\r\n[00:05.00]歌三\r\n[00:07.00]\r\n";

class TimedPlayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.IsValid());
        WriteFile(QStringLiteral("words/t.txt"), TitleFile);
        WriteFile(QStringLiteral("timing/t.lrc"), TimingFile);
        FConfig.SetEffect(QString());
        FWords = std::make_unique<TWords>();
        EXPECT_TRUE(FWords->ReadData().empty());
        FPlay = std::make_unique<TPlay>(&FConfig, FWords.get(), &FScores, &FHistory);
        FPlay->SetTimedScores(&FTimedScores);
        FPlay->Clock().SetSource(&FSong);
        FPlay->SetTimedChosen(true);
    }
    void TearDown() override {
        FPlay.reset();
        FWords.reset();
    }

    // Events as words: "KA@1100" types K and A at 1.1 s of the song, "\n@1200"
    // gives up the line, "@3000" is a timer tick at 3 s, "end@4000" the music
    // ending there.
    void Run(const char* AEvents) {
        std::istringstream in(AEvents);
        std::string word;
        while (in >> word) {
            const size_t at = word.find('@');
            const std::string keys = word.substr(0, at);
            const qint64 time = std::stoll(word.substr(at + 1));
            FSong.Seek(time);
            if (keys.empty())
                FPlay->Tick(true, {});
            else if (keys == "end")
                FPlay->MusicEnded();
            else if (keys == "\\n")
                FPlay->Key(13, time);
            else
                for (char c : keys)
                    FPlay->Key(quint16(c), time);
        }
    }

    TGameFolder FFolder{"words", "timing"};
    TConfig FConfig;
    std::unique_ptr<TWords> FWords;
    TScores FScores;
    TScores FTimedScores{QStringLiteral("score-timed.txt")};
    THistory FHistory;
    TStillSong FSong;
    std::unique_ptr<TPlay> FPlay;
};

TEST_F(TimedPlayTest, LinesOpenAndEndOnTime) {
    const struct {
        const char* Name;
        const char* Events;
        int Line; // the typing's line afterwards; 3: finished
        int Success;
        int Miss;
        int Lost;
        int Rank; // of the timed store's record; -1: nothing stored
    } cases[] = {
        {"typed in time", "KAKI@1100 KUKE@3100 KO@5100", 3, 5, 0, 0, 0},
        {"nothing to type before the first line", "KA@500 X@900", 0, 0, 0, 0, -1},
        {"the line opens at its time", "KA@500 KA@1000", 0, 1, 0, 0, -1},
        {"what is left when the time runs out is lost", "KA@1100 @3000", 1, 1, 0, 1, -1},
        {"finished early, keys wait unjudged", "KAKI@1100 KUX@2000 KU@3100", 1, 3, 0, 0, -1},
        {"a late key ends the line before it first", "KA@1100 KU@3500", 1, 2, 0, 1, -1},
        {"Enter gives up the rest", "KA@1100 \\n@1200 KU@1300", 1, 1, 0, 1, -1},
        {"Enter while waiting gives up nothing", "KAKI@1100 \\n@1500 KU@3100", 1, 3, 0, 0, -1},
        {"a miss counts while the line is open", "X@1100", 0, 0, 1, 0, -1},
        {"the play ends at the end of the last line", "KA@1100 @7000", 3, 1, 0, 4, 4},
        {"a long pause loses every line it spans", "KAKI@1100 @5500 KO@6900", 3, 3, 0, 2, 3},
        {"the music's end ends the play", "KAKI@1100 end@4000", 3, 2, 0, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        while (FTimedScores.Count() > 0)
            FTimedScores.DeleteScore(0);
        FSong.Seek(0);
        FPlay->Start(0);
        ASSERT_TRUE(FPlay->Timed().Timed());
        Run(c.Events);
        const TTyping& typing = *FPlay->Typing();
        EXPECT_EQ(typing.LineIndex(), c.Line);
        EXPECT_EQ(typing.Score().Success(), c.Success);
        EXPECT_EQ(typing.Score().Miss(), c.Miss);
        EXPECT_EQ(FPlay->Timed().Lost(), c.Lost);
        const int index = FTimedScores.SearchItem(QStringLiteral("t.txt"));
        EXPECT_EQ(index >= 0 ? FTimedScores.GetItem(index)->Rank() : -1, c.Rank);
        // The untimed best is never touched by a timed play.
        EXPECT_EQ(FScores.Count(), 0);
    }
}

TEST_F(TimedPlayTest, TheLatencyMovesTheLinesLater) {
    FPlay->SetLatency(200);
    FSong.Seek(0);
    FPlay->Start(0);
    // Heard at 0.9 s: the first line has not come yet.
    Run("KA@1100");
    EXPECT_EQ(FPlay->Typing()->Score().Success(), 0);
    Run("KA@1200 @3100");
    EXPECT_EQ(FPlay->Typing()->Score().Success(), 1);
    EXPECT_EQ(FPlay->Typing()->LineIndex(), 0); // 2.9 s heard: line one still runs
    Run("@3200");
    EXPECT_EQ(FPlay->Typing()->LineIndex(), 1);
}

TEST_F(TimedPlayTest, TheTimedRecordIsStoredApartAndTheHistorySaysSo) {
    FSong.Seek(0);
    FPlay->Start(0);
    Run("KAKI@1100 KUKE@3100 KO@5100");
    // Untimed, the same keys at any time.
    FPlay->SetTimedChosen(false);
    FPlay->Start(0);
    EXPECT_FALSE(FPlay->Timed().Timed());
    Run("KA@0 \\n@0 \\n@0 \\n@0");

    TScores timed(QStringLiteral("score-timed.txt"));
    ASSERT_FALSE(timed.LoadFile());
    ASSERT_EQ(timed.Count(), 1);
    EXPECT_EQ(timed.GetItem(0)->Success(), 5);
    TScores untimed;
    ASSERT_FALSE(untimed.LoadFile());
    ASSERT_EQ(untimed.Count(), 1);
    EXPECT_EQ(untimed.GetItem(0)->Success(), 1);

    std::vector<THistoryPlay> rows;
    ASSERT_FALSE(FHistory.ReadFile(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].Timed);
    EXPECT_FALSE(rows[1].Timed);
}

TEST_F(TimedPlayTest, PracticeStoresNothing) {
    FPlay->SetScored(false);
    FSong.Seek(0);
    FPlay->Start(0);
    Run("KA@1100 @7000");
    EXPECT_TRUE(FPlay->Typing()->Finished());
    EXPECT_EQ(FTimedScores.Count(), 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("history.csv")));
}

TEST_F(TimedPlayTest, AMismatchingTimingIsToldOnceAndThePlayIsUntimed) {
    WriteFile(QStringLiteral("timing/t.lrc"),
              "\xEF\xBB\xBF[00:01.00]歌一\r\n[00:00.50]歌二\r\n[00:05.00]歌三\r\n");
    FPlay->Start(0);
    EXPECT_FALSE(FPlay->Timed().Timed());
    const std::optional<TFileError> error = FPlay->TakeTimingError();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->FileName.endsWith(QStringLiteral("t.lrc")));
    EXPECT_FALSE(FPlay->TakeTimingError());
    FPlay->Start(0);
    EXPECT_FALSE(FPlay->TakeTimingError());
    // It plays untimed: keys count at any time.
    Run("KA@0");
    EXPECT_EQ(FPlay->Typing()->Score().Success(), 1);
}

TEST_F(TimedPlayTest, TheStripKeepsSteppingWhileTheTimedPlayRuns) {
    FSong.Seek(0);
    FPlay->Start(0);
    EXPECT_TRUE(FPlay->Moving(true));
    Run("@2000");
    ASSERT_TRUE(FPlay->Timed().TimeLeft(FPlay->HeardTime()));
    EXPECT_DOUBLE_EQ(*FPlay->Timed().TimeLeft(FPlay->HeardTime()), 0.5);
    Run("KAKI@2500");
    EXPECT_FALSE(FPlay->Timed().TimeLeft(FPlay->HeardTime()));
    Run("@2600");
    EXPECT_EQ(FPlay->Timed().Waiting(FPlay->HeardTime()), 400);
    Run("@7000");
    EXPECT_FALSE(FPlay->Timed().Running());
}

} // namespace

// A timed play's log replays in time with the song to the play's record: the
// lines lost between keys, at a key and at the music's end alike; and a replay
// shown at full and double speed on a tick of its own reaches the same record,
// with nothing stored, no key log and no line of the history.
TEST_F(TimedPlayTest, ATimedLogReplaysToItsRecord) {
    const char* const plays[] = {
        "KAKI@1100 KUKE@3100 KO@5100",
        "KA@1100 KU@3500 KE@3600 @7100",
        "KX@1100 \\n@1200 KU@3100 @5500 KO@6900",
        "KAKI@1100 end@4000",
        "KA@1100 @3100 @5000 @7100",
    };
    FConfig.SetLatency(40);
    FPlay->SetLatency(40);
    for (const char* events : plays) {
        SCOPED_TRACE(events);
        QDir(QStringLiteral("keylogs")).removeRecursively();
        FSong.Seek(0);
        FPlay->Start(0);
        Run(events);
        ASSERT_TRUE(FPlay->Typing()->Finished());
        const TScoreItem played = FPlay->Typing()->Score();
        const std::vector<TKeyLogData> logs = FPlay->KeyLogs().Recent(5);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_TRUE(logs[0].Head.Timed);
        EXPECT_EQ(logs[0].Head.Latency, 40);
        auto expectSame = [&](const TScoreItem& AReplayed) {
            EXPECT_EQ(AReplayed.Score(), played.Score());
            EXPECT_EQ(AReplayed.Success(), played.Success());
            EXPECT_EQ(AReplayed.Miss(), played.Miss());
            EXPECT_EQ(AReplayed.Combo(), played.Combo());
            EXPECT_EQ(AReplayed.TotalTime(), played.TotalTime());
            EXPECT_EQ(AReplayed.Rank(), played.Rank());
            for (int slot = 0; slot < CharSlotCount; ++slot)
                EXPECT_EQ(AReplayed.GetCharMiss(slot), played.GetCharMiss(slot));
        };
        expectSame(ReplayRecord(logs[0], *FWords->GetItem(0), &*FPlay->Timing()));

        const qsizetype historyBefore = QFile(QStringLiteral("history.csv")).size();
        const int storedBefore = FTimedScores.Count();
        for (int speed : {1, 2}) {
            quint32 wall = 4294967000u; // the replay's own tick wraps
            TReplay replay(&FConfig, FWords.get(), logs[0], speed, [&wall] { return wall; });
            replay.Start(0);
            for (int step = 0; step < 2000 && !replay.Done(); ++step) {
                wall += 10;
                while (replay.FeedKey()) {
                }
                replay.Tick(true, {});
            }
            ASSERT_TRUE(replay.Done());
            ASSERT_TRUE(replay.Play().Typing()->Finished());
            replay.Play().Typing()->UpdateScore();
            expectSame(replay.Play().Typing()->Score());
            EXPECT_LE(replay.Now(), 20000 * speed);
        }
        EXPECT_EQ(FPlay->KeyLogs().Recent(5).size(), 1u);
        EXPECT_EQ(QFile(QStringLiteral("history.csv")).size(), historyBefore);
        EXPECT_EQ(FTimedScores.Count(), storedBefore);
    }
}

// A timed replay follows the song played with it: its keys come when the song
// reaches their time, however the wall's tick moves. Without a song its time
// runs at the recorded rate of the song times the speed; an untimed replay's
// at the speed alone.
TEST_F(TimedPlayTest, ATimedReplayKeepsInStepWithItsSong) {
    FSong.Seek(0);
    FPlay->Start(0);
    Run("KAKI@1100 KUKE@3100 KO@5100");
    ASSERT_TRUE(FPlay->Typing()->Finished());
    const TKeyLogData log = FPlay->KeyLogs().Recent(1).at(0);
    quint32 wall = 1000;
    {
        TReplay replay(&FConfig, FWords.get(), log, 2, [&wall] { return wall; });
        TStillSong song;
        replay.SetSong(&song);
        replay.Start(0);
        EXPECT_EQ(replay.SongRate(), 200);
        const struct {
            qint64 Song;
            quint32 Wall; // how far the wall's tick moves first
            int Success;  // after the keys due and a tick
        } steps[] = {
            {1099, 5000, 0}, {1100, 0, 2}, {3099, 0, 2}, {3100, 10, 4}, {5100, 0, 5},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.Song);
            wall += step.Wall;
            song.Seek(step.Song);
            EXPECT_EQ(replay.Now(), step.Song);
            while (replay.FeedKey()) {
            }
            replay.Tick(true, {});
            EXPECT_EQ(replay.Play().Typing()->Score().Success(), step.Success);
        }
        EXPECT_TRUE(replay.Done());
    }
    const struct {
        bool Timed;
        int Rate;
        int Speed;
        qint64 After; // the replay's time after a second of the wall's tick
    } paces[] = {
        {true, 100, 1, 1000}, {true, 100, 2, 2000},  {true, 50, 1, 500},
        {true, 50, 2, 1000},  {false, 100, 2, 2000},
    };
    for (const auto& pace : paces) {
        SCOPED_TRACE(testing::Message() << pace.Timed << " " << pace.Rate << " " << pace.Speed);
        TKeyLogData paced = log;
        paced.Head.Timed = pace.Timed;
        paced.Head.Rate = pace.Rate;
        TReplay replay(&FConfig, FWords.get(), paced, pace.Speed, [&wall] { return wall; });
        replay.Start(0);
        wall += 1000;
        EXPECT_EQ(replay.Now(), pace.After);
        EXPECT_EQ(replay.SongRate(), pace.Rate * pace.Speed);
    }
}
