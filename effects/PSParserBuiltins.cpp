// The script compiler's built-in routines: one table row for each, with what it
// takes and returns, and the one routine that reads a plain row's arguments; the
// routines whose types decide their code have an emitter of their own.
#include "effects/PSParserUnit.h"

namespace {

using enum TPSArgKind;
using enum TPSResultKind;
using B = TPSBuiltin;

} // namespace

// PSRuntimeUnit.h gives each operation's stack effect.
const TPSBuiltinRow TPSParser::Builtins[] = {
    {"abs", {}, Own, {B::AbsF, B::AbsI, B::AbsL}, &TPSParser::BuiltinAbsSqr},
    {"sqr", {}, Own, {B::SqrF, B::SqrI, B::SqrL}, &TPSParser::BuiltinAbsSqr},
    {"sin", {Real}, Double, {B::Sin}},
    {"cos", {Real}, Double, {B::Cos}},
    {"tan", {Real}, Double, {B::Tan}},
    {"arctan", {Real}, Double, {B::ArcTan}},
    {"exp", {Real}, Double, {B::Exp}},
    {"ln", {Real}, Double, {B::Ln}},
    {"power", {Real, Real}, Double, {B::Power}},
    {"round", {Real}, Int64, {B::Round}},
    {"trunc", {Real}, Int64, {B::Trunc}},
    {"ceil", {Real}, Integer, {B::Ceil}},
    {"floor", {Real}, Integer, {B::Floor}},
    {"int", {Real}, Double, {B::Int}},
    {"frac", {Real}, Double, {B::Frac}},
    {"odd", {}, Own, {B::Odd}, &TPSParser::BuiltinOdd},
    {"ord", {}, Own, {}, &TPSParser::BuiltinOrd},
    {"chr", {}, Own, {}, &TPSParser::BuiltinChr},
    {"succ", {}, Own, {}, &TPSParser::BuiltinSuccPred, 1},
    {"pred", {}, Own, {}, &TPSParser::BuiltinSuccPred, -1},
    {"inc", {}, Own, {}, &TPSParser::BuiltinIncDec, 1},
    {"dec", {}, Own, {}, &TPSParser::BuiltinIncDec, -1},
    {"low", {}, Own, {B::LengthS, B::LengthA}, &TPSParser::BuiltinLowHigh, 0},
    {"high", {}, Own, {B::LengthS, B::LengthA}, &TPSParser::BuiltinLowHigh, 1},
    {"length", {}, Own, {B::LengthS, B::LengthA}, &TPSParser::BuiltinLength},
    {"setlength", {}, Own, {B::SetLengthS, B::SetLengthA}, &TPSParser::BuiltinSetLength},
    {"copy", {Str, Int, OptCount}, String, {B::Copy}},
    {"pos", {Str, Str}, Integer, {B::Pos}},
    {"delete", {VarStr, Int, Int}, Void, {B::Delete}},
    {"insert", {Str, VarStr, Int}, Void, {B::Insert}},
    {"uppercase", {Str}, String, {B::UpperCase}},
    {"lowercase", {Str}, String, {B::LowerCase}},
    {"trim", {Str}, String, {B::Trim}},
    {"trimleft", {Str}, String, {B::TrimLeft}},
    {"trimright", {Str}, String, {B::TrimRight}},
    {"inttostr", {Int}, String, {B::IntToStr}},
    {"strtoint", {Str}, Integer, {B::StrToInt}},
    {"strtoint64", {Str}, Int64, {B::StrToInt64}},
    {"strtointdef", {Str, Int}, Integer, {B::StrToIntDef}},
    {"floattostr", {Real}, String, {B::FloatToStr}},
    {"strtofloat", {Str}, Double, {B::StrToFloat}},
    {"min", {}, Own, {B::MinF, B::MinI}, &TPSParser::BuiltinMinMax},
    {"max", {}, Own, {B::MaxF, B::MaxI}, &TPSParser::BuiltinMinMax},
};

// The index stored in the symbol is the routine's row number in Builtins, the form in which
// ParseBuiltin takes it.
void TPSParser::DeclareBuiltins() {
    for (int i = 0; i < int(std::size(Builtins)); ++i) {
        TPSSym s;
        s.Kind = TPSSymKind::Builtin;
        s.Index = i;
        FSystem.insert(QString::fromLatin1(Builtins[i].Name), s);
    }
}

// Compiles one call whose name has already been read. A plain row's arguments are compiled left to
// right and followed by a single operation, Ops[0]. A row with an emitter is handed over once the
// "(" is consumed, so the emitter has to read the arguments and the ")" itself. An empty
// expression comes back after an error.
TPSExpr TPSParser::ParseBuiltin(int ARow, const TPSToken& AAt) {
    const TPSBuiltinRow& row = Builtins[ARow];
    if (!Expect(TPSTok::LParen))
        return {};
    if (row.Emitter)
        return (this->*row.Emitter)(row, AAt);
    // The size test comes first so that a row may fill the whole of Args without a closing NoArg.
    for (int i = 0; i < int(std::size(row.Args)) && row.Args[i] != NoArg; ++i) {
        const TPSArgKind arg = row.Args[i];
        // An optional count reads its own comma, hence the continue past the shared one below.
        // Left out, it becomes the largest 32-bit number: copy(s, 3) compiles like copy(s, 3,
        // 2147483647).
        if (arg == OptCount) {
            if (Accept(TPSTok::Comma))
                ParseValue(TInt64);
            else
                FEmit.Emit(TPSOp::PushI, INT32_MAX);
            continue;
        }
        if (i > 0)
            Expect(TPSTok::Comma);
        // The routine changes this argument, so it is parsed as a variable and passed by address.
        // No conversion is applied, so the type must itself be a string: a Char variable is
        // refused.
        if (arg == VarStr) {
            const TPSToken& at = Cur();
            TPSLValue lv;
            if (!ParseVariable(lv, true))
                return {};
            if (lv.Type->Kind != TPSKind::String) {
                ErrorAt(at,
                        QStringLiteral("型が一致しません: 「string」と「%1」").arg(lv.Type->Name));
                return {};
            }
            ToAddr(lv);
        } else {
            // Integer arguments are widened to Int64 whatever the routine returns, so the
            // operation sees one integer form and one real form.
            ParseValue(arg == Real ? TDouble : arg == Int ? TInt64 : TString);
        }
    }
    Expect(TPSTok::RParen);
    // Errors of the commas, the values and the closing bracket are gathered here, before any
    // operation is emitted for them.
    if (FFailed)
        return {};
    EmitBuiltin(row.Ops[0], AAt);
    return Typed(ResultType(row.Result));
}

// Own and Void end in the default and give no type. Rows marked Own have an emitter that sets the
// type, so for plain rows a null type means a call without a value, as with delete and insert.
const TPSType* TPSParser::ResultType(TPSResultKind AKind) const {
    switch (AKind) {
    case Double:
        return TDouble;
    case Integer:
        return TInteger;
    case Int64:
        return TInt64;
    case Boolean:
        return TBoolean;
    case String:
        return TString;
    default:
        return nullptr;
    }
}

// The position is marked before the operation is emitted, so that it applies to that instruction.
// AB is the operation's extra operand; the array operations get the element size through it.
void TPSParser::EmitBuiltin(TPSBuiltin AOp, const TPSToken& AAt, qint32 AB) {
    MarkPos(AAt);
    FEmit.EmitBuiltin(AOp, AB);
}

// The argument's type picks the operation, so the row must list its operations in the order real,
// 32-bit, 64-bit.
TPSExpr TPSParser::BuiltinAbsSqr(const TPSBuiltinRow& ARow, const TPSToken& AAt) {
    const TPSToken& at = Cur();
    TPSExpr e = ParseExpr();
    Expect(TPSTok::RParen);
    if (FFailed)
        return {};
    if (Is(e.Type, TPSKind::Real)) {
        Materialize(e);
        EmitBuiltin(ARow.Ops[0], AAt);
        return Typed(TDouble);
    }
    if (!Is(e.Type, TPSKind::Int)) {
        ErrorAt(at, QStringLiteral("型が一致しません: 「Double」と「%1」").arg(e.Type->Name));
        return {};
    }
    // Cardinal counts as wide because its values need not fit an Integer: abs of a Cardinal
    // holding 4000000000 has to give an Int64. A subrange such as 0..3000000000 has the same base
    // and goes the same way.
    const bool wide = e.Type->Base == btS64 || e.Type->Base == btU32;
    Materialize(e);
    EmitBuiltin(ARow.Ops[wide ? 2 : 1], AAt);
    return Typed(wide ? TInt64 : TInteger);
}

// Both arguments are on the stack before their types are compared, because the type of the first
// can't settle the operation until the second is known.
TPSExpr TPSParser::BuiltinMinMax(const TPSBuiltinRow& ARow, const TPSToken& AAt) {
    const TPSToken& at = Cur();
    TPSExpr a = ParseExpr();
    Materialize(a);
    Expect(TPSTok::Comma);
    TPSExpr b = ParseExpr();
    Materialize(b);
    Expect(TPSTok::RParen);
    if (FFailed)
        return {};
    if (!a.Type->IsNumeric() || !b.Type->IsNumeric()) {
        ErrorAt(at,
                QStringLiteral("型が一致しません: 「%1」と「%2」").arg(a.Type->Name, b.Type->Name));
        return {};
    }
    // One real argument makes the whole call real: min(1, 2.5) converts the 1 and uses the first
    // operation. The flag for the first argument tells ConvertOnTop that it lies beneath the
    // second one.
    const bool real = a.Type->Kind == TPSKind::Real || b.Type->Kind == TPSKind::Real;
    if (real) {
        ConvertOnTop(a, TDouble, true);
        ConvertOnTop(b, TDouble, false);
    }
    EmitBuiltin(ARow.Ops[real ? 0 : 1], AAt);
    return Typed(real ? TDouble : IntResult(a.Type, b.Type));
}

// Odd of a constant is a constant.
TPSExpr TPSParser::BuiltinOdd(const TPSBuiltinRow& ARow, const TPSToken& AAt) {
    const TPSToken& at = Cur();
    TPSExpr e = ParseExpr();
    Coerce(e, TInt64, at);
    Expect(TPSTok::RParen);
    if (FFailed)
        return {};
    if (e.IsConst) {
        // Testing the low bit works for negative numbers too: -3 and 1 gives 1, which is True. The
        // result is 0 or 1, the two values of Boolean.
        e.Value.I = e.Value.I & 1;
        e.Type = TBoolean;
        return e;
    }
    EmitBuiltin(ARow.Ops[0], AAt);
    return Typed(TBoolean);
}

// The one argument of Ord, Chr, Succ and Pred, which must be ordinal.
bool TPSParser::ParseOrdinalArg(TPSExpr& AOut) {
    const TPSToken& at = Cur();
    AOut = ParseExpr();
    Expect(TPSTok::RParen);
    // The type is looked at only after a successful parse, since a failed one may have left none.
    return !FFailed && CheckOrdinal(AOut, at);
}

// No code is emitted, because an ordinal value is already held as its number; just the type
// changes. Ord of the constant 'A' therefore stays a constant, 65. Int64 and Cardinal arguments
// keep their own type, as their values might not fit an Integer.
TPSExpr TPSParser::BuiltinOrd(const TPSBuiltinRow&, const TPSToken&) {
    TPSExpr e;
    if (!ParseOrdinalArg(e))
        return {};
    e.Type = e.Type->Kind == TPSKind::Int && (e.Type->Base == btS64 || e.Type->Base == btU32)
                 ? e.Type
                 : TInteger;
    return e;
}

// A constant is cut to 16 bits here and other values by a conversion at run time. Chr(65601) is
// 65601 - 65536 = 65, the letter A.
TPSExpr TPSParser::BuiltinChr(const TPSBuiltinRow&, const TPSToken&) {
    TPSExpr e;
    if (!ParseOrdinalArg(e))
        return {};
    if (e.IsConst)
        e.Value.I = quint16(e.Value.I);
    else
        FEmit.Emit(TPSOp::Conv, btChar);
    e.Type = TChar;
    return e;
}

TPSExpr TPSParser::BuiltinSuccPred(const TPSBuiltinRow& ARow, const TPSToken&) {
    TPSExpr e;
    if (!ParseOrdinalArg(e))
        return {};
    // A constant is computed while compiling. For integers the sum is wrapped to the type's base,
    // so succ(MaxInt) goes from 2147483647 to -2147483648.
    if (e.IsConst) {
        e.Value.I = PSRuntime::AddS64(e.Value.I, ARow.Step);
        if (e.Type->Kind == TPSKind::Int)
            e.Value.I = PSRuntime::WrapTo(e.Value.I, e.Type->Base);
        return e;
    }
    // Pred adds its step of -1, so both routines share the 64-bit addition; the conversion then
    // brings the sum back to the argument's type.
    FEmit.Emit(TPSOp::PushI, ARow.Step);
    FEmit.Emit(TPSOp::AddL);
    FEmit.EmitConv(e.Type);
    return e;
}

// Inc and Dec change a variable in place, by one or by an integer amount.
TPSExpr TPSParser::BuiltinIncDec(const TPSBuiltinRow& ARow, const TPSToken& AAt) {
    const TPSToken& at = Cur();
    TPSLValue lv;
    if (!ParseVariable(lv, true))
        return {};
    if (!lv.Type->IsOrdinal()) {
        ErrorAt(at, QStringLiteral("順序型が必要です"));
        return {};
    }
    // A character picked out of a string is a Char and so passes the ordinal test above; it has to
    // be refused separately.
    if (lv.Mode == TPSLValue::StrChar) {
        ErrorAt(at, QStringLiteral("変数が必要です"));
        return {};
    }
    // What the store needs is prepared before the amount is parsed, so the target is settled ahead
    // of the amount's code.
    FEmit.PrepareStore(lv);
    bool amount = false;
    TPSAside aside;
    if (Accept(TPSTok::Comma)) {
        // The amount is compiled after the load; keep its code aside.
        amount = true;
        FEmit.StartAside(aside);
        TPSExpr e = ParseExpr();
        if (!FFailed && !Is(e.Type, TPSKind::Int)) {
            ErrorAt(at, QStringLiteral("順序型が必要です"));
            return {};
        }
        Materialize(e);
        FEmit.EndAside(aside);
    }
    Expect(TPSTok::RParen);
    if (FFailed)
        return {};
    MarkPos(AAt);
    // The lambda supplies the code between the load and the store. Dec(x, 3) loads x, pushes the 3
    // kept aside, subtracts, converts to the type of x and stores. Without an amount, the row's
    // step of 1 or -1 is added instead, which is why subtraction appears in one branch alone.
    ReadModifyWrite(lv, [&] {
        if (!amount) {
            FEmit.Emit(TPSOp::PushI, ARow.Step);
            FEmit.Emit(TPSOp::AddL);
        } else {
            FEmit.EmitAside(aside);
            FEmit.Emit(ARow.Step > 0 ? TPSOp::AddL : TPSOp::SubL);
        }
        FEmit.EmitConv(lv.Type);
    });
    return {};
}

// Low and High of a type or of a value: constants, except High of a string or a
// dynamic array.
TPSExpr TPSParser::BuiltinLowHigh(const TPSBuiltinRow& ARow, const TPSToken& AAt) {
    const TPSToken& at = Cur();
    // Step is no amount in these two rows: 0 selects Low and 1 selects High.
    const bool high = ARow.Step == 1;
    const TPSType* type = nullptr;
    const TPSSym* sym = Check(TPSTok::Ident) ? Find(Cur().Key) : nullptr;
    // Remembers where the argument's code begins, so that it can be dropped when the answer is a
    // constant. An argument of Low or High that is dropped this way is not evaluated at run time.
    const TPSMark mark = FEmit.Mark();
    TPSExpr value;
    if (sym && sym->Kind == TPSSymKind::Type) {
        type = sym->Type;
        Next();
    } else {
        value = ParseExpr();
        type = value.Type;
    }
    Expect(TPSTok::RParen);
    if (FFailed || !type)
        return {};
    TPSExpr e;
    if (type->Kind == TPSKind::DynArray || type->Kind == TPSKind::String) {
        // The name of a string or dynamic array type has no bounds to give and ends in the error
        // below; a value of such a type does.
        if (!sym || sym->Kind != TPSSymKind::Type) {
            if (!high) {
                FEmit.Rewind(mark);
                e.IsConst = true;
                e.Type = TInteger;
                e.Value.I = type->Kind == TPSKind::String ? 1 : 0;
                return e;
            }
            // Strings count from 1, so High is the length itself. Dynamic arrays count from 0, so
            // it is the length less one: 2 for three elements and -1 for an empty array.
            Materialize(value);
            if (type->Kind == TPSKind::String) {
                EmitBuiltin(ARow.Ops[0], AAt);
            } else {
                EmitBuiltin(ARow.Ops[1], AAt, type->Elem->Size);
                FEmit.Emit(TPSOp::PushI, 1);
                FEmit.Emit(TPSOp::SubI);
            }
            return Typed(TInteger);
        }
        ErrorAt(at, QStringLiteral("順序型が必要です"));
        return {};
    }
    FEmit.Rewind(mark);
    e.IsConst = true;
    // An array type keeps the bounds of its index but not the index type, so the answer is a plain
    // number: High of an array[Boolean] is the Integer 1.
    if (type->Kind == TPSKind::Array) {
        e.Type = TInteger;
    } else if (type->IsOrdinal()) {
        e.Type = type;
    } else {
        ErrorAt(at, QStringLiteral("順序型が必要です"));
        return {};
    }
    e.Value.I = high ? type->High : type->Low;
    if (type->Kind == TPSKind::Array && (e.Value.I < INT32_MIN || e.Value.I > INT32_MAX))
        e.Type = TInt64;
    return e;
}

// Length of a static array, a character or a constant string is a constant.
TPSExpr TPSParser::BuiltinLength(const TPSBuiltinRow& ARow, const TPSToken& AAt) {
    const TPSToken& at = Cur();
    const TPSMark mark = FEmit.Mark();
    TPSExpr e = ParseExpr();
    Expect(TPSTok::RParen);
    if (FFailed)
        return {};
    // The bounds alone give the answer, 7 - 3 + 1 = 5 for array[3..7], so the argument's code is
    // dropped and doesn't run.
    if (e.Type->Kind == TPSKind::Array) {
        FEmit.Rewind(mark);
        TPSExpr c;
        c.IsConst = true;
        c.Type = TInteger;
        c.Value.I = e.Type->High - e.Type->Low + 1;
        return c;
    }
    if (e.Type->Kind == TPSKind::Char) {
        if (e.IsConst) {
            e.Value.I = 1;
            e.Type = TInteger;
            return e;
        }
        // The character's code stays, as it may do more than yield a value; its result is popped
        // and replaced by 1.
        FEmit.Emit(TPSOp::Pop);
        FEmit.Emit(TPSOp::PushI, 1);
        return Typed(TInteger);
    }
    if (e.Type->Kind == TPSKind::String) {
        if (e.IsConst) {
            // The size must be read before the text is cleared. The constant is an integer from
            // here on and no longer needs its string.
            e.Value.I = e.Value.S.size();
            e.Value.S = QString();
            e.Type = TInteger;
            return e;
        }
        EmitBuiltin(ARow.Ops[0], AAt);
        return Typed(TInteger);
    }
    if (e.Type->Kind == TPSKind::DynArray) {
        EmitBuiltin(ARow.Ops[1], AAt, e.Type->Elem->Size);
        return Typed(TInteger);
    }
    ErrorAt(at, QStringLiteral("配列か文字列が必要です"));
    return {};
}

// Leaves the variable's address and then the new length on the stack, the order the operation
// expects. For an array the element size goes along as operand, because an element may take
// several cells.
TPSExpr TPSParser::BuiltinSetLength(const TPSBuiltinRow& ARow, const TPSToken& AAt) {
    const TPSToken& at = Cur();
    TPSLValue lv;
    if (!ParseVariable(lv, true))
        return {};
    if (lv.Type->Kind != TPSKind::String && lv.Type->Kind != TPSKind::DynArray) {
        ErrorAt(at, QStringLiteral("配列か文字列が必要です"));
        return {};
    }
    ToAddr(lv);
    Expect(TPSTok::Comma);
    ParseValue(TInt64);
    Expect(TPSTok::RParen);
    if (lv.Type->Kind == TPSKind::String)
        EmitBuiltin(ARow.Ops[0], AAt);
    else
        EmitBuiltin(ARow.Ops[1], AAt, lv.Type->Elem->Size);
    return {};
}
