#include "typing/PlaySpeedUnit.h"

#include "typing/TypingUnit.h"

void TPlaySpeed::Clear() {
    *this = TPlaySpeed();
}

void TPlaySpeed::Typed(quint32 ATime, const TTyping& APlay) {
    const int completed = APlay.Score().Success() - FSeenSuccess;
    const int missed = APlay.Score().Miss() - FSeenMiss;
    FSeenSuccess = APlay.Score().Success();
    FSeenMiss = APlay.Score().Miss();
    // Neither a completion, a miss nor a pending key: either the N absorbed after
    // ん, or, with the title over, a key that only passed over characters.
    const bool absorbed = completed == 0 && missed == 0 && APlay.TypeChar().isEmpty();
    if (absorbed && APlay.Finished())
        return;

    FKana += completed;
    FMisses += missed;
    FKeys += missed == 0 ? 1 : 0;
    if (absorbed && !FLineOpen && FAnyKey) {
        // The second N of a ん that ended its line: that line runs on to it.
        FClosedTime += quint32(ATime - FLastKey);
        FLastKey = ATime;
        return;
    }
    if (!FLineOpen) {
        FLineOpen = true;
        FLineStart = ATime;
    }
    FLastKey = ATime;
    FAnyKey = true;
    // A completion that leaves the position at a line's start ended the line.
    if (completed > 0 && APlay.InputOld().isEmpty())
        CloseLine();
}

void TPlaySpeed::GaveUp() {
    if (FLineOpen)
        CloseLine();
}

void TPlaySpeed::CloseLine() {
    FClosedTime += quint32(FLastKey - FLineStart);
    FLineOpen = false;
}

qint64 TPlaySpeed::TypingTime() const {
    return FClosedTime + (FLineOpen ? quint32(FLastKey - FLineStart) : 0);
}

double TPlaySpeed::KeysPerMinute() const {
    const qint64 time = TypingTime();
    return time > 0 ? FKeys * 60000.0 / time : 0;
}

double TPlaySpeed::KanaPerSecond() const {
    const qint64 time = TypingTime();
    return time > 0 ? FKana * 1000.0 / time : 0;
}

double TPlaySpeed::Accuracy() const {
    const int judged = FKeys + FMisses;
    return judged > 0 ? double(FKeys) / judged : 0;
}

quint32 TPlaySpeed::KeyTime(quint64 ATimestamp, TTickSource ATick) {
    return ATimestamp != 0 ? quint32(ATimestamp) : ATick();
}
