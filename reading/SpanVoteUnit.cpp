#include "reading/SpanVoteUnit.h"

#include <algorithm>

namespace {

// The pieces [First, Last) of one analysis that read a span.
struct TSpan {
    const TReadingSegment* First;
    const TReadingSegment* Last;

    int Count(TWordSource ASource) const {
        return int(std::count_if(First, Last, [&](const TReadingSegment& ASegment) {
            return ASegment.Source == ASource;
        }));
    }
    // The pieces with something to read.
    int Words() const { return int(Last - First) - Count(TWordSource::Copied); }
};

// True when the second analysis' reading of a span is kept over the first's. The
// rules, in order, each deciding when the two analyses differ in what it looks at:
// 1. A span the lyrics dictionary or a song rule reads keeps that reading: it was
//    written for songs, the second dictionary knows nothing of them.
// 2. Fewer words read character by character (unknown words, a kanji's fallback).
// 3. Fewer proper nouns: a dictionary that reads a common phrase as a name has
//    guessed.
// 4. Fewer words: the analysis that splits a span into more pieces read it as
//    something it is not.
// 5. Else the first analysis, the one the song rules were tuned with.
bool SecondWins(const TSpan& AFirst, const TSpan& ASecond) {
    if (AFirst.Count(TWordSource::Song) + AFirst.Count(TWordSource::Rule) > 0)
        return false;
    for (const TWordSource Source : {TWordSource::Guessed, TWordSource::Proper})
        if (const int First = AFirst.Count(Source), Second = ASecond.Count(Source); First != Second)
            return Second < First;
    return ASecond.Words() < AFirst.Words();
}

QStringView SpanReading(QStringView AReading, const TSpan& ASpan) {
    return AReading.sliced(ASpan.First->ReadingStart,
                           (ASpan.Last - 1)->ReadingEnd - ASpan.First->ReadingStart);
}

// Appends the pieces of ASpan, their reading taken from AFrom.
void AppendSpan(QStringView AFrom, const TSpan& ASpan, QString& AReading,
                std::vector<TReadingSegment>& ASegments) {
    for (const TReadingSegment* Piece = ASpan.First; Piece != ASpan.Last; ++Piece) {
        TReadingSegment& Segment = ASegments.emplace_back(*Piece);
        Segment.ReadingStart = AReading.size();
        AReading += AFrom.sliced(Piece->ReadingStart, Piece->ReadingEnd - Piece->ReadingStart);
        Segment.ReadingEnd = AReading.size();
    }
}

} // namespace

void VoteReadings(QStringView AFirstReading, const std::vector<TReadingSegment>& AFirst,
                  QStringView ASecondReading, const std::vector<TReadingSegment>& ASecond,
                  QString& AReading, std::vector<TReadingSegment>& ASegments) {
    AReading.resize(0);
    ASegments.clear();
    const auto KeepFirst = [&] {
        AReading.resize(0);
        ASegments.clear();
        AppendSpan(AFirstReading, {AFirst.data(), AFirst.data() + AFirst.size()}, AReading,
                   ASegments);
    };
    const TReadingSegment* I = AFirst.data();
    const TReadingSegment* J = ASecond.data();
    const TReadingSegment* const FirstEnd = I + AFirst.size();
    const TReadingSegment* const SecondEnd = J + ASecond.size();
    while (I != FirstEnd && J != SecondEnd) {
        TSpan First{I++, nullptr};
        TSpan Second{J++, nullptr};
        while ((I - 1)->End != (J - 1)->End) {
            if ((I - 1)->End < (J - 1)->End && I != FirstEnd)
                ++I;
            else if ((J - 1)->End < (I - 1)->End && J != SecondEnd)
                ++J;
            else
                return KeepFirst();
        }
        First.Last = I;
        Second.Last = J;
        if (SpanReading(AFirstReading, First) != SpanReading(ASecondReading, Second) &&
            SecondWins(First, Second))
            AppendSpan(ASecondReading, Second, AReading, ASegments);
        else
            AppendSpan(AFirstReading, First, AReading, ASegments);
    }
    if (I != FirstEnd || J != SecondEnd)
        KeepFirst();
}
