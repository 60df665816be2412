// The effect pool's protocol with the script: what a run sees, what the pool
// takes back, lifetimes, the ring, and how pieces are cut and drawn. The
// "script" here is C++ run from the engine's execute event over an empty
// program, so every run can be recorded and steered exactly.
#include "effects/EffectUnit.h"
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The size is set in pixels, not points, so the measurements do not change with the resolution of
// the paint device.
QFont TestFont(int APixelSize) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(APixelSize);
    return font;
}

// Text size as the item measures it: on a QImage of the base image's kind.
QSize TextSize(const QFont& AFont, const QString& AChar) {
    // Only the kind of device matters to the metrics, so one pixel is enough: nothing is drawn
    // here.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    painter.setFont(AFont);
    const QFontMetrics metrics = painter.fontMetrics();
    return {metrics.horizontalAdvance(AChar), metrics.height()};
}

QImage TransparentCanvas() {
    QImage canvas(400, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before any test of its
    // alpha values means something.
    canvas.fill(Qt::transparent);
    return canvas;
}

bool AllTransparent(const QImage& AImage) {
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y)) != 0)
                return false;
    return true;
}

// The character as one picture: written on white, the part the 16 pieces cover
// copied with white left out, placed at (AX, AY) of a transparent canvas.
QImage WholeCharacterAt(int AX, int AY, const QFont& AFont, const QColor& AColor,
                        const QString& AChar) {
    QImage base(64, 64, QImage::Format_RGB32);
    base.fill(Qt::white);
    QPainter painter(&base);
    painter.setFont(AFont);
    painter.setPen(AColor);
    // drawText takes the baseline, so passing the ascent puts the top of the text at row 0, where
    // the pieces start.
    painter.drawText(0, painter.fontMetrics().ascent(), AChar);
    painter.end();
    const QSize text = TextSize(AFont, AChar);
    QImage canvas = TransparentCanvas();
    // The integer division drops the rest that four equal cells cannot cover: a height of 47 gives
    // 44 rows. The text may measure at most 67 either way, as 67 / 4 * 4 is 64 and a larger value
    // would read outside the base image. An RGB32 pixel reads back as opaque, hence the comparison
    // with 0xFFFFFFFF.
    for (int y = 0; y < text.height() / 4 * 4; ++y)
        for (int x = 0; x < text.width() / 4 * 4; ++x)
            if (base.pixel(x, y) != 0xFFFFFFFFu)
                canvas.setPixel(AX + x, AY + y, base.pixel(x, y));
    return canvas;
}

class EffectPool : public ::testing::Test {
protected:
    void SetUp() override {
        FEngine.Script() = QStringList{QStringLiteral("begin"), QStringLiteral("end.")};
        // The execute event stands in for the program's work, but Execute still needs a compiled
        // program behind it.
        ASSERT_TRUE(FEngine.Compile());
        ScriptVariables = {};
        FEngine.SetOnExecute([this](TPSScript*) {
            // The copy is taken before FScript changes anything, so FRuns shows what the pool
            // handed over and not what the script left.
            FRuns.push_back(ScriptVariables);
            if (FScript)
                FScript(ScriptVariables);
        });
    }
    void TearDown() override { ScriptVariables = {}; }

    // A script that gives every piece the lifetime ATime and moves it by (1, 2).
    void UseLifetime(qint32 ATime) {
        // ATime is captured by value because the lambda runs long after this call has returned.
        // State 0 is a birth, where only lifetime and speed are set; any other state is a step,
        // where the position moves.
        FScript = [ATime](TScriptVariables& v) {
            if (v.State == 0) {
                v.EnableTime = ATime;
                v.DX = 1;
                v.DY = 2;
            } else {
                v.X += v.DX;
                v.Y += v.DY;
            }
        };
    }

    // Draw calls until the newest item is free; ALimit when it never is.
    int DrawsUntilFree(int ALimit) {
        const TEffectItem& newest =
            FPool->Item((FPool->Index() + TEffect::ItemCount - 1) % TEffect::ItemCount);
        QImage canvas = TransparentCanvas();
        QPainter painter(&canvas);
        int draws = 0;
        while (newest.Enable() && draws < ALimit) {
            FPool->Draw(painter);
            ++draws;
        }
        return draws;
    }

    void DrawOn(QImage& ACanvas) {
        QPainter painter(&ACanvas);
        FPool->Draw(painter);
    }

    TPSScript FEngine;
    std::unique_ptr<TEffect> FPool = std::make_unique<TEffect>(&FEngine);
    std::function<void(TScriptVariables&)> FScript;
    std::vector<TScriptVariables> FRuns; // the variables as each run found them
    const QFont FFont = TestFont(32);
    const QString FChar = QStringLiteral("あ");
};

TEST_F(EffectPool, BirthTakesLifetimeAndMotionButNotPosition) {
    ScriptVariables.EnableTime = 7;
    ScriptVariables.DX = 1.25;
    ScriptVariables.DY = -2;
    int piece = 0;
    FScript = [&piece](TScriptVariables& v) {
        v.X = 999;
        v.Y = -999;
        v.EnableTime = 10 + piece;
        v.DX = piece * 0.5;
        v.DY = -piece;
        ++piece;
    };
    FPool->Add(100, 20, FFont, Qt::black, FChar);

    const QSize text = TextSize(FFont, FChar);
    const int w = text.width() / 4;
    const int h = text.height() / 4;
    ASSERT_EQ(FRuns.size(), 16u);
    // The first birth finds what the last run (here the test) left.
    EXPECT_EQ(FRuns[0].EnableTime, 7);
    EXPECT_EQ(FRuns[0].DX, 1.25);
    EXPECT_EQ(FRuns[0].DY, -2);
    EXPECT_EQ(FRuns[1].EnableTime, 10);
    const TEffectItem& item = FPool->Item(0);
    EXPECT_EQ(item.Num(), 16);
    for (int i = 0; i < 16; ++i) {
        const int row = i / 4;
        const int column = i % 4;
        SCOPED_TRACE(i);
        EXPECT_EQ(FRuns[i].State, 0);
        EXPECT_EQ(FRuns[i].X, 100 + column * w);
        EXPECT_EQ(FRuns[i].Y, 20 + row * h);
        EXPECT_EQ(FRuns[i].BaseX, 100 + text.width() / 2);
        EXPECT_EQ(FRuns[i].BaseY, 20 + text.height() / 2);
        const TEffectData& data = item.Data(i);
        EXPECT_EQ(data.X, 100 + column * w);
        EXPECT_EQ(data.Y, 20 + row * h);
        EXPECT_EQ(data.EnableTime, 10 + i);
        EXPECT_EQ(data.DX, i * 0.5);
        EXPECT_EQ(data.DY, -i);
        EXPECT_EQ(data.Img.size(), QSize(w, h));
    }
}

TEST_F(EffectPool, StepSeesThePieceAndTheNewestCentreAndKeepsTheLifetime) {
    UseLifetime(5);
    FPool->Add(0, 0, FFont, Qt::black, FChar);
    FPool->Add(200, 50, FFont, Qt::black, FChar);
    const TEffectData before = FPool->Item(0).Data(6);
    FScript = [](TScriptVariables& v) {
        v.X += v.DX;
        v.Y += v.DY;
        v.DX += 1;
        v.EnableTime = 100;
    };
    FRuns.clear();
    QImage canvas = TransparentCanvas();
    DrawOn(canvas);

    ASSERT_EQ(FRuns.size(), 32u);
    const TScriptVariables& seen = FRuns[6];
    EXPECT_EQ(seen.State, 1);
    EXPECT_EQ(seen.X, before.X);
    EXPECT_EQ(seen.Y, before.Y);
    EXPECT_EQ(seen.DX, 1);
    EXPECT_EQ(seen.DY, 2);
    // Every step, of either item, sees the centre of the second character.
    for (const TScriptVariables& run : FRuns) {
        EXPECT_EQ(run.BaseX, FPool->Item(1).BaseX());
        EXPECT_EQ(run.BaseY, FPool->Item(1).BaseY());
    }
    const TEffectData& after = FPool->Item(0).Data(6);
    EXPECT_EQ(after.X, before.X + 1);
    EXPECT_EQ(after.Y, before.Y + 2);
    EXPECT_EQ(after.DX, 2);
    EXPECT_EQ(after.EnableTime, 4);
}

TEST_F(EffectPool, LifetimeCountsDrawsBeforeTheItemEnds) {
    const struct {
        qint32 EnableTime;
        int Draws;
    } cases[] = {{0, 1}, {1, 2}, {3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.EnableTime);
        UseLifetime(c.EnableTime);
        FPool->Add(10, 10, FFont, Qt::black, FChar);
        EXPECT_EQ(DrawsUntilFree(500), c.Draws);
        FPool = std::make_unique<TEffect>(&FEngine); // a fresh pool for the next case
    }
}

TEST_F(EffectPool, NegativeLifetimeCountsAway) {
    UseLifetime(-1);
    FPool->Add(10, 10, FFont, Qt::black, FChar);
    DrawsUntilFree(100);
    EXPECT_TRUE(FPool->Item(0).Enable());
    EXPECT_EQ(FPool->Item(0).Data(15).EnableTime, -101);
}

TEST_F(EffectPool, FirstPieceToRunOutEndsTheItemAndLaterPiecesDoNotRun) {
    int piece = 0;
    FScript = [&piece](TScriptVariables& v) {
        if (v.State == 0)
            v.EnableTime = piece == 3 ? 1 : (piece == 0 ? 5 : 10);
        ++piece;
    };
    FPool->Add(10, 10, FFont, Qt::black, FChar);
    QImage canvas = TransparentCanvas();
    FRuns.clear();
    DrawOn(canvas);
    EXPECT_EQ(FRuns.size(), 16u);
    EXPECT_TRUE(FPool->Item(0).Enable());

    FRuns.clear();
    DrawOn(canvas);
    EXPECT_EQ(FRuns.size(), 4u); // pieces 0 to 3; piece 3 was at 0
    EXPECT_FALSE(FPool->Item(0).Enable());
}

TEST_F(EffectPool, SixtyFifthSpawnReplacesTheLiveFirstItem) {
    UseLifetime(50);
    for (int i = 0; i < TEffect::ItemCount; ++i)
        FPool->Add(i * 4, 0, FFont, Qt::black, FChar);
    EXPECT_EQ(FPool->Index(), 0);
    for (int i = 0; i < TEffect::ItemCount; ++i)
        ASSERT_TRUE(FPool->Item(i).Enable()) << i;
    QImage canvas = TransparentCanvas();
    DrawOn(canvas);
    DrawOn(canvas);

    FPool->Add(300, 100, FFont, Qt::black, FChar);
    EXPECT_EQ(FPool->Index(), 1);
    const TEffectItem& first = FPool->Item(0);
    EXPECT_EQ(first.Num(), 16);
    EXPECT_EQ(first.Data(0).X, 300);
    EXPECT_EQ(first.Data(0).Y, 100);
    EXPECT_EQ(first.Data(0).EnableTime, 50);
    EXPECT_EQ(FPool->Item(1).Data(0).X, 4 + 2);
}

// A piece moved by a fraction is drawn at the nearest pixel, a half going to
// the even neighbour; the first Draw shows the birth position. Even piece sizes
// keep every piece's position of the same parity, so all move alike.
TEST_F(EffectPool, DrawsWholePixelsHalfToEvenBeforeTheStep) {
    const QFont font = TestFont(40);
    const QSize text = TextSize(font, FChar);
    ASSERT_TRUE(text.width() / 4 % 2 == 0 && text.height() / 4 % 2 == 0)
        << text.width() << "x" << text.height();
    const struct {
        double Offset;
        int Pixels;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {0.4, 0}, {0.6, 1}};
    const int ax = 100;
    const int ay = 40;
    const QImage atBirth = WholeCharacterAt(ax, ay, font, Qt::darkBlue, FChar);
    ASSERT_FALSE(AllTransparent(atBirth));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Offset);
        FScript = [&c](TScriptVariables& v) {
            if (v.State == 0) {
                v.EnableTime = 5;
            } else {
                v.X += c.Offset;
                v.Y -= c.Offset;
            }
        };
        FPool->Add(ax, ay, font, Qt::darkBlue, FChar);
        QImage first = TransparentCanvas();
        DrawOn(first);
        EXPECT_TRUE(first == atBirth);
        QImage second = TransparentCanvas();
        DrawOn(second);
        EXPECT_TRUE(second ==
                    WholeCharacterAt(ax + c.Pixels, ay - c.Pixels, font, Qt::darkBlue, FChar));
        FPool = std::make_unique<TEffect>(&FEngine); // a fresh pool for the next case
    }
}

// Painting runs nothing and moves nothing: a draw is a paint, then a step.
TEST_F(EffectPool, APaintShowsThePiecesWhereTheyStand) {
    UseLifetime(5);
    FPool->Add(100, 40, FFont, Qt::black, FChar);
    QImage drawn = TransparentCanvas();
    DrawOn(drawn);
    FRuns.clear();
    QImage first = TransparentCanvas();
    QImage second = TransparentCanvas();
    {
        QPainter painter(&first);
        FPool->Paint(painter);
    }
    {
        QPainter painter(&second);
        FPool->Paint(painter);
    }
    EXPECT_TRUE(FRuns.empty());
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == drawn);
    FPool->Step();
    EXPECT_EQ(FRuns.size(), 16u);
    EXPECT_EQ(FPool->Item(0).Data(0).X, 100 + 2);
}

TEST_F(EffectPool, WhiteTextLeavesOnlyTransparentPieces) {
    UseLifetime(3);
    FPool->Add(10, 10, FFont, Qt::white, FChar);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(AllTransparent(FPool->Item(0).Data(i).Img)) << i;
    QImage canvas = TransparentCanvas();
    DrawOn(canvas);
    EXPECT_TRUE(AllTransparent(canvas));
    EXPECT_TRUE(FPool->Item(0).Enable());
}

TEST_F(EffectPool, TextBelowFourPixelsGivesEmptyPiecesThatStillRun) {
    const QFont tiny = TestFont(1);
    const QSize text = TextSize(tiny, FChar);
    ASSERT_TRUE(text.width() < 4 || text.height() < 4) << text.width() << "x" << text.height();
    UseLifetime(2);
    FPool->Add(10, 10, tiny, Qt::black, FChar);
    EXPECT_EQ(FRuns.size(), 16u);
    EXPECT_TRUE(FPool->Item(0).Data(0).Img.isNull());
    QImage canvas = TransparentCanvas();
    DrawOn(canvas);
    EXPECT_TRUE(AllTransparent(canvas));
    EXPECT_EQ(FRuns.size(), 32u);
    EXPECT_EQ(DrawsUntilFree(10), 2);
}

// Text larger than the 64 x 64 base image is cut off: cells beyond it are clear.
TEST_F(EffectPool, CellsBeyondTheBaseImageAreTransparent) {
    const QFont large = TestFont(120);
    const QSize text = TextSize(large, FChar);
    ASSERT_GT(text.width() / 4 * 3, 64);
    UseLifetime(1);
    FPool->Add(0, 0, large, Qt::black, FChar);
    const TEffectItem& item = FPool->Item(0);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(AllTransparent(item.Data(row * 4 + 3).Img)) << row;
    QImage canvas = TransparentCanvas();
    DrawOn(canvas);
    EXPECT_FALSE(AllTransparent(canvas));
}

TEST_F(EffectPool, PositionsBeyondAnyCanvasAreNotDrawn) {
    FScript = [](TScriptVariables& v) {
        if (v.State == 0) {
            v.EnableTime = 3;
        } else {
            v.X = std::numeric_limits<double>::quiet_NaN();
            v.Y = 1e300;
        }
    };
    FPool->Add(10, 10, FFont, Qt::black, FChar);
    QImage canvas = TransparentCanvas();
    DrawOn(canvas);
    canvas.fill(Qt::transparent);
    DrawOn(canvas);
    EXPECT_TRUE(AllTransparent(canvas));
    EXPECT_TRUE(FPool->Item(0).Enable());
}

// A background whose every pixel differs from its neighbours.
QImage Background(QImage::Format AFormat, qreal ARatio) {
    QImage image(QSize(400, 200) * ARatio, AFormat);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * 5 ^ y * 11) % 256, y % 256));
    image.setDevicePixelRatio(ARatio);
    return image;
}

// The pieces painted on a strip give the very pixels the painter's own drawing
// of each piece image gives, on an opaque and on a premultiplied image, at one
// and two device pixels a unit, at half pixels and over every edge, and under a
// painter that moves or clips.
TEST_F(EffectPool, PaintedPiecesAreThePaintersDrawing) {
    FScript = [](TScriptVariables& v) {
        if (v.State == 0) {
            v.EnableTime = 10;
            v.DX = 0.5;
            v.DY = -1.5;
        }
    };
    for (const QPoint& place : {QPoint(100, 50), QPoint(-20, -25), QPoint(385, 180)})
        for (const QColor& color : {QColor(Qt::black), QColor(200, 30, 90)})
            FPool->Add(place.x(), place.y(), FFont, color, FChar);
    QImage moved = TransparentCanvas();
    DrawOn(moved); // moves every piece by a half pixel, across and up

    const std::function<void(QPainter&)> setups[] = {
        [](QPainter&) {},
        [](QPainter& APainter) { APainter.translate(3, -2); },
        [](QPainter& APainter) { APainter.setClipRect(90, 40, 50, 30); },
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const qreal ratio : {1.0, 2.0})
            for (int s = 0; s < 3; ++s) {
                QImage painted = Background(format, ratio);
                QImage expected = painted;
                {
                    QPainter painter(&painted);
                    setups[s](painter);
                    FPool->Paint(painter);
                }
                {
                    QPainter painter(&expected);
                    setups[s](painter);
                    for (int item = 0; item < TEffect::ItemCount; ++item)
                        for (int i = 0; i < FPool->Item(item).Num(); ++i) {
                            const TEffectData& data = FPool->Item(item).Data(i);
                            painter.drawImage(
                                QPoint(int(std::nearbyint(data.X)), int(std::nearbyint(data.Y))),
                                data.Img);
                        }
                }
                EXPECT_TRUE(painted == expected)
                    << "format " << format << ", ratio " << ratio << ", painter " << s;
            }
}

// A character spawned again, after others in other fonts and colours, is cut
// into the very pieces a fresh pool cuts it into.
TEST_F(EffectPool, RespawnedCharactersHaveTheirOwnPieces) {
    UseLifetime(50);
    struct TSpawn {
        QFont Font;
        QColor Color;
        QString Char;
    };
    const TSpawn spawns[] = {
        {FFont, Qt::black, FChar},         {TestFont(20), Qt::black, FChar},
        {FFont, QColor(200, 0, 0), FChar}, {FFont, Qt::black, QStringLiteral("ゃ")},
        {FFont, Qt::black, FChar},         {TestFont(20), QColor(200, 0, 0), FChar},
        {TestFont(3), Qt::black, FChar},   {TestFont(90), Qt::black, QStringLiteral("歌")},
    };
    int slot = 0;
    for (const TSpawn& s : spawns) {
        FPool->Add(10, 10, s.Font, s.Color, s.Char);
        TEffect fresh(&FEngine);
        fresh.Add(10, 10, s.Font, s.Color, s.Char);
        const TEffectItem& item = FPool->Item(slot);
        EXPECT_TRUE(item.BaseImg() == fresh.Item(0).BaseImg()) << slot;
        for (int i = 0; i < TEffectItem::PieceCount; ++i)
            EXPECT_TRUE(item.Data(i).Img == fresh.Item(0).Data(i).Img) << slot << ", piece " << i;
        ++slot;
    }
}

} // namespace
