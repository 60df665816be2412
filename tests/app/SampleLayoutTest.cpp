// The settings a first run starts with, measured with the installed fonts: the texts
// of the strip keep clear of each other and of the strip's edge, and the windows
// open beside each other, not on top of each other.
#include "app/FontMapUnit.h"
#include "data/ConfigUnit.h"

#include <QFontMetrics>
#include <QRect>
#include <gtest/gtest.h>

namespace {

// The strip's tool bar row above the drawing surface.
constexpr int ToolBarHeight = 25;

int Height(const TFontSpec& AFont) {
    return QFontMetrics(MakeFont(AFont)).height();
}

TEST(SampleSettings, StripTextsKeepClearOfEachOther) {
    const TConfig config(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/lyrikey.ini"));
    const int surface = config.Height() - ToolBarHeight;
    // The lyrics line above the reading line.
    EXPECT_LE(config.WordY() + Height(config.WordFont()), config.KanaY() + 2);
    // The romaji stands under the reading, one line of "あ" in its own font lower.
    const int romajiBottom = config.KanaY() + 2 * Height(config.InputFont());
    for (int rowY : {config.ComboY(), config.SuccessY(), config.MissY()})
        EXPECT_LE(romajiBottom, rowY);
    EXPECT_LE(config.ComboY() + Height(config.ComboFont()), surface);
    EXPECT_LE(config.SuccessY() + Height(config.SuccessFont()), surface);
    EXPECT_LE(config.MissY() + Height(config.MissFont()), surface);
    EXPECT_LE(config.ScoreX(), config.Width());
}

TEST(SampleSettings, WindowsDoNotOverlap) {
    const TConfig config(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/lyrikey.ini"));
    const QRect strip(config.X(), config.Y(), config.Width(), config.Height());
    const QRect list(config.TitleFormX(), config.TitleFormY(), config.TitleFormWidth(),
                     config.TitleFormHeight());
    const QRect score(config.ScoreFormX(), config.ScoreFormY(), config.ScoreFormWidth(),
                      config.ScoreFormHeight());
    EXPECT_FALSE(strip.intersects(list));
    EXPECT_FALSE(strip.intersects(score));
    EXPECT_FALSE(list.intersects(score));
}

} // namespace
