// What the tap editor needs of a music player: play a file from a place in it,
// stop, and tell where the song is now. The program gives the editor one that
// plays inside the game; the tests give it one whose position they set.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class TTapPlayer {
public:
    virtual ~TTapPlayer() = default;
    // Plays AFileName from AFrom milliseconds on; the reason, for the player,
    // when it cannot be played.
    virtual std::optional<QString> Play(const QString& AFileName, qint64 AFrom) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // Milliseconds into the song now.
    virtual qint64 Position() const = 0;
};
