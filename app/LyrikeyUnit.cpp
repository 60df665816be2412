#include "app/LyrikeyUnit.h"

#include "app/FirstPlaceUnit.h"
#include "app/KeyCodeUnit.h"
#include "data/ConfigUnit.h"
#include "data/ScoresUnit.h"
#include "data/TextFileUnit.h"
#include "data/WordsUnit.h"
#include "effects/EffectUnit.h"
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"
#include "typing/TypingUnit.h"
#include "windows/DialogUnit.h"
#include "windows/MessageUnit.h"
#include "windows/WordsTitleUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

// The drawing surface (Image1): shows the off-screen image of the strip and hands
// the mouse's presses, moves and releases to the window, which moves itself.
class TStripSurface : public QWidget {
public:
    TStripSurface(const QImage* AImage, std::function<void(QMouseEvent*)> AOnMouse,
                  QWidget* AParent)
        : QWidget(AParent), FImage(AImage), FOnMouse(std::move(AOnMouse)) {
        // The whole surface is painted from the image: no background to clear first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled, false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, *FImage);
    }
    void mousePressEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }
    void mouseMoveEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }

private:
    const QImage* FImage;
    std::function<void(QMouseEvent*)> FOnMouse;
};

namespace {

// The thin edge around the borderless window; pressing on it resizes the window.
constexpr int EdgeWidth = 3;

// The mode box: says when its list closes, which a plain combo box does not.
class TModeBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnCloseUp;

protected:
    void hidePopup() override {
        QComboBox::hidePopup();
        if (OnCloseUp)
            OnCloseUp();
    }
};

// A panel that hands the mouse to the window (Panel3, and ToolBar1 between its
// buttons).
class TMovePanel : public QWidget {
public:
    TMovePanel(std::function<void(QMouseEvent*)> AOnMouse, QWidget* AParent)
        : QWidget(AParent), FOnMouse(std::move(AOnMouse)) {}

protected:
    void mousePressEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }
    void mouseMoveEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }

private:
    std::function<void(QMouseEvent*)> FOnMouse;
};

// A tool bar: a row of 35 x 25 buttons without margins.
QWidget* MakeToolBar(QWidget* ABar) {
    auto* layout = new QHBoxLayout(ABar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return ABar;
}

QToolButton* AddButton(QWidget* ABar, QStyle::StandardPixmap AIcon, const QString& AHint,
                       QWidget* AStyleSource) {
    auto* button = new QToolButton(ABar);
    button->setIcon(AStyleSource->style()->standardIcon(AIcon));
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

// The draw position of a text whose cell's top-left corner is at (AX, AY), the way
// Windows places text.
void TextOut(QPainter& APainter, int AX, int AY, const QString& AText) {
    APainter.drawText(AX, AY + QFontMetrics(APainter.font()).ascent(), AText);
}

int TextWidth(const QFont& AFont, const QString& AText) {
    return QFontMetrics(AFont).horizontalAdvance(AText);
}

// The height of a text like Windows measures it: the font's line height.
int TextHeight(const QFont& AFont) {
    return QFontMetrics(AFont).height();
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

void SetFont(QPainter& APainter, const TFontSpec& ASpec, const QPalette& APalette) {
    APainter.setFont(MakeFont(ASpec));
    APainter.setPen(MakeColor(ASpec.Color, APalette));
}

} // namespace

void TextOutRightBottom(QPainter& APainter, int AX, int AY, const QString& AText) {
    const QFontMetrics metrics(APainter.font());
    TextOut(APainter, AX - metrics.horizontalAdvance(AText), AY - metrics.height(), AText);
}

#define LYRIKEY_FONT_SPEC(AConfig, AGroup)                                                         \
    TFontSpec {                                                                                    \
        int(AConfig.AGroup##Style()), int(AConfig.AGroup##Pitch()),                                \
            quint32(AConfig.AGroup##Color()), AConfig.AGroup##Name(), int(AConfig.AGroup##Size()), \
            int(AConfig.AGroup##CSet())                                                            \
    }

TFontSpec TLyrikeyForm::WordFont(const TConfig& AConfig) {
    return LYRIKEY_FONT_SPEC(AConfig, Word);
}
TFontSpec TLyrikeyForm::KanaFont(const TConfig& AConfig) {
    return LYRIKEY_FONT_SPEC(AConfig, Kana);
}
TFontSpec TLyrikeyForm::InputFont(const TConfig& AConfig) {
    return LYRIKEY_FONT_SPEC(AConfig, Input);
}
TFontSpec TLyrikeyForm::ScoreFont(const TConfig& AConfig) {
    return LYRIKEY_FONT_SPEC(AConfig, Score);
}
TFontSpec TLyrikeyForm::ComboFont(const TConfig& AConfig) {
    return LYRIKEY_FONT_SPEC(AConfig, Combo);
}
TFontSpec TLyrikeyForm::SuccessFont(const TConfig& AConfig) {
    return LYRIKEY_FONT_SPEC(AConfig, Success);
}
TFontSpec TLyrikeyForm::MissFont(const TConfig& AConfig) {
    return LYRIKEY_FONT_SPEC(AConfig, Miss);
}

#undef LYRIKEY_FONT_SPEC

TLyrikeyForm::TLyrikeyForm(QWidget* AParent)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LyrikeyForm"));
    setWindowTitle(QStringLiteral("LyrikeyForm"));
    PSScript1 = std::make_unique<TPSScript>();
    FScriptHost = std::make_unique<TScriptHost>(PSScript1.get());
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

void TLyrikeyForm::BuildForm() {
    QFont formFont(InstalledFace(QStringLiteral("Tahoma")));
    formFont.setPixelSize(11);
    setFont(formFont);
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
    ToolButton1 = AddButton(ToolBar1, QStyle::SP_MediaPlay, QStringLiteral("音楽を再生"), this);
    ToolButton2 =
        AddButton(ToolBar1, QStyle::SP_BrowserReload, QStringLiteral("最初から始める"), this);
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
    ComboBox2 = modeBox;
    ToolBar1->layout()->addWidget(ComboBox2);
    static_cast<QHBoxLayout*>(ToolBar1->layout())->addStretch(1);
    panel2Layout->addWidget(ToolBar1, 1);

    ToolBar2 = MakeToolBar(new QWidget(Panel2));
    ToolBar2->setFixedWidth(183);
    ToolButton4 = AddButton(ToolBar2, QStyle::SP_FileDialogListView,
                            QStringLiteral("タイトル一覧を表示"), this);
    ToolButton6 =
        AddButton(ToolBar2, QStyle::SP_FileDialogInfoView, QStringLiteral("スコアを表示"), this);
    ToolButton3 = AddButton(ToolBar2, QStyle::SP_FileDialogDetailedView,
                            QStringLiteral("設定画面に切り替え"), this);
    ToolButton3->setCheckable(true);
    AddSeparator(ToolBar2);
    ToolButton9 = AddButton(ToolBar2, QStyle::SP_MessageBoxInformation,
                            QStringLiteral("バージョン情報表示"), this);
    ToolButton8 = AddButton(ToolBar2, QStyle::SP_TitleBarCloseButton, QStringLiteral("終了"), this);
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

    // The layout tool panel, shown only in the layout mode.
    Panel3 = new TMovePanel(moveWindow, Panel1);
    Panel3->setFixedHeight(27);
    auto* panel3Layout = new QHBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 1, 0, 1);
    panel3Layout->setSpacing(0);
    Button1 = new QPushButton(QStringLiteral("背景変更"), Panel3);
    Button1->setFixedSize(88, 25);
    Button1->setFocusPolicy(Qt::NoFocus);
    Label8 = new QLabel(QStringLiteral("　　エフェクト "), Panel3);
    Label8->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    ComboBox1 = new QComboBox(Panel3);
    ComboBox1->setFixedWidth(145);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->setFocusPolicy(Qt::ClickFocus);
    panel3Layout->addWidget(Button1);
    panel3Layout->addWidget(Label8);
    panel3Layout->addWidget(ComboBox1);
    panel3Layout->addStretch(1);
    Panel3->hide();
    panel1Layout->addWidget(Panel3);

    Image1 = new TStripSurface(&FStripImage, moveWindow, Panel1);
    panel1Layout->addWidget(Image1, 1);

    // Started once everything it reaches exists, at the end of FormCreate.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    setFocusProxy(Panel1);
}

void TLyrikeyForm::FormCreate() {
    // Without a settings file the windows would all open at the top left corner,
    // one over the other.
    const bool firstStart = !QFileInfo::exists(QStringLiteral("lyrikey.ini"));
    FConfig = std::make_unique<TConfig>();
    if (firstStart)
        SetFirstPlaces(*FConfig, screen()->availableGeometry());
    FWords = std::make_unique<TWords>(this);
    connect(FWords.get(), &TWords::TitleAboutToBeRemoved, this,
            [this](int AIndex) { TitleAboutToBeRemoved(AIndex); });
    connect(FWords.get(), &TWords::TitleChanged, this,
            [this](int AIndex) { TitleChanged(AIndex); });
    QStringList unread;
    AddFailures(unread, FWords->ReadData());
    FScore = std::make_unique<TScores>();
    AddFailures(unread, FScore->LoadFile());
    if (!unread.isEmpty())
        ReportFiles(QStringLiteral("次のファイルを読み込めませんでした:"), unread);
    FIndex = -1;
    FTyping = std::make_unique<TTyping>();
    FTitleForm =
        std::make_unique<TLyrikeyTitleForm>(this, this, FConfig.get(), FWords.get(), FScore.get());
    connect(FTitleForm.get(), &TLyrikeyTitleForm::Activated, this, [this] { EditFormActivate(); });
    FTitleForm->show();
    // The score window is created here, hidden, once it exists.
    FEffect = std::make_unique<TEffect>(PSScript1.get());
    FMove = false;
    setGeometry(FConfig->X(), FConfig->Y(), FConfig->Width(), FConfig->Height());
    ListEffects();
    FBackImage = std::make_unique<QImage>();
    LoadBackImage();
    // The message boxes above run event loops; the timer, the keys and the posted
    // messages reach the play only from here on.
    FCreated = true;
    DrawStrip();
    Timer1->start();
}

QStringList TLyrikeyForm::FormDestroy() {
    if (FDestroyed)
        return {};
    FDestroyed = true;
    Timer1->stop();
    FConfig->SetX(x());
    FConfig->SetY(y());
    FConfig->SetWidth(width());
    FConfig->SetHeight(height());
    FBackImage.reset();
    FEffect.reset();
    // The title list stores its place and size into the settings as it goes.
    if (FTitleForm) {
        FTitleForm->close();
        FTitleForm.reset();
    }
    FTyping.reset();

    QStringList failed;
    AddFailures(failed, FScore->SaveFile());
    FScore.reset();
    AddFailures(failed, FWords->WriteData());
    FWords.reset();
    AddFailures(failed, FConfig->Write());
    FConfig.reset();

    if (!failed.isEmpty())
        ReportFiles(QStringLiteral("次のファイルを保存できませんでした:"), failed);
    return failed;
}

void TLyrikeyForm::ListEffects() {
    ComboBox1->clear();
    ComboBox1->addItems(TScriptHost::ListEffects());
}

bool TLyrikeyForm::LoadEffect() {
    FHaltReported = false;
    const TLoadEffectResult result = FScriptHost->LoadEffect(FConfig->Effect());
    switch (result.Outcome) {
    case TLoadEffectOutcome::Ok:
        return true;
    case TLoadEffectOutcome::CompileError:
        MessageDlg(this, result.Message, TMsgDlgType::mtInformation, mbOK);
        return true;
    case TLoadEffectOutcome::FileError:
        MessageDlg(this, result.Message, TMsgDlgType::mtError, mbOK);
        return false;
    }
    return true;
}

void TLyrikeyForm::LoadBackImage() {
    QImageReader reader(FConfig->BackImg());
    QImage image;
    if (!reader.read(&image)) {
        MessageDlg(this,
                   QStringLiteral("背景画像「%1」を読み込めませんでした。%2")
                       .arg(FConfig->BackImg(), ImageErrorText(reader.error())),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    *FBackImage = image.convertToFormat(QImage::Format_RGB32);
    FScaledBackSize = QSize();
}

const QImage& TLyrikeyForm::ScaledBackImage(const QSize& ASize) {
    if (FScaledBackSize != ASize) {
        FScaledBack = FBackImage->scaled(ASize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FScaledBackSize = ASize;
    }
    return FScaledBack;
}

bool TLyrikeyForm::LayoutMode() const {
    return ToolButton3->isChecked();
}

bool TLyrikeyForm::MusicMode() const {
    return ComboBox2->currentIndex() == 0;
}

void TLyrikeyForm::EndPlay() {
    FPlayedItem = nullptr;
    if (FTyping)
        FTyping->Start(nullptr);
}

void TLyrikeyForm::TitleAboutToBeRemoved(int AIndex) {
    // The title list deletes a title at once and posts the new title count later;
    // the play must not outlive its title meanwhile.
    if (FPlayedItem && FWords->GetItem(AIndex) == FPlayedItem) {
        EndPlay();
        FIndex = -1;
    } else if (AIndex < FIndex) {
        --FIndex; // the same title, one place up
    }
}

void TLyrikeyForm::TitleChanged(int AIndex) {
    // The play's lines were replaced under it: its position and score belong to
    // the old text, so it ends unstored and no title is played.
    if (FPlayedItem && FWords->GetItem(AIndex) == FPlayedItem)
        EndPlay();
}

void TLyrikeyForm::DrawStrip() {
    if (!FTyping)
        return;
    // 1. The bitmap follows the surface's size; what was drawn before stays where it
    // was (Windows keeps a bitmap's pixels when it is resized).
    const QSize size = Image1->size().expandedTo(QSize(1, 1));
    if (FStripImage.size() != size) {
        QImage resized(size, QImage::Format_RGB32);
        resized.fill(Qt::white);
        if (!FStripImage.isNull()) {
            QPainter copy(&resized);
            copy.drawImage(0, 0, FStripImage);
        }
        FStripImage = std::move(resized);
    }
    {
        QPainter painter(&FStripImage);
        // 2. The stretched background; without a picture the old pixels stay.
        if (FBackImage && !FBackImage->isNull())
            painter.drawImage(0, 0, ScaledBackImage(size));
        // 3. Texts are drawn without a box behind them (QPainter's default).
        // 4. Only the background in the layout mode or without a running play.
        if (!LayoutMode() && !FTyping->Finished()) {
            const TConfig& config = *FConfig;
            const QPalette& pal = palette();
            TTyping& typing = *FTyping;

            // 5. The lyrics line.
            SetFont(painter, WordFont(config), pal);
            TextOut(painter, config.WordX(), config.WordY(), typing.Words());

            // 6. The reading line: the typed part keeps its place, blank.
            const TFontSpec kanaSpec = KanaFont(config);
            SetFont(painter, kanaSpec, pal);
            const QFont kanaFont = painter.font();
            int x = config.KanaX() + TextWidth(kanaFont, typing.InputOld());

            // 7. Two effects for every completion, where the character stood.
            if (!typing.FinishChar().isEmpty()) {
                const QColor kanaColor = painter.pen().color();
                FEffect->Add(FEffectX, config.KanaY(), kanaFont, kanaColor, typing.FinishChar());
                FEffect->Add(FEffectX, config.KanaY(), kanaFont, kanaColor, typing.FinishChar());
                typing.SetFinishChar(QString());
            }
            // 8.
            FEffectX = x;
            // 9. The target (while romaji is pending) and the rest of the line.
            TextOut(painter, x, config.KanaY(), typing.InputNow());
            const int x0 = x;
            x += TextWidth(kanaFont, typing.InputNow());
            TextOut(painter, x, config.KanaY(), typing.InputNew());

            // 10. The pending romaji under the target.
            SetFont(painter, InputFont(config), pal);
            TextOut(painter, x0, config.KanaY() + TextHeight(painter.font()), typing.TypeChar());

            // 11. The rolling score; each read moves the roll on.
            SetFont(painter, ScoreFont(config), pal);
            TextOutRightBottom(painter, config.ScoreX(), config.ScoreY(), typing.DispScore());

            // 12. The combo pops: larger by the pop counter, growing up and left
            // from the bottom of the normal-size number.
            TFontSpec comboSpec = ComboFont(config);
            SetFont(painter, comboSpec, pal);
            const int comboHeight = TextHeight(painter.font());
            comboSpec.Size = config.ComboSize() + typing.ComboTime();
            painter.setFont(MakeFont(comboSpec));
            TextOutRightBottom(painter, config.ComboX(), config.ComboY() + comboHeight,
                               QString::number(typing.Score().ComboNow()));
            comboSpec.Size = config.ComboSize();
            painter.setFont(MakeFont(comboSpec));
            TextOut(painter, config.ComboX(), config.ComboY(), QStringLiteral(" Combo!!"));

            // 13. Successes.
            SetFont(painter, SuccessFont(config), pal);
            TextOutRightBottom(painter, config.SuccessX(),
                               config.SuccessY() + TextHeight(painter.font()),
                               QString::number(typing.Score().Success()));
            TextOut(painter, config.SuccessX(), config.SuccessY(), QStringLiteral(" Success"));

            // 14. Misses.
            SetFont(painter, MissFont(config), pal);
            TextOutRightBottom(painter, config.MissX(), config.MissY() + TextHeight(painter.font()),
                               QString::number(typing.Score().Miss()));
            TextOut(painter, config.MissX(), config.MissY(), QStringLiteral(" Miss"));

            // 15. The effects, moved one step on.
            FEffect->Draw(painter);
        }
    }
    Image1->update();
    ReportHaltedScript();
}

// An effect script that ran into the step limit was halted by the pool; the player
// is told once, after the redraw, not in the middle of painting.
void TLyrikeyForm::ReportHaltedScript() {
    if (!PSScript1->Halted() || FHaltReported)
        return;
    FHaltReported = true;
    const QString text =
        QStringLiteral("エフェクト「%1」の実行が終わらないため、エフェクトを止めました。")
            .arg(FConfig->Effect());
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMetaObject::invokeMethod(
        this, [this, text] { MessageDlg(this, text, TMsgDlgType::mtError, mbOK); },
        Qt::QueuedConnection);
}

void TLyrikeyForm::FormKeyDown(quint16 AKey) {
    if (!FCreated || FDestroyed)
        return;
    // 1. Keys are ignored in the layout mode, with the score button down and
    // without a running play.
    if (LayoutMode() || ToolButton6->isDown() || FTyping->Finished())
        return;
    // 2. Enter gives up the line; any other key is typed, again while the play
    // passes over characters that cannot be typed.
    if (AKey == 13)
        FTyping->NextText();
    else
        while (!FTyping->Typing(AKey) && !FTyping->Finished()) {
        }
    // 3. A play that has just ended in music mode is ranked and stored.
    if (FTyping->Finished() && MusicMode()) {
        FTyping->UpdateScore();
        FScore->RegScore(FPlayedItem->FileName(), FTyping->Score());
        FTitleForm->UpdateList();
        UpdateScoreForm();
    }
    // 4.
    DrawStrip();
}

void TLyrikeyForm::UpdateScoreForm() {
    // The score window is told the current title's record here while it shows.
}

void TLyrikeyForm::WMTitleStart(qintptr AWParam) {
    // 1. A script that cannot be read stops the start; one that does not compile
    // does not.
    if (!LoadEffect())
        return;
    // 2.
    FIndex = int(AWParam);
    // 3.
    if (AWParam >= 0 && AWParam < FWords->Count()) {
        FPlayedItem = FWords->GetItem(FIndex);
        FTyping->Start(FPlayedItem);
        UpdateScoreForm();
    } else {
        FPlayedItem = nullptr;
        FTyping->Start(nullptr);
    }
    // 4.
    DrawStrip();
    // The next key types: the strip takes the keyboard from the list, which may
    // stay in view.
    if (FPlayedItem) {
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
    DrawStrip();
    FTyping->Update();
}

void TLyrikeyForm::ToolButton1Click() {
    FTyping->Exec();
}

void TLyrikeyForm::ToolButton2Click() {
    FTyping->Restart();
}

void TLyrikeyForm::ToolButton3Click() {
    // The layout mode: while the button is down keys are ignored and the strip
    // shows only its background.
}

void TLyrikeyForm::ToolButton4Click() {
    FTitleForm->show();
    FTitleForm->raise();
    FTitleForm->activateWindow();
}

void TLyrikeyForm::ToolButton6Click() {
    // Shows the score window once it exists.
}

void TLyrikeyForm::ToolButton8Click() {
    close();
}

void TLyrikeyForm::ToolButton9Click() {
    // Shows a new About window once it exists.
}

void TLyrikeyForm::ComboBox2CloseUp() {
    // Disabling the box takes the keyboard from it, so the typing keys that follow
    // do not change the mode.
    ComboBox2->setEnabled(false);
    ComboBox2->setEnabled(true);
    Panel1->setFocus(Qt::OtherFocusReason);
}

void TLyrikeyForm::Image1MouseDown() {
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void TLyrikeyForm::FormActivate() {
    SetTopmost(true);
}

void TLyrikeyForm::EditFormActivate() {
    SetTopmost(false);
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
    if (AEvent->type() != QEvent::KeyPress || !AWatched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(AWatched);
    // A key event travels up from the focus widget to its window and passes this
    // filter at each step; it is taken once, at its first receiver.
    // A key sent to the window itself while the focus is elsewhere starts there.
    QWidget* focus = QApplication::focusWidget();
    const bool firstReceiver =
        widget == focus || (widget->isWindow() && (focus == nullptr || focus->window() != widget));
    if (firstReceiver && widget->window() == this)
        if (const quint16 key = VirtualKeyCode(*static_cast<QKeyEvent*>(AEvent)))
            FormKeyDown(key);
    return false; // the key itself goes on to the focused control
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
        const QPoint pos = mapFromGlobal(AEvent->globalPosition().toPoint());
        FWindowMove.Press(AEvent->globalPosition().toPoint(), EdgesAt(pos));
        break;
    }
    case QEvent::MouseMove:
        if (FWindowMove.Move(AEvent->globalPosition().toPoint(), AEvent->buttons())) {
            if (FWindowMove.Edges() && windowHandle())
                windowHandle()->startSystemResize(FWindowMove.Edges());
            else
                Image1MouseDown();
        }
        break;
    case QEvent::MouseButtonRelease:
        FWindowMove.Release();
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
