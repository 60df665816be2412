// The readings of a karaoke lyric file: "@Ruby<n>=base,reading" lines, with an
// optional time range "[mm:ss:xx]" for each, laid over the lines they name.
#pragma once

#include "data/LrcTagUnit.h"
#include "data/LyricSheetUnit.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct TRubyDefinition {
    QString Base;
    QString Reading;
    std::optional<qint64> From;  // none: from the start of the song
    std::optional<qint64> Until; // none: to its end
    bool Ranged() const { return From || Until; }
};

// The definition in the value after "@Ruby<n>="; nothing, with AError (a
// reason), when it is not "base,reading" with at most two times after it.
std::optional<TRubyDefinition> ParseRubyDefinition(QStringView AValue, QString* AError);

// A line to lay the readings over: its text, and the times inside it.
struct TRubyLine {
    TLyricSheetLine* Line;
    QList<TLrcWordTime> WordTimes;
};

// Lays the definitions over the lines, in the order they are sung. Each line is
// read from left to right, the longest base matching first. An occurrence sung
// within a ranged definition's times takes that one; otherwise the n-th
// definition without times of a base is read at the n-th such occurrence, the
// last one at every later occurrence.
void ApplyRubies(const QList<TRubyDefinition>& ADefinitions, QList<TRubyLine>& ALines);
