// The budgets of a script beyond one statement: memory held from run to run,
// shared strings counted once, the limits of the compiler, and the step
// allowance of a batch of runs.
#include "ScriptTestSupport.h"

#include "effects/PSRuntimeUnit.h"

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

// Steps one run of ASource is charged, measured through a large allowance.
qint64 StepsOfOneRun(const QString& ASource) {
    TScriptFixture f;
    EXPECT_TRUE(f.Compile(ASource)) << f.FirstMessage().toStdString();
    f.Script.SetStepAllowance(TPSScript::MaxSteps);
    EXPECT_TRUE(f.Script.Execute()) << f.Script.ExecErrorText().toStdString();
    return TPSScript::MaxSteps - f.Script.StepAllowance();
}

// An allowance bounds a batch of runs together, each of which alone is well within
// its own limit; without one, only each run's own limit counts.
TEST(ScriptBudget, StepAllowanceBoundsABatchOfRuns) {
    const QString source =
        QStringLiteral("var I: Integer;\nbegin\n  for I := 1 to 400 do\n    X := X + 1;\nend.");
    const qint64 perRun = StepsOfOneRun(source);
    TScriptFixture f;
    ASSERT_TRUE(f.Compile(source));
    const qint64 allowance = perRun * 5 / 2;
    f.Script.SetStepAllowance(allowance);
    EXPECT_TRUE(f.Script.Execute());
    EXPECT_TRUE(f.Script.Execute());
    EXPECT_FALSE(f.Script.Execute());
    EXPECT_EQ(f.Script.ExecErrorText(),
              QStringLiteral(
                  "ステップ数が上限を超えました: 実行を合わせて %1 ステップより多くかかりました")
                  .arg(allowance));
    EXPECT_EQ(f.Script.ExecErrorRow(), 3);
    EXPECT_TRUE(f.Script.StepLimitExceeded());
    EXPECT_GT(f.X, 950); // the third run ended half way
    EXPECT_LT(f.X, 1050);
    EXPECT_FALSE(f.Script.Execute()); // nothing is left
    f.Script.SetStepAllowance(-1);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(f.Script.Execute());
}

// A run is charged for every instruction it executes: a loop body a hundred times
// longer costs about a hundred times the steps, straight code without a loop costs
// by its length, and a branch that is not taken costs nothing.
TEST(ScriptBudget, EveryInstructionRunCounts) {
    auto sum = [](int ATerms) {
        return QStringLiteral("k := k") + QStringLiteral(" + 1").repeated(ATerms) +
               QStringLiteral(";\n");
    };
    auto loop = [](const QString& ABody) {
        return QStringLiteral("var I, k: Integer;\nbegin\n  for I := 1 to 100 do\n  begin\n") +
               ABody + QStringLiteral("  end;\nend.");
    };
    const qint64 short1 = StepsOfOneRun(loop(sum(1)));
    const qint64 long100 = StepsOfOneRun(loop(sum(100)));
    EXPECT_GE(long100 - short1, 100 * 99 * 2); // two instructions a term, a hundred times

    const qint64 straight = StepsOfOneRun(QStringLiteral("var k: Integer;\nbegin\n") +
                                          sum(1).repeated(1000) + QStringLiteral("end."));
    EXPECT_GT(straight, 4000);

    const qint64 untaken = StepsOfOneRun(
        loop(QStringLiteral("if I < 0 then begin\n") + sum(1000) + QStringLiteral("end;\n")));
    EXPECT_LT(untaken, 3 * short1);
}

// A loop whose body is long runs out of steps as fast, in time, as a short one:
// the run ends at the step limit within a small part of a second's work.
TEST(ScriptBudget, ALongLoopBodyEndsAtTheStepLimit) {
    TScriptFixture f;
    ASSERT_TRUE(f.Compile(QStringLiteral("var k: Integer;\nbegin\n  while True do\n    k := k") +
                          QStringLiteral("+1").repeated(2000) + QStringLiteral(";\nend.")));
    EXPECT_FALSE(f.Script.Execute());
    EXPECT_TRUE(f.Script.StepLimitExceeded());
    EXPECT_EQ(
        f.Script.ExecErrorText(),
        QStringLiteral("ステップ数が上限を超えました: スクリプトが %1 ステップより多く動きました")
            .arg(TPSScript::MaxSteps));
    // Each pass of the body is some four thousand instructions, and adds 2,000.
    const qint64 passes = f.Script.GetVariable(QStringLiteral("k")).IntValue / 2000;
    EXPECT_GT(passes, 1000);
    EXPECT_LT(passes, TPSScript::MaxSteps / 3000);
}

// A long needle is searched without going back in the text, so one that nearly
// matches at every place costs as little as any other; it finds what the plain
// search finds, the first place, also where the needle overlaps itself.
TEST(ScriptBudget, PosOfALongNeedleFindsTheFirstPlace) {
    TScriptFixture f;
    ASSERT_TRUE(
        f.Compile(QStringLiteral("var S, T: string; I: Integer;\nbegin\n"
                                 "  SetLength(S, 16384);\n  for I := 1 to 16384 do S[I] := 'a';\n"
                                 "  T := Copy(S, 1, 8192);\n  T[1] := 'b';\n  State := Pos(T, S);\n"
                                 "  S[2000] := 'b';\n  EnableTime := Pos(T, S);\nend.")));
    ASSERT_TRUE(f.Script.Execute());
    EXPECT_EQ(f.State, 0);
    EXPECT_EQ(f.EnableTime, 2000);

    // Texts of two letters, where borders and near matches abound.
    quint32 seed = 7;
    auto letters = [&seed](int ACount) {
        QString s;
        for (int i = 0; i < ACount; ++i) {
            seed = seed * 1103515245u + 12345u;
            s += QChar(seed >> 16 & 1 ? u'a' : u'b');
        }
        return s;
    };
    for (int i = 0; i < 300; ++i) {
        const QString text = letters(200 + i % 50);
        const QString sub = i % 3 == 0 ? text.mid(i % 150, 17 + i % 40) : letters(17 + i % 5);
        ASSERT_EQ(PSRuntime::Pos(sub, text), text.indexOf(sub) + 1)
            << sub.toStdString() << " in " << text.toStdString();
    }
}

// A stop requested while a script runs (as a termination signal does) ends the run
// at its next loop iteration, past any handler of the script, and every run after it
// ends at once until the request is withdrawn.
TPSValue RequestStop(const TPSValue*, int) {
    TPSScript::RequestStop();
    return {};
}

TEST(ScriptBudget, ARequestedStopEndsTheRunAtOnce) {
    TPSScript script;
    script.SetOnCompile([](TPSScript* AScript) {
        AScript->AddRegisteredPTRVariable(QStringLiteral("X"), QStringLiteral("Integer"));
        AScript->AddFunction(&RequestStop, QStringLiteral("procedure Interrupt;"));
    });
    qint32 x = 0;
    script.SetOnExecute([&x](TPSScript* AScript) {
        AScript->SetPointerToData(u"X", &x, AScript->FindBaseType(btS32));
    });
    script.Script() = QStringLiteral("begin\n  X := 0;\n  try\n    while True do\n    begin\n"
                                     "      X := X + 1;\n      if X = 5 then Interrupt;\n    end;\n"
                                     "  except\n    X := -1;\n  end;\nend.")
                          .split(QLatin1Char('\n'));
    ASSERT_TRUE(script.Compile());
    EXPECT_FALSE(script.Execute());
    EXPECT_TRUE(script.Stopped());
    EXPECT_FALSE(script.StepLimitExceeded());
    EXPECT_EQ(x, 5);
    x = 0;
    EXPECT_FALSE(script.Execute());
    EXPECT_TRUE(script.Stopped());
    EXPECT_EQ(x, 0); // nothing ran
    TPSScript::RequestStop(false);
    EXPECT_FALSE(script.Execute()); // runs again, up to its next stop
    EXPECT_EQ(x, 5);
    TPSScript::RequestStop(false);
}

} // namespace
