// Saving onto a real full file system: a small tmpfs mounted in a mount
// namespace of this process, so nothing outside it sees the mount. Needs the
// right to mount (root, as CI runs); skipped elsewhere.
#include "data/ConfigUnit.h"
#include "data/ScoresUnit.h"
#include "data/WordsUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The marker keeps a lost file from looking like an empty one.
QByteArray Get(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden entries are listed too, so a temporary file left by a failed save cannot go unnoticed.
// Sorting gives a fixed order to compare.
QStringList Entries(const QString& AFolder) {
    QStringList entries =
        QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

TScoreItem Play(int AScore) {
    TScoreItem play;
    play.Clear();
    play.SetScore(AScore);
    return play;
}

TEST(DiskFull, SavesFailWithoutLosingTheOldFiles) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no right to mount a file system here (" << std::strerror(errno)
                     << "); the full-disk save is covered in-process only";
    }
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k"), 0)
        << std::strerror(errno);
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    {
        TWords words;
        ASSERT_TRUE(words.ReadData().isEmpty());
        words.Add("Song")->SetWords({"歌"}, {"うた"});
        ASSERT_TRUE(words.WriteData().isEmpty());
        TScores scores;
        ASSERT_FALSE(scores.LoadFile());
        scores.RegScore("Song.txt", Play(100));
        ASSERT_FALSE(scores.SaveFile());
        TConfig config;
        ASSERT_FALSE(config.Write());
    }
    const QByteArray song = Get("words/Song.txt");
    const QByteArray score = Get("score.txt");
    const QByteArray ini = Get("lyrikey.ini");

    // Fill the file system to the last page.
    const int filler = ::open("filler", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const QByteArray block(4096, 'x');
    while (::write(filler, block.constData(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(filler);

    {
        TWords words;
        ASSERT_TRUE(words.ReadData().isEmpty());
        words.GetItem(0)->SetGenre1("童謡");
        const TFileErrors wordErrors = words.WriteData();
        ASSERT_EQ(wordErrors.size(), 1);
        EXPECT_EQ(wordErrors[0].FileName, "words/Song.txt");
        EXPECT_EQ(wordErrors[0].Message, "ディスクがいっぱいです。");
        TScores scores;
        ASSERT_FALSE(scores.LoadFile());
        scores.RegScore("Song.txt", Play(200));
        EXPECT_TRUE(scores.SaveFile());
        TConfig config;
        config.SetX(55);
        EXPECT_TRUE(config.Write());
    }
    EXPECT_EQ(Get("words/Song.txt"), song);
    EXPECT_EQ(Get("score.txt"), score);
    EXPECT_EQ(Get("lyrikey.ini"), ini);
    EXPECT_EQ(Entries("."), (QStringList{"filler", "lyrikey.ini", "score.txt", "words"}));
    EXPECT_EQ(Entries("words"), QStringList{"Song.txt"});

    // The next start loads what was saved before.
    TScores scores;
    ASSERT_FALSE(scores.LoadFile());
    EXPECT_EQ(scores.GetItem(0)->Score(), 100);
    EXPECT_EQ(TConfig().X(), 0);

    QDir::setCurrent(old);
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

// A score file that exists but cannot be read gives an empty store and an
// error, and is never replaced by the empty store: it is kept under another
// name before the store is saved.
TEST(DiskFull, UnreadableScoreFileIsNotReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath("score.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("NAME=a.txt\r\nSCORE=5\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (QFile(path).open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "running as root: every file can be read";
    }
    TScores scores(path);
    const std::optional<TFileError> error = scores.LoadFile();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->Message.startsWith("アクセス権がありません。"))
        << error->Message.toStdString();
    EXPECT_EQ(scores.Count(), 0);
    scores.RegScore("b.txt", Play(10));
    EXPECT_FALSE(scores.SaveFile());
    const QString kept = path + ".unreadable";
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Get(kept), "NAME=a.txt\r\nSCORE=5\r\n");
    EXPECT_TRUE(Get(path).startsWith("NAME=b.txt\r\n"));
}

} // namespace
