// The main window: the borderless, always-on-top strip that owns every other object
// of the program, hands the key presses, the title starts and the timer's ticks to
// the play, draws the play after each (every 100 ms while something moves on the
// strip, and not at all while nothing does), and saves everything when it closes.
#pragma once

#include "app/WindowMoveUnit.h"
#include "data/KeyLogUnit.h"
#include "data/TextFileUnit.h"
#include "play/KeyTimeUnit.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <future>
#include <memory>
#include <optional>

class QComboBox;
class QKeyEvent;
class QTimer;
class QWindow;
class QToolButton;
class TConfig;
class TEffect;
struct TFileError;
struct TLoadEffectResult;
class THistory;
class TKeySound;
class TLayoutMode;
class TLyrikeyTitleForm;
class TMusicPlayer;
class TPlay;
class TReplay;
class TScoreForm;
class TScores;
class TSongClock;
class TStrip;
class TStripNotice;
class TStripSurface;
class TTapMusic;
class TTyping;
struct TTargetPlace;
class TWords;
class TWordsItem;

class TLyrikeyForm : public QWidget {
    Q_OBJECT
public:
    // Builds the program from the files in the current directory (FormCreate).
    explicit TLyrikeyForm(QWidget* AParent = nullptr);
    // Runs the closing work if it has not run yet.
    ~TLyrikeyForm() override;

    // The closing work (FormDestroy): saves scores, titles and settings, once; later
    // calls do nothing. Files that could not be written are listed in one message box
    // and on standard error. Returns the list.
    QStringList FormDestroy();
    bool Destroyed() const { return FDestroyed; }

    // Paints the play onto the off-screen image of the drawing surface; changes
    // nothing of the play.
    void DrawStrip();

    // The road of one key press, given its virtual-key code and, where the event
    // had one, its timestamp in milliseconds.
    void FormKeyDown(quint16 AKey, std::optional<quint64> AStamp = std::nullopt);
    // Every 100 ms while something on the strip moves: a tick of the play, then
    // the redraw. The timer stops when nothing moves.
    void Timer1Timer();

    // Read access for the tests and benchmarks.
    TConfig* Config() const { return FConfig.get(); }
    TWords* Words() const { return FWords.get(); }
    TScores* Score() const { return FScore.get(); }
    TScores* TimedScore() const { return FTimedScore.get(); }
    THistory* History() const { return FHistory.get(); }
    TPlay* Play() const { return FPlay.get(); }
    TTyping* Typing() const;
    TEffect* Effect() const;
    TLyrikeyTitleForm* TitleForm() const { return FTitleForm.get(); }
    TScoreForm* ScoreForm() const { return FScoreForm.get(); }
    TLayoutMode* Layout() const { return FLayout; }
    int Index() const;
    int EffectX() const;
    const QImage& StripImage() const;
    QWidget* Surface() const;
    QComboBox* ModeBox() const { return ComboBox2; }
    QToolButton* LayoutButton() const { return ToolButton3; }
    QToolButton* ScoreButton() const { return ToolButton6; }
    QToolButton* AboutButton() const { return ToolButton9; }
    QToolButton* ExitButton() const { return ToolButton8; }
    QTimer* Timer() const { return Timer1; }
    QToolButton* MusicButton() const { return ToolButton1; }
    QToolButton* TimedButton() const { return ToolButton10; }
    QToolButton* CalibrateButton() const { return ToolButton11; }
    // Null until the first press of the music button.
    TMusicPlayer* Music() const { return FMusic.get(); }
    TStripNotice* Notice() const { return FNotice; }
    TKeySound* KeySound() const { return FKeySound.get(); }
    TSongClock& Clock();
    bool Topmost() const { return FTopmost; }
    // The replay the strip shows instead of the play; null while none does.
    TReplay* Replay() const { return FReplay.get(); }

    // Shows the kept play whose key log is ALogName on the strip at ASpeed
    // times its pace, until it ends or a key is pressed. The player's play
    // ends first, unstored where it still ran.
    void StartReplay(const QString& ALogName, int ASpeed);
    // The replay is over: the strip goes back to the title list, with no title
    // played.
    void StopReplay();

    // Button handlers.
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton6Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ComboBox2CloseUp();
    void ToolButton10Click();
    void ToolButton11Click();

signals:
    // The window has closed and its closing work is done: the program can end.
    void Closed();

protected:
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void BuildForm();
    void FormCreate();
    void FormActivate();
    // Another window of the program became active: the strip leaves the top band
    // until it is activated itself, and ACompanion comes in front of it.
    void EditFormActivate(QWindow* ACompanion);
    void SetTopmost(bool AOn);
    // Hands the window to the system's move; false where the system cannot move it.
    bool Image1MouseDown();
    void WMTitleStart(qintptr AWParam);
    // A drill of the player's weak kana from the current title's lines, or all
    // titles', started in the practice mode.
    void StartDrill(bool ACurrentTitle);
    // What every start does after the play started: the script's report, the
    // music, the score window and the keyboard.
    void TitleStarted(const TLoadEffectResult& AStarted);
    void WMTitleUpdate();
    void ListEffects();
    void ReportHaltedScript();
    void ReportStoreSave(const std::optional<TFileError>& AError);
    // The played title's music inside the game, or through the desktop where
    // it cannot be played here.
    void PlayMusic();
    // The music player, made at the first song.
    void MakeMusic();
    // AItem's music inside the game; a song that cannot play here is told.
    void PlaySong(const TWordsItem& AItem);
    // The song of the timed play a replay shows, played with it.
    void PlayReplaySong();
    void MusicFailed(const QString& AReason);
    // The music button shows whether the music plays.
    void ShowMusicState();
    // The music stopped: a timed play ends with it, unless the game itself
    // stopped it to start another.
    void MusicStopped();
    // The timed play button is enabled for a title with timing whose music the
    // game can play; a timed play needs both.
    void UpdateTimedButton();
    bool TimedPlayable() const;
    // A start or restart of the play: timed where chosen and playable, with the
    // music from its start.
    void StartTimed();
    // F7 and F8 in a timed play: the latency a step down or up.
    void AdjustLatency(int AStep);
    // F9 and F11 in a timed play: the loop's first line, then its last line and
    // the loop; a running loop stops.
    void LoopKey(bool ALadder);
    // A pass of the loop begins: the music goes to its start at its rate.
    void LoopPassStarted(qint64 APosition, int ARate);
    void LoadBackImage();
    // Shows the played title's stored record in the score window while it shows.
    void UpdateScoreForm();
    // A frame of the play after a key or a start, then its picture.
    void StepStrip();
    // Where the play's target stands on the strip now.
    TTargetPlace TargetPlace() const;
    // The play the strip shows: a replay's while one runs, else the player's.
    const TPlay& ShownPlay() const;
    // Shows ALog, a play of title AIndex, from its start at ASpeed times its pace.
    void ShowReplay(TKeyLogData ALog, int AIndex, int ASpeed);
    // The replay goes from the strip, and nothing else happens.
    void CloseReplay();
    // Feeds the replay the keys whose time has come, each shown as a key of
    // the player's would be, and waits for the next.
    void FeedReplay();
    // Something may have changed on the strip: the timer runs again, and its next
    // tick shows it.
    void WakeStrip();
    // Presses, moves and releases on the strip's surface, its tool panels and
    // edges: a drag moves or resizes the window.
    void StripMouse(QMouseEvent* AEvent);
    // A key press before the play: keys that never reach it are dropped, the
    // strip's own keys run their command, every other key goes on to FormKeyDown.
    void PlayKeyDown(quint16 AKey, std::optional<quint64> AStamp = std::nullopt);
    // A key while the strip shows the result of a play: Enter and Space play the
    // title again, Escape brings the title list to the front, and every key but
    // the ones that never reach the play puts the result away. False when no
    // result shows.
    bool ResultKeyDown(quint16 AKey);
    // A key while a replay shows: on its result Enter and Space watch it again
    // and the keys that never reach a play do nothing; any other key, and every
    // key before the result, ends the replay (Escape among them: the title list).
    void ReplayKeyDown(quint16 AKey);
    bool LayoutMode() const;
    Qt::Edges EdgesAt(const QPoint& APos) const;

    // Owned by the window, in the order they are made.
    std::unique_ptr<TConfig> FConfig;
    std::unique_ptr<TWords> FWords;
    // The titles' load, started before the window is built so that it runs
    // beside the building; FormCreate takes its failures. Not valid when no
    // thread could run it: FormCreate loads them itself then.
    std::future<TFileErrors> FWordsRead;
    std::unique_ptr<TScores> FScore;
    // The best timed play of every title, apart from the untimed best.
    std::unique_ptr<TScores> FTimedScore;
    std::unique_ptr<THistory> FHistory; // every scored play, appended as it ends
    // The play: the typing play, the effect pool and its script engine.
    std::unique_ptr<TPlay> FPlay;
    std::unique_ptr<TLyrikeyTitleForm> FTitleForm;
    std::unique_ptr<TScoreForm> FScoreForm;
    std::unique_ptr<QImage> FBackImage;
    // The drawing of the typing display onto the surface's off-screen image.
    std::unique_ptr<TStrip> FStrip;

    // A kept play shown on the strip, and the timer that brings its keys.
    std::unique_ptr<TReplay> FReplay;
    QTimer* FReplayTimer = nullptr;
    bool FReplayReported = false; // the replay's record went to standard error

    // The played title's music, made at the first press of the music button;
    // the play's clock follows it.
    std::unique_ptr<TMusicPlayer> FMusic;
    // The music of the lyrics editor's timing mode.
    std::unique_ptr<TTapMusic> FTapMusic;
    // The key sounds, loaded at the first start with them on.
    std::unique_ptr<TKeySound> FKeySound;

    TWindowMove FWindowMove;
    bool FTopmost = true;
    bool FCreated = false; // FormCreate has made everything the events reach
    bool FDestroyed = false;
    bool FStoreFailureReported = false; // the player was told that the store was not saved
    TKeyTimes FKeyTimes;
    bool FMusicSwitching = false; // the game stops or restarts the music itself
    std::optional<int> FLoopMark; // the loop's first line, marked by F9 or F11
    QString FUnplayableMusic;     // the music file that the game could not play

    QWidget* Panel2 = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QToolButton* ToolButton10 = nullptr; // timed play, a check button
    QToolButton* ToolButton11 = nullptr; // the latency calibration
    QWidget* ToolBar2 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton9 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QWidget* Panel1 = nullptr;
    // The layout editing mode: its tool panel, sample labels and dialogs.
    TLayoutMode* FLayout = nullptr;
    TStripSurface* Image1 = nullptr;
    TStripNotice* FNotice = nullptr; // messages shown over the strip
    QTimer* Timer1 = nullptr;
};
