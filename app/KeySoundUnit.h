// The key sounds: a tick for a key, a low buzz for a miss and a chime for a
// finished line, each a short tone made at the first start with the sounds on and
// kept loaded, so that it sounds within milliseconds of its key. Without a sound
// output the sounds stay silent, and the player is told once.
#pragma once

#include "play/PlayUnit.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>

class QSoundEffect;

class TKeySound : public QObject {
    Q_OBJECT
public:
    // ANotify tells the player, once, that the sounds cannot be played.
    explicit TKeySound(std::function<void(const QString&)> ANotify, QObject* AParent = nullptr);
    ~TKeySound() override;

    // Makes and loads the sounds, the first time only.
    void Preload();
    // The sound of what a key did; nothing before Preload or for a key that did
    // nothing.
    void Play(TKeyOutcome AOutcome);
    // Whether the sounds were made and none failed.
    bool Ready() const { return FReady; }

private:
    void Fail();

    std::function<void(const QString&)> FNotify;
    std::unique_ptr<QTemporaryDir> FDir; // the sounds' files, made by Preload
    bool FTried = false;
    bool FReady = false;
    bool FFailed = false;
    std::array<QSoundEffect*, 3> FSounds = {}; // key, miss, line
};
