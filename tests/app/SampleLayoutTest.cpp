// The settings a first run starts with, measured with the installed fonts: the texts
// of the strip keep clear of each other and of the strip's edge, and the windows
// open beside each other, not on top of each other.
#include "app/FontMapUnit.h"
#include "app/TimedStripUnit.h"
#include "data/ConfigUnit.h"
#include "data/TextItemUnit.h"

#include <QFontMetrics>
#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The strip's tool bar row above the drawing surface, and the window's edge
// around both.
constexpr int ToolBarHeight = 25;
constexpr int EdgeWidth = 3;

// The drawing surface of the strip's window.
QRect Surface(const TConfig& AConfig) {
    return QRect(0, 0, AConfig.Width() - 2 * EdgeWidth,
                 AConfig.Height() - ToolBarHeight - 2 * EdgeWidth);
}

int Height(const TFontSpec& AFont) {
    return QFontMetrics(MakeFont(AFont)).height();
}

TEST(SampleSettings, StripTextsKeepClearOfEachOther) {
    const TConfig config(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/lyrikey.ini"));
    const int surface = Surface(config).height();
    // The lyrics line above the reading line.
    EXPECT_LE(config.WordY() + Height(config.WordFont()), config.KanaY() + 2);
    // The romaji stands under the reading, one line of "あ" in its own font lower.
    const int romajiBottom = config.KanaY() + 2 * Height(config.InputFont());
    for (int rowY : {config.ComboY(), config.SuccessY(), config.MissY()})
        EXPECT_LE(romajiBottom, rowY);
    EXPECT_LE(config.ComboY() + Height(config.ComboFont()), surface);
    EXPECT_LE(config.SuccessY() + Height(config.SuccessFont()), surface);
    EXPECT_LE(config.MissY() + Height(config.MissFont()), surface);
    EXPECT_LE(config.ScoreX(), Surface(config).width());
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
        const int surface = Surface(config).height();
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
            EXPECT_LE(figures[i].right(), Surface(config).width()) << file << " " << i;
            EXPECT_LE(figures[i].bottom(), surface) << file << " " << i;
        }
        // The guide stands on the romaji's row, under the reading line.
        EXPECT_GE(config.GuideY(), config.KanaY() + Height(config.KanaFont()));
    }
}

int Width(const TFontSpec& AFont, const QString& AText) {
    return QFontMetrics(MakeFont(AFont)).horizontalAdvance(AText);
}

// Where each text item stands with the widest text it shows in the sample song
// and in a long play: the longest lyrics and reading line, five-digit score,
// four-digit counts, a loop's pass after a timed play's bar and lost characters.
std::array<QRect, TextItemCount> Boxes(const TConfig& AConfig) {
    std::array<QRect, TextItemCount> boxes;
    const auto at = [&](TTextItem AItem, const QString& AText) {
        const TFontSpec font = AConfig.Font(AItem);
        boxes[int(AItem)] =
            QRect(AConfig.X(AItem), AConfig.Y(AItem), Width(font, AText), Height(font));
    };
    const auto count = [&](TTextItem AItem, const QString& AWord) {
        const TFontSpec font = AConfig.Font(AItem);
        const int digits = Width(font, QStringLiteral("9999"));
        boxes[int(AItem)] = QRect(AConfig.X(AItem) - digits, AConfig.Y(AItem),
                                  digits + Width(font, AWord), Height(font));
    };
    at(TTextItem::Word, QStringLiteral("ピッチピッチ　チャップチャップ　ランランラン"));
    at(TTextItem::Kana, QStringLiteral("ぴっちぴっち ちゃっぷちゃっぷ らんらんらん"));
    // The romaji under the reading's first character, one line of its own font lower.
    const TFontSpec input = AConfig.InputFont();
    boxes[int(TTextItem::Input)] = QRect(AConfig.KanaX(), AConfig.KanaY() + Height(input),
                                         Width(input, QStringLiteral("XTSU")), Height(input));
    const TFontSpec score = AConfig.ScoreFont();
    const int scoreWidth = Width(score, QStringLiteral("99999"));
    boxes[int(TTextItem::Score)] = QRect(
        AConfig.ScoreX() - scoreWidth, AConfig.ScoreY() - Height(score), scoreWidth, Height(score));
    count(TTextItem::Combo, QStringLiteral(" Combo!!"));
    count(TTextItem::Success, QStringLiteral(" Success"));
    count(TTextItem::Miss, QStringLiteral(" Miss"));
    at(TTextItem::Time,
       QString::fromUtf8(TimeBarSample) + QStringLiteral(" 99 Lost　くり返し 99 回目 ×0.50"));
    at(TTextItem::Count, QStringLiteral("3"));
    at(TTextItem::Speed, QStringLiteral("999 打鍵/分　19.9 かな/秒"));
    at(TTextItem::Accuracy, QStringLiteral("正確率 100.0%"));
    at(TTextItem::Line, QStringLiteral("99 / 99 行"));
    // The rest of the longest reading line, after the romaji typed for its first
    // kana.
    at(TTextItem::Guide, QStringLiteral("ITTIPITTITYAPPUTYAPPURANRANRANN"));
    return boxes;
}

// Every text item keeps clear of the others and of the strip's edges, in the
// sample settings and in those of a first run. The romaji shares its row with
// the guide, which gives way to it, and stands a line of its own font under the
// reading, as placed from the start. A first run keeps the given places of the
// strip's first seven items, which touch each other and the top edge; every
// later item keeps clear of them there too.
TEST(SampleSettings, EveryTextItemKeepsClearOfTheOthers) {
    const std::pair<TTextItem, TTextItem> shared[] = {{TTextItem::Kana, TTextItem::Input},
                                                      {TTextItem::Input, TTextItem::Guide}};
    constexpr int GivenItems = int(TTextItem::Miss) + 1;
    for (const bool sample : {true, false}) {
        const char* file =
            sample ? LYRIKEY_SOURCE_DIR "/sample/lyrikey.ini" : "no-such-dir/lyrikey.ini";
        const TConfig config{QString::fromUtf8(file)};
        const QRect surface = Surface(config);
        const std::array<QRect, TextItemCount> boxes = Boxes(config);
        for (int i = 0; i < TextItemCount; ++i) {
            const char* name = TextItems[i].Section;
            const bool given = !sample && i < GivenItems;
            EXPECT_FALSE(boxes[i].isEmpty()) << file << " " << name;
            EXPECT_TRUE(given || surface.contains(boxes[i])) << file << " " << name;
            for (int j = i + 1; j < TextItemCount; ++j) {
                const auto pair = std::make_pair(TTextItem(i), TTextItem(j));
                if ((given && j < GivenItems) ||
                    std::find(std::begin(shared), std::end(shared), pair) != std::end(shared))
                    continue;
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << file << " " << name << " (" << boxes[i].x() << "," << boxes[i].y() << " "
                    << boxes[i].width() << "x" << boxes[i].height() << ") and "
                    << TextItems[j].Section << " (" << boxes[j].x() << "," << boxes[j].y() << " "
                    << boxes[j].width() << "x" << boxes[j].height() << ")";
            }
        }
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
