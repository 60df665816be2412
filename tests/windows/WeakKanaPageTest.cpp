// The score window's weak kana page, from a folder of key logs.
#include "data/KeyLogStoreUnit.h"
#include "windows/ScoreFormUnit.h"
#include "windows/WeakKanaPageUnit.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Three plays of "かき": か missed in two of them by X, き never; the pair
// takes 300, 500 and 400 ms.
void WriteLogs(const QString& AFolder) {
    TKeyLogStore store(AFolder);
    const quint32 pair[] = {300, 500, 400};
    // Plays start at 10:00, 10:01 and 10:02, so the last one written is the newest. End is called
    // once, after the loop, yet the page must count three plays.
    for (int play = 0; play < 3; ++play) {
        store.Begin({QStringLiteral("a.txt"), QStringLiteral("歌"), 0},
                    QDateTime(QDate(2027, 1, 3), QTime(10, play, 0)));
        // Plays 0 and 1 get the wrong X and play 2 does not. That makes 2 misses in 3 for か, and
        // leaves the newest play without a miss for the one-play check.
        if (play < 2)
            store.Add({50, 'X', TKeyAction::Wrong, QStringLiteral("か")});
        store.Add({100, 'A', TKeyAction::Completed, QStringLiteral("か")});
        // か is completed at 100 ms, so adding the gap to 100 makes the pair take exactly
        // pair[play]. The average is (300 + 500 + 400) / 3 = 400 ms, listed as 0.40 秒.
        store.Add({100 + pair[play], 'I', TKeyAction::LineDone, QStringLiteral("き")});
    }
    store.End();
}

QStringList Row(const QTreeWidget* AList, int ARow) {
    QStringList texts;
    const QTreeWidgetItem* item = AList->topLevelItem(ARow);
    // topLevelItem gives null for a row that does not exist. The loop then ends at once, and the
    // empty list fails the comparison instead of crashing the test.
    for (int column = 0; item && column < AList->columnCount(); ++column)
        texts << item->text(column);
    return texts;
}

TEST(WeakKanaPage, ShowsTheRatesTheKeysInsteadAndTheSlowPairs) {
    QTemporaryDir dir;
    WriteLogs(dir.filePath(QStringLiteral("keylogs")));
    TWeakKanaPage page(nullptr, dir.filePath(QStringLiteral("keylogs")));
    page.resize(300, 420);
    page.UpdatePage(50);
    page.show();

    EXPECT_EQ(page.Summary()->text(), QStringLiteral("ミスの多いかな（最近 3 回のプレイ）"));
    EXPECT_EQ(page.KanaList()->topLevelItemCount(), 1);
    EXPECT_EQ(Row(page.KanaList(), 0),
              (QStringList{QStringLiteral("か"), QStringLiteral("66.7 %"), QStringLiteral("2/3"),
                           QStringLiteral("X（2 回）")}));
    EXPECT_EQ(
        Row(page.PairList(), 0),
        (QStringList{QStringLiteral("か→き"), QStringLiteral("0.40 秒"), QStringLiteral("3")}));
    const auto* series = qobject_cast<QBarSeries*>(page.Chart()->series().value(0));
    ASSERT_TRUE(series);
    ASSERT_EQ(series->barSets().size(), 1);
    // The bar holds the unrounded 200 / 3, about 66.667, while the list shows 66.7 %, so the two
    // are checked differently.
    EXPECT_NEAR(series->barSets()[0]->at(0), 200.0 / 3, 1e-9);
    page.grab().save(dir.filePath(QStringLiteral("page.png")));
    if (qEnvironmentVariableIsSet("LYRIKEY_SHOT"))
        page.grab().save(qEnvironmentVariable("LYRIKEY_SHOT"));

    // Only the newest play: nothing came often enough.
    page.UpdatePage(1);
    EXPECT_EQ(page.KanaList()->topLevelItemCount(), 0);
    EXPECT_EQ(page.Summary()->text(),
              QStringLiteral("最近 1 回のプレイでは、ミスの多いかなはありません"));
}

TEST(WeakKanaPage, AnEmptyFolderSaysSoAndTheButtonAsksForADrill) {
    QTemporaryDir dir;
    TWeakKanaPage page(nullptr, dir.filePath(QStringLiteral("keylogs")));
    page.show();
    EXPECT_EQ(page.Summary()->text(),
              QStringLiteral("キーの記録はまだありません。プレイすると記録されます。"));
    // The spy records only signals sent after it is connected, so it must exist before the first
    // click. That click uses the source the page starts with.
    QSignalSpy asked(&page, &TWeakKanaPage::DrillRequested);
    page.DrillButton()->click();
    page.DrillSource()->setCurrentIndex(1);
    page.DrillButton()->click();
    ASSERT_EQ(asked.count(), 2);
    EXPECT_FALSE(asked[0][0].toBool()); // all titles
    EXPECT_TRUE(asked[1][0].toBool());  // the current one
}

} // namespace
