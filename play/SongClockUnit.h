// The play's clock, in milliseconds since the play started: the song's position
// while the song plays, the monotonic tick otherwise. The player reports the
// position coarsely (every 100 ms or so); between reports the clock runs on the
// tick, and it takes the reported position again only when the two have drifted
// apart by more than a few milliseconds, so that it does not jitter. A song
// played slower or faster moves its position at its rate, and so does the clock
// between reports.
#pragma once

#include "play/SongSourceUnit.h"
#include "typing/ScoreUnit.h"

#include <QtGlobal>

class TSongClock {
public:
    // How far the running clock and the song's reported position may drift
    // apart before the clock jumps to the position.
    static constexpr qint64 DriftLimit = 10;

    // No song yet: the clock reads 0 now and runs on ATick.
    explicit TSongClock(TTickSource ATick = MonotonicTick);

    // The song the clock follows, borrowed; null for none. The clock goes on
    // from where it stands until the source reports.
    void SetSource(const TSongSource* ASource);
    // The play starts again: the clock reads AAt now (0: the song's start). A
    // song that plays is sought there by its player; the clock takes that from
    // its report.
    void Restart(qint64 AAt = 0);
    // The time now. Reads the source's latest report first.
    qint64 Now();
    // True while the clock follows the song's position (the song plays or is
    // paused), false while it runs on the tick alone.
    bool FollowsSong() const;
    // How fast the clock runs on the tick alone, in hundredths of the tick's
    // pace (100 unless set); a song that plays sets its own. The clock goes on
    // from where it stands.
    void SetPace(int AHundredths);

private:
    void Take(const TSongReport& AReport);
    // The clock's reading at ATick, which may lie a little before the anchor,
    // in hundredths of a millisecond.
    qint64 ValueAt(quint32 ATick) const;
    void Anchor(qint64 AValue, quint32 ATick);
    void AnchorExact(qint64 AHundredths, quint32 ATick);

    TTickSource FTick;
    const TSongSource* FSource = nullptr;
    // The clock reads FValue hundredths of a millisecond at FAnchorTick, and
    // moves on from there at FRate unless the song is paused. The hundredths keep
    // a slow rate's fractions when the clock is read every millisecond.
    qint64 FValue = 0;
    int FRate = 100;
    int FPace = 100;
    quint32 FAnchorTick = 0;
    TSongState FState = TSongState::Stopped;
    quint64 FSerial = 0;
};
