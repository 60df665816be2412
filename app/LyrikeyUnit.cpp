#include "app/LyrikeyUnit.h"

#include "app/CalibrationUnit.h"
#include "app/FirstPlaceUnit.h"
#include "app/FontMapUnit.h"
#include "app/KeyCodeUnit.h"
#include "app/KeyHelpUnit.h"
#include "app/KeySoundUnit.h"
#include "app/LayoutModeUnit.h"
#include "app/ModeBoxUnit.h"
#include "app/MovePanelUnit.h"
#include "app/MusicPlayerUnit.h"
#include "app/PlayKeyUnit.h"
#include "app/StripNoticeUnit.h"
#include "app/StripSurfaceUnit.h"
#include "app/StripUnit.h"
#include "app/TapMusicUnit.h"
#include "data/ConfigUnit.h"
#include "data/DrillUnit.h"
#include "data/HistoryUnit.h"
#include "data/ScoresUnit.h"
#include "data/SongFileUnit.h"
#include "data/TextFileUnit.h"
#include "data/WordsUnit.h"
#include "effects/ScriptUnit.h"
#include "play/PlayUnit.h"
#include "play/ReplayUnit.h"
#include "typing/TypingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/IconUnit.h"
#include "windows/InfoUnit.h"
#include "windows/MessageUnit.h"
#include "windows/ReplayListUnit.h"
#include "windows/ScoreFormUnit.h"
#include "windows/WeakKanaPageUnit.h"
#include "windows/WordsTitleUnit.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <future>
#include <system_error>

namespace {

// The thin edge around the borderless window; pressing on it resizes the window.
constexpr int EdgeWidth = 3;

// A tool bar: a row of 35 x 25 buttons without margins.
QWidget* MakeToolBar(QWidget* ABar) {
    auto* layout = new QHBoxLayout(ABar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return ABar;
}

QToolButton* AddButton(QWidget* ABar, const QIcon& AIcon, const QString& AHint) {
    auto* button = new QToolButton(ABar);
    button->setIcon(AIcon);
    button->setToolTip(AHint);
    button->setFixedSize(35, 25);
    button->setAutoRaise(true);
    // Buttons never take the keyboard: the typing keys belong to the strip.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    ABar->layout()->addWidget(button);
    return button;
}

void AddSeparator(QWidget* ABar) {
    static_cast<QHBoxLayout*>(ABar->layout())->addSpacing(8);
}

// The files that could not be written, as "name: reason" lines.
void AddFailures(QStringList& AList, const std::optional<TFileError>& AError) {
    if (AError)
        AList << QStringLiteral("%1: %2").arg(AError->FileName, AError->Message);
}
void AddFailures(QStringList& AList, const TFileErrors& AErrors) {
    for (const TFileError& e : AErrors)
        AddFailures(AList, e);
}

// Why a picture could not be read, for the player.
QString ImageErrorText(QImageReader::ImageReaderError AError) {
    switch (AError) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("ファイルがありません。");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("GIF、PNG、JPEG、BMP のどれでもありません。");
    case QImageReader::InvalidDataError:
        return QStringLiteral("画像のデータが壊れています。");
    default:
        return QStringLiteral("ファイルを読めません。");
    }
}

// One message box for a list of files: the first few and how many more, so that
// the box fits on the screen. Standard error gets the whole list.
void ReportFiles(const QString& AHeading, const QStringList& AFiles) {
    constexpr int Shown = 10;
    const QString all = AHeading + QLatin1Char('\n') + AFiles.join(QLatin1Char('\n'));
    std::fprintf(stderr, "lyrikey: %s\n", qPrintable(all));
    std::fflush(stderr);
    QString text = AHeading + QLatin1Char('\n') + AFiles.mid(0, Shown).join(QLatin1Char('\n'));
    if (AFiles.size() > Shown)
        text += QStringLiteral("\nほか %1 件（一覧は標準エラー出力にあります）")
                    .arg(AFiles.size() - Shown);
    MessageDlg(nullptr, text, TMsgDlgType::mtError, mbOK);
}

// The strip's message while a replay at ASpeed runs.
QString ReplayNotice(int ASpeed) {
    return ASpeed == 1 ? QStringLiteral("再生中（キーを押すと止まります）")
                       : QStringLiteral("2倍速で再生中（キーを押すと止まります）");
}

} // namespace

TLyrikeyForm::TLyrikeyForm(QWidget* AParent)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LyrikeyForm"));
    setWindowTitle(QStringLiteral("LyrikeyForm"));
    // The titles are read from the current directory while the window is
    // built; nothing else touches them until FormCreate has them.
    FWords = std::make_unique<TWords>();
    try {
        FWordsRead =
            std::async(std::launch::async, [words = FWords.get()] { return words->ReadData(); });
    } catch (const std::system_error&) {
        // read by FormCreate instead
    }
    BuildForm();
    FormCreate();
    // Keys are previewed before any control of the window sees them.
    qApp->installEventFilter(this);
}

TLyrikeyForm::~TLyrikeyForm() {
    qApp->removeEventFilter(this);
    FormDestroy();
}

QWidget* TLyrikeyForm::Surface() const {
    return Image1;
}

TTyping* TLyrikeyForm::Typing() const {
    return FPlay ? FPlay->Typing() : nullptr;
}

TEffect* TLyrikeyForm::Effect() const {
    return FPlay ? FPlay->Effect() : nullptr;
}

TSongClock& TLyrikeyForm::Clock() {
    return FPlay->Clock();
}

int TLyrikeyForm::Index() const {
    return FPlay ? FPlay->Index() : -1;
}

int TLyrikeyForm::EffectX() const {
    return FPlay ? FPlay->EffectX() : 0;
}

const QImage& TLyrikeyForm::StripImage() const {
    static const QImage none;
    return FStrip ? FStrip->Image() : none;
}

void TLyrikeyForm::BuildForm() {
    setFont(FormFont(QStringLiteral("Tahoma"), 11));
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    resize(793, 170);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(EdgeWidth, EdgeWidth, EdgeWidth, EdgeWidth);
    layout->setSpacing(0);

    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(25);
    auto* panel2Layout = new QHBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    layout->addWidget(Panel2);

    const auto moveWindow = [this](QMouseEvent* AEvent) { StripMouse(AEvent); };
    ToolBar1 = MakeToolBar(new TMovePanel(moveWindow, Panel2));
    ToolButton1 = AddButton(ToolBar1, style()->standardIcon(QStyle::SP_MediaPlay),
                            QStringLiteral("音楽を再生"));
    // Down while the music plays.
    ToolButton1->setCheckable(true);
    ToolButton2 = AddButton(ToolBar1, style()->standardIcon(QStyle::SP_BrowserReload),
                            QStringLiteral("最初から始める"));
    AddSeparator(ToolBar1);
    auto* modeBox = new TModeBox(ToolBar1);
    modeBox->setFixedHeight(22);
    modeBox->addItem(QStringLiteral("音楽モード"));
    modeBox->addItem(QStringLiteral("音楽モード（練習）"));
    modeBox->setCurrentIndex(0);
    modeBox->setFixedWidth(136);
    // Not a tab stop: it takes the keyboard only when clicked, and gives it back
    // when its list closes.
    modeBox->setFocusPolicy(Qt::ClickFocus);
    modeBox->OnCloseUp = [this] { ComboBox2CloseUp(); };
    // The mode matters only at the moment a play ends.
    connect(modeBox, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (FPlay)
            FPlay->SetScored(AIndex == 0);
    });
    ComboBox2 = modeBox;
    ToolBar1->layout()->addWidget(ComboBox2);
    // Timed play, for titles with timing whose music plays here.
    ToolButton10 = AddButton(ToolBar1, style()->standardIcon(QStyle::SP_MediaSeekForward),
                             QStringLiteral("曲に合わせて進む"));
    ToolButton10->setCheckable(true);
    ToolButton10->setEnabled(false);
    connect(ToolButton10, &QToolButton::clicked, this, [this] { ToolButton10Click(); });
    ToolButton11 = AddButton(ToolBar1, style()->standardIcon(QStyle::SP_MediaVolume),
                             QStringLiteral("音のずれを測る"));
    connect(ToolButton11, &QToolButton::clicked, this, [this] { ToolButton11Click(); });
    static_cast<QHBoxLayout*>(ToolBar1->layout())->addStretch(1);
    panel2Layout->addWidget(ToolBar1, 1);

    ToolBar2 = MakeToolBar(new QWidget(Panel2));
    ToolBar2->setFixedWidth(183);
    ToolButton4 = AddButton(ToolBar2, style()->standardIcon(QStyle::SP_FileDialogListView),
                            QStringLiteral("タイトル一覧を表示"));
    ToolButton6 = AddButton(ToolBar2, ToolIcon(TToolIcon::Score), QStringLiteral("スコアを表示"));
    ToolButton3 = AddButton(ToolBar2, style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                            QStringLiteral("設定画面に切り替え"));
    ToolButton3->setCheckable(true);
    AddSeparator(ToolBar2);
    ToolButton9 = AddButton(ToolBar2, style()->standardIcon(QStyle::SP_MessageBoxInformation),
                            QStringLiteral("バージョン情報表示"));
    ToolButton8 = AddButton(ToolBar2, style()->standardIcon(QStyle::SP_TitleBarCloseButton),
                            QStringLiteral("終了"));
    panel2Layout->addWidget(ToolBar2);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { ToolButton9Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });

    // Panel1 holds the keyboard focus while the strip is played; it ignores keys,
    // which the window has already taken in its preview.
    Panel1 = new QWidget(this);
    Panel1->setFocusPolicy(Qt::StrongFocus);
    Panel1->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->setSpacing(0);
    layout->addWidget(Panel1, 1);

    // The layout tools go above the surface once the settings exist (FormCreate).
    Image1 = new TStripSurface(moveWindow, Panel1);
    panel1Layout->addWidget(Image1, 1);
    FNotice = new TStripNotice(Image1);

    // Started once everything it reaches exists, at the end of FormCreate.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    FReplayTimer = new QTimer(this);
    FReplayTimer->setSingleShot(true);
    FReplayTimer->setTimerType(Qt::PreciseTimer);
    connect(FReplayTimer, &QTimer::timeout, this, [this] { FeedReplay(); });

    setFocusProxy(Panel1);
}

void TLyrikeyForm::FormCreate() {
    // Without a settings file the windows would all open at the top left corner,
    // one over the other.
    const bool firstStart = !QFileInfo::exists(QStringLiteral("lyrikey.ini"));
    FConfig = std::make_unique<TConfig>();
    if (firstStart)
        SetFirstPlaces(*FConfig, screen()->availableGeometry());
    QStringList unread;
    AddFailures(unread, FConfig->LoadError());
    AddFailures(unread, FWordsRead.valid() ? FWordsRead.get() : FWords->ReadData());
    FScore = std::make_unique<TScores>();
    AddFailures(unread, FScore->LoadFile());
    FTimedScore = std::make_unique<TScores>(QStringLiteral("score-timed.txt"));
    AddFailures(unread, FTimedScore->LoadFile());
    FHistory = std::make_unique<THistory>();
    if (!unread.isEmpty())
        ReportFiles(QStringLiteral("次のファイルを読み込めませんでした:"), unread);
    // The play listens to the titles' announcements itself: a play whose title
    // goes or whose lines change ends, and no title is played.
    FPlay = std::make_unique<TPlay>(FConfig.get(), FWords.get(), FScore.get(), FHistory.get());
    FPlay->SetScored(ComboBox2->currentIndex() == 0);
    FPlay->SetTimedScores(FTimedScore.get());
    FPlay->SetLatency(FConfig->Latency());
    // A stored play shows its rank in the list and its record in the score window.
    connect(FPlay.get(), &TPlay::Stored, this, [this] {
        ReportStoreSave(FPlay->StoreError());
        FTitleForm->UpdateList();
        UpdateScoreForm();
    });
    connect(FPlay.get(), &TPlay::Ended, this, [this] { WakeStrip(); });
    connect(FPlay.get(), &TPlay::ScriptHalted, this, [this] { ReportHaltedScript(); });
    connect(FPlay.get(), &TPlay::LoopPassStarted, this,
            [this](qint64 APosition, int ARate) { LoopPassStarted(APosition, ARate); });
    connect(FPlay.get(), &TPlay::LoopStopped, this, [this] {
        if (FMusic)
            FMusic->SetRate(FPlay->Rate());
    });
    FTitleForm =
        std::make_unique<TLyrikeyTitleForm>(this, this, FConfig.get(), FWords.get(), FScore.get());
    FTitleForm->SetHistory(FHistory.get());
    FTitleForm->SetTimedScores(FTimedScore.get());
    FTapMusic = std::make_unique<TTapMusic>(FConfig->Volume());
    FKeySound = std::make_unique<TKeySound>([this](const QString& AText) {
        std::fprintf(stderr, "lyrikey: %s\n", qPrintable(AText));
        FNotice->Notify(AText);
    });
    FTitleForm->SetTapPlayer(FTapMusic.get());
    // Whichever other window of the program becomes active (the title list, the
    // score window, an About window, the editor, a message box) is put in front.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* AWindow) {
        if (AWindow && AWindow != windowHandle() && AWindow->type() != Qt::Popup &&
            AWindow->type() != Qt::ToolTip)
            EditFormActivate(AWindow);
    });
    FTitleForm->show();
    FScoreForm = std::make_unique<TScoreForm>(this, this, FScore.get(), FConfig.get());
    FScoreForm->SetTimedScores(FTimedScore.get());
    connect(FScoreForm->WeakKanaPage(), &TWeakKanaPage::DrillRequested, this,
            [this](bool ACurrentTitle) { StartDrill(ACurrentTitle); });
    connect(FScoreForm->ReplayList(), &TReplayList::ReplayRequested, this,
            [this](const QString& ALogName, int ASpeed) { StartReplay(ALogName, ASpeed); });
    // The layout mode's tool panel and sample labels, hidden until it is on.
    FLayout = new TLayoutMode(
        FConfig.get(), Panel1, Image1,
        [this] {
            LoadBackImage();
            WakeStrip();
        },
        [this](QMouseEvent* AEvent) { StripMouse(AEvent); });
    static_cast<QVBoxLayout*>(Panel1->layout())->insertWidget(0, FLayout->ToolPanel());
    setGeometry(FConfig->X(), FConfig->Y(), FConfig->Width(), FConfig->Height());
    ListEffects();
    FBackImage = std::make_unique<QImage>();
    FStrip = std::make_unique<TStrip>(FConfig.get(), FBackImage.get());
    Image1->SetImage(&FStrip->Image());
    LoadBackImage();
    // The message boxes above run event loops; the timer, the keys and the posted
    // messages reach the play only from here on.
    FCreated = true;
    StepStrip();
    WakeStrip();
}

QStringList TLyrikeyForm::FormDestroy() {
    if (FDestroyed)
        return {};
    FDestroyed = true;
    Timer1->stop();
    FReplayTimer->stop();
    FReplay.reset();
    // The music ends with the strip.
    FPlay->Clock().SetSource(nullptr);
    FMusic.reset();
    FConfig->SetX(x());
    FConfig->SetY(y());
    FConfig->SetWidth(width());
    // The strip's own height: the layout tool panel, shown while the mode is on,
    // is not part of it. The mode's unsaved label changes are dropped.
    FConfig->SetHeight(height() - (FLayout->Active() ? TLayoutMode::ToolPanelHeight : 0));
    Image1->SetImage(nullptr);
    FStrip.reset();
    FBackImage.reset();
    // The title list and the score window store their places and sizes into the
    // settings as they go.
    if (FTitleForm) {
        FTitleForm->close();
        FTitleForm.reset();
    }
    FTapMusic.reset();
    FKeySound.reset();
    if (FScoreForm) {
        FScoreForm->close();
        FScoreForm.reset();
    }
    // The typing play with the effect pool and the script engine; the last
    // play's key log ends with it.
    FPlay->End();
    const std::optional<TFileError> keyLogError = FPlay->KeyLogs().WriteError();
    FPlay.reset();

    QStringList failed;
    AddFailures(failed, FScore->SaveFile());
    FScore.reset();
    AddFailures(failed, FTimedScore->SaveFile());
    FTimedScore.reset();
    AddFailures(failed, FHistory->WriteError());
    AddFailures(failed, keyLogError);
    AddFailures(failed, FWords->WriteData());
    FWords.reset();
    AddFailures(failed, FConfig->Write());
    FConfig.reset();

    if (!failed.isEmpty())
        ReportFiles(QStringLiteral("次のファイルを保存できませんでした:"), failed);
    return failed;
}

void TLyrikeyForm::ListEffects() {
    FLayout->EffectBox()->clear();
    FLayout->EffectBox()->addItems(TScriptHost::ListEffects());
}

void TLyrikeyForm::LoadBackImage() {
    const QString fileName = FConfig->BackImg();
    // The picture's bytes come through the file layer, which reads only a
    // regular file of a picture's size; the reader then knows its format by
    // its contents.
    QString reason = ImageErrorText(QImageReader::FileNotFoundError);
    TFileError error;
    std::optional<QByteArray> bytes;
    if (QFileInfo::exists(fileName)) {
        bytes = ReadFileBytes(fileName, &error, MaxPictureFileSize);
        if (!bytes)
            reason = error.Message;
    }
    QImage image;
    bool loaded = false;
    if (bytes) {
        QBuffer buffer(&*bytes);
        QImageReader reader(&buffer);
        loaded = reader.read(&image);
        if (!loaded)
            reason = ImageErrorText(reader.error());
    }
    if (!loaded) {
        MessageDlg(this,
                   QStringLiteral("背景画像「%1」を読み込めませんでした。%2").arg(fileName, reason),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    *FBackImage = image.convertToFormat(QImage::Format_RGB32);
}

bool TLyrikeyForm::LayoutMode() const {
    return ToolButton3->isChecked();
}

TTargetPlace TLyrikeyForm::TargetPlace() const {
    return FStrip->TargetPlace(*ShownPlay().Typing(), palette());
}

const TPlay& TLyrikeyForm::ShownPlay() const {
    return FReplay ? FReplay->Play() : *FPlay;
}

void TLyrikeyForm::DrawStrip() {
    if (!FPlay || !FStrip)
        return;
    // Only the background while the layout mode is on.
    FStrip->Draw(Image1->size(), ShownPlay(), !LayoutMode(), palette());
    Image1->update();
}

void TLyrikeyForm::StartReplay(const QString& ALogName, int ASpeed) {
    if (!FCreated || FDestroyed)
        return;
    const std::optional<TKeyLogData> log = FPlay->KeyLogs().Read(ALogName);
    if (!log) {
        MessageDlg(FScoreForm.get(),
                   QStringLiteral("このプレイのキー記録「%1」を読めませんでした。").arg(ALogName),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    int index = -1;
    for (int i = 0; i < FWords->Count() && index < 0; ++i)
        if (FWords->GetItem(i)->FileName() == log->Head.FileName)
            index = i;
    if (index < 0) {
        MessageDlg(FScoreForm.get(), QStringLiteral("このプレイのタイトルはもうありません。"),
                   TMsgDlgType::mtInformation, mbOK);
        return;
    }
    ShowReplay(*log, index, ASpeed);
}

void TLyrikeyForm::ShowReplay(TKeyLogData ALog, int AIndex, int ASpeed) {
    CloseReplay();
    // The replay takes the strip: the player's play ends as Escape ends it, a
    // running one unstored and a finished one's result put away, and its music
    // stops, so that nothing of it runs on unseen.
    FPlay->End();
    FLoopMark.reset();
    if (FMusic && FMusic->Playing()) {
        const QScopedValueRollback switching(FMusicSwitching, true);
        FMusic->Stop();
    }
    UpdateTimedButton();
    FReplay = std::make_unique<TReplay>(FConfig.get(), FWords.get(), std::move(ALog), ASpeed);
    // A title that goes or changes ends its replay.
    connect(&FReplay->Play(), &TPlay::Ended, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { StopReplay(); }, Qt::QueuedConnection);
    });
    FReplayReported = false;
    FReplay->Start(AIndex);
    FNotice->Notify(ReplayNotice(ASpeed));
    // A timed play is shown with its song; where the song cannot play, the
    // notice tells why and the replay goes on without it.
    if (FReplay->Play().Timed().Timed())
        PlayReplaySong();
    StepStrip();
    FeedReplay();
}

void TLyrikeyForm::CloseReplay() {
    FReplayTimer->stop();
    if (!FReplay)
        return;
    // Any music that plays is the replay's song: it ends with the replay, and
    // the player's songs play at the play's rate again.
    if (FMusic) {
        const QScopedValueRollback switching(FMusicSwitching, true);
        FMusic->Stop();
        FMusic->SetRate(FPlay->Rate());
    }
    // Its play's signals reach here queued: it is not within one of them.
    FReplay.reset();
}

void TLyrikeyForm::StopReplay() {
    if (!FReplay)
        return;
    CloseReplay();
    // Back at the title list, with no title played, as after Escape.
    DrawStrip();
    WakeStrip();
    ToolButton4Click();
}

void TLyrikeyForm::FeedReplay() {
    if (!FReplay)
        return;
    while (FReplay->FeedKey())
        StepStrip();
    TPlay& play = FReplay->Play();
    // At its result a key no longer stops the replay: the result says what keys do.
    if (play.Typing()->Finished())
        FNotice->Withdraw(ReplayNotice(FReplay->Speed()));
    if (play.Typing()->Finished() && !FReplayReported &&
        qEnvironmentVariableIsSet("LYRIKEY_REPLAY_REPORT")) {
        // For the end-to-end checks: the record the replay reached.
        FReplayReported = true;
        std::fprintf(stderr, "lyrikey: replay score %d success %d miss %d\n",
                     play.Typing()->Score().Score(), play.Typing()->Score().Success(),
                     play.Typing()->Score().Miss());
        std::fflush(stderr);
    }
    if (const std::optional<qint64> next = FReplay->NextKeyIn())
        FReplayTimer->start(int(qMin<qint64>(*next, 1000)));
}

void TLyrikeyForm::StepStrip() {
    TPlay& play = FReplay ? FReplay->Play() : *FPlay;
    play.Step(!LayoutMode(), TargetPlace());
    DrawStrip();
    if (play.Moving(!LayoutMode()) || FReplay)
        WakeStrip();
}

void TLyrikeyForm::WakeStrip() {
    if (FCreated && !FDestroyed && !Timer1->isActive())
        Timer1->start();
}

// The play halted an effect script that ran into its limits; the player is told
// once, after the key or tick that ran it, on the strip, so that the play goes on.
void TLyrikeyForm::ReportHaltedScript() {
    const QString text =
        QStringLiteral("エフェクト「%1」の実行が終わらないため、エフェクトを止めました。")
            .arg(FConfig->Effect());
    std::fprintf(stderr, "%s\n", qPrintable(text));
    FNotice->Notify(text);
}

void TLyrikeyForm::FormKeyDown(quint16 AKey, std::optional<quint64> AStamp) {
    if (!FCreated || FDestroyed)
        return;
    if (LayoutMode() || ToolButton6->isDown())
        return;
    // A key is judged by when it was pressed, which its event tells: a timed
    // play by the song's time then, the live speed by the event's own time.
    // A timed play's latency keys are never typed.
    std::optional<qint64> at;
    if (FPlay->Timed().Running()) {
        constexpr quint16 KeyF7 = 0x76, KeyF8 = 0x77;
        if (AKey == KeyF7 || AKey == KeyF8) {
            AdjustLatency(AKey == KeyF7 ? -10 : 10);
            return;
        }
        const qint64 now = FPlay->Clock().Now();
        at = AStamp ? now - FKeyTimes.Age(*AStamp, MonotonicTick()) : now;
    }
    // Keys are ignored in the layout mode and with the score button down; the
    // play ignores them without a running play, and ranks and stores the one that
    // a key ends (the windows that show ranks and scores hear of it).
    if (!FPlay->Key(AKey, at, TPlaySpeed::KeyTime(AStamp.value_or(0))))
        return;
    if (FConfig->KeySound())
        FKeySound->Play(FPlay->LastKey());
    // The key's result on the strip, with the effects of what it completed.
    StepStrip();
}

// The store is saved after every stored play; a failure is told once, after
// the key's work, until a save succeeds again, and waits for the closing save.
void TLyrikeyForm::ReportStoreSave(const std::optional<TFileError>& AError) {
    if (!AError) {
        FStoreFailureReported = false;
        return;
    }
    if (FStoreFailureReported)
        return;
    FStoreFailureReported = true;
    QStringList failed;
    AddFailures(failed, AError);
    QMetaObject::invokeMethod(
        this,
        [failed] { ReportFiles(QStringLiteral("次のファイルを保存できませんでした:"), failed); },
        Qt::QueuedConnection);
}

void TLyrikeyForm::UpdateScoreForm() {
    const TWordsItem* played = FPlay->PlayedItem();
    if (FScoreForm->isVisible() && played)
        FScoreForm->UpdateList(FScore->SearchItem(played->FileName()), played->Title(),
                               FTimedScore->SearchItem(played->FileName()));
}

void TLyrikeyForm::WMTitleStart(qintptr AWParam) {
    // An index at or past the title count starts no title: the strip shows only
    // its background and keys are ignored. The start is untimed until the
    // title's timing and music are known. A replay shown gives the strip back.
    CloseReplay();
    FPlay->SetTimedChosen(false);
    FLoopMark.reset();
    TitleStarted(FPlay->Start(AWParam));
}

void TLyrikeyForm::StartDrill(bool ACurrentTitle) {
    std::vector<const TWordsItem*> titles;
    const int index = FPlay->Index();
    if (!ACurrentTitle) {
        for (int i = 0; i < FWords->Count(); ++i)
            titles.push_back(FWords->GetItem(i));
    } else if (index >= 0 && index < FWords->Count()) {
        titles.push_back(FWords->GetItem(index));
    } else {
        MessageDlg(FScoreForm.get(), QStringLiteral("タイトルを選択してください。"),
                   TMsgDlgType::mtInformation, mbOK);
        return;
    }
    const TWeakKana weak(FPlay->KeyLogs().Recent(FConfig->WeakPlays()));
    std::unique_ptr<TWordsItem> drill = TDrill::MakeTitle(TDrill::ChooseLines(titles, weak));
    if (!drill) {
        MessageDlg(FScoreForm.get(),
                   QStringLiteral("苦手なかなを含む行が見つかりませんでした。"
                                  "もう少しプレイしてから試してください。"),
                   TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // A drill is practice: the mode says so, and the play never stores it.
    CloseReplay();
    ComboBox2->setCurrentIndex(1);
    FPlay->SetTimedChosen(false);
    FLoopMark.reset();
    TitleStarted(FPlay->StartItem(std::move(drill)));
}

void TLyrikeyForm::TitleStarted(const TLoadEffectResult& AStarted) {
    // A script that cannot be read or does not compile is reported; the title
    // starts all the same, without effects when none could be read.
    if (AStarted.Outcome == TLoadEffectOutcome::FileError)
        MessageDlg(this, AStarted.Message, TMsgDlgType::mtError, mbOK);
    else if (AStarted.Outcome == TLoadEffectOutcome::CompileError)
        MessageDlg(this, AStarted.Message, TMsgDlgType::mtInformation, mbOK);
    // A timing file that does not match its title is told once; the title
    // plays untimed.
    if (const std::optional<TFileError> error = FPlay->TakeTimingError())
        FNotice->Notify(QStringLiteral("%1: %2").arg(error->FileName, error->Message));
    UpdateTimedButton();
    if (FConfig->KeySound() && FPlay->PlayedItem())
        FKeySound->Preload();
    if (ToolButton10->isChecked() && TimedPlayable()) {
        StartTimed();
    } else if (FMusic && FMusic->Playing()) {
        // The music of the title started again starts again with it; any other
        // start stops the music.
        const TWordsItem* item = FPlay->PlayedItem();
        const QScopedValueRollback switching(FMusicSwitching, true);
        if (item && item->ExecUrl().toLocalFile() == FMusic->FileName())
            FMusic->Rewind();
        else
            FMusic->Stop();
    }
    UpdateScoreForm();
    StepStrip();
    // The next key types: the strip takes the keyboard from the list, which may
    // stay in view.
    if (FPlay->PlayedItem()) {
        raise();
        activateWindow();
    }
}

void TLyrikeyForm::WMTitleUpdate() {
    FTitleForm->UpdateList();
}

void TLyrikeyForm::Timer1Timer() {
    if (!FCreated || FDestroyed)
        return;
    // A replay moves on its own time. The keys due come before the tick, as
    // they came before it in the play: a late tick ends no line they typed.
    if (FReplay) {
        FeedReplay();
        FReplay->Tick(!LayoutMode(), TargetPlace());
        // A log that ended before its play did ends the replay; a play that
        // finished shows its result until a key.
        if (FReplay->Done() && !FReplay->Play().Typing()->Finished()) {
            StopReplay();
            return;
        }
        DrawStrip();
        if (FReplay->Done() && !FReplay->Play().Moving(!LayoutMode()))
            Timer1->stop();
        return;
    }
    FPlay->Tick(!LayoutMode(), TargetPlace());
    DrawStrip();
    // Nothing moves: the strip sleeps until the next key or change.
    if (!FPlay->Moving(!LayoutMode()))
        Timer1->stop();
}

void TLyrikeyForm::ToolButton1Click() {
    // Pressed while the music plays, the button stops it (and a timed play ends
    // with it); with timed play chosen, it starts the music and the play together.
    if (FMusic && FMusic->Playing())
        FMusic->Stop();
    else if (FPlay->PlayedItem() && ToolButton10->isChecked() && TimedPlayable())
        StartTimed();
    else if (FPlay->PlayedItem())
        PlayMusic();
    ShowMusicState();
}

bool TLyrikeyForm::TimedPlayable() const {
    const TWordsItem* item = FPlay->PlayedItem();
    if (!item || !FPlay->Timing())
        return false;
    const QString file = item->ExecUrl().toLocalFile();
    return QFileInfo(file).isFile() && file != FUnplayableMusic;
}

void TLyrikeyForm::UpdateTimedButton() {
    ToolButton10->setEnabled(TimedPlayable());
}

void TLyrikeyForm::StartTimed() {
    FLoopMark.reset();
    FPlay->SetTimedChosen(true);
    {
        const QScopedValueRollback switching(FMusicSwitching, true);
        if (FMusic && FMusic->Playing() &&
            FMusic->FileName() == FPlay->PlayedItem()->ExecUrl().toLocalFile())
            FMusic->Rewind();
        else
            PlayMusic();
    }
    FPlay->Restart();
    if (!FPlay->Timed().Timed())
        FPlay->SetTimedChosen(false);
    ShowMusicState();
    WakeStrip();
}

void TLyrikeyForm::MusicStopped() {
    if (FMusicSwitching || (FMusic && FMusic->Playing()) ||
        (!FPlay->Timed().Running() && !FPlay->Loop()))
        return;
    FPlay->MusicEnded();
    WakeStrip();
}

void TLyrikeyForm::ToolButton10Click() {
    // The choice takes effect at once: the title starts again, timed with its
    // music or untimed.
    if (!FPlay->PlayedItem())
        return;
    if (ToolButton10->isChecked() && TimedPlayable()) {
        StartTimed();
        return;
    }
    FPlay->SetTimedChosen(false);
    FPlay->Restart();
    WakeStrip();
}

void TLyrikeyForm::AdjustLatency(int AStep) {
    FConfig->SetLatency(FConfig->Latency() + AStep);
    FPlay->SetLatency(FConfig->Latency());
    FNotice->Notify(
        QStringLiteral("音のずれの補正: %1 ms（F7 で早く、F8 で遅く）").arg(FConfig->Latency()));
}

void TLyrikeyForm::LoopKey(bool ALadder) {
    if (FPlay->Loop()) {
        FPlay->StopLoop();
        FNotice->Notify(QStringLiteral("区間のくり返しをやめました。このプレイは記録されません。"));
        return;
    }
    if (!FPlay->Timed().Running()) {
        FNotice->Notify(QStringLiteral(
            "区間練習は、曲に合わせて進むプレイの中で F9 か F11 を押して始めます。"));
        return;
    }
    const int line = FPlay->Typing()->LineIndex();
    if (!FLoopMark) {
        FLoopMark = line;
        FNotice->Notify(
            QStringLiteral("区間の最初: %1 行目。最後の行でもう一度押すとくり返します。")
                .arg(line + 1));
        return;
    }
    const int first = qMin(*FLoopMark, line);
    const int last = qMax(*FLoopMark, line);
    FLoopMark.reset();
    if (const std::optional<QString> wrong = FPlay->StartLoop(first, last, ALadder)) {
        FNotice->Notify(*wrong);
        return;
    }
    FNotice->Notify(QStringLiteral("%1 〜 %2 行目をくり返します（やめるときは F9 か F11）。")
                        .arg(first + 1)
                        .arg(last + 1));
    WakeStrip();
}

void TLyrikeyForm::LoopPassStarted(qint64 APosition, int ARate) {
    if (!FMusic)
        return;
    const QScopedValueRollback switching(FMusicSwitching, true);
    FMusic->SetRate(ARate);
    FMusic->Seek(APosition);
}

void TLyrikeyForm::ToolButton11Click() {
    TCalibrationForm form(this);
    if (form.exec() != QDialog::Accepted || !form.Offset())
        return;
    // The same measure serves the timed play and the tap editor.
    FConfig->SetLatency(*form.Offset());
    FConfig->SetReaction(qMax(0, *form.Offset()));
    FPlay->SetLatency(FConfig->Latency());
    FNotice->Notify(QStringLiteral("音のずれを %1 ms に設定しました。").arg(FConfig->Latency()));
}

void TLyrikeyForm::PlayMusic() {
    PlaySong(*FPlay->PlayedItem());
}

void TLyrikeyForm::MakeMusic() {
    if (FMusic)
        return;
    FMusic = std::make_unique<TMusicPlayer>();
    FPlay->Clock().SetSource(FMusic.get());
    connect(FMusic.get(), &TMusicPlayer::PlayingChanged, this, [this] {
        ShowMusicState();
        MusicStopped();
    });
    connect(FMusic.get(), &TMusicPlayer::Failed, this,
            [this](const QString& AReason) { MusicFailed(AReason); });
}

void TLyrikeyForm::PlaySong(const TWordsItem& AItem) {
    const QString file = AItem.ExecUrl().toLocalFile();
    if (file.isEmpty()) {
        FNotice->Notify(QStringLiteral("このタイトルには音楽ファイルが指定されていません。"));
        return;
    }
    MakeMusic();
    if (const std::optional<QString> reason = FMusic->Play(file, FConfig->Volume()))
        MusicFailed(*reason);
}

void TLyrikeyForm::PlayReplaySong() {
    // From its start at the recorded rate, the replay's keys following it.
    MakeMusic();
    FMusic->SetRate(FReplay->SongRate());
    FReplay->SetSong(FMusic.get());
    PlaySong(*FReplay->Play().PlayedItem());
}

void TLyrikeyForm::MusicFailed(const QString& AReason) {
    // The desktop opens the file as it did before the game played music itself;
    // it cannot open a file that is not there.
    const QString file = FMusic->FileName();
    const TWordsItem* played = FPlay->PlayedItem();
    const bool ours = QFileInfo(file).isFile() && played && played->ExecUrl().toLocalFile() == file;
    const bool open = ours && IsSongFile(file);
    QString text = AReason;
    if (open)
        text += QStringLiteral("デスクトップに関連付けられたアプリケーションで開きます。");
    else if (ours)
        text += QStringLiteral("音楽や動画のファイルではないため、開きません。");
    std::fprintf(stderr, "lyrikey: %s\n", qPrintable(text));
    std::fflush(stderr);
    FNotice->Notify(text);
    // A timed play needs the music here: the title plays untimed.
    FUnplayableMusic = file;
    if (FPlay->Timed().Timed()) {
        FPlay->SetTimedChosen(false);
        FPlay->Restart();
        WakeStrip();
    }
    UpdateTimedButton();
    if (open)
        FPlay->Typing()->Exec();
}

void TLyrikeyForm::ShowMusicState() {
    const bool playing = FMusic && FMusic->Playing();
    ToolButton1->setChecked(playing);
    ToolButton1->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    ToolButton1->setToolTip(playing ? QStringLiteral("音楽を停止") : QStringLiteral("音楽を再生"));
}

void TLyrikeyForm::ToolButton2Click() {
    // A replay shown is watched again from its start, with its song.
    if (FReplay) {
        ShowReplay(FReplay->Log(), FReplay->Play().Index(), FReplay->Speed());
        return;
    }
    // A timed play starts again with its music from the start.
    if (FPlay->TimedChosen() && TimedPlayable()) {
        StartTimed();
        return;
    }
    // The play and its clock start again, and the music with them; the next timer
    // tick shows it.
    FPlay->Restart();
    if (FMusic) {
        const QScopedValueRollback switching(FMusicSwitching, true);
        FMusic->Rewind();
    }
    WakeStrip();
}

void TLyrikeyForm::ToolButton3Click() {
    // While the button is down keys are ignored and the strip shows only its
    // background; the play goes on where it was when the mode is left.
    if (ToolButton3->isChecked())
        FLayout->Enter();
    else
        FLayout->Leave();
    WakeStrip();
}

void TLyrikeyForm::ToolButton4Click() {
    FTitleForm->show();
    FTitleForm->raise();
    FTitleForm->activateWindow();
}

void TLyrikeyForm::ToolButton6Click() {
    // Becoming visible, the window shows the totals of all titles.
    FScoreForm->show();
    FScoreForm->raise();
    const int index = FPlay->Index();
    if (index >= 0 && index < FWords->Count()) {
        const TWordsItem* item = FWords->GetItem(index);
        FScoreForm->UpdateList(FScore->SearchItem(item->FileName()), item->Title(),
                               FTimedScore->SearchItem(item->FileName()));
    }
}

void TLyrikeyForm::ToolButton8Click() {
    close();
}

void TLyrikeyForm::ToolButton9Click() {
    // Another one at every click, each freed with this window.
    auto* info = new TInfoForm(this, FConfig->HomePage());
    info->show();
}

void TLyrikeyForm::ComboBox2CloseUp() {
    // Disabling the box takes the keyboard from it, so the typing keys that follow
    // do not change the mode.
    ComboBox2->setEnabled(false);
    ComboBox2->setEnabled(true);
    Panel1->setFocus(Qt::OtherFocusReason);
}

bool TLyrikeyForm::Image1MouseDown() {
    QWindow* window = windowHandle();
    return window && window->startSystemMove();
}

void TLyrikeyForm::FormActivate() {
    SetTopmost(true);
}

void TLyrikeyForm::EditFormActivate(QWindow* ACompanion) {
    SetTopmost(false);
    // Leaving the top band may put the strip over the other windows; the one just
    // activated goes in front of it.
    ACompanion->raise();
    update();
}

void TLyrikeyForm::SetTopmost(bool AOn) {
    if (FTopmost == AOn)
        return;
    FTopmost = AOn;
    // Changing the flag on the native window keeps it mapped; the widget's own
    // setWindowFlags would hide and recreate it.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, AOn);
}

bool TLyrikeyForm::event(QEvent* AEvent) {
    const QEvent::Type type = AEvent->type();
    // A message that arrives while the window is still being built (a box of
    // FormCreate is open) or after its closing work finds nothing to act on.
    if (type == WM_TITLESTART) {
        if (FCreated && !FDestroyed)
            WMTitleStart(static_cast<TWindowMessage*>(AEvent)->WParam());
        return true;
    }
    if (type == WM_TITLEUPDATE) {
        if (FCreated && !FDestroyed)
            WMTitleUpdate();
        return true;
    }
    if (type == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(AEvent);
}

bool TLyrikeyForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The strip's image follows the surface's size at the next redraw.
    if (AWatched == Image1 && AEvent->type() == QEvent::Resize)
        WakeStrip();
    if (AEvent->type() != QEvent::KeyPress || !AWatched->isWidgetType())
        return false;
    // A key in any window of the program is the replay's, and nothing else's.
    if (FReplay) {
        ReplayKeyDown(VirtualKeyCode(*static_cast<QKeyEvent*>(AEvent)));
        return true;
    }
    auto* widget = static_cast<QWidget*>(AWatched);
    // A key event travels up from the focus widget to its window and passes this
    // filter at each step; it is taken once, at its first receiver.
    // A key sent to the window itself while the focus is elsewhere starts there.
    QWidget* focus = QApplication::focusWidget();
    const bool firstReceiver =
        widget == focus || (widget->isWindow() && (focus == nullptr || focus->window() != widget));
    if (firstReceiver && widget->window() == this)
        if (const quint16 key = VirtualKeyCode(*static_cast<QKeyEvent*>(AEvent)))
            PlayKeyDown(key, static_cast<QKeyEvent*>(AEvent)->timestamp());
    return false; // the key itself goes on to the focused control
}

void TLyrikeyForm::PlayKeyDown(quint16 AKey, std::optional<quint64> AStamp) {
    const TPlayKey meaning = PlayKeyOf(AKey);
    if (meaning != TPlayKey::Ignore && meaning != TPlayKey::Help && ResultKeyDown(AKey))
        return;
    if (meaning == TPlayKey::Play) {
        FormKeyDown(AKey, AStamp);
    } else if (meaning == TPlayKey::Help) {
        ShowKeyHelp(this);
    } else if (meaning == TPlayKey::LoopLadder || meaning == TPlayKey::Loop) {
        if (FCreated && !FDestroyed && !LayoutMode() && !ToolButton6->isDown() &&
            FPlay->PlayedItem())
            LoopKey(meaning == TPlayKey::LoopLadder);
    } else if (meaning == TPlayKey::EndPlay || meaning == TPlayKey::Restart) {
        // Commands of a running play, where a key would reach it.
        if (!FCreated || FDestroyed || LayoutMode() || ToolButton6->isDown() ||
            FPlay->Typing()->Finished())
            return;
        if (meaning == TPlayKey::EndPlay) {
            FPlay->End(); // unstored
            ToolButton4Click();
        } else {
            ToolButton2Click();
        }
        DrawStrip();
    }
}

bool TLyrikeyForm::ResultKeyDown(quint16 AKey) {
    if (!FCreated || FDestroyed || LayoutMode() || ToolButton6->isDown() ||
        !FPlay->Typing()->Finished() || !FPlay->Result())
        return false;
    constexpr quint16 KeyEnter = 13, KeySpace = 0x20;
    if (AKey == KeyEnter || AKey == KeySpace || PlayKeyOf(AKey) == TPlayKey::Restart) {
        ToolButton2Click(); // a new play: the result goes with the restart
        return true;
    }
    FPlay->DismissResult();
    if (PlayKeyOf(AKey) == TPlayKey::EndPlay)
        ToolButton4Click();
    DrawStrip();
    return true;
}

void TLyrikeyForm::ReplayKeyDown(quint16 AKey) {
    const TPlayKey meaning = PlayKeyOf(AKey);
    if (FReplay->Play().Result()) {
        constexpr quint16 KeyEnter = 13, KeySpace = 0x20;
        if (meaning == TPlayKey::Ignore)
            return;
        if (meaning == TPlayKey::Help) {
            ShowKeyHelp(this);
            return;
        }
        if (AKey == KeyEnter || AKey == KeySpace || meaning == TPlayKey::Restart) {
            ToolButton2Click(); // watched again from its start, at its speed
            return;
        }
    }
    StopReplay();
}

void TLyrikeyForm::closeEvent(QCloseEvent* AEvent) {
    QWidget::closeEvent(AEvent);
    FormDestroy();
    emit Closed();
}

void TLyrikeyForm::paintEvent(QPaintEvent*) {
    // The thin sunken edge of the borderless window.
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().window());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

Qt::Edges TLyrikeyForm::EdgesAt(const QPoint& APos) const {
    Qt::Edges edges;
    if (APos.x() < EdgeWidth)
        edges |= Qt::LeftEdge;
    if (APos.x() >= width() - EdgeWidth)
        edges |= Qt::RightEdge;
    if (APos.y() < EdgeWidth)
        edges |= Qt::TopEdge;
    if (APos.y() >= height() - EdgeWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

void TLyrikeyForm::StripMouse(QMouseEvent* AEvent) {
    AEvent->accept();
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPoint global = AEvent->globalPosition().toPoint();
        FWindowMove.Press(global, AEvent->button(), EdgesAt(mapFromGlobal(global)), pos());
        break;
    }
    case QEvent::MouseMove:
        switch (FWindowMove.Move(AEvent->globalPosition().toPoint(), AEvent->buttons())) {
        case TMoveStep::SystemMove:
            if (FWindowMove.Edges()) {
                if (windowHandle())
                    windowHandle()->startSystemResize(FWindowMove.Edges());
            } else if (!Image1MouseDown()) {
                FWindowMove.FollowInstead();
                move(FWindowMove.Place());
            }
            break;
        case TMoveStep::Follow:
            move(FWindowMove.Place());
            break;
        case TMoveStep::None:
            break;
        }
        break;
    case QEvent::MouseButtonRelease:
        FWindowMove.Release(AEvent->button());
        break;
    default:
        break;
    }
}

void TLyrikeyForm::mousePressEvent(QMouseEvent* AEvent) {
    StripMouse(AEvent);
}

void TLyrikeyForm::mouseReleaseEvent(QMouseEvent* AEvent) {
    StripMouse(AEvent);
}

void TLyrikeyForm::mouseMoveEvent(QMouseEvent* AEvent) {
    StripMouse(AEvent);
    const Qt::Edges edges = EdgesAt(AEvent->position().toPoint());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    setCursor(shape);
    QWidget::mouseMoveEvent(AEvent);
}
