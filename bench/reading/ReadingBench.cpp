// The reading service over the song corpus of the tests: how many lines and
// characters it reads as sung, on the held-out and the tuned part, beside IPADIC
// alone, all from one run; and how fast it reads.
#include "tests/reading/ReadingCorpus.h"

#include "reading/MecabReadingUnit.h"

#include <benchmark/benchmark.h>

namespace {

QStringList CorpusLyrics() {
    QStringList Lyrics;
    for (const char* Name : {"tuned.tsv", "heldout.tsv"})
        for (const TCorpusLine& Line : LoadCorpus(Name))
            Lyrics << Line.Lyric;
    return Lyrics;
}

// Counters in per cent: lines read exactly, characters read right, for our service
// and for IPADIC alone, on the held-out part (never tuned on) and the tuned part.
void BM_Accuracy(benchmark::State& AState) {
    const std::vector<TCorpusLine> HeldOut = LoadCorpus("heldout.tsv");
    const std::vector<TCorpusLine> Tuned = LoadCorpus("tuned.tsv");
    TMecabReadingService Ours(MecabSystemDicDir(), LyricsDicPath());
    TMecabReadingService Plain(MecabSystemDicDir(), QString(), false);
    if (HeldOut.empty() || Tuned.empty() || !Ours.Open() || !Plain.Open()) {
        AState.SkipWithError("no corpus or no dictionary");
        return;
    }
    TCorpusScore Scores[4];
    for (auto _ : AState) {
        Scores[0] = ScoreCorpus(Ours, HeldOut);
        Scores[1] = ScoreCorpus(Ours, Tuned);
        Scores[2] = ScoreCorpus(Plain, HeldOut);
        Scores[3] = ScoreCorpus(Plain, Tuned);
    }
    const char* Names[4] = {"heldout", "tuned", "plain_heldout", "plain_tuned"};
    for (int I = 0; I < 4; ++I) {
        AState.counters[std::string(Names[I]) + "_lines%"] = Scores[I].LinePercent();
        AState.counters[std::string(Names[I]) + "_chars%"] = Scores[I].CharPercent();
    }
    AState.counters["heldout_lines"] = Scores[0].Lines;
    AState.counters["tuned_lines"] = Scores[1].Lines;
}

void ReadCorpus(benchmark::State& AState, const QString& AUserDic, bool ASongRules) {
    const QStringList Lyrics = CorpusLyrics();
    TMecabReadingService Service(MecabSystemDicDir(), AUserDic, ASongRules);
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
    ReadCorpus(AState, LyricsDicPath(), true);
}
void BM_GetPhoneticIpadicAlone(benchmark::State& AState) {
    ReadCorpus(AState, QString(), false);
}

// The editor's path: each line read with its doubtful words (the best analysis with
// the other readings of each word, the next-best one, and IPADIC alone), one Open
// per song as AutoInput does per title.
void BM_GetPhoneticDoubts(benchmark::State& AState) {
    std::vector<TCorpusLine> Lines = LoadCorpus("tuned.tsv");
    for (const TCorpusLine& Line : LoadCorpus("heldout.tsv"))
        Lines.push_back({Line.Lyric, Line.Reading, Line.Song + 100000});
    TMecabReadingService Service(MecabSystemDicDir(), LyricsDicPath());
    if (Lines.empty() || !Service.Open()) {
        AState.SkipWithError("no corpus or no dictionary");
        return;
    }
    QString Reading;
    QList<TReadingDoubt> Doubts;
    for (auto _ : AState) {
        int Song = -1;
        for (const TCorpusLine& Line : Lines) {
            if (Line.Song != Song) {
                Service.Close();
                Service.Open();
                Song = Line.Song;
            }
            Service.GetPhoneticDoubts(Line.Lyric, Reading, Doubts);
            benchmark::DoNotOptimize(Doubts);
        }
    }
    AState.counters["lines/s"] = benchmark::Counter(
        double(AState.iterations()) * double(Lines.size()), benchmark::Counter::kIsRate);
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

BENCHMARK(BM_Accuracy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetPhonetic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPhoneticIpadicAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPhoneticDoubts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
