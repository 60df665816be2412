// The figures shown after a play: what the score record and the speed hold at
// its end, the characters missed most in it and whether it beat the best the
// score store kept for its title.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class TScoreItem;
class TPlaySpeed;

struct TMissedChar {
    QString Name; // the slot's display string
    int Misses;
};

struct TPlayResult {
    int Rank = 5;
    int Score = 0;
    double Accuracy = 0; // 0 to 1
    double KeysPerMinute = 0;
    double KanaPerSecond = 0;
    int Misses = 0;
    int BestCombo = 0;
    qint64 TypingTime = 0; // milliseconds, the time the speeds are taken over
    // Up to three characters, most missed first, ties in slot order; only
    // characters that were missed.
    std::vector<TMissedChar> MostMissed;
    bool NewBest = false;
};

// The result of the play whose record is AScore (ranked already) and whose speed
// is ASpeed. ABest: the title's stored record as it was before the play was
// offered to the store, null when the title has none. AStored: the play is
// offered to the store (a scored play); a practice play never beats the best.
// The store keeps a play whose score is higher than the stored one, and so a
// play beats the best exactly then; a title without a record has a best of 0.
TPlayResult PlayResultOf(const TScoreItem& AScore, const TPlaySpeed& ASpeed,
                         const TScoreItem* ABest, bool AStored);
