#include "play/ReplayUnit.h"

#include "data/TimingUnit.h"
#include "play/KeyReplayUnit.h"
#include "typing/TypingUnit.h"

TReplay::TReplay(const TConfig* AConfig, TWords* AWords, TKeyLogData ALog, int ASpeed,
                 TTickSource AWall)
    : FLog(std::move(ALog)), FSpeed(qBound(1, ASpeed, 4)), FWall(std::move(AWall)),
      FPace(FSpeed * (FLog.Head.Timed ? qBound(10, FLog.Head.Rate, 400) : 100)), FClock(FWall) {
    // A timed play's keys lie on the song's time, which moved at the song's
    // rate; an untimed play's on the tick.
    FClock.SetPace(FPace);
    // The play's tick is the log's: its start tick plus the replay's time.
    TTickSource tick = [this] { return FLog.Head.StartTick + quint32(Now()); };
    // No score store and no history: a replay is never a play of the player's.
    FPlay = std::make_unique<TPlay>(AConfig, AWords, nullptr, nullptr, nullptr, tick);
    FPlay->Clock() = TSongClock(tick);
    FPlay->SetReplaying(true);
    FPlay->SetScored(false);
}

TReplay::~TReplay() = default;

TLoadEffectResult TReplay::Start(qintptr AIndex) {
    FPlay->SetTimedChosen(FLog.Head.Timed);
    FPlay->SetLatency(FLog.Head.Latency);
    FClock.Restart();
    FNext = 0;
    return FPlay->Start(AIndex);
}

void TReplay::SetSong(const TSongSource* ASong) {
    FClock.SetSource(ASong);
}

qint64 TReplay::Now() {
    return FClock.Now();
}

qint64 TReplay::DueAt(size_t AIndex) const {
    const TKeyLogEntry& key = FLog.Keys[AIndex];
    // A timed key comes when the song as heard reaches its time: the clock runs
    // the latency ahead of what is heard.
    if (FPlay->Timed().Timed() && key.Heard)
        return *key.Heard + FLog.Head.Latency;
    return key.Time;
}

bool TReplay::FeedKey() {
    if (FNext >= FLog.Keys.size() || FPlay->Typing()->Finished() || DueAt(FNext) > Now())
        return false;
    const TKeyLogEntry& key = FLog.Keys[FNext++];
    const bool timed = FPlay->Timed().Timed() && key.Heard;
    FPlay->Key(key.Key,
               timed ? std::optional<qint64>(*key.Heard + FLog.Head.Latency) : std::nullopt,
               FLog.Head.StartTick + key.Time);
    return true;
}

std::optional<qint64> TReplay::NextKeyIn() {
    if (FNext >= FLog.Keys.size() || FPlay->Typing()->Finished())
        return std::nullopt;
    const qint64 left = DueAt(FNext) - Now();
    return qMax<qint64>(0, (left * 100 + FPace - 1) / FPace);
}

bool TReplay::Done() const {
    if (FPlay->Typing()->Finished())
        return true;
    return FNext >= FLog.Keys.size() && !FPlay->Timed().Running();
}

void TReplay::Tick(bool AShown, const TTargetPlace& ATarget) {
    FPlay->Tick(AShown, ATarget);
    // The song's end is not in the log: once the keys are fed, a last line
    // that lasts until the music ends is over at once.
    const TTyping& typing = *FPlay->Typing();
    const std::optional<TTiming>& timing = FPlay->Timing();
    if (FNext >= FLog.Keys.size() && FPlay->Timed().Running() && timing &&
        (typing.LineIndex() >= timing->LineCount() - 1) && !timing->LineEnd(typing.LineIndex()))
        FPlay->MusicEnded();
}
