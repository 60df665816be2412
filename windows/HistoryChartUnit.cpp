/*
 * Turns the play history into a Qt chart, for one title or for the recent days, depending on
 * whether FTitleFileName is set. UpdateChart only stores the choice and marks it stale; BuildChart
 * does the work, called from there or from showEvent, and reads the file anew each time. Each
 * build fills a fresh QChart with series and axes, puts it into the view and deletes the chart it
 * replaces, so pointers obtained from Chart() do not outlive the next build.
 */
#include "windows/HistoryChartUnit.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The smallest of 1, 2, 5, 10, 20, 50, ... that cuts 0 .. AMax into at most
// AParts steps: whole-number ticks for counts.
int NiceStep(double AMax, int AParts) {
    for (int scale = 1;; scale *= 10) {
        for (int step : {1, 2, 5}) {
            // For AMax 37 and 8 parts, step 1 gives 37 parts, 2 gives 18.5 and 5 gives 7.4, so 5
            // is returned. An AMax of 0 gives 1.
            if (AMax / (step * scale) <= AParts)
                return step * scale;
        }
    }
}

QValueAxis* CountAxis(const QString& ATitle, double AMin, double AMax, int AStep) {
    auto* axis = new QValueAxis;
    axis->setTitleText(ATitle);
    // Whole numbers; "%d" draws no labels when the numbers follow the locale.
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // Dynamic ticks lie at the anchor plus multiples of the interval, not at the ends of the
    // range, so a range that starts at 0.5 still gets whole-number labels.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(AStep);
    axis->setRange(AMin, AMax);
    return axis;
}

QChart* NewChart(const QString& ATitle) {
    auto* chart = new QChart;
    chart->setTitle(ATitle);
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

} // namespace

THistoryChart::THistoryChart(QWidget* AParent, const QString& AFileName)
    : QWidget(AParent), FFileName(AFileName) {
    setObjectName(QStringLiteral("HistoryChart"));
    FChartView = new QChartView(this);
    FChartView->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FChartView);
}

QChart* THistoryChart::Chart() const {
    return FChartView->chart();
}

void THistoryChart::UpdateChart(const QString& AFileName, const QString& ATitle) {
    FTitleFileName = AFileName;
    FTitle = ATitle;
    FStale = true;
    // While hidden, repeated updates only overwrite the stored title; the file is read once, when
    // the widget is shown.
    if (isVisible())
        BuildChart();
}

void THistoryChart::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    if (FStale)
        BuildChart();
}

void THistoryChart::BuildChart(QDate AToday) {
    // Cleared before reading, so a failed read is not repeated each time the widget is shown, but
    // only after the next update or direct call.
    FStale = false;
    std::vector<THistoryPlay> plays;
    // A result that tests true counts as failure. A chart is still built from whatever is in
    // plays, and its title is replaced at the end.
    const bool read = !THistory(FFileName).ReadFile(plays);
    if (!FTitleFileName.isEmpty())
        BuildTitleChart(TitleSeries(plays, FTitleFileName));
    else {
        if (!AToday.isValid())
            AToday = QDate::currentDate();
        BuildDailyChart(DailyPlays(plays, AToday, DayCount), AToday);
    }
    // Has to come after the build, which installs a new chart with a title of its own.
    if (!read)
        Chart()->setTitle(QStringLiteral("プレイ記録を読み込めませんでした"));
}

void THistoryChart::BuildTitleChart(const TTitleSeries& ASeries) {
    const QLocale locale;
    const int count = int(ASeries.Points.size());
    QChart* chart = NewChart(
        count > 0
            ? QStringLiteral("「%1」のプレイ記録（%2 回）").arg(FTitle, locale.toString(count))
            : QStringLiteral("「%1」のプレイ記録はまだありません").arg(FTitle));
    auto* speed = new QLineSeries;
    speed->setName(QStringLiteral("タイプ速度"));
    auto* accuracy = new QLineSeries;
    accuracy->setName(QStringLiteral("正確さ"));
    double maxSpeed = 0;
    for (int i = 0; i < count; ++i) {
        const THistoryPoint& point = ASeries.Points[i];
        speed->append(i + 1, point.Speed);
        accuracy->append(i + 1, point.Accuracy);
        maxSpeed = std::max(maxSpeed, point.Speed);
    }
    for (QLineSeries* series : {speed, accuracy}) {
        // Beyond 60 plays the dots are dropped and only the line remains.
        series->setPointsVisible(count <= 60);
        chart->addSeries(series);
    }

    const int step = NiceStep(count, 10);
    // Half a play of room on both sides keeps the first and last points off the frame. Without
    // plays the range is 0.5 to 1.5, so it is never empty.
    QValueAxis* playAxis =
        CountAxis(QStringLiteral("プレイ（回目）"), 0.5, std::max(count, 1) + 0.5, step);
    // Larger steps count from 0, so a step of 5 labels plays 5, 10 and 15 rather than 1, 6 and 11.
    playAxis->setTickAnchor(step == 1 ? 1 : 0);
    auto* speedAxis = new QValueAxis;
    speedAxis->setTitleText(QStringLiteral("タイプ速度（文字/秒）"));
    speedAxis->setLabelFormat(QStringLiteral("%.1f"));
    // Leaves a tenth of headroom above the fastest play, which applyNiceNumbers then rounds to
    // even ticks; the fallback of 1 avoids an empty range.
    speedAxis->setRange(0, maxSpeed > 0 ? maxSpeed * 1.1 : 1);
    speedAxis->applyNiceNumbers();
    QValueAxis* accuracyAxis = CountAxis(QStringLiteral("正確さ（%）"), 0, 100, 20);
    // A series can only be attached to an axis once both belong to the chart, so the addAxis calls
    // come first.
    chart->addAxis(playAxis, Qt::AlignBottom);
    chart->addAxis(speedAxis, Qt::AlignLeft);
    chart->addAxis(accuracyAxis, Qt::AlignRight);
    speed->attachAxis(playAxis);
    speed->attachAxis(speedAxis);
    accuracy->attachAxis(playAxis);
    accuracy->attachAxis(accuracyAxis);

    if (ASeries.Best >= 0) {
        // One mark on each line; the legend names it once, with its score.
        const THistoryPoint& best = ASeries.Points[ASeries.Best];
        const std::pair<QLineSeries*, QValueAxis*> lines[] = {{speed, speedAxis},
                                                              {accuracy, accuracyAxis}};
        for (const auto& [line, axis] : lines) {
            auto* mark = new QScatterSeries;
            mark->setName(QStringLiteral("ベスト（スコア %1）").arg(locale.toString(best.Score)));
            mark->setMarkerShape(QScatterSeries::MarkerShapeStar);
            mark->setMarkerSize(18);
            mark->setColor(QColor(0xE0, 0x40, 0x30));
            mark->setBorderColor(QColor(0x80, 0x10, 0x10));
            // Best is an index from 0 while plays are numbered from 1. The height is in the units
            // of the line's own axis, to which the mark is attached below.
            mark->append(ASeries.Best + 1, line == speed ? best.Speed : best.Accuracy);
            chart->addSeries(mark);
            mark->attachAxis(playAxis);
            mark->attachAxis(axis);
            // Both marks carry the same name, so the second legend entry is hidden. The entry
            // exists only after addSeries.
            if (line == accuracy)
                chart->legend()->markers(mark).first()->setVisible(false);
        }
    }
    // The view takes ownership of the new chart and gives up the old one, which must be freed
    // here. Deleting it after the swap means the view never holds a dead chart.
    QChart* old = Chart();
    FChartView->setChart(chart);
    delete old;
}

void THistoryChart::BuildDailyChart(const std::vector<int>& ACounts, QDate AToday) {
    const QLocale locale;
    const int days = int(ACounts.size());
    QChart* chart = NewChart(QStringLiteral("最近 %1 日間のプレイ回数").arg(locale.toString(days)));
    auto* plays = new QLineSeries;
    plays->setName(QStringLiteral("1 日のプレイ回数"));
    plays->setPointsVisible(true);
    int maxCount = 0;
    // With 90 counts this is 89 days before AToday, which puts the last count on AToday itself.
    const QDate first = AToday.addDays(1 - days);
    for (int i = 0; i < days; ++i) {
        // The time axis works in milliseconds since the epoch. Asking each date for its start
        // keeps points on day boundaries even when a clock change makes a day shorter or longer.
        plays->append(qreal(first.addDays(i).startOfDay().toMSecsSinceEpoch()), ACounts[i]);
        maxCount = std::max(maxCount, ACounts[i]);
    }
    chart->addSeries(plays);

    auto* dayAxis = new QDateTimeAxis;
    dayAxis->setTitleText(QStringLiteral("日付"));
    dayAxis->setFormat(QStringLiteral("M/d"));
    dayAxis->setTickCount(7);
    dayAxis->setRange(first.startOfDay(), AToday.startOfDay());
    // The top of the axis is rounded up to a full step: a maximum of 13 gives step 2 and a top of
    // 14. With no plays at all the axis runs from 0 to 1.
    const int step = NiceStep(std::max(maxCount, 1), 8);
    QValueAxis* countAxis = CountAxis(QStringLiteral("プレイ回数"), 0,
                                      std::ceil(std::max(maxCount, 1) / double(step)) * step, step);
    // The chart cuts a vertical axis title down to an ellipsis when the labels are
    // narrower than "...", as one digit is: two no-break spaces make room.
    countAxis->setLabelFormat(QStringLiteral("\u00A0\u00A0%.0f"));
    chart->addAxis(dayAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    plays->attachAxis(dayAxis);
    plays->attachAxis(countAxis);
    chart->legend()->hide();
    QChart* old = Chart();
    FChartView->setChart(chart);
    delete old;
}
