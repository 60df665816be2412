// What a title asks of its player, for the title list: the characters to type,
// the speed a timed title needs at its busiest, and the best speed the player
// reached on it by the history.
#pragma once

#include "data/HistoryUnit.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TTiming;

// The characters of AReading that are typed (those with a romaji rule).
int TypeableCount(const QStringList& AReading);

// The speed a title of the reading lines AReading needs in time with ATiming:
// the characters of its busiest lines (the quarter of its timed lines that ask
// most characters a second, at least one) over their time, in characters per
// second. Nothing when no line with characters has a time of its own.
std::optional<double> NeededSpeed(const QStringList& AReading, const TTiming& ATiming);

// The level of a needed speed: 1 up to 1 character a second, one more for each
// further character a second, at most 10.
int SpeedLevel(double ACharsPerSecond);

// The best speed of each title in APlays by its file name, in completed
// characters per second of typing time, as the history's chart takes it.
QHash<QString, double> BestSpeeds(const std::vector<THistoryPlay>& APlays);
