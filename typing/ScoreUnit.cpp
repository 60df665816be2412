#include "typing/ScoreUnit.h"

#include <chrono>
#include <utility>

namespace {

struct TComboBonus {
    int Every; // the bonus is paid when the combo reaches a multiple of this
    int Points;
};

// Tested one after the other, each on its own, so the bonuses add up.
constexpr TComboBonus ComboBonuses[] = {{10, 100}, {50, 1000}, {100, 5000}, {500, 100000}};

// Points are 32-bit and wrap like the tick does, instead of overflowing.
int AddPoints(int AScore, int APoints) {
    return static_cast<int>(static_cast<quint32>(AScore) + static_cast<quint32>(APoints));
}

} // namespace

quint32 MonotonicTick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

TScoreItem::TScoreItem(TTickSource ATick)
    : FTick(ATick ? std::move(ATick) : TTickSource(MonotonicTick)) {}

void TScoreItem::Clear() {
    FRank = 5;
    FCharCnt = 0;
    FScore = 0;
    FSuccess = 0;
    FMiss = 0;
    FCombo = 0;
    FComboNow = 0;
    FTotalTime = 0;
    FStartTime = 0;
    FCharMiss.fill(0);
}

void TScoreItem::Input() {
    FScore = AddPoints(FScore, 5);
    if (FStartTime == 0)
        FStartTime = FTick();
}

void TScoreItem::InputSuccess() {
    FScore = AddPoints(FScore, 20);
    ++FSuccess;
    ++FComboNow;
    if (FComboNow > FCombo)
        FCombo = FComboNow;
    for (const TComboBonus& bonus : ComboBonuses) {
        if (FComboNow % bonus.Every == 0)
            FScore = AddPoints(FScore, bonus.Points);
    }
}

void TScoreItem::InputMiss(int AChar) {
    ++FMiss;
    ++FCharMiss[AChar];
    FComboNow = 0;
}

void TScoreItem::InputLine(bool AFinish) {
    if (FStartTime != 0) {
        FTotalTime += FTick() - FStartTime; // unsigned: a wrap in between is harmless
        FStartTime = 0;
    }
    if (AFinish)
        FScore = AddPoints(FScore, 500);
}

void TScoreItem::UpdateWorst() {
    struct TEntry {
        int Slot;
        int Count;
    };
    TEntry list[3] = {{0, 0}, {1, 0}, {2, 0}};
    for (int i = 0; i < CharSlotCount; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (list[j].Count < FCharMiss[i]) {
                for (int k = 2; k > j; --k)
                    list[k] = list[k - 1];
                list[j] = {i, FCharMiss[i]};
                break;
            }
        }
    }
    FWorst1 = list[0].Slot;
    FWorst2 = list[1].Slot;
    FWorst3 = list[2].Slot;
}
