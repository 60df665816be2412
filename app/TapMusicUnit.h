// The tap editor's music inside the game: a player of its own, made at the first
// play, that starts anywhere in the song and tells where the song is.
#pragma once

#include "windows/TapPlayerUnit.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

class TTapMusic : public TTapPlayer {
public:
    // AVolume in percent of full loudness.
    explicit TTapMusic(int AVolume);
    ~TTapMusic() override;

    std::optional<QString> Play(const QString& AFileName, qint64 AFrom) override;
    void Stop() override;
    bool Playing() const override;
    qint64 Position() const override;

private:
    int FVolume;
    std::unique_ptr<QAudioOutput> FOutput;
    std::unique_ptr<QMediaPlayer> FPlayer;
};
