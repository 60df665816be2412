// The ghost: where an earlier play of the title had got at each moment, from its
// key log, so that the player can race it. A place is a line and the characters
// of it typed; the ghost's places only go forward. Times are milliseconds since
// the ghost's play started, or in a timed play the song's time as heard, which
// the player's play is measured on too.
#pragma once

#include "data/KeyLogUnit.h"

#include <QtGlobal>

#include <compare>
#include <optional>
#include <vector>

class TPlayTitle;
class TTiming;
class TTyping;

struct TGhostPlace {
    int Line = 0;   // the reading line, from 0; the line count once finished
    int Column = 0; // the characters of the line typed or passed over

    // Where ATyping stands.
    static TGhostPlace Of(const TTyping& ATyping);

    auto operator<=>(const TGhostPlace&) const = default;
};

class TGhost {
public:
    // The places of the play of ALog on ATitle, replayed the way the play went:
    // a timed log in time with ATiming (where the title still has it).
    TGhost(const TKeyLogData& ALog, TPlayTitle& ATitle, const TTiming* ATiming = nullptr);

    // The log's play was timed: its times are the song's.
    bool Timed() const { return FTimed; }
    // Where the ghost stood at AAt; before its first key, where the play starts.
    TGhostPlace PlaceAt(qint64 AAt) const;
    // When the ghost first stood at APlace or past it; nothing when it never got
    // that far.
    std::optional<qint64> ReachedAt(const TGhostPlace& APlace) const;
    // How much later than the ghost the player reached APlace, which they
    // reached at AAt: more than 0 when the ghost was there first, less when
    // the player was. Nothing when the ghost never got there.
    std::optional<qint64> Behind(const TGhostPlace& APlace, qint64 AAt) const;

    // The milliseconds from the tick AStart to the tick ANow, across the wrap.
    static qint64 Since(quint32 AStart, quint32 ANow) { return quint32(ANow - AStart); }

private:
    struct TPoint {
        qint64 At;
        TGhostPlace Place;
    };
    std::vector<TPoint> FPoints; // in time order; the first is the start
    bool FTimed = false;
};
