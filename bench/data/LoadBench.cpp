// Loading the "words" folder at start: 2,000 titles of 40 lyrics and 40
// reading lines each, in code page 932, read and parsed into the collection.
// Bytes per second count the files' bytes.
#include "data/ScoresUnit.h"
#include "data/TextFileUnit.h"
#include "data/WordsUnit.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int TitleCount = 2000;
constexpr int LinesPerSection = 40;

const char16_t* const Lyrics[] = {u"兎追いし　かの山", u"小鮒釣りし　かの川", u"夢は今も　めぐりて",
                                  u"忘れがたき　故郷"};
const char16_t* const Readings[] = {u"うさぎおいし　かのやま", u"こぶなつりし　かのかわ",
                                    u"ゆめはいまも　めぐりて", u"わすれがたき　ふるさと"};

// A folder of titles, made once and removed at exit.
class TWordsFixture {
public:
    TWordsFixture() {
        const QString words = FDir.filePath(QString::fromLatin1(WordsFolder));
        QDir().mkdir(words);
        for (int t = 0; t < TitleCount; ++t) {
            TWordsItem item;
            item.SetTitle(QStringLiteral("唱歌 %1").arg(t));
            item.SetGenre1(QStringLiteral("童謡"));
            item.SetExecData(QStringLiteral("music/%1.mp3").arg(t));
            for (int i = 0; i < LinesPerSection; ++i) {
                item.Base() << QString::fromUtf16(Lyrics[i % 4]);
                item.Input() << QString::fromUtf16(Readings[i % 4]);
            }
            const QByteArray bytes = EncodeLines(item.WriteLines());
            FBytes += bytes.size();
            WriteFileAtomically(words + QStringLiteral("/%1.txt").arg(t), bytes);
            if (t == 0) {
                FSample = bytes;
            }
        }
    }
    QString Path() const { return FDir.path(); }
    qint64 Bytes() const { return FBytes; }
    const QByteArray& Sample() const { return FSample; }

private:
    QTemporaryDir FDir;
    qint64 FBytes = 0;
    QByteArray FSample;
};

const TWordsFixture& Fixture() {
    static const TWordsFixture fixture;
    return fixture;
}

void LoadWordsFolder(benchmark::State& AState) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(Fixture().Path());
    TWords words;
    for (auto _ : AState) {
        words.ReadData();
        benchmark::DoNotOptimize(words.Count());
    }
    QDir::setCurrent(old);
    if (words.Count() != TitleCount) {
        AState.SkipWithError("not every title loaded");
    }
    AState.SetBytesProcessed(AState.iterations() * Fixture().Bytes());
    AState.counters["titles"] = words.Count();
}
BENCHMARK(LoadWordsFolder)->Unit(benchmark::kMillisecond);

// The same work without the file system: decoding and parsing one title.
void ParseTitle(benchmark::State& AState) {
    const QByteArray& bytes = Fixture().Sample();
    for (auto _ : AState) {
        TWordsItem item;
        item.ReadLines(SplitLines(DecodeText(bytes).Text));
        benchmark::DoNotOptimize(item.Input().size());
    }
    AState.SetBytesProcessed(AState.iterations() * bytes.size());
}
BENCHMARK(ParseTitle);

// Writing every title back at close.
void WriteWordsFolder(benchmark::State& AState) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(Fixture().Path());
    TWords words;
    words.ReadData();
    for (auto _ : AState) {
        benchmark::DoNotOptimize(words.WriteData().size());
    }
    QDir::setCurrent(old);
    AState.SetBytesProcessed(AState.iterations() * Fixture().Bytes());
}
BENCHMARK(WriteWordsFolder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
