/*
 * Walks each key log once, collecting counts per kana and completion gaps per pair, then filters
 * and sorts both into the lists the class hands out. Wrong keys pile up until a kana is completed
 * or given up, which takes them as its misses. The collecting maps are ordered by text, and the
 * stable sorts keep that order among full ties.
 */
#include "data/WeakKanaUnit.h"

#include "typing/TypeAnaUnit.h"

#include <algorithm>
#include <map>

namespace {

struct TKanaCounts {
    int Came = 0;
    int Missed = 0;
    std::map<QString, int> Instead;
};

// The text of a key as the player knows it: its letter, digit or mark, else its code.
QString KeyText(quint16 AKey) {
    const QChar text = TypeAnaKeyText(AKey);
    return text.isNull() ? QStringLiteral("#%1").arg(AKey) : QString(text);
}

// ATimes must not be empty, and its elements are reordered.
quint32 Median(std::vector<quint32>& ATimes) {
    const auto middle = ATimes.begin() + ATimes.size() / 2;
    std::nth_element(ATimes.begin(), middle, ATimes.end());
    if (ATimes.size() % 2 == 1)
        return *middle;
    // Of an even count, the mean of the two in the middle.
    const quint32 below = *std::max_element(ATimes.begin(), middle);
    // Adding half the difference cannot overflow as a sum could; 10 and 13 give 10 + 3 / 2 = 11.
    return below + (*middle - below) / 2;
}

} // namespace

TWeakKana::TWeakKana(const std::vector<TKeyLogData>& ALogs) {
    std::map<QString, TKanaCounts> kana;
    std::map<std::pair<QString, QString>, std::vector<quint32>> pairs;
    for (const TKeyLogData& log : ALogs) {
        std::vector<QString> wrong; // the keys typed wrong since the last completion
        QString last;               // the kana completed before on this line
        quint32 lastTime = 0;
        for (const TKeyLogEntry& key : log.Keys) {
            switch (key.What) {
            case TKeyAction::Accepted:
                break;
            case TKeyAction::Wrong:
                wrong.push_back(KeyText(key.Key));
                break;
            case TKeyAction::Completed:
            case TKeyAction::LineDone:
            case TKeyAction::Enter: {
                // A line given up before a character the play passes over.
                if (key.Kana.isEmpty() || !TypeAnaLookup(key.Kana[0]).Func)
                    break;
                TKanaCounts& counts = kana[key.Kana];
                ++counts.Came;
                // One miss per coming, however many keys were wrong, while Instead counts each
                // key: two wrong keys add 1 to Missed and 2 to Instead.
                if (!wrong.empty())
                    ++counts.Missed;
                for (const QString& text : wrong)
                    ++counts.Instead[text];
                wrong.clear();
                // An abandoned kana was not completed, so it records no gap and the next kana has
                // no predecessor.
                if (key.What == TKeyAction::Enter) {
                    last.clear();
                    break;
                }
                if (!last.isEmpty())
                    pairs[{last, key.Kana}].push_back(key.Time - lastTime);
                // Emptied at a line's end, so that no pair spans two lines.
                last = key.What == TKeyAction::LineDone ? QString() : key.Kana;
                lastTime = key.Time;
                break;
            }
            }
        }
    }

    for (const auto& [text, counts] : kana) {
        if (counts.Came < LeastCount || counts.Missed == 0)
            continue;
        TKanaMiss miss{text, counts.Came, counts.Missed};
        for (const auto& [instead, count] : counts.Instead) {
            // Strictly greater, so of equally frequent keys the first in text order stays.
            if (count > miss.InsteadCount) {
                miss.Instead = instead;
                miss.InsteadCount = count;
            }
        }
        FKana.push_back(miss);
    }
    // Rates compared exactly, as fractions.
    std::stable_sort(FKana.begin(), FKana.end(), [](const TKanaMiss& A, const TKanaMiss& B) {
        // Cross-multiplied in 64 bits: 1 of 3 against 2 of 6 gives 6 and 6, a tie that the 2
        // misses win.
        const qint64 left = qint64(A.Missed) * B.Came, right = qint64(B.Missed) * A.Came;
        return left != right ? left > right : A.Missed > B.Missed;
    });

    for (auto& [pair, times] : pairs) {
        if (int(times.size()) < LeastCount)
            continue;
        FPairs.push_back({pair.first, pair.second, int(times.size()), Median(times)});
    }
    std::stable_sort(FPairs.begin(), FPairs.end(), [](const TSlowPair& A, const TSlowPair& B) {
        return A.Median != B.Median ? A.Median > B.Median : A.Count > B.Count;
    });
}

// Also 0 for a kana that was missed but came fewer than LeastCount times, since the constructor
// left it out.
double TWeakKana::RateOf(const QString& AKana) const {
    for (const TKanaMiss& miss : FKana) {
        if (miss.Kana == AKana)
            return miss.Rate();
    }
    return 0;
}
