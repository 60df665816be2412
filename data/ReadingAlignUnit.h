// What a player's correction of a filled-in reading teaches: the lyrics line is
// laid against the reading the fill gave and against the reading saved, kana
// against kana, and each run of kanji whose reading changed is a word learned
// with its new reading. Where the kana leave a run's reading in doubt nothing is
// learned of it.
#pragma once

#include "reading/LearnedReadingUnit.h"

#include <QList>
#include <QString>

#include <optional>

// The longest lyrics line that is laid against its reading; longer lines teach
// nothing.
inline constexpr qsizetype MaxAlignedLine = 256;

// A run of kanji of a lyrics line and the span of a reading that reads it, in
// UTF-16 code units of each; Certain is false when the kana allow more than one
// span.
struct TAlignedRun {
    qsizetype Start = 0;
    qsizetype End = 0;
    qsizetype ReadingStart = 0;
    qsizetype ReadingEnd = 0;
    bool Certain = false;
};

// The runs of kanji of ALyrics, in order, each with the span of AReading that
// reads it; nothing when AReading cannot be the reading of ALyrics (a kana of the
// lyrics missing from it, a run without reading) or the line is too long. Kana
// of the lyrics stand for themselves (katakana as hiragana), spaces for any
// spaces or none, other marks (Latin letters, digits, punctuation) for any
// characters or none.
std::optional<QList<TAlignedRun>> AlignReading(const QString& ALyrics, const QString& AReading);

// The words ALyrics teaches when AFilled, its filled-in reading, was saved as
// ASaved: every run of kanji whose reading is certain in both and changed, with
// its saved reading in hiragana.
QList<TLearnedWord> LearnCorrections(const QString& ALyrics, const QString& AFilled,
                                     const QString& ASaved);

// The same over the lines of a title. A word read in two ways among the lines
// saved (changed in one, left or changed otherwise in another) teaches nothing.
QList<TLearnedWord> LearnCorrections(const QStringList& ALyrics, const QStringList& AFilled,
                                     const QStringList& ASaved);
