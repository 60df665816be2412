// LRC lines taken apart: the time tags that lead a line ("[mm:ss.xx]" and its
// variants), the metadata tags ("[ti:...]", "[offset:...]"), and the word times
// inside a line ("<mm:ss.xx>", or "[mm:ss:xx]" between the characters of a
// karaoke line). Shared by the timing files and the lyric file import.
#pragma once

#include "data/TextFileUnit.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A line of a file that could not be read, and why (a sentence ending in "。").
struct TLineError {
    int Line = 0; // from 1
    QString Message;
};

// The error for the player: the file, and the line with its reason.
TFileError LineFileError(const QString& AFileName, const TLineError& AError);

// The time between the brackets of a tag, in milliseconds: "mm:ss", "mm:ss.x",
// "mm:ss.xx", "mm:ss.xxx" or "mm:ss:xx"; nothing when it is none of them.
std::optional<qint64> ParseLrcTime(QStringView AText);
// "mm:ss.xx", or "mm:ss.xxx" when the time is not a whole number of hundredths;
// more digits of minutes when it needs them.
QString FormatLrcTime(qint64 AMilliseconds);
// The value of an offset tag ("+500", "-250", "120") in milliseconds.
std::optional<qint64> ParseLrcOffset(QStringView AText);

// A time inside a line: at character Position of the line's text.
struct TLrcWordTime {
    qsizetype Position = 0;
    qint64 Time = 0;
};

struct TLrcLine {
    QList<qint64> Times;           // the time tags that lead the line, in order
    QString Key;                   // a metadata tag's name, lower case; empty for a lyrics line
    QString Value;                 // a metadata tag's value
    QString Text;                  // the rest, without tags, without surrounding blanks
    QList<TLrcWordTime> WordTimes; // the word tags removed from Text
};

// Takes one line apart. False, with AError (a reason), when a tag that starts
// like a time is not one.
bool ParseLrcLine(QStringView ALine, TLrcLine& AOut, QString* AError);
