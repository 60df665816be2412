#include "play/KeyReplayUnit.h"

#include "play/KeyWatchUnit.h"
#include "play/TimedPlayUnit.h"
#include "typing/TypingUnit.h"

#include <limits>
#include <memory>

TKeyLogEntry PlayKey(TTyping& ATyping, quint16 AKey, quint32 ATime) {
    const TKeyWatch watch(ATyping);
    if (AKey == KeyEnter)
        ATyping.NextText();
    else
        while (!ATyping.Typing(AKey) && !ATyping.Finished()) {
        }
    return watch.Entry(ATyping, AKey, ATime);
}

TKeyLogEntry PlayTimedKey(TTyping& ATyping, TTimedPlay& ATimed, quint16 AKey, qint64 AHeard,
                          quint32 ATime) {
    const TKeyWatch watch(ATyping);
    if (AKey == KeyEnter)
        ATimed.GiveUp();
    else
        while (!ATyping.Typing(AKey) && !ATyping.Finished() && ATimed.Open(AHeard)) {
        }
    TKeyLogEntry entry = watch.Entry(ATyping, AKey, ATime);
    entry.Heard = AHeard;
    return entry;
}

void ReplayKeys(const TKeyLogData& ALog, TTyping& ATyping, quint32& ATick, const TTiming* ATiming,
                const std::function<void(qint64, bool)>& AAfter) {
    std::unique_ptr<TTimedPlay> timed;
    if (ALog.Head.Timed && ATiming) {
        timed = std::make_unique<TTimedPlay>(&ATyping);
        timed->Start(*ATiming);
    }
    auto after = [&](qint64 AAt, bool AKey) {
        if (AAfter)
            AAfter(AAt, AKey);
    };
    // The lines whose time ran out by AUntil end one by one, each at its end.
    auto catchUp = [&](qint64 AUntil) {
        while (timed->Running()) {
            const int line = ATyping.LineIndex();
            const std::optional<qint64> end = line < ATiming->LineCount()
                                                  ? ATiming->LineEnd(line)
                                                  : std::optional<qint64>(AUntil);
            if (!end || *end > AUntil || timed->CatchUp(*end) == 0)
                return;
            after(*end, false);
        }
    };
    for (const TKeyLogEntry& key : ALog.Keys) {
        if (ATyping.Finished())
            break;
        // The lines whose time ran out before the key ended before it, at the
        // tick of the key before, as the play ended them.
        if (timed && key.Heard) {
            catchUp(*key.Heard);
            if (ATyping.Finished() || !timed->Open(*key.Heard))
                continue;
        }
        ATick = ALog.Head.StartTick + key.Time; // across the wrap of the tick
        if (timed && key.Heard)
            PlayTimedKey(ATyping, *timed, key.Key, *key.Heard, key.Time);
        else
            PlayKey(ATyping, key.Key, key.Time);
        after(key.Heard.value_or(key.Time), true);
    }
    // The rest of the song plays out: the lines end at their times, the last
    // with the music.
    if (timed && timed->Running()) {
        catchUp(std::numeric_limits<qint64>::max());
        // The song's end is not in the log: the play ends no sooner than its
        // last line's time and its last key.
        const int line = ATyping.LineIndex();
        qint64 last = line < ATiming->LineCount() ? ATiming->LineStart(line) : 0;
        if (!ALog.Keys.empty())
            last = qMax(last, ALog.Keys.back().Heard.value_or(0));
        timed->EndAll();
        after(last, false);
    }
}

TScoreItem ReplayRecord(const TKeyLogData& ALog, TPlayTitle& ATitle, const TTiming* ATiming) {
    // The record reads the tick of the key it is fed, as the play's did; the
    // record handed back keeps its clock.
    const auto tick = std::make_shared<quint32>(ALog.Head.StartTick);
    TTyping typing([tick] { return *tick; });
    typing.Start(&ATitle);
    ReplayKeys(ALog, typing, *tick, ATiming);
    if (typing.Finished())
        typing.UpdateScore();
    return typing.Score();
}
