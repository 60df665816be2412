// A piece of a line's reading as the reading service builds it: which text it reads,
// which part of the reading reads it, and where that reading came from, so that two
// analyses of one line can be compared and chosen between piece by piece.
#pragma once

#include <QString>

// Where a piece's reading came from, for the choice between two analyses.
enum class TWordSource : unsigned char {
    Copied,     // kana, marks and spaces, copied as they are
    Dictionary, // a word of the system dictionary
    Proper,     // a proper noun of the system dictionary (a name it guessed from)
    Song,       // a row of the lyrics dictionary: a song reading or a classical form
    Rule,       // a song rule that reads the span whole (dates, greetings)
    Guessed,    // an unknown word read character by character, or a kanji's fallback row
};

// One piece of a reading: the span [Start, End) of the line's text it reads, in
// UTF-16 code units, and the span [ReadingStart, ReadingEnd) of the line's reading
// that reads it. The pieces follow one another in the text and in the reading.
struct TReadingSegment {
    qsizetype Start = 0;
    qsizetype End = 0;
    qsizetype ReadingStart = 0;
    qsizetype ReadingEnd = 0;
    QString Everyday; // the everyday reading a modern song takes instead, or empty
    QString Others;   // other readings of the word nearly as likely, joined by ／
    TWordSource Source = TWordSource::Copied;
};
