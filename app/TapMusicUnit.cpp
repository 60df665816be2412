/*
 * Plays one song file at a time through a Qt player that is kept between plays. Play returns a
 * message for the player when it cannot start, and nullopt once it has asked the song to start;
 * the other methods also work before any player exists.
 */
#include "app/TapMusicUnit.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

TTapMusic::TTapMusic(int AVolume) : FVolume(AVolume) {}

TTapMusic::~TTapMusic() {
    // The player goes before the output it plays into.
    FPlayer.reset();
}

std::optional<QString> TTapMusic::Play(const QString& AFileName, qint64 AFrom) {
    // Both checks come before the player is touched, so a refused call leaves a running song
    // alone.
    if (!QFileInfo(AFileName).isFile())
        return QStringLiteral("音楽ファイル「%1」がありません。").arg(AFileName);
    if (QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("音声の出力先が見つからないため、再生できません。");
    if (!FPlayer) {
        FOutput = std::make_unique<QAudioOutput>();
        FPlayer = std::make_unique<QMediaPlayer>();
        FPlayer->setAudioOutput(FOutput.get());
    }
    // Percent is held to 0..100 and then scaled: 130 gives 1.0.
    FOutput->setVolume(float(qBound(0, FVolume, 100)) / 100.0f);
    // The same file stays loaded, and only the position moves.
    if (FPlayer->source() != QUrl::fromLocalFile(AFileName))
        FPlayer->setSource(QUrl::fromLocalFile(AFileName));
    FPlayer->setPosition(AFrom);
    FPlayer->play();
    return std::nullopt;
}

void TTapMusic::Stop() {
    if (FPlayer)
        FPlayer->stop();
}

bool TTapMusic::Playing() const {
    return FPlayer && FPlayer->playbackState() == QMediaPlayer::PlayingState;
}

qint64 TTapMusic::Position() const {
    return FPlayer ? FPlayer->position() : 0;
}
