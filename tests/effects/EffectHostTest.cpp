// The host side that needs no script to run: Random's bounds, the listing of
// the effects folder and the files LoadEffect refuses or cannot read.
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

namespace {

TEST(EffectRandom, StaysWithinTheBoundsAndReachesEveryValue) {
    constexpr qint32 Min = std::numeric_limits<qint32>::min();
    constexpr qint32 Max = std::numeric_limits<qint32>::max();
    const struct {
        qint32 From;
        qint32 To;
        qint64 Low;  // smallest value allowed
        qint64 High; // largest value allowed
    } cases[] = {{5, 1, 1, 4},
                 {1, 5, 1, 4},
                 {3, 3, 3, 3},
                 {-2, 2, -2, 1},
                 {0, 1, 0, 0},
                 {-7, -9, -9, -8},
                 {Min, Max, Min, qint64(Max) - 1},
                 {Max, Max, Max, Max}};
    RandSeed(12345);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ", " << c.To);
        std::set<qint64> seen;
        for (int i = 0; i < 2000; ++i) {
            const qint64 r = Random(c.From, c.To);
            ASSERT_GE(r, c.Low);
            ASSERT_LE(r, c.High);
            seen.insert(r);
        }
        if (c.High - c.Low < 10) {
            EXPECT_EQ(qint64(seen.size()), c.High - c.Low + 1);
        }
    }
}

#if defined(__GLIBCXX__)
// Random reduces the generator's draws as this standard library's uniform
// distribution does, so the numbers stay those it gave, seed for seed.
TEST(EffectRandom, GivesTheNumbersOfTheStandardDistribution) {
    constexpr qint32 Min = std::numeric_limits<qint32>::min();
    constexpr qint32 Max = std::numeric_limits<qint32>::max();
    const qint32 bounds[][2] = {{-40, 41}, {14, 8}, {0, 360}, {0, 1}, {Min, Max}, {Max, -3}};
    RandSeed(99);
    std::mt19937_64 generator(99);
    for (int i = 0; i < 3000; ++i) {
        const auto& b = bounds[i % std::size(bounds)];
        std::uniform_int_distribution<qint64> distribution(std::min(b[0], b[1]),
                                                           qint64(std::max(b[0], b[1])) - 1);
        ASSERT_EQ(Random(b[0], b[1]), distribution(generator)) << i;
    }
}
#endif

// Runs each test in a fresh current directory, as the game keeps its files there.
class EffectFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FOldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(FDir.path()));
    }
    void TearDown() override { QDir::setCurrent(FOldDir); }

    static void WriteFile(const QString& AName, const QByteArray& ABytes) {
        QFile file(AName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << AName.toStdString();
        file.write(ABytes);
    }

    QTemporaryDir FDir;
    QString FOldDir;
};

TEST_F(EffectFolder, ListingCreatesAMissingFolderAndIsEmpty) {
    EXPECT_TRUE(TScriptHost::ListEffects().isEmpty());
    EXPECT_TRUE(QDir(QStringLiteral("effects")).exists());
}

TEST_F(EffectFolder, ListingShowsEveryFileButNoFolder) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("effects/sub")));
    for (const char* name : {"effects/左上.txt", "effects/b.pas", "effects/.hidden",
                             "effects/noext", "effects/sub/inner.txt"})
        WriteFile(QString::fromUtf8(name), "begin end.");
    const QStringList list = TScriptHost::ListEffects();
    const std::set<QString> names(list.begin(), list.end());
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("左上.txt"), QStringLiteral("b.pas"),
                                        QStringLiteral(".hidden"), QStringLiteral("noext")}));
    EXPECT_EQ(list.size(), 4);
}

// A file that cannot be read, or whose name would leave the effects folder, is a
// file error that names the file; the engine keeps the script it had.
TEST_F(EffectFolder, UnreadableOrOutsideNamesAreFileErrors) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("effects/sub")));
    WriteFile(QStringLiteral("secret.txt"), "begin end.");
    WriteFile(QStringLiteral("effects/sub/inner.txt"), "begin end.");
    TPSScript engine;
    TScriptHost host(&engine);
    engine.Script() = QStringList{QStringLiteral("begin"), QStringLiteral("end.")};
    ASSERT_TRUE(engine.Compile());
    const QStringList before = engine.Script();

    for (const char* name :
         {"missing.txt", ".", "..", "../secret.txt", "sub/inner.txt", "sub\\inner.txt", "sub"}) {
        const QString fileName = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        const TLoadEffectResult result = host.LoadEffect(fileName);
        EXPECT_EQ(result.Outcome, TLoadEffectOutcome::FileError);
        EXPECT_TRUE(result.Message.contains(QStringLiteral("effects/") + fileName))
            << result.Message.toStdString();
        EXPECT_EQ(engine.Script(), before);
        EXPECT_TRUE(engine.Compiled());
    }
    // The reason is the player's language too.
    EXPECT_EQ(
        host.LoadEffect(QStringLiteral("missing.txt")).Message,
        "ファイル「effects/missing.txt」を開けません。ファイルまたはフォルダーが存在しません。");

    // No name is no effect chosen: nothing is read and nothing is to be reported.
    const TLoadEffectResult none = host.LoadEffect(QString());
    EXPECT_EQ(none.Outcome, TLoadEffectOutcome::NoEffect);
    EXPECT_TRUE(none.Message.isEmpty());
    EXPECT_EQ(engine.Script(), before);
}

} // namespace
