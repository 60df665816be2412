// The built-in routines of the script language and the arithmetic they share with
// constant folding: integer wrapping, real-to-integer conversion, the string
// routines with their 1-based positions, and the number formats of the language.
#pragma once

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>

// Built-in routines run by the Builtin instruction; stack effects as for opcodes.
enum class TPSBuiltin : qint32 {
    AbsI,        // (n -- |n|), wrapping at 32 bits
    AbsL,        // (n -- |n|), 64 bits
    AbsF,        // (r -- |r|)
    SqrI,        // (n -- n*n), wrapping at 32 bits
    SqrL,        // (n -- n*n), 64 bits
    SqrF,        // (r -- r*r)
    Sin,         // (r -- sin r)
    Cos,         // (r -- cos r)
    Tan,         // (r -- tan r)
    ArcTan,      // (r -- arctan r)
    Exp,         // (r -- e^r)
    Ln,          // (r -- ln r), error for r <= 0
    Power,       // (b e -- b^e)
    Round,       // (r -- n), half to even, error outside Int64
    Trunc,       // (r -- n), toward zero, error outside Int64
    Ceil,        // (r -- n)
    Floor,       // (r -- n)
    Int,         // (r -- r'), integral part
    Frac,        // (r -- r'), fractional part
    Odd,         // (n -- b)
    MinI,        // (a b -- min)
    MaxI,        // (a b -- max)
    MinF,        // (a b -- min)
    MaxF,        // (a b -- max)
    LengthS,     // (s -- n)
    LengthA,     // (a -- n); b: element size
    SetLengthS,  // (p n -- ) p: address of a string cell
    SetLengthA,  // (p n -- ) p: address of an array cell; b: element size
    Copy,        // (s i n -- s')
    Pos,         // (sub s -- n)
    Delete,      // (p i n -- ) p: address of a string cell
    Insert,      // (sub p i -- ) p: address of a string cell
    UpperCase,   // (s -- s')
    LowerCase,   // (s -- s')
    Trim,        // (s -- s')
    TrimLeft,    // (s -- s')
    TrimRight,   // (s -- s')
    IntToStr,    // (n -- s)
    StrToInt,    // (s -- n), error when s is no Integer
    StrToInt64,  // (s -- n), error when s is no Int64
    StrToIntDef, // (s d -- n)
    FloatToStr,  // (r -- s)
    StrToFloat,  // (s -- r), error when s is no number
};

// The cells a built-in routine takes from and puts on the operand stack, as its
// row above says.
struct TPSBuiltinEffect {
    int Pops;
    int Pushes;
};

constexpr TPSBuiltinEffect PSBuiltinEffect(TPSBuiltin ABuiltin) {
    switch (ABuiltin) {
    case TPSBuiltin::Power:
    case TPSBuiltin::MinI:
    case TPSBuiltin::MaxI:
    case TPSBuiltin::MinF:
    case TPSBuiltin::MaxF:
    case TPSBuiltin::Pos:
    case TPSBuiltin::StrToIntDef:
        return {2, 1};
    case TPSBuiltin::SetLengthS:
    case TPSBuiltin::SetLengthA:
        return {2, 0};
    case TPSBuiltin::Copy:
        return {3, 1};
    case TPSBuiltin::Delete:
    case TPSBuiltin::Insert:
        return {3, 0};
    default:
        return {1, 1};
    }
}

// Steps a routine counts beside its instruction where its work takes many times
// an instruction's time whatever its data: the number texts, the functions of the
// math library, and a new string's allocation.
constexpr qint64 PSBuiltinFixedSteps(TPSBuiltin AId) {
    switch (AId) {
    case TPSBuiltin::FloatToStr:
        return 200;
    case TPSBuiltin::StrToFloat:
        return 50;
    case TPSBuiltin::IntToStr:
    case TPSBuiltin::StrToInt:
    case TPSBuiltin::StrToInt64:
    case TPSBuiltin::StrToIntDef:
    case TPSBuiltin::Power:
        return 16;
    case TPSBuiltin::Sin:
    case TPSBuiltin::Cos:
    case TPSBuiltin::Tan:
    case TPSBuiltin::ArcTan:
    case TPSBuiltin::Exp:
    case TPSBuiltin::Ln:
    case TPSBuiltin::Copy:
    case TPSBuiltin::UpperCase:
    case TPSBuiltin::LowerCase:
    case TPSBuiltin::Trim:
    case TPSBuiltin::TrimLeft:
    case TPSBuiltin::TrimRight:
        return 8;
    default:
        return 0;
    }
}

namespace PSRuntime {

inline qint64 WrapS32(qint64 AValue) {
    return qint64(qint32(quint32(quint64(AValue))));
}
inline qint64 WrapU32(qint64 AValue) {
    return qint64(quint32(quint64(AValue)));
}
inline qint64 AddS64(qint64 A, qint64 B) {
    return qint64(quint64(A) + quint64(B));
}
inline qint64 SubS64(qint64 A, qint64 B) {
    return qint64(quint64(A) - quint64(B));
}
inline qint64 MulS64(qint64 A, qint64 B) {
    return qint64(quint64(A) * quint64(B));
}

// Wraps an integer into the range of an integer storage kind (btU8 .. btS64).
qint64 WrapTo(qint64 AValue, int ABaseType);

// Real to Int64 with rounding half to even (Round) or toward zero (Trunc); nothing
// when the value is not finite or outside Int64.
std::optional<qint64> RoundToInt64(double AValue);
std::optional<qint64> TruncToInt64(double AValue);

// Default number text: 15 significant digits, no trailing zeros, exponent form for
// very large or small magnitudes ("0.1", "1E20", "1.5E-7").
QString FloatToStr(double AValue);
// Integer text as the language reads it: optional blanks before, a sign, decimal
// digits or $/0x hexadecimal; nothing when malformed or outside [ALow, AHigh].
std::optional<qint64> StrToInt(const QString& AText, qint64 ALow, qint64 AHigh);
std::optional<double> StrToFloat(const QString& AText);

QString Copy(const QString& AText, qint64 AIndex, qint64 ACount);
// Linear in both lengths whatever the texts: a short needle is compared at every
// place, a long one searched without ever going back in the text.
qint64 Pos(const QString& ASub, const QString& AText);
// The work of that search, at most, in characters compared one block at a time.
qint64 PosWork(qint64 ASubChars, qint64 ATextChars);
void Delete(QString& AText, qint64 AIndex, qint64 ACount);
void Insert(const QString& ASub, QString& AText, qint64 AIndex);
QString UpperCase(const QString& AText); // a..z only
QString LowerCase(const QString& AText); // A..Z only
QString Trim(const QString& AText);      // characters up to the blank, both ends
QString TrimLeft(const QString& AText);
QString TrimRight(const QString& AText);

} // namespace PSRuntime
