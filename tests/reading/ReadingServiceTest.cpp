/*
 * Checks how a reading service turns a lyrics line into kana and which words it reports as
 * doubtful, both over tables of lines and through life-cycle tests. The tables run as
 * parameterized suites: one reads through a fixture that holds an opened service without the
 * lyrics dictionary, the other through services set up as the program creates them. The remaining
 * tests build their own services to damage or remove dictionary files, to call out of order, or to
 * compare two services on the same line. A service has to be opened before it reads, and what it
 * returns is compared exactly, so a change in the dictionaries or the rules shows up here as a
 * changed string.
 */
#include "ReadingCase.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Set during static initialization, before any test body runs, and constant from then on, so the
// tests can share these two paths.
const QString SystemDic = MecabSystemDicDir();
const QString LyricsDic = LyricsDicPath();

// IPADIC alone, so the expectations do not move with the lyrics dictionary.
class PlainReading : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test of this fixture reads
    // with a service that did not open.
    void SetUp() override { ASSERT_TRUE(FService.Open()); }
    // Uses EXPECT because ASSERT needs a function returning void. After a failed read the test
    // therefore goes on and compares whatever was left in the reading.
    QString Read(const QString& ALine) {
        QString Reading;
        EXPECT_TRUE(FService.GetPhonetic(ALine, Reading)) << ALine.toStdString();
        return Reading;
    }
    // GoogleTest builds a new fixture object for each test, so each row of the table below gets a
    // service of its own and cannot be influenced by an earlier row.
    TMecabReadingService FService{SystemDic, QString()};
};

// Rows are matched character for character, spaces and widths included. In the row outside the
// BMP, 𠮷 takes two UTF-16 units, so 野 starts at index 2 and the space stands at 3; counting 𠮷 as
// one unit would shift the pieces after it.
const TReadingCase ReadingCases[] = {
    {"katakana become hiragana, ヴ stays", u"カタカナとヴァイオリン", u"かたかなとヴぁいおりん"},
    {"half-width katakana with voiced marks", u"ﾊﾟﾝとｳﾞｧｲｵﾘﾝ｡", u"ぱんとヴぁいおりん。"},
    {"long-vowel mark where the text has it", u"ラーメンを食べた", u"らーめんをたべた"},
    {"particles as written", u"私は駅へ本を", u"わたしはえきへほんを"},
    {"spaces where they stand", u"  前に　二つ  後ろに ", u"  まえに　ふたつ  うしろに "},
    {"tab kept", u"春\t夏", u"はる\tなつ"},
    {"々 after a one-kanji word", u"花々", u"はなはな"},
    {"the dictionary's own 々 words", u"木々の緑", u"きぎのみどり"},
    {"Latin, digits and punctuation as they stand", u"ＡＢＣの歌 ABC 123 １２３!?、。「」",
     u"ＡＢＣのうた ABC 123 １２３!?、。「」"},
    {"kana iteration marks written out", u"こゝろ いすゞ", u"こころ いすず"},
    {"obsolete kana as sung", u"ゐる ゑ", u"いる え"},
    {"unknown word read per character", u"彁山", u"彁やま"},
    {"a character without any reading stays", u"恙", u"恙"},
    {"characters outside the BMP keep the offsets", u"𠮷野 家", u"𠮷の いえ"},
    {"numeral and counter join", u"一本 六杯 三匹 十回 四本 一枚 四人 九時 三百 八千",
     u"いっぽん ろっぱい さんびき じゅっかい よんほん いちまい よにん くじ さんびゃく はっせん"},
    {"empty line", u"", u""},
};

// PlainReading already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ReadingTable : public PlainReading, public testing::WithParamInterface<TReadingCase> {};

TEST_P(ReadingTable, ReadsAsTyped) {
    const TReadingCase& Case = GetParam();
    EXPECT_EQ(Read(QString::fromUtf16(Case.Line)), QString::fromUtf16(Case.Reading)) << Case.What;
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadingTable, testing::ValuesIn(ReadingCases));

TEST_F(PlainReading, LongLineIsReadWhole) {
    // The phrase is 13 UTF-16 units long and ends in a space, which keeps the last word of one
    // copy apart from the first word of the next. That is why the expected reading can simply be
    // the single reading repeated.
    const QString Phrase = QStringLiteral("春の小川は　さらさら流る ");
    const QString Once = Read(Phrase);
    for (int Repeat : {90, 1000}) {
        const QString Line = Phrase.repeated(Repeat);
        // The smaller repeat gives 90 × 13 = 1170 units and the larger 13000, so both pass 1024.
        // Shortening the phrase below 12 units would trip this check.
        ASSERT_GE(Line.size(), 1024);
        EXPECT_EQ(Read(Line), Once.repeated(Repeat)) << Repeat;
    }
}

TEST_F(PlainReading, UnreadableLineGivesEmptyReadingAndOthersGoOn) {
    // Starts with text in it, so the test can tell a reading that was cleared on failure from one
    // that was merely left untouched.
    QString Reading = QStringLiteral("old");
    // A high surrogate with no low surrogate after it is not valid UTF-16, although the kanji on
    // both sides are readable. The whole line has to fail, not just that character.
    const QString Broken = QStringLiteral("空") + QChar(0xD800) + QStringLiteral("海");
    EXPECT_FALSE(FService.GetPhonetic(Broken, Reading));
    EXPECT_TRUE(Reading.isEmpty());
    EXPECT_EQ(Read(QStringLiteral("空と海")), QStringLiteral("そらとうみ"));
}

TEST(ReadingService, MissingSystemDictionaryFailsOpen) {
    TMecabReadingService Service(QStringLiteral("/nonexistent/ipadic"), LyricsDic);
    EXPECT_FALSE(Service.Open());
    QString Reading;
    EXPECT_FALSE(Service.GetPhonetic(QStringLiteral("空"), Reading));
    // Close must also be harmless on a service whose Open failed.
    Service.Close();
}

TEST(ReadingService, UnusableUserDictionaryIsLeftOut) {
    QTemporaryDir Dir;
    // The file is closed when the lambda returns, which flushes the bytes to disk before a service
    // opens the path.
    const auto Write = [&](const char* AName, const QByteArray& AData) {
        const QString Path = Dir.filePath(QString::fromLatin1(AName));
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(AData);
        return Path;
    };
    QFile Real(LyricsDic);
    ASSERT_TRUE(Real.open(QIODevice::ReadOnly));
    // Three ways to be unusable: no file at all, bytes that were never a dictionary, and the first
    // half of the real one, whose beginning is genuine and whose end is missing.
    const QStringList UserDics = {Dir.filePath(QStringLiteral("missing.dic")),
                                  Write("garbage.dic", QByteArray(5000, '\x5a')),
                                  Write("truncated.dic", Real.read(Real.size() / 2))};
    for (const QString& UserDic : UserDics) {
        TMecabReadingService Service(SystemDic, UserDic);
        // A bad user dictionary must not fail Open, unlike a missing system dictionary;
        // UserDicLoaded is how a caller learns that it was left out.
        ASSERT_TRUE(Service.Open()) << UserDic.toStdString();
        EXPECT_FALSE(Service.UserDicLoaded());
        QString Reading;
        EXPECT_TRUE(Service.GetPhonetic(QStringLiteral("空と海"), Reading));
        EXPECT_EQ(Reading, QStringLiteral("そらとうみ"));
    }
}

TEST(ReadingService, CallsBeforeOpenAndAfterCloseFail) {
    TMecabReadingService Service(SystemDic, QString());
    QString Reading;
    EXPECT_FALSE(Service.GetPhonetic(QStringLiteral("空"), Reading));
    ASSERT_TRUE(Service.Open());
    Service.Close();
    EXPECT_FALSE(Service.GetPhonetic(QStringLiteral("空"), Reading));
    ASSERT_TRUE(Service.Open());
    EXPECT_TRUE(Service.GetPhonetic(QStringLiteral("空"), Reading));
}

// A service loads its dictionaries on the first Open and keeps them for the songs
// after it: a user dictionary removed in between is still read, while a new
// service goes without it.
TEST(ReadingService, DictionariesStayLoadedFromSongToSong) {
    QTemporaryDir Dir;
    const QString UserDic = Dir.filePath(QStringLiteral("lyrics.dic"));
    ASSERT_TRUE(QFile::copy(LyricsDic, UserDic));
    // This word shows which dictionary answered: ふるさと with the lyrics dictionary, こきょう without it.
    const QString Line = QStringLiteral("故郷");
    TMecabReadingService Service(SystemDic, UserDic);
    QString Reading;
    ASSERT_TRUE(Service.Open());
    ASSERT_TRUE(Service.GetPhonetic(Line, Reading));
    EXPECT_EQ(Reading, QStringLiteral("ふるさと"));
    Service.Close();
    ASSERT_TRUE(QFile::remove(UserDic));

    ASSERT_TRUE(Service.Open());
    EXPECT_TRUE(Service.UserDicLoaded());
    ASSERT_TRUE(Service.GetPhonetic(Line, Reading));
    EXPECT_EQ(Reading, QStringLiteral("ふるさと"));

    // The control: it proves that the file is really gone and that the reading above came from
    // what the first service had kept.
    TMecabReadingService Fresh(SystemDic, UserDic);
    ASSERT_TRUE(Fresh.Open());
    EXPECT_FALSE(Fresh.UserDicLoaded());
    ASSERT_TRUE(Fresh.GetPhonetic(Line, Reading));
    EXPECT_EQ(Reading, QStringLiteral("こきょう"));
}

// Whether a line was read, its reading and its doubts, as one text.
QString ReadWithDoubts(TReadingService& AService, const QString& ALine) {
    QString Reading;
    QList<TReadingDoubt> Doubts;
    // The prefix separates a line that failed from one read as empty, which would otherwise give
    // the same text.
    QString Result = AService.GetPhoneticDoubts(ALine, Reading, Doubts) ? QStringLiteral("read ")
                                                                        : QStringLiteral("unread ");
    Result += Reading;
    // Positions count in the reading. A doubt at 3 of length 4 with the alternative へいれる adds "
    // 3+4:へいれる".
    for (const TReadingDoubt& Doubt : Doubts)
        Result +=
            QStringLiteral(" %1+%2:%3").arg(Doubt.Start).arg(Doubt.Length).arg(Doubt.Alternative);
    return Result;
}

// One service reads song after song with the same buffers: what a song's first
// line reads, with its doubtful words, does not depend on what was read before.
TEST(ReadingService, ReadingDoesNotDependOnTheSongsBefore) {
    // The empty and the unreadable line stand between ordinary ones, so leftovers from either
    // would show in the line after it.
    const QStringList Lines = {
        QStringLiteral("忘れがたき 故郷 八月八日　一本 三百 行きたいです 佐々木"),
        QStringLiteral("空"),
        QString(),
        QStringLiteral("ﾊﾟﾝと𠮷野 山を行けば 明日の空"),
        QStringLiteral("空") + QChar(0xD800),
        QStringLiteral("彁々 こゝろ 10月 今日は、"),
    };
    const auto Shared = CreateReadingService();
    // The second round also puts the first line after the last one, and has each line read again
    // by a service that has already seen them all.
    for (int Round = 0; Round < 2; ++Round)
        for (const QString& Line : Lines) {
            const auto Fresh = CreateReadingService();
            ASSERT_TRUE(Fresh->Open());
            ASSERT_TRUE(Shared->Open());
            EXPECT_EQ(ReadWithDoubts(*Shared, Line), ReadWithDoubts(*Fresh, Line));
            Shared->Close();
        }
}

// The last line cannot be read, so the comparison below covers failure as well as success.
const QStringList SongLines = {
    QStringLiteral("馬は斃れる 捨ててもおけず"),
    QStringLiteral("くずれ残れる 民屋に"),
    QStringLiteral("忘れがたき 故郷 八月八日 行きたいです"),
    QStringLiteral("ﾊﾟﾝと𠮷野 山を行けば 明日の空"),
    QStringLiteral("空") + QChar(0xD800),
};

// Without a usable second dictionary the service reads as with none: a folder
// that is not there, one without a dicrc, and one whose dictionary is garbage.
TEST(SecondDictionary, MissingOrBrokenReadsAsWithout) {
    QTemporaryDir Empty;
    QTemporaryDir Broken;
    for (const char* Name : {"dicrc", "sys.dic", "unk.dic", "matrix.bin", "char.bin"}) {
        QFile File(Broken.filePath(QString::fromLatin1(Name)));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(QByteArray(3000, 'Z'));
    }
    TMecabReadingService Without(SystemDic, LyricsDic);
    for (const QString& Dir :
         {QStringLiteral("/nonexistent/naist-jdic"), Empty.path(), Broken.path()}) {
        TMecabReadingService Service(SystemDic, LyricsDic, true, Dir);
        ASSERT_TRUE(Service.Open()) << Dir.toStdString();
        // Opened again for each folder with no Close in between, so this test also relies on a
        // repeated Open succeeding.
        ASSERT_TRUE(Without.Open());
        EXPECT_FALSE(Service.SecondDicLoaded());
        for (const QString& Line : SongLines) {
            EXPECT_EQ(ReadWithDoubts(Service, Line), ReadWithDoubts(Without, Line));
            QString Reading;
            QString Expected;
            // Compares the two results instead of requiring success, because both services should
            // refuse the unreadable line.
            EXPECT_EQ(Service.GetPhonetic(Line, Reading), Without.GetPhonetic(Line, Expected));
            EXPECT_EQ(Reading, Expected);
        }
    }
}

// With the second dictionary, a span IPADIC reads character by character or as
// too many words takes the second reading, and the first one is its doubt.
TEST(SecondDictionary, ChosenSpanBySpanWithTheOtherAsDoubt) {
    TMecabReadingService Service(SystemDic, LyricsDic, true, SecondDicDir());
    ASSERT_TRUE(Service.Open());
    ASSERT_TRUE(Service.SecondDicLoaded());
    const struct {
        const char16_t* Line;
        const char16_t* Reading;
        const char16_t* Word;
        const char16_t* Alternative;
    } Cases[] = {
        {u"馬は斃れる", u"うまはたおれる", u"たおれる", u"へいれる"},
        {u"くずれ残れる 民屋に", u"くずれのこれる みんおくに", u"みんおく", u"みんや"},
        {u"忘れがたき 故郷", u"わすれがたき ふるさと", u"ふるさと", u"こきょう"},
    };
    for (const auto& Case : Cases) {
        QString Reading;
        QList<TReadingDoubt> Doubts;
        ASSERT_TRUE(Service.GetPhoneticDoubts(QString::fromUtf16(Case.Line), Reading, Doubts));
        EXPECT_EQ(Reading, QString::fromUtf16(Case.Reading));
        const QString Word = QString::fromUtf16(Case.Word);
        // Finds the mark by the text it covers in the reading, not in the lyric. In 馬は斃れる the word
        // starts at 2, but in うまはたおれる it starts at 3.
        const auto Marked = std::find_if(Doubts.begin(), Doubts.end(), [&](const TReadingDoubt& A) {
            return Reading.mid(A.Start, A.Length) == Word;
        });
        // Has to be fatal, since the next check dereferences the iterator.
        ASSERT_NE(Marked, Doubts.end()) << Word.toStdString();
        // One doubt can offer several readings joined by ／. Splitting first requires a whole
        // alternative to match, not just a part of one.
        EXPECT_TRUE(Marked->Alternative.split(u'／').contains(QString::fromUtf16(Case.Alternative)))
            << Marked->Alternative.toStdString();
        QString Plain;
        ASSERT_TRUE(Service.GetPhonetic(QString::fromUtf16(Case.Line), Plain));
        EXPECT_EQ(Plain, Reading);
    }
}

// The service the program creates loads the lyrics dictionary; its rows must win
// over the prose readings where they apply and leave the rest alone.
const TReadingCase LyricsCases[] = {
    {"song reading of a noun", u"忘れがたき 故郷", u"わすれがたき ふるさと"},
    {"行く sung ゆく", u"嫁に行き 山を行けば", u"よめにゆき やまをゆけば"},
    {"…て行く stays いく, 行っ stays いっ", u"飛んで行く 行った", u"とんでいく いった"},
    {"classical forms", u"夏は来ぬ 流るる 出ずる", u"なつはきぬ ながるる いずる"},
    {"来ぬ before a noun is negative", u"来ぬ人を 春は来ぬ", u"こぬひとを はるはきぬ"},
    {"generated classical forms", u"告ぐれど 落つる 咲ける花", u"つぐれど おつる さけるはな"},
    {"numeral words beat number and counter", u"春の一人 二人で 百合の花",
     u"はるのひとり ふたりで ゆりのはな"},
    {"a kanji IPADIC has no entry of its own for", u"雪や霰", u"ゆきやあられ"},
    {"prose untouched", u"学校で勉強する", u"がっこうでべんきょうする"},
};

// Needs no fixture state, as the shared check creates and opens a new service for each row.
class LyricsTable : public testing::TestWithParam<TReadingCase> {};

TEST_P(LyricsTable, ReadsAsSung) {
    ExpectProgramReading(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, LyricsTable, testing::ValuesIn(LyricsCases));

} // namespace
