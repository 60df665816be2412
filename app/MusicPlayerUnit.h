// A title's music played inside the game through the system's media back-end.
// The back-end's player is made at the first play, so that a machine without
// sound, or a back-end that does not load, costs the program's start nothing.
// A file that cannot be played here is reported once, with the reason, so that
// the window can open it through the desktop instead.
#pragma once

#include "play/SongSourceUnit.h"
#include "typing/ScoreUnit.h"

#include <QMediaPlayer>
#include <QObject>
#include <QString>

#include <optional>

class QAudioOutput;

class TMusicPlayer : public QObject, public TSongSource {
    Q_OBJECT
public:
    // ATick stamps the reports that the play's clock reads.
    explicit TMusicPlayer(TTickSource ATick = MonotonicTick, QObject* AParent = nullptr);
    ~TMusicPlayer() override;

    // Plays AFileName from its start at AVolume percent of full loudness. The
    // reason, for the player, when it cannot be played here at all (no such
    // file, no sound output, no back-end); a file that the back-end cannot
    // decode is told by Failed a moment later.
    std::optional<QString> Play(const QString& AFileName, int AVolume);
    void Stop();
    // Back to the start of the song, if it plays.
    void Rewind();
    // To APosition milliseconds into the song, if it plays (it plays on from
    // there).
    void Seek(qint64 APosition);
    // How fast the song plays, in hundredths (100: as recorded); kept for the
    // songs played after. The back-end changes the pitch with the speed.
    void SetRate(int AHundredths);
    int Rate() const { return FRate; }
    // From a successful Play until Stop, the song's end or a failure.
    bool Playing() const { return FPlaying; }
    // The file of the last Play.
    const QString& FileName() const { return FFileName; }

    TSongReport Report() const override { return FReport; }

signals:
    // Playing() changed: the song started, stopped, came to its end or failed.
    void PlayingChanged();
    // The back-end could not play the file after all; AReason is for the player.
    void Failed(const QString& AReason);

private:
    bool MakePlayer();
    void Send(TSongState AState);
    void PlaybackStateChanged(QMediaPlayer::PlaybackState AState);
    void ErrorOccurred(QMediaPlayer::Error AError, const QString& AText);
    void End();
    void ApplyRate();

    TTickSource FTick;
    QMediaPlayer* FPlayer = nullptr; // made at the first play, a child of this
    QAudioOutput* FOutput = nullptr;
    QString FFileName;
    bool FPlaying = false;
    int FRate = 100;
    bool FRatePending = false; // the rate waits for the stream to run
    TSongReport FReport;
};
