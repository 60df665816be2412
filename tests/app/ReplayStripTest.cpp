// A kept play shown again on the strip, started from the score window's list:
// what becomes of the player's own play under it, the replay's result and its
// keys, and the song of a timed play replayed with it. No sound server answers,
// as on a build machine; a song held where the test puts it stands in for the
// music where the replay's timing is checked.
#include "app/LyrikeyUnit.h"

#include "app/MusicPlayerUnit.h"
#include "app/ResultStripUnit.h"
#include "app/StripNoticeUnit.h"
#include "data/HistoryUnit.h"
#include "data/WordsUnit.h"
#include "play/PlayUnit.h"
#include "play/ReplayUnit.h"
#include "typing/TypingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/MessageUnit.h"
#include "windows/ReplayListUnit.h"
#include "windows/ScoreFormUnit.h"
#include "windows/WordsTitleUnit.h"

#include "support/GameFolder.h"
#include "support/StripWindow.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const TitleFile = "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=song.ogg\r\n"
                              "BASE_WORDS=\r\n兎追いし\r\n小鮒釣りし\r\n"
                              "INPUT_WORDS=\r\nうさぎおいし\r\nこぶなつりし\r\n";
const char* const TimingFile =
    "\xEF\xBB\xBF[00:01.00]兎追いし\r\n[00:05.00]小鮒釣りし\r\n[00:09.00]\r\n";
const char* const FirstLine = "USAGIOISI";
const char* const SecondLine = "KOBUNATURISI";

class ReplayStripTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("PULSE_SERVER", "unix:/nonexistent/lyrikey-test");
        ASSERT_TRUE(FFolder.IsValid());
        WriteFile(QStringLiteral("words/t.txt"), TitleFile);
        WriteFile(QStringLiteral("timing/t.lrc"), TimingFile);
        FFolder.WritePlainEffect();
        QFile::copy(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/music/故郷.ogg"),
                    QStringLiteral("song.ogg"));
        FFolder.WriteWhiteBackground();
        FResponder = OkResponder(&FMessages);
        FForm = std::make_unique<TLyrikeyForm>();
        ASSERT_TRUE(ShowStopped(*FForm));
    }
    void TearDown() override {
        FForm.reset();
        FResponder.reset();
    }

    void Start() { StartTitle(*FForm, 0); }
    void StartTimed() { StartTitleTimed(*FForm, 0, FSong); }
    void Key(Qt::Key AKey) { PressKey(*FForm, AKey); }
    void Type(const char* AKeys) { TypeKeys(*FForm, AKeys); }
    // At APosition of the held song: AKeys, then a tick.
    void TypeAt(qint64 APosition, const char* AKeys) {
        FSong.Seek(APosition);
        Type(AKeys);
        FForm->Timer1Timer();
    }
    // The key log of the newest play of the title kept in the history.
    QString NewestLog() {
        TReplayList& list = *FForm->ScoreForm()->ReplayList();
        list.UpdateList(QStringLiteral("t.txt"));
        return list.Plays().empty() ? QString() : list.Plays().front().KeyLog;
    }
    // A scored play typed to its end, untimed or timed, and its key log.
    QString KeptPlay(bool ATimed) {
        if (ATimed) {
            StartTimed();
            TypeAt(1100, FirstLine);
            TypeAt(5100, SecondLine);
        } else {
            Start();
            Type(FirstLine);
            Type(SecondLine);
        }
        EXPECT_TRUE(FForm->Typing()->Finished());
        return NewestLog();
    }
    int HistoryRows() {
        std::vector<THistoryPlay> rows;
        THistory().ReadFile(rows);
        return int(rows.size());
    }
    // The replay shown, on a held song at its end.
    void FinishReplay() {
        FForm->Replay()->SetSong(&FReplaySong);
        FReplaySong.Seek(9000);
        FForm->Timer1Timer();
    }
    bool ReplayFinished() {
        return FForm->Replay() && FForm->Replay()->Play().Typing()->Finished();
    }
    // Where the tests are asked to, the strip as the screen shows it.
    void Shot(const QString& AName) {
        const QByteArray folder = qgetenv("LYRIKEY_SHOTS");
        FForm->Timer1Timer();
        if (!folder.isEmpty())
            FForm->grab().save(
                QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(folder), AName));
    }
    QString Notice() { return FForm->Notice()->isVisible() ? FForm->Notice()->text() : QString(); }

    TGameFolder FFolder{"words", "timing", "effects"};
    std::unique_ptr<TDialogResponder> FResponder;
    QStringList FMessages;
    std::unique_ptr<TLyrikeyForm> FForm;
    TStillSong FSong;
    TStillSong FReplaySong;
};

// A replay takes the strip: the player's play, running untimed or timed or
// showing its result, ends as Escape ends it, unstored, with nothing of it
// going on under the replay (a timed play's song running to its end stores
// nothing and loses no line). When the replay is over, the strip is back at
// the title list with no title played, and keys type nothing.
TEST_F(ReplayStripTest, AReplayEndsThePlayersPlayAndReturnsToTheTitleList) {
    const QString log = KeptPlay(false);
    ASSERT_FALSE(log.isEmpty());
    const struct {
        const char* Name;
        bool Timed;
        bool Finished;
    } cases[] = {
        {"a running play", false, false},
        {"a running timed play", true, false},
        {"a play's result", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Finished) {
            KeptPlay(c.Timed);
        } else if (c.Timed) {
            StartTimed();
            TypeAt(1100, "USA");
        } else {
            Start();
            Type("USA");
        }
        ASSERT_EQ(FForm->Play()->Result().has_value(), c.Finished);
        const int rows = HistoryRows();
        FForm->TitleForm()->hide();

        FForm->StartReplay(log, 2);
        ASSERT_NE(FForm->Replay(), nullptr);
        EXPECT_EQ(Notice(), QStringLiteral("2倍速で再生中（キーを押すと止まります）"));
        EXPECT_EQ(FForm->Play()->PlayedItem(), nullptr);
        EXPECT_FALSE(FForm->Play()->Result());
        EXPECT_FALSE(FForm->Play()->Timed().Timed());
        // The held song runs past the timed play's end under the replay.
        FSong.Seek(20000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReplayFinished(); }, 5000));
        FForm->Timer1Timer();
        // Its result says what keys do: the message that a key stops the
        // replay is gone from over it.
        EXPECT_EQ(Notice(), QString());
        EXPECT_EQ(HistoryRows(), rows);
        EXPECT_FALSE(FForm->TitleForm()->isVisible());

        Key(Qt::Key_X);
        EXPECT_EQ(FForm->Replay(), nullptr);
        EXPECT_TRUE(FForm->TitleForm()->isVisible());
        FForm->Timer1Timer();
        EXPECT_EQ(FForm->Play()->PlayedItem(), nullptr);
        EXPECT_FALSE(FForm->Play()->Result());
        Type("USA");
        EXPECT_EQ(FForm->Typing()->Score().Success(), 0);
        EXPECT_EQ(HistoryRows(), rows);
        EXPECT_EQ(FForm->Play()->KeyLogs().LogName(), QString());
    }
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
}

// A title started while a replay shows takes the strip back: the replay goes,
// and the first key types.
TEST_F(ReplayStripTest, ATitleStartedDuringAReplayEndsIt) {
    const QString log = KeptPlay(false);
    FForm->StartReplay(log, 1);
    ASSERT_NE(FForm->Replay(), nullptr);
    Start();
    EXPECT_EQ(FForm->Replay(), nullptr);
    Type("U");
    EXPECT_EQ(FForm->Typing()->Score().Success(), 1);
}

// A timed play's replay plays the title's song from its start at the play's
// rate times the speed, and its keys follow the song; the song ends with the
// replay. Where the song cannot play (no sound output here) or is missing, the
// notice says why, as for a timed play, and the replay goes on without it to
// the play's record.
TEST_F(ReplayStripTest, ATimedReplayPlaysItsSongOrGoesOnWithoutIt) {
    const QString log = KeptPlay(true);
    const int score = FForm->Typing()->Score().Score();
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("song.ogg"));

    FForm->StartReplay(log, 2);
    ASSERT_NE(FForm->Music(), nullptr);
    EXPECT_EQ(FForm->Music()->FileName(), file);
    EXPECT_EQ(FForm->Music()->Rate(), 200);
    EXPECT_EQ(Notice(),
              QStringLiteral("音を出す装置が見つからないため、ゲームの中では再生できません。"));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
    // On a song that plays, the keys come as it reaches their time.
    TStillSong song;
    FForm->Replay()->SetSong(&song);
    const TTyping& replayed = *FForm->Replay()->Play().Typing();
    song.Seek(1099);
    FForm->Timer1Timer();
    EXPECT_EQ(replayed.Score().Success(), 0);
    song.Seek(1100);
    FForm->Timer1Timer();
    EXPECT_EQ(replayed.LineIndex(), 1);
    song.Seek(5100);
    FForm->Timer1Timer();
    ASSERT_TRUE(replayed.Finished());
    EXPECT_EQ(replayed.Score().Score(), score);
    Key(Qt::Key_Escape);
    EXPECT_EQ(FForm->Replay(), nullptr);
    EXPECT_FALSE(FForm->Music()->Playing());
    EXPECT_EQ(FForm->Music()->Rate(), 100);

    ASSERT_TRUE(QFile::remove(file));
    FForm->StartReplay(log, 2);
    EXPECT_EQ(Notice(), QStringLiteral("音楽ファイル「%1」が見つかりません。").arg(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReplayFinished(); }, 5000));
    EXPECT_EQ(FForm->Replay()->Play().Typing()->Score().Score(), score);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
}

} // namespace

// A replay's result offers what a replay can do, and its keys do it: Enter,
// Space and F5 watch it again from its start (as the restart button does at
// any time), the keys that never reach a
// play leave it, Escape and any other key go back to the title list. A
// play's own result keeps its offer to play again.
TEST_F(ReplayStripTest, AReplaysResultOffersToWatchItAgain) {
    const QString log = KeptPlay(true);
    const TPlayResult own = *FForm->Play()->Result();
    const int score = FForm->Typing()->Score().Score();
    EXPECT_EQ(ResultLines(own, std::nullopt).last(),
              QStringLiteral("Enter・スペース: もう一度　Esc: 曲の一覧"));
    EXPECT_EQ(ResultLines(own, std::nullopt, true).last(),
              QStringLiteral("Enter・スペース: もう一度見る　Esc: 曲の一覧"));

    const struct {
        Qt::Key Key;
        bool Again; // watched again from its start
        bool Stays; // the result stays
    } cases[] = {
        {Qt::Key_Shift, false, true}, {Qt::Key_Return, true, false},  {Qt::Key_Space, true, false},
        {Qt::Key_F5, true, false},    {Qt::Key_Escape, false, false}, {Qt::Key_A, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QTest::toString(c.Key));
        if (!FForm->Replay())
            FForm->StartReplay(log, 2);
        FinishReplay();
        ASSERT_TRUE(ReplayFinished());
        ASSERT_TRUE(FForm->Replay()->Play().Result());
        Shot(QStringLiteral("replay-result"));
        const TReplay* before = FForm->Replay();
        FForm->TitleForm()->hide();
        Key(c.Key);
        if (c.Stays) {
            EXPECT_EQ(FForm->Replay(), before);
            ASSERT_NE(FForm->Replay(), nullptr);
            EXPECT_TRUE(FForm->Replay()->Play().Result());
        } else if (c.Again) {
            // From its start, with its song, at its speed, to the same end.
            ASSERT_NE(FForm->Replay(), nullptr);
            EXPECT_EQ(FForm->Replay()->Play().Typing()->Score().Success(), 0);
            EXPECT_FALSE(FForm->Replay()->Play().Result());
            EXPECT_EQ(FForm->Replay()->Speed(), 2);
            EXPECT_EQ(FForm->Music()->Rate(), 200);
            FinishReplay();
            EXPECT_EQ(FForm->Replay()->Play().Typing()->Score().Score(), score);
            EXPECT_FALSE(FForm->TitleForm()->isVisible());
        } else {
            EXPECT_EQ(FForm->Replay(), nullptr);
            EXPECT_TRUE(FForm->TitleForm()->isVisible());
            EXPECT_EQ(FForm->Play()->PlayedItem(), nullptr);
        }
    }
    // The strip's restart button does the same while the replay runs.
    FForm->StartReplay(log, 1);
    FForm->Replay()->SetSong(&FReplaySong);
    FReplaySong.Seek(1100);
    FForm->Timer1Timer();
    ASSERT_EQ(FForm->Replay()->Play().Typing()->LineIndex(), 1);
    FForm->ToolButton2Click();
    ASSERT_NE(FForm->Replay(), nullptr);
    EXPECT_EQ(FForm->Replay()->Play().Typing()->Score().Success(), 0);
    EXPECT_EQ(FForm->Music()->Rate(), 100);
}
