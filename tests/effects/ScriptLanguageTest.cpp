// Script programs with the values their variables must hold after a number of
// runs. Each case is a small program; the expectations sit beside it.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs small script programs through the engine and compares the variables they leave behind with
// expected text. Each row of the table becomes one test: a fresh host fixture compiles the row's
// source once, executes it the stated number of times, then reads back the listed variables.
// Compilation must succeed before the first run, and every run must succeed before a value is
// read, so a failure in either ends that test early. State is carried from run to run inside one
// test but not between tests, as the fixture is local to the test body.
struct TCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores; googletest rejects a duplicate or a name with spaces when it
    // registers the tests.
    const char* Name;
    // Whole program text in UTF-8, written as adjacent literals that the compiler joins. The "\n"
    // inside them are real line breaks for the script, so the row printed for a runtime error
    // counts these lines, not the lines of the table.
    const char* Source;
    // Number of executions after the single compilation. One is enough unless the case is about
    // what survives a run: GlobalsPersistAcrossRuns adds 1 to n and 'a' to s each time, so 4 runs
    // must give n=4 and s=aaaa. With 0 the program would only be compiled, and the expectations
    // would see the variables as they stood before any run.
    int Runs;
    // The text must match exactly, so a real is written the way the script language prints it: 1 /
    // 3 is 0.333333333333333, and 7 / 2 is 3.5. An empty string is "b=" with nothing after the
    // sign. Elements of arrays and fields of records are checked by having the program copy them
    // to a plain variable. In DynamicArrays b shares a's storage, so b[0] := 9 also changes a[0];
    // a[4] is then 9 + 2, and EnableTime receives 11.
    std::vector<const char*> Expect; // "Name=value"
};

// clang-format off
const TCase Cases[] = {
    {"EffectProtocol",
     "program P;\n"
     "begin\n"
     "  if State = 0 then begin EnableTime := Random(10, 20); DX := Random(-5, 5) / 2; DY := -3; end\n"
     "  else begin X := X + DX; Y := Y + DY; DY := DY + 0.5; end;\n"
     "end.",
     1, {"EnableTime=10", "DX=-2.5", "DY=-3", "X=0"}},
    {"NoHeaderAndCaseInsensitive",
     "VAR n: INTEGER; BEGIN N := n + 1; x := N * 2 END.", 3, {"n=3", "X=6"}},
    {"Comments",
     "{ brace } (* paren *) var a: Integer; // line\nbegin a := 1 { a := 2 } ; (* a := 3 *) end.",
     1, {"a=1"}},
    {"IntegerWrapsAt32Bits",
     "var a, b, c: Integer; d: Cardinal; e: Int64; begin a := 2147483647; a := a + 1;\n"
     "b := -2147483648; b := b - 1; c := 65536 * 65536; d := 0; d := d - 1;\n"
     "e := 2147483647; e := e + 1; end.",
     1, {"a=-2147483648", "b=2147483647", "c=0", "d=4294967295", "e=2147483648"}},
    {"NarrowTypesWrap",
     "var b: Byte; w: Word; s: ShortInt; begin b := 255; b := b + 1; w := 65535; Inc(w);\n"
     "s := 127; Inc(s); end.",
     1, {"b=0", "w=0", "s=-128"}},
    {"DivModTruncateTowardZero",
     "var a, b, c, d: Integer; begin a := -7 div 2; b := -7 mod 2; c := 7 div -2; d := 7 mod -2; end.",
     1, {"a=-3", "b=-1", "c=-3", "d=1"}},
    {"SlashIsAlwaysReal",
     "var r: Double; begin r := 7 / 2; X := 1 / 3; end.", 1, {"r=3.5", "X=0.333333333333333"}},
    {"RoundHalfToEven",
     "var a, b, c, d, e: Integer; begin a := Round(0.5); b := Round(1.5); c := Round(2.5);\n"
     "d := Round(-2.5); e := Round(2.6); end.",
     1, {"a=0", "b=2", "c=2", "d=-2", "e=3"}},
    {"TruncIntFrac",
     "var a: Integer; begin a := Trunc(-3.7); X := Int(-3.7); Y := Frac(3.25); end.",
     1, {"a=-3", "X=-3", "Y=0.25"}},
    {"BooleanOpsEvaluateBothSides",
     "var n: Integer; b: Boolean;\n"
     "function Touch(v: Boolean): Boolean; begin n := n + 1; Result := v; end;\n"
     "begin b := Touch(False) and Touch(True); b := b or Touch(False); b := not b xor False; end.",
     1, {"n=3", "b=True"}},
    {"BitwiseOnIntegers",
     "var a, b, c, d, e, f: Integer; begin a := 12 and 10; b := 12 or 3; c := 12 xor 10; d := not 0;\n"
     "e := 1 shl 31; f := -1 shr 28; end.",
     1, {"a=8", "b=15", "c=6", "d=-1", "e=-2147483648", "f=15"}},
    {"InWithSetConstructor",
     "var a, b, c: Boolean; begin State := 3; a := State in [0, 2..4]; b := State in [0, 1];\n"
     "c := 'x' in ['a'..'z']; end.",
     1, {"a=True", "b=False", "c=True"}},
    {"GlobalsPersistAcrossRuns",
     "var n: Integer; s: string; begin n := n + 1; s := s + 'a'; end.", 4, {"n=4", "s=aaaa"}},
    {"ConstSections",
     "const N = 10; M = N * 2 + 1; Name = 'ab'; R: Double = 2; Half = 1 / 2;\n"
     "var a: Integer; s: string; begin a := M; s := Name + 'c'; X := R * Half; end.",
     1, {"a=21", "s=abc", "X=1"}},
    {"EnumsAndCase",
     "type TDir = (dUp, dDown, dLeft); var d: TDir; n, m: Integer;\n"
     "begin d := dLeft; n := Ord(d); case n of 0: m := 10; 1, 2: m := 20; else m := 30; end;\n"
     "case d of dUp..dDown: State := 1; else State := 2 end; end.",
     1, {"n=2", "m=20", "State=2"}},
    {"CaseRangesAndElse",
     "var r: string; i: Integer; begin for i := 0 to 12 do case i of 0: r := r + 'z'; 1..3: r := r + 'a';\n"
     "5, 7, 9..10: r := r + 'b' else r := r + '-' end; end.",
     1, {"r=zaaa-b-b-bb--"}},
    {"Records",
     "type TP = record X, Y: Double; N: Integer; end; var a, b: TP;\n"
     "begin a.X := 1.5; a.N := 3; b := a; b.X := 2; X := a.X + b.X; State := b.N; end.",
     1, {"X=3.5", "State=3"}},
    {"StaticArrays",
     "var a: array[1..5] of Integer; m: array[0..2, 0..2] of Integer; i, s: Integer;\n"
     "begin for i := 1 to 5 do a[i] := i * i; for i := Low(a) to High(a) do s := s + a[i];\n"
     "m[1, 2] := 7; m[2][1] := 8; State := m[1][2] + m[2, 1]; EnableTime := Length(a); end.",
     1, {"s=55", "State=15", "EnableTime=5"}},
    {"DynamicArrays",
     "var a, b: array of Integer; i: Integer;\n"
     "begin SetLength(a, 3); for i := 0 to High(a) do a[i] := i + 1; b := a; b[0] := 9;\n"
     "SetLength(a, 5); a[4] := a[0] + a[1]; State := Length(a); EnableTime := a[4]; BaseX := b[0]; end.",
     1, {"State=5", "EnableTime=11", "BaseX=9"}},
    {"ResizeDuringElementStore",
     "var a: array of Integer; n: Integer;\n"
     "function Grow: Integer; begin SetLength(a, 1000); Result := 1; end;\n"
     "begin SetLength(a, 1); a[0] := Grow; n := Length(a); end.",
     1, {"n=1000"}},
    {"OrdinalForLoops",
     "type TDir = (dUp, dDown, dLeft, dRight); var c: Char; d: TDir; s: string; n: Integer; b: Boolean;\n"
     "begin for c := 'a' to 'e' do s := s + c; for d := Low(TDir) to High(TDir) do n := n * 10 + Ord(d);\n"
     "d := Succ(dUp); b := d = dDown; case b of True: State := 1; False: State := 2; end;\n"
     "for c := 'c' downto 'a' do s := s + UpperCase(c); end.",
     1, {"s=abcdeCBA", "n=123", "b=True", "State=1"}},
    {"ParameterModes",
     "var a, b, c: Integer;\n"
     "procedure P(v: Integer; var r: Integer; const k: Integer; out o: Integer);\n"
     "begin v := v + 1; r := r + v + k; o := 5; end;\n"
     "begin a := 1; b := 10; P(a, b, 100, c); end.",
     1, {"a=1", "b=112", "c=5"}},
    {"VarParameterOnHostVariable",
     "procedure Twice(var v: Double); begin v := v * 2; end;\n"
     "begin X := 1.25; Twice(X); end.",
     1, {"X=2.5"}},
    {"ResultAndFunctionName",
     "var a, b: Integer; function F(n: Integer): Integer; begin F := n * 2; end;\n"
     "function G(n: Integer): Integer; begin Result := n + 1; Result := Result * 3; end;\n"
     "begin a := F(4); b := G(1); end.",
     1, {"a=8", "b=6"}},
    {"RecursionAndForward",
     "var a, b: Integer; function IsOdd(n: Integer): Boolean; forward;\n"
     "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := IsOdd(n - 1); end;\n"
     "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1); end;\n"
     "function Fib(n: Integer): Integer; begin if n < 2 then Exit(n); Result := Fib(n - 1) + Fib(n - 2); end;\n"
     "begin a := Fib(20); if IsOdd(7) then b := 1; end.",
     1, {"a=6765", "b=1"}},
    {"ExitLeavesRoutine",
     "var a: Integer; procedure P; begin a := 1; Exit; a := 2; end; begin P; end.", 1, {"a=1"}},
    {"LoopsBreakContinue",
     "var i, s, n: Integer; begin for i := 10 downto 1 do begin if i = 8 then Continue; if i = 3 then Break;\n"
     "s := s + i; end; i := 0; while True do begin Inc(i); if i > 5 then Break; end;\n"
     "repeat Inc(n); if Odd(n) then Continue; until n >= 6; State := i; EnableTime := n; end.",
     1, {"s=41", "State=6", "EnableTime=6"}},
    {"ForLoopToHighInteger",
     "var i, n: Integer; begin for i := 2147483646 to 2147483647 do Inc(n); end.", 1, {"n=2"}},
    {"ForLoopEmptyRange",
     "var i, n: Integer; begin n := 0; for i := 5 to 1 do Inc(n); end.", 1, {"n=0"}},
    {"TryExceptFinally",
     "var s: string; n: Integer;\n"
     "begin try n := 1 div n; s := 'no'; except on E: EDivByZero do s := E.Message; end;\n"
     "try try raise Exception.Create('boom'); finally s := s + '/fin'; end; except s := s + '/caught'; end; end.",
     1, {"s=ゼロで割りました/fin/caught"}},
    {"ExceptElseAndReraise",
     "var s: string;\n"
     "begin try try StrToInt('x1') except on E: EDivByZero do s := 'wrong'; else begin s := 'else'; raise; end; end;\n"
     "except on E: EConvertError do s := s + ':' + E.Message; end; end.",
     1, {"s=else:「x1」は整数として正しくありません"}},
    {"BreakThroughFinally",
     "var s: string; i: Integer; begin for i := 1 to 3 do try if i = 2 then Break; s := s + 'a'; finally s := s + 'f'; end; end.",
     1, {"s=aff"}},
    {"Strings",
     "var s, t, u: string; p, l: Integer; c: Char;\n"
     "begin s := 'Hello World'; t := Copy(s, 7, 100); p := Pos('o', s); l := Length(s); c := s[5];\n"
     "u := s; Delete(u, 1, 6); Insert('-', u, 3); s[1] := 'J'; end.",
     1, {"s=Jello World", "t=World", "p=5", "l=11", "c=o", "u=Wo-rld"}},
    {"StringEdges",
     "var a, b, c, d: string; begin a := Copy('abc', 0, 2); b := Copy('abc', 4, 1); c := Copy('abc', 2, -1);\n"
     "d := 'abc'; Delete(d, 0, 1); Insert('x', d, 99); end.",
     1, {"a=ab", "b=", "c=", "d=abcx"}},
    {"StringRoutines",
     "var a, b, c, d: string; e: Integer; begin a := UpperCase('abC1é'); b := LowerCase('ABc'); c := Trim('  x y '#9);\n"
     "d := IntToStr(-42) + 'x'; e := StrToInt(' -12') + StrToIntDef('zz', 7) + StrToInt('$10'); end.",
     1, {"a=ABC1é", "b=abc", "c=x y", "d=-42x", "e=11"}},
    {"FloatToStrDefaultFormat",
     "var a, b, c, d, e, f, g: string; begin a := FloatToStr(0.1); b := FloatToStr(1E20); c := FloatToStr(1/3);\n"
     "d := FloatToStr(100); e := FloatToStr(0.00001); f := FloatToStr(-1.5E-7); g := FloatToStr(123456789012345678); end.",
     1, {"a=0.1", "b=1E20", "c=0.333333333333333", "d=100", "e=1E-5", "f=-1.5E-7", "g=1.23456789012346E17"}},
    {"MathBuiltins",
     "var a, b, c: Integer; begin a := Abs(-5); X := Abs(-2.5); b := Sqr(7); Y := Sqr(1.5); DX := Power(2, 10);\n"
     "DY := Round(Sin(Pi / 2) * 100 + Cos(0) + Exp(0) + Ln(1) + ArcTan(0) + Tan(0)); c := Max(3, Min(10, 7)); end.",
     1, {"a=5", "X=2.5", "b=49", "Y=2.25", "DX=1024", "DY=102", "c=7"}},
    {"OrdinalBuiltins",
     "var a, b, d: Integer; c: Char; o: Boolean; begin a := Ord('A'); c := Chr(66); b := Succ(5) + Pred(5);\n"
     "o := Odd(3); d := High(Integer); Inc(d); end.",
     1, {"a=65", "c=B", "b=10", "o=True", "d=-2147483648"}},
    {"IncDecWithAmount",
     "var a: Integer; arr: array[0..1] of Integer; begin a := 5; Inc(a, 10); Dec(a, 3); arr[1] := 4; Inc(arr[1]); Dec(arr[1], a); end.",
     1, {"a=12"}},
    {"HostVariableArithmetic",
     "begin DX := 1.5; DY := -2; X := 1; Y := 4; X := X + DX; Y := Y - DY; DX := DX * DY;\n"
     "DY := DY + 0.5; X := X * 2; Y := Y - 0.25; State := Round(DY * 10); DY := X - Y; end.",
     1, {"X=5", "Y=5.75", "DX=-3", "State=-15", "DY=-0.75"}},
    {"MixedArithmeticPromotes",
     "var i: Integer; begin i := 3; X := i + 0.5; Y := i * 2; DX := 5 div 2 + 0.25; end.",
     1, {"X=3.5", "Y=6", "DX=2.25"}},
    {"SingleRoundsOnStore",
     "var s: Single; t: string; begin s := 0.1; t := FloatToStr(s); end.", 1, {"t=0.100000001490116"}},
    {"CharAndStringMix",
     "var s: string; c: Char; begin c := 'a'; s := c + 'b' + c; if s > 'aa' then State := 1; end.",
     1, {"s=aba", "State=1"}},
    {"LocalDeclarations",
     "function Sum(n: Integer): Integer; const K = 2; type TA = array[0..3] of Integer;\n"
     "var a: TA; i: Integer; begin for i := 0 to 3 do a[i] := i * K; Result := 0;\n"
     "for i := 0 to 3 do Result := Result + a[i]; end; begin State := Sum(0); end.",
     1, {"State=12"}},
    {"TypedArrayConstant",
     "const T: array[0..3] of Integer = (5, 6, 7, 8); var i, s: Integer; begin for i := 0 to 3 do s := s + T[i]; end.",
     1, {"s=26"}},
    {"RecordsInArraysAndParams",
     "type TV = record X, Y: Double; end; TVs = array[0..1] of TV; var v: TVs;\n"
     "function Len2(p: TV): Double; begin Result := p.X * p.X + p.Y * p.Y; end;\n"
     "procedure Move(var p: TV; d: Double); begin p.X := p.X + d; end;\n"
     "begin v[1].X := 3; v[1].Y := 4; Move(v[1], 1); X := Len2(v[1]); end.",
     1, {"X=32"}},
};
// clang-format on

void PrintTo(const TCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

// Needs no members: the base supplies GetParam, and the script state lives in the test body. The
// class name ties the test body to the instantiation below, so all three must agree.
class ScriptLanguage : public testing::TestWithParam<TCase> {};

// The body runs once for each row of the table, and a failing row does not keep the others from
// running.
TEST_P(ScriptLanguage, ComputesExpectedValues) {
    // A reference is enough here, since googletest keeps the parameter alive for as long as the
    // test runs.
    const TCase& c = GetParam();
    // Created anew for each test, so a program can count on the starting values of the host
    // variables. EffectProtocol needs this: State is 0 on its only run, so the first branch is
    // taken, Random gives its lower bound, and EnableTime becomes 10 and DX becomes -5 / 2 = -2.5.
    TScriptFixture f;
    // An assertion rather than an expectation, because running a program that did not compile
    // would only bury the real cause. The first compiler message is fetched only when the check
    // fails. Decoding as UTF-8 matters for sources with characters beyond ASCII, such as the é in
    // StringRoutines.
    ASSERT_TRUE(f.Compile(QString::fromUtf8(c.Source))) << f.FirstMessage().toStdString();
    // All runs use the same compiled script and the same host variables, with no reset in between;
    // that is what lets n reach 3 in NoHeaderAndCaseInsensitive. The first run that fails leaves
    // the test at once, so its error text, position and disassembly describe that run. A program
    // that raises on purpose must therefore catch its exception itself.
    for (int i = 0; i < c.Runs; ++i)
        ASSERT_TRUE(f.Script.Execute())
            << f.Script.ExecErrorText().toStdString() << " at " << f.Script.ExecErrorRow() << ":"
            << f.Script.ExecErrorCol() << "\n"
            << f.Script.Disassembly().toStdString();
    // Values are read only after the last run, so what they held in between is not checked. The
    // loop goes on after a mismatch, and one test run shows every wrong variable of the program.
    for (const char* e : c.Expect) {
        // Decoded from UTF-8 like the source, so that the Japanese error messages expected by the
        // exception cases compare as characters.
        const QString expect = QString::fromUtf8(e);
        // Takes the text before the first equals sign: "DX=-2.5" gives DX. Later equals signs stay
        // part of the value, so an expected string may contain them. An entry without any sign
        // would be taken whole as the name.
        const QString name = expect.section(QLatin1Char('='), 0, 0);
        // The variable's text comes back with its name in front, so the whole entry is compared
        // and needs no further splitting; for an empty string both sides are "b=". Going through
        // std::string makes googletest print both sides as readable text. The disassembly is added
        // only on a mismatch, to show which instructions led to the value.
        EXPECT_EQ(f.Value(name).toStdString(), expect.toStdString())
            << f.Script.Disassembly().toStdString();
    }
}

// The whole array is taken with its length, so a new row in the table becomes a test without a
// change here. The rows are copied, but their character pointers still refer to string literals,
// which last as long as the program.
INSTANTIATE_TEST_SUITE_P(Programs, ScriptLanguage, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& AInfo) {
                             // Replaces the default numbering, so a case can be picked with a
                             // filter by its name, as in
                             // Programs/ScriptLanguage.ComputesExpectedValues/Records, and keeps
                             // that name when rows are added or moved.
                             return std::string(AInfo.param.Name);
                         });

} // namespace
