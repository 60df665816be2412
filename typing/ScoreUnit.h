// The score record: points, counts, combo, typing time and misses per
// character slot of one play, of the stored best play of a title, or of the
// total over all titles.
#pragma once

#include "typing/CharSlotUnit.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

// A millisecond tick that wraps at 2^32. The record reads the time only
// through such a function, so tests can hand it a clock they drive, and a play
// can time its record by the keys' own times.
using TTickSource = std::function<quint32()>;

// Milliseconds on the system's monotonic clock, truncated to 32 bits (so it
// wraps at 2^32 like any millisecond tick does).
quint32 MonotonicTick();

class TScoreItem {
public:
    // A new record has every field zero (so Rank reads 0) until Clear is
    // called. ATick is the clock used by Input and InputLine.
    explicit TScoreItem(TTickSource ATick = MonotonicTick);

    const QString& Name() const { return FName; }
    void SetName(const QString& AValue) { FName = AValue; }
    int Rank() const { return FRank; }
    void SetRank(int AValue) { FRank = AValue; }
    int CharCnt() const { return FCharCnt; }
    void SetCharCnt(int AValue) { FCharCnt = AValue; }
    int Score() const { return FScore; }
    void SetScore(int AValue) { FScore = AValue; }
    int Success() const { return FSuccess; }
    void SetSuccess(int AValue) { FSuccess = AValue; }
    int Miss() const { return FMiss; }
    void SetMiss(int AValue) { FMiss = AValue; }
    int Combo() const { return FCombo; }
    void SetCombo(int AValue) { FCombo = AValue; }
    quint32 TotalTime() const { return FTotalTime; }
    void SetTotalTime(quint32 AValue) { FTotalTime = AValue; }
    int ComboNow() const { return FComboNow; }
    int Worst1() const { return FWorst1; }
    int Worst2() const { return FWorst2; }
    int Worst3() const { return FWorst3; }

    // Misses per slot; AIndex must be a valid CharSlot.
    int GetCharMiss(int AIndex) const { return FCharMiss[AIndex]; }
    void SetCharMiss(int AIndex, int AValue) { FCharMiss[AIndex] = AValue; }

    // Rank 5, every count, the clock and the miss counters 0; Name and the
    // worst slots stay.
    void Clear();
    // An accepted or absorbed key: 5 points; starts the clock if stopped.
    void Input();
    // A completed character: 20 points, the combo and its bonuses.
    void InputSuccess();
    // A wrong key on the character of slot AChar: breaks the combo.
    void InputMiss(int AChar);
    // A line end: stops the clock, adding the elapsed time; 500 points when
    // the line was finished by typing.
    void InputLine(bool AFinish);
    // Sets Worst1..3 to the three slots with the most misses, most first.
    void UpdateWorst();

private:
    TTickSource FTick;
    QString FName;
    int FRank = 0;
    int FCharCnt = 0;
    int FScore = 0;
    int FSuccess = 0;
    int FMiss = 0;
    int FCombo = 0;
    int FComboNow = 0;
    quint32 FTotalTime = 0;
    quint32 FStartTime = 0; // 0: the clock is stopped
    std::array<int, CharSlotCount> FCharMiss{};
    int FWorst1 = 0;
    int FWorst2 = 0;
    int FWorst3 = 0;
};
