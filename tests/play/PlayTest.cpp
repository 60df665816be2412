// The play without a window: which keys and modes store which record and which
// history rows, what a start does with the effect script and the title index,
// the titles' announcements, and the frame step that the strip only draws.
#include "play/PlayUnit.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "effects/EffectUnit.h"
#include "typing/TypingUnit.h"

#include "support/GameFolder.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Two lines; the second begins with a space that the play passes over.
const char* const TitleFile = "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\n"
                              "BASE_WORDS=\r\n歌一\r\n歌二\r\nINPUT_WORDS=\r\nかき\r\n　あい\r\n";
const char* const OtherTitleFile = "TITLE=u\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\nあ\r\n"
                                   "INPUT_WORDS=\r\nあ\r\n";

// Pieces that live three steps and move right by 3 on each.
const char* const DriftEffect = "begin\r\n"
                                "  if State = 0 then begin EnableTime := 2; DX := 3; end\r\n"
                                "  else X := X + DX;\r\n"
                                "end.\r\n";

class PlayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.IsValid());
        WriteFile(QStringLiteral("words/t.txt"), TitleFile);
        WriteFile(QStringLiteral("effects/左上.txt"), DriftEffect);
    }
    void TearDown() override {
        FPlay.reset();
        FWords.reset();
    }

    TPlay& Play() {
        if (!FPlay) {
            FConfig.SetEffect(QStringLiteral("左上.txt"));
            FWords = std::make_unique<TWords>();
            EXPECT_TRUE(FWords->ReadData().empty());
            FPlay = std::make_unique<TPlay>(&FConfig, FWords.get(), &FScores, &FHistory);
        }
        return *FPlay;
    }

    // Keys as text: a letter is its key, "\n" is Enter, "|" restarts the title and
    // "*" switches between the scored and the practice mode.
    void Type(const char* AKeys) {
        for (const char* c = AKeys; *c; ++c) {
            if (*c == '|')
                Play().Restart();
            else if (*c == '*')
                Play().SetScored(!Play().Scored());
            else
                Play().Key(*c == '\n' ? 13 : quint16(*c));
        }
    }

    std::vector<THistoryPlay> HistoryRows() {
        std::vector<THistoryPlay> plays;
        EXPECT_FALSE(THistory().ReadFile(plays));
        return plays;
    }

    // A frame as the strip steps it, with the target at AX.
    void Frame(int AX, bool AShown = true) { Play().Step(AShown, {AX, 30, FFont, Qt::black}); }

    TGameFolder FFolder{"words", "effects"};
    TConfig FConfig;
    std::unique_ptr<TWords> FWords;
    TScores FScores;
    THistory FHistory;
    std::unique_ptr<TPlay> FPlay;
    const QFont FFont{QStringLiteral("Noto Sans CJK JP"), 20};
};

TEST_F(PlayTest, TheKeysAndTheModeDecideWhatIsStored) {
    const struct {
        const char* Name;
        const char* Keys;
        bool Scored;
        int Success; // of the stored record; -1: nothing stored
        int Rank;
        std::vector<int> Rows; // the successes of the history's rows
    } cases[] = {
        {"typed to the end", "KAKIAI", true, 4, 0, {4}},
        {"practice stores nothing", "KAKIAI", false, -1, 0, {}},
        {"Enter on the last line finishes", "KA\n\n", true, 1, 4, {1}},
        {"keys after the end are ignored", "KAKIAIAAA\nKA", true, 4, 0, {4}},
        {"the better play is kept, both are recorded", "KAKIAI|KA\n\n", true, 4, 0, {4, 1}},
        {"a restarted play never ended", "KA|KAKIA", true, -1, 0, {}},
        {"the mode at the end counts", "KAKIA*I", false, 4, 0, {4}},
        {"switched to practice before the end", "KAKIA*I", true, -1, 0, {}},
        {"practice, then a scored play", "KAKIAI*|KA\n\n", false, 1, 4, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(QStringLiteral("history.csv"));
        while (FScores.Count() > 0)
            FScores.DeleteScore(0);
        Play().SetScored(c.Scored);
        ASSERT_EQ(Play().Start(0).Outcome, TLoadEffectOutcome::Ok);
        QSignalSpy stored(&Play(), &TPlay::Stored);
        Type(c.Keys);

        const int index = FScores.SearchItem(QStringLiteral("t.txt"));
        if (c.Success < 0) {
            EXPECT_EQ(index, -1);
        } else {
            ASSERT_GE(index, 0);
            EXPECT_EQ(FScores.GetItem(index)->Success(), c.Success);
            EXPECT_EQ(FScores.GetItem(index)->Rank(), c.Rank);
        }
        std::vector<int> rows;
        for (const THistoryPlay& play : HistoryRows()) {
            EXPECT_EQ(play.FileName, QStringLiteral("t.txt"));
            EXPECT_EQ(play.Title, QStringLiteral("歌"));
            rows.push_back(play.Success);
        }
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(stored.count(), int(c.Rows.size()));
    }
}

TEST_F(PlayTest, TheStoredRecordIsThePlaysOwn) {
    Play().Start(0);
    Type("KAXKIAI");
    const TScoreItem& played = Play().Typing()->Score();
    const TScoreItem& stored = *FScores.GetItem(FScores.SearchItem(QStringLiteral("t.txt")));
    EXPECT_EQ(stored.Score(), played.Score());
    EXPECT_EQ(stored.Miss(), 1);
    EXPECT_EQ(stored.CharCnt(), 4);
    EXPECT_EQ(stored.Rank(), 0);
}

TEST_F(PlayTest, AStartLoadsTheScriptAndTakesAnyIndex) {
    Play().Start(0);
    Type("KA");

    // A script file that cannot be read: the title starts without effects.
    FConfig.SetEffect(QStringLiteral("無い.txt"));
    const TLoadEffectResult missing = Play().Start(0);
    EXPECT_EQ(missing.Outcome, TLoadEffectOutcome::FileError);
    EXPECT_TRUE(missing.Message.contains(QStringLiteral("無い.txt")))
        << missing.Message.toStdString();
    EXPECT_EQ(Play().Typing()->Score().Success(), 0);
    EXPECT_FALSE(Play().Effect()->Active());
    Type("KA");
    Frame(15);
    EXPECT_FALSE(Play().Effect()->Live());

    // One that does not compile: the message, and the title starts all the same.
    WriteFile(QStringLiteral("effects/壊れ.txt"), "begin X := ; end.");
    FConfig.SetEffect(QStringLiteral("壊れ.txt"));
    const TLoadEffectResult broken = Play().Start(0);
    EXPECT_EQ(broken.Outcome, TLoadEffectOutcome::CompileError);
    EXPECT_FALSE(broken.Message.isEmpty());
    EXPECT_EQ(Play().Typing()->Score().Success(), 0);
    EXPECT_FALSE(Play().Typing()->Finished());
    EXPECT_TRUE(Play().Effect()->Active());

    // An index past the titles starts none and is kept as it was asked for.
    EXPECT_EQ(Play().Start(5).Outcome, TLoadEffectOutcome::CompileError);
    EXPECT_EQ(Play().Index(), 5);
    EXPECT_EQ(Play().PlayedItem(), nullptr);
    EXPECT_FALSE(Play().Key('K'));
}

TEST_F(PlayTest, ATitleThatGoesOrChangesEndsThePlayUnstored) {
    WriteFile(QStringLiteral("words/u.txt"), OtherTitleFile);
    Play().Start(1);
    QSignalSpy ended(&Play(), &TPlay::Ended);
    const QString played = Play().PlayedItem()->FileName();

    // A title before the played one goes: the same title, one place up.
    FWords->Delete(0);
    EXPECT_EQ(Play().Index(), 0);
    EXPECT_EQ(Play().PlayedItem()->FileName(), played);
    EXPECT_EQ(ended.count(), 0);

    // Its lines are replaced: the play ends, the title is still the one asked for.
    TWordsItem* title = FWords->GetItem(0);
    title->SetWords(title->Base(), QStringList{QStringLiteral("か")});
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(Play().Typing()->Enable());
    EXPECT_FALSE(Play().Key('A'));
    EXPECT_EQ(Play().Index(), 0);

    // Started again, given up line by line and stored under its own file.
    Play().Start(0);
    Type("\n");
    ASSERT_EQ(FScores.Count(), 1);
    EXPECT_EQ(FScores.GetItem(0)->Name(), played);
    FScores.DeleteScore(0);

    // Started again and deleted: no title is played.
    Play().Start(0);
    FWords->Delete(0);
    EXPECT_EQ(ended.count(), 2);
    EXPECT_EQ(Play().Index(), -1);
    EXPECT_EQ(Play().PlayedItem(), nullptr);
    EXPECT_EQ(FScores.Count(), 0);
}

TEST_F(PlayTest, AFinishedPlayDoesNotComeBackOnAnAddedLine) {
    Play().Start(0);
    Type("KAKIAI");
    const TScoreItem stored = *FScores.GetItem(0);
    // The lyrics editor saves the title with one more line.
    TWordsItem* title = FWords->GetItem(0);
    title->SetWords(QStringList(title->Base()) << QStringLiteral("歌三"),
                    QStringList(title->Input()) << QStringLiteral("うた"));
    EXPECT_FALSE(Play().Typing()->Enable());
    Type("UTA|KAKIAI");
    ASSERT_EQ(FScores.Count(), 1);
    EXPECT_EQ(FScores.GetItem(0)->CharCnt(), stored.CharCnt());
    EXPECT_EQ(FScores.GetItem(0)->Score(), stored.Score());
    // Started again, the title plays its new lines.
    Play().Start(0);
    Type("KAKIAIUTA");
    EXPECT_TRUE(Play().Typing()->Finished());
    EXPECT_EQ(FScores.GetItem(0)->Success(), 6);
}

TEST_F(PlayTest, AFrameSpawnsWhereTheTargetStoodAndMovesWhatTheLastOneShowed) {
    Play().Start(0);
    Frame(15);
    EXPECT_EQ(Play().EffectX(), 15);
    Type("KA");
    // Not shown (the layout mode): the completion waits and nothing moves.
    Frame(40, false);
    EXPECT_EQ(Play().Effect()->Index(), 0);
    EXPECT_EQ(Play().EffectX(), 15);
    EXPECT_EQ(Play().Typing()->ShownScore(), 0);

    Frame(40);
    ASSERT_EQ(Play().Effect()->Index(), 2);
    EXPECT_TRUE(Play().Typing()->FinishChar().isEmpty());
    EXPECT_EQ(Play().Effect()->Item(0).Data(0).X, 15.0);
    EXPECT_EQ(Play().Effect()->Item(1).Data(0).Y, 30.0);
    EXPECT_EQ(Play().EffectX(), 40);
    EXPECT_EQ(Play().Typing()->ShownScore(), 7);
    EXPECT_TRUE(Play().Moving(true));

    // The next frame moves the pieces the last one showed; the third ends them.
    Frame(40);
    EXPECT_EQ(Play().Effect()->Item(0).Data(0).X, 18.0);
    Frame(40);
    Frame(40);
    EXPECT_FALSE(Play().Effect()->Live());
}

TEST_F(PlayTest, TheComboPopShrinksATickAfterTheFrameThatShowsIt) {
    Play().Start(0);
    Type("KA");
    Frame(15);
    EXPECT_EQ(Play().ComboPop(), 6);
    std::vector<int> pops;
    for (int i = 0; i < 8; ++i) {
        Play().Tick(true, {15, 30, FFont, Qt::black});
        pops.push_back(Play().ComboPop());
    }
    EXPECT_EQ(pops, (std::vector<int>{6, 5, 4, 3, 2, 1, 0, 0}));
    // All still once the pop, the roll and the pieces are.
    EXPECT_FALSE(Play().Typing()->ScoreRolling());
    EXPECT_FALSE(Play().Moving(true));
    // A finished play shows nothing: once its last pop has shrunk, its waiting
    // completion moves nothing.
    Type("KIAI");
    int ticks = 0;
    for (; Play().Moving(true) && ticks < 20; ++ticks)
        Play().Tick(true, {15, 30, FFont, Qt::black});
    EXPECT_EQ(ticks, 7);
    EXPECT_FALSE(Play().Typing()->FinishChar().isEmpty());
    EXPECT_EQ(Play().Effect()->Index(), 2);
}

TEST_F(PlayTest, AHaltedScriptIsAnnouncedOncePerLoad) {
    Play();
    WriteFile(QStringLiteral("effects/輪.txt"), "begin\r\n"
                                                "  if State = 0 then EnableTime := 5\r\n"
                                                "  else while True do X := X + 1;\r\n"
                                                "end.\r\n");
    FConfig.SetEffect(QStringLiteral("輪.txt"));
    ASSERT_EQ(Play().Start(0).Outcome, TLoadEffectOutcome::Ok);
    QSignalSpy halted(&Play(), &TPlay::ScriptHalted);
    Type("KA");
    Frame(15);
    Type("KI");
    Frame(15);
    EXPECT_EQ(halted.count(), 1);
    Play().Start(0);
    Type("KA");
    Frame(15);
    EXPECT_EQ(halted.count(), 2);
}

} // namespace
