// One key press fed to a typing play the way a play feeds it, with what it did
// for the key log; and a play replayed from its key log. Both go through the
// same routine, so a log replayed gives exactly the record of its play.
#pragma once

#include "data/KeyLogUnit.h"
#include "typing/ScoreUnit.h"

#include <QtGlobal>

class TPlayTitle;
class TTyping;

// The virtual-key code that gives up the line.
inline constexpr quint16 KeyEnter = 13;

// Feeds AKey to ATyping, which must not be finished: Enter gives up the line;
// any other key is typed, again while the play passes over characters that
// cannot be typed. The entry says what the key did at ATime (milliseconds since
// the play started).
TKeyLogEntry PlayKey(TTyping& ATyping, quint16 AKey, quint32 ATime);

// The record of a fresh untimed play of ATitle fed the keys of ALog at their
// ticks, ranked when the keys finished it; keys after the finish are not fed.
// An untimed play's log gives its record exactly. A timed play also lost lines
// to the song's time, which its log does not hold.
TScoreItem ReplayRecord(const TKeyLogData& ALog, TPlayTitle& ATitle);
