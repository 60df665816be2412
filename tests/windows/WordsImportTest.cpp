/*
 * Feeds lyric files to the title window and checks what it makes of them. The files are written
 * into a temporary directory and go in through the button's file dialog, a direct ImportFiles call
 * or a drop on the list. The outcome is read back from the list rows, the scripted player's
 * messages, the word collection and the files on disk.
 */
#include "WindowsTestSupport.h"

#include "data/ConfigUnit.h"
#include "data/ScoresUnit.h"
#include "data/TimingUnit.h"
#include "data/WordsUnit.h"
#include "windows/WordsTitleUnit.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString NameTaken =
    QStringLiteral("同じタイトル・ファイルが存在します\r\nタイトル名を変更してください");

class TitleImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkdir(QStringLiteral("words"));
        QDir().mkdir(QStringLiteral("in"));
        FForm = std::make_unique<TLyrikeyTitleForm>(nullptr, &Sink, &Config, &Words, &Scores);
        FForm->show();
    }

    // The local QFile closes when this returns, so the bytes are on disk before an import reads
    // them. A failed ASSERT_TRUE leaves only this function, not the calling test.
    static void Put(const QString& APath, const QByteArray& ABytes) {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }

    QTreeWidget* List() { return FForm->findChild<QTreeWidget*>(QStringLiteral("ListView1")); }
    QStringList Titles() {
        QStringList texts;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            texts << List()->topLevelItem(i)->text(0);
        return texts;
    }

    TTempCurrentDir Dir;
    TScriptedPlayer Player;
    TMessageSink Sink;
    TConfig Config;
    TWords Words;
    TScores Scores;
    // Declared last and so destroyed first, while the sink, settings, words and scores it was
    // given pointers to still exist.
    std::unique_ptr<TLyrikeyTitleForm> FForm;
};

TEST_F(TitleImportTest, TheButtonImportsTheChosenFilesAndNamesTheBrokenOnes) {
    Put("in/a.lrc", "[ti:春]\n[00:01.00]春が来た\n[00:04.00]\n");
    Put("in/b.ass", "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,山に来た\n");
    // The second line has a time that is no number. One such line refuses the whole file, so its
    // good first line yields no title either.
    Put("in/c.lrc", "[00:01.00]a\n[00:xx.00]b\n");
    QStringList filters;
    Player.OnOpenFiles = [&](const TOpenFilesRequest& ARequest) {
        filters << ARequest.Filter;
        return QStringList{Dir.Path() + "/in/a.lrc", Dir.Path() + "/in/b.ass",
                           Dir.Path() + "/in/c.lrc"};
    };
    FForm->findChild<QAction*>(QStringLiteral("ToolButton7"))->trigger();
    EXPECT_EQ(filters, QStringList{"歌詞ファイル|*.lrc;*.ass;*.ssa;*.txt|すべてのファイル|*"});
    // The first title comes from the [ti:] tag; the second file has none and takes its base name.
    EXPECT_EQ(Titles(), (QStringList{"春", "b"}));
    ASSERT_EQ(Player.Messages.size(), 1u);
    EXPECT_EQ(Player.Messages[0].Text, "次のファイルを取り込めませんでした\r\n" +
                                           QDir::toNativeSeparators(Dir.Path() + "/in/c.lrc") +
                                           ": 2行目: 「[00:xx.00]」は時刻として読めません。");
    EXPECT_EQ(Player.Messages[0].Type, TMsgDlgType::mtError);
    // Written at once, the timing beside the title.
    EXPECT_TRUE(QFileInfo::exists("words/春.txt"));
    EXPECT_TRUE(QFileInfo::exists("words/b.txt"));
    const TTimingLoad timing = LoadTiming(*Words.GetItem(0));
    ASSERT_TRUE(timing.Timing);
    // 00:01.00 is 1000 ms; the empty line at 00:04.00 has no words and only sets the end, 4000 ms.
    EXPECT_EQ(*timing.Timing, TTiming({1000}, 4000));
}

TEST_F(TitleImportTest, ATakenNameIsAskedForAgainAsTheAddButtonAsks) {
    Words.Add("春");
    FForm->UpdateList();
    Put("in/a.lrc", "[ti:春]\n[00:01.00]春が来た\n");
    Player.Texts = {"春2"};
    FForm->ImportFiles({"in/a.lrc"});
    EXPECT_EQ(Player.MessageTexts(), QStringList{NameTaken});
    ASSERT_EQ(Player.Inputs.size(), 1u);
    EXPECT_EQ(Player.Inputs[0].Default, "春");
    EXPECT_EQ(Titles(), (QStringList{"春", "春2"}));
    // Cancelled (the box gives the name back): the file is not imported.
    Player.Messages.clear();
    FForm->ImportFiles({"in/a.lrc"});
    EXPECT_EQ(Player.MessageTexts(), QStringList{NameTaken});
    EXPECT_EQ(Words.Count(), 2);
}

TEST_F(TitleImportTest, DroppedFilesAreImported) {
    Put("in/drop.lrc", "[00:01.00]紅葉\n");
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(Dir.Path() + "/in/drop.lrc")});
    QWidget* viewport = List()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // A drop event starts out ignored, so an accepted one shows that the window wants these files.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(Titles(), QStringList{"drop"});
    EXPECT_TRUE(Player.Messages.empty());
    // The events only borrow the mime data, so the test frees it after both were sent.
    delete mime;
}

// An imported song is read as the editor's fill reads: the player's own readings
// first.
TEST_F(TitleImportTest, ImportedReadingsUseTheWordsThePlayerTaught) {
    // Written after SetUp built the window, so the import must see readings learned since then. くう
    // replaces the usual そら for 空, which gives あおいくう below.
    Put("learned.txt", "空\tくう\n");
    Put("in/a.lrc", "[ti:歌]\n[00:01.00]青い空\n[00:04.00]\n");
    Player.OnOpenFiles = [&](const TOpenFilesRequest&) {
        return QStringList{Dir.Path() + "/in/a.lrc"};
    };
    FForm->findChild<QAction*>(QStringLiteral("ToolButton7"))->trigger();
    ASSERT_EQ(Words.Count(), 1);
    EXPECT_EQ(Words.GetItem(0)->Input(), QStringList{"あおいくう"});
}

} // namespace
