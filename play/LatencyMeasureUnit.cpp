#include "play/LatencyMeasureUnit.h"

#include <algorithm>

void TLatencyMeasure::Tap(qint64 ATime) {
    if (FPeriod <= 0 || ATime < FFirst - FPeriod / 2)
        return;
    const qint64 since = ATime - FFirst;
    // The nearest click, and how far the tap is from it.
    const qint64 click = (since + FPeriod / 2) / FPeriod;
    const qint64 offset = since - click * FPeriod;
    // A tap about half-way between two clicks is not aimed at either.
    if (qAbs(offset) * 10 > FPeriod * 4)
        return;
    FOffsets << offset;
}

std::optional<int> TLatencyMeasure::Offset() const {
    if (FOffsets.size() < MinTaps)
        return std::nullopt;
    QList<qint64> sorted = FOffsets;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype mid = sorted.size() / 2;
    return int(sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2);
}
