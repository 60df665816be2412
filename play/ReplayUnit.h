// A replay: a kept play shown again on the strip, the real typing play of its
// own fed the keys of the play's log at their times, at full or double speed,
// effects and all. The play is marked a replay: it keeps no key log, stores
// nothing and goes into no history. Its time runs on a clock of its own, so
// that the keys are judged at the ticks and the song's times the log holds: a
// timed play's follows the song where one plays with it, and runs at the
// recorded rate of the song times the speed where none does.
#pragma once

#include "data/KeyLogUnit.h"
#include "play/PlayUnit.h"
#include "play/SongClockUnit.h"

#include <QtGlobal>

#include <memory>
#include <optional>

class TConfig;
class TWords;

class TReplay {
public:
    // The log ALog of a play of title AIndex of AWords, shown at ASpeed times
    // its pace (1 or 2). AWall is the tick the replay's time runs on.
    TReplay(const TConfig* AConfig, TWords* AWords, TKeyLogData ALog, int ASpeed,
            TTickSource AWall = MonotonicTick);
    ~TReplay();
    TReplay(const TReplay&) = delete;
    TReplay& operator=(const TReplay&) = delete;

    // Starts the play on the title from its first line; its time starts now.
    TLoadEffectResult Start(qintptr AIndex);
    // The song of a timed play, played from its start with the replay at
    // SongRate (borrowed; null for none): the replay's time follows it while it
    // plays or is paused, and runs on by itself where it stopped.
    void SetSong(const TSongSource* ASong);
    // How fast the replay's song plays, in hundredths: the play's recorded
    // rate times the speed.
    int SongRate() const { return FPace; }
    // The replay's time: milliseconds since the start, on the song's time for
    // a timed play and on the play's own otherwise, at the replay's speed.
    qint64 Now();
    // Feeds the next key when its time has come; false when none was due.
    bool FeedKey();
    // How many milliseconds of the wall's tick until the next key is due; nothing
    // when no key is left.
    std::optional<qint64> NextKeyIn();
    // The keys are all fed and the play has nothing left to do: it finished, or
    // its log ended before it did. A timed play plays out its song first.
    bool Done() const;
    // One timer tick of the play, at the replay's time; a timed play whose keys
    // are all fed ends with the song's last line.
    void Tick(bool AShown, const TTargetPlace& ATarget);

    TPlay& Play() { return *FPlay; }
    const TPlay& Play() const { return *FPlay; }
    const TKeyLogData& Log() const { return FLog; }
    int Speed() const { return FSpeed; }

private:
    // When the key AIndex is due, on the replay's time.
    qint64 DueAt(size_t AIndex) const;

    TKeyLogData FLog;
    int FSpeed;
    TTickSource FWall;
    // How fast the replay's time runs on the wall's tick, in hundredths.
    int FPace = 100;
    TSongClock FClock;
    std::unique_ptr<TPlay> FPlay;
    size_t FNext = 0; // the next key to feed
};
