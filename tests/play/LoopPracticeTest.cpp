// The loop practice of a timed play on a song that runs on the fake tick at the
// rate the loop asks for: where each pass starts and ends, how the speed ladder
// climbs, and that nothing of a loop, nor of a play at another speed, is stored
// as a best.
#include "play/PlayUnit.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "typing/FakeTick.h"
#include "typing/TypingUnit.h"

#include "support/GameFolder.h"
#include "support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Four lines of two characters each.
const char* const TitleFile =
    "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n"
    "歌一\r\n歌二\r\n歌三\r\n歌四\r\nINPUT_WORDS=\r\nかき\r\nくけ\r\nこさ\r\nしす\r\n";
// Lines from 3, 5, 7 and 9 s; the last one ends at 11 s.
const char* const TimingFile = "\xEF\xBB\xBF[00:03.00]歌一\r\n[00:05.00]歌二\r\n[00:07.00]歌三\r\n"
                               "[00:09.00]歌四\r\n[00:11.00]\r\n";
// The keys of each line, and when they are typed: this long into the line.
const char* const LineKeys[] = {"KAKI", "KUKE", "KOSA", "SISU"};
constexpr qint64 TypeAfter = 200;

// A song that plays on the fake tick at its rate and reports every step. A seek
// shows in the report after the next one, as a back-end's report lags it.
class TRunningSong : public TSongSource {
public:
    void Play(qint64 APosition, int ARate) {
        FBase = APosition;
        FBaseTick = FakeTickNow;
        FRate = ARate;
    }
    void Seek(qint64 APosition, int ARate) { FSought = {APosition, ARate}; }
    qint64 Position() const { return FBase + qint64(FakeTickNow - FBaseTick) * FRate / 100; }
    int Rate() const { return FRate; }
    // The time runs on by AMilliseconds of the tick, and the song reports.
    void Step(quint32 AMilliseconds) {
        FakeTickNow += AMilliseconds;
        FReport = {TSongState::Playing, Position(), FakeTickNow, FReport.Serial + 1, FRate};
        if (FSought) {
            Play(FSought->first, FSought->second);
            FSought.reset();
        }
    }
    TSongReport Report() const override { return FReport; }

private:
    qint64 FBase = 0;
    quint32 FBaseTick = 0;
    int FRate = 100;
    std::optional<std::pair<qint64, int>> FSought;
    TSongReport FReport;
};

// How a pass is typed.
enum class TPassKind { Clean, Miss, Nothing };

class LoopPracticeTest : public testing::Test {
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
        FakeTickNow = 1000;
        FPlay->Clock() = TSongClock(FakeTick);
        FPlay->Clock().SetSource(&FSong);
        FPlay->SetTimedChosen(true);
        // The window's part: the music goes where the pass starts, at its rate.
        QObject::connect(FPlay.get(), &TPlay::LoopPassStarted,
                         [this](qint64 APosition, int ARate) { FSong.Seek(APosition, ARate); });
        QObject::connect(FPlay.get(), &TPlay::LoopStopped,
                         [this] { FSong.Play(FSong.Position(), 100); });
        FSong.Play(0, 100);
        FPlay->Start(0);
    }
    void TearDown() override {
        FPlay.reset();
        FWords.reset();
    }

    // One timer step of 100 ms; the line that is open gets its keys a moment
    // after it opened (with a wrong key first for a pass with a miss).
    void Step(TPassKind AKind) {
        FSong.Step(100);
        FPlay->Tick(true, {});
        const TTyping& typing = *FPlay->Typing();
        const int line = typing.LineIndex();
        const qint64 into = FPlay->HeardTime() - (typing.Finished() ? 0 : FTiming[line]);
        if (AKind == TPassKind::Nothing || typing.Finished() || line == FTypedLine ||
            into < TypeAfter || into > 2 * TypeAfter)
            return;
        FTypedLine = line;
        if (AKind == TPassKind::Miss)
            FPlay->Key('X');
        for (const char* key = LineKeys[line]; *key; ++key)
            FPlay->Key(quint16(*key));
    }

    // Runs the pass that begins now to its end: its rate and how many ticks of
    // 100 ms it took.
    std::pair<int, int> Pass(TPassKind AKind) {
        const int pass = FPlay->Loop()->Pass();
        FTypedLine = -1;
        int steps = 0;
        int rate = 0;
        while (FPlay->Loop() && FPlay->Loop()->Pass() == pass && steps < 1000) {
            Step(AKind);
            if (!rate)
                rate = FSong.Rate();
            ++steps;
        }
        return {rate, steps};
    }

    TGameFolder FFolder{"words", "timing"};
    TConfig FConfig;
    std::unique_ptr<TWords> FWords;
    TScores FScores;
    TScores FTimedScores{QStringLiteral("score-timed.txt")};
    THistory FHistory;
    TRunningSong FSong;
    std::unique_ptr<TPlay> FPlay;
    const qint64 FTiming[4] = {3000, 5000, 7000, 9000};
    int FTypedLine = -1;
};

TEST_F(LoopPracticeTest, TheLadderStepsUpAfterEachPassWithoutAMissUpToFullSpeed) {
    ASSERT_FALSE(FPlay->StartLoop(1, 2, true));
    const struct {
        TPassKind Kind;
        int Rate; // of this pass
    } passes[] = {
        {TPassKind::Clean, 75}, {TPassKind::Clean, 80},   {TPassKind::Miss, 85},
        {TPassKind::Clean, 85}, {TPassKind::Nothing, 90}, {TPassKind::Clean, 90},
        {TPassKind::Clean, 95}, {TPassKind::Clean, 100},  {TPassKind::Clean, 100},
        {TPassKind::Miss, 100},
    };
    int number = 1;
    for (const auto& p : passes) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(FPlay->Loop());
        EXPECT_EQ(FPlay->Loop()->Pass(), number);
        EXPECT_EQ(FPlay->Rate(), p.Rate);
        const auto [rate, steps] = Pass(p.Kind);
        EXPECT_EQ(rate, p.Rate);
        // From the lead-in at 3 s to the end of line three at 9 s of the song, at
        // the pass's rate; the seek's report comes a step late.
        EXPECT_NEAR(steps, 6000 / p.Rate + 1, 1);
        ++number;
    }
    // Each pass began at the stretch's first line with a cleared record, and the
    // lines before it were never typed.
    EXPECT_EQ(FPlay->Typing()->LineIndex(), 1);
    EXPECT_EQ(FPlay->Typing()->Score().Success(), 0);
}

TEST_F(LoopPracticeTest, APassIsItsOwnRecordAndWithoutTheLadderPlaysAtFullSpeed) {
    ASSERT_FALSE(FPlay->StartLoop(1, 2, false));
    EXPECT_EQ(FSong.Rate(), 100);
    // Typed up to the stretch's end: two lines, four characters, no miss.
    FTypedLine = -1;
    while (FPlay->HeardTime() < 8900)
        Step(TPassKind::Clean);
    EXPECT_EQ(FPlay->Typing()->LineIndex(), 3);
    EXPECT_EQ(FPlay->Typing()->Score().Success(), 4);
    // Line four opens at the stretch's end, but its keys belong to no pass.
    Step(TPassKind::Nothing);
    EXPECT_EQ(FPlay->Loop()->Pass(), 2);
    EXPECT_FALSE(FPlay->Key('S'));
    EXPECT_EQ(FPlay->Typing()->LineIndex(), 1);
    EXPECT_EQ(FPlay->Typing()->Score().Miss(), 0);
    EXPECT_EQ(FPlay->Rate(), 100);
    // Half typed, the rest of the last line is lost at the stretch's end.
    const auto [rate, steps] = Pass(TPassKind::Nothing);
    EXPECT_EQ(rate, 100);
    EXPECT_EQ(FPlay->Loop()->Pass(), 3);
}

TEST_F(LoopPracticeTest, AStretchMustLieInTheTimingAndHaveAnEnd) {
    const struct {
        int First;
        int Last;
        bool Ok;
    } cases[] = {{0, 0, true},  {0, 3, true},   {3, 3, true},
                 {2, 1, false}, {-1, 1, false}, {0, 4, false}};
    for (const auto& c : cases) {
        FPlay->Restart();
        EXPECT_EQ(!FPlay->StartLoop(c.First, c.Last, false), c.Ok) << c.First << "-" << c.Last;
        EXPECT_EQ(FPlay->Loop() != nullptr, c.Ok);
    }
    // The last line lasts until the music ends: no stretch can end with it.
    WriteFile(
        QStringLiteral("timing/t.lrc"),
        "\xEF\xBB\xBF[00:03.00]歌一\r\n[00:05.00]歌二\r\n[00:07.00]歌三\r\n[00:09.00]歌四\r\n");
    FPlay->Start(0);
    EXPECT_TRUE(FPlay->StartLoop(2, 3, false));
    EXPECT_FALSE(FPlay->StartLoop(2, 2, false));
    // Untimed, there is no loop.
    FPlay->SetTimedChosen(false);
    FPlay->Restart();
    EXPECT_TRUE(FPlay->StartLoop(0, 1, false));
    EXPECT_FALSE(FPlay->Loop());
}

TEST_F(LoopPracticeTest, NothingOfALoopNorOfAPlayAtAnotherSpeedIsStoredAsABest) {
    // A loop over the last lines finishes the typing on every clean pass.
    ASSERT_FALSE(FPlay->StartLoop(2, 3, true));
    for (int i = 0; i < 3; ++i)
        Pass(TPassKind::Clean);
    EXPECT_EQ(FPlay->Rate(), 90);
    // Stopped, the loop leaves the play going at full speed, as practice.
    FPlay->StopLoop();
    EXPECT_FALSE(FPlay->Loop());
    EXPECT_EQ(FSong.Rate(), 100);
    EXPECT_EQ(FPlay->Rate(), 100);
    for (int i = 0; i < 80 && !FPlay->Typing()->Finished(); ++i)
        Step(TPassKind::Clean);
    EXPECT_TRUE(FPlay->Typing()->Finished());
    EXPECT_EQ(FTimedScores.Count(), 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("history.csv")));

    // A whole play at another speed goes into the history with its speed, and
    // into no store.
    FPlay->SetRate(90);
    FSong.Play(0, 90);
    FPlay->Restart();
    FTypedLine = -1;
    for (int i = 0; i < 200 && !FPlay->Typing()->Finished(); ++i)
        Step(TPassKind::Clean);
    ASSERT_TRUE(FPlay->Typing()->Finished());
    EXPECT_EQ(FPlay->Typing()->Score().Success(), 8);
    EXPECT_EQ(FTimedScores.Count(), 0);
    EXPECT_EQ(FScores.Count(), 0);
    std::vector<THistoryPlay> rows;
    ASSERT_FALSE(FHistory.ReadFile(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Rate, 90);
    EXPECT_TRUE(rows[0].Timed);

    // At full speed again, a finished play is stored.
    FPlay->SetRate(100);
    FSong.Play(0, 100);
    FPlay->Restart();
    FTypedLine = -1;
    for (int i = 0; i < 200 && !FPlay->Typing()->Finished(); ++i)
        Step(TPassKind::Clean);
    EXPECT_EQ(FTimedScores.Count(), 1);
    ASSERT_FALSE(FHistory.ReadFile(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Rate, 100);
}

TEST_F(LoopPracticeTest, TheMusicsEndOrARestartEndsTheLoop) {
    ASSERT_FALSE(FPlay->StartLoop(0, 1, true));
    FPlay->MusicEnded();
    EXPECT_FALSE(FPlay->Loop());
    EXPECT_EQ(FSong.Rate(), 100);
    EXPECT_EQ(FTimedScores.Count(), 0);
    ASSERT_FALSE(FPlay->StartLoop(0, 1, true));
    FPlay->Restart();
    EXPECT_FALSE(FPlay->Loop());
    EXPECT_EQ(FPlay->Typing()->LineIndex(), 0);
    EXPECT_EQ(FPlay->Rate(), 100);
}

} // namespace
