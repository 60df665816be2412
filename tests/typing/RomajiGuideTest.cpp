// The romaji guide: (reading, keys typed so far) -> the keys still to type, and
// that the guide can always be typed as shown, without a miss.
#include "typing/RomajiGuideUnit.h"
#include "typing/TypeAnaUnit.h"
#include "typing/TypingUnit.h"

#include "FakeTick.h"
#include "KeySequence.h"
#include "data/WordsUnit.h"

#include <QDir>
#include <gtest/gtest.h>

#include <random>

namespace {

constexpr quint16 KeyEnter = 13;

// A play and its guide, fed as the game feeds them.
struct TGuidedPlay {
    TWordsItem Title;
    TTyping Play{FakeTick};
    TRomajiGuide Guide;

    void Start(const QStringList& ALines) {
        Title.Input() = ALines;
        Play.Start(&Title);
        Guide.Clear();
    }
    void Press(quint16 AKey) {
        if (AKey == KeyEnter) {
            Play.NextText();
        } else {
            while (!Play.Typing(AKey) && !Play.Finished()) {
            }
        }
        Guide.Typed(AKey, Play);
    }
    QString Text() const { return Guide.Text(Play); }
};

struct TGuideCase {
    QStringList Lines;
    const char* Typed;
    const char* Guide;
};

void PrintTo(const TGuideCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Lines.join(u'/').toStdString() << " after " << ACase.Typed;
}

class RomajiGuideTest : public testing::TestWithParam<TGuideCase> {};

TEST_P(RomajiGuideTest, KeysStillToType) {
    const TGuideCase& c = GetParam();
    TGuidedPlay p;
    p.Start(c.Lines);
    for (quint16 key : Keys(c.Typed))
        p.Press(key);
    EXPECT_EQ(p.Text(), QString::fromLatin1(c.Guide));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Readings, RomajiGuideTest, testing::Values(
    // The shortest spelling, on a tie the rules' first, but C and a vowel give way.
    TGuideCase{{"かな"}, "", "KANA"},
    TGuideCase{{"くせこ"}, "", "KUSEKO"},
    TGuideCase{{"しちつふじ"}, "", "SITITUFUJI"},
    TGuideCase{{"しゃちゃじゃ"}, "", "SHACHAJA"},
    TGuideCase{{"きょう"}, "", "KYOU"},
    TGuideCase{{"いぇ くぁ てぃ ヴ"}, "", "YEQATHIVU"},
    // A tie between a combination and two spellings alone: the rules' first.
    TGuideCase{{"うぉ"}, "", "UXO"},
    TGuideCase{{"うぉ"}, "W", "HO"},
    // Small kana on their own.
    TGuideCase{{"ぁゃヵ"}, "", "XAXYAXKA"},
    TGuideCase{{"ゃ"}, "L", "YA"},
    // What is typed of the target is not repeated.
    TGuideCase{{"し"}, "S", "I"},
    TGuideCase{{"し"}, "SH", "I"},
    TGuideCase{{"しゃ"}, "SH", "A"},
    TGuideCase{{"しゃ"}, "SY", "A"},
    TGuideCase{{"しゃ"}, "SHI", "XYA"},
    TGuideCase{{"か"}, "KQ", "A"},
    // The player's choices in the line.
    TGuideCase{{"しゃしゃ"}, "SYA", "SYA"},
    TGuideCase{{"しかし"}, "SHIKA", "SHI"},
    TGuideCase{{"ちかち"}, "CIKA", "CI"},
    TGuideCase{{"ちゃちゃ"}, "TYA", "TYA"},
    TGuideCase{{"つかつ"}, "TSUKA", "TSU"},
    TGuideCase{{"ふかふ"}, "HUKA", "HU"},
    TGuideCase{{"じゃじゃ"}, "JYA", "JYA"},
    TGuideCase{{"かかか"}, "KA", "KAKA"},
    TGuideCase{{"かっか"}, "CA", "CCA"},
    // A choice for し alone leaves しゃ to its shortest spelling.
    TGuideCase{{"ししゃ"}, "SHI", "SHA"},
    // Choices end with their line.
    TGuideCase{{"しゃ", "しゃ"}, "SYA", "SHA"},
    TGuideCase{{"しゃしゃ", "しゃ"}, "SYA<13>", "SHA"},
    // っ: the doubled first key of the next kana's spelling, else spelled.
    TGuideCase{{"かっか"}, "KA", "KKA"},
    TGuideCase{{"まって"}, "", "MATTE"},
    TGuideCase{{"ちゃっぷ"}, "", "CHAPPU"},
    TGuideCase{{"っな"}, "", "XTUNA"},
    TGuideCase{{"っ"}, "", "XTU"},
    TGuideCase{{"っ"}, "X", "TU"},
    TGuideCase{{"っん"}, "", "LTUNN"},
    TGuideCase{{"っぁ"}, "", "XXA"},
    TGuideCase{{"っっか"}, "", "XKKA"},
    TGuideCase{{"っ か"}, "", "XTUKA"},
    // ん: a second N before a vowel, Y or N and at the end of the line.
    TGuideCase{{"んか"}, "", "NKA"},
    TGuideCase{{"んあ"}, "", "NNA"},
    TGuideCase{{"んあ"}, "N", "NA"},
    TGuideCase{{"んや"}, "", "NNYA"},
    TGuideCase{{"んな"}, "", "NNNA"},
    TGuideCase{{"んな"}, "N", "NNA"},
    TGuideCase{{"んな"}, "NN", "NA"},
    TGuideCase{{"んん"}, "", "NNNN"},
    TGuideCase{{"ん"}, "", "NN"},
    TGuideCase{{"ん"}, "X", "NN"},
    TGuideCase{{"んか"}, "XN", "KA"},
    // The second N after a ん that ended the line, where the next line needs it.
    TGuideCase{{"ん", "な"}, "N", "NNA"},
    TGuideCase{{"ん", "か"}, "N", "KA"},
    // Characters without a rule take no keys; letters, digits and marks one each.
    TGuideCase{{"♪ あ"}, "", "A"},
    TGuideCase{{"Ａb１、。ー"}, "", "AB1,.-"},
    TGuideCase{{"あ"}, "A", ""}));
// clang-format on

// Types a title by its guide alone: every key is the guide's first, none may
// miss, and until the line ends the guide after a key is the one before without
// its first key. A line whose guide is empty (nothing to type) is given up.
void TypeByGuide(const QStringList& ALines, const std::string& AName) {
    TGuidedPlay p;
    p.Start(ALines);
    QString guide = p.Text();
    int index = p.Play.Index();
    for (int steps = 0; !p.Play.Finished(); ++steps) {
        ASSERT_LT(steps, 10000) << AName;
        const QString line = p.Play.InputOld() + p.Play.InputNow() + p.Play.InputNew();
        if (guide.isEmpty()) {
            p.Press(KeyEnter);
        } else {
            p.Press(KeysOf(guide.left(1)).front());
            ASSERT_EQ(p.Play.Score().Miss(), 0)
                << AName << ": " << line.toStdString() << " guide " << guide.toStdString();
        }
        const QString next = p.Text();
        if (p.Play.Index() == index && !guide.isEmpty()) {
            ASSERT_EQ(next, guide.mid(1)) << AName << ": " << line.toStdString();
        }
        guide = next;
        index = p.Play.Index();
    }
}

TEST(RomajiGuide, SampleSongsTypeByTheGuideWithoutAMiss) {
    const QString before = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample"));
    TWords words;
    EXPECT_TRUE(words.ReadData().empty());
    QDir::setCurrent(before);
    ASSERT_GT(words.Count(), 0);
    for (int i = 0; i < words.Count(); ++i)
        TypeByGuide(words.GetItem(i)->Input(), words.GetItem(i)->FileName().toStdString());
}

// Random readings from every typeable character, characters without a rule and
// the pairs that invite combinations, doubling and a second N.
TEST(RomajiGuide, RandomReadingsTypeByTheGuideWithoutAMiss) {
    std::vector<QString> pieces;
    for (int c = 0; c <= 0xFFFF; ++c) {
        if (TypeAnaLookup(QChar(char16_t(c))).Func) {
            pieces.push_back(QString(QChar(char16_t(c))));
        }
    }
    for (const char16_t* p : {u" ", u"♪", u"漢"})
        pieces.push_back(QString::fromUtf16(p));
    for (int slot = 0; slot < 84; ++slot) {
        for (QChar s : QStringLiteral("ぁぃぅぇぉゃゅょ"))
            pieces.push_back(CharSlotNames[slot] + s);
        pieces.push_back(QStringLiteral("っ") + CharSlotNames[slot]);
        pieces.push_back(QStringLiteral("ん") + CharSlotNames[slot]);
    }
    std::mt19937 random(20240611);
    auto pick = std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1);
    for (int title = 0; title < 300; ++title) {
        QStringList lines;
        for (int l = 0; l < 4; ++l) {
            QString line;
            for (int k = std::uniform_int_distribution<int>(0, 6)(random); k > 0; --k)
                line += pieces[pick(random)];
            lines << line;
        }
        TypeByGuide(lines, lines.join(u'/').toStdString());
        if (HasFatalFailure())
            return;
    }
}

} // namespace
