/*
 * Synthesizes each tone sample by sample into one buffer, then puts a 44-byte WAV header in front.
 * The header comes last because two of its fields depend on the finished data's size.
 */
#include "app/ToneWaveUnit.h"

#include <QtEndian>

#include <cmath>

namespace {

constexpr int Rate = 44100;

void Put32(QByteArray& AWave, quint32 AValue) {
    char b[4];
    qToLittleEndian(AValue, b);
    AWave.append(b, 4);
}

void Put16(QByteArray& AWave, quint16 AValue) {
    char b[2];
    qToLittleEndian(AValue, b);
    AWave.append(b, 2);
}

} // namespace

QByteArray ToneWave(std::initializer_list<TTone> ATones) {
    QByteArray data;
    for (const TTone& tone : ATones) {
        // Whole samples only: 15 ms gives 661, the half sample being cut off.
        const int samples = Rate * tone.Ms / 1000;
        const qsizetype at = data.size();
        data.resize(at + samples * 2);
        for (int i = 0; i < samples; ++i) {
            const double t = double(i) / Rate;
            const double v =
                std::sin(2 * M_PI * tone.Hz * t) * std::exp(-t * tone.Decay) * tone.Volume;
            qToLittleEndian<qint16>(qint16(v * 32767), data.data() + at + 2 * i);
        }
    }
    QByteArray wave("RIFF");
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data chunk's header, then the samples.
    Put32(wave, 36 + data.size());
    wave += "WAVEfmt ";
    Put32(wave, 16);
    Put16(wave, 1); // PCM
    Put16(wave, 1); // mono
    Put32(wave, Rate);
    Put32(wave, Rate * 2);
    Put16(wave, 2);
    Put16(wave, 16);
    wave += "data";
    Put32(wave, data.size());
    return wave + data;
}
