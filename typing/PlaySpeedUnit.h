// Live speed and accuracy of a typing play, fed key by key: keys per minute and
// kana per second over the typing time so far, and the share of keys that were
// no miss. The figure without the first reaction: the wait before a line's first
// key is not typing time.
//
// What counts:
// - A key: a key the play used, that is one a rule accepted (also the one that
//   completes a character) or an N absorbed after ん. These are the successes of
//   the accuracy; a wrong key is a miss. Enter is no key, and a key that only
//   passed over characters without a rule at the very end of the title is none
//   either.
// - Kana: the characters completed (a combination spelling completes two);
//   letters, digits and marks of a reading count like kana.
// - Typing time: for every line, from the first key the play judged on it (a
//   success or a miss) to its last. A line ends with the key that completes its
//   last character, or with Enter, which adds no time of its own. An N absorbed
//   after a ん that ended a line still belongs to that line.
// - Accuracy: successes / (successes + misses).
// A figure with nothing to measure reads 0: both speeds while the typing time is
// 0, the accuracy before the first key. Times are milliseconds of a tick that
// wraps at 2^32; every span is taken across the wrap.
#pragma once

#include "typing/ScoreUnit.h"

#include <QtGlobal>

class TTyping;

class TPlaySpeed {
public:
    // Every figure 0. Call at every start and restart of the play.
    void Clear();
    // Right after the play judged one key press at ATime (once per press, after
    // the play passed over what it had to): reads what the key did from APlay.
    void Typed(quint32 ATime, const TTyping& APlay);
    // Right after Enter gave up the line.
    void GaveUp();

    int Keys() const { return FKeys; }
    int Misses() const { return FMisses; }
    int Kana() const { return FKana; }
    // Milliseconds.
    qint64 TypingTime() const;
    double KeysPerMinute() const;
    double KanaPerSecond() const;
    // From 0 to 1.
    double Accuracy() const;

    // The time of a key event: its own timestamp where it has one (not 0),
    // else ATick. Only the low 32 bits are kept, as every tick here wraps there.
    static quint32 KeyTime(quint64 ATimestamp, TTickSource ATick = MonotonicTick);

private:
    void CloseLine();

    int FKeys = 0;
    int FMisses = 0;
    int FKana = 0;
    int FSeenSuccess = 0; // the play's counts after the key before
    int FSeenMiss = 0;
    bool FLineOpen = false;
    bool FAnyKey = false; // FLastKey holds a key's time
    quint32 FLineStart = 0;
    quint32 FLastKey = 0;
    qint64 FClosedTime = 0; // the lines ended so far
};
