// Lines per second of the reading service over the song corpus of the tests.
#include "data/MecabReadingUnit.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

QStringList CorpusLyrics() {
    QStringList Lyrics;
    for (const char* Name : {"tuned.tsv", "heldout.tsv"}) {
        QFile File(QStringLiteral(LYRIKEY_SOURCE_DIR "/tests/reading/corpus/") +
                   QString::fromLatin1(Name));
        if (!File.open(QIODevice::ReadOnly))
            continue;
        for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n')))
            if (!Line.startsWith(QLatin1Char('#')) && Line.contains(QLatin1Char('\t')))
                Lyrics << Line.section(QLatin1Char('\t'), 0, 0);
    }
    return Lyrics;
}

void ReadCorpus(benchmark::State& AState, const QString& AUserDic) {
    const QStringList Lyrics = CorpusLyrics();
    TMecabReadingService Service(MecabSystemDicDir(), AUserDic);
    if (Lyrics.isEmpty() || !Service.Open()) {
        AState.SkipWithError("no corpus or no dictionary");
        return;
    }
    QString Reading;
    for (auto _ : AState)
        for (const QString& Line : Lyrics) {
            Service.GetPhonetic(Line, Reading);
            benchmark::DoNotOptimize(Reading);
        }
    AState.counters["lines/s"] = benchmark::Counter(
        double(AState.iterations()) * double(Lyrics.size()), benchmark::Counter::kIsRate);
}

void BM_GetPhonetic(benchmark::State& AState) {
    ReadCorpus(AState, LyricsDicPath());
}
void BM_GetPhoneticIpadicAlone(benchmark::State& AState) {
    ReadCorpus(AState, QString());
}

// Open loads the dictionaries (memory-mapped); it is paid once per AutoInput.
void BM_OpenClose(benchmark::State& AState) {
    TMecabReadingService Service(MecabSystemDicDir(), LyricsDicPath());
    for (auto _ : AState) {
        Service.Open();
        Service.Close();
    }
}

} // namespace

BENCHMARK(BM_GetPhonetic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPhoneticIpadicAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
