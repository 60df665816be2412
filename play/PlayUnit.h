// The play without a window: one typing play on the title the player started,
// its effect pool and the script engine that moves it, the finish that ranks,
// stores and records a scored play, and the frame step that moves the score roll,
// the combo pop and the effects on. The strip only draws what it holds.
#pragma once

#include "data/KeyLogStoreUnit.h"
#include "data/TextFileUnit.h"
#include "effects/ScriptUnit.h"
#include "play/GhostUnit.h"
#include "play/LoopPracticeUnit.h"
#include "play/MissCueUnit.h"
#include "play/SongClockUnit.h"
#include "play/TimedPlayUnit.h"
#include "typing/PlayResultUnit.h"
#include "typing/PlaySpeedUnit.h"
#include "typing/RomajiGuideUnit.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtGlobal>

#include <memory>
#include <optional>

class TConfig;
class TEffect;
class THistory;
class TPSScript;
class TScores;
class TScriptHost;
class TTyping;
class TWords;
class TWordsItem;

// Where the reading line's target character stands on the strip now, in the
// reading line's font and colour: the next completed characters' effects start
// from the x of the frame before.
struct TTargetPlace {
    int X = 0;
    int Y = 0;
    QFont Font;
    QColor Color;
};

// What the last key press did, for the key sounds.
enum class TKeyOutcome {
    None,     // nothing was judged (ignored, or Enter)
    Hit,      // accepted by a rule
    Miss,     // fitted no spelling
    LineDone, // completed the last character of its line
};

class TPlay : public QObject {
    Q_OBJECT
public:
    // The settings, the titles, the score store and the history are borrowed and
    // must outlive the play. No title is played yet. ATick is the tick the keys
    // and the score record are timed on.
    TPlay(const TConfig* AConfig, TWords* AWords, TScores* AScores, THistory* AHistory,
          QObject* AParent = nullptr, TTickSource ATick = MonotonicTick);
    ~TPlay() override;

    // Loads and compiles the effect script of the settings, then starts title
    // AIndex; an index outside the titles starts no title. The title starts
    // whatever the load's outcome; the effects are off when no script could be
    // read (no name, or a FileError).
    TLoadEffectResult Start(qintptr AIndex);
    // The same on a title of the play's own, not one of the titles (a drill):
    // its play is never stored, whatever the mode. Index stays as it was.
    TLoadEffectResult StartItem(std::unique_ptr<TWordsItem> AItem);
    // One key press (a virtual-key code; 13 gives up the line). False when no
    // play runs and the key was ignored. Every key the play takes goes into its
    // key log. The key that ends a scored play ranks it, offers it to the score
    // store, saves the store and appends the play to the history. AAt is when
    // the key was pressed on the clock, where the window knows it; else now. A
    // timed play judges the key at that time and ignores it while the current
    // line waits for its time. ATick is when it was pressed on the system's tick
    // (its event's own time where the window has one), which the live speed, the
    // score record and the key log are timed by; else the tick now.
    bool Key(quint16 AKey, std::optional<qint64> AAt = std::nullopt,
             std::optional<quint32> ATick = std::nullopt);
    // The current title again from its first line, with a cleared score; timed
    // when timed play is chosen and the title has its timing.
    void Restart();
    // Ends the play without storing it: no title is played until the next start.
    void End();

    // Timed play chosen: the next start or restart of a title with timing plays
    // in time with the song.
    bool TimedChosen() const { return FTimedChosen; }
    void SetTimedChosen(bool AValue) { FTimedChosen = AValue; }
    // The played title's timing, when it has a file that matches it.
    const std::optional<TTiming>& Timing() const { return FTiming; }
    // Why the played title's timing file was not taken, the first time a start
    // of that title met it; nothing after that.
    std::optional<TFileError> TakeTimingError();
    // The rules of the timed play; Timed() is false in an untimed play.
    const TTimedPlay& Timed() const { return *FTimed; }
    // The song's time as the player hears it at the last frame or key.
    qint64 HeardTime() const { return FHeardTime; }
    // How much later than the clock the player hears the song, in milliseconds.
    int Latency() const { return FLatency; }
    void SetLatency(int AValue) { FLatency = AValue; }
    // The music ended: a timed play ends with it, the rest of its lines lost.
    void MusicEnded();
    // Where timed plays are stored, apart from the untimed best; none stores
    // them nowhere but in the history.
    void SetTimedScores(TScores* AScores) { FTimedScores = AScores; }

    // How fast the music of a timed play plays, in hundredths. A play finished
    // at another speed than full goes into the history with its speed, and into
    // no score store: its best would not compare with the others.
    int Rate() const { return FLoop ? FLoop->Rate() : FRate; }
    void SetRate(int AHundredths) { FRate = AHundredths; }
    // Loops lines AFirst to ALast (from 0) of a running timed play, each pass
    // from the lead-in; with the speed ladder when ALadder. The play is practice
    // from then on, also after the loop is stopped: nothing of it is stored.
    // The reason, for the player, when the loop cannot start.
    std::optional<QString> StartLoop(int AFirst, int ALast, bool ALadder);
    // The loop ends; the play goes on from where it is, at full speed.
    void StopLoop();
    // The loop while it runs; null otherwise.
    const TLoopPractice* Loop() const { return FLoop ? &*FLoop : nullptr; }
    // One frame's worth of time while the strip shows the play (AShown): the
    // pieces shown by the last frame move a step on, the characters completed
    // since spawn two effects each where the target stood at the last frame, and
    // the shown score rolls a step. ATarget is where the target stands now.
    void Step(bool AShown, const TTargetPlace& ATarget);
    // One timer tick: a frame step, then the combo pop shrinks.
    void Tick(bool AShown, const TTargetPlace& ATarget);
    // Whether the next frame step or tick would change the picture: a growing
    // or shrinking combo pop, and while the play shows, live effect pieces, a
    // score roll that has not come to rest or completed characters not spawned.
    bool Moving(bool AShown) const;

    // The live speed and accuracy of the running play, fed key by key.
    const TPlaySpeed& Speed() const { return FSpeed; }
    // The figures as the strip shows them: taken anew at most once a second of
    // keys, and at every line's end, so that they can be read while they change.
    const TPlaySpeed& ShownSpeed() const { return FShownSpeed; }
    // The keys still to type in the current line, following the player's
    // spellings; empty without a running play.
    const QString& Guide() const { return FGuideText; }
    // The line being typed, from 1, and the title's line count; 0 of 0 without
    // a title.
    int LineNumber() const;
    int LineCount() const;
    // The cue of the last miss on the target; the tick moves it on.
    const TMissCue& MissCue() const { return FMissCue; }
    // What the last key press did.
    TKeyOutcome LastKey() const { return FLastKey; }

    // The result of the play that ended last, scored or practice, timed or not:
    // kept until the next start, restart or end, or until DismissResult.
    const std::optional<TPlayResult>& Result() const { return FResult; }
    void DismissResult() { FResult.reset(); }

    // What the store's save after the last stored play gave.
    const std::optional<TFileError>& StoreError() const { return FStoreError; }

    // A replay: the play is fed the keys of a log and is no play of the
    // player's. It keeps no key log, stores nothing and goes into no history,
    // whatever the mode. Set before the start.
    bool Replaying() const { return FReplaying; }
    void SetReplaying(bool AValue) { FReplaying = AValue; }

    // Scored (the music mode) or practice: read when a play ends.
    bool Scored() const { return FScored; }
    void SetScored(bool AValue) { FScored = AValue; }

    // The index of the title last asked for by Start: -1 before the first, and
    // possibly outside the titles.
    int Index() const { return FIndex; }
    // The title the play runs on; null when no title is played.
    TWordsItem* PlayedItem() const { return FPlayedItem; }
    TTyping* Typing() const { return FTyping.get(); }
    TEffect* Effect() const { return FEffect.get(); }
    TPSScript* Script() const { return FPSScript.get(); }
    // The x at which the target stood at the last frame of a play.
    int EffectX() const { return FEffectX; }
    // The combo pop as of the last frame: the enlargement the strip draws.
    int ComboPop() const { return FComboPop; }

    // The play's clock: the song's position while its music plays, the tick
    // otherwise; it reads 0 at every start and restart.
    TSongClock& Clock() { return FClock; }

    // The ghost racing the play: the best play of the title (or the play before,
    // by the settings) timed like this one; null without one.
    const TGhost* Ghost() const { return FGhost.get(); }
    // Where the ghost stands at the play's time as of the last key or tick.
    std::optional<TGhostPlace> GhostPlace() const;
    // How much later than the ghost the player reached where they stand, in
    // milliseconds (less than 0: the player was there first); nothing before
    // the first step or where the ghost never got.
    std::optional<qint64> GhostBehind() const;

    // The key logs: the running play's, and those kept.
    const TKeyLogStore& KeyLogs() const { return FKeyLogs; }

signals:
    // A finished scored play was offered to the score store and the history.
    void Stored();
    // The play ended without a finish: its title went or its lines changed.
    void Ended();
    // The effect script ran into its limits and was halted; once per load.
    void ScriptHalted();
    // A pass of the loop begins: the music goes to the pass's start at its rate.
    void LoopPassStarted(qint64 APosition, int ARate);
    // The loop ended: the music plays on at full speed.
    void LoopStopped();

private:
    TLoadEffectResult StartOn(TWordsItem* AItem);
    void BeginLog();
    // The play's last line is over: it is ranked, its result kept, and a
    // scored play stored.
    void Finish();
    // The play ends in the store and the history when it finishes.
    bool Records() const { return FScored && !FLooped && !FOwnItem && !FReplaying; }
    void BeginPass();
    // A tick or key of the loop at ANow: whether ANow lies in the pass. The
    // rest of the stretch's last line is lost at its end, and the next pass
    // begins. Times at or past the end before the pass was seen to run (the
    // music's report of the place before the seek) are passed over.
    bool LoopAt(qint64 ANow);
    // Feeds the speed and the guide with what the key press AKey did.
    void Judged(quint16 AKey, quint32 ATick, int AMissBefore, int ALineBefore);
    // The shown figures and the guide after a change of the play.
    void ShowSpeed(std::optional<quint32> ATick);
    void UpdateGuide();
    // Ends the play when the time ran out on its last line.
    void FinishIfEnded();
    // The song's time now as the player hears it.
    qint64 Heard();
    void EndPlay();
    // The ghost of the play just begun, from the logs kept.
    void ChooseGhost();
    // The play's time on the ghost's clock (AHeard: the song's time of a key,
    // ATick: the tick of the key or now), and where the player stands.
    void FollowGhost(std::optional<qint64> AHeard, quint32 ATick);
    void ReportHalt();
    void TitleAboutToBeRemoved(int AIndex);
    void TitleChanged(int AIndex);

    const TConfig* FConfig;
    TWords* FWords;
    TScores* FScores;
    THistory* FHistory;
    // The script engine and its host interface, made before the pool that runs it.
    std::unique_ptr<TPSScript> FPSScript;
    std::unique_ptr<TScriptHost> FScriptHost;
    std::unique_ptr<TTyping> FTyping;
    std::unique_ptr<TEffect> FEffect;
    int FIndex = -1;
    TWordsItem* FPlayedItem = nullptr;    // the title the play was started on, borrowed
    std::unique_ptr<TWordsItem> FOwnItem; // a title of the play's own, never stored
    TTickSource FTick;
    quint32 FStartTick = 0; // the tick at the play's start
    quint32 FKeyTick = 0;   // the tick of the key being typed: the record times by it
    TKeyLogStore FKeyLogs;
    TSongClock FClock;
    bool FScored = true;
    bool FReplaying = false;
    bool FHaltReported = false;
    std::optional<TFileError> FStoreError;
    int FEffectX = 0;
    int FComboPop = 0;
    std::unique_ptr<TTimedPlay> FTimed;
    bool FTimedChosen = false;
    std::optional<TTiming> FTiming;
    std::optional<TFileError> FTimingError;
    QStringList FTimingReported; // titles whose timing error was told
    TScores* FTimedScores = nullptr;
    int FLatency = 0;
    qint64 FHeardTime = 0;
    int FRate = 100;
    std::optional<TLoopPractice> FLoop;
    bool FLooped = false;    // a loop ran in this play
    bool FPassArmed = false; // the pass's time was seen before its end
    TPlaySpeed FSpeed;
    TPlaySpeed FShownSpeed;
    std::optional<quint32> FShownAt; // the key time FShownSpeed was taken at
    QString FGuideText;              // the guide after the last change of the play
    TRomajiGuide FGuide;
    TMissCue FMissCue;
    TKeyOutcome FLastKey = TKeyOutcome::None;
    std::optional<TPlayResult> FResult;
    std::unique_ptr<TGhost> FGhost;
    qint64 FGhostNow = 0;     // the play's time on the ghost's clock
    TGhostPlace FPlace;       // where the player stands
    qint64 FPlaceAt = 0;      // when they got there, on the ghost's clock
    bool FPlaceMoved = false; // the player left the start
};
