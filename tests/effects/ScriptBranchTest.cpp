// Conditions on a comparison, which the compiler turns into one jump on the
// comparison: every statement that branches decides as the comparison's value
// does, NaN included, and a loop built on such a jump is charged for every
// instruction it runs.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

const char* const Comparisons[] = {"=", "<>", "<", "<=", ">", ">="};

// A script that compares every pair of AValues (of type AType) with every
// comparison and counts in "bad" each statement that decides otherwise than the
// comparison's value: if, while, repeat, and for integers also a test against 0,
// case and for.
QString ConditionScript(const QString& AType, const QStringList& AValues, bool AIntegers) {
    const int n = int(AValues.size());
    QString s = QStringLiteral("var V: array[0..%1] of %2; i, j, k, m: Integer; a, b: %2;\n"
                               "  c: Boolean; bad: Integer;\nbegin\n")
                    .arg(n - 1)
                    .arg(AType);
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("  V[%1] := %2;\n").arg(i).arg(AValues[i]);
    s += QStringLiteral("  for i := 0 to %1 do\n  for j := 0 to %1 do\n  begin\n"
                        "    a := V[i]; b := V[j];\n")
             .arg(n - 1);
    // Each check adds the difference without a branch of its own.
    auto check = [](const QString& ACondition, const QString& AStatement, const QString& AGot) {
        return QStringLiteral("    c := %1;\n    %2\n    bad := bad + Abs(%3 - Ord(c));\n")
            .arg(ACondition, AStatement, AGot);
    };
    for (const char* op : Comparisons) {
        const QString cond = QStringLiteral("a %1 b").arg(QLatin1String(op));
        s += check(cond, QStringLiteral("if %1 then k := 1 else k := 0;").arg(cond),
                   QStringLiteral("k"));
        s += check(cond, QStringLiteral("k := 0; while %1 do begin k := 1; Break; end;").arg(cond),
                   QStringLiteral("k"));
        s += check(
            cond,
            QStringLiteral("k := 0; repeat k := k + 1; if k = 2 then Break; until %1;").arg(cond),
            QStringLiteral("(2 - k)"));
    }
    if (AIntegers) {
        for (const char* cond : {"a = 0", "a <> 0", "0 = a", "0 <> a"})
            s += check(QLatin1String(cond),
                       QStringLiteral("if %1 then k := 1 else k := 0;").arg(QLatin1String(cond)),
                       QStringLiteral("k"));
        s += check(QStringLiteral("a = 0"),
                   QStringLiteral("case a of 0: k := 1; 2: k := 0; else k := 0; end;"),
                   QStringLiteral("k"));
        s += check(QStringLiteral("a = 2"),
                   QStringLiteral("case a of 0: k := 0; 2: k := 1; else k := 0; end;"),
                   QStringLiteral("k"));
        // As many passes as the range holds, none for an empty one.
        s += QStringLiteral("    if (a > -10) and (a < 10) and (b > -10) and (b < 10) then\n"
                            "    begin\n"
                            "      k := 0; for m := a to b do k := k + 1;\n"
                            "      bad := bad + Abs(k - Max(0, b - a + 1));\n"
                            "      k := 0; for m := b downto a do k := k + 1;\n"
                            "      bad := bad + Abs(k - Max(0, b - a + 1));\n    end;\n");
    }
    s += QStringLiteral("  end;\n  State := bad;\nend.");
    return s;
}

TEST(ScriptBranch, ConditionsDecideAsTheComparisonsValue) {
    const struct {
        const char* Type;
        QStringList Values;
        bool Integers;
        const char* Fused; // one of the jumps on a comparison the code must hold
    } cases[] = {
        {"Integer", {"-3", "0", "2", "2", "2147483647", "-2147483648"}, true, "JmpFLtI"},
        {"Int64", {"5000000000", "-5000000000", "0", "1"}, false, "JmpFGeI"},
        {"Double", {"-1.5", "0", "2", "2", "Sqrt(-1)", "1e300 * 1e300"}, false, "JmpFLtF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TScriptFixture f;
        const QString source = ConditionScript(QLatin1String(c.Type), c.Values, c.Integers);
        ASSERT_TRUE(f.Compile(source)) << f.FirstMessage().toStdString();
        ASSERT_TRUE(f.Script.Execute()) << f.Script.ExecErrorText().toStdString();
        EXPECT_EQ(f.State, 0) << f.Script.Disassembly().toStdString();
        EXPECT_TRUE(f.Script.Disassembly().contains(QLatin1String(c.Fused)));
    }
}

// Steps one run of ASource is charged, measured through a large allowance, and the
// number of instructions in its code.
qint64 StepsOfOneRun(const QString& ASource, qint64* AInstructions = nullptr) {
    TScriptFixture f;
    EXPECT_TRUE(f.Compile(ASource)) << f.FirstMessage().toStdString();
    f.Script.SetStepAllowance(TPSScript::MaxSteps);
    EXPECT_TRUE(f.Script.Execute()) << f.Script.ExecErrorText().toStdString();
    if (AInstructions) {
        // One line a routine heads, then one line an instruction.
        const QStringList lines =
            f.Script.Disassembly().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        *AInstructions = lines.size() - 1;
    }
    return TPSScript::MaxSteps - f.Script.StepAllowance();
}

// Every pass of a loop costs exactly as many steps as the instructions it runs,
// whichever way its jump on a comparison goes: all of the main block but the
// instructions that a pass does not run.
TEST(ScriptBranch, ALoopOnAComparisonIsChargedForEveryInstruction) {
    const struct {
        const char* Source;
        int Outside; // instructions outside a pass: the Halt, the first pass's branch
    } loops[] = {
        {"var I: Integer;\nbegin\n  while I < %1 do I := I + 1;\nend.", 1},
        {"var I: Integer;\nbegin\n  repeat I := I + 1; until I >= %1;\nend.", 1},
        {"begin\n  while X < %1 do X := X + 1;\nend.", 1},
        {"var I: Integer;\nbegin\n  while I <> %1 do if I = 0 then I := 1 else I := I + 1;\nend.",
         4},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.Source);
        qint64 instructions = 0;
        const qint64 once = StepsOfOneRun(QString::fromLatin1(loop.Source).arg(300), &instructions);
        const qint64 twice = StepsOfOneRun(QString::fromLatin1(loop.Source).arg(600));
        EXPECT_EQ(twice - once, 300 * (instructions - loop.Outside));
    }
}

} // namespace
