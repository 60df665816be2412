// What the history's chart shows: for one title, the speed and accuracy of each
// play in time order with the best play marked; for all titles, the number of
// plays on each of the last days.
#pragma once

#include "data/HistoryUnit.h"

#include <QDate>
#include <QString>

#include <vector>

// One play of a title as a point of the chart.
struct THistoryPoint {
    qint64 Time = 0;     // the play's instant, milliseconds since 1970 UTC
    double Speed = 0;    // completed characters per second of typing time
    double Accuracy = 0; // successes / (successes + misses), in %
    int Score = 0;
};

struct TTitleSeries {
    std::vector<THistoryPoint> Points; // in time order, plays at the same instant in file order
    int Best = -1; // index in Points of the best play: the highest score, the earliest of equals
};

// The plays of the title whose file name is AFileName (case counts).
TTitleSeries TitleSeries(const std::vector<THistoryPlay>& APlays, const QString& AFileName);

// The number of plays on each of the ADays local dates up to AToday, oldest
// first; plays on other dates are not counted.
std::vector<int> DailyPlays(const std::vector<THistoryPlay>& APlays, QDate AToday, int ADays = 90);
