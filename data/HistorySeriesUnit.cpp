/*
 * Turns a list of plays into chart data: one title's plays as points in time order, or play counts
 * per local day. Both walk the whole list and leave it unchanged.
 */
#include "data/HistorySeriesUnit.h"

#include <algorithm>

TTitleSeries TitleSeries(const std::vector<THistoryPlay>& APlays, const QString& AFileName) {
    std::vector<const THistoryPlay*> plays;
    for (const THistoryPlay& play : APlays) {
        if (play.FileName == AFileName) {
            plays.push_back(&play);
        }
    }
    // Lines are appended in time order unless the clock was set back meanwhile.
    std::stable_sort(plays.begin(), plays.end(), [](const THistoryPlay* A, const THistoryPlay* B) {
        return A->Time < B->Time;
    });
    TTitleSeries series;
    series.Points.reserve(plays.size());
    for (const THistoryPlay* play : plays) {
        THistoryPoint point;
        point.Time = play->Time;
        point.Score = play->Score;
        // Without typing time the speed stays 0; 300 successes in 60000 ms give 5 per second.
        if (play->TotalTime > 0) {
            point.Speed = play->Success * 1000.0 / play->TotalTime;
        }
        // Added as doubles, so two large counts cannot overflow an int.
        const double keys = double(play->Success) + double(play->Miss);
        if (keys > 0) {
            point.Accuracy = play->Success * 100.0 / keys;
        }
        // As in the score store, an equal score does not replace the best.
        if (series.Best < 0 || point.Score > series.Points[series.Best].Score) {
            // The point is not yet added, so the size is its index.
            series.Best = int(series.Points.size());
        }
        series.Points.push_back(point);
    }
    return series;
}

std::vector<int> DailyPlays(const std::vector<THistoryPlay>& APlays, QDate AToday, int ADays) {
    std::vector<int> counts(std::max(ADays, 0), 0);
    // With 90 days this is today minus 89, and today lands at index 89.
    const qint64 first = AToday.toJulianDay() - ADays + 1;
    for (const THistoryPlay& play : APlays) {
        const qint64 at = play.Day - first;
        if (at >= 0 && at < ADays) {
            ++counts[at];
        }
    }
    return counts;
}
