/*
 * Replays a key log once through a fresh typing play into a list of points whose places strictly
 * rise and whose times never fall, so both lookups can binary search it, by time or by place.
 */
#include "play/GhostUnit.h"

#include "play/KeyReplayUnit.h"
#include "typing/TypingUnit.h"

#include <algorithm>
#include <limits>

TGhostPlace TGhostPlace::Of(const TTyping& ATyping) {
    if (ATyping.Finished())
        return {ATyping.LineIndex(), 0};
    return {ATyping.LineIndex(), int(ATyping.InputOld().size())};
}

TGhost::TGhost(const TKeyLogData& ALog, TPlayTitle& ATitle, const TTiming* ATiming)
    : FTimed(ALog.Head.Timed && ATiming) {
    quint32 tick = ALog.Head.StartTick;
    // The clock reads tick by reference: ReplayKeys sets it before each key.
    TTyping typing([&tick] { return tick; });
    typing.Start(&ATitle);
    // In a timed play even a negative time finds this point.
    FPoints.push_back({FTimed ? std::numeric_limits<qint64>::min() : 0, TGhostPlace::Of(typing)});
    ReplayKeys(ALog, typing, tick, ATiming, [&](qint64 AAt, bool) {
        const TGhostPlace place = TGhostPlace::Of(typing);
        // A wrong key, or a key of romaji not yet complete, moves nothing.
        if (place > FPoints.back().Place)
            FPoints.push_back({qMax(AAt, FPoints.back().At), place});
    });
}

TGhostPlace TGhost::PlaceAt(qint64 AAt) const {
    // The last point at or before AAt.
    const auto after =
        std::upper_bound(FPoints.begin() + 1, FPoints.end(), AAt,
                         [](qint64 AValue, const TPoint& APoint) { return AValue < APoint.At; });
    // Never before the first point, as the search starts at the second.
    return std::prev(after)->Place;
}

std::optional<qint64> TGhost::ReachedAt(const TGhostPlace& APlace) const {
    // A place jumped over counts as reached at the next point: with {0,2} at 300 and {1,0} at 700,
    // {0,5} gives 700.
    const auto point = std::lower_bound(
        FPoints.begin(), FPoints.end(), APlace,
        [](const TPoint& APoint, const TGhostPlace& AValue) { return APoint.Place < AValue; });
    if (point == FPoints.end())
        return std::nullopt;
    return point->At;
}

std::optional<qint64> TGhost::Behind(const TGhostPlace& APlace, qint64 AAt) const {
    const std::optional<qint64> reached = ReachedAt(APlace);
    if (!reached)
        return std::nullopt;
    // The timed start point holds the smallest qint64, which would overflow the subtraction; it
    // counts as 0.
    return AAt - qMax(*reached, qint64(0));
}
