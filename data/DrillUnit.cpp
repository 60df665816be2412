#include "data/DrillUnit.h"

#include "data/WeakKanaUnit.h"
#include "data/WordsUnit.h"
#include "typing/TypeAnaUnit.h"

#include <QSet>

#include <algorithm>

namespace {

// The pairs that weigh: the slowest few.
constexpr int WeighedPairs = 10;

// A name no file may have: a title of the drill can never be written.
const QString DrillFileName = QStringLiteral("*苦手練習*");

// The small kana a combination spelling completes with the kana before it.
bool IsSmallKana(QChar AChar) {
    return QStringView(u"ぁぃぅぇぉゃゅょゎ").contains(AChar);
}

// The kana of a reading as the key logs count them: one typeable character, or
// one with the small kana after it; the characters the play passes over are left out.
QStringList KanaOf(const QString& AInput) {
    QStringList kana;
    for (qsizetype i = 0; i < AInput.size(); ++i) {
        if (!TypeAnaLookup(AInput[i]).Func)
            continue;
        if (i + 1 < AInput.size() && IsSmallKana(AInput[i + 1]) && !IsSmallKana(AInput[i])) {
            kana << AInput.mid(i, 2);
            ++i;
        } else {
            kana << AInput.mid(i, 1);
        }
    }
    return kana;
}

} // namespace

QString TDrill::Title() {
    return QStringLiteral("苦手練習");
}

double TDrill::Weight(const QString& AInput, const TWeakKana& AWeak) {
    const QStringList kana = KanaOf(AInput);
    double weight = 0;
    for (const QString& one : kana) {
        // A kana typed as a combination counts like each of its two.
        weight += one.size() == 2 ? std::max(AWeak.RateOf(one),
                                             AWeak.RateOf(one.left(1)) + AWeak.RateOf(one.mid(1)))
                                  : AWeak.RateOf(one);
    }
    const std::vector<TSlowPair>& pairs = AWeak.Pairs();
    const int weighed = std::min(int(pairs.size()), WeighedPairs);
    for (qsizetype i = 1; i < kana.size(); ++i) {
        for (int p = 0; p < weighed; ++p) {
            if (pairs[p].First == kana[i - 1] && pairs[p].Second == kana[i] && pairs[0].Median > 0)
                weight += double(pairs[p].Median) / pairs[0].Median;
        }
    }
    return weight;
}

std::vector<TDrillLine> TDrill::ChooseLines(const std::vector<const TWordsItem*>& ATitles,
                                            const TWeakKana& AWeak, int ACount) {
    std::vector<TDrillLine> lines;
    QSet<QString> seen;
    for (const TWordsItem* title : ATitles) {
        const QStringList& input = title->Input();
        const QStringList& base = title->Base();
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QString reading = input[i].trimmed();
            if (reading.isEmpty() || seen.contains(reading))
                continue;
            const double weight = Weight(reading, AWeak);
            if (weight <= 0)
                continue;
            seen.insert(reading);
            lines.push_back({i < base.size() ? base[i] : QString(), input[i], weight});
        }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TDrillLine& A, const TDrillLine& B) { return A.Weight > B.Weight; });
    if (int(lines.size()) > ACount)
        lines.resize(size_t(ACount));
    return lines;
}

std::unique_ptr<TWordsItem> TDrill::MakeTitle(const std::vector<TDrillLine>& ALines) {
    if (ALines.empty())
        return nullptr;
    auto item = std::make_unique<TWordsItem>();
    item->SetFileName(DrillFileName);
    item->SetTitle(Title());
    QStringList base, input;
    for (const TDrillLine& line : ALines) {
        base << line.Base;
        input << line.Input;
    }
    item->SetWords(base, input);
    return item;
}
