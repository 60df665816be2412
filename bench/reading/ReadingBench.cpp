// The reading service over the song corpus of the tests: how many lines and
// characters it reads as sung, on the held-out and the tuned part, with and without
// the second dictionary and beside IPADIC alone, all from one run; and how fast it
// reads, beside MeCab's own best and two best analyses of the same lines with the
// same dictionaries.
#include "tests/reading/ReadingCorpus.h"

#include "reading/MecabReadingUnit.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <mecab.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

QStringList CorpusLyrics() {
    QStringList Lyrics;
    for (const char* Name : {"tuned.tsv", "heldout.tsv"})
        for (const TCorpusLine& Line : LoadCorpus(Name))
            Lyrics << Line.Lyric;
    return Lyrics;
}

// Counters in per cent: lines read exactly, characters read right, for our service
// (with the second dictionary, and with IPADIC only) and for IPADIC alone, on the
// held-out part (never tuned on) and the tuned part.
void BM_Accuracy(benchmark::State& AState) {
    const std::vector<TCorpusLine> HeldOut = LoadCorpus("heldout.tsv");
    const std::vector<TCorpusLine> Tuned = LoadCorpus("tuned.tsv");
    TMecabReadingService Ours(MecabSystemDicDir(), LyricsDicPath(), true, SecondDicDir());
    TMecabReadingService OneDic(MecabSystemDicDir(), LyricsDicPath());
    TMecabReadingService Plain(MecabSystemDicDir(), QString(), false);
    if (HeldOut.empty() || Tuned.empty() || !Ours.Open() || !OneDic.Open() || !Plain.Open()) {
        AState.SkipWithError("no corpus or no dictionary");
        return;
    }
    if (!Ours.SecondDicLoaded())
        AState.SkipWithError("no second dictionary");
    TCorpusScore Scores[6];
    for (auto _ : AState) {
        Scores[0] = ScoreCorpus(Ours, HeldOut);
        Scores[1] = ScoreCorpus(Ours, Tuned);
        Scores[2] = ScoreCorpus(OneDic, HeldOut);
        Scores[3] = ScoreCorpus(OneDic, Tuned);
        Scores[4] = ScoreCorpus(Plain, HeldOut);
        Scores[5] = ScoreCorpus(Plain, Tuned);
    }
    const char* Names[6] = {"heldout",           "tuned",         "ipadic_only_heldout",
                            "ipadic_only_tuned", "plain_heldout", "plain_tuned"};
    for (int I = 0; I < 6; ++I) {
        AState.counters[std::string(Names[I]) + "_lines%"] = Scores[I].LinePercent();
        AState.counters[std::string(Names[I]) + "_chars%"] = Scores[I].CharPercent();
    }
    AState.counters["heldout_lines"] = Scores[0].Lines;
    AState.counters["tuned_lines"] = Scores[1].Lines;
}

void ReadCorpus(benchmark::State& AState, const QString& AUserDic, bool ASongRules,
                const QString& ASecondDicDir = QString()) {
    const QStringList Lyrics = CorpusLyrics();
    TMecabReadingService Service(MecabSystemDicDir(), AUserDic, ASongRules, ASecondDicDir);
    if (Lyrics.isEmpty() || !Service.Open() ||
        Service.SecondDicLoaded() == ASecondDicDir.isEmpty()) {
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

// MeCab alone: each line, already in UTF-8, analysed whole, and the features of
// its words read (their length taken), as any use of the analysis reads them; with
// ATwoBest the second-best analysis too, as the doubtful words need it.
void MecabCorpus(benchmark::State& AState, bool ATwoBest) {
    const QString DicDir = MecabSystemDicDir();
    std::vector<std::string> Args = {
        "mecab",
        "-r",
        QFile::encodeName(DicDir + QStringLiteral("/dicrc")).toStdString(),
        "-d",
        QFile::encodeName(DicDir).toStdString(),
        "-u",
        QFile::encodeName(LyricsDicPath()).toStdString()};
    std::vector<char*> Argv;
    for (std::string& Arg : Args)
        Argv.push_back(Arg.data());
    const std::unique_ptr<MeCab::Model> Model(MeCab::createModel(int(Argv.size()), Argv.data()));
    const std::unique_ptr<MeCab::Tagger> Tagger(Model ? Model->createTagger() : nullptr);
    const std::unique_ptr<MeCab::Lattice> Lattice(Model ? Model->createLattice() : nullptr);
    std::vector<QByteArray> Lyrics;
    for (const QString& Line : CorpusLyrics())
        Lyrics.push_back(Line.toUtf8());
    if (Lyrics.empty() || !Lattice) {
        AState.SkipWithError("no corpus or no dictionary");
        return;
    }
    Lattice->set_request_type(ATwoBest ? MECAB_NBEST : MECAB_ONE_BEST);
    for (auto _ : AState)
        for (const QByteArray& Line : Lyrics) {
            Lattice->set_sentence(Line.constData(), size_t(Line.size()));
            Tagger->parse(Lattice.get());
            for (int Analysis = 0; Analysis < (ATwoBest ? 2 : 1); ++Analysis) {
                for (const MeCab::Node* Node = Lattice->bos_node(); Node; Node = Node->next)
                    benchmark::DoNotOptimize(std::strlen(Node->feature));
                if (ATwoBest)
                    Lattice->next();
            }
        }
    AState.counters["lines/s"] = benchmark::Counter(
        double(AState.iterations()) * double(Lyrics.size()), benchmark::Counter::kIsRate);
}

void BM_MecabAlone(benchmark::State& AState) {
    MecabCorpus(AState, false);
}
void BM_MecabTwoBest(benchmark::State& AState) {
    MecabCorpus(AState, true);
}

void BM_GetPhonetic(benchmark::State& AState) {
    ReadCorpus(AState, LyricsDicPath(), true);
}
void BM_GetPhoneticIpadicAlone(benchmark::State& AState) {
    ReadCorpus(AState, QString(), false);
}
void BM_GetPhoneticSecondDic(benchmark::State& AState) {
    ReadCorpus(AState, LyricsDicPath(), true, SecondDicDir());
}

// A 50-line song filled as the editor fills a title: Open, each line with its
// doubtful words, Close, on a service that has filled a song before; with the
// second dictionary (the program's service) and without it. The time is the
// song's.
void FillSong(benchmark::State& AState, const QString& ASecondDicDir) {
    const QStringList Song = CorpusLyrics().mid(0, 50);
    TMecabReadingService Service(MecabSystemDicDir(), LyricsDicPath(), true, ASecondDicDir);
    if (Song.size() < 50 || !Service.Open() ||
        Service.SecondDicLoaded() == ASecondDicDir.isEmpty()) {
        AState.SkipWithError("no corpus or no dictionary");
        return;
    }
    QString Reading;
    QList<TReadingDoubt> Doubts;
    for (const QString& Line : Song)
        Service.GetPhoneticDoubts(Line, Reading, Doubts);
    Service.Close();
    for (auto _ : AState) {
        Service.Open();
        for (const QString& Line : Song) {
            Service.GetPhoneticDoubts(Line, Reading, Doubts);
            benchmark::DoNotOptimize(Doubts);
        }
        Service.Close();
    }
}

void BM_FillSong50(benchmark::State& AState) {
    FillSong(AState, QString());
}
void BM_FillSong50SecondDic(benchmark::State& AState) {
    FillSong(AState, SecondDicDir());
}

// The editor's path: each line read with its doubtful words (the best analysis with
// the other readings of each word, the next-best one, and IPADIC alone), one Open
// per song as AutoInput does per title, on the one service the title list keeps.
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

// A new service and its first Open: the dictionaries loaded (memory-mapped).
void FirstOpen(benchmark::State& AState, const QString& ASecondDicDir) {
    for (auto _ : AState) {
        TMecabReadingService Service(MecabSystemDicDir(), LyricsDicPath(), true, ASecondDicDir);
        Service.Open();
        Service.Close();
    }
}
void BM_FirstOpen(benchmark::State& AState) {
    FirstOpen(AState, QString());
}
void BM_FirstOpenSecondDic(benchmark::State& AState) {
    FirstOpen(AState, SecondDicDir());
}

// Open and Close again on a service that has read a line with its doubts: what a
// title costs beyond its lines.
void BM_OpenClose(benchmark::State& AState) {
    TMecabReadingService Service(MecabSystemDicDir(), LyricsDicPath());
    QString Reading;
    QList<TReadingDoubt> Doubts;
    Service.Open();
    Service.GetPhoneticDoubts(QStringLiteral("空"), Reading, Doubts);
    for (auto _ : AState) {
        Service.Close();
        Service.Open();
    }
}

} // namespace

BENCHMARK(BM_Accuracy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MecabAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MecabTwoBest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPhonetic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPhoneticIpadicAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPhoneticSecondDic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPhoneticDoubts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillSong50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillSong50SecondDic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstOpenSecondDic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenClose)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
