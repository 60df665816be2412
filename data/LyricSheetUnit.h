// A lyric file as read for import: its lines in the order they are sung, each
// with its start and the readings the file gives for parts of it.
#pragma once

#include <QList>
#include <QString>

#include <optional>

// The reading the file gives for Length characters of a line from Start.
struct TRubySpan {
    qsizetype Start = 0;
    qsizetype Length = 0;
    QString Reading;
};

struct TLyricSheetLine {
    qint64 Start = 0; // milliseconds of the music
    QString Text;
    QList<TRubySpan> Rubies; // in line order, never overlapping
};

struct TLyricSheet {
    QString Title;  // empty when the file names none
    QString Artist; // empty when the file names none
    QList<TLyricSheetLine> Lines;
    // The end of the last line; none when it lasts until the music ends.
    std::optional<qint64> End;
    // False for a file of lyrics without any time: the lines are all it gives.
    bool Timed = true;
};
