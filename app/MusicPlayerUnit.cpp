/*
 * Plays one song at a time through Qt's media player and turns what that player signals into
 * reports that a clock can read. Play checks the file, the back-end and the sound output before it
 * starts; from then on position, state and error signals each renew the report or end the song.
 * FPlaying gates all of this: the signal handlers do nothing while it is false, so whatever ends a
 * song clears it before touching the player.
 */
#include "app/MusicPlayerUnit.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QUrl>

#include <cstdio>

namespace {

// Why the back-end gave up on a file, for the player.
QString ErrorText(QMediaPlayer::Error AError) {
    switch (AError) {
    case QMediaPlayer::FormatError:
        return QStringLiteral("この形式のファイルには対応していません");
    case QMediaPlayer::AccessDeniedError:
        return QStringLiteral("ファイルを開く権限がありません");
    case QMediaPlayer::ResourceError:
        return QStringLiteral("ファイルを読めないか、対応していない形式です");
    default:
        return QStringLiteral("再生中にエラーが起きました");
    }
}

TSongState SongState(QMediaPlayer::PlaybackState AState) {
    switch (AState) {
    case QMediaPlayer::PlayingState:
        return TSongState::Playing;
    case QMediaPlayer::PausedState:
        return TSongState::Paused;
    default:
        return TSongState::Stopped;
    }
}

} // namespace

// An empty ATick falls back to MonotonicTick, so Send and End can call FTick unchecked.
TMusicPlayer::TMusicPlayer(TTickSource ATick, QObject* AParent)
    : QObject(AParent), FTick(ATick ? ATick : MonotonicTick) {}

TMusicPlayer::~TMusicPlayer() = default;

// Makes the player once and keeps it. An unavailable one is deleted and the pointer reset, so the
// next Play tries again.
bool TMusicPlayer::MakePlayer() {
    if (FPlayer)
        return true;
    FPlayer = new QMediaPlayer(this);
    if (!FPlayer->isAvailable()) {
        delete FPlayer;
        FPlayer = nullptr;
        return false;
    }
    FOutput = new QAudioOutput(this);
    FPlayer->setAudioOutput(FOutput);
    connect(FPlayer, &QMediaPlayer::positionChanged, this, [this] {
        if (!FPlaying)
            return;
        // The stream runs: a rate asked for before now takes hold.
        if (FRatePending && FPlayer->position() > 0) {
            // Cleared first, so that later position changes do not apply the rate again.
            FRatePending = false;
            ApplyRate();
        }
        Send(SongState(FPlayer->playbackState()));
    });
    connect(FPlayer, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState AState) { PlaybackStateChanged(AState); });
    connect(
        FPlayer, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error AError, const QString& AText) { ErrorOccurred(AError, AText); });
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus AStatus) {
                // ErrorOccurred drops NoError, so invalid media without an error of its own is
                // passed on as a format error.
                if (AStatus == QMediaPlayer::InvalidMedia)
                    ErrorOccurred(FPlayer->error() == QMediaPlayer::NoError
                                      ? QMediaPlayer::FormatError
                                      : FPlayer->error(),
                                  FPlayer->errorString());
            });
    return true;
}

std::optional<QString> TMusicPlayer::Play(const QString& AFileName, int AVolume) {
    // The old song ends even where the new one is then refused.
    Stop();
    FFileName = AFileName;
    if (!QFileInfo(AFileName).isFile())
        return QStringLiteral("音楽ファイル「%1」が見つかりません。").arg(AFileName);
    if (!MakePlayer())
        return QStringLiteral(
            "音楽を再生する仕組みを読み込めないため、ゲームの中では再生できません。");
    if (QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("音を出す装置が見つからないため、ゲームの中では再生できません。");
    // Percent becomes a factor from 0 to 1: 45 gives 0.45, and 130 is held at 1.0.
    FOutput->setVolume(float(qBound(0, AVolume, 100)) / 100.0f);
    FPlayer->setSource(QUrl::fromLocalFile(QFileInfo(AFileName).absoluteFilePath()));
    // Set before play(), whose signals would otherwise be dropped.
    FPlaying = true;
    FRatePending = FRate != 100;
    FPlayer->play();
    emit PlayingChanged();
    return std::nullopt;
}

void TMusicPlayer::Stop() {
    if (!FPlaying)
        return;
    // The clock hears of the stop before the back-end winds the position back.
    End();
    // FPlaying is already false here, so the stopped state this causes is ignored and
    // PlayingChanged goes out once.
    FPlayer->stop();
    emit PlayingChanged();
}

void TMusicPlayer::Rewind() {
    Seek(0);
}

void TMusicPlayer::Seek(qint64 APosition) {
    if (!FPlaying)
        return;
    FPlayer->setPosition(qMax<qint64>(0, APosition));
    if (FPlayer->playbackState() != QMediaPlayer::PlayingState)
        FPlayer->play();
    // Reports at once, without waiting for the next position signal.
    Send(SongState(FPlayer->playbackState()));
}

void TMusicPlayer::SetRate(int AHundredths) {
    // Held to 10 to 400, so 5 becomes 10; kept even when nothing plays.
    FRate = qBound(10, AHundredths, 400);
    if (!FPlaying)
        return;
    FPlayer->setPlaybackRate(FRate / 100.0);
    Send(SongState(FPlayer->playbackState()));
}

void TMusicPlayer::ApplyRate() {
    // The back-end drops a rate set before its stream runs, and then takes the
    // same rate again for no change: it is given another one first.
    const double rate = FRate / 100.0;
    // With 0.75 already set, the rate goes to 1.0 and back to 0.75; 1.0 itself goes by way of
    // 0.99.
    if (FPlayer->playbackRate() == rate)
        FPlayer->setPlaybackRate(rate == 1.0 ? 0.99 : 1.0);
    FPlayer->setPlaybackRate(rate);
}

void TMusicPlayer::Send(TSongState AState) {
    // The serial grows with each report, so two at the same position still differ.
    FReport = {AState, FPlayer->position(), FTick(), FReport.Serial + 1, FRate};
}

void TMusicPlayer::End() {
    FPlaying = false;
    // Keeps the last reported position instead of asking the player, and puts the reported rate
    // back to 100 while FRate stays.
    FReport = {TSongState::Stopped, FReport.Position, FTick(), FReport.Serial + 1, 100};
}

void TMusicPlayer::PlaybackStateChanged(QMediaPlayer::PlaybackState AState) {
    if (!FPlaying)
        return;
    if (AState == QMediaPlayer::StoppedState) {
        // The song came to its end.
        End();
        emit PlayingChanged();
        return;
    }
    Send(SongState(AState));
}

void TMusicPlayer::ErrorOccurred(QMediaPlayer::Error AError, const QString& AText) {
    // A back-end may report one failure several times; the player hears of it once.
    if (!FPlaying || AError == QMediaPlayer::NoError)
        return;
    // Ends the song before either signal, so a listener to Failed already finds Playing() false.
    End();
    FPlayer->stop();
    std::fprintf(stderr, "lyrikey: %s: %s\n", qPrintable(FFileName), qPrintable(AText));
    std::fflush(stderr);
    emit PlayingChanged();
    emit Failed(QStringLiteral("音楽ファイル「%1」をゲームの中で再生できません（%2）。")
                    .arg(FFileName, ErrorText(AError)));
}
