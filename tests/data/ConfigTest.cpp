/*
 * Checks how settings travel between an ini file and memory, from single lines and values up to
 * whole files on disk. The first tests feed case tables to TIniFile, StringToColor and
 * ParseInteger and need no file. The ConfigFile tests put bytes in a temporary folder, build a
 * TConfig from the path and look at its getters or at the bytes it writes. A TConfig reads its
 * file while it is constructed, and the tests call Write to bring changed values back to disk.
 * Write and LoadError return an optional error, so ASSERT_FALSE on them means success.
 */
#include "data/ColorUnit.h"
#include "data/ConfigUnit.h"
#include "data/IniFileUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Section and key match in any letter case, and blanks around names and values are dropped. One
// matching pair of quotes is removed but the blanks inside it stay, so a value can begin or end
// with a space. The value starts after the first equals sign: X=a=b gives a=b. Only the first
// section of a given name is searched, so an X in a second [MAIN] is not found.
TEST(IniFile, FindsKeysLikeTheProfileService) {
    const struct {
        const char* Name;
        QStringList Lines;
        const char* Section;
        const char* Key;
        // No value means the key was not found. That differs from an empty string, which X= gives:
        // a caller may use its default for the first but not for the second.
        std::optional<QString> Value;
    } cases[] = {
        {"any letter case", {"[main]", "x=5"}, "MAIN", "X", "5"},
        {"blanks around everything", {"  [ MAIN ]  ", " \tX  =  5 \t"}, "MAIN", "X", "5"},
        {"empty value", {"[MAIN]", "X="}, "MAIN", "X", ""},
        {"equals sign in the value", {"[MAIN]", "X=a=b"}, "MAIN", "X", "a=b"},
        {"double quotes", {"[MAIN]", "X=\" a b \""}, "MAIN", "X", " a b "},
        {"single quotes", {"[MAIN]", "X='q'"}, "MAIN", "X", "q"},
        {"unmatched quotes stay", {"[MAIN]", "X=\"a'"}, "MAIN", "X", "\"a'"},
        {"lone quote stays", {"[MAIN]", "X=\""}, "MAIN", "X", "\""},
        {"ideographic space is text", {"[MAIN]", "X=名\u3000"}, "MAIN", "X", "名\u3000"},
        {"first of two keys", {"[MAIN]", "X=1", "X=2"}, "MAIN", "X", "1"},
        {"first of two sections", {"[MAIN]", "Y=1", "[MAIN]", "X=2"}, "MAIN", "X", std::nullopt},
        {"other section", {"[SUB]", "X=1", "[MAIN]"}, "MAIN", "X", std::nullopt},
        {"before any section", {"X=1", "[MAIN]"}, "MAIN", "X", std::nullopt},
        {"comment", {"[MAIN]", ";X=1"}, "MAIN", "X", std::nullopt},
        {"no equals sign", {"[MAIN]", "X"}, "MAIN", "X", std::nullopt},
        {"no such section", {}, "MAIN", "X", std::nullopt},
    };
    for (const auto& c : cases) {
        // The name is never opened here, because SetLines supplies the content and Load is not
        // called.
        TIniFile file("unused");
        file.SetLines(c.Lines);
        EXPECT_EQ(file.ReadString(c.Section, c.Key), c.Value) << c.Name;
    }
}

// Comments, blank lines, the order of lines and the blanks in untouched values must all survive a
// write, since people edit this file by hand.
TEST(IniFile, WritingChangesOnlyTheKeysWritten) {
    TIniFile file("unused");
    file.SetLines(
        {"; settings", "[main]", "x=5", "Other = keep ", "", "[SUB]", "A=1", "", "; end"});
    // MAIN finds [main] and X finds x=5. The value is replaced in place and the key keeps the
    // file's spelling, giving x=7.
    file.WriteString("MAIN", "X", "7");
    // A new key goes after the last key of its section and before the blank line that follows, so
    // the gap between sections stays where it was.
    file.WriteString("MAIN", "NEW", "n");
    // The line break is removed from the value. Written as it is, the text after it would become a
    // line of its own and be read as something else.
    file.WriteString("SUB", "B", "line\r\nbreak");
    // A section that does not exist yet is added at the very end, after the closing comment.
    file.WriteString("ADDED", "K", "v");
    EXPECT_EQ(file.Lines(),
              (QStringList{"; settings", "[main]", "x=7", "Other = keep ", "NEW=n", "", "[SUB]",
                           "A=1", "B=linebreak", "", "; end", "[ADDED]", "K=v"}));
}

TEST(Color, NamesAndNumbers) {
    const struct {
        const char* Text;
        std::optional<TColor> Value;
        // Differs from Text where several spellings mean one colour: 255 and 0xff both come back
        // as clRed. A colour without a name is written as $ and eight hex digits.
        const char* Written; // null: written as the text
    } cases[] = {
        {"clRed", 0x000000FF, nullptr},         {"CLRED", 0x000000FF, "clRed"},
        {"clBtnShadow", 0xFF000010, nullptr},   {"clNone", clNone, nullptr},
        {"clDefault", clDefault, nullptr},      {"cl3DDkShadow", 0xFF000015, nullptr},
        {"$00FF8000", 0x00FF8000, nullptr},     {"$00123456", 0x00123456, nullptr},
        {"0xff", 0x000000FF, "clRed"},          {"255", 0x000000FF, "clRed"},
        {"-16777201", 0xFF00000F, "clBtnFace"}, {"$FF000019", 0xFF000019, nullptr},
        {"red", std::nullopt, nullptr},         {"", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        // A negative decimal number is taken as its 32-bit pattern: -16777201 is 0xFF00000F, which
        // has the name clBtnFace.
        const std::optional<TColor> value = StringToColor(QString::fromLatin1(c.Text));
        EXPECT_EQ(value, c.Value) << c.Text;
        if (value) {
            EXPECT_EQ(ColorToString(*value), QString::fromLatin1(c.Written ? c.Written : c.Text));
        }
    }
    // The lowest byte is red and the third is blue, the reverse of the usual RGB order: 0x00FF8000
    // has red 00, green 80 and blue FF.
    EXPECT_EQ(ColorToQColor(0x00FF8000), QColor(0x00, 0x80, 0xFF));
    // Values with FF in the top byte stand for system colours, so the low byte is an index to look
    // up and not an amount of red.
    EXPECT_EQ(ColorToQColor(0xFF00000F), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
}

// Decimal numbers must fit a signed 32-bit integer, so 2147483648 is refused. Hex digits after $
// or 0x may fill all 32 bits and then wrap, so $FFFFFFFF is -1, while a ninth digit as in
// $100000000 is too much. A sign may stand before the hex prefix: -$10 is -16.
TEST(Color, IntegersAsSettingsWriteThem) {
    const struct {
        const char* Text;
        std::optional<qint32> Value;
    } cases[] = {
        {"10", 10},
        {"+7", 7},
        {"-5", -5},
        {"0x5", 5},
        {"0X1f", 31},
        {"$FF", 255},
        {"$FFFFFFFF", -1},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"１", std::nullopt},
    };
    for (const auto& c : cases) {
        // The last case is a full-width digit of several bytes, so the text must be decoded as
        // UTF-8 to arrive as the one character that has to be refused.
        EXPECT_EQ(ParseInteger(QString::fromUtf8(c.Text)), c.Value) << c.Text;
    }
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, which is
// removed when the fixture is destroyed.
class ConfigFile : public testing::Test {
protected:
    QTemporaryDir FDir;
    QString Path() const { return FDir.filePath("lyrikey.ini"); }
    // Replaces the whole file, since WriteOnly truncates it. The bytes are flushed when the local
    // QFile is destroyed, so a TConfig built right after the call sees them. ASSERT_TRUE needs a
    // function returning void.
    void Put(const QByteArray& ABytes) const {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }
    // The marker keeps a file that cannot be opened apart from an empty one in a failed
    // comparison.
    QByteArray Get() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(ConfigFile, DefaultsAndTheFileTheyWrite) {
    // No file exists at this path yet, so the getters below return built-in defaults.
    TConfig config(Path());
    EXPECT_EQ(config.Width(), 800);
    EXPECT_EQ(config.BackImg(), "back.png");
    EXPECT_EQ(config.Effect(), "左上.txt");
    EXPECT_EQ(config.Volume(), 100);
    EXPECT_EQ(config.HomePage(), "https://lyrikey.example.org/");
    EXPECT_TRUE(config.RomajiGuide());
    EXPECT_EQ(config.ScoreFormX(), 450);
    EXPECT_EQ(config.WordStyle(), FontBold);
    // Blue, because red is the lowest byte; the file below shows it as clBlue.
    EXPECT_EQ(config.InputColor(), 0x00FF0000u);
    EXPECT_EQ(config.MissName(), "MS UI Gothic");
    ASSERT_FALSE(config.Write());
    // The comparison covers every byte, so it also fixes the order of sections and keys, the CR LF
    // line ends and the encoding. The file is Shift_JIS: the two characters of the effect's name
    // take the four escaped bytes.
    const QByteArray expected =
        "[MAIN]\r\nX=0\r\nY=0\r\nWIDTH=800\r\nHEIGHT=170\r\nBACK_IMAGE=back.png\r\n"
        "EFFECT=\x8d\xb6\x8f\xe3.txt\r\nVOLUME=100\r\nHOME_PAGE=https://lyrikey.example.org/\r\n"
        "ROMAJI_GUIDE=1\r\nKEY_SOUND=0\r\nGHOST=1\r\n"
        "[TITLE_FORM]\r\nX=0\r\nY=0\r\nWIDTH=450\r\nHEIGHT=400\r\n"
        "[SCORE_FORM]\r\nX=450\r\nY=0\r\nWIDTH=280\r\nHEIGHT=380\r\nWEAK_PLAYS=50\r\n"
        "[TIMED]\r\nLATENCY=0\r\nREACTION=200\r\n"
        "[WORDS]\r\nX=10\r\nY=10\r\nFONT_STYLE=1\r\nFONT_PITCH=0\r\nFONT_COLOR=clBlack\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=19\r\nFONT_CHARSET=1\r\n"
        "[KANA]\r\nX=15\r\nY=40\r\nFONT_STYLE=1\r\nFONT_PITCH=0\r\nFONT_COLOR=clBlack\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=16\r\nFONT_CHARSET=1\r\n"
        "[INPUT]\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clBlue\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=16\r\nFONT_CHARSET=1\r\n"
        "[SCORE]\r\nX=750\r\nY=40\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clPurple\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=23\r\nFONT_CHARSET=1\r\n"
        "[COMBO]\r\nX=80\r\nY=90\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clPurple\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=16\r\nFONT_CHARSET=1\r\n"
        "[SUCCESS]\r\nX=380\r\nY=90\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clPurple\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=16\r\nFONT_CHARSET=1\r\n"
        "[MISS]\r\nX=680\r\nY=90\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clPurple\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=16\r\nFONT_CHARSET=1\r\n"
        "[TIME]\r\nX=15\r\nY=122\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clGreen\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=9\r\nFONT_CHARSET=1\r\n"
        "[COUNT]\r\nX=735\r\nY=52\r\nFONT_STYLE=1\r\nFONT_PITCH=0\r\nFONT_COLOR=clRed\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=14\r\nFONT_CHARSET=1\r\n"
        "[SPEED]\r\nX=172\r\nY=96\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clTeal\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=10\r\nFONT_CHARSET=1\r\n"
        "[ACCURACY]\r\nX=466\r\nY=96\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clTeal\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=10\r\nFONT_CHARSET=1\r\n"
        "[LINE]\r\nX=566\r\nY=96\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clTeal\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=10\r\nFONT_CHARSET=1\r\n"
        "[GUIDE]\r\nX=15\r\nY=70\r\nFONT_STYLE=0\r\nFONT_PITCH=0\r\nFONT_COLOR=clGray\r\n"
        "FONT_NAME=MS UI Gothic\r\nFONT_SIZE=10\r\nFONT_CHARSET=1\r\n";
    EXPECT_EQ(Get(), expected);
    // 22 keys stand in the first four sections, twelve text items have 8 each and INPUT has 6, as
    // it has no position: 22 + 96 + 6 = 124.
    EXPECT_EQ(Get().count('='), 124);
}

// Each key falls back on its own: a value that cannot be parsed gives that key's default and
// leaves its neighbours alone. An empty text is a value, so BACK_IMAGE= does not bring back
// back.png.
TEST_F(ConfigFile, ReadsValuesAndFallsBackPerKey) {
    Put("[main]\r\nx=5\r\nWIDTH=abc\r\nBACK_IMAGE=\r\nEFFECT=\"spin.txt\"\r\nVOLUME=40\r\n"
        "HOME_PAGE=https://songs.example.net/\r\nROMAJI_GUIDE=0\r\n"
        "[WORDS]\r\nFONT_STYLE=3\r\nFONT_PITCH=258\r\nFONT_COLOR=clRed\r\nFONT_NAME=\r\n"
        "[KANA]\r\nFONT_STYLE=0x5\r\nFONT_COLOR=$00123456\r\n"
        "[SCORE]\r\nFONT_COLOR=no colour\r\nFONT_SIZE=-3\r\n");
    TConfig config(Path());
    EXPECT_EQ(config.X(), 5);
    EXPECT_EQ(config.Width(), 800);
    EXPECT_EQ(config.BackImg(), "");
    EXPECT_EQ(config.Effect(), "spin.txt");
    EXPECT_EQ(config.Volume(), 40);
    EXPECT_EQ(config.HomePage(), "https://songs.example.net/");
    EXPECT_FALSE(config.RomajiGuide());
    EXPECT_EQ(config.WordStyle(), FontBold | FontItalic);
    // Only the low byte counts: 258 is 0x102, which leaves 2.
    EXPECT_EQ(config.WordPitch(), 2);
    EXPECT_EQ(config.WordColor(), 0x000000FFu);
    EXPECT_EQ(config.WordName(), "");
    // Hex is accepted here too: 0x5 is 1 + 4, bold and underline.
    EXPECT_EQ(config.KanaStyle(), FontBold | FontUnderline);
    EXPECT_EQ(config.KanaColor(), 0x00123456u);
    EXPECT_EQ(config.ScoreColor(), 0x00800080u); // its default
    // A negative size is a proper integer, so it is kept and not replaced by the default.
    EXPECT_EQ(config.ScoreSize(), -3);
}

TEST_F(ConfigFile, WriteKeepsTheRestOfTheFileAndTheLatestDiskState) {
    Put("; my settings\r\n[main]\r\nx=5\r\nMINE=1\r\n\r\n[OTHER]\r\nK=v\r\n");
    TConfig config(Path());
    config.SetX(12);
    config.SetWordColor(0x00123456);
    config.SetKanaColor(0x000000FF);
    // Another program adds a line while the game runs: it stays.
    Put("; my settings\r\n[main]\r\nx=5\r\nMINE=1\r\n\r\n[OTHER]\r\nK=v\r\nL=w\r\n");
    // Write merges the values into what is on disk now, not into the lines read at construction;
    // otherwise L=w would be lost.
    ASSERT_FALSE(config.Write());
    const QStringList lines = SplitLines(DecodeText(Get()).Text);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"; my settings", "[main]", "x=12"}));
    // Y was missing from [main], so its default is added after MINE=1, the last key there.
    EXPECT_EQ(lines.mid(3, 2), (QStringList{"MINE=1", "Y=0"}));
    EXPECT_EQ(lines.mid(lines.indexOf("[OTHER]"), 3), (QStringList{"[OTHER]", "K=v", "L=w"}));
    EXPECT_TRUE(lines.contains("FONT_COLOR=$00123456"));
    EXPECT_TRUE(lines.contains("FONT_COLOR=clRed"));

    TConfig back(Path());
    EXPECT_EQ(back.X(), 12);
    EXPECT_EQ(back.WordColor(), 0x00123456u);
}

// A settings file the reader cannot read in full (UTF-16 without a byte-order
// mark stops at the first NUL) is kept under another name, and the settings
// written beside it hold what could be read.
TEST_F(ConfigFile, AFileNotReadInFullIsKeptUnderAnotherName) {
    const QString text = QStringLiteral("[MAIN]\r\nX=7\r\n");
    // Two bytes for each UTF-16 unit, with no byte-order mark. On a little-endian machine the text
    // begins 5B 00, so reading stops after the bracket and X stays 0 below instead of becoming 7.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    Put(utf16);
    TConfig config(Path());
    ASSERT_TRUE(config.LoadError());
    EXPECT_EQ(config.LoadError()->Message,
              "読み取れない文字があります。元のファイルは保存の前に「lyrikey.ini.unreadable」"
              "という名前で残します。");
    EXPECT_EQ(config.X(), 0);
    config.SetY(9);
    // Succeeds although loading failed, because the unreadable original is kept under its new name
    // first.
    ASSERT_FALSE(config.Write());
    QFile kept(Path() + ".unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), utf16);
    TConfig back(Path());
    EXPECT_FALSE(back.LoadError());
    EXPECT_EQ(back.Y(), 9);

    // A file that turns unreadable while the game runs is not written over.
    Put(utf16);
    // This object loaded a good file, so the error can only come from Write looking at the disk
    // again.
    back.SetY(3);
    ASSERT_TRUE(back.Write());
    EXPECT_EQ(Get(), utf16);
}

TEST_F(ConfigFile, UnwritableFileIsReported) {
    // A folder with the file's name can be neither read nor written as a file, and this also holds
    // for root.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("lyrikey.ini"));
    TConfig config(Path());
    EXPECT_EQ(config.Width(), 800);
    const std::optional<TFileError> error = config.Write();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->FileName, Path());
    // The folder must still be there: a failed save does not clear the way by removing it.
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

TEST_F(ConfigFile, EachTextItemsFontGoesToItsOwnSection) {
    // Every item gets a font of its own; each must come back from its own keys.
    const struct {
        const char* Section;
        // Pointers to members pair each getter with its setter, so one loop covers all items and a
        // mix-up shows under the section's name.
        TFontSpec (TConfig::*Get)() const;
        void (TConfig::*Set)(const TFontSpec&);
    } items[] = {
        {"WORDS", &TConfig::WordFont, &TConfig::SetWordFont},
        {"KANA", &TConfig::KanaFont, &TConfig::SetKanaFont},
        {"INPUT", &TConfig::InputFont, &TConfig::SetInputFont},
        {"SCORE", &TConfig::ScoreFont, &TConfig::SetScoreFont},
        {"COMBO", &TConfig::ComboFont, &TConfig::SetComboFont},
        {"SUCCESS", &TConfig::SuccessFont, &TConfig::SetSuccessFont},
        {"MISS", &TConfig::MissFont, &TConfig::SetMissFont},
    };
    // Makes a font from the item's index. Pitch repeats after three items, but colour, name, size
    // and charset differ for each: item 1 has colour 0x00020406, Face 1, size 11 and charset 129.
    const auto specOf = [](int AItem) {
        return TFontSpec{AItem % 16,
                         AItem % 3,
                         0x00010203u * quint32(AItem + 1),
                         QStringLiteral("Face %1").arg(AItem),
                         10 + AItem,
                         128 + AItem};
    };
    {
        TConfig config(Path());
        for (int i = 0; i < int(std::size(items)); ++i)
            (config.*items[i].Set)(specOf(i));
        ASSERT_FALSE(config.Write());
    }
    // The file is also read without TConfig. A setter and getter that shared one wrong section
    // would agree with each other, but FONT_NAME would then be missing from the right one.
    TIniFile file(Path());
    file.Load();
    TConfig back(Path());
    for (int i = 0; i < int(std::size(items)); ++i) {
        EXPECT_EQ((back.*items[i].Get)(), specOf(i)) << items[i].Section;
        EXPECT_EQ(file.ReadString(items[i].Section, "FONT_NAME"), QStringLiteral("Face %1").arg(i))
            << items[i].Section;
    }
    // Style and pitch are bytes in the file.
    back.SetWordFont({0x103, 0x102, 0, QString(), 9, 1});
    // The cut to one byte shows without a Write: 0x103 becomes 3, bold and italic, and 0x102
    // becomes 2.
    EXPECT_EQ(back.WordStyle(), FontBold | FontItalic);
    EXPECT_EQ(back.WordPitch(), 2);
}

} // namespace
