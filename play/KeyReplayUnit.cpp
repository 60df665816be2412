#include "play/KeyReplayUnit.h"

#include "play/KeyWatchUnit.h"
#include "typing/TypingUnit.h"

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

TScoreItem ReplayRecord(const TKeyLogData& ALog, TPlayTitle& ATitle) {
    // The record reads the tick of the key it is fed, as the play's did; the
    // record handed back keeps its clock.
    const auto tick = std::make_shared<quint32>(ALog.Head.StartTick);
    TTyping typing([tick] { return *tick; });
    typing.Start(&ATitle);
    for (const TKeyLogEntry& key : ALog.Keys) {
        if (typing.Finished())
            break;
        *tick = ALog.Head.StartTick + key.Time; // across the wrap of the tick
        PlayKey(typing, key.Key, key.Time);
    }
    if (typing.Finished())
        typing.UpdateScore();
    return typing.Score();
}
