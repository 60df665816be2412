// The player's weak kana, read from key logs: for each kana how often it was
// missed of the times it came, the key typed instead of it most often, and the
// pairs of kana with the longest median time from one to the next.
//
// A kana is what one completing key completed (a combination spelling completes
// two at once, "きゃ", and counts as one). The wrong keys on the way to it are
// its misses; a line given up with Enter counts its target as come and, when a
// key was wrong on it, missed. A pair is two kana completed one after the other
// on one line: the first of a line follows nothing.
#pragma once

#include "data/KeyLogUnit.h"

#include <QString>
#include <QtGlobal>

#include <vector>

struct TKanaMiss {
    QString Kana;
    int Came = 0;    // times the kana was to be typed
    int Missed = 0;  // of them, times at least one key was wrong
    QString Instead; // the key typed instead most often ("" without misses)
    int InsteadCount = 0;

    double Rate() const { return Came > 0 ? double(Missed) / Came : 0; }
    bool operator==(const TKanaMiss&) const = default;
};

struct TSlowPair {
    QString First;
    QString Second;
    int Count = 0;
    quint32 Median = 0; // milliseconds from the first's completion to the second's

    bool operator==(const TSlowPair&) const = default;
};

class TWeakKana {
public:
    // A kana or pair seen fewer times says nothing yet.
    static constexpr int LeastCount = 3;

    // The figures of ALogs.
    explicit TWeakKana(const std::vector<TKeyLogData>& ALogs);

    // Every kana that came at least LeastCount times and was missed, the
    // highest rate first (of equal rates, the more misses first, then in kana
    // order).
    const std::vector<TKanaMiss>& Kana() const { return FKana; }
    // Every pair seen at least LeastCount times, the slowest first (then the
    // more frequent, then in kana order).
    const std::vector<TSlowPair>& Pairs() const { return FPairs; }
    // The miss rate of AKana; 0 for a kana not among Kana().
    double RateOf(const QString& AKana) const;

private:
    std::vector<TKanaMiss> FKana;
    std::vector<TSlowPair> FPairs;
};
