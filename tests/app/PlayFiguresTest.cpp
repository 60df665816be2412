// The strip's figures of a play and its result, on a sample song with the sample
// settings: the speed, accuracy, line and guide while typing, the miss cue that
// moves on the tick and sleeps after, and the result after the last line with
// the keys that leave it. With LYRIKEY_SHOTS set, the strip is saved there as
// the screen shows it and as a picture of twice the size.
#include "app/FiguresStripUnit.h"
#include "app/LyrikeyUnit.h"
#include "app/ResultStripUnit.h"
#include "app/StripUnit.h"
#include "data/ConfigUnit.h"
#include "data/ScoresUnit.h"
#include "play/PlayUnit.h"
#include "typing/CharSlotUnit.h"
#include "typing/TypingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/MessageUnit.h"
#include "windows/WordsTitleUnit.h"

#include "support/GameFolder.h"
#include "support/StripWindow.h"

#include <QComboBox>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

void Copy(const QString& AFrom, const QString& ATo) {
    QFile::remove(ATo);
    ASSERT_TRUE(QFile::copy(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/") + AFrom, ATo))
        << AFrom.toStdString();
}

class PlayFiguresTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.IsValid());
        Copy(QStringLiteral("words/シャボン玉.txt"), QStringLiteral("words/シャボン玉.txt"));
        Copy(QStringLiteral("back.png"), QStringLiteral("back.png"));
        Copy(QStringLiteral("lyrikey.ini"), QStringLiteral("lyrikey.ini"));
        FFolder.WritePlainEffect();
        FResponder = OkResponder();
        FForm = std::make_unique<TLyrikeyForm>();
        ASSERT_TRUE(ShowStopped(*FForm));
        // The drawing surface at the strip's size of the settings.
        FForm->resize(QSize(800, 170 - 25 - 6) + FForm->size() - FForm->Surface()->size());
        QApplication::processEvents();
    }
    void TearDown() override { FForm.reset(); }

    TLyrikeyForm& Form() { return *FForm; }
    TPlay& Play() { return *FForm->Play(); }
    void Start() { StartTitle(*FForm, 0); }
    // Key presses through the window's preview, as the keyboard sends them.
    void Press(Qt::Key AKey, const QString& AText = QString()) {
        QWidget* target = FForm->focusWidget() ? FForm->focusWidget() : FForm.get();
        QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
        QApplication::sendEvent(target, &press);
    }
    void Type(const QString& AKeys) {
        for (QChar c : AKeys)
            Press(Qt::Key(c.unicode()), QString(c).toLower());
    }
    // The first key the guide names, until ALines lines are done.
    void TypeLines(int ALines) {
        const int until = FForm->Typing()->Index() + ALines;
        while (!FForm->Typing()->Finished() && FForm->Typing()->Index() < until)
            Type(Play().Guide().left(1));
    }
    const QImage& Strip() {
        FForm->DrawStrip();
        return FForm->StripImage();
    }
    // The pixels of the strip in ARegion that differ from the background's.
    int Drawn(const QRect& ARegion) {
        const QImage& shown = Strip();
        QImage back(shown.size(), QImage::Format_RGB32);
        TStrip plain(FForm->Config(), &FBack);
        FBack = QImage(QStringLiteral("back.png")).convertToFormat(QImage::Format_RGB32);
        TPlay none(FForm->Config(), FForm->Words(), nullptr, nullptr);
        plain.Paint(back, none, true, FForm->palette());
        int count = 0;
        const QRect region = ARegion.intersected(shown.rect());
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                count += shown.pixel(x, y) != back.pixel(x, y) ? 1 : 0;
        return count;
    }
    void Shot(const QString& AName) {
        const QString folder = qEnvironmentVariable("LYRIKEY_SHOTS");
        if (folder.isEmpty())
            return;
        FForm->DrawStrip();
        FForm->grab().save(QStringLiteral("%1/%2.png").arg(folder, AName));
        // The same strip drawn at twice the pixels.
        FBack = QImage(QStringLiteral("back.png")).convertToFormat(QImage::Format_RGB32);
        TStrip strip(FForm->Config(), &FBack);
        QImage twice(FForm->Surface()->size() * 2, QImage::Format_RGB32);
        twice.setDevicePixelRatio(2);
        strip.Paint(twice, Play(), true, FForm->palette());
        twice.save(QStringLiteral("%1/%2-2x.png").arg(folder, AName));
    }

    TGameFolder FFolder{"words", "effects"};
    QImage FBack;
    std::unique_ptr<TDialogResponder> FResponder;
    std::unique_ptr<TLyrikeyForm> FForm;
};

TEST_F(PlayFiguresTest, TheFiguresFollowThePlay) {
    Start();
    EXPECT_EQ(Play().LineNumber(), 1);
    EXPECT_EQ(Play().LineCount(), 5);
    EXPECT_EQ(Play().Guide(), QStringLiteral("SHABONDAMATONDAYANEMADETONDA"));
    EXPECT_EQ(AccuracyText(Play().Speed()), QStringLiteral("正確率 --.-%"));
    Type("SYA");
    EXPECT_EQ(Play().Guide(), QStringLiteral("BONDAMATONDAYANEMADETONDA"));
    Type("Q");
    EXPECT_EQ(Play().Speed().Keys(), 3);
    EXPECT_EQ(Play().Speed().Misses(), 1);
    EXPECT_EQ(AccuracyText(Play().Speed()), QStringLiteral("正確率 75.0%"));
    Shot(QStringLiteral("typing"));
    TypeLines(2);
    EXPECT_EQ(Play().LineNumber(), 3);
    EXPECT_EQ(LineText(Play().LineNumber(), Play().LineCount()), QStringLiteral("3 / 5 行"));
    EXPECT_EQ(Play().Guide().left(3), QStringLiteral("SHA"));
}

TEST_F(PlayFiguresTest, SpeedTextRoundsAsShown) {
    TTyping typing;
    TPlaySpeed speed;
    EXPECT_EQ(SpeedText(speed), QStringLiteral("0 打鍵/分　0.0 かな/秒"));
}

TEST_F(PlayFiguresTest, TheGuideSettingHidesOnlyTheGuide) {
    Start();
    Type("SA");
    const QRect guideRow(0, Form().Config()->GuideY(), 800, 20);
    const int shown = Drawn(guideRow);
    Form().Config()->SetRomajiGuide(false);
    const int hidden = Drawn(guideRow);
    EXPECT_GT(shown, hidden + 100);
    EXPECT_EQ(Play().Guide().isEmpty(), false);
}

TEST_F(PlayFiguresTest, AMissShakesTheTargetForAFewTicksThenTheStripSleeps) {
    Start();
    Form().DrawStrip();
    const QImage still = Strip().copy();
    Type("Q");
    ASSERT_EQ(Form().Typing()->Score().Miss(), 1);
    EXPECT_TRUE(Play().MissCue().Showing());
    EXPECT_TRUE(Form().Timer()->isActive());
    QList<QImage> frames{Form().StripImage().copy()};
    int ticks = 0;
    for (; Form().Timer()->isActive() && ticks < 20; ++ticks) {
        Form().Timer1Timer();
        frames << Form().StripImage().copy();
    }
    EXPECT_EQ(ticks, TMissCue::Frames);
    EXPECT_FALSE(Play().MissCue().Showing());
    // Every frame of the cue moved the target; the last one is the strip at rest,
    // as before the miss but for the counts and figures.
    for (int i = 1; i < TMissCue::Frames; ++i)
        EXPECT_FALSE(frames[i] == frames[i - 1]) << i;
    const QRect target(0, Form().Config()->KanaY(), 60, 30);
    EXPECT_TRUE(frames.last().copy(target) == still.copy(target));
    EXPECT_FALSE(frames.first().copy(target) == still.copy(target));
    // A key that hits ends the cue at once.
    Type("Q");
    Type("S");
    EXPECT_FALSE(Play().MissCue().Showing());
}

TEST_F(PlayFiguresTest, AFinishedPlayShowsItsResultUntilAKey) {
    Start();
    Type("Q"); // one miss on し
    TypeLines(5);
    ASSERT_TRUE(Form().Typing()->Finished());
    ASSERT_TRUE(Play().Result());
    const TPlayResult& result = *Play().Result();
    EXPECT_EQ(result.Rank, 0);
    EXPECT_EQ(result.Misses, 1);
    EXPECT_TRUE(result.NewBest);
    ASSERT_EQ(result.MostMissed.size(), 1u);
    const QStringList lines = ResultLines(result, std::nullopt);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ランク S　スコア ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("　自己ベスト更新")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("ミス 1")));
    EXPECT_EQ(lines[2], QStringLiteral("よく間違えた文字　%1 ×1").arg(result.MostMissed[0].Name));
    EXPECT_GT(Drawn(QRect(0, 0, 800, 139)), 2000);
    Shot(QStringLiteral("result"));

    // Enter plays the title again.
    Press(Qt::Key_Return);
    EXPECT_FALSE(Form().Typing()->Finished());
    EXPECT_FALSE(Play().Result());
    EXPECT_EQ(Form().Typing()->Score().Success(), 0);

    // A worse play is no new best; Space plays it again.
    for (int i = 0; i < 5; ++i)
        Press(Qt::Key_Return);
    ASSERT_TRUE(Form().Typing()->Finished());
    ASSERT_TRUE(Play().Result());
    EXPECT_FALSE(Play().Result()->NewBest);
    EXPECT_FALSE(ResultLines(*Play().Result(), std::nullopt)[0].contains(QStringLiteral("更新")));
    Press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(Form().Typing()->Finished());

    // Escape brings the title list to the front and puts the result away.
    for (int i = 0; i < 5; ++i)
        Press(Qt::Key_Return);
    ASSERT_TRUE(Play().Result());
    Form().TitleForm()->hide();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Play().Result());
    EXPECT_TRUE(Form().TitleForm()->isVisible());
    EXPECT_EQ(Drawn(QRect(0, 0, 800, 139)), 0);

    // Any other key puts it away too, and types nothing; Shift alone does not.
    Form().ToolButton2Click();
    for (int i = 0; i < 5; ++i)
        Press(Qt::Key_Return);
    Press(Qt::Key_Shift);
    EXPECT_TRUE(Play().Result());
    Type("A");
    EXPECT_FALSE(Play().Result());
    EXPECT_TRUE(Form().Typing()->Finished());
}

TEST_F(PlayFiguresTest, APracticePlayShowsItsResultAndStoresNothing) {
    Form().ModeBox()->setCurrentIndex(1);
    Start();
    TypeLines(5);
    ASSERT_TRUE(Play().Result());
    EXPECT_EQ(Play().Result()->Rank, 0);
    EXPECT_FALSE(Play().Result()->NewBest);
    EXPECT_LT(Form().Score()->SearchItem(QStringLiteral("シャボン玉.txt")), 0);
    EXPECT_GT(Drawn(QRect(0, 0, 800, 139)), 2000);
    // A restart from the button puts it away as well.
    Form().ToolButton2Click();
    EXPECT_FALSE(Play().Result());
}

} // namespace

namespace {

// The speed is taken by the key events' own times, not by when they were
// handled: keys a second apart by their stamps give 60 keys a minute.
TEST_F(PlayFiguresTest, TheSpeedGoesByTheKeyEventsTimes) {
    Start();
    QWidget* target = Form().focusWidget() ? Form().focusWidget() : &Form();
    const QString keys = QStringLiteral("SHABONDA");
    for (int i = 0; i < keys.size(); ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key(keys[i].unicode()), Qt::NoModifier,
                        keys[i].toLower());
        press.setTimestamp(500000 + 1000 * i);
        QApplication::sendEvent(target, &press);
    }
    EXPECT_EQ(Play().Speed().TypingTime(), 7000);
    EXPECT_EQ(SpeedText(Play().Speed()), QStringLiteral("69 打鍵/分　0.7 かな/秒"));
    Shot(QStringLiteral("speed"));
}

} // namespace
