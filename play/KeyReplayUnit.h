// One key press fed to a typing play the way a play feeds it, with what it did
// for the key log; and a play replayed from its key log. Both go through the
// same routines, so a log replayed gives exactly the record of its play.
#pragma once

#include "data/KeyLogUnit.h"
#include "typing/ScoreUnit.h"

#include <QtGlobal>

#include <functional>

class TPlayTitle;
class TTimedPlay;
class TTiming;
class TTyping;

// The virtual-key code that gives up the line.
inline constexpr quint16 KeyEnter = 13;

// Feeds AKey to ATyping, which must not be finished: Enter gives up the line;
// any other key is typed, again while the play passes over characters that
// cannot be typed. The entry says what the key did at ATime (milliseconds since
// the play started).
TKeyLogEntry PlayKey(TTyping& ATyping, quint16 AKey, quint32 ATime);
// The same in time with the song, at AHeard (the song's time as the player
// hears it), while ATimed says the current line is open then: Enter gives up the
// line and its rest is lost; passing over characters that cannot be typed stops
// at a line whose time has not come. The entry keeps AHeard.
TKeyLogEntry PlayTimedKey(TTyping& ATyping, TTimedPlay& ATimed, quint16 AKey, qint64 AHeard,
                          quint32 ATime);

// A log fed key by key to ATyping, which was started on the log's title, each
// key at its tick (the start tick plus its time, which ATick is set to before
// the key). A timed log (and ATiming) also ends the lines whose time ran out
// before each key, and after the last key the rest of the song: every line
// left is lost. AAfter hears every change of the play: the time in the log it
// came at (for a timed play, the song's) and whether a key made it.
void ReplayKeys(const TKeyLogData& ALog, TTyping& ATyping, quint32& ATick,
                const TTiming* ATiming = nullptr,
                const std::function<void(qint64 AAt, bool AKey)>& AAfter = {});

// The record of a fresh play of ATitle fed the keys of ALog at their ticks,
// ranked when the keys finished it; keys after the finish are not fed. A timed
// play's log (given the title's timing) replays in time with the song, and the
// rest of the song after its last key is played out, as the music's end does.
TScoreItem ReplayRecord(const TKeyLogData& ALog, TPlayTitle& ATitle,
                        const TTiming* ATiming = nullptr);
