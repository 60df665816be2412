// What the play's clock needs of the music player: the player's last report of
// where the song is and whether it moves, stamped with the tick it came at. The
// player of the program and the tests' fake one implement it.
#pragma once

#include <QtGlobal>

enum class TSongState { Stopped, Playing, Paused };

// One report of the player: a new one whenever the position or the state changed.
struct TSongReport {
    TSongState State = TSongState::Stopped;
    qint64 Position = 0; // milliseconds into the song
    quint32 Tick = 0;    // when the report came, on the clock's millisecond tick
    quint64 Serial = 0;  // counts the reports, so that a repeated position is still new
    int Rate = 100;      // how fast the song plays, in hundredths: the position moves
                         // Rate / 100 ms per millisecond of the tick
};

class TSongSource {
public:
    virtual ~TSongSource() = default;
    virtual TSongReport Report() const = 0;
};
