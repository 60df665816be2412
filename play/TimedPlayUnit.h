// The rules of a play in time with the song: reading line n can be typed from
// its time until the next line's time, and what is left of it then is lost. The
// play asks these rules on every key and every tick, with the song's time as the
// player hears it; they give up the lines whose time ran out and tell whether a
// key may be typed now.
#pragma once

#include "data/TimingUnit.h"

#include <QtGlobal>

#include <optional>

class TTyping;

class TTimedPlay {
public:
    // ATyping is borrowed and must outlive the rules.
    explicit TTimedPlay(TTyping* ATyping) : FTyping(ATyping) {}

    // The typing play starts on its first line in time with ATiming: nothing
    // lost yet.
    void Start(const TTiming& ATiming);
    // Back to the untimed play.
    void Stop();
    // Timed, and the typing play not finished.
    bool Running() const;
    bool Timed() const { return FTiming.has_value(); }

    // Moves the play on to ANow, in milliseconds of the song: every line whose
    // time has run out is given up, its rest lost. The number of lines ended so.
    int CatchUp(qint64 ANow);
    // Whether the current line is open at ANow: its time has come. Keys typed
    // while it is not open are ignored.
    bool Open(qint64 ANow) const;
    // Enter: the rest of the current line is given up and lost.
    void GiveUp();
    // The music ended: the rest of every line is lost and the play finishes.
    void EndAll();

    // The typeable characters lost so far: not typed when their line's time
    // ran out, or given up.
    int Lost() const { return FLost; }
    // While the current line is open and its time has an end: the share of its
    // time left at ANow, from 1 down to 0.
    std::optional<double> TimeLeft(qint64 ANow) const;
    // While the current line waits for its time: how long until then.
    std::optional<qint64> Waiting(qint64 ANow) const;

private:
    // The current line's start; nothing for a line the timing has no time for.
    std::optional<qint64> LineStart() const;
    std::optional<qint64> LineEnd() const;
    void Lose();

    TTyping* FTyping;
    std::optional<TTiming> FTiming;
    int FLost = 0;
};
