/*
 * Stores plays from a temporary current directory, lets the chart show them, and checks titles,
 * axes and points through the QChart it exposes. The chart is handed no THistory object, so the
 * two meet at the file history.csv, and the temporary directory must exist before either. Drawing
 * is checked by grabbing an image and by a warning catcher, which has to be alive before the chart
 * to hear what its creation reports.
 */
#include "typing/ScoreUnit.h"
#include "windows/HistoryChartUnit.h"

#include "WindowsTestSupport.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Collects the warnings Qt reports while it lives.
class TWarningCatcher {
public:
    // The list is shared by all catchers, so it is emptied here; two alive at once would mix their
    // warnings.
    TWarningCatcher() {
        Caught().clear();
        // Qt takes a plain function pointer, so the lambda captures nothing and reaches the list
        // through the static Caught. The previous handler is kept for the destructor to put back;
        // until then messages are collected or dropped, not passed on to it.
        FOld = qInstallMessageHandler(
            [](QtMsgType AType, const QMessageLogContext&, const QString& AText) {
                // The offscreen platform says this of every window it shows.
                if (AType != QtDebugMsg && AType != QtInfoMsg &&
                    !AText.contains(QLatin1String("propagateSizeHints")))
                    Caught() << AText;
            });
    }
    ~TWarningCatcher() { qInstallMessageHandler(FOld); }
    static QStringList& Caught() {
        static QStringList caught;
        return caught;
    }

private:
    QtMessageHandler FOld;
};

// ATime is in milliseconds: 60 characters in 30000 are later expected as 2 per second. The return
// type must stay void for ASSERT_TRUE to compile, and a failed append leaves this helper, not the
// calling test.
void AddPlay(THistory& AHistory, const QDateTime& AWhen, const QString& AFileName, int ASuccess,
             int AMiss, quint32 ATime, int AScore) {
    TScoreItem score;
    score.Clear();
    score.SetSuccess(ASuccess);
    score.SetMiss(AMiss);
    score.SetTotalTime(ATime);
    score.SetScore(AScore);
    ASSERT_TRUE(AHistory.Append(THistory::PlayOf(AWhen, AFileName, "t", score)));
}

QStringList AxisTitles(const QChart* AChart) {
    QStringList titles;
    for (const QAbstractAxis* axis : AChart->axes())
        titles << axis->titleText();
    return titles;
}

// True when the image holds more than one colour: something was drawn.
bool Drawn(const QImage& AImage) {
    // Every third pixel in each direction is compared with the top left one, about a ninth of the
    // image. An empty image gives false.
    for (int y = 0; y < AImage.height(); y += 3)
        for (int x = 0; x < AImage.width(); x += 3)
            if (AImage.pixel(x, y) != AImage.pixel(0, 0))
                return true;
    return false;
}

TEST(HistoryChart, ShowsOneTitlesPlaysWithTheBestMarked) {
    TTempCurrentDir dir;
    // German groups thousands with a dot, which turns 12345 into the 12.345 expected below. The
    // default goes back to C once the image is taken, and the chart must still hold the German
    // locale.
    QLocale::setDefault(QLocale(QLocale::German));
    THistory history;
    const QDateTime start(QDate(2026, 12, 1), QTime(20, 0), QTimeZone(9 * 3600));
    // The first play has 60 / 30 s = 2 characters per second and 60 / (60 + 15) = 80 % accuracy;
    // the third has 90 / 30 s = 3 and 90 / 100 = 90 %. The play of b.txt has the highest score, so
    // it would take the best mark if plays were not chosen by file name.
    AddPlay(history, start, "a.txt", 60, 15, 30000, 12345);
    AddPlay(history, start.addSecs(60), "b.txt", 10, 0, 1000, 99999);
    AddPlay(history, start.addSecs(120), "a.txt", 90, 10, 30000, 9000);

    TWarningCatcher warnings;
    THistoryChart chart;
    chart.resize(640, 400);
    chart.UpdateChart("a.txt", "シャボン玉");
    chart.show();
    const QImage image = chart.grab().toImage();
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(Drawn(image));
    EXPECT_TRUE(TWarningCatcher::Caught().isEmpty())
        << TWarningCatcher::Caught().join('|').toStdString();

    const QChart* c = chart.Chart();
    EXPECT_EQ(c->title(), "「シャボン玉」のプレイ記録（2 回）");
    EXPECT_EQ(AxisTitles(c),
              (QStringList{"プレイ（回目）", "タイプ速度（文字/秒）", "正確さ（%）"}));
    EXPECT_TRUE(c->localizeNumbers());
    EXPECT_EQ(c->locale(), QLocale(QLocale::German));
    const QList<QAbstractSeries*> series = c->series();
    // Two lines and two scatter series: the best play is marked once on the speed line and once on
    // the accuracy line.
    ASSERT_EQ(series.size(), 4);
    const auto* speed = qobject_cast<QLineSeries*>(series[0]);
    const auto* accuracy = qobject_cast<QLineSeries*>(series[1]);
    const auto* best = qobject_cast<QScatterSeries*>(series[2]);
    ASSERT_TRUE(speed && accuracy && best);
    EXPECT_EQ(speed->name(), "タイプ速度");
    EXPECT_EQ(speed->points(), (QList<QPointF>{{1, 2}, {2, 3}}));
    EXPECT_EQ(accuracy->name(), "正確さ");
    EXPECT_EQ(accuracy->points(), (QList<QPointF>{{1, 80}, {2, 90}}));
    // The first play scored higher, though the second was faster.
    EXPECT_EQ(best->name(), "ベスト（スコア 12.345）");
    EXPECT_EQ(best->points(), QList<QPointF>{QPointF(1, 2)});
    EXPECT_EQ(qobject_cast<QScatterSeries*>(series[3])->points(), QList<QPointF>{QPointF(1, 80)});
}

TEST(HistoryChart, WithNoTitleShowsPlaysPerDay) {
    TTempCurrentDir dir;
    THistory history;
    const QDate today(2026, 12, 16);
    AddPlay(history, QDateTime(today, QTime(9, 0)), "a.txt", 1, 0, 1, 1);
    AddPlay(history, QDateTime(today, QTime(21, 0)), "b.txt", 1, 0, 1, 1);
    AddPlay(history, QDateTime(today.addDays(-3), QTime(12, 0)), "a.txt", 1, 0, 1, 1);
    // Ninety days back is one day too early: the 90 days include today, so they start 89 days
    // back.
    AddPlay(history, QDateTime(today.addDays(-90), QTime(12, 0)), "a.txt", 1, 0, 1, 1);

    TWarningCatcher warnings;
    THistoryChart chart;
    chart.resize(640, 400);
    chart.UpdateChart(QString(), QString());
    chart.show();
    // A fixed date keeps the range independent of the clock.
    chart.BuildChart(today);
    EXPECT_TRUE(Drawn(chart.grab().toImage()));
    EXPECT_TRUE(TWarningCatcher::Caught().isEmpty())
        << TWarningCatcher::Caught().join('|').toStdString();

    const QChart* c = chart.Chart();
    EXPECT_EQ(c->title(), "最近 90 日間のプレイ回数");
    EXPECT_EQ(AxisTitles(c), (QStringList{"日付", "プレイ回数"}));
    ASSERT_EQ(c->series().size(), 1);
    const QList<QPointF> points = qobject_cast<QLineSeries*>(c->series()[0])->points();
    ASSERT_EQ(points.size(), THistoryChart::DayCount);
    // Index 0 is 89 days back, so three days back is index 89 - 3 = 86, and today, the last, has
    // two plays. Days without plays still get a point, and the total of 3 shows that the play 90
    // days back is left out.
    EXPECT_EQ(points.first().x(), today.addDays(-89).startOfDay().toMSecsSinceEpoch());
    EXPECT_EQ(points.last().y(), 2);
    EXPECT_EQ(points[86].y(), 1);
    double total = 0;
    for (const QPointF& p : points)
        total += p.y();
    EXPECT_EQ(total, 3);
}

TEST(HistoryChart, ATitleWithoutPlaysOrAnUnreadableFileIsSaidInTheTitle) {
    TTempCurrentDir dir;
    THistoryChart chart;
    chart.UpdateChart("a.txt", "歌");
    chart.BuildChart();
    EXPECT_EQ(chart.Chart()->title(), "「歌」のプレイ記録はまだありません");
    // A folder of this name stands where the file would be, so it cannot be read as one.
    ASSERT_TRUE(QDir().mkdir("history.csv"));
    chart.BuildChart();
    EXPECT_EQ(chart.Chart()->title(), "プレイ記録を読み込めませんでした");
    EXPECT_FALSE(chart.grab().isNull());
}

} // namespace
