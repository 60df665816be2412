/*
 * Checks the rules that judge romaji keys for one character of a reading. TypeAnaLookup maps a
 * character to its slot and rule; the rule takes a key, the rest of the line and the romaji typed
 * so far, which it extends when it accepts the key. A table of key sequences pins single rules
 * down, then sweeps over the 16-bit characters check which ones have a rule and that the spellings
 * listed by TypeAnaSpellings agree with what the rules accept.
 */
#include "typing/TypeAnaUnit.h"

#include "KeySequence.h"

#include <gtest/gtest.h>

namespace {

// The only characters that a combination may take along with its target. Small っ, ゎ, ヵ and ヶ are
// left out, so a combination before one of them fails the sweep.
const QString SmallKana = QStringLiteral("ぁぃぅぇぉゃゅょ");

// One row of the rule table. In Results, 2 means accepted with more to come, 0 completes the
// target, 1 completes it together with the next character, and 3 is wrong. き before ゃ typed KYA
// therefore reads 221. In Keys, a number in angle brackets is a single key given by its code.
struct TRuleCase {
    const char16_t* Target;
    const char16_t* Rest; // the line after the target
    std::string Keys;
    std::string Results; // one digit per key
    const char* Pending; // afterwards
};

// Feeds the keys to the target's rule as the play does for one target.
std::string Judge(const TRuleCase& ACase, QString& APending) {
    // The rule is called without a null check, so a row's target must be a character that has one.
    // Only the first character of Target is used.
    const TTypeAnaEntry entry = TypeAnaLookup(QChar(ACase.Target[0]));
    std::string results;
    // A wrong key does not end the loop: KXA for か gives 230, showing that the K survives the X
    // and A still completes it.
    for (quint16 key : Keys(ACase.Keys))
        results += char('0' + entry.Func(key, QString::fromUtf16(ACase.Rest), APending));
    return results;
}

// Every character a reading may hold next to a target, with the end of the line.
std::vector<QChar> FollowingChars() {
    // The null QChar stands for the end of the line; the other four have no rule of their own but
    // can still follow a target.
    std::vector<QChar> chars{QChar(), QChar(u' '), QChar(u'漢'), QChar(u'ゐ'), QChar(u'ア')};
    // The bound stays below 0xFFFF because a char16_t counter would wrap to 0 after it and never
    // end the loop. Nothing is lost, as the dispatch test shows that 0xFFFF has no rule.
    for (char16_t c = 0; c < 0xFFFF; ++c) {
        if (TypeAnaLookup(QChar(c)).Func)
            chars.push_back(QChar(c));
    }
    return chars;
}

} // namespace

TEST(TypeAna, RulesJudgeKeySequences) {
    // Rows often repeat a target with another Rest, since the next character decides which keys
    // are open. SYI for し is 220 before ゃ, 221 before ぃ where it types both, and 230 before か
    // where the Y is refused. A last digit of 2 or 3 leaves the target unfinished, and Pending
    // then shows what was kept, as K after KA for く before ぁ.
    const TRuleCase cases[] = {
        // Letters, digits and marks: one key, whatever the form in the reading.
        {u"a", u"", "A", "0", "A"},
        {u"Ｚ", u"", "Z", "0", "Z"},
        {u"ｑ", u"", "Q", "0", "Q"},
        {u"a", u"", "5", "3", ""},
        {u"５", u"", "5", "0", "5"},
        {u"５", u"", "<101>", "3", ""}, // the numeric keypad's 5
        {u"0", u"", "O0", "30", "0"},
        {u"、", u"", "<188>", "0", ","},
        {u"、", u"", "<108>", "0", ","},
        {u",", u"", "<190>", "3", ""},
        {u"。", u"", "<110>", "0", "."},
        {u".", u"", ".", "0", "."},
        {u"ー", u"", "<189>", "0", "-"},
        {u"-", u"", "<109>", "0", "-"},
        // Modifiers and other keys are wrong for every target.
        {u"あ", u"", "<16>A", "30", "A"},
        {u"っ", u"か", "<16>", "3", ""},
        {u"ん", u"", "<13>", "3", ""},
        {u"Ａ", u"", "<16><97>", "33", ""},
        // Consonant and vowel; a wrong key keeps what was typed.
        {u"か", u"", "CA", "20", "CA"},
        {u"か", u"", "KXA", "230", "KA"},
        {u"か", u"ゃ", "KY", "23", "K"},
        {u"を", u"", "WO", "20", "WO"},
        // Small kana.
        {u"ゃ", u"", "YXYA", "3220", "XYA"},
        {u"ゃ", u"", "LYA", "220", "LYA"},
        {u"ぃ", u"", "LI", "20", "LI"},
        {u"ぃ", u"", "XYI", "220", "XYI"},
        {u"ぇ", u"", "LYE", "220", "LYE"},
        {u"ゎ", u"", "XWA", "220", "XWA"},
        {u"ヶ", u"", "LKE", "220", "LKE"},
        // Palatal.
        {u"き", u"", "KYI", "230", "KI"},
        {u"き", u"ゃ", "KYA", "221", "KYA"},
        {u"き", u"ゃ", "KI", "20", "KI"},
        {u"き", u"ぃ", "KYI", "221", "KYI"},
        {u"に", u"ょ", "NYO", "221", "NYO"},
        {u"り", u"ぁ", "RY", "23", "R"},
        // W-glide and H-glide.
        {u"と", u"ぅ", "TWU", "221", "TWU"},
        {u"と", u"ゃ", "TW", "23", "T"},
        {u"ぐ", u"", "GU", "20", "GU"},
        {u"て", u"ぃ", "THI", "221", "THI"},
        {u"て", u"ぁ", "TH", "23", "T"},
        {u"で", u"ゅ", "DE", "20", "DE"},
        // Rules of their own.
        {u"い", u"ぇ", "YE", "21", "YE"},
        {u"い", u"ぇ", "I", "0", "I"},
        {u"い", u"か", "YEI", "230", "YI"},
        {u"う", u"ぉ", "WHO", "221", "WHO"},
        {u"う", u"ぉ", "WO", "23", "W"},
        {u"う", u"", "WHU", "220", "WHU"},
        {u"く", u"ぁ", "KWA", "221", "KWA"},
        {u"く", u"ぁ", "QA", "21", "QA"},
        {u"く", u"ぁ", "KA", "23", "K"},
        {u"く", u"ぃ", "KW", "23", "K"},
        {u"く", u"ぅ", "QWU", "221", "QWU"},
        {u"く", u"ゃ", "QYA", "221", "QYA"},
        {u"く", u"か", "QU", "20", "QU"},
        {u"し", u"", "SKHI", "2320", "SHI"},
        {u"し", u"ゃ", "SHA", "221", "SHA"},
        {u"し", u"ゃ", "SYA", "221", "SYA"},
        {u"し", u"ゃ", "SHI", "220", "SHI"},
        {u"し", u"ゃ", "SYI", "220", "SYI"},
        {u"し", u"ぃ", "SYI", "221", "SYI"},
        {u"し", u"ぃ", "SHI", "220", "SHI"},
        {u"し", u"か", "SYI", "230", "SI"},
        {u"じ", u"ゃ", "JA", "21", "JA"},
        {u"じ", u"", "JA", "23", "J"},
        {u"じ", u"ぇ", "ZYE", "221", "ZYE"},
        {u"ち", u"か", "TI", "20", "TI"},
        {u"ち", u"か", "CHI", "220", "CHI"},
        {u"ち", u"", "CHI", "220", "CHI"},
        {u"ち", u"あ", "CHI", "220", "CHI"},
        {u"ち", u"な", "CHI", "220", "CHI"},
        {u"ち", u"ち", "CHI", "220", "CHI"},
        {u"ち", u"っ", "CHI", "220", "CHI"},
        {u"ち", u"ん", "CHI", "220", "CHI"},
        {u"ち", u"ぁ", "CHI", "220", "CHI"},
        {u"ち", u"ぃ", "CHI", "220", "CHI"},
        {u"ち", u"ヴ", "CHI", "220", "CHI"},
        {u"ち", u"a", "CHI", "220", "CHI"},
        {u"ち", u"漢", "CHI", "220", "CHI"},
        {u"ち", u"か", "CHA", "223", "CH"},
        {u"ち", u"ぃ", "TYI", "221", "TYI"},
        {u"ち", u"ゃ", "CHA", "221", "CHA"},
        {u"ち", u"ゃ", "CYA", "221", "CYA"},
        {u"ち", u"ゃ", "TYA", "221", "TYA"},
        {u"ち", u"ゃ", "CHI", "220", "CHI"},
        {u"ち", u"ょ", "TYI", "220", "TYI"},
        {u"ち", u"ぇ", "CHE", "221", "CHE"},
        {u"ち", u"ぇ", "CHI", "220", "CHI"},
        {u"ち", u"ぃ", "CYI", "221", "CYI"},
        {u"つ", u"", "TSU", "220", "TSU"},
        {u"つ", u"ぁ", "TSA", "221", "TSA"},
        {u"つ", u"", "TSA", "223", "TS"},
        {u"ふ", u"ぃ", "FYI", "221", "FYI"},
        {u"ふ", u"ぁ", "FA", "21", "FA"},
        {u"ふ", u"", "HU", "20", "HU"},
        {u"ヴ", u"", "VU", "20", "VU"},
        {u"ヴ", u"ぁ", "VA", "21", "VA"},
        {u"ヴ", u"", "VA", "23", "V"},
        // っ: doubling first, else a spelled form.
        {u"っ", u"か", "K", "0", "K"},
        {u"っ", u"か", "C", "0", "C"},
        {u"っ", u"か", "XK", "23", "X"},
        {u"っ", u"か", "LTSU", "2220", "LTSU"},
        {u"っ", u"か", "XTSU", "2220", "XTSU"},
        {u"っ", u"ち", "XTSU", "2220", "XTSU"},
        {u"っ", u"ぱ", "XTSU", "2220", "XTSU"},
        {u"っ", u"く", "Q", "0", "Q"},
        {u"っ", u"き", "C", "3", ""},
        {u"っ", u"し", "C", "0", "C"},
        {u"っ", u"ち", "C", "0", "C"},
        {u"っ", u"じ", "J", "0", "J"},
        {u"っ", u"ふ", "H", "0", "H"},
        {u"っ", u"ヴ", "V", "0", "V"},
        {u"っ", u"を", "W", "0", "W"},
        {u"っ", u"ん", "X", "0", "X"},
        {u"っ", u"ん", "LTU", "220", "LTU"},
        {u"っ", u"ん", "LTSU", "2220", "LTSU"},
        {u"っ", u"ゃ", "X", "0", "X"},
        {u"っ", u"ゃ", "L", "0", "L"},
        {u"っ", u"ゃ", "T", "3", ""},
        {u"っ", u"ぃ", "Y", "0", "Y"},
        {u"っ", u"っ", "L", "0", "L"},
        {u"っ", u"な", "N", "3", ""},
        {u"っ", u"な", "XTU", "220", "XTU"},
        {u"っ", u"な", "LTSU", "2220", "LTSU"},
        {u"っ", u"な", "XTSU", "2220", "XTSU"},
        {u"っ", u"", "XTSU", "2220", "XTSU"},
        {u"っ", u"", "XTSA", "2223", "XTS"},
        {u"っ", u"a", "XTSU", "2220", "XTSU"},
        {u"っ", u"", "LTU", "220", "LTU"},
        {u"っ", u"a", "A", "3", ""},
        // ん.
        {u"ん", u"あ", "N", "0", "N"},
        {u"ん", u"な", "N", "0", "N"},
        {u"ん", u"", "XN", "20", "XN"},
        {u"ん", u"", "XX", "23", "X"},
    };
    for (const TRuleCase& c : cases) {
        // Each row needs its own empty string, because the rule judges a key by what is already in
        // it.
        QString pending;
        const std::string results = Judge(c, pending);
        EXPECT_EQ(results, c.Results)
            << QString::fromUtf16(c.Target).toStdString() << " before "
            << QString::fromUtf16(c.Rest).toStdString() << " keys " << c.Keys;
        // Pending holds the characters typed, not key codes: the keys 188 and 108 both leave a
        // comma. Refused keys leave no trace in it.
        EXPECT_EQ(pending, QString::fromLatin1(c.Pending))
            << QString::fromUtf16(c.Target).toStdString() << " keys " << c.Keys;
    }
}

// The rule only looks at the first character after the target.
TEST(TypeAna, OnlyTheFollowingCharacterCounts) {
    QString pending;
    const TTypeAnaFunc rule = TypeAnaLookup(QChar(u'し')).Func;
    EXPECT_EQ(rule('S', QStringLiteral("ゃあ"), pending), TypeAnaAccepted);
    EXPECT_EQ(rule('Y', QStringLiteral("ゃあ"), pending), TypeAnaAccepted);
    EXPECT_EQ(rule('A', QStringLiteral("ゃあ"), pending), TypeAnaCompleteNext);
    // Without this the next S would be judged as a continuation of SYA instead of the first key of
    // a new target.
    pending.clear();
    EXPECT_EQ(rule('S', QStringLiteral("あゃ"), pending), TypeAnaAccepted);
    // The ゃ stands second in the rest here, so it does not open the SY spellings and the Y is
    // refused.
    EXPECT_EQ(rule('Y', QStringLiteral("あゃ"), pending), TypeAnaWrong);
}

TEST(TypeAna, DispatchCoversExactlyTheTypeableCharacters) {
    // Inclusive UTF-16 ranges. The hiragana run stops at わ and resumes at を, leaving out ゐ and ゑ;
    // ゔ is out too, while katakana has just ヴ, ヵ and ヶ beside the long mark. The sizes add up to 3
    // + 10 + 26 + 26 + 2 + 79 + 2 + 3 + 1 + 10 + 26 + 26 = 214, the count expected below. A
    // character given a new rule needs both changed.
    const std::pair<char16_t, char16_t> ranges[] = {
        {0x002C, 0x002E}, {0x0030, 0x0039}, {0x0041, 0x005A}, {0x0061, 0x007A},
        {0x3001, 0x3002}, {0x3041, 0x308F}, {0x3092, 0x3093}, {0x30F4, 0x30F6},
        {0x30FC, 0x30FC}, {0xFF10, 0xFF19}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}};
    int count = 0;
    // An int counter can pass 0xFFFF, so the last code unit is covered as well.
    for (int c = 0; c <= 0xFFFF; ++c) {
        bool listed = false;
        for (auto [first, last] : ranges)
            listed = listed || (c >= first && c <= last);
        const TTypeAnaEntry entry = TypeAnaLookup(QChar(char16_t(c)));
        ASSERT_EQ(entry.Func != nullptr, listed) << std::hex << c;
        if (entry.Func) {
            ++count;
            // Lookup by character and lookup by slot must lead to the same function.
            EXPECT_EQ(entry.Func, TypeAnaRule(entry.Slot));
        }
    }
    EXPECT_EQ(count, 214);
}

TEST(TypeAna, EachFormLeadsToItsSlot) {
    // Kana fill slots 0 to 83, letters 84 to 109, digits 110 to 119 and the three marks 120 to
    // 122. Case and width do not matter: A and a share 84, and full-width ９ lands on 110 + 9 =
    // 119.
    const std::pair<char16_t, int> cases[] = {
        {u'あ', 0},   {u'ぉ', 9},  {u'ヵ', 20},  {u'ヶ', 21}, {u'っ', 42},  {u'ヴ', 58},
        {u'ゎ', 83},  {u'を', 81}, {u'ん', 82},  {u'A', 84},  {u'a', 84},   {u'Ｂ', 85},
        {u'ｚ', 109}, {u'0', 110}, {u'９', 119}, {u',', 120}, {u'、', 120}, {u'.', 121},
        {u'。', 121}, {u'-', 122}, {u'ー', 122}};
    for (auto [c, slot] : cases)
        EXPECT_EQ(TypeAnaLookup(QChar(c)).Slot, slot) << slot;
    // Every kana leads to the slot that bears its name.
    for (int slot = 0; slot < 84; ++slot)
        EXPECT_EQ(TypeAnaLookup(CharSlotNames[slot].front()).Slot, slot) << slot;
    // Rules are distinct functions, one per slot.
    for (int slot = 1; slot < CharSlotCount; ++slot)
        EXPECT_NE(TypeAnaRule(slot), TypeAnaRule(slot - 1));
}

// For every target and every following character: the accepted spellings are
// prefix-free, each one typed key by key gives 2 ... 2 and then 0 or 1, and a
// combination only ever comes before a small kana.
TEST(TypeAna, SpellingsArePrefixFreeAndTypeable) {
    // The same list serves as targets and as followers; entries without a rule are skipped as
    // targets but kept as followers. That makes 214 targets times 219 followers.
    const std::vector<QChar> chars = FollowingChars();
    for (QChar target : chars) {
        const TTypeAnaEntry entry = TypeAnaLookup(target);
        if (!entry.Func)
            continue;
        for (QChar following : chars) {
            const auto spellings = TypeAnaSpellings(target, following);
            // QString(QChar()) would be a string of one null character, not an empty one, so the
            // end of the line needs its own case.
            const QString rest = following.isNull() ? QString() : QString(following);
            const std::string where = QString(target).toStdString() + " before " +
                                      (following.isNull() ? "end" : rest.toStdString());
            ASSERT_FALSE(spellings.empty()) << where;
            for (const auto& a : spellings) {
                // Both orders of a pair come up, so one direction of startsWith is enough. If one
                // spelling began another, the shorter would complete the target before the longer
                // could be typed. Comparing addresses skips only the spelling itself, so a
                // duplicate entry fails too.
                for (const auto& b : spellings)
                    ASSERT_TRUE(&a == &b || !b.Keys.startsWith(a.Keys))
                        << where << ": " << a.Keys.toStdString() << " / " << b.Keys.toStdString();
                if (a.Combination) {
                    ASSERT_TRUE(SmallKana.contains(following)) << where;
                }
                QString pending;
                const std::vector<quint16> keys = KeysOf(a.Keys);
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    // Only the last key may complete the target. KYA for き before ゃ expects 2, 2,
                    // 1 and CHI for ち expects 2, 2, 0; a spelling of one key goes straight to its
                    // final result.
                    const int expected = i + 1 < keys.size() ? TypeAnaAccepted
                                         : a.Combination     ? TypeAnaCompleteNext
                                                             : TypeAnaComplete;
                    ASSERT_EQ(entry.Func(keys[i], rest, pending), expected)
                        << where << ": " << a.Keys.toStdString() << " key " << i;
                }
                // After the last key the romaji typed must equal the listed spelling, which ties
                // the list to what the rule builds up.
                ASSERT_EQ(pending, a.Keys) << where;
            }
        }
    }
}

// The spellings every input method teaches work whatever comes next: CHI types
// ち alone, and XTSU types っ wherever XTU does.
TEST(TypeAna, ChiAndXtsuBeforeEveryCharacter) {
    // True only when the keys are listed and type the target alone; a spelling that also takes the
    // following character counts as absent.
    const auto has = [](QChar ATarget, QChar AFollowing, const char* AKeys) {
        for (const TTypeAnaSpelling& s : TypeAnaSpellings(ATarget, AFollowing))
            if (s.Keys == QLatin1String(AKeys))
                return !s.Combination;
        return false;
    };
    for (QChar following : FollowingChars()) {
        const std::string where = following.isNull() ? "end" : QString(following).toStdString();
        EXPECT_TRUE(has(u'ち', following, "CHI")) << where;
        // Compares the two instead of demanding both, because before ん a single X already
        // completes っ and neither XTU nor XTSU can be listed there.
        EXPECT_EQ(has(u'っ', following, "XTSU"), has(u'っ', following, "XTU")) << where;
    }
}

// The result must be an empty list, which callers can use to pass over such a character. Near
// relatives of typeable characters are included: ゔ beside ヴ, and the full-width comma, full stop
// and hyphen beside their plain forms.
TEST(TypeAna, NoSpellingsForCharactersWithoutRule) {
    for (char16_t c : {u' ', u'　', u'ゐ', u'ゑ', u'ゔ', u'ア', u'，', u'．', u'－', u'漢'})
        EXPECT_TRUE(TypeAnaSpellings(QChar(c), QChar()).empty());
}
