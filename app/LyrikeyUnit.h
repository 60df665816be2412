// The main window: the borderless, always-on-top strip that owns every other object
// of the program, takes the key presses into the typing play, draws the typing
// display every 100 ms and after every key, and saves everything when it closes.
#pragma once

#include "app/WindowMoveUnit.h"
#include "play/SongClockUnit.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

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
class THistory;
class TLayoutMode;
class TLyrikeyTitleForm;
class TMusicPlayer;
class TPSScript;
class TScoreForm;
class TScores;
class TScriptHost;
class TStrip;
class TStripNotice;
class TStripSurface;
class TTyping;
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

    // Paints the typing display onto the off-screen image of the drawing surface.
    void DrawStrip();

    // The road of one key press, given its virtual-key code.
    void FormKeyDown(quint16 AKey);

    // Read access for the tests and benchmarks.
    TConfig* Config() const { return FConfig.get(); }
    TWords* Words() const { return FWords.get(); }
    TScores* Score() const { return FScore.get(); }
    THistory* History() const { return FHistory.get(); }
    TTyping* Typing() const { return FTyping.get(); }
    TEffect* Effect() const { return FEffect.get(); }
    TLyrikeyTitleForm* TitleForm() const { return FTitleForm.get(); }
    TScoreForm* ScoreForm() const { return FScoreForm.get(); }
    TLayoutMode* Layout() const { return FLayout; }
    int Index() const { return FIndex; }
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
    // Null until the first press of the music button.
    TMusicPlayer* Music() const { return FMusic.get(); }
    TStripNotice* Notice() const { return FNotice; }
    TSongClock& Clock() { return FClock; }
    bool Topmost() const { return FTopmost; }

    // Button handlers.
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton6Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ComboBox2CloseUp();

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
    void Timer1Timer();
    // Hands the window to the system's move; false where the system cannot move it.
    bool Image1MouseDown();
    void WMTitleStart(qintptr AWParam);
    void WMTitleUpdate();
    void ListEffects();
    // Loads the chosen effect script; without one that can be read the effects
    // are off until the next start.
    void LoadEffect();
    void ReportHaltedScript();
    void ReportStoreSave(const std::optional<TFileError>& AError);
    // The played title's music inside the game, or through the desktop where
    // it cannot be played here.
    void PlayMusic();
    void MusicFailed(const QString& AReason);
    // The music button shows whether the music plays.
    void ShowMusicState();
    void LoadBackImage();
    // Shows the played title's stored record in the score window while it shows.
    void UpdateScoreForm();
    // The collection's announcements: a play whose title goes or whose lines
    // change ends, and no title is played.
    void TitleAboutToBeRemoved(int AIndex);
    void TitleChanged(int AIndex);
    void EndPlay();
    // Presses, moves and releases on the strip's surface, its tool panels and
    // edges: a drag moves or resizes the window.
    void StripMouse(QMouseEvent* AEvent);
    // A key press before the play: keys that never reach it are dropped, the
    // strip's own keys run their command, every other key goes on to FormKeyDown.
    void PlayKeyDown(quint16 AKey);
    bool LayoutMode() const;
    bool MusicMode() const;
    Qt::Edges EdgesAt(const QPoint& APos) const;

    // Owned by the window, in the order they are made.
    std::unique_ptr<TConfig> FConfig;
    std::unique_ptr<TWords> FWords;
    std::unique_ptr<TScores> FScore;
    std::unique_ptr<THistory> FHistory; // every scored play, appended as it ends
    int FIndex = -1;
    TWordsItem* FPlayedItem = nullptr; // the title the play was started on, borrowed
    std::unique_ptr<TTyping> FTyping;
    std::unique_ptr<TLyrikeyTitleForm> FTitleForm;
    std::unique_ptr<TScoreForm> FScoreForm;
    std::unique_ptr<TEffect> FEffect;
    std::unique_ptr<QImage> FBackImage;
    // The drawing of the typing display onto the surface's off-screen image.
    std::unique_ptr<TStrip> FStrip;

    // The script engine component and its host interface (variables, functions).
    std::unique_ptr<TPSScript> PSScript1;
    std::unique_ptr<TScriptHost> FScriptHost;

    // The played title's music, made at the first press of the music button,
    // and the play's clock that follows it.
    std::unique_ptr<TMusicPlayer> FMusic;
    TSongClock FClock;

    TWindowMove FWindowMove;
    bool FTopmost = true;
    bool FCreated = false; // FormCreate has made everything the events reach
    bool FDestroyed = false;
    bool FHaltReported = false;         // the player was told that the effect script was halted
    bool FStoreFailureReported = false; // the player was told that the store was not saved

    QWidget* Panel2 = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QComboBox* ComboBox2 = nullptr;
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
