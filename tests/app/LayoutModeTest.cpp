// The layout mode on a window of its own: a panel with the tool panel above the
// drawing surface, as the strip builds it.
#include "app/FontMapUnit.h"
#include "app/LayoutModeUnit.h"
#include "app/StripUnit.h"
#include "data/ConfigUnit.h"
#include "data/IniFileUnit.h"
#include "windows/DialogUnit.h"

#include "data/QtPrinters.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fonts of different sizes, so that the reading line's and the romaji's line
// heights differ, and positions away from the defaults.
const char* const LayoutIni = "[WORDS]\r\nX=12\r\nY=3\r\nFONT_SIZE=21\r\nFONT_COLOR=$00123456\r\n"
                              "[KANA]\r\nX=17\r\nY=41\r\nFONT_SIZE=30\r\n"
                              "[INPUT]\r\nFONT_SIZE=11\r\nFONT_COLOR=clBtnText\r\n"
                              "[SCORE]\r\nX=731\r\nY=44\r\nFONT_STYLE=3\r\nFONT_CHARSET=128\r\n"
                              "[COMBO]\r\nX=90\r\nY=101\r\nFONT_SIZE=14\r\n"
                              "[SUCCESS]\r\nX=390\r\nY=99\r\nFONT_NAME=Courier New\r\n"
                              "[MISS]\r\nX=611\r\nY=98\r\nFONT_PITCH=2\r\n";

const QString PictureFilter = QStringLiteral("画像ファイル|*.gif;*.png;*.jpg;*.jpeg;*.bmp");

class LayoutModeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        QFile file(FDir.filePath(QStringLiteral("lyrikey.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LayoutIni);
        file.close();
        Config = std::make_unique<TConfig>(file.fileName());
        Config->SetEffect(QStringLiteral("左上.txt"));

        Window.resize(800, 170);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        Panel = new QWidget(&Window);
        layout->addWidget(Panel);
        auto* panelLayout = new QVBoxLayout(Panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->setSpacing(0);
        Surface = new QWidget(Panel);
        Mode = new TLayoutMode(Config.get(), Panel, Surface, [this] { ++BackLoads; });
        panelLayout->addWidget(Mode->ToolPanel());
        panelLayout->addWidget(Surface, 1);
        Mode->EffectBox()->addItems({QStringLiteral("spin.txt"), QStringLiteral("左上.txt")});
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));

        Responder = std::make_unique<TDialogResponder>([](const TMessageRequest&) { return mbOK; });
    }

    QLabel* Label(int AIndex) { return Mode->SampleLabel(AIndex); }

    // Every setting as the settings file would hold it.
    QStringList Settings() const {
        TIniFile file(QStringLiteral("unused"));
        Config->Write(file);
        return file.Lines();
    }

    // A left-button drag on ALabel from AFrom by ABy, with real mouse events.
    void Drag(QLabel* ALabel, const QPoint& AFrom, const QPoint& ABy) {
        QTest::mousePress(ALabel, Qt::LeftButton, {}, AFrom);
        QTest::mouseMove(ALabel, AFrom + ABy / 2);
        // The label follows the mouse: the grabbed point is under it again.
        QTest::mouseMove(ALabel, AFrom + ABy - ABy / 2);
        QTest::mouseRelease(ALabel, Qt::LeftButton, {}, AFrom);
    }

    QTemporaryDir FDir;
    std::unique_ptr<TConfig> Config;
    QWidget Window;
    QWidget* Panel = nullptr;
    QWidget* Surface = nullptr;
    TLayoutMode* Mode = nullptr;
    int BackLoads = 0;
    std::unique_ptr<TDialogResponder> Responder;
};

TEST_F(LayoutModeTest, EnteringAndLeavingUntouchedStoresTheSameSettings) {
    const QStringList before = Settings();
    Mode->Enter();
    EXPECT_EQ(Window.height(), 170 + 27);
    EXPECT_EQ(Surface->y(), 27);
    EXPECT_TRUE(Mode->ToolPanel()->isVisible());
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(Label(i)->isVisible()) << i;
    Mode->Leave();
    EXPECT_EQ(Window.height(), 170);
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(Mode->ToolPanel()->isVisible());
    EXPECT_FALSE(Label(2)->isVisible());
}

TEST_F(LayoutModeTest, TheEffectIsStoredAsTheListHoldsIt) {
    const struct {
        const char* Stored;
        const char* Back;
    } cases[] = {
        {"左上.txt", "左上.txt"},
        {"SPIN.TXT", "spin.txt"}, // the list's search ignores letter case
        {"gone.txt", ""},         // not in the list: nothing is selected
        {"", ""},
    };
    for (const auto& c : cases) {
        Config->SetEffect(QString::fromUtf8(c.Stored));
        Mode->Enter();
        Mode->Leave();
        EXPECT_EQ(Config->Effect(), QString::fromUtf8(c.Back)) << c.Stored;
    }
    // A choice made in the box is what is stored.
    Mode->Enter();
    Mode->EffectBox()->setCurrentIndex(0);
    Mode->Leave();
    EXPECT_EQ(Config->Effect(), QStringLiteral("spin.txt"));
}

TEST_F(LayoutModeTest, LabelsStandWhereTheStripDrawsTheirTexts) {
    Mode->Enter();
    const QPoint origin = Surface->pos();
    const auto font = [](const TFontSpec& ASpec) { return MakeFont(ASpec); };
    EXPECT_EQ(Label(1)->pos(), origin + QPoint(12, 3));
    EXPECT_EQ(Label(2)->pos(), origin + QPoint(17, 41));
    // The score's bottom-right corner is its anchor.
    const QFont score = font(Config->ScoreFont());
    EXPECT_EQ(Label(3)->x() + TextWidth(score, QStringLiteral("99999999")), origin.x() + 731);
    EXPECT_EQ(Label(3)->y() + TextHeight(score), origin.y() + 44);
    // The romaji stands one line of the reading's font under the reading.
    EXPECT_EQ(Label(4)->pos(), Label(2)->pos() + QPoint(0, TextHeight(font(Config->KanaFont()))));
    // The counts' words start at their anchors, after the three digits.
    EXPECT_EQ(Label(5)->pos() + QPoint(TextWidth(font(Config->ComboFont()), "999"), 0),
              origin + QPoint(90, 101));
    EXPECT_EQ(Label(6)->pos() + QPoint(TextWidth(font(Config->SuccessFont()), "999"), 0),
              origin + QPoint(390, 99));
    EXPECT_EQ(Label(7)->pos() + QPoint(TextWidth(font(Config->MissFont()), "999"), 0),
              origin + QPoint(611, 98));
    // Each label shows its text item's font and colour.
    EXPECT_EQ(Label(1)->palette().color(QPalette::WindowText), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(Label(3)->font().pixelSize(), score.pixelSize());
    EXPECT_TRUE(Label(3)->font().italic());
}

TEST_F(LayoutModeTest, DraggingTheReadingLabelTakesTheRomajiAlong) {
    Mode->Enter();
    const QPoint reading = Label(2)->pos();
    const QPoint romaji = Label(4)->pos();
    const QPoint lyrics = Label(1)->pos();
    Drag(Label(2), QPoint(6, 5), QPoint(40, 12));
    EXPECT_EQ(Label(2)->pos(), reading + QPoint(40, 12));
    EXPECT_EQ(Label(4)->pos(), romaji + QPoint(40, 12));
    // The romaji label itself cannot be dragged; others move alone.
    Drag(Label(4), QPoint(3, 3), QPoint(30, 30));
    EXPECT_EQ(Label(4)->pos(), romaji + QPoint(40, 12));
    Drag(Label(1), QPoint(3, 3), QPoint(-7, 9));
    EXPECT_EQ(Label(1)->pos(), lyrics + QPoint(-7, 9));
    EXPECT_EQ(Label(4)->pos(), romaji + QPoint(40, 12));

    Mode->Leave();
    EXPECT_EQ(Config->KanaX(), 17 + 40);
    EXPECT_EQ(Config->KanaY(), 41 + 12);
    EXPECT_EQ(Config->WordX(), 12 - 7);
    EXPECT_EQ(Config->WordY(), 3 + 9);
}

TEST_F(LayoutModeTest, FontAndColourChangesReachTheSettingsOnLeaving) {
    const TFontSpec score = Config->ScoreFont();
    const TFontSpec combo = Config->ComboFont();
    const TFontSpec words = Config->WordFont();
    QList<QFont> offered;
    std::optional<QFont> answer;
    Responder->OnFont = [&](const QFont& AFont) {
        offered << AFont;
        return answer;
    };
    Responder->OnColor = [](const QColor&) { return QColor(0x12, 0x34, 0x56); };
    Mode->Enter();

    // Cancelled: nothing changes.
    QTest::mouseClick(Label(1), Qt::RightButton);
    ASSERT_EQ(offered.size(), 1);

    // A bigger bold font for the score, from the dialog preset to the label's font.
    QFont chosen = MakeFont(score);
    chosen.setPixelSize(40);
    chosen.setItalic(false);
    chosen.setBold(true);
    answer = chosen;
    QTest::mouseClick(Label(3), Qt::RightButton);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1].pixelSize(), MakeFont(score).pixelSize());
    EXPECT_TRUE(offered[1].italic());

    // A new font for the reading line does not move the romaji label.
    const QPoint romaji = Label(4)->pos();
    answer->setPixelSize(20);
    QTest::mouseClick(Label(2), Qt::RightButton);
    EXPECT_EQ(Label(4)->pos(), romaji);
    // The romaji label takes a font, though it cannot be dragged.
    QTest::mouseClick(Label(4), Qt::RightButton);

    // Ctrl with the right button: the colour of the combo.
    QTest::mouseClick(Label(5), Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(offered.size(), 4);
    // The settings change only when the mode is left.
    EXPECT_EQ(Config->ScoreFont(), score);

    Mode->Leave();
    EXPECT_EQ(Config->WordFont(), words);
    const TFontSpec newScore = Config->ScoreFont();
    EXPECT_EQ(newScore.Style, FontBold);
    EXPECT_EQ(newScore.Size, 30);
    EXPECT_EQ(newScore.Name, score.Name);
    EXPECT_EQ(newScore.Color, score.Color);
    EXPECT_EQ(newScore.CSet, 128);
    EXPECT_EQ(Config->KanaSize(), 15);
    EXPECT_EQ(Config->InputSize(), 15);
    TFontSpec newCombo = combo;
    newCombo.Color = 0x00563412;
    EXPECT_EQ(Config->ComboFont(), newCombo);
}

TEST_F(LayoutModeTest, TheBackgroundPictureChangesAtOnce) {
    QList<TPictureRequest> requests;
    QString answer;
    Responder->OnPicture = [&](const TPictureRequest& ARequest) {
        requests << ARequest;
        return answer;
    };
    Config->SetBackImg(QStringLiteral("old.png"));
    Mode->Enter();
    auto* button = Mode->ToolPanel()->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("背景変更"));

    button->click(); // cancelled
    EXPECT_EQ(Config->BackImg(), QStringLiteral("old.png"));
    EXPECT_EQ(BackLoads, 0);

    answer = QStringLiteral("/pictures/new.png");
    button->click();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].FileName, QStringLiteral("old.png"));
    EXPECT_EQ(requests[1].Filter, PictureFilter);
    EXPECT_EQ(Config->BackImg(), answer);
    EXPECT_EQ(BackLoads, 1);
}

} // namespace

namespace {

// The play's figures are text items like the others: dragged into place and
// given a colour in the layout mode, and kept in the settings file.
TEST_F(LayoutModeTest, TheFiguresAreMovedAndColouredLikeTheOtherTexts) {
    const struct {
        int Label;
        TTextItem Item;
        const char* Section;
    } figures[] = {{10, TTextItem::Speed, "SPEED"},
                   {11, TTextItem::Accuracy, "ACCURACY"},
                   {12, TTextItem::Line, "LINE"},
                   {13, TTextItem::Guide, "GUIDE"}};
    Responder->OnColor = [](const QColor&) { return QColor(0x12, 0x34, 0x56); };
    Mode->Enter();
    const QPoint origin = Surface->pos();
    for (const auto& f : figures) {
        EXPECT_EQ(Label(f.Label)->pos(), origin + QPoint(Config->X(f.Item), Config->Y(f.Item)))
            << f.Section;
        const QPoint at = Label(f.Label)->pos();
        Drag(Label(f.Label), QPoint(4, 4), QPoint(-9, 6));
        EXPECT_EQ(Label(f.Label)->pos(), at + QPoint(-9, 6)) << f.Section;
        QTest::mouseClick(Label(f.Label), Qt::RightButton, Qt::ControlModifier, QPoint(4, 4));
    }
    // Where the guide lies under the romaji's sample, a click reaches the romaji.
    Label(13)->move(Label(4)->pos());
    const QPoint romaji = Label(4)->mapTo(Panel, QPoint(2, 2));
    EXPECT_EQ(Panel->childAt(romaji), Label(4));
    Label(13)->move(origin + QPoint(Config->GuideX() - 9, Config->GuideY() + 6));

    const TFontSpec before = Config->SpeedFont();
    Mode->Leave();
    ASSERT_FALSE(Config->Write());
    const TConfig read(Config->FileName());
    for (const auto& f : figures) {
        EXPECT_EQ(read.Font(f.Item).Color, 0x00563412u) << f.Section;
        EXPECT_EQ(read.X(f.Item), TextItems[int(f.Item)].X - 9) << f.Section;
        EXPECT_EQ(read.Y(f.Item), TextItems[int(f.Item)].Y + 6) << f.Section;
    }
    EXPECT_EQ(read.SpeedSize(), before.Size);
}

} // namespace
