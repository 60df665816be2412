/*
 * Exercises the title list window through its own widgets: actions are triggered, headers and rows
 * clicked and keys sent, and the rows, messages and collection are compared afterwards. The
 * fixture owns the data the window points to and builds the window at the first call of Form(), so
 * a test can prepare titles, scores and settings beforehand. Dialogs are answered by the scripted
 * player, while the modal editor is worked from a zero timer queued before the press that opens
 * it. Start requests are posted to the sink, and Started() delivers them and reads them back.
 */
#include "WindowsTestSupport.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "windows/FaceUnit.h"
#include "windows/IconUnit.h"
#include "windows/WordsTitleUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

const QString StartNoSelection = QStringLiteral("リストから実行対象を選択してください");
const QString DeleteNoSelection = QStringLiteral("リストから削除対象を選択してください");
const QString EditNoSelection = QStringLiteral("リストから選択してください");
const QString DeleteQuestion = QStringLiteral("選択項目が削除されます\r\nよろしいですか？");
const QString NameTaken =
    QStringLiteral("同じタイトル・ファイルが存在します\r\nタイトル名を変更してください");

struct TTitle {
    QString Title;
    QString Genre1;
    QString Genre2;
};

class TitleListTest : public ::testing::Test {
protected:
    // The sort order of titles depends on the locale, so it is fixed here instead of taken from
    // the machine. The default is process wide, which is why TearDown sets the C locale again.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        QDir().mkdir(QStringLiteral("words"));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Add appends, so the new item is the last one. Titles added before the first Form() call show
    // up without a refill; once the window exists, UpdateList() has to follow.
    void AddTitles(const std::vector<TTitle>& ATitles) {
        for (const auto& t : ATitles) {
            Words.Add(t.Title);
            TWordsItem* item = Words.GetItem(Words.Count() - 1);
            item->SetGenre1(t.Genre1);
            item->SetGenre2(t.Genre2);
        }
    }

    // Built on first use and kept after that. After FreeForm() the next call, also one made
    // through List() or SelectRow(), builds and shows a new window over the same data.
    TLyrikeyTitleForm& Form() {
        if (!FForm) {
            FForm = std::make_unique<TLyrikeyTitleForm>(nullptr, &Sink, &Config, &Words, &Scores);
            FForm->show();
        }
        return *FForm;
    }

    // The main window frees the list at close, also while one of its dialogs runs.
    void FreeForm() { FForm.reset(); }

    QTreeWidget* List() { return Form().findChild<QTreeWidget*>(QStringLiteral("ListView1")); }

    // The texts of one column, top to bottom.
    QStringList Column(int AColumn = 0) {
        QStringList texts;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            texts << List()->topLevelItem(i)->text(AColumn);
        return texts;
    }

    // Clears first so that exactly one row is selected, whatever the test selected before.
    void SelectRow(int ARow) {
        List()->clearSelection();
        List()->topLevelItem(ARow)->setSelected(true);
    }

    // trigger() runs the handler before it returns. A press that opens a modal dialog therefore
    // comes back only when that dialog has ended, and whatever works the dialog must be queued
    // beforehand.
    void Press(const char* AButton) {
        Form().findChild<QAction*>(QLatin1String(AButton))->trigger();
    }

    // A real mouse click in the middle of a column header.
    void ClickHeader(int AColumn) {
        QHeaderView* header = List()->header();
        // Section positions are relative to the viewport, so a scrolled or resized header is still
        // hit in the middle of the section.
        const QPoint at(header->sectionViewportPosition(AColumn) + header->sectionSize(AColumn) / 2,
                        header->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The header reports a click at the release, and only if the press hit the same section,
        // so both events are needed.
        QApplication::sendEvent(header->viewport(), &press);
        QApplication::sendEvent(header->viewport(), &release);
    }

    void DoubleClick(const QPoint& AAt) {
        QWidget* viewport = List()->viewport();
        // The order in which Qt delivers a real double click: the second press arrives as the
        // double click event. A release reports no button as still held.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, AAt, viewport->mapToGlobal(AAt), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }

    // The WM_TITLESTART parameters that reached the main window.
    std::vector<qintptr> Started() {
        // Posted messages wait in the sink until delivered. Received is not emptied here, so the
        // result grows over a test: {2} after one start, {2, 1} after the next.
        Sink.Deliver();
        std::vector<qintptr> indexes;
        for (const auto& [type, wparam] : Sink.Received)
            if (type == WM_TITLESTART)
                indexes.push_back(wparam);
        return indexes;
    }

    TTempCurrentDir Dir;
    TScriptedPlayer Player;
    TMessageSink Sink;
    TConfig Config;
    TWords Words;
    TScores Scores;

private:
    // Private so that tests go through Form(), which may have to build it. As the last member it
    // is destroyed before the data it points to.
    std::unique_ptr<TLyrikeyTitleForm> FForm;
};

// Both sides of a comparison get one pixel format, so that equal icons do not differ merely by how
// their images are stored.
QImage ImageOf(const QPixmap& APixmap) {
    return APixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ImageOf(const QIcon& AIcon) {
    return ImageOf(AIcon.pixmap(RankIconSize, RankIconSize));
}

} // namespace

TEST_F(TitleListTest, RowsComeInCollectionOrderWithRankIcons) {
    QFile score(QStringLiteral("score.txt"));
    ASSERT_TRUE(score.open(QIODevice::WriteOnly));
    // Records are matched by file name, not by title or order: "c" gets rank 0, "b" gets rank 2,
    // and "a" has no record and so shows the RankNone icon.
    score.write("NAME=b.txt\r\nRANK=2\r\nNAME=c.txt\r\nRANK=0\r\n");
    score.close();
    // Has to come before the first Column() call, which builds the window and fills its rows with
    // icons.
    Scores.LoadFile();
    AddTitles({{"c", "g1", "h1"}, {"a", "g2", "h2"}, {"b", "g3", "h3"}});

    EXPECT_EQ(Column(0), QStringList({"c", "a", "b"}));
    EXPECT_EQ(Column(1), QStringList({"g1", "g2", "g3"}));
    EXPECT_EQ(Column(2), QStringList({"h1", "h2", "h3"}));
    const int ranks[] = {0, RankNone, 2};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(ImageOf(List()->topLevelItem(row)->icon(0)), ImageOf(RankIcon(ranks[row])))
            << "row " << row;
}

// A refill after every stored play keeps each rank's icon: the pixmap cache keeps
// the drawn forms of every icon pixmap it has seen, so new ones at every refill
// would pile up there. A rank that changes still gets its own icon.
TEST_F(TitleListTest, RefillsKeepOneIconPerRank) {
    QFile score(QStringLiteral("score.txt"));
    ASSERT_TRUE(score.open(QIODevice::WriteOnly));
    score.write("NAME=a.txt\r\nRANK=1\r\n");
    score.close();
    Scores.LoadFile();
    AddTitles({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}});
    // Icons that are copies of one another share a cache key, while one drawn anew gets another
    // key even if it looks the same. Comparing keys thus shows reuse, which comparing images would
    // not.
    const auto keys = [this] {
        std::vector<qint64> keys;
        for (int row = 0; row < List()->topLevelItemCount(); ++row)
            keys.push_back(List()->topLevelItem(row)->icon(0).cacheKey());
        return keys;
    };
    const std::vector<qint64> first = keys();
    EXPECT_EQ(first[1], first[2]);
    EXPECT_NE(first[0], first[1]);
    for (int refill = 0; refill < 3; ++refill) {
        Form().UpdateList();
        EXPECT_EQ(keys(), first) << "refill " << refill;
    }

    // "b" is ranked A too now: it shares the icon of "a".
    TScoreItem played;
    played.SetRank(1);
    // The store keeps a play only if it beats the stored score, which counts as 0 for a title
    // without a record, so the score must be above 0.
    played.SetScore(10);
    Scores.RegScore(QStringLiteral("b.txt"), played);
    Form().UpdateList();
    EXPECT_EQ(keys(), std::vector<qint64>({first[0], first[0], first[1]}));
}

// Tahoma 11 pixels high, drawn with the installed face that stands in for it.
TEST_F(TitleListTest, TheListIsInItsDesignFont) {
    for (const QWidget* widget : {static_cast<QWidget*>(&Form()), static_cast<QWidget*>(List())}) {
        EXPECT_EQ(widget->font().family(), InstalledFace(QStringLiteral("Tahoma")));
        EXPECT_EQ(widget->font().pixelSize(), 11);
    }
}

TEST_F(TitleListTest, HeaderClicksSortAndToggleTheDirection) {
    // Locale order puts "apple" and "Apple" together and, counting case, apart.
    AddTitles(
        {{"banana", "y", "3"}, {"Apple", "x", "1"}, {"cherry", "x", "2"}, {"apple", "z", "4"}});
    ASSERT_EQ(Column(), QStringList({"banana", "Apple", "cherry", "apple"}));

    // Sort is the column plus one, negative when descending, so that column 0 can carry a
    // direction too. The steps build on each other: each click sorts the order the step before
    // left, and a second click on the same column turns the direction round.
    const struct {
        int Column;
        int Sort;
        QStringList Titles;
    } Steps[] = {
        {0, 1, {"apple", "Apple", "banana", "cherry"}},
        {0, -1, {"cherry", "banana", "Apple", "apple"}},
        {1, 2, {"cherry", "Apple", "banana", "apple"}}, // equal genres keep their order
        {1, -2, {"apple", "banana", "cherry", "Apple"}},
        {2, 3, {"Apple", "cherry", "banana", "apple"}},
    };
    for (const auto& step : Steps) {
        ClickHeader(step.Column);
        EXPECT_EQ(Form().ListViewSort(), step.Sort) << "column " << step.Column;
        EXPECT_EQ(Column(), step.Titles) << "column " << step.Column;
    }
}

TEST_F(TitleListTest, RefillKeepsCollectionOrderAndTheNextClickReverses) {
    AddTitles({{"b", "", ""}, {"c", "", ""}, {"a", "", ""}});
    ClickHeader(0);
    ASSERT_EQ(Column(), QStringList({"a", "b", "c"}));

    Player.Texts = {QStringLiteral("0new")};
    Press("ToolButton1");
    // The refill puts the rows back in collection order but leaves the sort state at 1. That is
    // why the next click counts as the second one on this column and sorts descending.
    EXPECT_EQ(Column(), QStringList({"b", "c", "a", "0new"}));
    EXPECT_EQ(Form().ListViewSort(), 1);

    ClickHeader(0);
    EXPECT_EQ(Form().ListViewSort(), -1);
    EXPECT_EQ(Column(), QStringList({"c", "b", "a", "0new"}));
}

TEST_F(TitleListTest, SortKeepsTheSelectedTitle) {
    AddTitles({{"b", "", ""}, {"a", "", ""}});
    // Selects "b", index 0 in the collection. The sort moves it to row 1, yet the start must still
    // post 0: the posted number is the place in the collection, not the row.
    SelectRow(0);
    ClickHeader(0);
    Press("ToolButton5");
    EXPECT_EQ(Started(), std::vector<qintptr>{0});
}

TEST_F(TitleListTest, StartPostsTheTitleIndex) {
    AddTitles({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}});
    SelectRow(2);
    Press("ToolButton5");
    // Posted, not sent: the main window sees it after this handler returned.
    EXPECT_TRUE(Sink.Received.empty());
    EXPECT_EQ(Started(), std::vector<qintptr>{2});

    // A double click on a row starts that row; one below the rows does nothing.
    DoubleClick(List()->visualItemRect(List()->topLevelItem(1)).center());
    EXPECT_EQ(Started(), (std::vector<qintptr>{2, 1}));
    // With nothing selected, a double click handled like the start button would bring up the
    // no-selection warning; the empty message list below rules that out.
    List()->clearSelection();
    DoubleClick(QPoint(10, List()->viewport()->height() - 5));
    EXPECT_EQ(Started(), (std::vector<qintptr>{2, 1}));
    EXPECT_TRUE(Player.Messages.empty());
}

TEST_F(TitleListTest, EnterOnTheListStartsTheSelectedTitle) {
    AddTitles({{"a", "", ""}, {"b", "", ""}});
    Form().activateWindow();
    // Keyboard focus is only real in an active window, and activation is asynchronous, so the test
    // waits for it before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    List()->setFocus();
    SelectRow(1);
    QTest::keyClick(List(), Qt::Key_Return);
    SelectRow(0);
    // The keypad's Enter is a different key code from Return, so both are tried.
    QTest::keyClick(List(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Started(), (std::vector<qintptr>{1, 0}));
    // Other keys still move the selection and start nothing.
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(Started(), (std::vector<qintptr>{1, 0}));
    EXPECT_TRUE(Player.Messages.empty());
}

TEST_F(TitleListTest, CommandsWithoutSelectionWarnAndDoNothing) {
    AddTitles({{"a", "", ""}});
    const struct {
        const char* Button;
        QString Warning;
    } Commands[] = {{"ToolButton5", StartNoSelection},
                    {"ToolButton2", DeleteNoSelection},
                    {"ToolButton4", EditNoSelection}};
    for (const auto& command : Commands) {
        // Emptied for every command, so that the count of one below belongs to this press alone.
        Player.Messages.clear();
        Press(command.Button);
        ASSERT_EQ(Player.Messages.size(), 1u) << command.Button;
        EXPECT_EQ(Player.Messages[0].Text, command.Warning);
        EXPECT_EQ(Player.Messages[0].Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(Player.Messages[0].Buttons, int(mbOK));
    }
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(Words.Count(), 1);
}

TEST_F(TitleListTest, AddChecksTheName) {
    AddTitles({{"Song", "", ""}});
    // Title and file name now differ, which lets the cases tell a clash with the title "Song" from
    // a clash with the file "Other.txt".
    Words.GetItem(0)->SetFileName(QStringLiteral("Other.txt"));
    const QString Refused = QStringLiteral("refused");
    // The cases share one collection and run in order. The one that succeeds is last, so the
    // refused names are checked against the single title "Song".
    const struct {
        QString Name;
        QString Message; // empty: none; Refused: any warning but the taken one
        bool Added;
    } Cases[] = {
        {"", "", false},             // Cancel gives the empty default
        {"Song", NameTaken, false},  // a title
        {"Other", NameTaken, false}, // another title's file name without ".txt"
        {"a/b", Refused, false},     // cannot be a file inside "words"
        {"song", "", true},          // names are compared with case
    };
    for (const auto& c : Cases) {
        Player.Messages.clear();
        const int before = Words.Count();
        Player.Texts = {c.Name};
        Press("ToolButton1");
        // back() on an empty list is undefined, so the test stops here if no name was asked for.
        ASSERT_FALSE(Player.Inputs.empty());
        EXPECT_EQ(Player.Inputs.back().Caption, QStringLiteral("追加"));
        EXPECT_EQ(Player.Inputs.back().Prompt,
                  QStringLiteral("追加するタイトル名を入力してください"));
        EXPECT_EQ(Player.Inputs.back().Default, QString());
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(Player.Messages.empty()) << c.Name.toStdString();
        } else {
            ASSERT_EQ(Player.Messages.size(), 1u) << c.Name.toStdString();
            EXPECT_EQ(Player.Messages[0].Type, TMsgDlgType::mtWarning);
            // The exact wording for an unusable file name is left open; it just must not claim
            // that the name is taken.
            if (c.Message == Refused)
                EXPECT_NE(Player.Messages[0].Text, NameTaken);
            else
                EXPECT_EQ(Player.Messages[0].Text, c.Message);
        }
        EXPECT_EQ(Words.Count(), before + (c.Added ? 1 : 0)) << c.Name.toStdString();
    }
    // The new title is last, with no score yet.
    EXPECT_EQ(Column(), QStringList({"Song", "song"}));
    EXPECT_EQ(Words.GetItem(1)->FileName(), QStringLiteral("song.txt"));
    EXPECT_EQ(ImageOf(List()->topLevelItem(1)->icon(0)), ImageOf(RankIcon(RankNone)));
}

TEST_F(TitleListTest, DeleteAsksRemovesTheFileAndPostsTheNewCount) {
    AddTitles({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}});
    QFile file(QStringLiteral("words/b.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    SelectRow(1);
    Player.Answers = {mbNo};
    Press("ToolButton2");
    ASSERT_EQ(Player.Messages.size(), 1u);
    EXPECT_EQ(Player.Messages[0].Text, DeleteQuestion);
    EXPECT_EQ(Player.Messages[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Player.Messages[0].Buttons, mbYes | mbNo);
    EXPECT_EQ(Words.Count(), 3);
    EXPECT_TRUE(QFile::exists(QStringLiteral("words/b.txt")));

    // The row is not selected again: answering No has to leave the selection as it was.
    Player.Answers = {mbYes};
    Press("ToolButton2");
    EXPECT_EQ(Column(), QStringList({"a", "c"}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("words/b.txt")));
    // The number posted is the count left, 2, which is one past the last valid index 1, so it
    // names no title. It being the sole entry also shows that the No posted nothing.
    EXPECT_EQ(Started(), std::vector<qintptr>{2});
}

TEST_F(TitleListTest, SameTitleTextActsOnTheFirst) {
    AddTitles({{"Same", "first", ""}, {"Same", "second", ""}});
    // The genre and the file name tell the two items apart, since their titles are equal.
    Words.GetItem(1)->SetFileName(QStringLiteral("Same2.txt"));

    SelectRow(1);
    Press("ToolButton5");
    EXPECT_EQ(Started(), std::vector<qintptr>{0});

    // The editor opens on the first title.
    QString shownGenre;
    // The timer fires inside the editor's own event loop, which runs while Press() below is still
    // waiting. It reads the genre and closes the editor, without which Press() would not return.
    QTimer::singleShot(0, [&] {
        if (QWidget* editor = QApplication::activeModalWidget()) {
            shownGenre = editor->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText();
            editor->close();
        }
    });
    SelectRow(1);
    Press("ToolButton4");
    EXPECT_EQ(shownGenre, QStringLiteral("first"));

    SelectRow(1);
    Player.Answers = {mbYes};
    Press("ToolButton2");
    ASSERT_EQ(Words.Count(), 1);
    // Row 1 was selected but the first item went, so the survivor is the one with the genre
    // "second".
    EXPECT_EQ(Words.GetItem(0)->Genre1(), QStringLiteral("second"));
}

TEST_F(TitleListTest, EditShowsTheChangedTitleAfterwards) {
    AddTitles({{"old", "", ""}});
    SelectRow(0);
    QTimer::singleShot(0, [] {
        QWidget* editor = QApplication::activeModalWidget();
        // A failed assertion here leaves only the lambda; it keeps the lines below from using a
        // null editor.
        ASSERT_NE(editor, nullptr);
        editor->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("new"));
        // Looked up inside the editor, so this is the editor's action and not the list's one of
        // the same name. It stores the new title, and the close that follows therefore asks
        // nothing.
        editor->findChild<QAction*>(QStringLiteral("ToolButton4"))->trigger();
        editor->close();
    });
    Press("ToolButton4");
    EXPECT_EQ(Column(), QStringList({"new"}));
    // Changing the title leaves the file name alone, so the two no longer match.
    EXPECT_EQ(Words.GetItem(0)->FileName(), QStringLiteral("old.txt"));
    EXPECT_TRUE(Player.Messages.empty());
}

TEST_F(TitleListTest, PlaceAndSizeComeFromAndGoToTheSettings) {
    Config.SetTitleFormX(30);
    Config.SetTitleFormY(40);
    Config.SetTitleFormWidth(500);
    Config.SetTitleFormHeight(300);
    // A window of its own, outside the fixture's Form(): the settings must be in place before it
    // is built, and the test has to destroy it itself.
    auto form = std::make_unique<TLyrikeyTitleForm>(nullptr, &Sink, &Config, &Words, &Scores);
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(form->size(), QSize(500, 300));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("一覧"));

    // The close box hides the window; it lives on.
    form->show();
    // Becomes null if closing deletes the window, which the raw pointer could not show.
    QPointer<TLyrikeyTitleForm> alive(form.get());
    form->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(alive);
    EXPECT_FALSE(form->isVisible());

    form->show();
    form->move(70, 80);
    form->resize(420, 333);
    // The place and size are read back from the settings only after the window is destroyed.
    form.reset();
    EXPECT_EQ(Config.TitleFormX(), 70);
    EXPECT_EQ(Config.TitleFormY(), 80);
    EXPECT_EQ(Config.TitleFormWidth(), 420);
    EXPECT_EQ(Config.TitleFormHeight(), 333);
}

TEST_F(TitleListTest, FreedWhileItsDialogsRunWithoutHarm) {
    AddTitles({{"a", "", ""}, {"b", "", ""}});

    // During the delete question: nothing is deleted, nothing is posted.
    SelectRow(0);
    Player.Answers = {mbYes};
    // Runs while the question is open, so the window is gone by the time the answer Yes reaches
    // its handler. The handler may then touch neither the window nor the title.
    Player.WhileAsking = [this](const TMessageRequest&) { FreeForm(); };
    Press("ToolButton2");
    EXPECT_EQ(Words.Count(), 2);
    EXPECT_TRUE(Started().empty());

    // While the editor runs, and while the editor asks to save.
    for (const bool asking : {false, true}) {
        // The round before freed the window, so this builds a new one with both titles still in
        // it.
        SelectRow(0);
        Player.WhileAsking = [this](const TMessageRequest&) { FreeForm(); };
        QTimer::singleShot(0, [this, asking] {
            QWidget* editor = QApplication::activeModalWidget();
            ASSERT_NE(editor, nullptr);
            if (asking) {
                // An unsaved change makes the editor ask when it closes. The question frees the
                // list through WhileAsking, and although the answer is Yes the title stays "a".
                editor->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText("changed");
                Player.Answers = {mbYes};
                editor->close();
            } else {
                FreeForm();
            }
        });
        Press("ToolButton4");
        EXPECT_EQ(Words.GetItem(0)->Title(), QStringLiteral("a")) << asking;
    }
}

// The figures after the three columns: the characters to type, the best speed of
// the history and the level a timed title needs, sorted by their values.
TEST_F(TitleListTest, FigureColumnsShowWhatATitleAsksAndSortByValue) {
    AddTitles({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}});
    // The kanji in さし漢す is not typed and does not count, so "a" has 10 + 3 = 13 characters; "b"
    // has 9 and "c" has 2.
    const struct {
        QStringList Base;
        QStringList Input;
    } lines[] = {{{"一", "二"}, {"あいうえおかきくけこ", "さし漢す"}},
                 {{"三"}, {"あいうえおかきくけ"}},
                 {{"四"}, {"かか"}}};
    for (int i = 0; i < 3; ++i) {
        Words.GetItem(i)->Base() = lines[i].Base;
        Words.GetItem(i)->Input() = lines[i].Input;
    }
    // Ten characters in five seconds, then three in one: the busier line counts.
    QDir().mkdir(QStringLiteral("timing"));
    QFile timing(QStringLiteral("timing/a.lrc"));
    ASSERT_TRUE(timing.open(QIODevice::WriteOnly));
    // The first line gives 10 / 5 = 2.0 characters a second and the second 3 / 1 = 3.0, so the
    // level shown is 3.0. The last, empty line only ends the second one.
    timing.write("[00:00.00]一\r\n[00:05.00]二\r\n[00:06.00]\r\n");
    timing.close();
    THistory history;
    // "b" reaches 9 / 3.0 = 3.00 and 9 / 4.5 = 2.00 a second, of which the better is shown; "c"
    // reaches 2 / 0.5 = 4.00, and "a" was never played.
    for (const auto& [name, success, ms] :
         {std::tuple{"b.txt", 9, 3000u}, {"b.txt", 9, 4500u}, {"c.txt", 2, 500u}}) {
        THistoryPlay play;
        play.FileName = QString::fromLatin1(name);
        play.Success = success;
        play.TotalTime = ms;
        ASSERT_TRUE(history.Append(play));
    }
    Form().SetHistory(&history);
    Form().UpdateList();

    EXPECT_EQ(Column(TLyrikeyTitleForm::CharsColumn), QStringList({"13", "9", "2"}));
    EXPECT_EQ(Column(TLyrikeyTitleForm::BestColumn), QStringList({"", "3.00", "4.00"}));
    EXPECT_EQ(Column(TLyrikeyTitleForm::LevelColumn),
              QStringList({QStringLiteral("Lv.3（3.0）"), "", ""}));

    // As text "13" would come before "2" and "9". Each step sorts what the one before left, so in
    // the last one "c" and "b", both without a level, keep their order ahead of "a".
    const struct {
        int Column;
        QStringList Titles;
    } steps[] = {
        {TLyrikeyTitleForm::CharsColumn, {"c", "b", "a"}}, // by number, not by text
        {TLyrikeyTitleForm::CharsColumn, {"a", "b", "c"}},
        {TLyrikeyTitleForm::BestColumn, {"a", "b", "c"}}, // none first
        {TLyrikeyTitleForm::BestColumn, {"c", "b", "a"}},
        {TLyrikeyTitleForm::LevelColumn, {"c", "b", "a"}},
    };
    for (const auto& step : steps) {
        ClickHeader(step.Column);
        EXPECT_EQ(Column(), step.Titles) << "column " << step.Column;
    }
    // The rank icons stay in the first column.
    EXPECT_FALSE(List()->topLevelItem(0)->icon(0).isNull());
}

// The count of characters to type is counted when it is first shown: a title
// whose lines are replaced is counted anew, and a row whose title went before
// the list was refilled counts nothing instead of reading a freed title.
TEST_F(TitleListTest, CharacterCountsFollowTheirTitles) {
    AddTitles({{"a", "", ""}, {"b", "", ""}});
    Words.GetItem(0)->Input() = QStringList{"かか"};
    Words.GetItem(1)->Input() = QStringList{"あいう"};
    Form().UpdateList();
    EXPECT_EQ(Column(TLyrikeyTitleForm::CharsColumn), QStringList({"2", "3"}));
    // No refill follows: the row has to notice by itself that its lines were replaced, and shows 4
    // instead of the 2 counted earlier.
    Words.GetItem(0)->SetWords({"一"}, {"かかかか"});
    EXPECT_EQ(Column(TLyrikeyTitleForm::CharsColumn), QStringList({"4", "3"}));
    // The row for "b" is still in the list although its item is gone; its count turns empty and
    // the other row keeps its own.
    Words.Delete(1);
    EXPECT_EQ(Column(TLyrikeyTitleForm::CharsColumn), QStringList({"4", ""}));
}
