#include "play/SongClockUnit.h"

TSongClock::TSongClock(TTickSource ATick)
    : FTick(ATick ? std::move(ATick) : TTickSource(MonotonicTick)) {
    Restart();
}

void TSongClock::SetSource(const TSongSource* ASource) {
    FSource = ASource;
    FSerial = 0;
    if (!FSource)
        Take({TSongState::Stopped, 0, FTick(), 0});
}

void TSongClock::Restart(qint64 AAt) {
    Anchor(AAt, FTick());
}

qint64 TSongClock::Now() {
    if (FSource) {
        const TSongReport report = FSource->Report();
        if (report.Serial != FSerial)
            Take(report);
    }
    const quint32 tick = FTick();
    // Moving the anchor along keeps every difference of ticks short, so the
    // clock runs on however often the tick wraps at 2^32.
    if (FState != TSongState::Paused)
        AnchorExact(ValueAt(tick), tick);
    return FValue / 100;
}

bool TSongClock::FollowsSong() const {
    return FSource && FSource->Report().State != TSongState::Stopped;
}

void TSongClock::SetPace(int AHundredths) {
    const quint32 tick = FTick();
    AnchorExact(ValueAt(tick), tick);
    FPace = AHundredths;
    if (FState == TSongState::Stopped)
        FRate = FPace;
}

void TSongClock::Take(const TSongReport& AReport) {
    const qint64 current = ValueAt(AReport.Tick) / 100;
    switch (AReport.State) {
    case TSongState::Playing:
        // Started or resumed, the clock is the song's; while it plays, only a
        // drift beyond the limit (a seek, a stall) moves the clock to it.
        if (FState != TSongState::Playing || qAbs(current - AReport.Position) > DriftLimit)
            Anchor(AReport.Position, AReport.Tick);
        break;
    case TSongState::Paused:
        Anchor(AReport.Position, AReport.Tick);
        break;
    case TSongState::Stopped:
        // Without the song the tick carries the clock on from where it stood.
        if (FState != TSongState::Stopped)
            Anchor(current, AReport.Tick);
        break;
    }
    // A song that stopped no longer sets the pace.
    FRate = AReport.State == TSongState::Stopped || AReport.Rate <= 0 ? FPace : AReport.Rate;
    FState = AReport.State;
    FSerial = AReport.Serial;
}

qint64 TSongClock::ValueAt(quint32 ATick) const {
    if (FState == TSongState::Paused)
        return FValue;
    // Signed, so that a report stamped a moment before the anchor counts back.
    return FValue + qint64(static_cast<qint32>(ATick - FAnchorTick)) * FRate;
}

void TSongClock::Anchor(qint64 AValue, quint32 ATick) {
    AnchorExact(AValue * 100, ATick);
}

void TSongClock::AnchorExact(qint64 AHundredths, quint32 ATick) {
    FValue = AHundredths;
    FAnchorTick = ATick;
}
