// The song rules of the reading service, through the service the program creates
// (IPADIC, the lyrics dictionary and the rules), and the number helpers they use.
#include "ReadingCase.h"

#include "reading/NumeralUnit.h"
#include "reading/SongRuleUnit.h"

#include <gtest/gtest.h>

namespace {

// Checks how the reading service turns lyrics into kana, and the numeral and reading-shape helpers
// called directly. The table below goes line by line through ExpectProgramReading, while the later
// tests create a service themselves and must open it before asking for a reading. Between Open and
// Close the service remembers what earlier lines showed about the song, so the order of lines
// matters in the style tests. The last tests ask for a reading together with its doubtful words,
// whose positions count characters of the kana and not of the lyrics.
const TReadingCase SongCases[] = {
    {"month and day", u"八月八日 七月七日の", u"はちがつようか しちがつなのかの"},
    {"day numbers with readings of their own",
     u"二日 三日 四日 五日 六日 九日 十日 十四日 二十日 二十四日",
     u"ふつか みっか よっか いつか むいか ここのか とおか じゅうよっか はつか にじゅうよっか"},
    {"other days are the number and にち", u"十七日 二十九日 三十一日",
     u"じゅうしちにち にじゅうくにち さんじゅういちにち"},
    {"the first of a month", u"四月一日", u"しがつついたち"},
    {"months read on their own", u"四月 七月 九月 十二月", u"しがつ しちがつ くがつ じゅうにがつ"},
    {"Latin digits in a date", u"8月8日 １２月２４日",
     u"はちがつようか じゅうにがつにじゅうよっか"},
    {"Latin digits before a counter", u"11時45分", u"じゅういちじよんじゅうごふん"},
    {"digits alone stay as typed", u"ABC 123 ４５６", u"ABC 123 ４５６"},
    {"words that only look like dates", u"三日月 五月雨", u"みかづき さみだれ"},
    {"old numerals in set phrases", u"四十七士 四十の坂", u"しじゅうしちし しじゅうのさか"},
    {"modern counters keep the modern numeral", u"四十人", u"よんじゅうにん"},
    {"greetings ending a phrase", u"今日は 今晩は、", u"こんにちは こんばんは、"},
    {"今日 before the rest of a phrase", u"今日は晴れ", u"きょうははれ"},
    {"a compound voices its last word", u"リンゴ畑 囲炉裏火 友舟",
     u"りんごばたけ いろりび ともぶね"},
    {"no voicing across a particle", u"海の火 山の川", u"うみのひ やまのかわ"},
    {"a lone kanji takes its native reading", u"牛を追う 菜を洗う", u"うしをおう なをあらう"},
    {"native readings in compounds and readings of no Sino-Japanese shape stay",
     u"野牛の群れ 時の鐘 愛の歌", u"やぎゅうのむれ ときのかね あいのうた"},
};

class SongRuleTable : public testing::TestWithParam<TReadingCase> {};

TEST_P(SongRuleTable, ReadsAsSung) {
    ExpectProgramReading(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, SongRuleTable, testing::ValuesIn(SongCases));

// Old readings hold in a song in the old language and give way to the everyday
// ones once a line shows a modern song; a new Open starts a new song.
TEST(SongStyle, ModernSongReadsTheEverydayWay) {
    const auto Service = CreateReadingService();
    const auto Read = [&](const char16_t* ALine) {
        QString Reading;
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and this
        // lambda returns the reading.
        EXPECT_TRUE(Service->GetPhonetic(QString::fromUtf16(ALine), Reading));
        return Reading;
    };
    ASSERT_TRUE(Service->Open());
    // 行けば and 明日 are the two words that change with the style. The same phrase comes back in each
    // of the three songs, so only what was read before it can change the result.
    EXPECT_EQ(Read(u"山を行けば 明日の空"), QStringLiteral("やまをゆけば あすのそら"));
    EXPECT_EQ(Read(u"夢は今も めぐりて"), QStringLiteral("ゆめはいまも めぐりて"));
    Service->Close();

    ASSERT_TRUE(Service->Open());
    // The たい of this line is the cue. It has to be read before the next line, which then gives いけば
    // and あした where the first song gave ゆけば and あす.
    EXPECT_EQ(Read(u"海へ行きたい"), QStringLiteral("うみへいきたい"));
    EXPECT_EQ(Read(u"山を行けば 明日の空"), QStringLiteral("やまをいけば あしたのそら"));
    Service->Close();

    // No cue comes before the phrase this time, so ゆけば shows that the modern style of the second
    // song ended with it.
    ASSERT_TRUE(Service->Open());
    EXPECT_EQ(Read(u"山を行けば"), QStringLiteral("やまをゆけば"));
}

// What marks a modern song beside です, ます, たい and だ, and what does not: after
// the first line, is 行く read いく and 明日 あした?
TEST(SongStyle, CuesOfModernLyrics) {
    // First is the line that may hold a cue, and Modern says whether the line after it must be
    // read in the everyday way. What only labels a failure.
    const struct {
        const char* What;
        const char16_t* First;
        bool Modern;
    } Cases[] = {
        {"a pronoun of everyday speech", u"僕の歌", true},
        {"君 and あなた", u"君とあなた", true},
        {"〜てる", u"夢を見てる", true},
        {"〜ちゃう", u"泣いちゃう", true},
        {"じゃ", u"それじゃ", true},
        {"a loanword with a long vowel", u"コーヒーの香り", true},
        {"a loanword with a small vowel kana", u"ティアラの光", true},
        {"a Latin word", u"Hello 空", true},
        {"katakana of sounds are no loanword", u"シュッポ シュッポ", false},
        {"katakana without a long vowel", u"ラインの流れ", false},
        {"a single Latin letter", u"A 空", false},
        {"classical words outweigh 君", u"君ゆえに 咲きけり 散りけり", false},
        {"a line with no cue", u"山の上の 雲", false},
    };
    const auto Service = CreateReadingService();
    for (const auto& Case : Cases) {
        // Each case is a song of its own. Without a new Open, the cue of one case would still hold
        // in the next and hide a wrong result there.
        ASSERT_TRUE(Service->Open());
        QString Reading;
        ASSERT_TRUE(Service->GetPhonetic(QString::fromUtf16(Case.First), Reading));
        // This reading replaces that of the cue line, which is not compared. Only the effect on
        // the following line counts here.
        ASSERT_TRUE(Service->GetPhonetic(QStringLiteral("山を行けば 明日の空"), Reading));
        EXPECT_EQ(Reading, Case.Modern ? QStringLiteral("やまをいけば あしたのそら")
                                       : QStringLiteral("やまをゆけば あすのそら"))
            << Case.What;
        Service->Close();
    }
}

TEST(SongRules, ReadingsOfSinoJapaneseShape) {
    for (const char16_t* Reading : {u"しょ", u"きゅう", u"りょく", u"えん", u"そう", u"せい"})
        EXPECT_TRUE(LooksSinoJapanese(QString::fromUtf16(Reading)))
            << QString::fromUtf16(Reading).toStdString();
    // The empty reading must give false too. A matching last kana is not enough: りょく above has the
    // shape, かく does not.
    for (const char16_t* Reading : {u"", u"な", u"うし", u"とき", u"かく", u"さかい"})
        EXPECT_FALSE(LooksSinoJapanese(QString::fromUtf16(Reading)))
            << QString::fromUtf16(Reading).toStdString();
}

TEST(Numerals, KanjiNumeralValues) {
    // Length is how many characters from the start belong to the numeral. For 二十四日 that is 3 with
    // the value 24, since 日 is left out. Digits in a row count by place, so 二〇二四 is 2024, while
    // 一万二千 is 10000 + 2000. A text that starts with no numeral gives -1 and the length 0.
    const struct {
        const char16_t* Text;
        qint64 Value;
        qsizetype Length;
    } Cases[] = {
        {u"八日", 8, 1},         {u"十", 10, 1},        {u"二十四日", 24, 3},
        {u"三百六十五", 365, 5}, {u"千九百", 1900, 3},  {u"二〇二四年", 2024, 4},
        {u"一万二千", 12000, 4}, {u"百万", 1000000, 2}, {u"日", -1, 0},
    };
    for (const auto& Case : Cases) {
        // Starts at a length no case expects, so a call that leaves it unset fails, even for 日
        // with its length 0.
        qsizetype Length = -1;
        EXPECT_EQ(KanjiNumeralValue(QStringView(Case.Text), Length), Case.Value)
            << QString::fromUtf16(Case.Text).toStdString();
        EXPECT_EQ(Length, Case.Length) << QString::fromUtf16(Case.Text).toStdString();
    }
}

TEST(Numerals, ReadingsAndSpelling) {
    // The hundreds and thousands are those whose sounds change, as in さんびゃく, ろっぴゃく and はっせん. 10000
    // is read with its いち, and 110000 is eleven times まん, じゅういちまん.
    const std::pair<qint64, const char16_t*> Readings[] = {
        {0, u"れい"},
        {23, u"にじゅうさん"},
        {300, u"さんびゃく"},
        {600, u"ろっぴゃく"},
        {800, u"はっぴゃく"},
        {3000, u"さんぜん"},
        {8000, u"はっせん"},
        {10000, u"いちまん"},
        {2024, u"にせんにじゅうよん"},
        {110000, u"じゅういちまん"},
    };
    for (const auto& [Value, Reading] : Readings)
        EXPECT_EQ(NumberReading(Value), QString::fromUtf16(Reading)) << Value;

    // Digits become a numeral only where a kanji follows. 2024 before 年 is spelled by value,
    // 二千二十四, and the full-width ４５ is treated alike, but the 7 at the end has no kanji after it
    // and stays.
    EXPECT_EQ(SpellDigitsBeforeKanji(QStringLiteral("2024年10月1日 10000人 ４５分 ABC 7")),
              QStringLiteral("二千二十四年十月一日 一万人 四十五分 ABC 7"));
}

} // namespace

namespace {

// The words to check: where the lyrics dictionary or a rule overrode what IPADIC
// reads, and where MeCab's next-best analysis reads otherwise. The spans are in the
// reading, and the reading is the one GetPhonetic gives.
TEST(ReadingDoubts, MarkTheOverriddenAndAmbiguousWords) {
    const auto Service = CreateReadingService();
    ASSERT_TRUE(Service->Open());
    const QString Line = QStringLiteral("忘れがたき 故郷 八月八日");
    QString Reading;
    QList<TReadingDoubt> Doubts;
    ASSERT_TRUE(Service->GetPhoneticDoubts(Line, Reading, Doubts));
    QString Plain;
    ASSERT_TRUE(Service->GetPhonetic(Line, Plain));
    // Both calls must agree on the reading, because a span is only of use in the very text it was
    // measured in.
    EXPECT_EQ(Reading, Plain);
    EXPECT_EQ(Reading, QStringLiteral("わすれがたき ふるさと はちがつようか"));

    // Finds the doubt whose span cuts exactly AWord out of the reading, or gives null. The pointer
    // leads into Doubts, so the list must not change while it is in use.
    const auto At = [&](const QString& AWord) -> const TReadingDoubt* {
        for (const TReadingDoubt& Doubt : Doubts)
            if (Reading.mid(Doubt.Start, Doubt.Length) == AWord)
                return &Doubt;
        return nullptr;
    };
    const TReadingDoubt* Home = At(QStringLiteral("ふるさと"));
    ASSERT_NE(Home, nullptr);
    // Alternative can hold several readings with ／ between them, so こきょう has to be one whole entry
    // and not just a part of one.
    EXPECT_TRUE(Home->Alternative.split(u'／').contains(QStringLiteral("こきょう")))
        << Home->Alternative.toStdString();
    const TReadingDoubt* Date = At(QStringLiteral("はちがつようか"));
    ASSERT_NE(Date, nullptr);
    // The span covers the whole date, so はちにち is looked for inside a longer alternative.
    EXPECT_TRUE(Date->Alternative.contains(QStringLiteral("はちにち")))
        << Date->Alternative.toStdString();
    // A word that is not in doubt must have no span of its own.
    EXPECT_EQ(At(QStringLiteral("わすれがたき")), nullptr);
}

TEST(ReadingDoubts, PlainProseHasNone) {
    const auto Service = CreateReadingService();
    ASSERT_TRUE(Service->Open());
    QString Reading;
    QList<TReadingDoubt> Doubts;
    ASSERT_TRUE(Service->GetPhoneticDoubts(QStringLiteral("学校で勉強する"), Reading, Doubts));
    EXPECT_EQ(Reading, QStringLiteral("がっこうでべんきょうする"));
    // The message is built only when the check fails, and then the list has a first element.
    EXPECT_TRUE(Doubts.isEmpty()) << Doubts.front().Alternative.toStdString();
}

} // namespace
