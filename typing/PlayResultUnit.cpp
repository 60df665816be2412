/*
 * Gathers the figures shown after a play by copying them from the score record and the speed, and
 * works out two itself: the short list of most missed characters and whether the stored best was
 * beaten.
 */
#include "typing/PlayResultUnit.h"

#include "typing/CharSlotUnit.h"
#include "typing/PlaySpeedUnit.h"
#include "typing/ScoreUnit.h"

namespace {

constexpr std::size_t MostMissedCount = 3;

// Inserts in sorted order and cuts the list back to three. Misses of 2, 5, 2 and 1 in slots 0 to 3
// give slots 1, 0, 2; the 1 would land fourth and is not inserted.
std::vector<TMissedChar> MostMissed(const TScoreItem& AScore) {
    std::vector<TMissedChar> list;
    for (CharSlot slot = 0; slot < CharSlotCount; ++slot) {
        const int misses = AScore.GetCharMiss(slot);
        if (misses <= 0)
            continue;
        // Behind every entry with as many misses or more: ties keep slot order.
        auto at = list.begin();
        while (at != list.end() && at->Misses >= misses)
            ++at;
        if (at - list.begin() < std::ptrdiff_t(MostMissedCount))
            list.insert(at, {CharSlotNames[slot], misses});
        if (list.size() > MostMissedCount)
            list.pop_back();
    }
    return list;
}

} // namespace

TPlayResult PlayResultOf(const TScoreItem& AScore, const TPlaySpeed& ASpeed,
                         const TScoreItem* ABest, bool AStored) {
    TPlayResult result;
    result.Rank = AScore.Rank();
    result.Score = AScore.Score();
    result.Accuracy = ASpeed.Accuracy();
    result.KeysPerMinute = ASpeed.KeysPerMinute();
    result.KanaPerSecond = ASpeed.KanaPerSecond();
    result.Misses = AScore.Miss();
    result.BestCombo = AScore.Combo();
    result.TypingTime = ASpeed.TypingTime();
    result.MostMissed = MostMissed(AScore);
    result.NewBest = AStored && AScore.Score() > (ABest ? ABest->Score() : 0);
    return result;
}
