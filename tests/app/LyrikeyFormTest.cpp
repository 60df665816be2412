#include "app/LyrikeyUnit.h"

#include "app/FontMapUnit.h"
#include "app/KeyHelpUnit.h"
#include "app/LayoutModeUnit.h"
#include "app/StripNoticeUnit.h"
#include "app/StripUnit.h"
#include "app/TextCacheUnit.h"
#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "effects/EffectUnit.h"
#include "play/PlayUnit.h"
#include "typing/TypingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/HistoryChartUnit.h"
#include "windows/IconUnit.h"
#include "windows/InfoUnit.h"
#include "windows/MessageUnit.h"
#include "windows/ScoreFormUnit.h"
#include "windows/WeakKanaPageUnit.h"
#include "windows/WordsTitleUnit.h"

#include "support/GameFolder.h"
#include "support/StripWindow.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

// A settings file that puts every text item in a colour of its own, so that a
// text's pixels can be told from the others on a white background.
const char* const ColouredIni = "[WORDS]\r\nX=10\r\nY=0\r\nFONT_COLOR=clLime\r\n"
                                "[KANA]\r\nX=15\r\nY=30\r\nFONT_COLOR=clBlack\r\n"
                                "[INPUT]\r\nFONT_COLOR=clBlue\r\n"
                                "[SCORE]\r\nX=700\r\nY=70\r\nFONT_COLOR=clRed\r\n"
                                "[COMBO]\r\nX=80\r\nY=95\r\nFONT_COLOR=clAqua\r\n"
                                "[SUCCESS]\r\nX=380\r\nY=95\r\nFONT_COLOR=clAqua\r\n"
                                "[MISS]\r\nX=600\r\nY=95\r\nFONT_COLOR=clAqua\r\n";

// Every piece lives for one drawing only, so a redraw after the next one shows no
// effects.
const char* const ShortEffect = "begin\r\n  if State = 0 then EnableTime := 0;\r\nend.\r\n";

// Two lines; the second begins with a space that the play passes over.
const char* const TitleFile = "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\n"
                              "BASE_WORDS=\r\n歌一\r\n歌二\r\nINPUT_WORDS=\r\nかき\r\n　あい\r\n";

struct TInk {
    QRect Box; // bounding box of the matching pixels; null when there are none
    int Count = 0;
};

// The pixels of AImage inside ARegion whose colour is close to AColour.
TInk FindInk(const QImage& AImage, const QRect& ARegion, const QColor& AColour) {
    TInk ink;
    const QRect region = ARegion.intersected(AImage.rect());
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            const int d = std::abs(c.red() - AColour.red()) +
                          std::abs(c.green() - AColour.green()) +
                          std::abs(c.blue() - AColour.blue());
            if (d < 160) {
                ink.Box = ink.Box.isNull() ? QRect(x, y, 1, 1) : ink.Box.united(QRect(x, y, 1, 1));
                ++ink.Count;
            }
        }
    return ink;
}

class LyrikeyFormTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.IsValid());
        WriteFile(QStringLiteral("words/t.txt"), TitleFile);
        WriteFile(QStringLiteral("effects/左上.txt"), ShortEffect);
        WriteFile(QStringLiteral("lyrikey.ini"), ColouredIni);
        FFolder.WriteWhiteBackground();
        FResponder = OkResponder(&FMessages);
    }

    void TearDown() override {
        FForm.reset();
        FResponder.reset();
    }

    TLyrikeyForm& Form() {
        if (!FForm)
            ShownOnFirstUse(FForm).activateWindow();
        return *FForm;
    }

    void Start(qintptr AIndex) { StartTitle(Form(), AIndex); }
    void Key(Qt::Key AKey) { PressKey(Form(), AKey); }
    void Type(const char* AKeys) { TypeKeys(Form(), AKeys); }

    TGameFolder FFolder{"words", "effects"};
    std::unique_ptr<TDialogResponder> FResponder;
    QStringList FMessages;
    std::unique_ptr<TLyrikeyForm> FForm;
};

// A stored play is on disk at once, not only when the game closes. A store
// that cannot be saved is told once after the play, until a save succeeds.
TEST_F(LyrikeyFormTest, AStoredPlayIsSavedAtOnce) {
    Start(0);
    Type("KAKIAI");
    TScores saved;
    ASSERT_FALSE(saved.LoadFile());
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.GetItem(0)->Name(), QStringLiteral("t.txt"));
    EXPECT_EQ(saved.GetItem(0)->Score(), Form().Typing()->Score().Score());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();

    ASSERT_TRUE(QFile::remove(QStringLiteral("score.txt")));
    QDir().mkdir(QStringLiteral("score.txt"));
    for (int play = 0; play < 2; ++play) {
        Form().ToolButton2Click();
        Type("KAKIAI");
        QCoreApplication::sendPostedEvents();
    }
    ASSERT_EQ(FMessages.size(), 1) << FMessages.join('|').toStdString();
    EXPECT_TRUE(
        FMessages[0].startsWith(QStringLiteral("次のファイルを保存できませんでした:\nscore.txt: ")))
        << FMessages[0].toStdString();
}

// A script halted for never ending is told by a notice that leaves the play going:
// no modal box, and the keys typed after it are still typed.
TEST_F(LyrikeyFormTest, AHaltedScriptIsToldWithoutStoppingThePlay) {
    WriteFile(QStringLiteral("effects/左上.txt"),
              "begin\r\n  if State = 0 then while True do X := X + 1;\r\nend.\r\n");
    Start(0);
    Type("KA");
    QCoreApplication::processEvents();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(Form().Notice()->isVisible());
    EXPECT_TRUE(Form().Notice()->text().startsWith(QStringLiteral("エフェクト「左上.txt」")));

    Form().Notice()->hide();
    Type("KIA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 3);
    Type("I");
    EXPECT_TRUE(Form().Typing()->Finished());
    EXPECT_FALSE(Form().Notice()->isVisible()); // told once
}

TEST_F(LyrikeyFormTest, TheModeBoxSetsWhetherTheFinishedPlayIsStored) {
    Form().ModeBox()->setCurrentIndex(1);
    Start(0);
    Type("KAKIAI");
    ASSERT_TRUE(Form().Typing()->Finished());
    EXPECT_EQ(Form().Score()->SearchItem(QStringLiteral("t.txt")), -1);

    Form().ModeBox()->setCurrentIndex(0);
    Form().ToolButton2Click();
    Type("KAKIAI");
    EXPECT_EQ(Form().Score()->GetRank(QStringLiteral("t.txt")), 0);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
}

// The drill button of the weak kana's page: a title of the player's lines with
// their weak kana, played in the practice mode and never stored nor written.
TEST_F(LyrikeyFormTest, TheDrillStartsInThePracticeModeFromThePlayersLines) {
    TWeakKanaPage& page = *Form().ScoreForm()->WeakKanaPage();
    // Before any key was logged there is nothing to drill.
    page.DrillButton()->click();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("苦手なかなを含む行が見つかりませんでした。"
                                                    "もう少しプレイしてから試してください。")});
    // The current title with none started.
    FMessages.clear();
    page.DrillSource()->setCurrentIndex(1);
    page.DrillButton()->click();
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("タイトルを選択してください。")});

    // Three plays that miss か.
    FMessages.clear();
    Start(0);
    for (int play = 0; play < 3; ++play) {
        Form().ToolButton2Click();
        Type("KXAKIAI");
    }
    const QStringList words = QDir(QStringLiteral("words")).entryList(QDir::Files);
    page.DrillButton()->click();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
    const TWordsItem* drill = Form().Play()->PlayedItem();
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->Title(), QStringLiteral("苦手練習"));
    // The line with the missed か comes first; the other line may follow for
    // its pair of kana, whose times are those the keys happened to take here.
    ASSERT_FALSE(drill->Input().isEmpty());
    EXPECT_EQ(drill->Input().first(), QStringLiteral("かき"));
    EXPECT_LE(drill->Input().size(), 2);
    EXPECT_EQ(Form().ModeBox()->currentIndex(), 1);
    EXPECT_EQ(Form().Words()->Count(), 1);
    const int stored = Form().Score()->GetItem(0)->Score();
    Form().ModeBox()->setCurrentIndex(0); // stored or not, a drill never is
    Type("KAKI");
    if (drill->Input().size() == 2)
        Type("AI");
    EXPECT_TRUE(Form().Typing()->Finished());
    EXPECT_EQ(Form().Score()->Count(), 1);
    EXPECT_EQ(Form().Score()->GetItem(0)->Score(), stored);
    EXPECT_TRUE(Form().FormDestroy().isEmpty());
    EXPECT_EQ(QDir(QStringLiteral("words")).entryList(QDir::Files), words);
}

TEST_F(LyrikeyFormTest, TwoPlaysOfATitleAreTwoPointsOnTheScoreWindowsChart) {
    Start(0);
    Type("KAKIAI");
    Form().ToolButton2Click();
    Type("KAKIA\n");
    Form().ToolButton6Click();
    TScoreForm& scoreForm = *Form().ScoreForm();
    scoreForm.PageControl()->setCurrentWidget(scoreForm.HistoryChart()->parentWidget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scoreForm));

    const QChart* chart = scoreForm.HistoryChart()->Chart();
    EXPECT_EQ(chart->title(), QStringLiteral("「歌」のプレイ記録（2 回）"));
    const auto* speed = qobject_cast<QLineSeries*>(chart->series().value(0));
    const auto* accuracy = qobject_cast<QLineSeries*>(chart->series().value(1));
    ASSERT_TRUE(speed && accuracy);
    ASSERT_EQ(accuracy->count(), 2);
    EXPECT_EQ(speed->count(), 2);
    EXPECT_EQ(accuracy->at(0), QPointF(1, 100));
    EXPECT_EQ(accuracy->at(1), QPointF(2, 100));
    // The first play finished every line and scored higher: it is the best.
    const auto* best = qobject_cast<QScatterSeries*>(chart->series().value(2));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->at(0).x(), 1);

    // A third play while the window shows adds its point at once.
    Form().ToolButton2Click();
    Type("KAKIAI");
    EXPECT_EQ(
        qobject_cast<QLineSeries*>(scoreForm.HistoryChart()->Chart()->series().value(0))->count(),
        3);

    // With no title shown, the plays per day: all three today.
    scoreForm.UpdateList(-1, QString());
    const auto* days =
        qobject_cast<QLineSeries*>(scoreForm.HistoryChart()->Chart()->series().value(0));
    ASSERT_TRUE(days);
    EXPECT_EQ(days->points().last().y(), 3);
}

TEST_F(LyrikeyFormTest, AHistoryThatCannotBeWrittenIsReportedOnceAtClose) {
    QDir().mkdir(QStringLiteral("history.csv"));
    Start(0);
    Type("KAKIAI");
    Form().ToolButton2Click();
    Type("KAKIAI");
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
    const QStringList failed = Form().FormDestroy();
    ASSERT_EQ(failed.size(), 1) << failed.join('|').toStdString();
    EXPECT_TRUE(failed.front().startsWith(QStringLiteral("history.csv: 2 回分")))
        << failed.front().toStdString();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(QFile::exists(QStringLiteral("score.txt")));
}

TEST_F(LyrikeyFormTest, KeysAreIgnoredWithoutAPlayAndInTheLayoutMode) {
    Type("KA"); // nothing started
    EXPECT_TRUE(Form().Typing()->Finished());

    Start(0);
    Form().LayoutButton()->setChecked(true);
    Type("KA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 0);
    EXPECT_EQ(Form().Typing()->TypeChar(), QString());
    Form().LayoutButton()->setChecked(false);
    Form().ScoreButton()->setDown(true);
    Type("KA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 0);
    Form().ScoreButton()->setDown(false);
    Type("KA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 1);

    // A title index past the end starts no title: keys are ignored again.
    Start(5);
    EXPECT_EQ(Form().Index(), 5);
    EXPECT_TRUE(Form().Typing()->Finished());
    Type("KA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 0);
}

TEST_F(LyrikeyFormTest, KeysArePreviewedWhateverControlHasTheFocus) {
    Start(0);
    // Shift and lower case make no difference, the mode box with the focus neither.
    Form().ModeBox()->setFocus();
    QTest::keyClick(Form().ModeBox(), Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(Form().Typing()->TypeChar(), QStringLiteral("K"));
    // Its list closing gives the keyboard back to the strip.
    Form().ModeBox()->showPopup();
    Form().ModeBox()->hidePopup();
    EXPECT_FALSE(Form().ModeBox()->hasFocus());
    EXPECT_EQ(Form().ModeBox()->currentIndex(), 0);
}

TEST_F(LyrikeyFormTest, ModifierAndLockKeysAloneAreNoMisses) {
    Start(0);
    Type("K");
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta,
                        Qt::Key_CapsLock, Qt::Key_NumLock}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&Form(), &press);
    }
    EXPECT_EQ(Form().Typing()->TypeChar(), QStringLiteral("K"));
    Type("A");
    // A capital typed with Shift held: the Shift press itself is no miss either.
    QWidget* target = KeyTarget(Form());
    QTest::keyClick(target, Qt::Key_K, Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_I, Qt::ShiftModifier);
    EXPECT_EQ(Form().Typing()->Score().Miss(), 0);
    EXPECT_EQ(Form().Typing()->Score().Success(), 2);
    EXPECT_EQ(Form().Typing()->Score().ComboNow(), 2);
}

TEST_F(LyrikeyFormTest, F5RestartsTheTitleAndEscapeEndsThePlayUnstored) {
    Start(0);
    Type("KAK");
    Key(Qt::Key_F5);
    EXPECT_FALSE(Form().Typing()->Finished());
    EXPECT_EQ(Form().Typing()->InputOld(), QString());
    EXPECT_EQ(Form().Typing()->Score().Success(), 0);
    EXPECT_EQ(Form().Typing()->Score().Miss(), 0);

    Type("KAKIA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 3);
    Form().TitleForm()->hide();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Form().Typing()->Finished());
    EXPECT_EQ(Form().Typing()->Score().Miss(), 0);
    EXPECT_LT(Form().Score()->SearchItem(QStringLiteral("t.txt")), 0);
    EXPECT_TRUE(Form().TitleForm()->isVisible());
    // Without a play both keys do nothing.
    Key(Qt::Key_F5);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Form().Typing()->Finished());
}

TEST_F(LyrikeyFormTest, F1ShowsTheKeysHelpPageOnce) {
    Start(0);
    Key(Qt::Key_F1);
    Key(Qt::Key_F1);
    const QList<TKeyHelpForm*> pages = Form().findChildren<TKeyHelpForm*>();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_EQ(pages[0]->windowTitle(), QStringLiteral("キー操作"));
    QStringList texts;
    for (const QLabel* label : pages[0]->findChildren<QLabel*>())
        texts << label->text();
    for (const char16_t* key : {u"Esc", u"F5", u"F1", u"Enter"})
        EXPECT_TRUE(texts.contains(QString::fromUtf16(key)))
            << QString::fromUtf16(key).toStdString();
    EXPECT_EQ(Form().Typing()->Score().Miss(), 0);
}

// The wheel over the box, with or without its focus, turns nothing: a silent
// switch to the practice mode would leave the next play unstored.
TEST_F(LyrikeyFormTest, TheWheelDoesNotChangeTheMode) {
    QComboBox* box = Form().ModeBox();
    for (const int delta : {-120, 120, -120}) {
        const QPointF at = box->rect().center();
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        EXPECT_EQ(box->currentIndex(), 0) << delta;
        box->setFocus();
    }
}

// Without an effect file the title plays without effects: a chosen file that is
// gone is reported once per start, no effect chosen is no fault at all.
TEST_F(LyrikeyFormTest, WithoutItsEffectFileATitlePlaysWithoutEffects) {
    Start(0);
    Type("KA");
    ASSERT_EQ(Form().Effect()->Index(), 2);
    QFile::remove(QStringLiteral("effects/左上.txt"));
    Start(0);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.front().contains(QStringLiteral("左上.txt")))
        << FMessages.front().toStdString();
    // Started anew, and what is typed spawns nothing; the live pieces went.
    EXPECT_EQ(Form().Typing()->Score().Success(), 0);
    for (int i = 0; i < TEffect::ItemCount; ++i)
        EXPECT_FALSE(Form().Effect()->Item(i).Enable()) << i;
    Type("KA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 1);
    EXPECT_EQ(Form().Effect()->Index(), 2);

    Form().Config()->SetEffect(QString());
    Start(0);
    Type("KA");
    EXPECT_EQ(FMessages.size(), 1);
    EXPECT_EQ(Form().Typing()->Score().Success(), 1);
    EXPECT_EQ(Form().Effect()->Index(), 2);

    // A file chosen again brings the effects back.
    WriteFile(QStringLiteral("effects/左上.txt"), ShortEffect);
    Form().Config()->SetEffect(QStringLiteral("左上.txt"));
    Start(0);
    Type("KA");
    EXPECT_EQ(FMessages.size(), 1);
    EXPECT_EQ(Form().Effect()->Index(), 4);
}

TEST_F(LyrikeyFormTest, AMissingBackgroundIsReportedAndStartUpGoesOn) {
    QFile::remove(QStringLiteral("back.png"));
    Start(0);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.front().contains(QStringLiteral("back.png")));
    Type("KA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 1);
}

TEST_F(LyrikeyFormTest, ADeletedTitleIsNotPlayedOnBeforeTheListSaysSo) {
    Start(0);
    Type("K");
    // The list deletes the title and posts the new count; a tick or a key may come
    // first.
    Form().Words()->Delete(0);
    Form().DrawStrip();
    EXPECT_TRUE(Form().Typing()->Finished());
    Type("A");
    Form().ToolButton2Click();
    EXPECT_FALSE(Form().Typing()->Enable());
    EXPECT_EQ(Form().Score()->Count(), 0);
}

TEST_F(LyrikeyFormTest, PostedTitleUpdateLeavesThePlayAlone) {
    Start(0);
    Type("K");
    PostMessage(&Form(), WM_TITLEUPDATE, 0, 0);
    QCoreApplication::sendPostedEvents(&Form());
    EXPECT_EQ(Form().Typing()->TypeChar(), QStringLiteral("K"));
}

// Whichever companion window becomes active takes the strip out of the top band;
// the strip takes it back when it is activated itself.
TEST_F(LyrikeyFormTest, AnActiveCompanionTakesTheStripOutOfTheTopBand) {
    const auto activate = [](QWidget* AWindow) {
        AWindow->show();
        AWindow->activateWindow();
        QCoreApplication::processEvents();
    };
    EXPECT_TRUE(Form().Topmost());
    auto* about = new TInfoForm(&Form(), QString());
    for (QWidget* companion :
         {static_cast<QWidget*>(Form().TitleForm()), static_cast<QWidget*>(Form().ScoreForm()),
          static_cast<QWidget*>(about)}) {
        activate(companion);
        ASSERT_EQ(QGuiApplication::focusWindow(), companion->windowHandle());
        EXPECT_FALSE(Form().Topmost()) << companion->objectName().toStdString();
        activate(&Form());
        EXPECT_TRUE(Form().Topmost()) << companion->objectName().toStdString();
    }
}

TEST_F(LyrikeyFormTest, ClosingSavesEverythingOnce) {
    Start(0);
    Type("KAKIAI");
    Form().setGeometry(20, 30, 640, 150);
    Form().close();
    EXPECT_TRUE(Form().Destroyed());
    EXPECT_TRUE(Form().FormDestroy().isEmpty()); // a second call does nothing
    FForm.reset();

    QFile score(QStringLiteral("score.txt"));
    ASSERT_TRUE(score.open(QIODevice::ReadOnly));
    EXPECT_TRUE(score.readAll().contains("NAME=t.txt"));
    TConfig config;
    EXPECT_EQ(config.X(), 20);
    EXPECT_EQ(config.Y(), 30);
    EXPECT_EQ(config.Width(), 640);
    EXPECT_EQ(config.Height(), 150);
    EXPECT_TRUE(QFile::exists(QStringLiteral("words/t.txt")));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
}

TEST_F(LyrikeyFormTest, AHundredUnsavedFilesShowTheFirstTenAndACount) {
    for (int i = 0; i < 100; ++i)
        Form().Words()->Add(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')));
    // The folder is gone and a file stands in its place: no title can be written.
    QDir(QStringLiteral("words")).removeRecursively();
    WriteFile(QStringLiteral("words"), "");
    const QStringList failed = Form().FormDestroy();
    ASSERT_GE(failed.size(), 100);
    ASSERT_EQ(FMessages.size(), 1);
    const QString& text = FMessages.front();
    EXPECT_TRUE(text.contains(failed[9])) << text.toStdString();
    EXPECT_FALSE(text.contains(failed[10])) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ほか %1 件").arg(failed.size() - 10)))
        << text.toStdString();
    EXPECT_LE(text.count(QLatin1Char('\n')), 12);
}

TEST_F(LyrikeyFormTest, FilesThatCannotBeWrittenAreListedInOneBox) {
    Start(0);
    Type("KAKIAI");
    // A folder where the score file should go: it cannot be written, the rest can.
    ASSERT_TRUE(QFile::remove(QStringLiteral("score.txt")));
    QDir().mkdir(QStringLiteral("score.txt"));
    const QStringList failed = Form().FormDestroy();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.front().contains(QStringLiteral("score.txt")));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.front().contains(QStringLiteral("score.txt")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("lyrikey.ini")));
}

// A real message box runs an event loop: timers fire and posted messages arrive
// while it is open.
class StartUpTest : public LyrikeyFormTest {
protected:
    void AnswerAfterEvents() {
        FResponder.reset();
        FResponder = std::make_unique<TDialogResponder>([this](const TMessageRequest& ARequest) {
            FMessages << ARequest.Text;
            QTest::qWait(350);
            return int(mbOK);
        });
    }
};

TEST_F(StartUpTest, AScoreFileThatCannotBeReadIsReportedAndTheGameStarts) {
    QDir().mkdir(QStringLiteral("score.txt"));
    AnswerAfterEvents();
    Start(0);
    ASSERT_FALSE(FMessages.isEmpty());
    EXPECT_TRUE(FMessages.front().contains(QStringLiteral("score.txt")))
        << FMessages.front().toStdString();
    Type("KA");
    EXPECT_EQ(Form().Typing()->Score().Success(), 1);
}

TEST_F(StartUpTest, AWordsFolderThatIsAFileIsReportedAndTheGameStarts) {
    QDir(QStringLiteral("words")).removeRecursively();
    WriteFile(QStringLiteral("words"), "not a folder");
    AnswerAfterEvents();
    Start(0); // no title
    ASSERT_FALSE(FMessages.isEmpty());
    EXPECT_TRUE(FMessages.front().contains(QStringLiteral("words")))
        << FMessages.front().toStdString();
    EXPECT_EQ(Form().Words()->Count(), 0);
    EXPECT_FALSE(Form().Typing()->Enable());
}

// A pipe or a device where the game keeps a file: the window still comes up,
// each such file is named to the player, and the effect box does not offer
// them.
TEST_F(StartUpTest, PipesAndDevicesInPlaceOfFilesAreReportedAndTheGameStarts) {
    for (const char* name : {"score.txt", "back.png", "effects/pipe.txt"}) {
        QFile::remove(QString::fromUtf8(name));
        ASSERT_EQ(::mkfifo(name, 0600), 0) << name;
    }
    for (const char* name : {"lyrikey.ini", "effects/左上.txt"}) {
        QFile::remove(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QString::fromUtf8(name))) << name;
    }
    WriteFile(QStringLiteral("effects/short.txt"), ShortEffect);
    Start(0);
    ASSERT_EQ(FMessages.size(), 3) << FMessages.join('|').toStdString();
    EXPECT_TRUE(
        FMessages[0].contains(QStringLiteral("lyrikey.ini: 通常のファイルではありません。")))
        << FMessages[0].toStdString();
    EXPECT_TRUE(FMessages[0].contains(QStringLiteral("score.txt: 通常のファイルではありません。")));
    EXPECT_TRUE(FMessages[1].contains(QStringLiteral("back.png")));
    EXPECT_TRUE(FMessages[1].contains(QStringLiteral("通常のファイルではありません。")));
    EXPECT_TRUE(FMessages[2].contains(QStringLiteral("左上.txt")));
    QStringList offered;
    for (int i = 0; i < Form().Layout()->EffectBox()->count(); ++i)
        offered << Form().Layout()->EffectBox()->itemText(i);
    EXPECT_EQ(offered, QStringList{QStringLiteral("short.txt")});
}

// The strip's drawing, checked on its pixels.
class DrawStripTest : public LyrikeyFormTest {};

TEST_F(DrawStripTest, TypedPartStaysBlankAndRomajiStandsUnderTheTarget) {
    Start(0);
    TLyrikeyForm& form = Form();
    const TConfig& config = *form.Config();
    const QFont kana = MakeFont(config.KanaFont());
    const QFont input = MakeFont(config.InputFont());
    const QFontMetrics kanaMetrics(kana);
    const int kanaX = config.KanaX();
    const int kanaY = config.KanaY();
    const int typedRight = kanaX + kanaMetrics.horizontalAdvance(QStringLiteral("か"));
    const QRect line(0, kanaY, 400, kanaMetrics.height());

    // Before typing, the reading starts at KanaX.
    const TInk before = FindInk(form.StripImage(), line, Qt::black);
    ASSERT_GT(before.Count, 0);
    EXPECT_LE(std::abs(before.Box.left() - kanaX), 3);

    Type("KAK"); // the effects of か were shown for one key and are gone now
    const QImage& image = form.StripImage();
    // か is typed: its place is blank, and the rest did not move left.
    EXPECT_EQ(
        FindInk(image, QRect(0, kanaY, typedRight - 1, kanaMetrics.height()), Qt::black).Count, 0);
    const TInk rest = FindInk(image, line, Qt::black);
    ASSERT_GT(rest.Count, 0);
    EXPECT_GE(rest.Box.left(), typedRight - 1);
    EXPECT_LE(rest.Box.left(), typedRight + 4);

    // The pending K stands under き, one line of the romaji font lower.
    const int romajiTop = kanaY + QFontMetrics(input).height();
    const TInk romaji = FindInk(image, image.rect(), Qt::blue);
    ASSERT_GT(romaji.Count, 0);
    EXPECT_GE(romaji.Box.left(), typedRight - 1);
    EXPECT_LE(romaji.Box.left(), typedRight + 4);
    EXPECT_GE(romaji.Box.top(), romajiTop);
    EXPECT_LE(romaji.Box.bottom(), romajiTop + QFontMetrics(input).height());
}

TEST_F(DrawStripTest, ScoreEndsAtItsAnchor) {
    Start(0);
    TLyrikeyForm& form = Form();
    const TConfig& config = *form.Config();
    Type("KA"); // a score of 25 rolls to 21 on the screen, a step a tick
    for (int i = 0; i < 5; ++i)
        form.Timer1Timer();
    const QFont font = MakeFont(config.ScoreFont());
    const QFontMetrics metrics(font);
    const QString shown = QStringLiteral("21");
    // Where the digits' ink must be when the text's cell ends at (ScoreX, ScoreY).
    const QPoint baseline(config.ScoreX() - metrics.horizontalAdvance(shown),
                          config.ScoreY() - metrics.height() + metrics.ascent());
    const QRect expected = metrics.tightBoundingRect(shown).translated(baseline);
    const TInk ink = FindInk(form.StripImage(), form.StripImage().rect(), Qt::red);
    ASSERT_GT(ink.Count, 0);
    EXPECT_LE(std::abs(ink.Box.right() - expected.right()), 2) << ink.Box.right();
    EXPECT_LE(std::abs(ink.Box.bottom() - expected.bottom()), 2) << ink.Box.bottom();
    EXPECT_LE(std::abs(ink.Box.left() - expected.left()), 2) << ink.Box.left();
    EXPECT_LT(ink.Box.right(), config.ScoreX());
    EXPECT_LT(ink.Box.bottom(), config.ScoreY());
}

TEST_F(DrawStripTest, EachCompletionSpawnsTwoEffectsWhereTheCharacterStood) {
    Start(0);
    TLyrikeyForm& form = Form();
    const int kanaX = form.Config()->KanaX();
    EXPECT_EQ(form.EffectX(), kanaX);
    Type("KA");
    EXPECT_EQ(form.Effect()->Index(), 2);
    EXPECT_EQ(form.Typing()->FinishChar(), QString());
    EXPECT_EQ(form.Effect()->Item(0).Data(0).X, double(kanaX));
    EXPECT_EQ(form.Effect()->Item(1).Data(0).Y, double(form.Config()->KanaY()));
    EXPECT_GT(form.EffectX(), kanaX);
    Type("KI"); // き ends the line: its effects start at its old place
    EXPECT_EQ(form.Effect()->Index(), 4);
    EXPECT_GT(form.Effect()->Item(2).Data(0).X, double(kanaX));
}

TEST_F(DrawStripTest, OnlyTheBackgroundInTheLayoutModeAndTheResultAfterThePlay) {
    Start(0);
    TLyrikeyForm& form = Form();
    form.LayoutButton()->setChecked(true);
    form.DrawStrip();
    EXPECT_EQ(FindInk(form.StripImage(), form.StripImage().rect(), Qt::white).Count,
              form.StripImage().width() * form.StripImage().height());
    form.LayoutButton()->setChecked(false);

    Type("KAKIAI");
    ASSERT_TRUE(form.Typing()->Finished());
    // The key that finished the play leaves its completion undrawn: the strip
    // shows the play's result in the reading line's colour, and nothing of the
    // play once a key put it away.
    EXPECT_FALSE(form.Typing()->FinishChar().isEmpty());
    form.DrawStrip();
    EXPECT_LT(FindInk(form.StripImage(), form.StripImage().rect(), Qt::white).Count,
              form.StripImage().width() * form.StripImage().height());
    EXPECT_GT(FindInk(form.StripImage(), form.StripImage().rect(), Qt::black).Count, 500);
    EXPECT_EQ(FindInk(form.StripImage(), form.StripImage().rect(), Qt::blue).Count, 0);
    Type("A");
    form.DrawStrip();
    EXPECT_EQ(FindInk(form.StripImage(), form.StripImage().rect(), Qt::white).Count,
              form.StripImage().width() * form.StripImage().height());
}

TEST_F(DrawStripTest, WithoutBackgroundAFrameShowsOnlyTheState) {
    QFile::remove(QStringLiteral("back.png"));
    Start(0);
    TLyrikeyForm& form = Form();
    const QFontMetrics kana(MakeFont(form.Config()->KanaFont()));
    const QRect typed(0, form.Config()->KanaY(),
                      form.Config()->KanaX() + kana.horizontalAdvance(QStringLiteral("か")) - 1,
                      kana.height());
    Type("KAK"); // the effects of か were shown for one key and are gone now
    const QImage shown = form.StripImage().copy();
    // The typed part is blank: the strip starts from the window colour.
    EXPECT_EQ(FindInk(shown, typed, Qt::black).Count, 0);
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1),
              form.palette().color(QPalette::Window));
    // Texts drawn again over themselves would darken their edges.
    form.DrawStrip();
    EXPECT_TRUE(form.StripImage() == shown);
}

// The strip drawn from remembered texts is the strip drawn anew, pixel for pixel,
// at one and two device pixels a unit, with and without a background, through a
// play with its effects, the layout mode, texts laid over each other and the end.
TEST_F(DrawStripTest, RememberedTextsGiveTheSamePicture) {
    // Long-lived pieces that fly over the texts.
    WriteFile(QStringLiteral("effects/左上.txt"),
              "begin\r\n  if State = 0 then begin EnableTime := 50; DX := 3; DY := 2; end\r\n"
              "  else begin X := X + DX; Y := Y + DY; end;\r\nend.\r\n");
    QImage picture(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/back.png"));
    ASSERT_FALSE(picture.isNull());
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const QImage none;
    Start(0);
    TLyrikeyForm& form = Form();
    const TPlay& play = *form.Play();
    const QImage* backs[] = {&picture, &none};
    std::unique_ptr<TStrip> kept[2][2];
    std::unique_ptr<TStrip> drawn[2];
    for (int b = 0; b < 2; ++b) {
        for (int r = 0; r < 2; ++r)
            kept[b][r] = std::make_unique<TStrip>(form.Config(), backs[b]);
        drawn[b] =
            std::make_unique<TStrip>(form.Config(), backs[b], TTextCache::TUse::DrawEachTime);
    }
    const auto check = [&](const char* AState, bool AShowPlay) {
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 2; ++r) {
                QImage expected(QSize(800, 170) * (r + 1), QImage::Format_RGB32);
                expected.setDevicePixelRatio(r + 1);
                QImage image = expected;
                image.detach();
                drawn[b]->Paint(expected, play, AShowPlay, form.palette());
                // The second picture comes from memory.
                for (int i = 0; i < 2; ++i) {
                    kept[b][r]->Paint(image, play, AShowPlay, form.palette());
                    EXPECT_TRUE(image == expected) << AState << ", background " << (b == 0)
                                                   << ", ratio " << r + 1 << ", picture " << i;
                }
            }
    };
    check("started", true);
    Type("KA");
    check("completed", true);
    Type("KX");
    check("pending and missed", true);
    form.Timer1Timer();
    form.Timer1Timer();
    check("ticks", true);
    check("layout mode", false);
    TConfig& config = *form.Config();
    config.SetX(TTextItem::Score, 120);
    config.SetY(TTextItem::Score, 60);
    config.SetY(TTextItem::Success, config.ComboY() + 4);
    config.SetX(TTextItem::Success, config.ComboX() - 20);
    config.SetX(TTextItem::Miss, config.KanaX());
    config.SetY(TTextItem::Miss, config.KanaY() + 20);
    check("laid over each other", true);
    // What lies under the labels changes while they stay.
    Type("I");
    check("laid over, the next line", true);
    form.Timer1Timer();
    check("laid over, a tick", true);
    Type("A");
    check("laid over, a key", true);
    Type("I");
    ASSERT_TRUE(form.Typing()->Finished());
    check("finished", true);
}

TEST_F(DrawStripTest, TheImageFollowsTheSurfaceSize) {
    TLyrikeyForm& form = Form();
    form.resize(500, 160);
    QApplication::processEvents();
    // The resize woke the sleeping strip; its next tick draws at the new size.
    EXPECT_TRUE(form.Timer()->isActive());
    form.Timer1Timer();
    EXPECT_EQ(form.StripImage().size(), form.Surface()->size());
}

TEST_F(DrawStripTest, APaintChangesNothing) {
    // Pieces that drift on every step and live long.
    WriteFile(QStringLiteral("effects/左上.txt"),
              "begin\r\n  if State = 0 then begin EnableTime := 50; DX := 2; end\r\n"
              "  else X := X + DX;\r\nend.\r\n");
    Start(0);
    TLyrikeyForm& form = Form();
    Type("KAK");
    form.Timer1Timer();
    const QImage shown = form.StripImage().copy();
    const double x = form.Effect()->Item(0).Data(0).X;
    const int score = form.Typing()->ShownScore();
    form.DrawStrip();
    form.DrawStrip();
    EXPECT_TRUE(form.StripImage() == shown);
    EXPECT_EQ(form.Effect()->Item(0).Data(0).X, x);
    EXPECT_EQ(form.Typing()->ShownScore(), score);
    // The tick moves them.
    form.Timer1Timer();
    EXPECT_EQ(form.Effect()->Item(0).Data(0).X, x + 2);
    EXPECT_FALSE(form.StripImage() == shown);
}

TEST_F(DrawStripTest, TheTimerRunsWhileSomethingMovesAndSleepsWhenAllIsStill) {
    Start(0);
    TLyrikeyForm& form = Form();
    EXPECT_EQ(form.Timer()->interval(), 100);
    // A key pops the combo, rolls the score and spawns effects: the timer runs
    // until the last of them has come to rest on the strip.
    Type("KA");
    EXPECT_TRUE(form.Timer()->isActive());
    int ticks = 0;
    for (; form.Timer()->isActive() && ticks < 50; ++ticks)
        form.Timer1Timer();
    EXPECT_EQ(ticks, 7);
    const QImage still = form.StripImage().copy();
    form.DrawStrip();
    EXPECT_TRUE(form.StripImage() == still);

    // A key that completes nothing changes the romaji and wakes nothing.
    Type("K");
    EXPECT_FALSE(form.Timer()->isActive());
    EXPECT_FALSE(form.StripImage() == still);
    // A restart shows at the next tick.
    form.ToolButton2Click();
    EXPECT_TRUE(form.Timer()->isActive());
    form.Timer1Timer();
    EXPECT_FALSE(form.Timer()->isActive());
    // The layout mode and back.
    form.LayoutButton()->click();
    EXPECT_TRUE(form.Timer()->isActive());
    form.Timer1Timer();
    form.LayoutButton()->click();
    EXPECT_TRUE(form.Timer()->isActive());
}

// The score window, the About windows and the layout mode, reached from the
// strip's buttons.
class CompanionTest : public LyrikeyFormTest {
protected:
    QTreeWidgetItem* ScoreRow(int ARow) {
        return Form().ScoreForm()->findChild<QTreeWidget*>()->topLevelItem(ARow);
    }
    void Click(QWidget* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }
    QColor StripPixel(int AX, int AY) {
        Form().DrawStrip();
        return Form().StripImage().pixelColor(AX, AY);
    }
    static void SavePicture(const QString& AName, const QColor& AColor) {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(AColor);
        picture.save(AName);
    }
};

TEST_F(CompanionTest, TheScoreButtonShowsTheTotalsThenThePlayedTitlesRecord) {
    // No title started: the totals only.
    Click(Form().ScoreButton());
    ASSERT_TRUE(Form().ScoreForm()->isVisible());
    EXPECT_EQ(ScoreRow(7)->text(0), QStringLiteral("★個別"));
    EXPECT_EQ(ScoreRow(1)->text(1), QStringLiteral("0.00 %"));

    // A title started while it shows, without a record yet: still no title section.
    Start(0);
    EXPECT_EQ(Form().ScoreForm()->Index(), -1);
    // A stored play shows at once.
    Type("KAKIAI");
    EXPECT_EQ(ScoreRow(7)->text(0), QStringLiteral("★歌"));
    EXPECT_EQ(ScoreRow(8)->text(1), QStringLiteral("S"));
    EXPECT_EQ(ScoreRow(9)->text(1), QString::number(Form().Typing()->Score().Score()));
    EXPECT_EQ(ScoreRow(10)->text(1), QStringLiteral("100.00 % (4/4)"));

    // Shown again from the button: the totals, then the title's record.
    Form().ScoreForm()->hide();
    Click(Form().ScoreButton());
    EXPECT_EQ(Form().ScoreForm()->Index(), 0);
    EXPECT_EQ(ScoreRow(8)->text(1), QStringLiteral("S"));
}

TEST_F(CompanionTest, ADeletedScoreTakesTheRankFromTheTitleList) {
    Start(0);
    Type("KAKIAI");
    Click(Form().ScoreButton());
    auto* titles = Form().TitleForm()->findChild<QTreeWidget*>();
    const auto icon = [titles] {
        return titles->topLevelItem(0)->icon(0).pixmap(RankIconSize, RankIconSize).toImage();
    };
    ASSERT_EQ(icon(), RankIcon(0).toImage());

    Form().ScoreForm()->findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger();
    EXPECT_EQ(FMessages,
              QStringList{QStringLiteral("選択中のスコアをクリアします。よろしいですか？")});
    EXPECT_EQ(Form().Score()->Count(), 0);
    QCoreApplication::sendPostedEvents(&Form());
    EXPECT_EQ(icon(), RankIcon(RankNone).toImage());
}

TEST_F(CompanionTest, EveryAboutClickMakesAnotherWindow) {
    Click(Form().AboutButton());
    Click(Form().AboutButton());
    const QList<TInfoForm*> infos = Form().findChildren<TInfoForm*>();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_TRUE(infos[0]->isVisible());
    EXPECT_TRUE(infos[1]->isVisible());
    // Enter presses OK, which hides that one only.
    QTest::keyClick(infos[0], Qt::Key_Return);
    EXPECT_FALSE(infos[0]->isVisible());
    EXPECT_TRUE(infos[1]->isVisible());
    // Each links to the home page of the settings as they are when it opens.
    EXPECT_EQ(infos[0]->HomePage(), Form().Config()->HomePage());
    Form().Config()->SetHomePage(QStringLiteral("https://songs.example.net/"));
    Click(Form().AboutButton());
    EXPECT_EQ(Form().findChildren<TInfoForm*>().at(2)->HomePage(),
              QStringLiteral("https://songs.example.net/"));
}

TEST_F(CompanionTest, TheLayoutModeMakesRoomForItsToolsAndThePlayWaits) {
    Start(0);
    Type("K");
    const int height = Form().height();
    Click(Form().LayoutButton());
    EXPECT_EQ(Form().height(), height + TLayoutMode::ToolPanelHeight);
    EXPECT_EQ(Form().Surface()->y(), TLayoutMode::ToolPanelHeight);
    EXPECT_TRUE(Form().Layout()->SampleLabel(1)->isVisible());
    Type("A"); // ignored while the mode is on
    EXPECT_EQ(Form().Typing()->TypeChar(), QStringLiteral("K"));

    Click(Form().LayoutButton());
    EXPECT_EQ(Form().height(), height);
    EXPECT_EQ(Form().Surface()->y(), 0);
    EXPECT_FALSE(Form().Layout()->SampleLabel(1)->isVisible());
    Type("A");
    EXPECT_EQ(Form().Typing()->Score().Success(), 1);
}

TEST_F(CompanionTest, ClosingInTheLayoutModeStoresTheStripsOwnHeight) {
    SavePicture(QStringLiteral("other.png"), Qt::green);
    FResponder->OnPicture = [](const TPictureRequest&) {
        return QDir::current().filePath(QStringLiteral("other.png"));
    };
    const int height = Form().height();
    Click(Form().LayoutButton());
    QLabel* lyrics = Form().Layout()->SampleLabel(1);
    QTest::mousePress(lyrics, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(lyrics, QPoint(32, 12));
    QTest::mouseRelease(lyrics, Qt::LeftButton, {}, QPoint(2, 2));
    Form().findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    Form().close();
    FForm.reset();

    const TConfig config;
    // The strip's height, not the height with the tool panel: the next start
    // shows the strip as it was.
    EXPECT_EQ(config.Height(), height);
    // The label's new place is dropped; the picture chosen meanwhile stays.
    EXPECT_EQ(config.WordX(), 10);
    EXPECT_EQ(config.WordY(), 0);
    EXPECT_EQ(config.BackImg(), QDir::current().filePath(QStringLiteral("other.png")));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
}

TEST_F(CompanionTest, AChosenPictureShowsAtOnceAndOneThatCannotBeLoadedKeepsTheOld) {
    SavePicture(QStringLiteral("green.png"), Qt::green);
    WriteFile(QStringLiteral("broken.png"), "not a picture");
    QString chosen = QStringLiteral("green.png");
    FResponder->OnPicture = [&chosen](const TPictureRequest&) { return chosen; };
    Click(Form().LayoutButton());
    auto* button = Form().findChild<QPushButton*>(QStringLiteral("Button1"));
    button->click();
    EXPECT_EQ(StripPixel(5, 5), QColor(Qt::green));

    chosen = QStringLiteral("broken.png");
    button->click();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.front().contains(QStringLiteral("broken.png")));
    EXPECT_EQ(Form().Config()->BackImg(), QStringLiteral("broken.png"));
    // The previous picture is still stretched over a wider strip.
    Form().resize(Form().width() + 60, Form().height());
    QApplication::processEvents();
    EXPECT_EQ(StripPixel(Form().Surface()->width() - 3, 5), QColor(Qt::green));
}

} // namespace
