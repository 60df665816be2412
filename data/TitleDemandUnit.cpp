/*
 * Turns a title's reading and timing into a demanded typing speed, and past plays into the speeds
 * reached. NeededSpeed counts each line with TypeableCount, ranks the lines by density and
 * averages the top quarter. SpeedLevel and BestSpeeds work on their arguments alone.
 */
#include "data/TitleDemandUnit.h"

#include "data/TimingUnit.h"
#include "typing/TypeAnaUnit.h"

#include <algorithm>
#include <cmath>

int TypeableCount(const QStringList& AReading) {
    int count = 0;
    for (const QString& line : AReading) {
        for (QChar c : line) {
            if (TypeAnaLookup(c).Func)
                ++count;
        }
    }
    return count;
}

std::optional<double> NeededSpeed(const QStringList& AReading, const TTiming& ATiming) {
    struct TLine {
        int Chars;
        qint64 Ms;
    };
    std::vector<TLine> lines;
    // Reading and timing may differ in length; only lines present in both are looked at.
    const int count = int(qMin(AReading.size(), qsizetype(ATiming.LineCount())));
    for (int i = 0; i < count; ++i) {
        const std::optional<qint64> end = ATiming.LineEnd(i);
        const int chars = TypeableCount({AReading[i]});
        if (end && *end > ATiming.LineStart(i) && chars > 0)
            lines.push_back({chars, *end - ATiming.LineStart(i)});
    }
    if (lines.empty())
        return std::nullopt;
    std::sort(lines.begin(), lines.end(), [](const TLine& A, const TLine& B) {
        return double(A.Chars) / A.Ms > double(B.Chars) / B.Ms;
    });
    // A quarter rounded up: 4 lines give 1, 5 give (5 + 3) / 4 = 2.
    const std::size_t busiest = std::max<std::size_t>(1, (lines.size() + 3) / 4);
    qint64 chars = 0;
    qint64 ms = 0;
    for (std::size_t i = 0; i < busiest; ++i) {
        chars += lines[i].Chars;
        ms += lines[i].Ms;
    }
    // Totals are divided, so longer lines weigh more: 10 characters in 1000 ms and 10 in 4000 ms
    // give 4, not 6.25.
    return chars * 1000.0 / ms;
}

int SpeedLevel(double ACharsPerSecond) {
    return std::clamp(int(std::ceil(ACharsPerSecond)), 1, 10);
}

QHash<QString, double> BestSpeeds(const std::vector<THistoryPlay>& APlays) {
    QHash<QString, double> best;
    for (const THistoryPlay& play : APlays) {
        // Skipped to avoid dividing by zero; a title with only such plays gets no entry.
        if (play.TotalTime == 0)
            continue;
        const double speed = play.Success * 1000.0 / play.TotalTime;
        auto at = best.find(play.FileName);
        if (at == best.end())
            best.insert(play.FileName, speed);
        else if (speed > *at)
            *at = speed;
    }
    return best;
}
