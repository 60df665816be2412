// The loop practice of a timed play: a stretch of lines played again and again,
// each pass from a lead-in of two seconds before its first line, and the speed
// ladder that starts the music slower and brings it up to full speed a step
// after each pass without a miss. Only the arithmetic: the play runs the passes
// and the window moves the music.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class TTiming;

class TLoopPractice {
public:
    // The music starts this long before the stretch's first line.
    static constexpr qint64 LeadIn = 2000;
    // The ladder's rates, in hundredths of full speed.
    static constexpr int FirstRate = 75;
    static constexpr int RateStep = 5;
    static constexpr int FullRate = 100;

    // Lines AFirst to ALast (from 0, both played), with the ladder or at full
    // speed throughout.
    TLoopPractice(int AFirst, int ALast, bool ALadder);

    // Nothing, with the reason for the player, when lines AFirst to ALast of
    // ATiming cannot be a stretch: outside the timing, the wrong way round,
    // ending on a line whose end the timing does not know, or without any time.
    static std::optional<QString> Check(const TTiming& ATiming, int AFirst, int ALast);

    int First() const { return FFirst; }
    int Last() const { return FLast; }
    bool Ladder() const { return FLadder; }
    // The music's rate for the pass that runs, in hundredths.
    int Rate() const { return FRate; }
    // The pass that runs, from 1.
    int Pass() const { return FPasses + 1; }

    // Where each pass starts the music: the lead-in before the first line, or the
    // song's start.
    qint64 Start(const TTiming& ATiming) const;
    // Where each pass ends: the end of the last line's time. The stretch was
    // checked, so the timing knows it.
    qint64 End(const TTiming& ATiming) const;

    // A pass ended; AClean: without a miss and with nothing lost. The ladder
    // steps up after a clean pass and stays where it is after any other.
    void PassEnded(bool AClean);

private:
    int FFirst;
    int FLast;
    bool FLadder;
    int FRate;
    int FPasses = 0;
};

// A rate in hundredths as the player reads it: "0.75", "1.00".
QString RateText(int AHundredths);
