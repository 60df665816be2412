// The lyrics editor's timing mode with a player whose position the test sets:
// presses stamp the lines earlier by the reaction, the times can be nudged,
// cleared and checked from before a line, and saving writes a timing file that a
// timed play reads.
#include "windows/TapTimingUnit.h"

#include "WindowsTestSupport.h"
#include "data/TimingUnit.h"
#include "data/WordsUnit.h"
#include "windows/TapPlayerUnit.h"
#include "windows/WordsEditUnit.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class TFakePlayer : public TTapPlayer {
public:
    std::optional<QString> Play(const QString& AFileName, qint64 AFrom) override {
        Played << qMakePair(AFileName, AFrom);
        FPlaying = true;
        At = AFrom;
        return std::nullopt;
    }
    void Stop() override { FPlaying = false; }
    bool Playing() const override { return FPlaying; }
    qint64 Position() const override { return At; }

    qint64 At = 0;
    QList<QPair<QString, qint64>> Played;

private:
    bool FPlaying = false;
};

class TapTimingTest : public testing::Test {
protected:
    void SetUp() override {
        QDir().mkdir(QStringLiteral("timing"));
        QFile music(QStringLiteral("song.ogg"));
        ASSERT_TRUE(music.open(QIODevice::WriteOnly));
        FTitle.SetFileName(QStringLiteral("歌.txt"));
        FTitle.SetExecData(QStringLiteral("song.ogg"));
        FTitle.SetWords({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")},
                        {QStringLiteral("いち"), QStringLiteral("に"), QStringLiteral("さん")});
    }
    // The song at AAt, then a key.
    void Press(TTapTimingForm& AForm, qint64 AAt, Qt::Key AKey,
               Qt::KeyboardModifiers AModifiers = {}) {
        FPlayer.At = AAt;
        QTest::keyClick(&AForm, AKey, AModifiers);
    }

    TTempCurrentDir FDir;
    TScriptedPlayer FAnswers;
    TWordsItem FTitle;
    TFakePlayer FPlayer;
};

TEST_F(TapTimingTest, PressesStampTheLinesAndSavingWritesAPlayableTiming) {
    TTapTimingForm form(nullptr, &FTitle, &FPlayer, 200);
    ASSERT_EQ(form.RowCount(), 4); // three lines and the end of the last
    // Nothing is stamped while the song does not play.
    Press(form, 1000, Qt::Key_Space);
    EXPECT_FALSE(form.Time(0));
    form.PlayFromStart();
    ASSERT_EQ(FPlayer.Played.size(), 1);
    EXPECT_EQ(FPlayer.Played[0].second, 0);
    Press(form, 1200, Qt::Key_Space);
    Press(form, 3700, Qt::Key_Space);
    Press(form, 6100, Qt::Key_Space);
    Press(form, 8300, Qt::Key_Space);
    EXPECT_EQ(form.Time(0), 1000);
    EXPECT_EQ(form.Time(1), 3500);
    EXPECT_EQ(form.Time(2), 5900);
    EXPECT_EQ(form.Time(3), 8100);
    EXPECT_EQ(form.Current(), 3); // the last row stays selected
    // Nudged by 10 and 100 ms either way.
    form.SetCurrent(1);
    Press(form, 0, Qt::Key_Right);
    Press(form, 0, Qt::Key_Right, Qt::ShiftModifier);
    Press(form, 0, Qt::Key_Left);
    EXPECT_EQ(form.Time(1), 3600);
    // Played from two seconds before the selected line.
    Press(form, 0, Qt::Key_P);
    ASSERT_EQ(FPlayer.Played.size(), 2);
    EXPECT_TRUE(FPlayer.Played[1].first.endsWith(QStringLiteral("song.ogg")));
    EXPECT_EQ(FPlayer.Played[1].second, 1600);

    EXPECT_TRUE(form.Changed());
    ASSERT_TRUE(form.SaveTiming());
    const TTimingLoad loaded = LoadTiming(FTitle);
    ASSERT_TRUE(loaded.Timing) << loaded.Error->Message.toStdString();
    EXPECT_EQ(*loaded.Timing, TTiming({1000, 3600, 5900}, 8100));
    // The editor opened again shows the saved times.
    TTapTimingForm again(nullptr, &FTitle, &FPlayer, 200);
    EXPECT_EQ(again.Time(1), 3600);
    EXPECT_EQ(again.Time(3), 8100);
    EXPECT_FALSE(again.Changed());
}

TEST_F(TapTimingTest, ALineWithoutATimeOrBackwardsIsNotSaved) {
    TTapTimingForm form(nullptr, &FTitle, &FPlayer, 0);
    form.PlayFromStart();
    Press(form, 1000, Qt::Key_Space);
    Press(form, 3000, Qt::Key_Space);
    Press(form, 2000, Qt::Key_Space);
    EXPECT_FALSE(form.SaveTiming());
    EXPECT_EQ(form.Current(), 2);
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("TimingStatus"))
                    ->text()
                    .startsWith(QStringLiteral("3 行目の時刻が前の行より前です。")));
    // Cleared, the line has no time.
    Press(form, 0, Qt::Key_Delete);
    EXPECT_FALSE(form.Time(2));
    EXPECT_FALSE(form.SaveTiming());
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("TimingStatus"))
                    ->text()
                    .startsWith(QStringLiteral("3 行目に時刻がありません。")));
    EXPECT_FALSE(QFile::exists(TimingFileName(FTitle.FileName())));
    // Closing with changes asks to save; No leaves no file.
    FAnswers.Answers.push_back(mbNo);
    form.reject();
    EXPECT_EQ(FAnswers.Messages.size(), 1u);
    EXPECT_FALSE(QFile::exists(TimingFileName(FTitle.FileName())));
}

TEST_F(TapTimingTest, TheEditorOffersTheModeOnlyWithAPlayer) {
    TWordsEditForm editor(nullptr, &FTitle);
    auto* button = editor.findChild<QAction*>(QStringLiteral("ToolButton7"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    editor.SetTapPlayer(&FPlayer, 200);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("タイミングを打ち込む"));
}

} // namespace
