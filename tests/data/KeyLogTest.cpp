// The key logs: their lines, a log cut anywhere by a crash, the file of a play
// written key by key, and the logs each title keeps.
#include "data/KeyLogStoreUnit.h"
#include "data/KeyLogUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& AFileName) {
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const TKeyLogHead Head{QStringLiteral("a,b.txt"), QStringLiteral("「夢」の歌"), 4294967000u};

const std::vector<TKeyLogEntry> Keys = {
    {0, 75, TKeyAction::Accepted, QStringLiteral("き")},
    {120, 89, TKeyAction::Accepted, QStringLiteral("き")},
    {250, 65, TKeyAction::Completed, QStringLiteral("きゃ")},
    {400, 88, TKeyAction::Wrong, QStringLiteral(",")},
    {4294967295u, 188, TKeyAction::Completed, QStringLiteral(",")},
    {5000, 13, TKeyAction::Enter, QString()},
    // A timed play's key, with the song's time it was judged at.
    {5100, 75, TKeyAction::Accepted, QStringLiteral("き"), -40},
};

QByteArray WholeLog() {
    QByteArray bytes = TKeyLog::HeadLine(Head);
    for (const TKeyLogEntry& key : Keys)
        bytes += TKeyLog::KeyLine(key);
    return bytes + TKeyLog::ScoreLine(1234);
}

QDateTime At(int ASecond) {
    return QDateTime(QDate(2027, 1, 3), QTime(10, 0, 0)).addSecs(ASecond);
}

class KeyLogStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Folder() const { return FDir.filePath(QStringLiteral("keylogs")); }
    // One play of AFileName at ASecond with one key, scored with AScore when given.
    QString PlayOnce(TKeyLogStore& AStore, const QString& AFileName, int ASecond,
                     std::optional<int> AScore = std::nullopt) {
        AStore.Begin({AFileName, AFileName, 0}, At(ASecond));
        AStore.Add({10, 65, TKeyAction::Completed, QStringLiteral("あ")});
        if (AScore)
            AStore.Finish(*AScore);
        const QString name = AStore.LogName();
        AStore.End();
        return name;
    }
    QStringList Logs() const {
        return QDir(Folder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir FDir;
};

TEST(KeyLog, ReadsBackEveryKindOfLine) {
    int skipped = -1;
    const std::optional<TKeyLogData> log = TKeyLog::ReadBytes(WholeLog(), &skipped);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Head, Head);
    EXPECT_EQ(log->Keys, Keys);
    EXPECT_EQ(log->Score, 1234);
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(TKeyLog::KeyLine(Keys[3]), "400,88,\",\",w\r\n");
    EXPECT_EQ(TKeyLog::KeyLine(Keys[6]), "5100,75,き,-40,a\r\n");
}

// A crash cuts the file anywhere: what reads back is the head and the keys
// whose lines are whole, never a key or a score that was not written, and the
// cut line is skipped.
// A timed play's head names its latency and the music's speed; a head of the
// first kind, without them, reads as an untimed play's.
TEST(KeyLog, HeadsOfBothKindsRead) {
    TKeyLogHead timed = Head;
    timed.Timed = true;
    timed.Latency = -35;
    timed.Rate = 75;
    EXPECT_EQ(TKeyLog::ReadHead(TKeyLog::HeadLine(timed)), timed);
    const struct {
        const char* Line;
        std::optional<TKeyLogHead> Head;
    } cases[] = {
        {"lyrikey-keylog,1,a.txt,歌,7,keys\r\n",
         TKeyLogHead{QStringLiteral("a.txt"), QStringLiteral("歌"), 7}},
        {"lyrikey-keylog,2,a.txt,歌,7,0,0,100,keys\r\n",
         TKeyLogHead{QStringLiteral("a.txt"), QStringLiteral("歌"), 7}},
        {"lyrikey-keylog,2,a.txt,歌,7,1,20,100,keys\r\n",
         TKeyLogHead{QStringLiteral("a.txt"), QStringLiteral("歌"), 7, true, 20, 100}},
        {"lyrikey-keylog,1,a.txt,歌,7,1,20,100,keys\r\n", std::nullopt},
        {"lyrikey-keylog,2,a.txt,歌,7,keys\r\n", std::nullopt},
        {"lyrikey-keylog,2,a.txt,歌,7,2,20,100,keys\r\n", std::nullopt},
        {"lyrikey-keylog,2,a.txt,歌,7,1,20,0,keys\r\n", std::nullopt},
        {"lyrikey-keylog,2,a.txt,歌,7,1,20,100,key", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKeyLog::ReadHead(QByteArray(c.Line)), c.Head) << c.Line;
}

TEST(KeyLog, ALogCutAnywhereReadsItsWholeLinesOnly) {
    const QByteArray whole = WholeLog();
    const qsizetype headSize = TKeyLog::HeadLine(Head).size();
    // Up to the score line without its line end, which reads whole.
    for (qsizetype n = 0; n < whole.size() - 2; ++n) {
        const QByteArray cut = whole.first(n);
        int skipped = 0;
        const std::optional<TKeyLogData> log = TKeyLog::ReadBytes(cut, &skipped);
        if (n < headSize - 2) {
            EXPECT_FALSE(log) << n;
            continue;
        }
        ASSERT_TRUE(log) << n;
        EXPECT_FALSE(log->Score) << n;
        // The keys read are the first ones, each whole.
        ASSERT_LE(log->Keys.size(), Keys.size());
        for (size_t i = 0; i < log->Keys.size(); ++i)
            EXPECT_EQ(log->Keys[i], Keys[i]) << n;
        QByteArray written = TKeyLog::HeadLine(Head);
        for (size_t i = 0; i < log->Keys.size(); ++i)
            written += TKeyLog::KeyLine(Keys[i]);
        // Only a line cut before its line end is left over, and it is skipped.
        const QByteArray rest = cut.mid(written.size());
        EXPECT_EQ(skipped, rest.isEmpty() || rest == "\r" || n <= headSize ? 0 : 1)
            << n << " " << rest.constData();
    }
}

TEST(KeyLog, NamesSortByTimeAndTellTheTitle) {
    const QString name = TKeyLog::LogName(At(5).addMSecs(42), QStringLiteral("a.txt"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("20270103-100005-042-")));
    EXPECT_TRUE(TKeyLog::IsLogName(name));
    EXPECT_EQ(name.mid(20, 8), TKeyLog::TitleMark(QStringLiteral("a.txt")));
    EXPECT_NE(TKeyLog::TitleMark(QStringLiteral("a.txt")), TKeyLog::TitleMark("b.txt"));
    for (const char* other :
         {"20270103-100005-042-0123abc.csv", "20270103-100005-042-0123abcd.txt",
          "20270103_100005-042-0123abcd.csv", "notes.csv", "20270103-100005-042-0123ABCD.csv"})
        EXPECT_FALSE(TKeyLog::IsLogName(QString::fromLatin1(other))) << other;
}

TEST_F(KeyLogStoreTest, APlayIsAppendedKeyByKeyAndItsFileMadeWithTheFirstKey) {
    TKeyLogStore store(Folder());
    store.Begin(Head, At(0));
    EXPECT_TRUE(store.LogName().isEmpty());
    EXPECT_FALSE(QDir(Folder()).exists());
    QByteArray expected = TKeyLog::HeadLine(Head);
    for (const TKeyLogEntry& key : Keys) {
        store.Add(key);
        expected += TKeyLog::KeyLine(key);
        ASSERT_FALSE(store.LogName().isEmpty());
        // Every key is in the file as soon as it was added.
        EXPECT_EQ(ReadAll(Folder() + u'/' + store.LogName()), expected);
    }
    store.Finish(1234);
    EXPECT_EQ(ReadAll(Folder() + u'/' + store.LogName()), WholeLog());
    const std::optional<TKeyLogData> log = store.Read(store.LogName());
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Keys, Keys);
    EXPECT_FALSE(store.WriteError());

    // A play begun in the same millisecond gets a file of its own.
    const QString first = store.LogName();
    store.Begin(Head, At(0));
    store.Add(Keys[0]);
    EXPECT_NE(store.LogName(), first);
    EXPECT_EQ(Logs().size(), 2);
}

TEST_F(KeyLogStoreTest, AKeyAfterATornLastLineGoesOnALineOfItsOwn) {
    TKeyLogStore store(Folder());
    store.Begin(Head, At(0));
    store.Add(Keys[0]);
    store.Add(Keys[1]);
    const QString path = Folder() + u'/' + store.LogName();
    // The program was killed in the middle of the second key's line.
    const QByteArray before = ReadAll(path).chopped(4);
    {
        QFile file(path);
        ASSERT_TRUE(file.resize(before.size()));
    }
    TKeyLogStore next(Folder());
    int skipped = 0;
    std::optional<TKeyLogData> log = next.Read(store.LogName(), &skipped);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Keys, std::vector<TKeyLogEntry>{Keys[0]});
    EXPECT_EQ(skipped, 1);
    // Appending after it: the torn line stays as it was and glues to nothing.
    store.Add(Keys[2]);
    EXPECT_EQ(ReadAll(path), before + "\r\n" + TKeyLog::KeyLine(Keys[2]));
    log = next.Read(store.LogName(), &skipped);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Keys, (std::vector<TKeyLogEntry>{Keys[0], Keys[2]}));
    EXPECT_EQ(skipped, 1);
}

TEST_F(KeyLogStoreTest, AFailedAppendEndsThePlaysLogAndIsReportedAtClose) {
    // A file where the folder should be.
    QFile blocker(Folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TKeyLogStore store(Folder());
    store.Begin(Head, At(0));
    store.Add(Keys[0]);
    store.Add(Keys[1]);
    EXPECT_TRUE(store.LogName().isEmpty());
    store.Begin(Head, At(1));
    store.Add(Keys[0]);
    const std::optional<TFileError> error = store.WriteError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->FileName, Folder());
    EXPECT_TRUE(error->Message.startsWith(
        QStringLiteral("2 回分のプレイのキー記録を書き込めませんでした。")))
        << error->Message.toStdString();
}

TEST_F(KeyLogStoreTest, EachTitleKeepsItsNewestPlaysAndItsBestAndNothingElseIsTouched) {
    TKeyLogStore store(Folder());
    QStringList kept;
    // The best play is an old one; an equal score later is not the best.
    const QString best = PlayOnce(store, QStringLiteral("a.txt"), 0, 900);
    PlayOnce(store, QStringLiteral("a.txt"), 1, 900);
    for (int i = 2; i < 30; ++i) {
        // Scored and practice plays alike.
        const QString name = PlayOnce(store, QStringLiteral("a.txt"), i,
                                      i % 2 ? std::optional<int>(i) : std::nullopt);
        if (i >= 30 - TKeyLogStore::KeptPlays)
            kept << name;
    }
    const QString other = PlayOnce(store, QStringLiteral("b.txt"), 5);
    // A file the program did not make, named like no log, and a log of the
    // title that is a link: neither is touched.
    QFile notes(Folder() + QStringLiteral("/notes.csv"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString link = TKeyLog::LogName(At(-100), QStringLiteral("a.txt"));
    ASSERT_TRUE(QFile::link(Folder() + QStringLiteral("/notes.csv"), Folder() + u'/' + link));
    store.Prune(QStringLiteral("a.txt"));

    QStringList expected = kept;
    expected << best << other << QStringLiteral("notes.csv") << link;
    expected.sort();
    EXPECT_EQ(Logs(), expected);
}

TEST_F(KeyLogStoreTest, ALogOfNoBytesGoesWithItsTitlesPruningAndNoOtherFileDoes) {
    TKeyLogStore store(Folder());
    const QString played = PlayOnce(store, QStringLiteral("a.txt"), 10, 900);
    // What kills between making a file and its first write left: two of this
    // title and one of another, which goes only with that title's pruning.
    auto touch = [this](const QString& AName, const QByteArray& ABytes = {}) {
        QFile file(Folder() + u'/' + AName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
        return AName;
    };
    touch(TKeyLog::LogName(At(0), QStringLiteral("a.txt")));
    touch(TKeyLog::LogName(At(1), QStringLiteral("a.txt")));
    const QString other = touch(TKeyLog::LogName(At(2), QStringLiteral("b.txt")));
    // A log of the title cut inside its head is not empty: it stays.
    const QString torn = touch(TKeyLog::LogName(At(3), QStringLiteral("a.txt")), "lyrikey-keyl");
    // The running play's log, whatever its file holds, is left alone.
    store.Begin({QStringLiteral("a.txt"), QStringLiteral("a.txt"), 0}, At(20));
    const QString running = touch(TKeyLog::LogName(At(20), QStringLiteral("a.txt")));
    store.Prune(QStringLiteral("a.txt"));

    QStringList expected = {played, other, torn, running};
    expected.sort();
    EXPECT_EQ(Logs(), expected);
    // The play goes on into its file.
    store.Add({10, 65, TKeyAction::Completed, QStringLiteral("あ")});
    EXPECT_EQ(store.LogName(), running);
    const std::optional<TKeyLogData> log = store.Read(running);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Keys.size(), 1u);
}

} // namespace
