/*
 * Checks the score window by loading records as text lines, showing a title by its index and
 * reading back the cells of its list. Rows 1 to 6 hold the totals over the untimed store and rows
 * 8 to 16 the shown title, below the headings in rows 0 and 7. Message boxes are answered by a
 * scripted player, and messages to the main window end up in a sink. The stores, settings and
 * answers have to be prepared before the step that uses them, since the window is built on first
 * use and deletion asks its question at once.
 */
#include "WindowsTestSupport.h"

#include "data/ConfigUnit.h"
#include "data/ScoresUnit.h"
#include "windows/ScoreFormUnit.h"

#include <QAction>
#include <QLocale>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString SelectTitle = QStringLiteral("タイトルを選択してください。");
const QString ClearQuestion = QStringLiteral("選択中のスコアをクリアします。よろしいですか？");

// The nine lines of a stored record; misses per slot given as (slot, count).
QStringList Record(const QString& AName, int ARank, int AChars, int ASuccess, int AMiss,
                   quint32 ATime, std::initializer_list<std::pair<int, int>> ASlotMisses = {}) {
    // The list is filled with 123 zeros first, so a slot number can serve directly as an index; a
    // slot outside 0 to 122 would be out of range.
    QStringList misses;
    for (int i = 0; i < 123; ++i)
        misses << QStringLiteral("0");
    for (const auto& [slot, count] : ASlotMisses)
        misses[slot] = QString::number(count);
    // Score and combo are derived from the successes: 20 give SCORE=500 and COMBO=10, while 3 give
    // 75 and, by integer division, 1.
    return {QStringLiteral("NAME=") + AName,
            QStringLiteral("RANK=%1").arg(ARank),
            QStringLiteral("CHAR_COUNT=%1").arg(AChars),
            QStringLiteral("SCORE=%1").arg(ASuccess * 25),
            QStringLiteral("SUCCESS=%1").arg(ASuccess),
            QStringLiteral("MISS=%1").arg(AMiss),
            QStringLiteral("COMBO=%1").arg(ASuccess / 2),
            QStringLiteral("TOTAL_TIME=%1").arg(ATime),
            QStringLiteral("CHAR_MISS=") + misses.join(QLatin1Char(','))};
}

class ScoreFormTest : public ::testing::Test {
protected:
    // The rates are formatted with the default locale, so it is pinned to C; otherwise the
    // expected decimal points would depend on the machine.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override {
        // The window goes first, while the stores and settings it points to still exist. The
        // default locale is global to the process, so a test that switched to German must not pass
        // it on to the next.
        FForm.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Building the window late lets a test fill the settings and stores beforehand. After FreeForm
    // the next call silently builds a new window, so code that checks what a closed window left
    // behind must not come through here.
    TScoreForm& Form() {
        if (!FForm)
            FForm = std::make_unique<TScoreForm>(nullptr, &Sink, &Scores, &Config);
        return *FForm;
    }
    void FreeForm() { FForm.reset(); }

    // Gives null for a row outside the list, which Value would then dereference.
    QTreeWidgetItem* Row(int ARow) {
        return Form().findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItem(ARow);
    }
    QString Value(int ARow) { return Row(ARow)->text(1); }
    // Both ends are included: Values(8, 16) returns nine cells.
    QStringList Values(int AFirst, int ALast) {
        QStringList values;
        for (int row = AFirst; row <= ALast; ++row)
            values << Value(row);
        return values;
    }

    void PressDelete() { Form().findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger(); }

    // Delivers what is still waiting before counting. The count covers everything in Received, so
    // it adds up over repeated calls until a test clears that list.
    int TitleUpdates() {
        Sink.Deliver();
        int count = 0;
        for (const auto& [type, wparam] : Sink.Received)
            if (type == WM_TITLEUPDATE && wparam == 0)
                ++count;
        return count;
    }

    TTempCurrentDir Dir;
    TScriptedPlayer Player;
    TMessageSink Sink;
    TConfig Config;
    TScores Scores;

private:
    // Declared after the members whose addresses the window receives, so it would be destroyed
    // before them even without TearDown.
    std::unique_ptr<TScoreForm> FForm;
};

TEST_F(ScoreFormTest, AnEmptyStoreShowsZeroRatesAndTheFirstSlots) {
    Form().show();
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("スコア"));
    ASSERT_EQ(Form().findChild<QTreeWidget*>()->topLevelItemCount(), 17);
    EXPECT_EQ(Row(0)->text(0), QStringLiteral("★全体"));
    EXPECT_EQ(Value(0), QStringLiteral("----"));
    // With no misses anywhere the three most missed characters are a tie, which is resolved by
    // slot order: slots 0, 1 and 2.
    EXPECT_EQ(Values(1, 6), (QStringList{"0.00 %", "0.00 %", "0.00 文字/sec", "あ", "い", "う"}));
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★個別"));
    EXPECT_EQ(Value(7), QStringLiteral("----"));
    EXPECT_EQ(Values(8, 16), QStringList(9, QString()));
}

TEST_F(ScoreFormTest, TitleRowsFromTheStoredRecord) {
    // 30 misses on 20 completed characters of 25, in 8 seconds; か (slot 10) missed
    // most, then し (23), then ん (82).
    Scores.LoadLines(Record("a.txt", 5, 25, 20, 30, 8000, {{10, 14}, {23, 9}, {82, 7}}) +
                     Record("b.txt", 1, 15, 10, 2, 2000, {{82, 3}}));
    Form().show();
    Form().UpdateList(0, QStringLiteral("シャボン玉"));
    EXPECT_EQ(Form().Index(), 0);
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★シャボン玉"));
    // Rank 5 reads NONE, 20 successes give 20 * 25 = 500 points, 20 of 25 is 80 %, 30 misses on 20
    // is 150 %, 20 characters in 8000 ms is 2.50 a second, and the combo is 20 / 2 = 10.
    EXPECT_EQ(Values(8, 16),
              (QStringList{"NONE", "500", "80.00 % (20/25)", "150.00 % (30/20)", "2.50 文字/sec",
                           "10", "か (14/30)", "し (9/30)", "ん (7/30)"}));
    // The totals sum both records: 30 of 40, 32 misses, 30 in 10 seconds; ん has 10.
    EXPECT_EQ(Values(1, 6),
              (QStringList{"75.00 %", "106.67 %", "3.00 文字/sec", "か", "ん", "し"}));
}

TEST_F(ScoreFormTest, RatesUseThePlayersDecimalSeparatorAndNoGrouping) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 1,234 successes against 1 character: a rate above a thousand.
    Scores.LoadLines(Record("a.txt", 0, 1, 1234, 30, 0));
    Form().UpdateList(0, QStringLiteral("t"));
    // 1234 / 1 * 100 is 123400; with German grouping it would read 123.400,00.
    EXPECT_EQ(Value(10), QStringLiteral("123400,00 % (1234/1)"));
    EXPECT_EQ(Value(11), QStringLiteral("2,43 % (30/1234)"));
    // No time: the divisor is 0, nothing is divided.
    EXPECT_EQ(Value(12), QStringLiteral("0,00 文字/sec"));
}

// A hand-edited record with a negative count: a rate that rounds to zero reads
// "0.00" like an exact zero of either sign, while a rate that does not keeps its sign.
TEST_F(ScoreFormTest, ARateThatRoundsToZeroHasNoSign) {
    // -1 of 100000 is -0.001 %, which rounds to zero and loses its sign; 0 / -5 is a negative zero
    // in floating point; -1 of 1000 is -0.10 % and keeps the sign.
    const struct {
        int Success, Miss;
        const char* Shown;
        bool German;
    } cases[] = {{100000, -1, "0.00 % (-1/100000)", false},
                 {100000, -1, "0,00 % (-1/100000)", true},
                 {-5, 0, "0.00 % (0/-5)", false},
                 {1000, -1, "-0.10 % (-1/1000)", false},
                 {100000, 1, "0.00 % (1/100000)", false}};
    for (const auto& c : cases) {
        // The window lives on through the cases, so the locale has to be looked up at each update
        // and not once at construction.
        QLocale::setDefault(c.German ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
        // Loading replaces the previous records, so index 0 is this case's record.
        Scores.LoadLines(Record("a.txt", 0, 1, c.Success, c.Miss, 0));
        Form().UpdateList(0, QStringLiteral("t"));
        EXPECT_EQ(Value(11), QString::fromUtf8(c.Shown)) << c.Success << " " << c.Miss;
    }
}

TEST_F(ScoreFormTest, EachRankHasItsLetterAndOthersLeaveTheRow) {
    const struct {
        int Rank;
        const char* Shown;
    } cases[] = {{0, "S"}, {1, "A"},    {2, "B"}, {3, "C"},
                 {4, "D"}, {5, "NONE"}, {7, "D"}, {-1, "D"}};
    for (const auto& c : cases) {
        // A title with rank D is shown first; an unknown rank keeps its letter.
        Scores.LoadLines(Record("d.txt", 4, 1, 1, 0, 1) + Record("x.txt", c.Rank, 1, 1, 0, 1));
        // Puts D into the rank row. Without this step, ranks 7 and -1 would find the NONE left by
        // the case of rank 5.
        Form().UpdateList(0, QStringLiteral("d"));
        Form().UpdateList(1, QStringLiteral("x"));
        EXPECT_EQ(Value(8), QString::fromLatin1(c.Shown)) << c.Rank;
    }
}

TEST_F(ScoreFormTest, DeletingAsksFirstThenClearsTheRecordAndTellsTheMainWindow) {
    Scores.LoadLines(Record("a.txt", 0, 4, 4, 1, 1000, {{0, 1}}) +
                     Record("b.txt", 1, 2, 2, 0, 1000));
    Form().show();
    Form().UpdateList(0, QStringLiteral("t"));

    Player.Answers = {mbCancel};
    PressDelete();
    ASSERT_EQ(Player.Messages.size(), 1u);
    EXPECT_EQ(Player.Messages[0].Text, ClearQuestion);
    EXPECT_EQ(Player.Messages[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Player.Messages[0].Buttons, mbOK | mbCancel);
    EXPECT_EQ(Scores.Count(), 2);
    EXPECT_EQ(Value(8), QStringLiteral("S"));
    EXPECT_EQ(TitleUpdates(), 0);

    Player.Answers = {mbOK};
    PressDelete();
    ASSERT_EQ(Scores.Count(), 1);
    EXPECT_EQ(Scores.GetItem(0)->Name(), QStringLiteral("b.txt"));
    // The selection must be dropped, because index 0 now belongs to b.txt and a second press would
    // otherwise delete that record.
    EXPECT_EQ(Form().Index(), -1);
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★個別"));
    EXPECT_EQ(Values(8, 16), QStringList(9, QString()));
    // The totals no longer count the deleted record.
    EXPECT_EQ(Value(1), QStringLiteral("100.00 %"));
    EXPECT_EQ(Value(2), QStringLiteral("0.00 %"));
    EXPECT_EQ(TitleUpdates(), 1);

    // Nothing shown now: the player is asked to pick a title, nothing else happens.
    PressDelete();
    ASSERT_EQ(Player.Messages.size(), 3u);
    EXPECT_EQ(Player.Messages[2].Text, SelectTitle);
    EXPECT_EQ(Player.Messages[2].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(Player.Messages[2].Buttons, mbOK);
    EXPECT_EQ(Scores.Count(), 1);
    // Still the one message from the deletion above, as the count is cumulative.
    EXPECT_EQ(TitleUpdates(), 1);
}

// The title's best play in time with the song, kept apart, behind the switch.
class TimedRecordTest : public ScoreFormTest {
protected:
    void SetUp() override {
        ScoreFormTest::SetUp();
        Form().SetTimedScores(&Timed);
        Load();
    }
    // Also called between deletions to restore both stores. The same title a.txt sits at index 0
    // in one store and at 1 in the other, so mixing up the two indexes shows or deletes a
    // different record.
    void Load() {
        // The untimed best: rank S, 4 of 4. The timed best: rank C, 3 of 5.
        Scores.LoadLines(Record("a.txt", 0, 4, 4, 1, 1000, {{0, 1}}) +
                         Record("b.txt", 1, 2, 2, 0, 1000));
        Timed.LoadLines(Record("z.txt", 2, 9, 9, 0, 1000) +
                        Record("a.txt", 3, 5, 3, 6, 2000, {{43, 4}}));
        Form().show();
    }
    QAction* Switch() { return Form().findChild<QAction*>(QStringLiteral("ToolButton2")); }

    // Members of a derived class are destroyed before those of its base, so this store would go
    // before the window that points to it if TearDown had not already freed the window.
    TScores Timed;
};

TEST_F(TimedRecordTest, TheSwitchShowsTheTimedBestAndTheTotalsStayUntimed) {
    ASSERT_TRUE(Switch());
    EXPECT_EQ(Switch()->text(), QStringLiteral("曲に合わせて"));
    EXPECT_FALSE(Switch()->isEnabled());
    // The last argument is the title's index in the timed store, and -1 stands for no timed best.
    Form().UpdateList(0, QStringLiteral("t"), 1);
    const QStringList untimed = Values(8, 16);
    const QStringList totals = Values(1, 6);
    EXPECT_EQ(untimed[0], QStringLiteral("S"));
    ASSERT_TRUE(Switch()->isEnabled());
    EXPECT_FALSE(Switch()->isChecked());

    Switch()->trigger();
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★t（曲に合わせて）"));
    // From the timed a.txt: 3 * 25 = 75 points, 3 of 5, 6 misses on 3, 3 characters in 2 seconds,
    // and a combo of 3 / 2 = 1. Slot 43 has 4 of the 6 misses; the slots without misses follow in
    // slot order.
    EXPECT_EQ(Values(8, 16),
              (QStringList{"C", "75", "60.00 % (3/5)", "200.00 % (6/3)", "1.50 文字/sec", "1",
                           "な (4/6)", "あ (0/6)", "い (0/6)"}));
    EXPECT_EQ(Values(1, 6), totals);
    // The player's choice holds for the next title with a timed best...
    Form().UpdateList(1, QStringLiteral("u"), 0);
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★u（曲に合わせて）"));
    // Timed index 0 is z.txt, with 9 * 25 = 225 points.
    EXPECT_EQ(Value(9), QStringLiteral("225"));
    // ...and goes with one that has none, which shows its untimed best.
    Form().UpdateList(0, QStringLiteral("t"), -1);
    EXPECT_FALSE(Switch()->isChecked());
    EXPECT_FALSE(Switch()->isEnabled());
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★t"));
    EXPECT_EQ(Values(8, 16), untimed);
    // Turned off, the untimed best is back as it was.
    Form().UpdateList(0, QStringLiteral("t"), 1);
    Switch()->trigger();
    Switch()->trigger();
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★t"));
    EXPECT_EQ(Values(8, 16), untimed);
}

TEST_F(TimedRecordTest, DeletingRemovesTheRecordShownAfterTheSameQuestion) {
    const struct {
        int Index, TimedIndex;
        bool Timed;
        int ScoresLeft, TimedLeft;
        const char* NameLeft;
    } cases[] = {{0, 1, true, 2, 1, "z.txt"},
                 // A title with a timed best only.
                 {-1, 1, true, 2, 1, "z.txt"},
                 {0, 1, false, 1, 2, "b.txt"}};
    for (const auto& c : cases) {
        Load();
        Form().UpdateList(c.Index, QStringLiteral("t"), c.TimedIndex);
        // A trigger toggles, so this counts on the switch being off here, also after the previous
        // case deleted a timed record.
        if (c.Timed)
            Switch()->trigger();
        // Messages pile up over the cases, and the check below expects exactly one.
        Player.Messages.clear();
        Player.Answers = {mbCancel};
        PressDelete();
        EXPECT_EQ(Player.MessageTexts(), QStringList{ClearQuestion});
        EXPECT_EQ(Scores.Count() + Timed.Count(), 4);
        EXPECT_EQ(TitleUpdates(), 0);

        Player.Answers = {mbOK};
        PressDelete();
        EXPECT_EQ(Scores.Count(), c.ScoresLeft) << c.Index << c.Timed;
        ASSERT_EQ(Timed.Count(), c.TimedLeft) << c.Index << c.Timed;
        EXPECT_EQ((c.Timed ? Timed : Scores).GetItem(0)->Name(), QString::fromLatin1(c.NameLeft));
        EXPECT_EQ(Row(7)->text(0), QStringLiteral("★個別"));
        EXPECT_EQ(Values(8, 16), QStringList(9, QString()));
        EXPECT_FALSE(Switch()->isEnabled());
        EXPECT_EQ(TitleUpdates(), 1);
        // The next case expects no title update before its own deletion.
        Sink.Received.clear();
    }
}

TEST_F(ScoreFormTest, ATitleWithoutARecordIsShownLikeNoTitle) {
    Scores.LoadLines(Record("a.txt", 0, 4, 4, 0, 1000));
    Form().UpdateList(0, QStringLiteral("t"));
    Form().UpdateList(-1, QStringLiteral("no record"));
    EXPECT_EQ(Row(7)->text(0), QStringLiteral("★個別"));
    EXPECT_EQ(Values(8, 16), QStringList(9, QString()));
    PressDelete();
    EXPECT_EQ(Player.MessageTexts(), QStringList{SelectTitle});
}

TEST_F(ScoreFormTest, ShowingTheWindowShowsTheTotalsOnly) {
    Scores.LoadLines(Record("a.txt", 0, 4, 4, 0, 1000));
    Form().show();
    Form().UpdateList(0, QStringLiteral("t"));
    Form().hide();
    Form().show();
    // Showing the window again drops the title, while the totals are filled in as before.
    EXPECT_EQ(Form().Index(), -1);
    EXPECT_EQ(Value(8), QString());
    EXPECT_EQ(Value(1), QStringLiteral("100.00 %"));
}

TEST_F(ScoreFormTest, PlaceAndSizeComeFromAndGoToTheSettings) {
    Config.SetScoreFormX(120);
    Config.SetScoreFormY(140);
    Config.SetScoreFormWidth(300);
    Config.SetScoreFormHeight(350);
    // The window is built here, so the settings above must already be in place.
    EXPECT_EQ(Form().size(), QSize(300, 350));
    EXPECT_EQ(Form().pos(), QPoint(120, 140));
    Form().setGeometry(Form().x(), Form().y(), 310, 360);
    Form().move(60, 70);
    // Place and size are written back when the window is destroyed, so the settings can be checked
    // only after this.
    FreeForm();
    EXPECT_EQ(Config.ScoreFormX(), 60);
    EXPECT_EQ(Config.ScoreFormY(), 70);
    EXPECT_EQ(Config.ScoreFormWidth(), 310);
    EXPECT_EQ(Config.ScoreFormHeight(), 360);
}

TEST_F(ScoreFormTest, TheProgramClosingDuringTheQuestionTouchesNothing) {
    Scores.LoadLines(Record("a.txt", 0, 4, 4, 0, 1000));
    Form().UpdateList(0, QStringLiteral("t"));
    // Destroys the window while its own delete handler is still waiting for the answer. The
    // handler then gets OK, but must not touch the window's members or delete the record.
    Player.WhileAsking = [this](const TMessageRequest&) { FreeForm(); };
    Player.Answers = {mbOK};
    PressDelete();
    EXPECT_EQ(Scores.Count(), 1);
    EXPECT_EQ(TitleUpdates(), 0);
}

} // namespace
