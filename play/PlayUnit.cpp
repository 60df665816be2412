#include "play/PlayUnit.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "effects/EffectUnit.h"
#include "effects/PSScriptUnit.h"
#include "play/KeyReplayUnit.h"
#include "play/KeyWatchUnit.h"
#include "typing/TypingUnit.h"

#include <QDateTime>

TPlay::TPlay(const TConfig* AConfig, TWords* AWords, TScores* AScores, THistory* AHistory,
             QObject* AParent, TTickSource ATick)
    : QObject(AParent), FConfig(AConfig), FWords(AWords), FScores(AScores), FHistory(AHistory),
      FPSScript(std::make_unique<TPSScript>()),
      FScriptHost(std::make_unique<TScriptHost>(FPSScript.get())),
      // The record is timed by the keys' ticks, as their log keeps them.
      FTyping(std::make_unique<TTyping>([this] { return FKeyTick; })),
      FEffect(std::make_unique<TEffect>(FPSScript.get())),
      FTick(ATick ? std::move(ATick) : TTickSource(MonotonicTick)),
      FTimed(std::make_unique<TTimedPlay>(FTyping.get())) {
    connect(FWords, &TWords::TitleAboutToBeRemoved, this,
            [this](int AIndex) { TitleAboutToBeRemoved(AIndex); });
    connect(FWords, &TWords::TitleChanged, this, [this](int AIndex) { TitleChanged(AIndex); });
}

TPlay::~TPlay() = default;

TLoadEffectResult TPlay::Start(qintptr AIndex) {
    FIndex = int(AIndex);
    const TLoadEffectResult loaded =
        StartOn(AIndex >= 0 && AIndex < FWords->Count() ? FWords->GetItem(FIndex) : nullptr);
    FOwnItem.reset();
    return loaded;
}

TLoadEffectResult TPlay::StartItem(std::unique_ptr<TWordsItem> AItem) {
    const TLoadEffectResult loaded = StartOn(AItem.get());
    // The title played before goes only once the typing let go of it.
    FOwnItem = std::move(AItem);
    return loaded;
}

TLoadEffectResult TPlay::StartOn(TWordsItem* AItem) {
    FHaltReported = false;
    const TLoadEffectResult loaded = FScriptHost->LoadEffect(FConfig->Effect());
    // Without a script that could be read the effects are off until the next start.
    FEffect->SetActive(loaded.Outcome == TLoadEffectOutcome::Ok ||
                       loaded.Outcome == TLoadEffectOutcome::CompileError);
    FPlayedItem = AItem;
    FTiming.reset();
    FTimingError.reset();
    if (FPlayedItem) {
        TTimingLoad timing = LoadTiming(*FPlayedItem);
        FTiming = std::move(timing.Timing);
        FTimingError = std::move(timing.Error);
    }
    FTyping->Start(FPlayedItem);
    Restart();
    return loaded;
}

std::optional<TFileError> TPlay::TakeTimingError() {
    if (!FTimingError || !FPlayedItem || FTimingReported.contains(FPlayedItem->FileName()))
        return std::nullopt;
    FTimingReported << FPlayedItem->FileName();
    return FTimingError;
}

// Every start and restart is a play of its own with a log of its own.
void TPlay::BeginLog() {
    FStartTick = FTick();
    FKeyTick = FStartTick;
    if (!FPlayedItem || FReplaying) {
        FKeyLogs.End();
        return;
    }
    TKeyLogHead head{FPlayedItem->FileName(), FPlayedItem->Title(), FStartTick};
    head.Timed = FTimed->Timed();
    head.Latency = head.Timed ? FLatency : 0;
    head.Rate = head.Timed ? Rate() : TLoopPractice::FullRate;
    FKeyLogs.Begin(head, QDateTime::currentDateTime());
}

void TPlay::ChooseGhost() {
    FGhost.reset();
    FGhostNow = 0;
    FPlace = {};
    FPlaceAt = 0;
    FPlaceMoved = false;
    // A drill and a replay race nobody.
    const bool ownTitle =
        FIndex >= 0 && FIndex < FWords->Count() && FWords->GetItem(FIndex) == FPlayedItem;
    if (!FPlayedItem || !ownTitle || FReplaying || FConfig->Ghost() == TGhostChoice::None)
        return;
    const bool timed = FTimed->Timed();
    const std::optional<TKeyLogData> log =
        FKeyLogs.GhostLog(FPlayedItem->FileName(), timed, FConfig->Ghost() == TGhostChoice::Best);
    if (!log || log->Keys.empty())
        return;
    FGhost = std::make_unique<TGhost>(*log, *FPlayedItem, timed ? &*FTiming : nullptr);
    FPlace = TGhostPlace::Of(*FTyping);
    FGhostNow = timed ? FHeardTime : 0;
}

void TPlay::FollowGhost(std::optional<qint64> AHeard, quint32 ATick) {
    if (!FGhost)
        return;
    // A timed ghost runs on the song's time, an untimed one on the play's.
    FGhostNow = FGhost->Timed() ? AHeard.value_or(FHeardTime) : TGhost::Since(FStartTick, ATick);
    const TGhostPlace place = TGhostPlace::Of(*FTyping);
    if (place != FPlace) {
        FPlace = place;
        FPlaceAt = FGhostNow;
        FPlaceMoved = true;
    }
}

std::optional<TGhostPlace> TPlay::GhostPlace() const {
    if (!FGhost)
        return std::nullopt;
    return FGhost->PlaceAt(FGhostNow);
}

std::optional<qint64> TPlay::GhostBehind() const {
    if (!FGhost || !FPlaceMoved)
        return std::nullopt;
    return FGhost->Behind(FPlace, FPlaceAt);
}

bool TPlay::Key(quint16 AKey, std::optional<qint64> AAt, std::optional<quint32> ATick) {
    if (FTyping->Finished())
        return false;
    const quint32 tick = ATick ? *ATick : FTick();
    const int missBefore = FTyping->Score().Miss();
    const int lineBefore = FTyping->Index();
    FLastKey = TKeyOutcome::None;
    std::optional<qint64> heard;
    if (FTimed->Timed()) {
        // The lines whose time ran out before the key are over first, at the
        // tick of the key before, as a tick would have ended them; a key before
        // the current line's time is ignored, not missed.
        heard = AAt ? *AAt - FLatency : Heard();
        // A key past the end of a pass belongs to none: the tick begins the next.
        if (FLoop && !LoopAt(*heard))
            return false;
        if (FTimed->CatchUp(*heard) > 0) {
            FSpeed.GaveUp();
            ShowSpeed(std::nullopt);
            UpdateGuide();
            if (FTyping->Finished()) {
                Finish();
                return true;
            }
        }
        if (!FTimed->Open(*heard))
            return false;
    }
    // The record and the log time the key by its tick, never before the key
    // before, so that the record's line times stay whole.
    if (qint32(tick - FKeyTick) > 0)
        FKeyTick = tick;
    const quint32 time = FKeyTick - FStartTick; // across the wrap of the tick
    // Enter gives up the line; any other key is typed, again while the play
    // passes over characters that cannot be typed.
    const TKeyLogEntry entry =
        heard ? PlayTimedKey(*FTyping, *FTimed, AKey, *heard, time) : PlayKey(*FTyping, AKey, time);
    if (!FReplaying)
        FKeyLogs.Add(entry);
    Judged(AKey, tick, missBefore, lineBefore);
    FollowGhost(heard, FKeyTick);
    // Only the key that ends the play gets here with it finished.
    if (FTyping->Finished())
        Finish();
    return true;
}

void TPlay::Judged(quint16 AKey, quint32 ATick, int AMissBefore, int ALineBefore) {
    if (AKey == KeyEnter) {
        FSpeed.GaveUp();
        FGuide.Typed(AKey, *FTyping);
        ShowSpeed(std::nullopt);
        UpdateGuide();
        return;
    }
    FSpeed.Typed(ATick, *FTyping);
    FGuide.Typed(AKey, *FTyping);
    UpdateGuide();
    if (FTyping->Score().Miss() > AMissBefore) {
        FLastKey = TKeyOutcome::Miss;
        FMissCue.Miss();
    } else {
        FLastKey = FTyping->Index() != ALineBefore ? TKeyOutcome::LineDone : TKeyOutcome::Hit;
        FMissCue.Clear();
    }
    // A line's end shows the figures at once, and the next key again.
    const bool lineEnded = FTyping->Index() != ALineBefore;
    ShowSpeed(lineEnded ? std::nullopt : std::optional<quint32>(ATick));
}

// ATick: the key's time; nothing for a line's end, after which the next key
// shows the figures again.
void TPlay::ShowSpeed(std::optional<quint32> ATick) {
    constexpr quint32 ShownFor = 1000;
    if (ATick && FShownAt && quint32(*ATick - *FShownAt) < ShownFor)
        return;
    FShownSpeed = FSpeed;
    FShownAt = ATick;
}

void TPlay::UpdateGuide() {
    FGuideText = FGuide.Text(*FTyping);
}

int TPlay::LineNumber() const {
    return FPlayedItem ? qMin(FTyping->Index() + 1, LineCount()) : 0;
}

int TPlay::LineCount() const {
    return FPlayedItem ? int(FPlayedItem->Input().size()) : 0;
}

void TPlay::Finish() {
    FTyping->UpdateScore();
    // Timed plays have a store of their own: the untimed best keeps its meaning.
    const bool timed = FTimed->Timed();
    TScores* store = timed ? FTimedScores : FScores;
    // A loop's passes and plays at another speed are never a best.
    const bool best = Records() && Rate() == TLoopPractice::FullRate;
    // The best as it stood before this play, for the result.
    const int stored = store ? store->SearchItem(FPlayedItem->FileName()) : -1;
    const std::optional<TScoreItem> before =
        stored >= 0 ? std::optional<TScoreItem>(*store->GetItem(stored)) : std::nullopt;
    FResult = PlayResultOf(FTyping->Score(), FSpeed, before ? &*before : nullptr, best && store);
    if (!Records())
        return;
    std::optional<TFileError> unsaved;
    if (store && best) {
        store->RegScore(FPlayedItem->FileName(), FTyping->Score());
        // The store is saved at once, so that a crash later loses no stored play.
        unsaved = store->SaveFile();
        FStoreError = unsaved;
    }
    // Every scored play also goes into the history; a failure waits for the close.
    THistoryPlay play = THistory::PlayOf(QDateTime::currentDateTime(), FPlayedItem->FileName(),
                                         FPlayedItem->Title(), FTyping->Score());
    play.Timed = timed;
    play.Rate = timed ? Rate() : TLoopPractice::FullRate;
    // The play's key log, when it holds every key.
    play.KeyLog = FKeyLogs.LogName();
    const bool listed = FHistory->Append(play);
    // The log ends with the score, so that the best play's log is known by it:
    // last of all, once the store and the history hold the play. A kill before
    // leaves a log that claims no score, never one the records do not have.
    if (best && !unsaved && listed)
        FKeyLogs.Finish(FTyping->Score().Score());
    emit Stored();
}

void TPlay::FinishIfEnded() {
    if (FTimed->CatchUp(FHeardTime) == 0)
        return;
    FSpeed.GaveUp();
    ShowSpeed(std::nullopt);
    UpdateGuide();
    if (FTyping->Finished())
        Finish();
}

std::optional<QString> TPlay::StartLoop(int AFirst, int ALast, bool ALadder) {
    if (!FTimed->Timed() || !FTiming)
        return QStringLiteral("区間のくり返しは、曲に合わせて進むプレイの中でだけ使えます。");
    if (const std::optional<QString> wrong = TLoopPractice::Check(*FTiming, AFirst, ALast))
        return wrong;
    FLoop.emplace(AFirst, ALast, ALadder);
    FLooped = true;
    // The passes go back and again: no ghost follows them.
    FGhost.reset();
    BeginPass();
    return std::nullopt;
}

void TPlay::StopLoop() {
    if (!FLoop)
        return;
    FLoop.reset();
    emit LoopStopped();
}

void TPlay::BeginPass() {
    // Each pass is a play of its own from the stretch's first line: its record
    // is that pass's.
    FTyping->Restart(FLoop->First());
    FMissCue.Clear();
    FLastKey = TKeyOutcome::None;
    FResult.reset();
    UpdateGuide();
    FTimed->Start(*FTiming);
    const qint64 start = FLoop->Start(*FTiming);
    FClock.Restart(start);
    FHeardTime = start - FLatency;
    FPassArmed = false;
    emit LoopPassStarted(start, FLoop->Rate());
}

bool TPlay::LoopAt(qint64 ANow) {
    const qint64 end = FLoop->End(*FTiming);
    if (!FPassArmed) {
        if (ANow >= end)
            return false;
        FPassArmed = true;
    }
    if (ANow < end)
        return true;
    // What is left of the stretch when its time is over is lost, and the pass
    // is judged with it.
    FTimed->CatchUp(end);
    FLoop->PassEnded(FTyping->Score().Miss() == 0 && FTimed->Lost() == 0);
    BeginPass();
    return false;
}

qint64 TPlay::Heard() {
    FHeardTime = FClock.Now() - FLatency;
    return FHeardTime;
}

void TPlay::Restart() {
    StopLoop();
    FLooped = false;
    FTyping->Restart();
    FSpeed.Clear();
    FShownSpeed.Clear();
    FShownAt.reset();
    FGuide.Clear();
    FMissCue.Clear();
    FLastKey = TKeyOutcome::None;
    FResult.reset();
    FClock.Restart();
    if (FTimedChosen && FTiming && FPlayedItem)
        FTimed->Start(*FTiming);
    else
        FTimed->Stop();
    FHeardTime = -FLatency;
    UpdateGuide();
    BeginLog();
    ChooseGhost();
}

void TPlay::MusicEnded() {
    // Without its music the loop is over, and so is the play.
    StopLoop();
    if (!FTimed->Running())
        return;
    FTimed->EndAll();
    FSpeed.GaveUp();
    Finish();
}

void TPlay::Step(bool AShown, const TTargetPlace& ATarget) {
    FComboPop = FTyping->ComboTime();
    // Without a running play, and while the strip does not show it, the effects
    // stand still and the completed characters wait.
    if (!AShown || FTyping->Finished())
        return;
    FEffect->Step();
    // Two effects for every completion.
    const QString& finished = FTyping->FinishChar();
    if (!finished.isEmpty()) {
        FEffect->Add(FEffectX, ATarget.Y, ATarget.Font, ATarget.Color, finished);
        FEffect->Add(FEffectX, ATarget.Y, ATarget.Font, ATarget.Color, finished);
        FTyping->SetFinishChar(QString());
    }
    FEffectX = ATarget.X;
    FTyping->RollScore();
    ReportHalt();
}

void TPlay::Tick(bool AShown, const TTargetPlace& ATarget) {
    // Time moves a timed play on even while no key comes, and a loop also
    // after the stretch's last line was typed.
    if (FLoop) {
        if (LoopAt(Heard()))
            FTimed->CatchUp(FHeardTime);
    } else if (FTimed->Running()) {
        Heard();
        FinishIfEnded();
    }
    FollowGhost(std::nullopt, FTick());
    Step(AShown, ATarget);
    FTyping->Update();
    FMissCue.Tick();
}

bool TPlay::Moving(bool AShown) const {
    // A timed play moves with the song: its lines end on time, and a loop's
    // passes.
    if (FTimed->Running() || FLoop)
        return true;
    if (FTyping->ComboTime() > 0 || FComboPop != FTyping->ComboTime())
        return true;
    if (FMissCue.Showing() && !FTyping->Finished())
        return true;
    if (!AShown || FTyping->Finished())
        return false;
    // The ghost runs on with the play's time.
    if (FGhost)
        return true;
    return FEffect->Live() || FTyping->ScoreRolling() || !FTyping->FinishChar().isEmpty();
}

// An effect script that ran into its limits was halted by the pool, in the
// middle of a frame; the player is told once, after it.
void TPlay::ReportHalt() {
    if (!FPSScript->Halted() || FHaltReported)
        return;
    FHaltReported = true;
    emit ScriptHalted();
}

void TPlay::End() {
    EndPlay();
}

void TPlay::EndPlay() {
    StopLoop();
    FLooped = false;
    FPlayedItem = nullptr;
    FKeyLogs.End();
    FTiming.reset();
    FTimed->Stop();
    FTyping->Start(nullptr);
    FMissCue.Clear();
    FGuideText.clear();
    FResult.reset();
    FOwnItem.reset();
    FGhost.reset();
    emit Ended();
}

void TPlay::TitleAboutToBeRemoved(int AIndex) {
    // The title list deletes a title at once and posts the new title count later;
    // the play must not outlive its title meanwhile.
    if (FPlayedItem && FWords->GetItem(AIndex) == FPlayedItem) {
        FIndex = -1;
        EndPlay();
    } else if (AIndex < FIndex) {
        --FIndex; // the same title, one place up
    }
}

void TPlay::TitleChanged(int AIndex) {
    // The play's lines were replaced under it: its position and score belong to
    // the old text, so it ends unstored and no title is played.
    if (FPlayedItem && FWords->GetItem(AIndex) == FPlayedItem)
        EndPlay();
}
