/*
 * Checks the translation between stored font settings and Qt's fonts and colours in both
 * directions. MakeFont and MakeColor turn a TFontSpec and its colour number into Qt values.
 * FontSpecOf and ColorValue go back, and FontSpecOf also takes the earlier spec, so that an
 * unchanged font keeps the name and symbolic colour it was stored with. Each test builds its own
 * specs and palette.
 */
#include "app/FontMapUnit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

TEST(FontMap, WindowsFacesDrawWithAnInstalledJapaneseFace) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    // QFontInfo reports the face Qt really draws with, while QFont::family() would only repeat the
    // requested name.
    for (const char* name : {"MS UI Gothic", "ＭＳ Ｐゴシック", "ms ui gothic", "NoSuchFace"}) {
        TFontSpec spec;
        spec.Name = QString::fromUtf8(name);
        spec.Size = 16;
        const QFont font = MakeFont(spec);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK JP")) << name;
    }
    EXPECT_EQ(InstalledFace(QStringLiteral("Noto Sans CJK JP")),
              QStringLiteral("Noto Sans CJK JP"));
}

TEST(FontMap, StyleBitsAndPointSizes) {
    TFontSpec spec;
    spec.Name = QStringLiteral("MS UI Gothic");
    spec.Style = 0x5; // bold underline
    spec.Size = 19;
    QFont font = MakeFont(spec);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    // 19 * 96 / 72 = 25.33, so 25 pixels.
    EXPECT_EQ(font.pixelSize(), 25); // 19 pt at 96 pixels per inch, rounded like Windows

    // 0xA is 2 + 8, italic and strikeout: the two bits that 0x5 leaves clear.
    spec.Style = 0xA;
    spec.Size = 16;
    font = MakeFont(spec);
    EXPECT_FALSE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_EQ(font.pixelSize(), 21);
}

TEST(FontMap, ColoursAndSpecialValues) {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(7, 8, 9));
    EXPECT_EQ(MakeColor(0x00FF8000u, palette), QColor(0x00, 0x80, 0xFF)); // $00BBGGRR
    EXPECT_EQ(MakeColor(0x00800080u, palette), QColor(0x80, 0x00, 0x80)); // clPurple
    EXPECT_EQ(MakeColor(0xFF00000Du, palette), QColor(1, 2, 3));          // clHighlight
    EXPECT_EQ(MakeColor(0xFF00000Fu, palette), QColor(7, 8, 9));          // clBtnFace
    EXPECT_EQ(MakeColor(0x20000000u, palette), QColor(4, 5, 6));
    EXPECT_EQ(MakeColor(0x1FFFFFFFu, palette).alpha(), 0);
    EXPECT_EQ(ColorValue(QColor(0x00, 0x80, 0xFF)), 0x00FF8000u);
}

TEST(FontMap, ReadingAFontBackKeepsTheWrittenNameAndCharacterSet) {
    const QPalette palette;
    TFontSpec old;
    old.Name = QStringLiteral("ＭＳ Ｐゴシック");
    old.Size = 23;
    old.CSet = 128;
    old.Color = 0xFF000012u; // clBtnText
    old.Style = 1;
    const QFont font = MakeFont(old);
    TFontSpec back = FontSpecOf(font, MakeColor(old.Color, palette), old, palette);
    EXPECT_EQ(back.Name, old.Name);
    EXPECT_EQ(back.Size, 23);
    EXPECT_EQ(back.CSet, 128);
    EXPECT_EQ(back.Color, old.Color);
    EXPECT_EQ(back.Style, 1);

    // Every size survives the trip through pixels.
    for (int size = 1; size <= 72; ++size) {
        // A pixel is 0.75 pt, so rounding to the nearest pixel moves a size by at most 0.375 pt
        // and rounding back restores it: 1 pt is 1.33, kept as 1 pixel, which is 0.75 pt and gives
        // 1 again.
        old.Size = size;
        EXPECT_EQ(FontSpecOf(MakeFont(old), QColor(), old, palette).Size, size);
    }

    QFont other(QStringLiteral("DejaVu Sans"));
    // A font set in points has a pixelSize() of -1, so its size has to come from the points.
    other.setPointSize(12);
    back = FontSpecOf(other, QColor(0xFF, 0, 0), old, palette);
    EXPECT_EQ(back.Name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(back.Size, 12);
    EXPECT_EQ(back.Color, 0x000000FFu);
}

} // namespace
