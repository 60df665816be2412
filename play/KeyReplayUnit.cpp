#include "play/KeyReplayUnit.h"

#include "typing/TypingUnit.h"

#include <memory>

namespace {

// The character the next key types at; empty once the play is finished.
QString Target(const TTyping& ATyping) {
    return ATyping.TypeChar().isEmpty() ? ATyping.InputNew().left(1) : ATyping.InputNow();
}

} // namespace

TKeyLogEntry PlayKey(TTyping& ATyping, quint16 AKey, quint32 ATime) {
    TKeyLogEntry entry;
    entry.Time = ATime;
    entry.Key = AKey;
    if (AKey == KeyEnter) {
        entry.What = TKeyAction::Enter;
        entry.Kana = Target(ATyping);
        ATyping.NextText();
        return entry;
    }
    const int success = ATyping.Score().Success();
    const int miss = ATyping.Score().Miss();
    const int line = ATyping.Index();
    while (!ATyping.Typing(AKey) && !ATyping.Finished()) {
    }
    const int completed = ATyping.Score().Success() - success;
    if (completed > 0) {
        entry.What = ATyping.Index() != line ? TKeyAction::LineDone : TKeyAction::Completed;
        entry.Kana = ATyping.FinishChar().left(completed);
    } else {
        entry.What = ATyping.Score().Miss() > miss ? TKeyAction::Wrong : TKeyAction::Accepted;
        entry.Kana = Target(ATyping);
    }
    return entry;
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
