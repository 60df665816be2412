// The ghost's place as a table over times, from a small log: before its first
// key, in the middle of a line, after Enter, after the end, across the wrap of
// the tick; and a timed ghost that also loses lines to the song's time.
#include "play/GhostUnit.h"

#include "data/TimingUnit.h"
#include "play/KeyReplayUnit.h"
#include "typing/PlayTitleUnit.h"

#include <gtest/gtest.h>

namespace {

class TTitle : public TPlayTitle {
public:
    explicit TTitle(QStringList AInput) : FBase(AInput), FInput(std::move(AInput)) {}
    const QStringList& Base() const override { return FBase; }
    const QStringList& Input() const override { return FInput; }
    void Exec() const override {}

private:
    QStringList FBase;
    QStringList FInput;
};

TKeyLogEntry Key(quint32 ATime, char AKey, std::optional<qint64> AHeard = std::nullopt) {
    TKeyLogEntry entry;
    entry.Time = ATime;
    entry.Key = AKey == '\n' ? KeyEnter : quint16(AKey);
    entry.Heard = AHeard;
    return entry;
}

TEST(Ghost, PlaceOverTimes) {
    TTitle title({QStringLiteral("かき"), QStringLiteral("くけ")});
    TKeyLogData log;
    log.Head.StartTick = 4294967000u; // the play's tick wraps during it
    log.Keys = {Key(100, 'K'), Key(200, 'A'), Key(300, 'X'), Key(400, 'K'),
                Key(500, 'I'), Key(700, 'K'), Key(800, 'U'), Key(900, '\n')};
    const TGhost ghost(log, title);
    EXPECT_FALSE(ghost.Timed());
    const struct {
        const char* Name;
        qint64 At;
        TGhostPlace Place;
    } cases[] = {
        {"before the first key", 0, {0, 0}},
        {"romaji typed, the kana not yet", 150, {0, 0}},
        {"mid-line", 250, {0, 1}},
        {"a miss moves nothing", 399, {0, 1}},
        {"the line done", 500, {1, 0}},
        {"the next line's first kana", 850, {1, 1}},
        {"after Enter, which ended the play", 900, {2, 0}},
        {"long after the end", 3600000, {2, 0}},
        {"across the wrap of the tick",
         TGhost::Since(log.Head.StartTick, 4294967000u + 510u),
         {1, 0}},
    };
    for (const auto& c : cases) {
        const TGhostPlace place = ghost.PlaceAt(c.At);
        EXPECT_EQ(place.Line, c.Place.Line) << c.Name;
        EXPECT_EQ(place.Column, c.Place.Column) << c.Name;
    }
    EXPECT_EQ(TGhost::Since(4294967000u, 250u), 546);
    // When the ghost got to a place, and how much later the player did.
    EXPECT_EQ(ghost.ReachedAt({0, 1}), 200);
    EXPECT_EQ(ghost.ReachedAt({1, 0}), 500);
    EXPECT_EQ(ghost.ReachedAt({2, 0}), 900);
    EXPECT_EQ(ghost.ReachedAt({3, 0}), std::nullopt);
    EXPECT_EQ(ghost.Behind({0, 1}, 600), 400);
    EXPECT_EQ(ghost.Behind({1, 0}, 300), -200);
    EXPECT_EQ(ghost.Behind({0, 0}, 0), 0);
}

TEST(Ghost, ATimedGhostLosesLinesAtTheirTime) {
    TTitle title({QStringLiteral("かき"), QStringLiteral("く"), QStringLiteral("け")});
    const TTiming timing({0, 2000, 4000}, 6000);
    TKeyLogData log;
    log.Head.Timed = true;
    log.Head.Latency = 30;
    // The ticks run beside the song's time; the song's time is the ghost's.
    log.Keys = {Key(530, 'K', 500), Key(630, 'A', 600), Key(2530, 'K', 2500), Key(2630, 'U', 2600)};
    const TGhost ghost(log, title, &timing);
    EXPECT_TRUE(ghost.Timed());
    const struct {
        qint64 At;
        TGhostPlace Place;
    } cases[] = {
        {-30, {0, 0}},  {599, {0, 0}},  {600, {0, 1}},  {1999, {0, 1}}, {2000, {1, 0}},
        {2599, {1, 0}}, {2600, {2, 0}}, {5999, {2, 0}}, {6000, {3, 0}}, {99999, {3, 0}},
    };
    for (const auto& c : cases) {
        const TGhostPlace place = ghost.PlaceAt(c.At);
        EXPECT_EQ(place.Line, c.Place.Line) << c.At;
        EXPECT_EQ(place.Column, c.Place.Column) << c.At;
    }
    // Without the title's timing the log replays untimed: no line is lost.
    const TGhost untimed(log, title);
    EXPECT_FALSE(untimed.Timed());
    EXPECT_EQ(untimed.PlaceAt(5000).Line, 0);
}

} // namespace
