// The history chart: the page of the score window that shows the player's
// progress from "history.csv". For a title, the typing speed and accuracy of
// each play in time order with the best play marked; with no title, the number
// of plays on each of the last 90 days. Texts are Japanese, numbers follow the
// player's locale.
#pragma once

#include "data/HistorySeriesUnit.h"

#include <QDate>
#include <QString>
#include <QWidget>

class QChart;
class QChartView;

class THistoryChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int DayCount = 90;

    // AFileName is the history file, read afresh each time the chart is built.
    explicit THistoryChart(QWidget* AParent = nullptr,
                           const QString& AFileName = QStringLiteral("history.csv"));

    // Shows the plays of the title whose file name is AFileName and whose text is
    // ATitle; an empty AFileName shows the plays per day. The chart is built now
    // when it is visible, else when it is next shown.
    void UpdateChart(const QString& AFileName, const QString& ATitle);
    // Builds the chart from the file now. AToday is the last day of the plays
    // per day (today when it is not valid).
    void BuildChart(QDate AToday = QDate());

    QChart* Chart() const;
    const QString& TitleFileName() const { return FTitleFileName; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void BuildTitleChart(const TTitleSeries& ASeries);
    void BuildDailyChart(const std::vector<int>& ACounts, QDate AToday);

    QString FFileName;
    QString FTitleFileName;
    QString FTitle;
    bool FStale = true; // the chart does not show the current title yet
    QChartView* FChartView = nullptr;
};
