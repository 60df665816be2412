/*
 * Clicks the strip's music button in a real game folder and checks what the player is told, which
 * files go to the desktop and that the play goes on. The fixture writes four titles that differ
 * only in their music entry; a test starts one by file name, presses the button and reads the
 * notice. File URLs meant for the desktop end up in a list instead of launching an application.
 * The files and the sound setting have to be in place before the first call that asks for the
 * form.
 */
#include "app/LyrikeyUnit.h"

#include "app/MusicPlayerUnit.h"
#include "app/StripNoticeUnit.h"
#include "data/WordsUnit.h"
#include "play/SongClockUnit.h"
#include "typing/TypingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/MessageUnit.h"

#include "support/GameFolder.h"
#include "support/StripWindow.h"
#include "support/TestFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A title with one line whose music file is AData.
QByteArray TitleWithMusic(const QByteArray& AData) {
    // The literal opens with a UTF-8 byte order mark. Its last escape ends only because T is no
    // hex digit: a letter from A to F there would be read into it. An empty AData leaves a bare
    // DATA= line.
    return "\xEF\xBB\xBFTITLE=歌\r\nGENRE1=\r\nGENRE2=\r\nDATA=" + AData +
           "\r\nBASE_WORDS=\r\n歌\r\nINPUT_WORDS=\r\nか\r\n";
}

// Takes the files that the desktop is asked to open.
class TDesktop : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so Open has to stay a slot taking one QUrl.
    TDesktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // The handler is registered for the whole process, so it is taken back before this object
    // dies.
    ~TDesktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> Opened;
public slots:
    // Appends, so a file opened twice shows as two entries.
    void Open(const QUrl& AUrl) { Opened << AUrl; }
};

// The music button on a machine without sound: no sound server answers, so the
// back-end finds no output, as on a build machine.
class MusicButtonTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("PULSE_SERVER", "unix:/nonexistent/lyrikey-test");
        ASSERT_TRUE(FFolder.IsValid());
        FFolder.WritePlainEffect();
        FFolder.WriteWhiteBackground();
        QFile::copy(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/music/故郷.ogg"),
                    QStringLiteral("music/song.ogg"));
        WriteFile(QStringLiteral("words/a.txt"), TitleWithMusic("music/song.ogg"));
        WriteFile(QStringLiteral("words/b.txt"), TitleWithMusic("music/none.ogg"));
        WriteFile(QStringLiteral("words/c.txt"), TitleWithMusic(""));
        // A title from someone else naming a desktop launcher as its music.
        WriteFile(QStringLiteral("music/run.desktop"),
                  "[Desktop Entry]\nType=Application\nExec=sh -c 'touch ran'\n");
        WriteFile(QStringLiteral("words/d.txt"), TitleWithMusic("music/run.desktop"));
        FResponder = OkResponder(&FMessages);
    }

    // The form goes while the responder and the folder still exist. The responder is reset by hand
    // because it holds the address of FMessages, which is declared after it and so destroyed
    // before it.
    void TearDown() override {
        FForm.reset();
        FResponder.reset();
    }

    TLyrikeyForm& Form() { return ShownOnFirstUse(FForm); }

    // Starts the title whose file is AFileName.
    void Start(const QString& AFileName) {
        int index = 0;
        // The count is tested first, so GetItem is never asked for an index past the end.
        while (index < Form().Words()->Count() &&
               Form().Words()->GetItem(index)->FileName() != AFileName)
            ++index;
        StartTitle(Form(), index);
    }

    void PressPlay() {
        QTest::mouseClick(Form().MusicButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // A hidden notice reads as empty, so text left from an earlier press is not taken for a shown
    // one.
    QString Notice() { return Form().Notice()->isVisible() ? Form().Notice()->text() : QString(); }

    TGameFolder FFolder{"words", "effects", "music"};
    std::unique_ptr<TDialogResponder> FResponder;
    QStringList FMessages;
    std::unique_ptr<TLyrikeyForm> FForm;
    TDesktop FDesktop;
};

TEST_F(MusicButtonTest, WithoutAPlayTheButtonDoesNothingAndNothingIsLoaded) {
    PressPlay();
    EXPECT_EQ(Form().Music(), nullptr);
    EXPECT_FALSE(Form().MusicButton()->isChecked());
    EXPECT_EQ(Notice(), QString());
    EXPECT_TRUE(FDesktop.Opened.isEmpty());
}

TEST_F(MusicButtonTest, MusicThatCannotPlayHereIsToldOnTheStripAndOpenedByTheDesktop) {
    const QString folder = QDir::current().absolutePath();
    const struct {
        const char* Title;
        QString Notice;
        bool Opened; // by the desktop, as before the game played music itself
    } cases[] = {
        {"a.txt",
         QStringLiteral("音を出す装置が見つからないため、ゲームの中では再生できません。"
                        "デスクトップに関連付けられたアプリケーションで開きます。"),
         true},
        {"b.txt", QStringLiteral("音楽ファイル「%1/music/none.ogg」が見つかりません。").arg(folder),
         false},
        {"c.txt", QStringLiteral("このタイトルには音楽ファイルが指定されていません。"), false},
        {"d.txt",
         QStringLiteral("音を出す装置が見つからないため、ゲームの中では再生できません。"
                        "音楽や動画のファイルではないため、開きません。"),
         false},
    };
    for (const auto& c : cases) {
        // All cases share one form and one desktop, so each starts with an empty list.
        FDesktop.Opened.clear();
        Start(QString::fromLatin1(c.Title));
        PressPlay();
        EXPECT_EQ(Notice(), c.Notice) << c.Title;
        EXPECT_FALSE(Form().MusicButton()->isChecked()) << c.Title;
        EXPECT_EQ(Form().MusicButton()->toolTip(), QStringLiteral("音楽を再生"));
        // Compares the whole list: a.txt must open its song exactly once, and d.txt nothing
        // although its file exists.
        EXPECT_EQ(FDesktop.Opened,
                  c.Opened ? QList<QUrl>{QUrl::fromLocalFile(folder + "/music/song.ogg")}
                           : QList<QUrl>{})
            << c.Title;
        EXPECT_FALSE(Form().Clock().FollowsSong());
    }
    // No message box in the middle of the play, and the play goes on.
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('|').toStdString();
    // The title still running is d.txt, whose single line か is finished by K and A.
    Form().activateWindow();
    for (Qt::Key key : {Qt::Key_K, Qt::Key_A})
        PressKey(Form(), key);
    EXPECT_TRUE(Form().Typing()->Finished());
}

TEST_F(MusicButtonTest, TheNoticeGoesAwayByItself) {
    Start(QStringLiteral("b.txt"));
    PressPlay();
    ASSERT_TRUE(Form().Notice()->isVisible());
    EXPECT_LE(Form().Notice()->geometry().bottom(), Form().Surface()->height());
    auto* timer = Form().Notice()->findChild<QTimer*>();
    ASSERT_TRUE(timer && timer->isActive());
    // Leaves up to a second for the time passed since the click.
    EXPECT_GT(timer->remainingTime(), TStripNotice::ShowMs - 1000);
    timer->start(0); // the time is up
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form().Notice()->isVisible(); }, 1000));
}

} // namespace

#include "MusicButtonTest.moc"
