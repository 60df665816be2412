// The effect scripts on the real engine: the host variables and functions as a
// script sees them, loading and compiling files, and every bundled sample
// effect through a whole lifetime in the pool.
#include "effects/EffectUnit.h"
#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exercises effect scripts in a temporary working directory, because effects are loaded by bare
// name from an effects folder under the current directory. A test passes script source to Load,
// which writes the file and has FHost compile it into FEngine. It then either executes FEngine
// itself and reads the global ScriptVariables, or lets a TEffect pool run the script, at State 0
// on Add and at State 1 on Draw. Loading comes before Add, since a character's birth already runs
// the script.
class EffectRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FOldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(FDir.path()));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("effects")));
        ScriptVariables = {};
    }
    // The old directory is restored before FDir is destroyed, so the temporary folder is no longer
    // the process's current one when it is removed.
    void TearDown() override {
        QDir::setCurrent(FOldDir);
        ScriptVariables = {};
    }

    // Returns void because the ASSERT macros need it; a failed open therefore ends only this
    // helper, not the calling test. QFile closes at the end of the scope, so the bytes are on file
    // before the caller loads them.
    static void WriteEffect(const QString& AName, const QByteArray& ABytes) {
        QFile file(QStringLiteral("effects/") + AName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }

    // Each call overwrites the same test.txt, so a test can load several sources in turn.
    TLoadEffectResult Load(const QByteArray& ASource) {
        WriteEffect(QStringLiteral("test.txt"), ASource);
        return FHost.LoadEffect(QStringLiteral("test.txt"));
    }

    QTemporaryDir FDir;
    QString FOldDir;
    TPSScript FEngine;
    // Declared after FEngine because it is built with its address; members are destroyed in
    // reverse order, so the engine outlives the host.
    TScriptHost FHost{&FEngine};
};

// Every variable is read and written through its own storage, and both host
// functions answer under their names.
TEST_F(EffectRun, ScriptReadsAndWritesTheHostVariables) {
    const TLoadEffectResult result = Load("begin\n"
                                          "  State := State + 1;\n"
                                          "  EnableTime := EnableTime * 2;\n"
                                          "  X := X + 0.5;\n"
                                          "  Y := -Y;\n"
                                          "  DX := DX + DY;\n"
                                          "  DY := Sqrt(16) + BaseY;\n"
                                          "  BaseX := BaseX - 1;\n"
                                          "  BaseY := Random(7, 7);\n"
                                          "end.\n");
    ASSERT_EQ(result.Outcome, TLoadEffectOutcome::Ok) << result.Message.toStdString();
    // Set after loading so that the run starts from these values, given in the order State,
    // EnableTime, X, Y, DX, DY, BaseX, BaseY. The statements depend on their order: DX becomes 10
    // + 0.25 before DY is replaced, and DY becomes 4 + 100 before BaseY is overwritten with 7.
    ScriptVariables = {3, 21, 1.25, 2.5, 10, 0.25, 40, 100};
    ASSERT_TRUE(FEngine.Execute()) << FEngine.ExecErrorText().toStdString();
    EXPECT_EQ(ScriptVariables.State, 4);
    EXPECT_EQ(ScriptVariables.EnableTime, 42);
    EXPECT_EQ(ScriptVariables.X, 1.75);
    EXPECT_EQ(ScriptVariables.Y, -2.5);
    EXPECT_EQ(ScriptVariables.DX, 10.25);
    EXPECT_EQ(ScriptVariables.DY, 104);
    EXPECT_EQ(ScriptVariables.BaseX, 39);
    EXPECT_EQ(ScriptVariables.BaseY, 7);
}

TEST_F(EffectRun, RandomFromAScriptKeepsItsBounds) {
    // The bounds are given in descending order: results must still lie from 1 to 4, with the
    // larger bound left out.
    ASSERT_EQ(Load("begin\n  State := Random(5, 1);\nend.\n").Outcome, TLoadEffectOutcome::Ok);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(FEngine.Execute());
        ASSERT_GE(ScriptVariables.State, 1);
        ASSERT_LE(ScriptVariables.State, 4);
    }
}

TEST_F(EffectRun, FilesInEveryEncodingCompile) {
    // Japanese text stands both in a comment and in a literal. Length must count the literal's 3
    // characters; counted as bytes it would be 9 in UTF-8 and 6 in the other two encodings.
    const QString source = QStringLiteral("{ 左上へ }\nbegin\n  X := Length('かけら');\nend.\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder cp932("Shift_JIS");
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {{"utf8", "\xEF\xBB\xBF" + source.toUtf8()},
                 {"utf16", utf16.encode(source)},
                 {"cp932", cp932.isValid() ? QByteArray(cp932.encode(source)) : QByteArray()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The Shift_JIS bytes are empty when this Qt build has no such codec, and the case is then
        // skipped.
        if (c.Bytes.isEmpty())
            continue;
        const TLoadEffectResult result = Load(c.Bytes);
        ASSERT_EQ(result.Outcome, TLoadEffectOutcome::Ok) << result.Message.toStdString();
        // Cleared so that a 3 left by the previous encoding cannot pass for this one's result.
        ScriptVariables.X = 0;
        ASSERT_TRUE(FEngine.Execute());
        EXPECT_EQ(ScriptVariables.X, 3);
    }
}

TEST_F(EffectRun, CompileErrorShowsTheFirstCompilerMessage) {
    const TLoadEffectResult result = Load("begin\n  Foo := 1;\nend.\n");
    EXPECT_EQ(result.Outcome, TLoadEffectOutcome::CompileError);
    ASSERT_GT(FEngine.CompilerMessageCount(), 0);
    EXPECT_EQ(result.Message, FEngine.CompilerMessageText(0));
    // Rows and columns count from 1: Foo stands on the second line after two spaces, hence column
    // 3.
    EXPECT_TRUE(result.Message.contains(QStringLiteral("(2行 3列)")))
        << result.Message.toStdString();
}

// After a failed compile no run does anything: with the variables as the program
// starts, each piece gets lifetime 0 and is drawn once where it was born.
TEST_F(EffectRun, AfterAFailedCompileEveryPieceIsDrawnOnceInPlace) {
    ASSERT_EQ(Load("begin\n  X := ;\nend.\n").Outcome, TLoadEffectOutcome::CompileError);
    TEffect pool(&FEngine);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(32);
    pool.Add(40, 30, font, Qt::black, QStringLiteral("か"));
    const double x5 = pool.Item(0).Data(5).X;
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    pool.Draw(painter);
    // A piece already at lifetime 0 ends its item in the step after the paint, and its count stays
    // at 0 instead of going to -1.
    EXPECT_FALSE(pool.Item(0).Enable());
    EXPECT_EQ(pool.Item(0).Data(5).X, x5);
    EXPECT_EQ(pool.Item(0).Data(5).EnableTime, 0);
}

// A script that never ends at State 1 is cut off once by the step limit and then
// halted: the other pieces and later redraws run nothing, the item still counts
// down, and the next load runs the script again.
TEST_F(EffectRun, AScriptThatNeverEndsIsHaltedAfterItsFirstRunawayRun) {
    ASSERT_EQ(Load("begin\n"
                   "  if State = 0 then begin EnableTime := 2; DX := 1; end\n"
                   "  else while True do X := X + 1;\n"
                   "end.\n")
                  .Outcome,
              TLoadEffectOutcome::Ok);
    TEffect pool(&FEngine);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(32);
    pool.Add(40, 30, font, Qt::black, QStringLiteral("か"));
    // The births took the State = 0 branch, which ends, so nothing is halted until the first Draw.
    EXPECT_FALSE(FEngine.Halted());
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    pool.Draw(painter);
    EXPECT_TRUE(FEngine.Halted());
    EXPECT_EQ(pool.Item(0).Data(0).EnableTime, 1);
    // Lifetime 2 takes three draws: the first leaves 1, the second 0, and the third finds 0 and
    // frees the item.
    pool.Draw(painter);
    pool.Draw(painter);
    EXPECT_FALSE(pool.Item(0).Enable());

    ASSERT_EQ(Load("begin\n  EnableTime := 0;\nend.\n").Outcome, TLoadEffectOutcome::Ok);
    EXPECT_FALSE(FEngine.Halted());
    EXPECT_TRUE(FEngine.Execute());
}

// Runs that each stay far within their own step limit still cannot hold a drawing
// for long: the runs of one drawing share one allowance, and the run that uses it
// up halts the script like a runaway one.
TEST_F(EffectRun, TheRunsOfOneDrawingShareOneAllowance) {
    // At one step a pass or more, a State 1 run costs at least 20000 steps, so 2500000 are used up
    // by about the 125th run. A full pool has 64 * 16 = 1024 pieces to run in one drawing. Births
    // take the short branch.
    ASSERT_EQ(Load("var I: Integer;\n"
                   "begin\n"
                   "  if State = 0 then EnableTime := 100\n"
                   "  else for I := 1 to 20000 do X := X + 1;\n"
                   "end.\n")
                  .Outcome,
              TLoadEffectOutcome::Ok);
    TEffect pool(&FEngine);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(32);
    for (int i = 0; i < TEffect::ItemCount; ++i)
        pool.Add(40, 30, font, Qt::black, QStringLiteral("か"));
    EXPECT_FALSE(FEngine.Halted());
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    pool.Draw(painter);
    EXPECT_TRUE(FEngine.Halted());
    // The text speaks of the runs taken together, which tells the shared allowance from the limit
    // on a single run. Row 4 is the line with the for loop.
    EXPECT_EQ(FEngine.ExecErrorText().toStdString(),
              "ステップ数が上限を超えました: 実行を合わせて 2500000 ステップより多くかかりました");
    EXPECT_EQ(FEngine.ExecErrorRow(), 4);
    EXPECT_LT(FEngine.StepAllowance(), 0); // the drawing gave its allowance back
}

// Every bundled effect compiles, runs without a run-time error, moves its pieces
// and frees its items within a bounded number of steps.
TEST_F(EffectRun, EverySampleEffectRunsAWholeLifetime) {
    const QDir samples(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/effects"));
    const QStringList names = samples.entryList(QDir::Files);
    // Without this check a missing or empty sample folder would leave nothing to test and go
    // unnoticed.
    ASSERT_GE(names.size(), 6);
    ASSERT_TRUE(names.contains(QStringLiteral("左上.txt")));
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(samples.filePath(name), QStringLiteral("effects/") + name));

    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(28);
    for (const QString& name : TScriptHost::ListEffects()) {
        SCOPED_TRACE(name.toStdString());
        const TLoadEffectResult result = FHost.LoadEffect(name);
        ASSERT_EQ(result.Outcome, TLoadEffectOutcome::Ok) << result.Message.toStdString();

        TEffect pool(&FEngine);
        QImage canvas(800, 170, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        const QString chars = QStringLiteral("あいうえ");
        for (int i = 0; i < chars.size(); ++i) {
            pool.Add(100 + i * 30, 60, font, Qt::black, chars.mid(i, 1));
            ASSERT_TRUE(FEngine.ExecErrorText().isEmpty()) << FEngine.ExecErrorText().toStdString();
        }
        // A copy, since the pool changes the piece's data in place as it steps.
        const TEffectData birth = pool.Item(0).Data(0);
        int draws = 0;
        bool moved = false;
        while (pool.Item(0).Enable() || pool.Item(3).Enable()) {
            // A script may set a lifetime that never reaches 0, such as a negative one; the bound
            // turns an endless loop into a failure.
            ASSERT_LT(draws, 1000) << "never ends";
            pool.Draw(painter);
            ++draws;
            ASSERT_TRUE(FEngine.ExecErrorText().isEmpty()) << FEngine.ExecErrorText().toStdString();
            const TEffectData& now = pool.Item(0).Data(0);
            // Checked before the comparison below, because NaN differs from every number and would
            // count as movement.
            ASSERT_TRUE(std::isfinite(now.X) && std::isfinite(now.Y));
            moved = moved || now.X != birth.X || now.Y != birth.Y;
        }
        EXPECT_TRUE(moved);
        EXPECT_GE(draws, 5) << "too short to be seen";
    }
}

TEST_F(EffectRun, DefaultEffectDriftsUpAndLeft) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(LYRIKEY_SOURCE_DIR "/sample/effects/左上.txt"),
                            QStringLiteral("effects/左上.txt")));
    ASSERT_EQ(FHost.LoadEffect(QStringLiteral("左上.txt")).Outcome, TLoadEffectOutcome::Ok);
    TEffect pool(&FEngine);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(28);
    pool.Add(100, 60, font, Qt::black, QStringLiteral("あ"));
    // All pieces are copied at birth, as each must drift by itself; a mean over the character
    // could hide one that stays.
    TEffectData birth[TEffectItem::PieceCount];
    for (int i = 0; i < TEffectItem::PieceCount; ++i)
        birth[i] = pool.Item(0).Data(i);
    QImage canvas(400, 170, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // Draw paints before it steps, so three calls move the pieces three times; the positions are
    // compared, not the canvas. Y grows downwards, so a smaller Y is higher up.
    for (int step = 0; step < 3; ++step)
        pool.Draw(painter);
    for (int i = 0; i < TEffectItem::PieceCount; ++i) {
        EXPECT_LT(pool.Item(0).Data(i).X, birth[i].X) << i;
        EXPECT_LT(pool.Item(0).Data(i).Y, birth[i].Y) << i;
    }
}

} // namespace
