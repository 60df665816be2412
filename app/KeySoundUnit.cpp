#include "app/KeySoundUnit.h"

#include "app/ToneWaveUnit.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

struct TKeySoundFile {
    const char* Name;
    QByteArray (*Wave)();
};

// In the order of the sounds: key, miss, line.
const TKeySoundFile KeySoundFiles[] = {
    {"key.wav",
     [] {
         return ToneWave({{2200, 18, 220, 0.35}});
     }},
    {"miss.wav",
     [] {
         return ToneWave({{196, 90, 25, 0.5}});
     }},
    {"line.wav",
     [] {
         return ToneWave({{880, 70, 20, 0.4}, {1320, 110, 18, 0.4}});
     }},
};

} // namespace

TKeySound::TKeySound(std::function<void(const QString&)> ANotify, QObject* AParent)
    : QObject(AParent), FNotify(std::move(ANotify)) {}

TKeySound::~TKeySound() = default;

void TKeySound::Preload() {
    if (FTried)
        return;
    FTried = true;
    // Without an output there is nothing to load: the sound system is not woken.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        Fail();
        return;
    }
    // The sounds' folder is made only now: a start with the sounds off (and one
    // that is killed) leaves nothing behind in the system's temporary folder.
    FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid()) {
        Fail();
        return;
    }
    for (std::size_t i = 0; i < FSounds.size(); ++i) {
        const QString file = FDir->filePath(QLatin1String(KeySoundFiles[i].Name));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(KeySoundFiles[i].Wave()) < 0) {
            Fail();
            return;
        }
        out.close();
        auto* sound = new QSoundEffect(this);
        connect(sound, &QSoundEffect::statusChanged, this, [this, sound] {
            if (sound->status() == QSoundEffect::Error)
                Fail();
        });
        sound->setSource(QUrl::fromLocalFile(file));
        FSounds[i] = sound;
    }
    FReady = true;
}

void TKeySound::Play(TKeyOutcome AOutcome) {
    if (!FReady)
        return;
    QSoundEffect* sound = nullptr;
    switch (AOutcome) {
    case TKeyOutcome::Hit:
        sound = FSounds[0];
        break;
    case TKeyOutcome::Miss:
        sound = FSounds[1];
        break;
    case TKeyOutcome::LineDone:
        sound = FSounds[2];
        break;
    case TKeyOutcome::None:
        break;
    }
    if (sound)
        sound->play();
}

void TKeySound::Fail() {
    // Once: the sounds stay off after it.
    if (FFailed)
        return;
    FFailed = true;
    FReady = false;
    for (QSoundEffect*& sound : FSounds) {
        if (sound)
            sound->deleteLater();
        sound = nullptr;
    }
    if (FNotify)
        FNotify(QStringLiteral("キー音を鳴らせません。音の出力先を確かめてください。"));
}
