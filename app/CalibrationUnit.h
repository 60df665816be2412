// The latency calibration: a small dialog that sounds a click every half second
// for about ten seconds while the player taps the space bar to it, and measures
// how late the taps come after the clicks the game started. Without a sound
// output it says so and measures nothing.
#pragma once

#include "play/KeyTimeUnit.h"
#include "play/LatencyMeasureUnit.h"

#include <QDialog>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QSoundEffect;
class QTimer;

class TCalibrationForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int PeriodMs = 500;
    static constexpr int ClickCount = 20;

    explicit TCalibrationForm(QWidget* AOwner);
    ~TCalibrationForm() override;

    // The measured offset once the clicks are over; nothing before or when too
    // few taps came.
    std::optional<int> Offset() const { return FOffset; }

    void StartClick();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void Click();
    void Finish();

    QLabel* FText = nullptr;
    QPushButton* FStart = nullptr;
    QPushButton* FSave = nullptr;
    QTimer* FTimer = nullptr;
    QSoundEffect* FSound = nullptr;
    QTemporaryDir FDir;
    TKeyTimes FKeyTimes;
    std::unique_ptr<TLatencyMeasure> FMeasure;
    int FClicks = 0;
    std::optional<int> FOffset;
};
