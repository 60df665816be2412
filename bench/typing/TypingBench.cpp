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

} // namespace

BENCHMARK_MAIN();
