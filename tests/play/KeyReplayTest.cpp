// Every play leaves a key log that replays to its record: the play driven key
// by key on a fake tick, each of its logs fed to a fresh typing play, and the
// two records compared field by field, misses per kana and all.
#include "data/DrillUnit.h"
#include "play/KeyReplayUnit.h"
#include "play/PlayUnit.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/KeyLogStoreUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "typing/CharSlotUnit.h"
#include "typing/TypingUnit.h"

#include "support/GameFolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// っ, ん before a consonant, ん that needs NN, ん at a line's end with the next
// line beginning with N, a combination spelling, and a mark the play passes over.
const char* const TitleFile = "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\n"
                              "BASE_WORDS=\r\n一\r\n二\r\n三\r\n四\r\nINPUT_WORDS=\r\n"
                              "かった\r\nほんとう　みんな\r\nぱん\r\nなきゃ！\r\n";

void ExpectSameRecord(const TScoreItem& AReplayed, const TScoreItem& APlayed) {
    EXPECT_EQ(AReplayed.Score(), APlayed.Score());
    EXPECT_EQ(AReplayed.Success(), APlayed.Success());
    EXPECT_EQ(AReplayed.Miss(), APlayed.Miss());
    EXPECT_EQ(AReplayed.Combo(), APlayed.Combo());
    EXPECT_EQ(AReplayed.TotalTime(), APlayed.TotalTime());
    EXPECT_EQ(AReplayed.CharCnt(), APlayed.CharCnt());
    EXPECT_EQ(AReplayed.Rank(), APlayed.Rank());
    for (int slot = 0; slot < CharSlotCount; ++slot)
        EXPECT_EQ(AReplayed.GetCharMiss(slot), APlayed.GetCharMiss(slot))
            << CharSlotNames[slot].toStdString();
}

quint32 Tick = 0;

class KeyReplayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.IsValid());
        WriteFile(QStringLiteral("words/t.txt"), TitleFile);
        ASSERT_TRUE(FWords.ReadData().empty());
        FPlay = std::make_unique<TPlay>(&FConfig, &FWords, &FScores, &FHistory, nullptr,
                                        [] { return Tick; });
    }
    void TearDown() override { FPlay.reset(); }

    // Keys as text, each AStep milliseconds after the one before: a letter is its
    // key, "\n" Enter, "|" a restart, "*" the other mode. The play's record is
    // kept at every restart and at the end, ranked when the play finished.
    void Type(const char* AKeys, quint32 AStep) {
        for (const char* c = AKeys; *c; ++c) {
            Tick += AStep;
            if (*c == '|') {
                KeepRecord();
                FPlay->Restart();
            } else if (*c == '*') {
                FPlay->SetScored(!FPlay->Scored());
            } else {
                FPlay->Key(*c == '\n' ? KeyEnter : quint16(*c));
            }
        }
        KeepRecord();
    }
    void KeepRecord() {
        if (FPlay->Typing()->Finished())
            FPlay->Typing()->UpdateScore();
        FRecords.push_back(FPlay->Typing()->Score());
    }

    TGameFolder FFolder{"words"};
    TConfig FConfig;
    TWords FWords;
    TScores FScores;
    THistory FHistory;
    std::unique_ptr<TPlay> FPlay;
    std::vector<TScoreItem> FRecords; // the plays' records, oldest first
};

TEST_F(KeyReplayTest, EveryPlaysLogReplaysToItsRecord) {
    const struct {
        const char* Name;
        const char* Keys;
        quint32 StartTick;
        bool Finished; // the last play
        int Misses;    // of the last play
    } cases[] = {
        {"no miss, the extra N after ん at a line's end", "KATTAHONTOUMINNNAPANNNAKYA", 1000, true,
         0},
        {"misses on っ, ん and the combination", "KAQTTAHOQNTOUMINNNAPANNNAKIQXYA", 1000, true, 3},
        {"an N after the extra N is a miss", "KATTAHONTOUMINNNAPANNNNAKYA", 1000, true, 1},
        {"Enter gives up lines", "KA\nHONT\nPAN\nNAKI\n", 7, true, 0},
        {"a restart is a play of its own", "KATTAHO|KATT\nHONTOUMINNNAPAN\n\n", 50, true, 0},
        {"practice, then the mode at the end", "*KATTAHONTOU\nPANN*NAKYA", 50, true, 0},
        {"a play that never ended", "KATTAXXH", 50, false, 2},
        {"across the wrap of the tick", "KATTAHONTOUMINNNAPANNNAKYA", 4294967295u - 1200, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(QStringLiteral("keylogs")).removeRecursively();
        QFile::remove(QStringLiteral("history.csv"));
        FRecords.clear();
        FPlay->SetScored(true);
        Tick = c.StartTick;
        FPlay->Start(0);
        Type(c.Keys, 173);
        EXPECT_EQ(FPlay->Typing()->Finished(), c.Finished);
        EXPECT_EQ(FRecords.back().Miss(), c.Misses);

        const TKeyLogStore& logs = FPlay->KeyLogs();
        std::vector<TKeyLogData> read = logs.Recent(100);
        ASSERT_EQ(read.size(), FRecords.size());
        std::reverse(read.begin(), read.end());
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(i);
            TWordsItem& title = *FWords.GetItem(0);
            ExpectSameRecord(ReplayRecord(read[i], title), FRecords[i]);
        }
        // A stored play's row names its log, whose replay gives the row's figures.
        std::vector<THistoryPlay> rows;
        EXPECT_FALSE(FHistory.ReadFile(rows));
        for (const THistoryPlay& row : rows) {
            const std::optional<TKeyLogData> log = logs.Read(row.KeyLog);
            ASSERT_TRUE(log) << row.KeyLog.toStdString();
            const TScoreItem replayed = ReplayRecord(*log, *FWords.GetItem(0));
            EXPECT_EQ(replayed.Score(), row.Score);
            EXPECT_EQ(replayed.TotalTime(), row.TotalTime);
            EXPECT_EQ(log->Score, row.Score);
        }
    }
}

// A log ends in its score only once score.txt and the history hold the play;
// a play whose record could not be kept is never raced as the best.
TEST_F(KeyReplayTest, ALogClaimsItsScoreOnlyOnceTheStoreAndTheHistoryHoldThePlay) {
    const struct {
        const char* Name;
        const char* Blocked; // a folder where this file should be written
    } cases[] = {
        {"both written", nullptr},
        {"score.txt cannot be written", "score.txt"},
        {"the history cannot be written", "history.csv"},
    };
    FConfig.SetGhost(TGhostChoice::Best);
    FPlay->SetScored(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(QStringLiteral("keylogs")).removeRecursively();
        QFile::remove(QStringLiteral("history.csv"));
        QFile::remove(QStringLiteral("score.txt"));
        if (c.Blocked) {
            ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(c.Blocked)));
        }
        Tick = 1000;
        FPlay->Start(0);
        Type("KATTAHONTOUMINNNAPANNNAKYA", 100);
        ASSERT_TRUE(FPlay->Typing()->Finished());
        EXPECT_EQ(bool(FPlay->StoreError()), c.Blocked == QByteArrayView("score.txt"));

        const std::vector<TKeyLogData> logs = FPlay->KeyLogs().Recent(1);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].Score,
                  c.Blocked ? std::nullopt : std::optional<int>(FPlay->Typing()->Score().Score()));
        FPlay->Start(0);
        EXPECT_EQ(bool(FPlay->Ghost()), !c.Blocked);
        if (c.Blocked) {
            ASSERT_TRUE(QDir().rmdir(QString::fromLatin1(c.Blocked)));
        }
    }
}

TEST_F(KeyReplayTest, EachKeySaysWhatItDidAndWhen) {
    Tick = 4294967000u;
    FPlay->Start(0);
    Type("KXATTAHO\n", 100);
    const std::vector<TKeyLogData> logs = FPlay->KeyLogs().Recent(1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].Head.StartTick, 4294967000u);
    const std::vector<TKeyLogEntry> expected = {
        {100, 'K', TKeyAction::Accepted, QStringLiteral("か")},
        {200, 'X', TKeyAction::Wrong, QStringLiteral("か")},
        {300, 'A', TKeyAction::Completed, QStringLiteral("か")},
        {400, 'T', TKeyAction::Completed, QStringLiteral("っ")},
        {500, 'T', TKeyAction::Accepted, QStringLiteral("た")},
        {600, 'A', TKeyAction::LineDone, QStringLiteral("た")},
        {700, 'H', TKeyAction::Accepted, QStringLiteral("ほ")},
        {800, 'O', TKeyAction::Completed, QStringLiteral("ほ")},
        {900, KeyEnter, TKeyAction::Enter, QStringLiteral("ん")},
    };
    EXPECT_EQ(logs[0].Keys, expected);
}

TEST_F(KeyReplayTest, ADrillIsPlayedButNeverStoredNorWritten) {
    const QStringList before =
        QDir(QStringLiteral("words")).entryList(QDir::AllEntries | QDir::Hidden);
    FPlay->SetScored(true);
    FPlay->StartItem(TDrill::MakeTitle({{QStringLiteral("一"), QStringLiteral("かき"), 1}}));
    ASSERT_TRUE(FPlay->PlayedItem());
    EXPECT_EQ(FPlay->PlayedItem()->Title(), QStringLiteral("苦手練習"));
    Type("KAKI", 100);
    EXPECT_TRUE(FPlay->Typing()->Finished());
    // Neither a score nor a row of the history, but a log of its keys.
    EXPECT_EQ(FScores.Count(), 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("history.csv")));
    EXPECT_EQ(FPlay->KeyLogs().Recent(5).size(), 1u);
    // Its file name can name no file, and the titles know nothing of it.
    EXPECT_TRUE(FPlay->PlayedItem()->WriteFile());
    EXPECT_TRUE(FWords.WriteData().empty());
    EXPECT_EQ(FWords.Count(), 1);
    // A title started after it lets it go.
    FPlay->Start(0);
    EXPECT_EQ(FPlay->PlayedItem(), FWords.GetItem(0));
    EXPECT_EQ(QDir(QStringLiteral("words")).entryList(QDir::AllEntries | QDir::Hidden), before);
}

} // namespace

namespace {

// The ghost of a new play is the title's best play or the play before, by the
// settings, and it keeps the strip stepping while the play runs.
TEST_F(KeyReplayTest, TheGhostIsTheBestOrThePreviousPlay) {
    FPlay->SetScored(true);
    Tick = 1000;
    FPlay->Start(0);
    Type("KATTAHONTOUMINNNAPANNNAKYA", 100); // the best: no miss
    FPlay->Start(0);
    Type("KAXTTAHONTOUMINNNAPANNNAKYA", 300); // slower, with a miss
    // The previous play first: each start below leaves a log of its own.
    for (const auto choice : {TGhostChoice::Previous, TGhostChoice::Best, TGhostChoice::None}) {
        SCOPED_TRACE(int(choice));
        FConfig.SetGhost(choice);
        FPlay->Start(0);
        if (choice == TGhostChoice::None) {
            EXPECT_FALSE(FPlay->Ghost());
            // Without a ghost the strip comes to rest while nobody types.
            for (int i = 0; i < 10; ++i)
                FPlay->Tick(true, {});
            EXPECT_FALSE(FPlay->Moving(true));
            continue;
        }
        ASSERT_TRUE(FPlay->Ghost());
        EXPECT_TRUE(FPlay->Moving(true));
        EXPECT_FALSE(FPlay->GhostBehind()); // nothing typed yet
        // At 250 ms the best had typed か (its second key), the previous play not.
        Tick += 250;
        FPlay->Tick(true, {});
        const TGhostPlace place = *FPlay->GhostPlace();
        EXPECT_EQ(place.Column, choice == TGhostChoice::Best ? 1 : 0);
        // か typed at 400 ms: 200 ms after the best, 200 ms before the previous.
        Tick += 50;
        FPlay->Key('K');
        Tick += 100;
        FPlay->Key('A');
        EXPECT_EQ(FPlay->GhostBehind(), choice == TGhostChoice::Best ? 200 : -200);
    }
    // The ghost leaves with the play.
    FConfig.SetGhost(TGhostChoice::Best);
    FPlay->Start(0);
    EXPECT_TRUE(FPlay->Ghost());
    FPlay->End();
    EXPECT_FALSE(FPlay->Ghost());
}

} // namespace
