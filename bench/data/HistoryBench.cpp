// Opening the history chart on a long history: a 100,000-line "history.csv"
// (200 titles, about five years of plays) read from disk and parsed, then the
// series of one title and the plays per day built from it, as the chart does
// each time it is drawn. The file's bytes alone are read too, as the floor.
#include "data/HistorySeriesUnit.h"
#include "data/HistoryUnit.h"
#include "data/TextFileUnit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

constexpr int PlayCount = 100000;
// Divides PlayCount evenly, so each title gets 100000 / 200 = 500 plays, the number the read-back
// check expects.
constexpr int TitleCount = 200;

// Writes the history into a temporary folder that lives as long as the fixture. FDir must stay
// declared before FHistory, whose initializer takes its path from it.
class THistoryFixture {
public:
    THistoryFixture() : FHistory(FDir.filePath(QStringLiteral("history.csv"))) {
        QByteArray bytes = THistory::HeaderLine();
        const QDateTime start(QDate(2022, 1, 1), QTime(20, 0), QTimeZone(9 * 3600));
        for (int i = 0; i < PlayCount; ++i) {
            THistoryPlay play;
            // A play every 1571 seconds makes about 55 a day, so the whole history spans some 1818
            // days.
            const QDateTime when = start.addSecs(qint64(i) * 1571);
            play.Time = when.toSecsSinceEpoch() * 1000;
            play.Offset = when.offsetFromUtc();
            play.Day = when.date().toJulianDay();
            // The remainder deals the plays out in turn: title 7 gets plays 7, 207, 407 and so on.
            play.FileName = QStringLiteral("唱歌 %1.txt").arg(i % TitleCount);
            play.Title = QStringLiteral("唱歌「ふるさと」その %1").arg(i % TitleCount);
            play.CharCnt = 400;
            play.Success = 300 + i % 100;
            play.Miss = i % 37;
            play.Combo = 50 + i % 200;
            play.TotalTime = 90000 + quint32(i % 5000);
            play.Score = 10000 + i % 9973;
            play.Rank = i % 6;
            bytes += THistory::PlayLine(play);
        }
        QFile file(FHistory.FileName());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
        FBytes = bytes.size();
        FLast = start.addSecs(qint64(PlayCount - 1) * 1571).date();
    }
    const THistory& History() const { return FHistory; }
    qint64 Bytes() const { return FBytes; }
    QDate Last() const { return FLast; }

private:
    QTemporaryDir FDir;
    THistory FHistory;
    qint64 FBytes = 0;
    QDate FLast;
};

// Built on the first call and shared by both benchmarks, which call it before their loops so that
// writing the file is not timed.
const THistoryFixture& Fixture() {
    static const THistoryFixture fixture;
    return fixture;
}

void ReadHistoryAndBuildSeries(benchmark::State& AState) {
    const THistoryFixture& fixture = Fixture();
    const QString title = QStringLiteral("唱歌 7.txt");
    for (auto _ : AState) {
        // A new vector each round, so no plays of the round before are left in it.
        std::vector<THistoryPlay> plays;
        fixture.History().ReadFile(plays);
        const TTitleSeries series = TitleSeries(plays, title);
        const std::vector<int> days = DailyPlays(plays, fixture.Last());
        benchmark::DoNotOptimize(series.Points.data());
        benchmark::DoNotOptimize(days.data());
        // A wrong number of plays, in all or for the title, reports an error instead of a time.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (plays.size() != size_t(PlayCount) ||
            series.Points.size() != size_t(PlayCount / TitleCount)) {
            AState.SkipWithError("the history did not read back whole");
            break;
        }
    }
    AState.SetBytesProcessed(AState.iterations() * fixture.Bytes());
}
BENCHMARK(ReadHistoryAndBuildSeries)->Unit(benchmark::kMillisecond);

void ReadHistoryBytesOnly(benchmark::State& AState) {
    const THistoryFixture& fixture = Fixture();
    for (auto _ : AState) {
        // The same file without the parsing; as both benchmarks count the same bytes, their
        // throughputs compare directly.
        std::optional<QByteArray> bytes =
            ReadFileBytes(fixture.History().FileName(), nullptr, MaxHistoryFileSize);
        benchmark::DoNotOptimize(bytes);
    }
    AState.SetBytesProcessed(AState.iterations() * fixture.Bytes());
}
BENCHMARK(ReadHistoryBytesOnly)->Unit(benchmark::kMillisecond);

} // namespace
