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

// The play's figures stand in the gaps of the count row and the guide on the
// romaji's row, clear of the counts, of each other and of the strip's edge,
// with the widest texts they show; in the settings of a first run too.
TEST(SampleSettings, FiguresKeepClearOfTheCountsAndEachOther) {
    const auto width = [](const TFontSpec& AFont, const char* AText) {
        return QFontMetrics(MakeFont(AFont)).horizontalAdvance(QString::fromUtf8(AText));
    };
    for (const char* file : {LYRIKEY_SOURCE_DIR "/sample/lyrikey.ini", "no-such-dir/lyrikey.ini"}) {
        const TConfig config{QString::fromUtf8(file)};
        const int surface = config.Height() - ToolBarHeight;
        // The counts with up to four digits before their words.
        const auto count = [&](int AX, int AY, const TFontSpec& AFont, const char* AWord) {
            const int digits = width(AFont, "9999");
            return QRect(AX - digits, AY, digits + width(AFont, AWord), Height(AFont));
        };
        const auto item = [&](int AX, int AY, const TFontSpec& AFont, const char* AText) {
            return QRect(AX, AY, width(AFont, AText), Height(AFont));
        };
        const QRect combo = count(config.ComboX(), config.ComboY(), config.ComboFont(), " Combo!!");
        const QRect success =
            count(config.SuccessX(), config.SuccessY(), config.SuccessFont(), " Success");
        const QRect miss = count(config.MissX(), config.MissY(), config.MissFont(), " Miss");
        const QRect figures[] = {
            item(config.SpeedX(), config.SpeedY(), config.SpeedFont(), "999 打鍵/分　19.9 かな/秒"),
            item(config.AccuracyX(), config.AccuracyY(), config.AccuracyFont(), "正確率 100.0%"),
            item(config.LineX(), config.LineY(), config.LineFont(), "99 / 99 行"),
            // Four keys a kana over a line of 30 kana.
            item(config.GuideX(), config.GuideY(), config.GuideFont(), "SHA")};
        for (std::size_t i = 0; i < std::size(figures); ++i) {
            for (const QRect& other : {combo, success, miss})
                EXPECT_FALSE(figures[i].intersects(other)) << file << " " << i;
            for (std::size_t j = i + 1; j < std::size(figures); ++j)
                EXPECT_FALSE(figures[i].intersects(figures[j])) << file << " " << i << " " << j;
            EXPECT_LE(figures[i].right(), config.Width()) << file << " " << i;
            EXPECT_LE(figures[i].bottom(), surface) << file << " " << i;
        }
        // The guide stands on the romaji's row, under the reading line.
        EXPECT_GE(config.GuideY(), config.KanaY() + Height(config.KanaFont()));
    }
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
