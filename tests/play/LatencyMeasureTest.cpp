// The calibration's offset from taps to a steady click.
#include "play/LatencyMeasureUnit.h"

#include <gtest/gtest.h>

#include <vector>

// Feeds each list of tap times to a fresh measure and checks the offset it settles on, or that it
// gives none.
TEST(LatencyMeasure, TheMedianOfTheTapsAgainstTheirNearestClicks) {
    const struct {
        const char* Name;
        std::vector<qint64> Taps; // clicks at 1000, 1500, 2000, ...
        // Positive means late, negative early. The stray-tap gaps are 50, 190, six of 200 and 210:
        // their median is 200, while a mean would give about 183.
        std::optional<int> Offset;
    } cases[] = {
        {"on the beat", {1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500}, 0},
        {"200 ms late, one stray tap", {1200, 1700, 2190, 2710, 3200, 3700, 4200, 4700, 5050}, 200},
        {"early taps count before their click",
         {960, 1460, 1960, 2460, 2960, 3460, 3960, 4460},
         -40},
        {"taps between clicks and before the first say nothing",
         {200, 1250, 1750, 2250, 1010, 1510, 2010, 2510, 3010, 3510, 4010},
         std::nullopt},
        {"too few taps", {1000, 1500, 2000}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The first click is at 1000 and the next ones follow every 500; a new measure per case
        // keeps earlier taps out of the median.
        TLatencyMeasure measure(1000, 500);
        for (qint64 t : c.Taps)
            measure.Tap(t);
        EXPECT_EQ(measure.Offset(), c.Offset) << c.Name;
    }
}
