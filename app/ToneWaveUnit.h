// Short tones made in memory as 16-bit mono WAV files, for the sounds the game
// makes itself: the calibration's click and the key sounds.
#pragma once

#include <QByteArray>

#include <initializer_list>

// One part of a sound: a sine of AHz for AMs milliseconds, its loudness (0 to 1)
// decaying by e every 1/ADecay seconds.
struct TTone {
    double Hz;
    int Ms;
    double Decay;
    double Volume;
};

// The tones one after the other as the bytes of a WAV file.
QByteArray ToneWave(std::initializer_list<TTone> ATones);
