// When a key was pressed, from the key event's own timestamp: the events carry
// the milliseconds of the window system's clock, which runs beside the game's
// tick with an offset of its own. The smallest gap seen between a key's stamp and
// the tick it was handled at is taken as that offset, so that a key handled late
// (behind a redraw, behind other keys) is still judged at its press.
#pragma once

#include <QtGlobal>

class TKeyTimes {
public:
    // A gap beyond this is no late key but a clock that jumped: the offset is
    // taken anew.
    static constexpr qint32 MaxAge = 1000;

    // How many milliseconds before ATick (the game's tick as the key is handled)
    // the key stamped AStamp was pressed; 0 or more.
    qint32 Age(quint64 AStamp, quint32 ATick);

private:
    bool FKnown = false;
    quint32 FOffset = 0; // the tick minus the stamp, both modulo 2^32
};
