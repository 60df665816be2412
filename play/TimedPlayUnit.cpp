#include "play/TimedPlayUnit.h"

#include "typing/TypeAnaUnit.h"
#include "typing/TypingUnit.h"

void TTimedPlay::Start(const TTiming& ATiming) {
    FTiming = ATiming;
    FLost = 0;
}

void TTimedPlay::Stop() {
    FTiming.reset();
    FLost = 0;
}

bool TTimedPlay::Running() const {
    return FTiming && !FTyping->Finished();
}

std::optional<qint64> TTimedPlay::LineStart() const {
    const int line = FTyping->LineIndex();
    if (!FTiming || line >= FTiming->LineCount())
        return std::nullopt;
    return FTiming->LineStart(line);
}

std::optional<qint64> TTimedPlay::LineEnd() const {
    const int line = FTyping->LineIndex();
    if (!FTiming || line >= FTiming->LineCount())
        return std::nullopt;
    return FTiming->LineEnd(line);
}

void TTimedPlay::Lose() {
    // What is left of the line from its target on: the pending romaji of the
    // target does not complete it.
    for (const QChar c : FTyping->InputNow() + FTyping->InputNew())
        if (TypeAnaLookup(c).Func)
            ++FLost;
    FTyping->NextText();
}

int TTimedPlay::CatchUp(qint64 ANow) {
    int ended = 0;
    while (Running()) {
        const std::optional<qint64> end = LineEnd();
        // A reading line beyond the timing's lines has no time of its own: it
        // is over as soon as it comes.
        const bool timeless = !LineStart();
        if (!timeless && (!end || *end > ANow))
            break;
        Lose();
        ++ended;
    }
    return ended;
}

bool TTimedPlay::Open(qint64 ANow) const {
    const std::optional<qint64> start = LineStart();
    return Running() && start && *start <= ANow;
}

void TTimedPlay::GiveUp() {
    if (Running())
        Lose();
}

void TTimedPlay::EndAll() {
    while (Running())
        Lose();
}

std::optional<double> TTimedPlay::TimeLeft(qint64 ANow) const {
    const std::optional<qint64> start = LineStart();
    const std::optional<qint64> end = LineEnd();
    if (!Open(ANow) || !end || *end <= *start)
        return std::nullopt;
    return qBound(0.0, double(*end - ANow) / double(*end - *start), 1.0);
}

std::optional<qint64> TTimedPlay::Waiting(qint64 ANow) const {
    const std::optional<qint64> start = LineStart();
    if (!Running() || !start || *start <= ANow)
        return std::nullopt;
    return *start - ANow;
}
