#include "play/PlayUnit.h"

#include "data/ConfigUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"
#include "effects/EffectUnit.h"
#include "effects/PSScriptUnit.h"
#include "play/KeyReplayUnit.h"
#include "typing/TypingUnit.h"

#include <QDateTime>

TPlay::TPlay(const TConfig* AConfig, TWords* AWords, TScores* AScores, THistory* AHistory,
             QObject* AParent, TTickSource ATick)
    : QObject(AParent), FConfig(AConfig), FWords(AWords), FScores(AScores), FHistory(AHistory),
      FPSScript(std::make_unique<TPSScript>()),
      FScriptHost(std::make_unique<TScriptHost>(FPSScript.get())),
      // The record is timed by the keys' own times, as their log keeps them.
      FTyping(std::make_unique<TTyping>([this] { return FKeyTime; })),
      FEffect(std::make_unique<TEffect>(FPSScript.get())),
      FTick(ATick ? std::move(ATick) : TTickSource(MonotonicTick)) {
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
    FTyping->Start(FPlayedItem);
    FClock.Restart();
    BeginLog();
    return loaded;
}

// Every start and restart is a play of its own with a log of its own.
void TPlay::BeginLog() {
    if (!FPlayedItem) {
        FKeyLogs.End();
        return;
    }
    FStartTick = FTick();
    FKeyLogs.Begin({FPlayedItem->FileName(), FPlayedItem->Title(), FStartTick},
                   QDateTime::currentDateTime());
}

bool TPlay::Key(quint16 AKey, quint32 ATime) {
    if (FTyping->Finished())
        return false;
    FKeyTime = ATime;
    FKeyLogs.Add(PlayKey(*FTyping, AKey, ATime - FStartTick)); // across the wrap of the tick
    // Only the key that ends the play gets here with it finished; a title of
    // the play's own is never stored.
    if (FTyping->Finished() && FScored && !FOwnItem)
        Finish();
    return true;
}

void TPlay::Finish() {
    FTyping->UpdateScore();
    FScores->RegScore(FPlayedItem->FileName(), FTyping->Score());
    // The store is saved at once, so that a crash later loses no stored play.
    FStoreError = FScores->SaveFile();
    // The log ends with the score, so that the best play's log is known by it.
    FKeyLogs.Finish(FTyping->Score().Score());
    // Every scored play also goes into the history, with the name of its log
    // when the log holds every key; a failure waits for the close.
    THistoryPlay play = THistory::PlayOf(QDateTime::currentDateTime(), FPlayedItem->FileName(),
                                         FPlayedItem->Title(), FTyping->Score());
    play.KeyLog = FKeyLogs.LogName();
    FHistory->Append(play);
    emit Stored();
}

void TPlay::Restart() {
    FTyping->Restart();
    FClock.Restart();
    BeginLog();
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
    Step(AShown, ATarget);
    FTyping->Update();
}

bool TPlay::Moving(bool AShown) const {
    if (FTyping->ComboTime() > 0 || FComboPop != FTyping->ComboTime())
        return true;
    if (!AShown || FTyping->Finished())
        return false;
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
    FPlayedItem = nullptr;
    FTyping->Start(nullptr);
    FOwnItem.reset();
    FKeyLogs.End();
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
