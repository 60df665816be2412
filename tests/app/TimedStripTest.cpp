// The strip in a timed play, on a song held where the test puts it: the timed
// play button, the bar of the line's time left, the count-in before a line, the
// latency keys, and the strip that keeps stepping while the lines move on.
#include "app/LyrikeyUnit.h"

#include "app/StripNoticeUnit.h"
#include "data/ConfigUnit.h"
#include "data/ScoresUnit.h"
#include "play/LoopPracticeUnit.h"
#include "play/PlayUnit.h"
#include "typing/TypingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/MessageUnit.h"
#include "windows/ScoreFormUnit.h"
#include "windows/WordsTitleUnit.h"

#include "support/GameFolder.h"
#include "support/StripWindow.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const TitleFile = "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=song.ogg\r\n"
                              "BASE_WORDS=\r\n兎追いし\r\n小鮒釣りし\r\n"
                              "INPUT_WORDS=\r\nうさぎおいし\r\nこぶなつりし\r\n";
const char* const TimingFile =
    "\xEF\xBB\xBF[00:01.00]兎追いし\r\n[00:05.00]小鮒釣りし\r\n[00:09.00]\r\n";
// The bar and the count-in in colours of their own on a white background.
const char* const Ini = "[TIME]\r\nX=15\r\nY=118\r\nFONT_COLOR=clLime\r\n"
                        "[COUNT]\r\nX=420\r\nY=112\r\nFONT_COLOR=clRed\r\n";

// The pixels of AImage in ARegion close to AColour.
int Ink(const QImage& AImage, const QRect& ARegion, const QColor& AColour) {
    int count = 0;
    const QRect region = ARegion.intersected(AImage.rect());
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            if (std::abs(c.red() - AColour.red()) + std::abs(c.green() - AColour.green()) +
                    std::abs(c.blue() - AColour.blue()) <
                120)
                ++count;
        }
    return count;
}

class TimedStripTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.IsValid());
        WriteFile(QStringLiteral("words/t.txt"), TitleFile);
        WriteFile(QStringLiteral("timing/t.lrc"), TimingFile);
        WriteFile(QStringLiteral("song.ogg"), "not played here");
        FFolder.WritePlainEffect();
        WriteFile(QStringLiteral("lyrikey.ini"), Ini);
        FFolder.WriteWhiteBackground();
        FResponder = OkResponder();
        FForm = std::make_unique<TLyrikeyForm>();
        ASSERT_TRUE(ShowStopped(*FForm));
    }
    void TearDown() override { FForm.reset(); }

    void StartTimed() { StartTitleTimed(*FForm, 0, FSong); }
    // The strip at APosition of the song after a timer tick.
    const QImage& At(qint64 APosition) {
        FSong.Seek(APosition);
        FForm->Timer1Timer();
        Shot(APosition);
        return FForm->StripImage();
    }
    // Where the tests are asked to, the strip as the screen shows it.
    void Shot(qint64 APosition) {
        const QByteArray folder = qgetenv("LYRIKEY_SHOTS");
        if (!folder.isEmpty())
            FForm->grab().save(QStringLiteral("%1/timed-%2.png")
                                   .arg(QString::fromLocal8Bit(folder))
                                   .arg(APosition));
    }

    TGameFolder FFolder{"words", "timing", "effects"};
    std::unique_ptr<TDialogResponder> FResponder;
    std::unique_ptr<TLyrikeyForm> FForm;
    TStillSong FSong;
};

TEST_F(TimedStripTest, TheButtonNeedsTimingAndMusic) {
    EXPECT_FALSE(FForm->TimedButton()->isEnabled());
    StartTitle(*FForm, 0);
    EXPECT_TRUE(FForm->TimedButton()->isEnabled());
    EXPECT_EQ(FForm->TimedButton()->toolTip(), QStringLiteral("曲に合わせて進む"));
    QFile::remove(QStringLiteral("song.ogg"));
    StartTitle(*FForm, 0);
    EXPECT_FALSE(FForm->TimedButton()->isEnabled());
}

TEST_F(TimedStripTest, TheBarShrinksWhileALineRunsAndTheCountInComesBeforeIt) {
    StartTimed();
    const QRect bar(15, 118, 300, 16);
    const QRect count(420, 112, 40, 30);
    // Before the first line: the count-in, no bar.
    QImage image = At(200);
    EXPECT_EQ(Ink(image, bar, Qt::green), Ink(At(0), bar, Qt::green));
    EXPECT_GT(Ink(At(200), count, Qt::red), 10);
    // The line runs: a bar that shrinks, no count-in.
    const int full = Ink(At(1100), bar, Qt::green);
    const int half = Ink(At(3000), bar, Qt::green);
    EXPECT_GT(full, half + 40);
    EXPECT_EQ(Ink(At(3000), count, Qt::red), 0);
    // The strip keeps stepping on its own while the play runs.
    EXPECT_TRUE(FForm->Timer()->isActive() || FForm->Play()->Moving(true));
    // The time runs out: the line is lost and the next one waits.
    At(5000);
    EXPECT_EQ(FForm->Typing()->LineIndex(), 1);
    EXPECT_EQ(FForm->Play()->Timed().Lost(), 6);
}

TEST_F(TimedStripTest, TheLatencyKeysAreNeverTyped) {
    StartTimed();
    At(1500);
    FForm->FormKeyDown(0x77); // F8
    FForm->FormKeyDown(0x77);
    FForm->FormKeyDown(0x76); // F7
    EXPECT_EQ(FForm->Config()->Latency(), 10);
    EXPECT_EQ(FForm->Play()->Latency(), 10);
    EXPECT_TRUE(FForm->Notice()->text().contains(QStringLiteral("10 ms")));
    EXPECT_EQ(FForm->Typing()->Score().Miss(), 0);
    FForm->FormKeyDown('U');
    EXPECT_EQ(FForm->Typing()->Score().Success(), 1);
}

TEST_F(TimedStripTest, F9MarksAStretchAndLoopsItFasterAfterEachCleanPass) {
    StartTimed();
    // The held song goes where each pass starts, as the music does.
    QObject::connect(FForm->Play(), &TPlay::LoopPassStarted,
                     [this](qint64 APosition, int) { FSong.Seek(APosition); });
    const auto press = [this](Qt::Key AKey) { PressKey(*FForm, AKey); };
    At(1500);
    press(Qt::Key_F9); // the first line is the stretch's first
    EXPECT_FALSE(FForm->Play()->Loop());
    EXPECT_TRUE(FForm->Notice()->text().contains(QStringLiteral("1 行目")));
    At(5500);
    press(Qt::Key_F9); // and the second its last: the loop starts, 2 s before line one
    const TLoopPractice* loop = FForm->Play()->Loop();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->First(), 0);
    EXPECT_EQ(loop->Last(), 1);
    EXPECT_EQ(loop->Rate(), 75);
    EXPECT_EQ(FForm->Play()->HeardTime(), 0);
    EXPECT_EQ(FForm->Typing()->LineIndex(), 0);
    EXPECT_EQ(FForm->Typing()->Score().Miss(), 0); // neither F9 was typed
    // A pass typed without a miss: the next is faster.
    At(1100);
    for (const char* key = "USAGIOISI"; *key; ++key)
        FForm->FormKeyDown(quint16(*key));
    At(5100);
    for (const char* key = "KOBUNATURISI"; *key; ++key)
        FForm->FormKeyDown(quint16(*key));
    At(8000);
    At(9000);
    ASSERT_EQ(FForm->Play()->Loop(), loop);
    EXPECT_EQ(loop->Pass(), 2);
    EXPECT_EQ(loop->Rate(), 80);
    EXPECT_EQ(FForm->Typing()->LineIndex(), 0);
    // The strip shows the pass and the speed after the lost characters.
    FForm->Notice()->hide();
    const QRect after(330, 118, 300, 18);
    EXPECT_GT(Ink(At(2000), after, Qt::green), 40);
    // F11 stops the loop; the play goes on at full speed and is never stored.
    press(Qt::Key_F11);
    EXPECT_FALSE(FForm->Play()->Loop());
    EXPECT_EQ(FForm->Play()->Rate(), 100);
    FForm->Notice()->hide();
    EXPECT_EQ(Ink(At(2100), after, Qt::green), 0);
    for (const char* key = "USAGIOISI"; *key; ++key)
        FForm->FormKeyDown(quint16(*key));
    At(9000);
    EXPECT_TRUE(FForm->Typing()->Finished());
    EXPECT_EQ(FForm->TimedScore()->Count(), 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("history.csv")));
    // Outside a timed play the keys only say how to use them.
    FForm->Play()->SetTimedChosen(false);
    FForm->Play()->Restart();
    press(Qt::Key_F9);
    press(Qt::Key_F9);
    EXPECT_FALSE(FForm->Play()->Loop());
    EXPECT_EQ(FForm->Typing()->Score().Miss(), 0);
}

TEST_F(TimedStripTest, TheTitleListShowsTheTimedRankBesideTheUntimedOne) {
    auto* list = FForm->TitleForm()->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->topLevelItem(0)->icon(3).isNull());
    StartTimed();
    At(1100);
    for (const char key : {'U', 'S', 'A', 'G', 'I'})
        FForm->FormKeyDown(quint16(key));
    At(9000); // the play ends: the second line is lost
    ASSERT_EQ(FForm->TimedScore()->Count(), 1);
    EXPECT_EQ(FForm->TimedScore()->GetRank(QStringLiteral("t.txt")), 4); // three of twelve
    EXPECT_EQ(FForm->Score()->Count(), 0);
    EXPECT_FALSE(list->topLevelItem(0)->icon(3).isNull());

    // The score window shows the timed best on its switch and deletes it; the
    // list loses the timed rank.
    FForm->ScoreButton()->click();
    TScoreForm& scores = *FForm->ScoreForm();
    auto* timed = scores.findChild<QAction*>(QStringLiteral("ToolButton2"));
    ASSERT_TRUE(timed && timed->isEnabled());
    timed->trigger();
    auto* rows = scores.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    EXPECT_EQ(rows->topLevelItem(7)->text(0), QStringLiteral("★歌（曲に合わせて）"));
    EXPECT_EQ(rows->topLevelItem(8)->text(1), QStringLiteral("D"));
    scores.findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger();
    EXPECT_EQ(FForm->TimedScore()->Count(), 0);
    QCoreApplication::sendPostedEvents(FForm.get());
    EXPECT_TRUE(list->topLevelItem(0)->icon(3).isNull());
}

} // namespace
