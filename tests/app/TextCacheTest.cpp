#include "app/TextCacheUnit.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A background whose every pixel differs from its neighbours, so that a text's
// edges blend with something else everywhere.
QImage Background(const QSize& ASize, qreal ARatio) {
    QImage image(ASize * ARatio, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + y * 3) % 256, (x * 5 ^ y * 11) % 256, (y * 13) % 256));
    image.setDevicePixelRatio(ARatio);
    return image;
}

QFont Font(int APixels, bool ABold = false, bool AItalic = false, bool AUnderline = false) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(APixels);
    font.setBold(ABold);
    font.setItalic(AItalic);
    font.setUnderline(AUnderline);
    return font;
}

struct TTextCase {
    const char* Name;
    QString Text;
    QFont Font;
    QColor Color;
    QPoint Place;
};

const TTextCase TextCases[] = {
    {"reading",
     QStringLiteral("しゃぼんだまとんだ　やねまでとんだ"),
     Font(21, true),
     Qt::black,
     {15, 40}},
    {"digits", QStringLiteral("12345"), Font(31), QColor(128, 0, 128), {600, 20}},
    {"italic underlined",
     QStringLiteral("Combo!!"),
     Font(21, false, true, true),
     Qt::blue,
     {80, 90}},
    {"half transparent", QStringLiteral("歌"), Font(40), QColor(0, 128, 0, 128), {200, 60}},
    {"over the left and top edges", QStringLiteral("シャボン玉"), Font(25), Qt::red, {-8, -6}},
    {"over the right and bottom edges",
     QStringLiteral("屋根まで"),
     Font(25),
     Qt::white,
     {330, 150}},
    {"wholly outside", QStringLiteral("あ"), Font(21), Qt::black, {500, 300}},
    {"empty", QString(), Font(21), Qt::black, {10, 10}},
    {"no colour", QStringLiteral("み"), Font(21), Qt::transparent, {10, 10}},
};

// One frame: the background, what AUnder paints, then the text through ACache.
using TUnder = std::function<void(QPainter&)>;

QImage Frame(TTextCache& ACache, const TTextCase& ACase, qreal ARatio, const TUnder& AUnder) {
    QImage image = Background(QSize(400, 170), ARatio);
    QPainter painter(&image);
    AUnder(painter);
    painter.setFont(ACase.Font);
    painter.setPen(ACase.Color);
    ACache.TextOut(painter, ACase.Place.x(), ACase.Place.y(), ACase.Text);
    painter.end();
    ACache.EndFrame();
    return image;
}

// A remembered text gives the pixels of the text drawn anew, in every frame of a
// run: the first drawing, the copies from memory, after the pixels under the text
// changed, and back over the first pixels, at one and two device pixels a unit.
TEST(TextCacheTest, RememberedTextsGiveThePixelsOfDrawnOnes) {
    const TUnder nothing = [](QPainter&) {};
    const TUnder box = [](QPainter& APainter) { APainter.fillRect(0, 0, 360, 150, Qt::yellow); };
    const TUnder other = [](QPainter& APainter) {
        APainter.setFont(Font(30));
        APainter.setPen(Qt::darkCyan);
        APainter.drawText(0, 80, QStringLiteral("ばんごうばんごうばんごう"));
    };
    const TUnder frames[] = {nothing, nothing, box, box, other, nothing, nothing};
    for (const qreal ratio : {1.0, 2.0})
        for (const TTextCase& c : TextCases) {
            TTextCache kept;
            TTextCache drawn(TTextCache::TUse::DrawEachTime);
            int i = 0;
            for (const TUnder& under : frames) {
                const QImage expected = Frame(drawn, c, ratio, under);
                EXPECT_TRUE(Frame(kept, c, ratio, under) == expected)
                    << c.Name << ", ratio " << ratio << ", frame " << i;
                ++i;
            }
        }
}

// Under a painter that moves, clips or blends otherwise the text is drawn as the
// painter draws it.
TEST(TextCacheTest, OtherPaintersDrawTheTextThemselves) {
    const TTextCase& c = TextCases[0];
    const std::function<void(QPainter&)> setups[] = {
        [](QPainter& APainter) { APainter.translate(3, 2); },
        [](QPainter& APainter) { APainter.setClipRect(20, 40, 100, 20); },
        [](QPainter& APainter) { APainter.setOpacity(0.5); },
        [](QPainter& APainter) { APainter.setCompositionMode(QPainter::CompositionMode_Xor); },
    };
    for (const auto& setup : setups) {
        TTextCache kept;
        TTextCache drawn(TTextCache::TUse::DrawEachTime);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(Frame(kept, c, 1, setup) == Frame(drawn, c, 1, setup)) << i;
    }
}

TEST(TextCacheTest, MetricsAreTheFontsOwn) {
    TTextCache kept;
    for (const TTextCase& c : TextCases) {
        const QFontMetrics metrics(c.Font);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(kept.TextWidth(c.Font, c.Text), metrics.horizontalAdvance(c.Text)) << c.Name;
            EXPECT_EQ(kept.TextHeight(c.Font), metrics.height()) << c.Name;
        }
        kept.EndFrame();
    }
}

} // namespace
