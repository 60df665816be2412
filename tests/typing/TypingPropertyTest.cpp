// Random readings typed with random accepted spellings, random keys and the
// odd Enter, checking what must hold after every key.
#include "typing/TypeAnaUnit.h"
#include "typing/TypingUnit.h"

#include "FakeTick.h"
#include "KeySequence.h"
#include "data/WordsUnit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

bool Typeable(QChar AChar) {
    return TypeAnaLookup(AChar).Func != nullptr;
}

int CountTypeable(const QString& AText) {
    int count = 0;
    for (QChar c : AText)
        count += Typeable(c) ? 1 : 0;
    return count;
}

// Pieces a random reading is made of: every typeable character, characters
// without a rule, and pairs that invite combinations and doubling.
std::vector<QString> Pieces() {
    std::vector<QString> pieces;
    for (int c = 0; c <= 0xFFFF; ++c) {
        if (Typeable(QChar(char16_t(c))))
            pieces.push_back(QString(QChar(char16_t(c))));
    }
    for (const char16_t* p : {u" ", u"　", u"♪", u"漢", u"ア", u"ゐ", u"！"})
        pieces.push_back(QString::fromUtf16(p));
    const QString small = QStringLiteral("ぁぃぅぇぉゃゅょ");
    for (int slot = 0; slot < 84; ++slot) {
        for (QChar s : small)
            pieces.push_back(CharSlotNames[slot] + s);
        pieces.push_back(QStringLiteral("っ") + CharSlotNames[slot]);
        pieces.push_back(QStringLiteral("ん") + CharSlotNames[slot]);
    }
    return pieces;
}

QString RandomLine(std::mt19937& ARandom, const std::vector<QString>& APieces) {
    const int length = std::uniform_int_distribution<int>(0, 8)(ARandom);
    QString line;
    for (int i = 0; i < length; ++i)
        line += APieces[std::uniform_int_distribution<std::size_t>(0, APieces.size() - 1)(ARandom)];
    if (length > 0 && std::bernoulli_distribution(0.1)(ARandom))
        line = QStringLiteral(" 　 "); // a blank line now and then
    return line;
}

// Picks the next key of a correct play: a spelling for the target that goes
// on from the romaji already typed.
class TSpeller {
public:
    explicit TSpeller(std::mt19937& ARandom) : FRandom(ARandom) {}

    // Null when the target has no rule (any key passes over it).
    std::optional<quint16> NextKey(const TTyping& APlay) {
        const QString line = APlay.InputOld() + APlay.InputNow() + APlay.InputNew();
        const int pos = APlay.InputOld().size();
        if (pos >= line.size() || !Typeable(line[pos]))
            return std::nullopt;
        const QString& pending = APlay.TypeChar();
        if (pending.isEmpty() || !FPlan.startsWith(pending) || FPlan.size() == pending.size()) {
            const QChar following = pos + 1 < line.size() ? line[pos + 1] : QChar();
            std::vector<QString> fitting;
            for (const TTypeAnaSpelling& s : TypeAnaSpellings(line[pos], following)) {
                if (s.Keys.startsWith(pending) && s.Keys.size() > pending.size())
                    fitting.push_back(s.Keys);
            }
            if (fitting.empty())
                return std::nullopt;
            FPlan =
                fitting[std::uniform_int_distribution<std::size_t>(0, fitting.size() - 1)(FRandom)];
        }
        return KeysOf(FPlan.mid(pending.size(), 1)).front();
    }

private:
    std::mt19937& FRandom;
    QString FPlan;
};

struct TPlayStyle {
    double WrongKeys; // share of random keys
    double Enters;    // share of lines given up
};

void RandomPlay(std::mt19937& ARandom, const std::vector<QString>& APieces,
                const TPlayStyle& AStyle) {
    TWordsItem title;
    const int lines = std::uniform_int_distribution<int>(0, 6)(ARandom);
    for (int i = 0; i < lines; ++i) {
        title.Input() << RandomLine(ARandom, APieces);
        title.Base() << QString::number(i); // tells the current line's index
    }
    TTyping play(FakeTick);
    play.Start(&title);
    TSpeller speller(ARandom);
    std::bernoulli_distribution wrong(AStyle.WrongKeys);
    std::bernoulli_distribution enter(AStyle.Enters);
    std::uniform_int_distribution<int> anyKey(0, 255);
    bool perfect = true;
    const std::string where = title.Input().join(u'/').toStdString();

    for (int step = 0; !play.Finished(); ++step) {
        ASSERT_LT(step, 100000) << where;
        const int before = play.Score().Score();
        const int missBefore = play.Score().Miss();
        const std::optional<quint16> key = speller.NextKey(play);
        if (enter(ARandom)) {
            play.NextText();
            perfect = false;
        } else if (wrong(ARandom)) {
            play.Typing(static_cast<quint16>(anyKey(ARandom)));
            perfect = false;
        } else if (key) {
            ASSERT_TRUE(play.Typing(*key)) << where;
            ASSERT_EQ(play.Score().Miss(), missBefore) << where;
        } else {
            ASSERT_FALSE(play.Typing('A')) << where;
        }
        ASSERT_GE(play.Score().Score(), before) << where;
        ASSERT_LE(play.Score().ComboNow(), play.Score().Combo()) << where;
        if (play.Finished())
            break;

        const int index = play.Words().toInt();
        ASSERT_EQ(play.InputOld() + play.InputNow() + play.InputNew(), title.Input().at(index))
            << where;
        ASSERT_EQ(play.InputNow().isEmpty(), play.TypeChar().isEmpty()) << where;
        ASSERT_LE(play.InputNow().size(), 1) << where;
        // The position rests on a character without a rule only at the start
        // of a line: a run behind a completed character goes with it.
        const QString ahead = play.InputNow() + play.InputNew();
        if (!ahead.isEmpty() && !Typeable(ahead.front())) {
            ASSERT_EQ(CountTypeable(play.InputOld()), 0) << where;
        }
        int done = CountTypeable(play.InputOld());
        for (int i = 0; i < index; ++i)
            done += CountTypeable(title.Input().at(i));
        if (perfect) {
            ASSERT_EQ(play.Score().Success(), done) << where;
        } else {
            ASSERT_LE(play.Score().Success(), done) << where;
        }
    }

    play.UpdateScore();
    const int typeable = CountTypeable(title.Input().join(QString()));
    EXPECT_EQ(play.Score().CharCnt(), typeable);
    ASSERT_LE(play.Score().Success(), typeable) << where;
    if (perfect) {
        EXPECT_EQ(play.Score().Success(), typeable) << where;
        EXPECT_EQ(play.Score().Miss(), 0) << where;
        EXPECT_EQ(play.Score().Rank(), typeable > 0 ? 0 : 5) << where;
    }
}

} // namespace

TEST(TypingProperty, RandomPlaysKeepTheInvariants) {
    std::mt19937 random(20261216);
    const std::vector<QString> pieces = Pieces();
    const TPlayStyle styles[] = {{0.0, 0.0}, {0.2, 0.0}, {0.3, 0.02}};
    for (const TPlayStyle& style : styles) {
        for (int i = 0; i < 400; ++i) {
            RandomPlay(random, pieces, style);
            if (HasFatalFailure())
                return;
        }
    }
}
