// The latency calibration's arithmetic: the player taps a key to a click that
// sounds at a steady beat, and the offset is the median of how far each tap lies
// from its nearest click (later is positive). Taps nearer the middle between two
// clicks than to either say nothing and are left out.
#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

class TLatencyMeasure {
public:
    // Fewer taps than this measure nothing.
    static constexpr int MinTaps = 8;

    // Clicks at AFirst, AFirst + APeriod, ..., in milliseconds of one clock.
    TLatencyMeasure(qint64 AFirst, qint64 APeriod) : FFirst(AFirst), FPeriod(APeriod) {}

    void Tap(qint64 ATime);
    int TapCount() const { return int(FOffsets.size()); }
    // The median offset in milliseconds; nothing with too few taps.
    std::optional<int> Offset() const;

private:
    qint64 FFirst;
    qint64 FPeriod;
    QList<qint64> FOffsets;
};
