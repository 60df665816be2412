// Typing a long title key by key, as the main window hands the keys over:
// the baseline for how many key presses per second the play judges.
#include "data/WordsUnit.h"
#include "typing/TypeAnaUnit.h"
#include "typing/TypingUnit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char16_t* const Phrases[] = {
    u"しゃぼんだま　とんだ",       u"やねまで　とんだ",
    u"きゃっきゃと　わらう　こえ", u"ちょっと　まって　ティーヴィー",
    u"ふぁんたじー　の　せかいへ", u"ぼくらは　いつも　100%",
    u"あしたも　はれる　かな♪",    u"じぇっと　こーすたー　に　のって"};

TWordsItem LongTitle(int ALines) {
    TWordsItem title;
    for (int i = 0; i < ALines; ++i) {
        title.Input() << QString::fromUtf16(Phrases[i % std::size(Phrases)]);
        title.Base() << QStringLiteral("歌詞");
    }
    return title;
}

quint16 KeyOf(QChar AText) {
    switch (AText.unicode()) {
    case u',':
        return 188;
    case u'.':
        return 190;
    case u'-':
        return 189;
    default:
        return AText.unicode();
    }
}

// The keys of a play without misses, each target typed with its first spelling.
std::vector<quint16> CorrectKeys(TWordsItem& ATitle) {
    std::vector<quint16> keys;
    TTyping play;
    play.Start(&ATitle);
    while (!play.Finished()) {
        const QString ahead = play.InputNow() + play.InputNew();
        quint16 key = 'A';
        if (!ahead.isEmpty() && TypeAnaLookup(ahead.front()).Func) {
            const QChar following = ahead.size() > 1 ? ahead[1] : QChar();
            const QString spelling = TypeAnaSpellings(ahead.front(), following).front().Keys;
            key = KeyOf(spelling[play.TypeChar().size()]);
        }
        while (!play.Typing(key) && !play.Finished()) {
        }
        keys.push_back(key);
    }
    return keys;
}

void BM_TypeLongTitle(benchmark::State& AState) {
    TWordsItem title = LongTitle(static_cast<int>(AState.range(0)));
    const std::vector<quint16> keys = CorrectKeys(title);
    TTyping play;
    for (auto _ : AState) {
        play.Start(&title);
        for (quint16 key : keys) {
            while (!play.Typing(key) && !play.Finished()) {
            }
        }
        if (!play.Finished())
            AState.SkipWithError("the play did not finish");
        benchmark::DoNotOptimize(play.Score().Score());
    }
    AState.SetItemsProcessed(AState.iterations() * static_cast<int64_t>(keys.size()));
    AState.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_TypeLongTitle)->Arg(500);

// One reading line of about range(0) characters, typed to its end: a key must
// cost the same at any position of the line, so the time per key stays flat
// as the line grows.
void BM_TypeLongLine(benchmark::State& AState) {
    // The unit ends in a space, so its keys do not depend on what follows it.
    const QString unit = QStringLiteral("しゃぼんだま　とんだ　やねまで　とんだ　");
    TWordsItem one;
    one.Input() << unit;
    one.Base() << QStringLiteral("歌詞");
    const std::vector<quint16> unitKeys = CorrectKeys(one);

    const int repeats = static_cast<int>(AState.range(0) / unit.size());
    TWordsItem title;
    title.Input() << unit.repeated(repeats);
    title.Base() << QStringLiteral("歌詞");
    std::vector<quint16> keys;
    for (int i = 0; i < repeats; ++i)
        keys.insert(keys.end(), unitKeys.begin(), unitKeys.end());

    TTyping play;
    for (auto _ : AState) {
        play.Start(&title);
        for (quint16 key : keys) {
            while (!play.Typing(key) && !play.Finished()) {
            }
        }
        if (!play.Finished() || play.Score().Miss() != 0)
            AState.SkipWithError("the line was not typed without a miss");
        benchmark::DoNotOptimize(play.Score().Score());
    }
    AState.SetItemsProcessed(AState.iterations() * static_cast<int64_t>(keys.size()));
    AState.counters["chars"] = static_cast<double>(title.Input().front().size());
}
BENCHMARK(BM_TypeLongLine)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
