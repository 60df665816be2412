#include "play/KeyWatchUnit.h"

#include "play/KeyReplayUnit.h"
#include "typing/TypingUnit.h"

namespace {

// The character the next key types at; empty once the play is finished.
QString Target(const TTyping& ATyping) {
    return ATyping.TypeChar().isEmpty() ? ATyping.InputNew().left(1) : ATyping.InputNow();
}

} // namespace

TKeyWatch::TKeyWatch(const TTyping& ATyping)
    : FSuccess(ATyping.Score().Success()), FMiss(ATyping.Score().Miss()), FLine(ATyping.Index()),
      FTarget(Target(ATyping)) {}

TKeyLogEntry TKeyWatch::Entry(const TTyping& ATyping, quint16 AKey, quint32 ATime) const {
    TKeyLogEntry entry;
    entry.Time = ATime;
    entry.Key = AKey;
    const int completed = ATyping.Score().Success() - FSuccess;
    if (AKey == KeyEnter) {
        // The line given up, at the character it stopped at.
        entry.What = TKeyAction::Enter;
        entry.Kana = FTarget;
    } else if (completed > 0) {
        entry.What = ATyping.Index() != FLine ? TKeyAction::LineDone : TKeyAction::Completed;
        entry.Kana = ATyping.FinishChar().left(completed);
    } else {
        entry.What = ATyping.Score().Miss() > FMiss ? TKeyAction::Wrong : TKeyAction::Accepted;
        entry.Kana = Target(ATyping);
    }
    return entry;
}
