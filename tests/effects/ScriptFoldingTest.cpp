// Every arithmetic and bitwise operator gives the same result whether the
// compiler folds it (both operands constant) or the machine runs it (both in
// variables), and fails in the same way when it fails.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs each operation twice, once on constants and once on variables, and compares the two
// outcomes with each other. The table therefore holds no expected results: a mistake made alike in
// both ways goes unnoticed here. Each row is written into two generated programs that store the
// result in r, and Outcome turns a compile error, a run-time error or the value of r into one
// comparable text. Both programs go through the same fixture, the constant one first.
struct TFoldCase {
    const char* Type; // of both operands
    const char* Left;
    const char* Op;
    const char* Right;
};

// clang-format off
const TFoldCase FoldCases[] = {
    {"Integer", "7", "+", "3"}, {"Integer", "2147483647", "+", "1"}, {"Integer", "-2147483648", "-", "1"},
    {"Integer", "65536", "*", "65536"}, {"Integer", "-7", "*", "3"},
    {"Integer", "7", "div", "2"}, {"Integer", "-7", "div", "2"}, {"Integer", "-2147483648", "div", "-1"},
    {"Integer", "7", "div", "0"}, {"Integer", "-7", "mod", "2"}, {"Integer", "7", "mod", "-2"},
    {"Integer", "-2147483648", "mod", "-1"}, {"Integer", "7", "mod", "0"},
    {"Integer", "12", "and", "10"}, {"Integer", "12", "or", "3"}, {"Integer", "-12", "xor", "10"},
    {"Integer", "1", "shl", "31"}, {"Integer", "1", "shl", "32"}, {"Integer", "3", "shl", "33"},
    {"Integer", "-1", "shr", "28"}, {"Integer", "-8", "shr", "33"}, {"Integer", "7", "/", "2"},
    {"Integer", "7", "/", "0"}, {"Integer", "0", "/", "0"},
    {"Cardinal", "0", "-", "1"}, {"Cardinal", "4294967295", "+", "1"}, {"Cardinal", "4294967295", "*", "2"},
    {"Cardinal", "4294967295", "div", "16"}, {"Cardinal", "4294967295", "shr", "4"}, {"Cardinal", "1", "shl", "31"},
    {"Int64", "9223372036854775807", "+", "1"}, {"Int64", "3000000000", "*", "3"},
    {"Int64", "-9223372036854775807", "div", "-1"}, {"Int64", "-3000000000", "mod", "7"},
    {"Int64", "1", "shl", "63"}, {"Int64", "-1", "shr", "60"}, {"Int64", "5", "mod", "0"},
    {"Double", "1.5", "+", "2.25"}, {"Double", "1.5", "-", "2.25"}, {"Double", "1.5", "*", "-2"},
    {"Double", "1", "/", "3"}, {"Double", "1", "/", "0"}, {"Double", "-1", "/", "0"}, {"Double", "0", "/", "0"},
    {"Boolean", "True", "and", "False"}, {"Boolean", "True", "or", "False"}, {"Boolean", "True", "xor", "True"},
};
// clang-format on

void PrintTo(const TFoldCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Type << ' ' << ACase.Left << ' ' << ACase.Op << ' ' << ACase.Right;
}

// What a compile or a run made of the operation: the result as text, or the kind
// of error ("zero" for a division by zero, "invalid" for any other).
std::string Outcome(TScriptFixture& AFixture, const QString& ASource) {
    if (!AFixture.Compile(ASource)) {
        const QString message = AFixture.FirstMessage();
        return message.endsWith(QStringLiteral("ゼロで割っています")) ? "zero" : "invalid";
    }
    if (!AFixture.Script.Execute()) {
        const QString error = AFixture.Script.ExecErrorText();
        return error.contains(QStringLiteral("ゼロで割りました")) ? "zero" : "invalid";
    }
    return AFixture.Value(QStringLiteral("r")).toStdString();
}

class ScriptFolding : public testing::TestWithParam<TFoldCase> {};

TEST_P(ScriptFolding, FoldedAndRunGiveTheSameOutcome) {
    const TFoldCase& c = GetParam();
    const QString type = QString::fromUtf8(c.Type);
    const QString op = QString::fromUtf8(c.Op);
    // Int64 holds any Integer or Cardinal result uncut, so a difference in width between the two
    // ways stays visible: 2147483647 + 1 could otherwise be 2147483648 in one and look the same as
    // -2147483648 after the store. The operator / gives a real even for integers, as 7 / 2 = 3.5,
    // and needs a Double.
    const QString resultType = type == QLatin1String("Boolean") ? type
                               : op == QLatin1String("/") || type == QLatin1String("Double")
                                   ? QStringLiteral("Double")
                                   : QStringLiteral("Int64");
    // This arg overload fills all places in one pass, so inserted text is not searched for markers
    // again.
    const QString folded =
        QStringLiteral("const A: %1 = %2; B: %1 = %3;\nvar r: %4;\n"
                       "begin\n  r := A %5 B;\nend.")
            .arg(type, QString::fromUtf8(c.Left), QString::fromUtf8(c.Right), resultType, op);
    const QString run =
        QStringLiteral("var a, b: %1; r: %4;\n"
                       "begin\n  a := %2; b := %3;\n  r := a %5 b;\nend.")
            .arg(type, QString::fromUtf8(c.Left), QString::fromUtf8(c.Right), resultType, op);
    TScriptFixture f;
    const std::string foldedOutcome = Outcome(f, folded);
    // This has to be the second compile: the disassembly examined below must be that of the
    // program with variables.
    const std::string runOutcome = Outcome(f, run);
    EXPECT_EQ(foldedOutcome, runOutcome) << f.Script.Disassembly().toStdString();
    // The variables really reach the machine's instruction.
    EXPECT_TRUE(f.Script.Disassembly().contains(QLatin1String("GetG")));
}

INSTANTIATE_TEST_SUITE_P(Operators, ScriptFolding, testing::ValuesIn(FoldCases));

} // namespace
