// The budgets of a script beyond one statement: memory held from run to run,
// shared strings counted once, the limits of the compiler, and the step
// allowance of a batch of runs.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each run keeps a new 2 MB string: the memory the script holds grows from run to
// run until the budget stops it, and the process goes on.
TEST(ScriptBudget, MemoryHeldAcrossRunsHitsTheBudget) {
    TScriptFixture f;
    ASSERT_TRUE(f.Compile("var A: array of string; S: string; N: Integer;\n"
                          "begin\n"
                          "  if N = 0 then SetLength(S, 1000000);\n"
                          "  SetLength(A, N + 1);\n"
                          "  A[N] := S + 'x';\n"
                          "  N := N + 1;\n"
                          "end."));
    int runs = 0;
    while (runs < 100 && f.Script.Execute())
        ++runs;
    EXPECT_GT(runs, 20);
    EXPECT_LT(runs, 40);
    EXPECT_EQ(f.Script.ExecErrorText().toStdString(), "メモリーが足りません");
    EXPECT_EQ(f.Script.ExecErrorRow(), 5);
    EXPECT_TRUE(f.Script.MemoryLimitExceeded());
    EXPECT_FALSE(f.Script.StepLimitExceeded());
}

// A string shared by a hundred thousand cells is held once, and what is dropped is
// no longer held.
TEST(ScriptBudget, SharedAndDroppedStringsAreNotCountedTwice) {
    TScriptFixture f;
    ASSERT_TRUE(f.Compile("var A: array of string; S: string; I: Integer;\n"
                          "begin\n"
                          "  SetLength(S, 1000000);\n"
                          "  SetLength(A, 100000);\n"
                          "  for I := 0 to High(A) do A[I] := S;\n"
                          "  for I := 1 to 200 do S := S + 'x';\n"
                          "  State := Length(A[5]) + Length(S);\n"
                          "end."));
    ASSERT_TRUE(f.Script.Execute()) << f.Script.ExecErrorText().toStdString();
    EXPECT_EQ(f.State, 2000200);
    EXPECT_FALSE(f.Script.MemoryLimitExceeded());
}

TEST(ScriptBudget, CompilerRefusesWhatWouldExhaustTheMemory) {
    // Constant strings that double on every line.
    QString doubling = QStringLiteral("const C0 = 'abcdefgh';\n");
    for (int i = 1; i <= 30; ++i)
        doubling += QStringLiteral("C%1 = C%2 + C%2;\n").arg(i).arg(i - 1);
    doubling += QStringLiteral("begin end.");
    // A text beyond the compiler's limit, in one long line after a short one.
    const QString tooLong = QStringLiteral("begin\nX := 1") +
                            QStringLiteral(" + 1").repeated(TPSScript::MaxScriptChars / 4) +
                            QStringLiteral(";\nend.");
    const struct {
        QString Source;
        const char* Message;
    } cases[] = {
        {doubling,
         "[エラー] (22行 11列): メモリーが足りません: スクリプトには 64 MB より多く必要です"},
        {tooLong, "[エラー] (2行 1列): スクリプトが長すぎます: 1048576 文字を超えています"},
    };
    for (const auto& c : cases) {
        TScriptFixture f;
        EXPECT_FALSE(f.Compile(c.Source));
        EXPECT_EQ(f.FirstMessage().toStdString(), c.Message);
        EXPECT_FALSE(f.Script.Execute());
    }
}

// An allowance bounds a batch of runs together, each of which alone is well within
// its own limit; without one, only each run's own limit counts.
TEST(ScriptBudget, StepAllowanceBoundsABatchOfRuns) {
    TScriptFixture f;
    ASSERT_TRUE(f.Compile("var I: Integer;\nbegin\n  for I := 1 to 400 do\n    X := X + 1;\nend."));
    f.Script.SetStepAllowance(1000);
    EXPECT_TRUE(f.Script.Execute());
    EXPECT_TRUE(f.Script.Execute());
    EXPECT_FALSE(f.Script.Execute());
    EXPECT_EQ(f.Script.ExecErrorText().toStdString(),
              "ステップ数が上限を超えました: 実行を合わせて 1000 ステップより多くかかりました");
    EXPECT_EQ(f.Script.ExecErrorRow(), 3);
    EXPECT_TRUE(f.Script.StepLimitExceeded());
    EXPECT_GT(f.X, 800); // the third run ended part way
    EXPECT_LT(f.X, 1000);
    EXPECT_FALSE(f.Script.Execute()); // nothing is left
    f.Script.SetStepAllowance(-1);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(f.Script.Execute());
}

} // namespace
