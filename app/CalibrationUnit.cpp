/*
 * Runs a measurement driven by one timer. The constructor prepares the buttons and the click
 * sound, StartClick makes a fresh FMeasure and starts FTimer, and Click handles each timeout until
 * it hands over to Finish, which reads the result. Taps reach FMeasure only while FTimer is
 * active, so the timer also serves as the sign that a run is on.
 */
#include "app/CalibrationUnit.h"

#include "app/ToneWaveUnit.h"
#include "typing/ScoreUnit.h"

#include <QAudioDevice>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSoundEffect>
#include <QTimer>
#include <QVBoxLayout>
namespace {

// A short tick, 30 ms of a decaying 1.5 kHz tone.
QByteArray ClickWave() {
    return ToneWave({{1500, 30, 150, 0.8}});
}

} // namespace

TCalibrationForm::TCalibrationForm(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("CalibrationForm"));
    setWindowTitle(QStringLiteral("音のずれを測る"));
    auto* layout = new QVBoxLayout(this);
    FText = new QLabel(this);
    FText->setWordWrap(true);
    layout->addWidget(FText);
    auto* buttons = new QDialogButtonBox(this);
    FStart = buttons->addButton(QStringLiteral("開始"), QDialogButtonBox::ActionRole);
    FSave = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    FSave->setEnabled(false);
    // The space bar is the tap, never a button press.
    for (QPushButton* button : {FStart, FSave})
        button->setFocusPolicy(Qt::NoFocus);
    // The action role triggers neither accepted nor rejected, so the start button needs a
    // connection of its own.
    connect(FStart, &QPushButton::clicked, this, &TCalibrationForm::StartClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FTimer = new QTimer(this);
    // A coarse timer may be off by 5 percent, 25 ms in a period of 500, which would pass for
    // lateness of the taps.
    FTimer->setTimerType(Qt::PreciseTimer);
    FTimer->setInterval(PeriodMs);
    connect(FTimer, &QTimer::timeout, this, &TCalibrationForm::Click);

    if (QMediaDevices::audioOutputs().isEmpty()) {
        FText->setText(QStringLiteral("音声の出力先が見つからないため、測れません。"));
        FStart->setEnabled(false);
        return;
    }
    // FDir is a member so that the file stays there for as long as the dialog may play it.
    const QString file = FDir.filePath(QStringLiteral("click.wav"));
    QFile out(file);
    if (FDir.isValid() && out.open(QIODevice::WriteOnly))
        out.write(ClickWave());
    out.close();
    FSound = new QSoundEffect(this);
    FSound->setSource(QUrl::fromLocalFile(file));
    FText->setText(QStringLiteral("「開始」を押すと、約 10 秒間クリック音が鳴ります。"
                                  "音に合わせてスペースキーを押してください。"));
}

TCalibrationForm::~TCalibrationForm() = default;

void TCalibrationForm::StartClick() {
    FClicks = 0;
    FOffset.reset();
    FSave->setEnabled(false);
    FStart->setEnabled(false);
    // The first click sounds one period from now; the taps are measured on the tick.
    FMeasure = std::make_unique<TLatencyMeasure>(qint64(MonotonicTick()) + PeriodMs, PeriodMs);
    FText->setText(QStringLiteral("クリック音に合わせてスペースキーを押してください。"));
    FTimer->start();
}

void TCalibrationForm::Click() {
    // Timeouts 1 to 20 play a click and number 21, after about 10.5 s, ends the run, so the last
    // click still has a full period for its tap.
    if (FClicks == ClickCount) {
        Finish();
        return;
    }
    ++FClicks;
    if (FSound)
        FSound->play();
}

void TCalibrationForm::Finish() {
    FTimer->stop();
    FStart->setEnabled(true);
    FOffset = FMeasure->Offset();
    if (FOffset) {
        FText->setText(
            QStringLiteral("音のずれは %1 ms です。「保存」で設定します。").arg(*FOffset));
        FSave->setEnabled(true);
    } else {
        FText->setText(QStringLiteral("押された回数が足りません（%1 回）。もう一度どうぞ。")
                           .arg(FMeasure->TapCount()));
    }
}

void TCalibrationForm::keyPressEvent(QKeyEvent* AEvent) {
    // Space stops here even when no run is on; the repeats of a held key are no taps.
    if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat()) {
        if (FMeasure && FTimer->isActive()) {
            // The time since the key event is taken off: at tick 1000 with an age of 12, the tap
            // counts at 988.
            const quint32 tick = MonotonicTick();
            FMeasure->Tap(qint64(tick) - FKeyTimes.Age(AEvent->timestamp(), tick));
        }
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
