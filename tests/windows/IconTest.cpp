/*
 * Checks the rank icons by counting pixels in the colour that RankColor gives, and by comparing
 * hues and whole images, so no stored reference pictures are needed.
 */
#include "windows/IconUnit.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Opaque pixels in AColor (the letter's fill, not its outline).
int PixelsOf(const QImage& AImage, const QColor& AColor) {
    // The match is exact, alpha included, so blended edge pixels do not count.
    int count = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixelColor(x, y) == AColor)
                ++count;
    return count;
}

} // namespace

TEST(RankIcons, EachRankHasItsColourAndOthersTheDash) {
    // Hues of yellow, red, green, blue and magenta; the dash is grey.
    const int Hues[] = {60, 0, 120, 240, 300};
    for (int rank = -1; rank <= 6; ++rank) {
        const QImage image = RankIcon(rank).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(18, 18));
        const QColor color = RankColor(rank);
        EXPECT_GE(PixelsOf(image, color), 5) << "rank " << rank;
        // The range test comes first because Hues has entries for ranks 0 to 4 alone. The
        // difference does not wrap at 360: for red, a hue of 10 passes and 350 fails.
        if (rank >= 0 && rank < RankNone)
            EXPECT_LT(std::abs(color.hsvHue() - Hues[rank]), 20) << "rank " << rank;
        else
            EXPECT_EQ(color.hsvSaturation(), 0) << "rank " << rank;
    }
    EXPECT_EQ(RankIcon(RankNone).toImage(), RankIcon(-1).toImage());
    for (int rank = 1; rank <= RankNone; ++rank)
        EXPECT_NE(RankIcon(rank - 1).toImage(), RankIcon(rank).toImage());
}
