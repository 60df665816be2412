/*
 * Drives the lyrics editor through its own widgets and checks what reaches the title, the disk and
 * the reading marks. The fixture runs in a temporary current directory, answers dialogs from a
 * queue and reads lyrics with a small fixed table. A fill (ToolButton5) may ask to save, asks to
 * replace the readings, then reads the stored lyrics into Memo2 and marks doubtful words; a save
 * (ToolButton4) takes both memos into the title. Answers must be queued before the action that
 * asks, because the dialogs are answered while it runs.
 */
#include "WindowsTestSupport.h"

#include "data/LearnedWordsUnit.h"
#include "data/WordsUnit.h"
#include "reading/ReadingUnit.h"
#include "windows/FaceUnit.h"
#include "windows/MemoUnit.h"
#include "windows/ReadingMarkUnit.h"
#include "windows/WordsEditUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Asked both on closing and before a fill. The tests compare the whole text, so the line break
// must stay \r\n.
const QString SaveQuestion = QStringLiteral("内容が変更されています\r\n保存しますか？");
const QString FillQuestion = QStringLiteral("現在のひらがな入力が削除されます\r\nよろしいですか？");

// A reading service with a fixed dictionary; a line it does not know reads as itself.
class TFakeReading final : public TReadingService {
public:
    // Open returns Available and counts its calls in Opened, so a test can tell a fill that was
    // refused (0 calls) from one whose service failed to open (1 call).
    bool Available = true;
    int Opened = 0;

    bool Open() override {
        ++Opened;
        return Available;
    }
    bool GetPhonetic(const QString& ALine, QString& AReading) override {
        // Besides whole lines the table has the pieces 君の, 瞳 and の奥, so that part of a line can be
        // read by itself. With 瞳 learned as め, the entry for の奥 completes the めのおく expected
        // further down.
        static const QHash<QString, QString> Dictionary = {{"桜", "さくら"},
                                                           {"海", "うみ"},
                                                           {"空", "そら"},
                                                           {"海と空", "うみとそら"},
                                                           {"君の瞳", "きみのひとみ"},
                                                           {"君の", "きみの"},
                                                           {"瞳", "ひとみ"},
                                                           {"瞳の奥", "ひとみのおく"},
                                                           {"の奥", "のおく"}};
        // An unknown line comes back unchanged, and so an empty line gives an empty reading, which
        // keeps blank lines in step with the lyrics.
        AReading = Dictionary.value(ALine, ALine);
        return true;
    }
    void Close() override {}
    bool GetPhoneticDoubts(const QString& ALine, QString& AReading,
                           QList<TReadingDoubt>& ADoubts) override {
        // The list is replaced, not extended, and a line without an entry gets an empty one.
        // Positions are passed on unchecked, which lets a test name a word beyond the end of the
        // reading.
        ADoubts = Doubts.value(ALine);
        return GetPhonetic(ALine, AReading);
    }

    // The doubtful words the service names, by lyrics line.
    QHash<QString, QList<TReadingDoubt>> Doubts;
};

class WordsEditTest : public ::testing::Test {
protected:
    // Two tests call this again inside their loops to put the title back to its starting values.
    // The second mkdir then just returns false, as the folder is already there.
    void SetUp() override {
        // Saving writes the title's file into it.
        QDir().mkdir(QStringLiteral("words"));
        Item.SetFileName(QStringLiteral("song.txt"));
        Item.SetTitle(QStringLiteral("Song"));
        Item.SetGenre1(QStringLiteral("pop"));
        Item.SetGenre2(QStringLiteral("old"));
        Item.SetExecData(QStringLiteral("song.mp3"));
        Item.SetWords({QStringLiteral("桜"), QString(), QStringLiteral("海")},
                      {QStringLiteral("さくら"), QString(), QStringLiteral("うみ")});
    }

    // The editor is created at first use, so a test can still change Item and Reading before the
    // form is built with them. Later calls return the same form.
    TWordsEditForm& Form() {
        if (!FForm) {
            FForm = std::make_unique<TWordsEditForm>(nullptr, &Item, &Reading);
            FForm->show();
        }
        return *FForm;
    }

    // Looks a widget or action up by its object name. The result is null when the name is absent
    // or the type does not fit, which the font test checks for.
    template <typename T> T* Control(const char* AName) {
        return Form().findChild<T*>(QLatin1String(AName));
    }

    void Press(const char* AButton) { Control<QAction>(AButton)->trigger(); }

    // Closes the editor; returns the questions asked meanwhile.
    QStringList Close() {
        // Questions from earlier steps stay in Player.Messages, so only those added after this
        // count belong to the closing.
        const size_t before = Player.Messages.size();
        Form().close();
        QStringList asked;
        for (size_t i = before; i < Player.Messages.size(); ++i)
            asked << Player.Messages[i].Text;
        return asked;
    }

    // Members are destroyed in reverse order. FForm, declared last, goes first, while the title
    // and the reading service it points to and the player who answers its dialogs still exist; Dir
    // goes last, so the current directory stays valid until then.
    TTempCurrentDir Dir;
    TScriptedPlayer Player;
    TWordsItem Item;
    TFakeReading Reading;

private:
    std::unique_ptr<TWordsEditForm> FForm;
};

} // namespace

TEST_F(WordsEditTest, ShowsTheTitleAndClosesWithoutAsking) {
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("歌詞編集"));
    EXPECT_EQ(Control<QLineEdit>("Edit4")->text(), QStringLiteral("Song"));
    EXPECT_EQ(Control<QComboBox>("ComboBox1")->currentText(), QStringLiteral("pop"));
    EXPECT_EQ(Control<QComboBox>("ComboBox2")->currentText(), QStringLiteral("old"));
    EXPECT_EQ(Control<QLineEdit>("Edit1")->text(), QStringLiteral("song.mp3"));
    // Each line in the memo ends with a newline, the last one too, so three stored lines show as
    // text ending in \n.
    EXPECT_EQ(Control<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("桜\n\n海\n"));
    EXPECT_EQ(Control<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("さくら\n\nうみ\n"));
    EXPECT_FALSE(Form().Change());
    EXPECT_TRUE(Close().isEmpty());
}

// Tahoma 8 points, 11 pixels as Windows sizes a point on a standard screen, drawn
// with the installed face that stands in for it.
TEST_F(WordsEditTest, TheEditorIsInItsDesignFont) {
    for (const char* name : {"Memo1", "Edit4", "Label4"}) {
        const QWidget* widget = Control<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->font().family(), InstalledFace(QStringLiteral("Tahoma"))) << name;
        EXPECT_EQ(widget->font().pixelSize(), 11) << name;
    }
}

TEST_F(WordsEditTest, NewTitleSavesTheInitialLines) {
    TWordsItem fresh;
    fresh.SetTitle(QStringLiteral("New"));
    fresh.SetFileName(QStringLiteral("New.txt"));
    // This editor is built without a reading service and on a title with no lyrics. Its memos then
    // hold the prompts, and saving untouched stores these as ordinary lines.
    TWordsEditForm form(nullptr, &fresh);
    form.findChild<QAction*>(QStringLiteral("ToolButton4"))->trigger();
    EXPECT_EQ(fresh.Base(), QStringList({QStringLiteral("歌詞を入力してください")}));
    EXPECT_EQ(fresh.Input(), QStringList({QStringLiteral("ひらがなで歌詞を入力してください")}));
    EXPECT_EQ(fresh.Title(), QStringLiteral("New"));
}

TEST_F(WordsEditTest, SavingKeepsBlankLinesAndTheFileName) {
    Control<QLineEdit>("Edit4")->setText(QStringLiteral("Renamed"));
    // A final newline ends the last line and does not begin another. The text therefore gives four
    // lines, a, blank, b and blank, and the last blank must survive the save.
    Control<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("a\n\nb\n\n"));
    Press("ToolButton4");
    EXPECT_FALSE(Form().Change());
    EXPECT_EQ(Item.Title(), QStringLiteral("Renamed"));
    EXPECT_EQ(Item.FileName(), QStringLiteral("song.txt"));
    EXPECT_EQ(Item.Base(), QStringList({"a", "", "b", ""}));
    EXPECT_EQ(Item.Input(), QStringList({QStringLiteral("さくら"), "", QStringLiteral("うみ")}));
    EXPECT_TRUE(Close().isEmpty());
}

// A saved song is on disk at once; a file that cannot be written is named to
// the player, and the old one stays.
TEST_F(WordsEditTest, SavingWritesTheTitlesFileAtOnce) {
    Control<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("空"));
    Press("ToolButton4");
    EXPECT_TRUE(Player.Messages.empty()) << Player.MessageTexts().join('|').toStdString();
    TWordsItem back;
    back.SetFileName(QStringLiteral("song.txt"));
    // Reading into a new item with the same file name shows that the save reached the disk and did
    // not only change Item in memory.
    ASSERT_TRUE(back.ReadFile());
    EXPECT_EQ(back.Title(), QStringLiteral("Song"));
    EXPECT_EQ(back.Base(), QStringList{QStringLiteral("空")});
    EXPECT_EQ(back.Input(), Item.Input());

    // With the words folder gone the file cannot be created, so the next save must report an error
    // naming words/song.txt.
    QDir(QStringLiteral("words")).removeRecursively();
    Control<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("海"));
    Press("ToolButton4");
    ASSERT_EQ(Player.Messages.size(), 1u);
    EXPECT_EQ(Player.Messages[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Player.Messages[0].Text.startsWith(
        QStringLiteral("次のファイルを保存できませんでした:\nwords/song.txt: ")))
        << Player.Messages[0].Text.toStdString();
    EXPECT_EQ(Item.Base(), QStringList{QStringLiteral("海")}); // kept for the closing save
}

TEST_F(WordsEditTest, AnyChangeAsksOnceOnClose) {
    // Each row changes one control and tells whether the new value reached the title. The word
    // template before findChild is required, since f has a deduced type in these generic lambdas.
    const struct {
        const char* Name;
        std::function<void(TWordsEditForm&)> Change;
        std::function<bool(const TWordsItem&)> Saved;
    } Controls[] = {
        {"Edit4", [](auto& f) { f.template findChild<QLineEdit*>("Edit4")->setText("T"); },
         [](const auto& i) { return i.Title() == "T"; }},
        {"ComboBox1",
         [](auto& f) { f.template findChild<QComboBox*>("ComboBox1")->setEditText("G"); },
         [](const auto& i) { return i.Genre1() == "G"; }},
        {"ComboBox2",
         [](auto& f) { f.template findChild<QComboBox*>("ComboBox2")->setEditText("H"); },
         [](const auto& i) { return i.Genre2() == "H"; }},
        {"Edit1", [](auto& f) { f.template findChild<QLineEdit*>("Edit1")->setText("x.mp3"); },
         [](const auto& i) { return i.ExecData() == "x.mp3"; }},
        {"Memo1",
         [](auto& f) { f.template findChild<QPlainTextEdit*>("Memo1")->appendPlainText("z"); },
         [](const auto& i) { return i.Base().contains("z"); }},
        {"Memo2",
         [](auto& f) { f.template findChild<QPlainTextEdit*>("Memo2")->setPlainText("y"); },
         [](const auto& i) { return i.Input() == QStringList{"y"}; }},
    };
    for (const auto& control : Controls) {
        for (const int answer : {mbNo, mbYes}) {
            // A round answered Yes has written its value into Item, so the title is reset before
            // the next one. Without this the following No round would find the value already saved
            // and fail.
            SetUp();
            Player.Messages.clear();
            // A form local to the round is used because Form() would keep returning the first one,
            // which has been closed.
            TWordsEditForm form(nullptr, &Item);
            form.show();
            control.Change(form);
            EXPECT_TRUE(form.Change()) << control.Name;
            Player.Answers = {answer};
            form.close();
            ASSERT_EQ(Player.MessageTexts(), QStringList{SaveQuestion}) << control.Name;
            EXPECT_EQ(Player.Messages[0].Type, TMsgDlgType::mtConfirmation);
            EXPECT_EQ(Player.Messages[0].Buttons, mbYes | mbNo);
            // The new value must be there after Yes and absent after No. None of the starting
            // values satisfies its row's check, so a match can only come from the save.
            EXPECT_EQ(control.Saved(Item), answer == mbYes) << control.Name;
            if (answer == mbNo) {
                EXPECT_EQ(Item.Title(), QStringLiteral("Song")) << control.Name;
            }
        }
    }
}

TEST_F(WordsEditTest, BrowseSetsTheFullPathAndRestoresTheCurrentDirectory) {
    const QString home = QDir::currentPath();
    QDir().mkdir(QStringLiteral("music"));
    const QString picked = QDir(home).filePath(QStringLiteral("music/a.mp3"));
    Player.OnOpenFile = [&](const TOpenFileRequest&) {
        // Stands in for a file dialog that leaves the current directory changed. The editor has to
        // set it back, because relative paths such as words/song.txt depend on it.
        QDir::setCurrent(QStringLiteral("music"));
        return picked;
    };
    Control<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(QDir::currentPath(), home);
    EXPECT_EQ(Control<QLineEdit>("Edit1")->text(), QDir::toNativeSeparators(picked));

    // An empty name is what a cancelled dialog returns; the path chosen before must stay in the
    // edit.
    Player.OnOpenFile = [](const TOpenFileRequest&) { return QString(); };
    Control<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(Control<QLineEdit>("Edit1")->text(), QDir::toNativeSeparators(picked));
}

TEST_F(WordsEditTest, FillingReadingsReadsTheStoredLyrics) {
    const QStringList OldLyrics = {QStringLiteral("桜"), "", QStringLiteral("海")};
    // One old reading against three lyrics lines: a result of three lines can only come from a
    // fill, and an unchanged title is easy to tell.
    const QStringList OldReadings = {QStringLiteral("古い")};
    const struct {
        const char* Name;
        // The fill reads the title, not the memo. With No to saving, the stored 桜, blank and 海 are
        // read although Memo1 shows 空; with Yes, 空 is stored first and gives そら.
        std::deque<int> Answers; // to the save question, then to the fill question
        bool Available;
        QStringList Readings; // the title's, after the fill and a close answered No
        QStringList Lyrics;
    } Cases[] = {
        {"not saved first", {mbNo, mbYes}, true, {"さくら", "", "うみ"}, OldLyrics},
        {"saved first", {mbYes, mbYes}, true, {"そら"}, {"空"}},
        {"fill refused", {mbNo, mbNo}, true, OldReadings, OldLyrics},
        {"no service", {mbNo, mbYes}, false, OldReadings, OldLyrics},
    };
    for (const auto& c : Cases) {
        SetUp();
        Item.SetWords(OldLyrics, OldReadings);
        Player.Messages.clear();
        // A new service also sets Opened back to 0, so the count below belongs to this case alone.
        Reading = TFakeReading();
        Reading.Available = c.Available;
        TWordsEditForm form(nullptr, &Item, &Reading);
        form.show();
        auto* memo1 = form.findChild<QPlainTextEdit*>("Memo1");
        auto* memo2 = form.findChild<QPlainTextEdit*>("Memo2");
        memo1->setPlainText(QStringLiteral("空"));
        memo2->setPlainText(QStringLiteral("unsaved"));
        Player.Answers = c.Answers;
        form.findChild<QAction*>("ToolButton5")->trigger();

        // Both questions come in this order in every case, even when the service is unavailable,
        // because it is opened only after the player agrees to the fill.
        EXPECT_EQ(Player.MessageTexts(), QStringList({SaveQuestion, FillQuestion})) << c.Name;
        const bool filled = c.Answers[1] == mbYes;
        EXPECT_EQ(Reading.Opened, filled ? 1 : 0) << c.Name;
        // Memo2 shows the title's readings; the edited lyrics stay in Memo1.
        EXPECT_EQ(MemoLines(memo2), filled ? Item.Input() : QStringList{"unsaved"}) << c.Name;
        EXPECT_EQ(memo1->toPlainText(), QStringLiteral("空")) << c.Name;

        // Refilling Memo2 is a change, so closing asks again.
        Player.Messages.clear();
        Player.Answers = {mbNo};
        form.close();
        // After a refused fill Memo1 still differs from the title, yet closing asks nothing: the
        // No given to the save question has already settled that change.
        EXPECT_EQ(Player.MessageTexts(), filled ? QStringList{SaveQuestion} : QStringList())
            << c.Name;
        // Closing was answered No, and still the filled readings are in the title. The fill itself
        // puts them there, so declining the save does not take them back.
        EXPECT_EQ(Item.Input(), c.Readings) << c.Name;
        EXPECT_EQ(Item.Base(), c.Lyrics) << c.Name;
    }
}

TEST_F(WordsEditTest, FilledReadingsMarkTheDoubtfulWords) {
    Item.SetWords({QStringLiteral("桜"), QString(), QStringLiteral("海と空")}, {});
    // A doubt gives start, length and the other reading. {0, 3} covers さくら, and {3, 2} covers そら
    // in うみとそら. {2, 5} would end at 7 in a reading of 3 characters, so no mark may come from it.
    Reading.Doubts = {{QStringLiteral("桜"),
                       {{0, 3, QStringLiteral("おう")}, {2, 5, QStringLiteral("past the end")}}},
                      {QStringLiteral("海と空"), {{3, 2, QStringLiteral("くう")}}}};
    // One answer is enough here: the form has no unsaved change, so only the fill question is
    // asked.
    Player.Answers = {mbYes};
    Press("ToolButton5");
    auto* memo2 = Control<QPlainTextEdit>("Memo2");
    ASSERT_EQ(MemoLines(memo2), QStringList({"さくら", "", "うみとそら"}));
    const auto* marks = Form().findChild<TReadingMarks*>(QStringLiteral("ReadingMarks"));
    ASSERT_NE(marks, nullptr);

    // Each mark covers the word it names, and its tool tip gives the other reading.
    const auto Marked = [&] {
        QStringList Words;
        for (const TReadingMark& Mark : marks->Marks())
            Words << QStringLiteral("%1:%2:%3")
                         .arg(Mark.Line)
                         .arg(MemoLines(memo2)[Mark.Line].mid(Mark.Column, Mark.Length))
                         .arg(Mark.Alternative);
        return Words;
    };
    EXPECT_EQ(Marked(), QStringList({"0:さくら:おう", "2:そら:くう"}));
    // In さくら, blank, うみとそら the third line starts at 5, so そら starts at 8. Position 9 lies inside
    // the word and 7 is the と before it, which has no tool tip.
    const int sora = int(memo2->toPlainText().indexOf(QStringLiteral("そら")));
    EXPECT_TRUE(marks->ToolTipAt(sora + 1).contains(QStringLiteral("くう")));
    EXPECT_TRUE(marks->ToolTipAt(sora - 1).isEmpty());
    // The tool tip shows where the mouse rests on the word.
    QTextCursor onSora(memo2->document());
    onSora.setPosition(sora + 1);
    const QPoint at = memo2->cursorRect(onSora).center();
    QHelpEvent help(QEvent::ToolTip, at, memo2->viewport()->mapToGlobal(at));
    // The event goes to the viewport, since that is the widget under the mouse in a scrolling text
    // edit. sendEvent returns only after it is handled, so the tool tip can be checked right away.
    QCoreApplication::sendEvent(memo2->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("くう")))
        << QToolTip::text().toStdString();

    // Marks move with the text when the player edits the line before them.
    QTextCursor cursor(memo2->document()->findBlockByNumber(2));
    cursor.insertText(QStringLiteral("青い"));
    EXPECT_EQ(Marked(), QStringList({"0:さくら:おう", "2:そら:くう"}));

    // The readings saved are the plain lines.
    Press("ToolButton4");
    EXPECT_EQ(Item.Input(), QStringList({"さくら", "", "青いうみとそら"}));
}

TEST_F(WordsEditTest, NoMarksWithoutTheService) {
    Reading.Available = false;
    // The doubt is supplied on purpose: the missing mark is then due to the service that does not
    // open, not to a lack of doubtful words.
    Reading.Doubts = {{QStringLiteral("桜"), {{0, 3, QStringLiteral("おう")}}}};
    Player.Answers = {mbYes};
    Press("ToolButton5");
    const auto* marks = Form().findChild<TReadingMarks*>(QStringLiteral("ReadingMarks"));
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(marks->Marks().isEmpty());
}

namespace {

// The marks of AMemo as line:word:alternative, a learned one with a star.
QStringList MarkedWords(const TReadingMarks& AMarks, const QPlainTextEdit* AMemo) {
    QStringList Words;
    // The last two texts are passed in one arg call, which fills %3 and %4 together, so a percent
    // sign in the alternative is not taken for a place marker.
    for (const TReadingMark& Mark : AMarks.Marks())
        Words << QStringLiteral("%1:%2:%3%4")
                     .arg(Mark.Line)
                     .arg(MemoLines(AMemo)[Mark.Line].mid(Mark.Column, Mark.Length))
                     .arg(Mark.Alternative, Mark.Learned ? QStringLiteral("*") : QString());
    return Words;
}

// The middle of the character at APosition of AMemo's document, in its viewport.
QPoint CharPoint(QPlainTextEdit* AMemo, int APosition) {
    // Takes the midpoint between the cursor edges before and after the character. Both must be on
    // the same row, so APosition must not be that of a line break. cursorRect works in viewport
    // coordinates, so the clicks have to go to the viewport as well.
    QTextCursor Left(AMemo->document());
    Left.setPosition(APosition);
    QTextCursor Right(AMemo->document());
    Right.setPosition(APosition + 1);
    return QPoint((AMemo->cursorRect(Left).left() + AMemo->cursorRect(Right).left()) / 2,
                  AMemo->cursorRect(Left).center().y());
}

} // namespace

TEST_F(WordsEditTest, AClickOrAltEnterSwapsAMarkedReadingAndBack) {
    Item.SetWords({QStringLiteral("桜"), QStringLiteral("海と空")}, {});
    Reading.Doubts = {{QStringLiteral("桜"), {{0, 3, QStringLiteral("おう")}}},
                      {QStringLiteral("海と空"), {{3, 2, QStringLiteral("くう")}}}};
    Player.Answers = {mbYes};
    Press("ToolButton5");
    auto* memo2 = Control<QPlainTextEdit>("Memo2");
    const auto* marks = Form().findChild<TReadingMarks*>(QStringLiteral("ReadingMarks"));
    ASSERT_EQ(MemoLines(memo2), QStringList({"さくら", "うみとそら"}));
    const int sora = int(memo2->toPlainText().indexOf(QStringLiteral("そら")));

    // A click on the word puts its other reading in place; the mark then names the
    // replaced one, so a second click takes it back.
    QTest::mouseClick(memo2->viewport(), Qt::LeftButton, {}, CharPoint(memo2, sora + 1));
    EXPECT_EQ(MemoLines(memo2), QStringList({"さくら", "うみとくう"}));
    EXPECT_EQ(MarkedWords(*marks, memo2), QStringList({"0:さくら:おう", "1:くう:そら"}));
    EXPECT_TRUE(Form().Change());
    QTest::mouseClick(memo2->viewport(), Qt::LeftButton, {}, CharPoint(memo2, sora));
    EXPECT_EQ(MemoLines(memo2), QStringList({"さくら", "うみとそら"}));
    // Beside the word, or with a key held, a click only moves the cursor.
    QTest::mouseClick(memo2->viewport(), Qt::LeftButton, {}, CharPoint(memo2, sora - 1));
    QTest::mouseClick(memo2->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      CharPoint(memo2, sora));
    EXPECT_EQ(MemoLines(memo2), QStringList({"さくら", "うみとそら"}));

    // Alt+Enter swaps the mark the cursor stands in or just after.
    QTextCursor cursor = memo2->textCursor();
    cursor.setPosition(3); // after さくら
    memo2->setTextCursor(cursor);
    // The same key is pressed twice without moving the cursor between. After さくら becomes the
    // shorter おう, the cursor must still touch the mark for the second press to find it.
    QTest::keyClick(memo2, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(MemoLines(memo2), QStringList({"おう", "うみとそら"}));
    EXPECT_EQ(MarkedWords(*marks, memo2), QStringList({"0:おう:さくら", "1:そら:くう"}));
    EXPECT_TRUE(marks->ToolTipAt(1).contains(QStringLiteral("Alt+Enter")));
    QTest::keyClick(memo2, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(MemoLines(memo2), QStringList({"さくら", "うみとそら"}));
    // Without a mark there Alt+Enter is the memo's own.
    cursor.setPosition(memo2->document()->characterCount() - 1);
    memo2->setTextCursor(cursor);
    QTest::keyClick(memo2, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(MarkedWords(*marks, memo2), QStringList({"0:さくら:おう", "1:そら:くう"}));
}

// A reading corrected after a fill is learned when saved; the next fill of another
// title reads it first and marks it with the dictionary's reading, and the list of
// learned words forgets it.
TEST_F(WordsEditTest, CorrectedReadingsAreLearnedAndReadFirstElsewhere) {
    Item.SetWords({QStringLiteral("君の瞳"), QStringLiteral("海")}, {});
    Player.Answers = {mbYes};
    Press("ToolButton5");
    auto* memo2 = Control<QPlainTextEdit>("Memo2");
    ASSERT_EQ(MemoLines(memo2), QStringList({"きみのひとみ", "うみ"}));
    // Saving unchanged readings teaches nothing.
    Press("ToolButton4");
    EXPECT_FALSE(QFile::exists(QStringLiteral("learned.txt")));
    // Only ひとみ changes to め, while きみの still matches the reading of 君の. What is learned is
    // therefore the single word 瞳 with め, not the whole line.
    SetMemoLines(memo2, {QStringLiteral("きみのめ"), QStringLiteral("うみ")});
    Press("ToolButton4");
    // The one message is the fill question. Saving asks nothing, also when it learns a word.
    EXPECT_TRUE(Player.Messages.size() == 1) << Player.MessageTexts().join('|').toStdString();
    TLearnedWords words;
    // Load returns an empty optional on success, so nullopt means the list was read.
    ASSERT_EQ(words.Load(), std::nullopt);
    ASSERT_EQ(words.Words(), QList<TLearnedWord>({{QStringLiteral("瞳"), QStringLiteral("め")}}));

    TWordsItem other;
    other.SetFileName(QStringLiteral("other.txt"));
    other.SetWords({QStringLiteral("瞳の奥")}, {});
    TWordsEditForm form(nullptr, &other, &Reading);
    form.show();
    Player.Answers = {mbYes};
    form.findChild<QAction*>("ToolButton5")->trigger();
    auto* otherMemo = form.findChild<QPlainTextEdit*>("Memo2");
    const auto* marks = form.findChild<TReadingMarks*>(QStringLiteral("ReadingMarks"));
    EXPECT_EQ(MemoLines(otherMemo), QStringList({"めのおく"}));
    // No doubts were given to the service in this test, so this mark comes from the learned word
    // alone. It covers め and offers ひとみ, the dictionary's reading of 瞳.
    EXPECT_EQ(MarkedWords(*marks, otherMemo), QStringList({"0:め:ひとみ*"}));
    EXPECT_TRUE(marks->ToolTipAt(0).contains(QStringLiteral("覚えた読み")));
    // One click undoes a wrong lesson in the editor.
    QTest::mouseClick(otherMemo->viewport(), Qt::LeftButton, {}, CharPoint(otherMemo, 0));
    EXPECT_EQ(MemoLines(otherMemo), QStringList({"ひとみのおく"}));

    // The list shows the word and forgets it after asking; the next fill is the
    // dictionary's.
    form.findChild<QAction*>("ToolButton6")->trigger();
    auto* list = form.findChild<QDialog*>(QStringLiteral("LearnedWordsForm"));
    ASSERT_NE(list, nullptr);
    auto* rows = list->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), QStringLiteral("瞳"));
    EXPECT_EQ(rows->topLevelItem(0)->text(1), QStringLiteral("め"));
    Player.Messages.clear();
    // Nothing is selected yet, so the button only shows a notice, which uses up this OK.
    Player.Answers = {mbOK};
    list->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(Player.MessageTexts(), QStringList{QStringLiteral("言葉が選択されていません")});
    rows->setCurrentItem(rows->topLevelItem(0));
    // The two clicks take these answers in turn: No keeps the row, and Yes removes it.
    Player.Answers = {mbNo, mbYes};
    list->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(rows->topLevelItemCount(), 1);
    list->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(rows->topLevelItemCount(), 0);
    // Loading again shows that the word is gone from the stored list too, not just from the rows
    // on screen.
    ASSERT_EQ(words.Load(), std::nullopt);
    EXPECT_TRUE(words.Words().isEmpty());
    list->close();

    // Two answers are needed this time, because the first fill and the click left unsaved changes.
    // No skips the save, and Yes starts the fill, which now reads 瞳の奥 from the table with nothing
    // to mark.
    Player.Answers = {mbNo, mbYes};
    form.findChild<QAction*>("ToolButton5")->trigger();
    EXPECT_EQ(MemoLines(otherMemo), QStringList({"ひとみのおく"}));
    EXPECT_TRUE(marks->Marks().isEmpty());
}
