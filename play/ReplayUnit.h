// A replay: a kept play shown again on the strip, the real typing play of its
// own fed the keys of the play's log at their times, at full or double speed,
// effects and all. The play is marked a replay: it keeps no key log, stores
// nothing and goes into no history. Its time runs on a clock of its own, so
// that the keys are judged at the ticks and the song's times the log holds.
#pragma once

#include "data/KeyLogUnit.h"
#include "play/PlayUnit.h"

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
    // The replay's time: milliseconds since the start, at its speed.
    qint64 Now() const;
    // Feeds the next key when its time has come; false when none was due.
    bool FeedKey();
    // How many milliseconds of the wall's tick until the next key is due; nothing
    // when no key is left.
    std::optional<qint64> NextKeyIn() const;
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
    quint32 FWallStart = 0;
    std::unique_ptr<TPlay> FPlay;
    size_t FNext = 0; // the next key to feed
};
