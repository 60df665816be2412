// Compile errors with their positions, run-time errors that keep what ran before
// them, the step budget, and the component's life cycle around failures.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A program that must not compile. Message holds the whole text with its row and column, so moving
// a token in Source or rewording a message in the compiler means changing the expected text as
// well.
struct TCompileCase {
    const char* Source;
    const char* Message; // message 0, word for word
};

// clang-format off
const TCompileCase CompileCases[] = {
    {"begin\n  Foo := 1;\nend.", "[エラー] (2行 3列): 識別子「Foo」が定義されていません"},
    {"program P;\nuses Math;\nbegin end.",
     "[エラー] (2行 1列): 「uses」は使えません: スクリプトから見えるのは組み込みのルーチンとホストの変数とルーチンだけです"},
    {"begin\n  X := 1\n  Y := 2;\nend.", "[エラー] (3行 3列): 「;」が必要ですが識別子「Y」があります"},
    {"var s: string;\nbegin\n  State := s;\nend.", "[エラー] (3行 12列): 型が一致しません: 「Integer」と「string」"},
    {"begin\n  State := 1.5;\nend.", "[エラー] (2行 12列): 型が一致しません: 「Integer」と「Double」"},
    {"begin\n  X := ;\nend.", "[エラー] (2行 8列): 式が必要ですが「;」があります"},
    {"begin\n  X := 1;\nend", "[エラー] (3行 4列): 「.」が必要ですがファイルの終わりがあります"},
    {"begin\n  X := 'abc;\nend.", "[エラー] (2行 8列): 文字列が閉じていません"},
    {"begin { never closed\nend.", "[エラー] (1行 7列): コメントが閉じていません"},
    {"var a: Integer;\nvar a: Double;\nbegin end.", "[エラー] (2行 5列): 識別子「a」が重複しています"},
    {"procedure P; forward;\nbegin P; end.", "[エラー] (1行 11列): forward 宣言か外部宣言の本体がありません: 「P」"},
    {"begin\n  Break;\nend.", "[エラー] (2行 3列): BREAK がループの外にあります"},
    {"const N = 1 div 0;\nbegin end.", "[エラー] (1行 13列): ゼロで割っています"},
    {"var a: array[1..3] of Integer;\nbegin a[4] := 1; end.", "[エラー] (2行 9列): 定数式が部分範囲の境界を超えています"},
    {"begin\n  X := Random(1);\nend.", "[エラー] (2行 8列): 実引数が足りません"},
    {"begin\n  if X then State := 1;\nend.", "[エラー] (2行 6列): 型が一致しません: 「Boolean」と「Double」"},
    {"unit U;\ninterface\nend.", "[エラー] (1行 1列): スクリプトはユニットではなくプログラムでなければなりません"},
    // The globals of a script share one memory budget: each array alone would fit.
    {"var A, B, C, D, E, F: array[0..262143] of Integer;\nbegin end.",
     "[エラー] (1行 20列): メモリーが足りません: スクリプトには 64 MB より多く必要です"},
    {"type R = record A, B: array[0..262143] of Integer; end;\nbegin end.", "[エラー] (1行 20列): データ型が大きすぎます"},
};
// clang-format on

class ScriptCompileError : public testing::TestWithParam<TCompileCase> {};

// Source is decoded as UTF-8 and compiled in a fresh fixture. Exactly one message may result, so a
// program that also set off follow-on errors would fail here. The position is where the compiler
// noticed the error: with the semicolon missing after X := 1, that is row 3, column 3, where Y
// stands.
TEST_P(ScriptCompileError, ReportsFirstMessageWithPosition) {
    TScriptFixture f;
    EXPECT_FALSE(f.Compile(QString::fromUtf8(GetParam().Source)));
    // Asserted rather than expected, so the test stops before reading a message that may not be
    // there.
    ASSERT_EQ(f.Script.CompilerMessageCount(), 1);
    EXPECT_EQ(f.FirstMessage().toStdString(), GetParam().Message);
}

// No name generator is given, so googletest numbers the cases by their place in the table. A case
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Programs, ScriptCompileError, testing::ValuesIn(CompileCases));

// A program that compiles but fails while running. Row counts from 1 over the line breaks in
// Source, and Error is the bare text without a position.
struct TRunCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* Name;
    const char* Source;
    const char* Error;
    int Row;
    const char* Kept; // a variable assigned before the failing statement
};

// clang-format off
const TRunCase RunCases[] = {
    {"DivisionByZero", "var n: Integer;\nbegin\n  X := 5;\n  State := 1 div n;\n  X := 6;\nend.",
     "ゼロで割りました", 4, "X=5"},
    {"RealDivisionByZero", "begin\n  X := 5;\n  Y := X / 0;\nend.", "実数をゼロで割りました", 3, "X=5"},
    {"RealDivisionByZeroGlobal", "var d: Double;\nbegin\n  X := 5;\n  Y := X / d;\nend.", "実数をゼロで割りました", 4, "X=5"},
    {"RealDivisionByZeroHostInteger", "begin\n  X := 5;\n  Y := (X - 5) / BaseX;\nend.", "実数の演算ができません", 3, "X=5"},
    {"IndexOutOfRange", "var a: array[0..2] of Integer; i: Integer;\nbegin\n  X := 5;\n  i := 3;\n  a[i] := 1;\nend.",
     "値が範囲を超えています", 5, "X=5"},
    {"DynamicIndexOutOfRange", "var a: array of Integer;\nbegin\n  X := 5;\n  a[0] := 1;\nend.", "値が範囲を超えています", 4, "X=5"},
    {"FailedConversion", "begin\n  X := 5;\n  State := StrToInt('12a');\nend.", "「12a」は整数として正しくありません", 3, "X=5"},
    {"UncaughtRaise", "begin\n  X := 5;\n  raise Exception.Create('stop here');\nend.", "stop here", 3, "X=5"},
    {"RecursionTooDeep", "procedure R; begin R; end;\nbegin\n  X := 5;\n  R;\nend.", "スタックがあふれました", 1, "X=5"},
    {"StepBudget", "begin\n  X := 5;\n  while True do\n    Y := Y + 1;\nend.",
     "ステップ数が上限を超えました: スクリプトが 10000000 ステップより多く動きました", 3, "X=5"},
    {"StringGrowthIsCapped", "var s: string;\nbegin\n  X := 5;\n  s := 'ab';\n  while True do\n    s := s + s;\nend.",
     "メモリーが足りません", 6, "X=5"},
    {"StepBudgetCannotBeCaught", "begin\n  X := 5;\n  repeat try while True do ; except end; until False;\nend.",
     "ステップ数が上限を超えました: スクリプトが 10000000 ステップより多く動きました", 3, "X=5"},
    // One budget for everything a script holds, not a cap per array: each inner
    // array would fit on its own.
    {"NestedArraysShareOneBudget",
     "var A: array of array of Integer; I: Integer;\nbegin\n  X := 5;\n  SetLength(A, 1000);\n"
     "  for I := 0 to 999 do\n    SetLength(A[I], 100000);\nend.",
     "メモリーが足りません", 6, "X=5"},
    {"OutOfMemoryCannotBeCaught",
     "var A: array of array of Integer; I: Integer;\nbegin\n  X := 5;\n  SetLength(A, 1000);\n"
     "  for I := 0 to 999 do\n    try SetLength(A[I], 100000); except X := 6; end;\nend.",
     "メモリーが足りません", 6, "X=5"},
    // Work counts by size: 200 copies of an 8 M-character string are far fewer
    // than ten million loop steps, but far more work.
    {"StringWorkCountsBySize",
     "var S, T: string; I: Integer;\nbegin\n  X := 5;\n  SetLength(S, 8000000);\n"
     "  for I := 1 to 200 do\n    T := Copy(S, 2, 8000000);\nend.",
     "ステップ数が上限を超えました: スクリプトが 10000000 ステップより多く動きました", 6, "X=5"},
    {"BlockCopyCountsBySize",
     "var A, B: array[0..50000] of Integer; I: Integer;\nbegin\n  X := 5;\n"
     "  for I := 1 to 1000 do\n    A := B;\nend.",
     "ステップ数が上限を超えました: スクリプトが 10000000 ステップより多く動きました", 5, "X=5"},
};
// clang-format on

void PrintTo(const TRunCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

class ScriptRunError : public testing::TestWithParam<TRunCase> {};

// Runs a program up to its failure, checks text, row and the assignment made before it, then uses
// the same fixture for a second program to show that nothing of the failure lingers.
TEST_P(ScriptRunError, EndsRunAtFailingStatementKeepingEarlierAssignments) {
    const TRunCase& c = GetParam();
    TScriptFixture f;
    ASSERT_TRUE(f.Compile(QString::fromUtf8(c.Source))) << f.FirstMessage().toStdString();
    EXPECT_FALSE(f.Script.Execute());
    EXPECT_EQ(f.Script.ExecErrorText().toStdString(), c.Error);
    // The row is that of the innermost statement. In RecursionTooDeep it is 1, inside R, and not
    // 4, where the main block calls R.
    EXPECT_EQ(f.Script.ExecErrorRow(), c.Row);
    // For "X=5" the part before the equals sign, X, is looked up, and the value must come back as
    // the whole text "X=5". In OutOfMemoryCannotBeCaught this also proves that the handler never
    // ran, since it would have left X at 6.
    EXPECT_EQ(f.Value(QString::fromUtf8(c.Kept).section('=', 0, 0)).toStdString(), c.Kept);
    // The next run starts afresh.
    f.Compile("begin X := 7; end.");
    // The result of the compile just above is not checked there. If it failed, it would show up
    // here, because a script that did not compile does not execute.
    EXPECT_TRUE(f.Script.Execute());
    EXPECT_EQ(f.X, 7);
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptRunError, testing::ValuesIn(RunCases),
                         [](const testing::TestParamInfo<TRunCase>& AInfo) {
                             // Gives readable test names in place of numbers, so one case can be
                             // picked with a filter.
                             return std::string(AInfo.param.Name);
                         });

// A run-time error names the chain of calls that reached it, innermost first; a
// deep one is cut short.
TEST(ScriptRunError, NamesTheChainOfCalls) {
    // R(20) calls itself down to R(0), which makes 21 calls of R plus the main block, 22 entries
    // in all. The trace shows the innermost and eight callers, and counts the other 13: twelve
    // more of R and the main block.
    const QString recursion = QStringLiteral("3行（R）") +
                              QStringLiteral("、呼び出し元 3行（R）").repeated(8) +
                              QStringLiteral("、ほか 13 件の呼び出し");
    // The first two programs divide by State without giving it a value first, so they rely on the
    // fixture starting it at zero.
    const struct {
        const char* Source;
        QString Trace;
    } cases[] = {
        {"begin\n  X := 1 div State;\nend.", QStringLiteral("2行")},
        {"procedure Bounce;\nbegin\n  State := 1 div State;\nend;\n"
         "procedure Move;\nbegin\n  Bounce;\nend;\nbegin\n  X := 1;\n  Move;\nend.",
         QStringLiteral("3行（Bounce）、呼び出し元 7行（Move）、呼び出し元 11行")},
        {"procedure R(N: Integer);\nbegin\n  if N = 0 then X := 1 div N else R(N - 1);\nend;\n"
         "begin\n  R(20);\nend.",
         recursion},
    };
    for (const auto& c : cases) {
        TScriptFixture f;
        ASSERT_TRUE(f.Compile(QString::fromUtf8(c.Source))) << f.FirstMessage().toStdString();
        EXPECT_FALSE(f.Script.Execute());
        EXPECT_EQ(f.Script.ExecErrorText().toStdString(), "ゼロで割りました");
        // Each outer entry gives the row of the call it was making, such as 7 where Move calls
        // Bounce. The main block has no routine name, so its row stands alone.
        EXPECT_EQ(f.Script.ExecErrorTrace().toStdString(), c.Trace.toStdString())
            << f.Script.Disassembly().toStdString();
    }
}

// Nests statements, parentheses, unary operators and types 20,000 deep in turn. Each must end in
// an ordinary compile error and not in an exhausted native stack, which would take the test
// process down.
TEST(ScriptCompileLimits, DeepNestingFailsCleanly) {
    TScriptFixture f;
    const QString deep[] = {
        "begin " + QString("begin ").repeated(20000) + QString("end ").repeated(20000) + "end.",
        "begin X := " + QString("(").repeated(20000) + "1" + QString(")").repeated(20000) +
            "; end.",
        "var b: Boolean; begin b := " + QString("not ").repeated(20000) + "True; end.",
        "type T = " + QString("array of ").repeated(20000) + "Integer; begin end.",
    };
    for (const QString& source : deep) {
        EXPECT_FALSE(f.Compile(source));
        // Only the ending shared by the "too deep" or "too long" kind of message is checked, so
        // the four programs may be refused by different limits.
        EXPECT_TRUE(f.FirstMessage().contains("すぎます")) << f.FirstMessage().toStdString();
    }
}

// The global n keeps its value between runs of one compiled program, so two runs bring X to 2. A
// failed compile must not leave the earlier program runnable: Execute returns false and X stays at
// 2.
TEST(ScriptLifeCycle, FailedCompileRunsNothingUntilTheNextSuccess) {
    TScriptFixture f;
    ASSERT_TRUE(f.Compile("var n: Integer; begin n := n + 1; X := n; end."));
    f.Script.Execute();
    f.Script.Execute();
    EXPECT_EQ(f.X, 2);
    EXPECT_FALSE(f.Compile("begin X := ; end."));
    EXPECT_FALSE(f.Script.Execute());
    EXPECT_EQ(f.X, 2);
    // A successful compile starts the globals at zero again.
    ASSERT_TRUE(f.Compile("var n: Integer; begin n := n + 1; X := n; end."));
    f.Script.Execute();
    EXPECT_EQ(f.X, 1);
}

// The script is compiled twice on purpose. If registrations survived a compile, the second one
// would meet a Value that already exists, and the expectation inside the event would catch it.
TEST(ScriptLifeCycle, CompileEventRegistersAnewEachTime) {
    TPSScript script;
    int compiles = 0;
    qint32 value = 0;
    script.SetOnCompile([&](TPSScript* AScript) {
        ++compiles;
        EXPECT_TRUE(AScript->AddRegisteredPTRVariable("Value", "Integer"));
    });
    script.SetOnExecute([&](TPSScript* AScript) {
        // Names match without regard to case. The two refused calls that follow, one with the
        // wrong type and one with an unknown name, must leave this binding intact, or the run
        // could not turn 2 into 42.
        EXPECT_TRUE(AScript->SetPointerToData("value", &value, AScript->FindBaseType(btS32)));
        EXPECT_FALSE(AScript->SetPointerToData("Value", &value, AScript->FindBaseType(btDouble)));
        EXPECT_FALSE(AScript->SetPointerToData("Missing", &value, AScript->FindBaseType(btS32)));
    });
    // Registration is accepted only during the compile event, so a call from outside it returns
    // false.
    EXPECT_FALSE(script.AddRegisteredPTRVariable("Late", "Integer"));
    script.Script() << "begin"
                    << "  Value := Value + 40;"
                    << "end.";
    ASSERT_TRUE(script.Compile());
    ASSERT_TRUE(script.Compile());
    EXPECT_EQ(compiles, 2);
    value = 2;
    EXPECT_TRUE(script.Execute());
    EXPECT_EQ(value, 42);
}

// A host may bind by name before every run: what counts is the name it passes now,
// in any case and encoding, not the address it was passed from.
TEST(ScriptLifeCycle, BindingByNameFollowsEveryChange) {
    TPSScript script;
    script.SetOnCompile([](TPSScript* AScript) {
        AScript->AddRegisteredPTRVariable("Value", "Integer");
        AScript->AddRegisteredPTRVariable("Other", "Integer");
    });
    script.Script() << "begin Value := Value + 1; Other := Other + 100; end.";
    ASSERT_TRUE(script.Compile());
    // Fetched once after the compile and used for all the bindings below, since the script is not
    // compiled again in this test.
    const TPSTypeRec* i = script.FindBaseType(btS32);
    qint32 a = 1, b = 10;
    // Room for seven characters and the terminator. Longer names need a larger buffer, because the
    // copy below does not check the length.
    char name[8];
    const auto bind = [&](const char* AName, qint32* AData) {
        std::strcpy(name, AName); // one buffer, new content each time
        return script.SetPointerToData(QLatin1StringView(name), AData, i);
    };
    ASSERT_TRUE(bind("Value", &a));
    ASSERT_TRUE(bind("Other", &b));
    ASSERT_TRUE(script.Execute());
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 110);
    // The two variables swap targets, with the new name written at the same address as the old
    // one. A lookup remembered by address would go wrong here. The run then makes b 110 + 1 = 111
    // and a 2 + 100 = 102.
    ASSERT_TRUE(bind("Value", &b));
    ASSERT_TRUE(script.SetPointerToData(QStringLiteral("OTHER"), &a, i));
    // A mere prefix of a registered name must not match, and the failed call must leave the
    // bindings as they were.
    ASSERT_FALSE(bind("Valu", &a));
    ASSERT_TRUE(script.Execute());
    EXPECT_EQ(b, 111);
    EXPECT_EQ(a, 102);
    // Other is still bound to a, so both variables now share one integer, and a single run adds 1
    // and 100 to it: 102 becomes 203.
    ASSERT_TRUE(script.SetPointerToData(u8"value", &a, i));
    ASSERT_TRUE(script.Execute());
    EXPECT_EQ(a, 203);
}

// No pointer is ever set, yet the script runs, and the variable keeps its value from run to run:
// 0, 1.5, 3.0. These values are exact in binary, so comparing for equality is sound.
TEST(ScriptLifeCycle, UnboundHostVariableUsesPrivateStorage) {
    TPSScript script;
    script.SetOnCompile(
        [](TPSScript* AScript) { AScript->AddRegisteredPTRVariable("Value", "Double"); });
    script.Script() << "begin Value := Value + 1.5; end.";
    ASSERT_TRUE(script.Compile());
    EXPECT_TRUE(script.Execute());
    EXPECT_TRUE(script.Execute());
    EXPECT_EQ(script.GetVariable("Value").FloatValue, 3.0);
}

TEST(ScriptLifeCycle, BadHostRegistrationsFailTheCompile) {
    TPSScript script;
    script.SetOnCompile([](TPSScript* AScript) {
        // The result of the registration is not looked at here. The misspelt type must surface as
        // a failed compile, with the unknown name in its first message.
        AScript->AddFunction(&TestSqrt, "function Sqrt(const AValue: Dubble): Double;");
    });
    script.Script() << "begin end.";
    EXPECT_FALSE(script.Compile());
    EXPECT_TRUE(script.CompilerMessageText(0).contains("識別子「Dubble」が定義されていません"));
}

// Works on plain 64-bit values and knows nothing of the declared types. Narrowing the arguments
// and the result is left to the script engine, which is what the test below checks.
qint64 SumOfIntegers(const qint64* AArgs, int ACount) {
    qint64 sum = 0;
    for (int i = 0; i < ACount; ++i)
        sum += AArgs[i];
    return sum;
}

// A routine on integers gets its arguments converted to the parameter types, and its
// result is wrapped into the result type; a declaration with any other type fails.
TEST(ScriptLifeCycle, IntegerHostRoutinesTakeAndGiveIntegers) {
    TPSScript script;
    // Captured by reference in the compile event, so assigning a new text further down changes
    // what the next compile registers.
    QString declaration = QStringLiteral("function Sum(A: Byte; const B: Int64): Byte;");
    script.SetOnCompile([&](TPSScript* AScript) {
        // Expected to succeed for the bad declarations too: those are refused by the compile as a
        // whole, not by this call.
        EXPECT_TRUE(AScript->AddFunction(&SumOfIntegers, declaration));
    });
    script.Script() << "var n, m: Integer; begin n := Sum(300, 10); m := Sum(1, $100000000) "
                       "+ Sum(2, 3); end.";
    ASSERT_TRUE(script.Compile()) << script.CompilerMessageText(0).toStdString();
    ASSERT_TRUE(script.Execute()) << script.ExecErrorText().toStdString();
    // As a Byte, 300 becomes 44, and 44 + 10 = 54 still fits the Byte result.
    EXPECT_EQ(script.GetVariable("n").IntValue, (300 % 256 + 10) % 256);
    // 1 + $100000000 has 1 as its low byte, so the first call gives 1. The second gives 5, and
    // their sum is 6.
    EXPECT_EQ(script.GetVariable("m").IntValue, 1 + 5);
    for (const char* bad : {"function Sum(A: Double): Integer;", "function Sum(A: Integer): Real;",
                            "function Sum(S: string): Integer;"}) {
        SCOPED_TRACE(bad);
        declaration = QString::fromLatin1(bad);
        EXPECT_FALSE(script.Compile());
    }
}

// The -1 marks a wrong argument count, which would then show up as a wrong sum in the test.
double Mix(const double* AArgs, int ACount) {
    return ACount == 2 ? AArgs[0] + AArgs[1] : -1;
}

// A routine on reals gets its arguments as reals of their parameter types, and its
// result is rounded to a Single result; a declaration with any other type fails.
TEST(ScriptLifeCycle, RealHostRoutinesTakeAndGiveReals) {
    TPSScript script;
    QString declaration = QStringLiteral("function Mix(A: Double; const B: Single): Single;");
    script.SetOnCompile(
        [&](TPSScript* AScript) { EXPECT_TRUE(AScript->AddFunction(&Mix, declaration)); });
    script.Script() << "var r, s: Double; begin r := Mix(0.1, 0.2); s := Mix(1, 2) * 2; end.";
    ASSERT_TRUE(script.Compile()) << script.CompilerMessageText(0).toStdString();
    ASSERT_TRUE(script.Execute()) << script.ExecErrorText().toStdString();
    // Only B is a Single, so 0.2 is rounded before the addition while 0.1 keeps double precision.
    // The sum is then rounded once more for the Single result, and the expected value repeats
    // these steps in order.
    EXPECT_EQ(script.GetVariable("r").FloatValue, double(float(0.1 + double(float(0.2)))));
    EXPECT_EQ(script.GetVariable("s").FloatValue, 6.0);
    for (const char* bad :
         {"function Mix(A: Integer): Double;", "function Mix(A: Double): Integer;",
          "function Mix(S: string): Double;"}) {
        SCOPED_TRACE(bad);
        declaration = QString::fromLatin1(bad);
        EXPECT_FALSE(script.Compile());
        // Checks the reason as well, so a declaration refused for something else, such as a syntax
        // error, does not pass.
        EXPECT_TRUE(script.CompilerMessageText(0).contains(
            "実数のホストのルーチンの引数と戻り値は実数型でなければなりません"));
    }
}

// The integer constant 16 is accepted for a Double parameter, but 1.5 is not accepted for an
// Integer one: conversion goes only from integer to real.
TEST(ScriptLifeCycle, HostRoutineArgumentsFollowTheDeclaration) {
    TScriptFixture f;
    // Random takes Integers: a real argument does not compile; Sqrt takes a Double.
    EXPECT_FALSE(f.Compile("begin State := Random(1.5, 2); end."));
    ASSERT_TRUE(f.Compile("begin X := Sqrt(16); State := Random(5, 1); end."));
    EXPECT_TRUE(f.Script.Execute());
    EXPECT_EQ(f.X, 4.0);
    EXPECT_EQ(f.State, 1);
}

} // namespace

namespace {

// A host routine is a plain function without a context argument, so the test hands it the script,
// and takes back the outcome, through these globals.
TPSScript* Reentered = nullptr;
// Starts as true so that the test passes only if the routine was really called and its compile was
// refused.
bool ReenteredCompile = true;

// Tries both forbidden calls from inside a running script, and reports the inner run to the script
// as 1 or 0.
TPSValue CompileAgain(const TPSValue*, int) {
    ReenteredCompile = Reentered->Compile();
    return TPSValue::FromInteger(Reentered->Execute() ? 1 : 0);
}

} // namespace

// The refusals must not disturb the outer run, which still ends successfully. n becomes 1, then 1
// + 0 * 10 = 1. An inner run that succeeded would make Again return 1 and add 10.
TEST(ScriptLifeCycle, HostRoutineCannotRecompileOrRerunTheRunningScript) {
    TPSScript script;
    Reentered = &script;
    script.SetOnCompile([](TPSScript* AScript) {
        AScript->AddFunction(&CompileAgain, "function Again: Integer;");
    });
    script.Script() << "var n: Integer; begin n := n + 1; n := n + Again * 10; end.";
    ASSERT_TRUE(script.Compile());
    EXPECT_TRUE(script.Execute());
    EXPECT_FALSE(ReenteredCompile);
    EXPECT_EQ(script.GetVariable("n").IntValue, 1);
}
