/*
 * Checks a store of song scores at three levels: parsing single KEY=value lines, keeping and
 * summing records in memory, and loading and saving a file on disk. Small builders make the input,
 * either a CHAR_MISS line or a finished play, and the tests read the results back through the
 * store's items. The in-memory tests hand lines or plays straight to the store, while the file
 * tests each work in a temporary folder of their own. Loading and saving return an optional error,
 * so a false result there means success.
 */
#include "data/ScoresUnit.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a CHAR_MISS line from the given counts followed by ARestCount sevens: Misses({1, 2}, 2)
// gives "CHAR_MISS=1,2,7,7". The prefix is 10 characters long, which a caller relies on when it
// cuts it off with mid(10).
QString Misses(std::initializer_list<int> AFirst, int ARestCount = 0) {
    QStringList items;
    for (int v : AFirst) {
        items << QString::number(v);
    }
    for (int i = 0; i < ARestCount; ++i) {
        items << "7";
    }
    return "CHAR_MISS=" + items.join(',');
}

// Reads slots 0 to ACount - 1, so a whole run of counters can be compared in one expectation.
std::vector<int> MissesOf(const TScoreItem& AItem, int ACount) {
    std::vector<int> result;
    for (int k = 0; k < ACount; ++k) {
        result.push_back(AItem.GetCharMiss(k));
    }
    return result;
}

// The number is read as a signed 64-bit value and then cut: 4294967298 is 2^32 + 2 and gives 2,
// and -2^63 gives 0 because its low half is empty. 2^63 no longer fits and counts as no number,
// which also gives 0. A leading space is accepted, a trailing one is not.
TEST(Scores, GetKeyValueKeepsTheLow32Bits) {
    const struct {
        const char* Line;
        const char* Key;
        quint32 Value;
    } cases[] = {
        {"RANK=3", "RANK=", 3},
        {"rank=3", "RANK=", 3},
        {"XRANK=3", "RANK=", 0}, // the key is removed, "X3" is no number
        {"RANK=-1", "RANK=", 0xFFFFFFFF},
        {"TOTAL_TIME=4294967295", "TOTAL_TIME=", 4294967295u},
        {"SCORE=4294967298", "SCORE=", 2},
        {"SCORE=9223372036854775807", "SCORE=", 0xFFFFFFFF},
        {"SCORE=-9223372036854775808", "SCORE=", 0},
        {"SCORE=9223372036854775808", "SCORE=", 0},
        {"SCORE= 12", "SCORE=", 12},
        {"SCORE=12 ", "SCORE=", 0},
        {"SCORE=1x", "SCORE=", 0},
        {"SCORE=", "SCORE=", 0},
        {"SCORE=$10", "SCORE=", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TScores::GetKeyValue(c.Line, c.Key), c.Value) << c.Line;
    }
}

TEST(Scores, LoadsRecordsLineByLine) {
    TScores scores;
    // The first RANK comes before any NAME and so belongs to no record. "XNAME=b" does start one,
    // named "Xb" because only the key is cut out. Neither "rank=4" nor the indented " RANK=1"
    // changes the rank of 2 set before them.
    scores.LoadLines({"RANK=3", "NAME=a.txt", "XNAME=b", "RANK=2", "rank=4", " RANK=1", "SCORE=12",
                      "CHAR_COUNT=9", "MISS=4", "SUCCESS=5", "COMBO=6", "TOTAL_TIME=4294967295",
                      "junk", Misses({1, 2, 3, 4, 5}), "name=c.txt", "NAME=d",
                      "CHAR_MISS=7, 7 ,,7," + Misses({}, 126).mid(10), "NAME=e",
                      "CHAR_MISS=1,x,,3 4,\"5\",99999999999,"});
    ASSERT_EQ(scores.Count(), 4); // "name=" starts no record
    const TScoreItem& a = *scores.GetItem(0);
    EXPECT_EQ(a.Name(), "a.txt");
    EXPECT_EQ(a.Rank(), 0); // read records are not cleared: rank S
    EXPECT_EQ(scores.GetRank("a.txt"), 0);

    const TScoreItem& b = *scores.GetItem(1);
    EXPECT_EQ(b.Name(), "Xb");
    EXPECT_EQ(b.Rank(), 2);
    EXPECT_EQ(b.Score(), 12);
    EXPECT_EQ(b.CharCnt(), 9);
    EXPECT_EQ(b.Miss(), 4);
    EXPECT_EQ(b.Success(), 5);
    EXPECT_EQ(b.Combo(), 6);
    EXPECT_EQ(b.TotalTime(), 4294967295u);
    EXPECT_EQ(MissesOf(b, 6), (std::vector<int>{1, 2, 3, 4, 5, 0}));

    const TScoreItem& d = *scores.GetItem(2);
    // The line holds 4 + 126 = 130 values, more than the 123 slots a saved line has; the surplus
    // must do no harm. An empty place between commas still takes up a slot, as 0.
    EXPECT_EQ(MissesOf(d, 5), (std::vector<int>{7, 7, 0, 7, 7}));
    EXPECT_EQ(d.GetCharMiss(CharSlotCount - 1), 7);

    const TScoreItem& e = *scores.GetItem(3);
    // A space separates values just as a comma does, so "3 4" fills two slots, and the quotes
    // around 5 are dropped. "x" and the number too big for an int become 0 but keep their slots.
    EXPECT_EQ(MissesOf(e, 9), (std::vector<int>{1, 0, 0, 3, 4, 5, 0, 0, 0}));

    EXPECT_EQ(scores.GetRank("none"), 5);
    EXPECT_EQ(scores.SearchItem("A.TXT"), -1);
    EXPECT_EQ(scores.GetItemName("d"), &d);
    EXPECT_EQ(scores.GetItemName("x"), nullptr);
}

// Makes an unnamed play whose other figures follow from the score: Play(100, 1) has 10 characters,
// 5 successes, a time of 10000 and 3 misses in slot 1. RegScore is what gives it a name.
TScoreItem Play(int AScore, int AMissSlot) {
    TScoreItem play;
    play.Clear();
    play.SetScore(AScore);
    play.SetRank(1);
    play.SetCharCnt(AScore / 10);
    play.SetSuccess(AScore / 20);
    play.SetMiss(3);
    play.SetCombo(4);
    play.SetTotalTime(AScore * 100);
    play.SetCharMiss(AMissSlot, 3);
    return play;
}

TEST(Scores, RegScoreKeepsTheSingleBestPlay) {
    TScores scores;
    scores.RegScore("s.txt", Play(100, 1));
    ASSERT_EQ(scores.Count(), 1);
    const TScoreItem& s = *scores.GetItem(0);
    EXPECT_EQ(s.Name(), "s.txt");
    EXPECT_EQ(s.Score(), 100);
    EXPECT_EQ(s.TotalTime(), 10000u);
    EXPECT_EQ(s.GetCharMiss(1), 3);

    // An equal score does not replace the stored play, nor does a lower one. Both carry their
    // misses in slot 2, so a 0 there shows that nothing of them was taken over.
    scores.RegScore("s.txt", Play(100, 2));
    scores.RegScore("s.txt", Play(90, 2));
    EXPECT_EQ(s.GetCharMiss(2), 0);

    // The reference s still points at the stored item, so these checks also need the record to be
    // updated in place.
    scores.RegScore("s.txt", Play(101, 2));
    EXPECT_EQ(s.Score(), 101);
    EXPECT_EQ(s.CharCnt(), 10);
    EXPECT_EQ(s.GetCharMiss(1), 0); // the misses of the new best play, not added up
    EXPECT_EQ(s.GetCharMiss(2), 3);
    EXPECT_EQ(scores.Count(), 1);

    // A score of 0 creates the record but does not beat its starting score, so the play's rank 1
    // and its misses are not taken. Rank 5 is also what an unknown name gives.
    scores.RegScore("zero.txt", Play(0, 1));
    ASSERT_EQ(scores.Count(), 2);
    EXPECT_EQ(scores.GetRank("zero.txt"), 5);
    EXPECT_EQ(scores.GetItem(1)->GetCharMiss(1), 0);
    // Two records of nine lines each.
    EXPECT_EQ(scores.SaveLines().size(), 18);
}

TEST(Scores, GetAllScoreSumsAndFindsTheWorstSlots) {
    TScores scores;
    scores.LoadLines({"NAME=a", "CHAR_COUNT=10", "SUCCESS=8", "MISS=2", "TOTAL_TIME=4294967295",
                      "SCORE=50", Misses({0, 5, 0, 1}), "NAME=b", "CHAR_COUNT=5", "SUCCESS=1",
                      "MISS=1", "TOTAL_TIME=2", Misses({0, 0, 4, 2})});
    TScoreItem total;
    total.SetName("total");
    total.SetScore(77);
    total.SetCharMiss(9, 99); // stale counters are cleared
    scores.GetAllScore(total);
    EXPECT_EQ(total.CharCnt(), 15);
    EXPECT_EQ(total.Success(), 9);
    EXPECT_EQ(total.Miss(), 3);
    // 4294967295 + 2 is 2^32 + 1, which wraps to 1.
    EXPECT_EQ(total.TotalTime(), 1u); // 32-bit sum
    EXPECT_EQ(MissesOf(total, 4), (std::vector<int>{0, 5, 4, 3}));
    EXPECT_EQ(total.GetCharMiss(9), 0);
    // The worst slots are slot indexes ordered by summed misses: slot 1 has 5, slot 2 has 4 and
    // slot 3 has 1 + 2 = 3.
    EXPECT_EQ((std::vector<int>{total.Worst1(), total.Worst2(), total.Worst3()}),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(total.Name(), "total");
    EXPECT_EQ(total.Score(), 77);
}

class ScoreFile : public testing::Test {
protected:
    QTemporaryDir FDir;
    QString Path() const { return FDir.filePath("score.txt"); }
    // The marker text keeps a file that cannot be opened apart from an empty one.
    QByteArray Get() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(ScoreFile, SavesNineLinesPerRecordAndReadsThemBack) {
    TScores scores(Path());
    EXPECT_FALSE(scores.LoadFile()); // no file: empty store
    // Saving an empty store still creates the file, with no bytes in it.
    ASSERT_FALSE(scores.SaveFile());
    EXPECT_EQ(Get(), QByteArray());

    // Slot 122 is the last one, so the saved line has 122 zeros before the 3. The miss count is
    // written signed, the total time unsigned.
    TScoreItem play = Play(120, 122);
    play.SetTotalTime(4294967295u);
    play.SetMiss(-1);
    scores.RegScore("ふるさと.txt", play);
    ASSERT_FALSE(scores.SaveFile());
    QByteArray expected = "NAME=\x82\xd3\x82\xe9\x82\xb3\x82\xc6.txt\r\nRANK=1\r\nCHAR_COUNT=12\r\n"
                          "SCORE=120\r\nSUCCESS=6\r\nMISS=-1\r\nCOMBO=4\r\n"
                          "TOTAL_TIME=4294967295\r\nCHAR_MISS=";
    for (int k = 0; k < 122; ++k) {
        expected += "0,";
    }
    expected += "3\r\n";
    EXPECT_EQ(Get(), expected);

    TScores back(Path());
    EXPECT_FALSE(back.LoadFile());
    EXPECT_EQ(back.SaveLines(), scores.SaveLines());
}

// Five records written as UTF-16 without a byte-order mark read as code page
// 932 stop at the first NUL: the store cannot hold them, so the file is kept
// under another name before the store takes its place, and the player is told
// that name at start. A second such file gets the next free name.
TEST_F(ScoreFile, AFileNotReadInFullIsKeptUnderAnotherName) {
    QString text;
    for (int i = 0; i < 5; ++i) {
        text += QStringLiteral("NAME=%1.txt\r\nSCORE=%2\r\n").arg(i).arg(10 * i);
    }
    // The size counts 16-bit units, hence the doubling to bytes. The high byte of the first letter
    // is already a NUL.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // The second pass puts the unreadable file back while the first kept copy still exists, which
    // forces the numbered name.
    for (const char* aside : {"score.txt.unreadable", "score.txt.unreadable-2"}) {
        {
            QFile file(Path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(utf16);
        }
        TScores scores(Path());
        const std::optional<TFileError> error = scores.LoadFile();
        ASSERT_TRUE(error) << aside;
        EXPECT_EQ(error->FileName, Path());
        EXPECT_EQ(error->Message,
                  QStringLiteral("読み取れない文字があります。元のファイルは保存の前に「%1」という"
                                 "名前で残します。")
                      .arg(aside));
        scores.RegScore("new.txt", Play(10, 0));
        ASSERT_FALSE(scores.SaveFile());
        QFile kept(FDir.filePath(aside));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << aside;
        EXPECT_EQ(kept.readAll(), utf16);
        // Later saves write the file itself and keep nothing more.
        scores.RegScore("new.txt", Play(20, 0));
        ASSERT_FALSE(scores.SaveFile());
        TScores back(Path());
        EXPECT_FALSE(back.LoadFile());
        ASSERT_EQ(back.Count(), 1);
        EXPECT_EQ(back.GetItem(0)->Score(), 20);
    }
    // The score file and one kept copy from each pass.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(ScoreFile, UnreadableFileIsNotReplaced) {
    // A folder in the file's place makes loading fail, and saving must then fail too and leave the
    // folder there.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("score.txt"));
    TScores scores(Path());
    EXPECT_TRUE(scores.LoadFile());
    EXPECT_EQ(scores.Count(), 0);
    scores.RegScore("a.txt", Play(10, 0));
    const std::optional<TFileError> error = scores.SaveFile();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->FileName, Path());
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

} // namespace
