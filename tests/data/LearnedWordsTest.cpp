#include "data/LearnedWordsUnit.h"
#include "data/ReadingAlignUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString Learned(const QList<TLearnedWord>& AWords) {
    QStringList Pairs;
    for (const TLearnedWord& Word : AWords)
        Pairs << Word.Word + u'=' + Word.Reading;
    return Pairs.join(u' ');
}

QByteArray Get(const QString& APath) {
    QFile File(APath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

void Put(const QString& APath, const QByteArray& ABytes) {
    QFile File(APath);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(ABytes);
}

} // namespace

// What a line teaches when its filled reading was saved otherwise: the words
// learned, as word=reading, or nothing where the alignment is not certain.
TEST(ReadingAlign, LearnsTheRunsOfKanjiWhoseReadingChanged) {
    const struct {
        const char* What;
        const char16_t* Lyrics;
        const char16_t* Filled;
        const char16_t* Saved;
        const char16_t* Learned;
    } Cases[] = {
        {"one word", u"君の瞳に映る", u"きみのひとみにうつる", u"きみのめにうつる", u"瞳=め"},
        {"a run of kanji whole", u"永遠の愛", u"えいえんのあい", u"とわのあい", u"永遠=とわ"},
        {"two words apart", u"明日の宇宙へ", u"あしたのうちゅうへ", u"あすのそらへ",
         u"明日=あす 宇宙=そら"},
        {"katakana in the lyrics anchor too", u"星のメロディ", u"ほしのめろでぃ", u"せいのめろでぃ",
         u"星=せい"},
        {"a space anchors", u"空　青く", u"そら あおく", u"くう あおく", u"空=くう"},
        {"nothing changed", u"君の瞳", u"きみのひとみ", u"きみのひとみ", u""},
        {"a kana changed, no kanji", u"ありがとう", u"ありがとう", u"ありがと", u""},
        {"Latin letters have no kanji", u"love song", u"love song", u"らぶ そんぐ", u""},
        // The saved reading has the anchor twice: 心 and 声 cannot be told apart.
        {"two changed spans in doubt", u"君の心の声", u"きみのこころのこえ", u"きみのこのこのね",
         u""},
        // Two runs with only a dropped space between them.
        {"no anchor between", u"愛 夢", u"あい ゆめ", u"あいむ", u""},
        {"a kana of the lyrics missing", u"思い出", u"おもいで", u"おもひで", u""},
        {"a reading left empty", u"瞳", u"ひとみ", u"", u""},
        {"punctuation stays an anchor", u"ね、君", u"ね、きみ", u"ね、あなた", u"君=あなた"},
        {"digits before kanji are in doubt", u"100年", u"ひゃくねん", u"ひゃくとせ", u""},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(
            Learned(LearnCorrections(QString::fromUtf16(C.Lyrics), QString::fromUtf16(C.Filled),
                                     QString::fromUtf16(C.Saved))),
            QString::fromUtf16(C.Learned))
            << C.What;
}

TEST(ReadingAlign, AWordReadTwoWaysInOneTitleTeachesNothing) {
    // Changed in one line, left in another: the player's lesson depends on the line.
    EXPECT_EQ(Learned(LearnCorrections({"時の流れ", "時が来る"}, {"ときのながれ", "ときがくる"},
                                       {"じのながれ", "ときがくる"})),
              QString());
    // Changed the same way in both: learned once.
    EXPECT_EQ(Learned(LearnCorrections({"時の流れ", "時が来る", "海"},
                                       {"ときのながれ", "ときがくる", "うみ"},
                                       {"じのながれ", "じがくる", "うみ"})),
              QStringLiteral("時=じ"));
}

TEST(LearnedWords, RoundTripSkipsAndKeepsCorruptLines) {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("learned.txt"));
    Put(Path, QByteArray("\xEF\xBB\xBF"
                         "瞳\tめ\r\n"
                         "no tab here\r\n"
                         "宇宙\tそら\n"
                         "\r\n"
                         "かな\tかな\r\n"    // no kanji
                         "星\tstar\r\n"      // no kana reading
                         "瞳\tまなこ\r\n")); // a later line wins
    TLearnedWords Words(Path);
    ASSERT_EQ(Words.Load(), std::nullopt);
    EXPECT_EQ(Learned(Words.Words()), QStringLiteral("瞳=まなこ 宇宙=そら"));

    EXPECT_TRUE(Words.Learn({QStringLiteral("永遠"), QStringLiteral("とわ")}));
    EXPECT_FALSE(Words.Learn({QStringLiteral("love"), QStringLiteral("らぶ")}));
    EXPECT_TRUE(Words.Remove(QStringLiteral("宇宙")));
    EXPECT_FALSE(Words.Remove(QStringLiteral("宇宙")));
    ASSERT_EQ(Words.Save(), std::nullopt);
    // One word, a tab and its reading per line; the lines that were no word stay.
    EXPECT_EQ(Get(Path), QByteArray("\xEF\xBB\xBF"
                                    "瞳\tまなこ\r\n永遠\tとわ\r\n"
                                    "no tab here\r\nかな\tかな\r\n星\tstar\r\n"));

    TLearnedWords Back(Path);
    ASSERT_EQ(Back.Load(), std::nullopt);
    EXPECT_EQ(Back.Words(), Words.Words());

    // Without a byte-order mark it is UTF-8 all the same; a missing file is no word.
    Put(Path, QByteArray("瞳\tめ\n"));
    ASSERT_EQ(Back.Load(), std::nullopt);
    EXPECT_EQ(Learned(Back.Words()), QStringLiteral("瞳=め"));
    TLearnedWords None(Dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(None.Load(), std::nullopt);
    EXPECT_TRUE(None.Words().isEmpty());
}

TEST(LearnedWords, AFileNotReadWholeIsKeptAsideAndALinkIsNotWritten) {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("learned.txt"));
    const QByteArray Broken("瞳\tめ\n\xFF\xFE\tbad\n");
    Put(Path, Broken);
    TLearnedWords Words(Path);
    ASSERT_NE(Words.Load(), std::nullopt);
    EXPECT_EQ(Learned(Words.Words()), QStringLiteral("瞳=め"));
    ASSERT_EQ(Words.Save(), std::nullopt);
    EXPECT_EQ(Get(Path + QStringLiteral(".unreadable")), Broken);

    const QString Target = Dir.filePath(QStringLiteral("elsewhere.txt"));
    Put(Target, "星\tほし\n");
    QFile::remove(Path);
    ASSERT_TRUE(QFile::link(Target, Path));
    TLearnedWords Linked(Path);
    Linked.Load();
    Linked.Learn({QStringLiteral("空"), QStringLiteral("そら")});
    EXPECT_NE(Linked.Save(), std::nullopt);
    EXPECT_EQ(Get(Target), QByteArray("星\tほし\n"));
}
