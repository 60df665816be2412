// A first start without a settings file: the windows open clear of each other.
// (That starting a title gives the strip the keyboard is checked on a real X
// server by tests/e2e/layout.sh; the offscreen platform activates windows on its own.)
#include "app/FirstPlaceUnit.h"
#include "app/LyrikeyUnit.h"
#include "data/ConfigUnit.h"

#include "windows/DialogUnit.h"
#include "windows/WordsTitleUnit.h"

#include "support/GameFolder.h"
#include "support/StripWindow.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The window as it stands on the screen: a framed window gets a title bar above
// the place it was given.
QRect Framed(const QRect& APlace) {
    return APlace.adjusted(0, 0, 0, 32);
}

TEST(FirstPlaces, NoWindowCoversAnotherOnAnyArea) {
    const QSize strip(800, 170), list(450, 400), score(280, 380);
    const struct {
        const char* Name;
        QRect Area;
        bool Below; // the list below the strip, else beside it
    } cases[] = {
        {"1280x1024", QRect(0, 0, 1280, 1024), true},
        {"panel on top", QRect(0, 28, 1920, 1052), true},
        {"second screen", QRect(1920, 0, 1280, 800), true},
        {"wide and low", QRect(0, 0, 1920, 560), false},
        {"small", QRect(0, 0, 1024, 500), true},
    };
    for (const auto& c : cases) {
        const TFirstPlaces p = FirstPlaces(c.Area, strip, list, score);
        EXPECT_EQ(p.Strip.topLeft(), c.Area.topLeft()) << c.Name;
        EXPECT_EQ(p.TitleForm.size(), list) << c.Name;
        EXPECT_FALSE(p.Strip.intersects(Framed(p.TitleForm))) << c.Name;
        EXPECT_FALSE(p.Strip.intersects(Framed(p.ScoreForm))) << c.Name;
        EXPECT_FALSE(Framed(p.TitleForm).intersects(Framed(p.ScoreForm))) << c.Name;
        EXPECT_TRUE(c.Area.contains(p.TitleForm.topLeft())) << c.Name;
        EXPECT_EQ(p.TitleForm.top() > p.Strip.bottom(), c.Below) << c.Name;
    }
}

class FirstStartTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.IsValid());
        WriteFile(QStringLiteral("words/t.txt"), "TITLE=t\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\n"
                                                 "BASE_WORDS=\r\nka\r\nINPUT_WORDS=\r\nka\r\n");
        FFolder.WritePlainEffect();
        FFolder.WriteWhiteBackground();
        FResponder = OkResponder();
    }

    void TearDown() override {
        FForm.reset();
        FResponder.reset();
    }

    TLyrikeyForm& Form() { return ShownOnFirstUse(FForm); }

    TGameFolder FFolder{"words", "effects"};
    std::unique_ptr<TDialogResponder> FResponder;
    std::unique_ptr<TLyrikeyForm> FForm;
};

TEST_F(FirstStartTest, WithoutSettingsTheListOpensClearOfTheStrip) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect strip = Form().frameGeometry();
    const QRect list = Form().TitleForm()->frameGeometry();
    EXPECT_EQ(strip.topLeft(), area.topLeft());
    EXPECT_FALSE(strip.intersects(list)) << list.x() << "," << list.y() << " under the strip";
}

TEST_F(FirstStartTest, SettingsKeepTheirPlaces) {
    WriteFile(QStringLiteral("lyrikey.ini"),
              "[MAIN]\r\nX=30\r\nY=40\r\n[TITLE_FORM]\r\nX=50\r\nY=60\r\n");
    EXPECT_EQ(Form().geometry().topLeft(), QPoint(30, 40));
    EXPECT_EQ(Form().Config()->TitleFormX(), 50);
    EXPECT_EQ(Form().Config()->TitleFormY(), 60);
}

// The mean colour of a button's picture, over its visible pixels.
QColor MeanColor(const QIcon& AIcon) {
    const QImage image = AIcon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.redF() * c.alphaF();
            g += c.greenF() * c.alphaF();
            b += c.blueF() * c.alphaF();
            weight += c.alphaF();
        }
    return weight > 0 ? QColor::fromRgbF(r / weight, g / weight, b / weight) : QColor();
}

// The score and About buttons are told apart at a glance: the style's pictures for
// them were both a blue "i"; the score button's picture is now of another colour.
TEST_F(FirstStartTest, ScoreAndAboutButtonsLookDifferent) {
    QToolButton* score = nullptr;
    QToolButton* about = nullptr;
    for (QToolButton* b : Form().findChildren<QToolButton*>()) {
        if (b->toolTip() == QStringLiteral("スコアを表示"))
            score = b;
        if (b->toolTip() == QStringLiteral("バージョン情報表示"))
            about = b;
    }
    ASSERT_TRUE(score && about);
    const int scoreHue = MeanColor(score->icon()).hsvHue();
    const int aboutHue = MeanColor(about->icon()).hsvHue();
    const int distance =
        std::min(std::abs(scoreHue - aboutHue), 360 - std::abs(scoreHue - aboutHue));
    EXPECT_GT(distance, 60) << scoreHue << " and " << aboutHue;
}

} // namespace
