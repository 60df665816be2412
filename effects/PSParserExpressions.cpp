// The script compiler's expressions: operators with their types and constant
// folding, implicit conversions, variables with their fields and indexes, and calls
// of the script's and the host's routines.
#include "effects/PSParserUnit.h"

#include <algorithm>

// Constants stay in AExpr.Value with no code of their own until Materialize emits them, so the
// conversion runs first and a constant is converted at compile time. On false nothing has been
// materialized; Coerce has reported the mismatch, or an earlier error had already stopped it.
bool TPSParser::CoerceMaterialized(TPSExpr& AExpr, const TPSType* ATarget, const TPSToken& AAt) {
    if (!Coerce(AExpr, ATarget, AAt))
        return false;
    Materialize(AExpr);
    return true;
}

// The token is taken before parsing so that a type mismatch is reported at the start of the
// expression. The outcome of the coercion is not returned, so callers have to look at FFailed
// before they rely on the result.
TPSExpr TPSParser::ParseValue(const TPSType* ATarget) {
    const TPSToken& at = Cur();
    TPSExpr e = ParseExpr();
    CoerceMaterialized(e, ATarget, at);
    return e;
}

// Converts a value to ATarget where the language converts implicitly.
bool TPSParser::Coerce(TPSExpr& AExpr, const TPSType* ATarget, const TPSToken& AAt) {
    const TPSType* s = AExpr.Type;
    if (!s || FFailed)
        return false;
    if (s == ATarget)
        return true;
    const TPSKind sk = s->Kind, tk = ATarget->Kind;
    bool ok = false;
    if (tk == TPSKind::Real && (sk == TPSKind::Int || sk == TPSKind::Real)) {
        ok = true;
        if (sk == TPSKind::Int) {
            if (AExpr.IsConst)
                AExpr.Value.F = double(AExpr.Value.I);
            else
                FEmit.Emit(TPSOp::I2F);
        }
        // Comes after the integer step, so integers bound for a single are rounded too: 16777217
        // becomes 16777216. Constants go through float and back so that folding keeps no more
        // precision than a stored single has.
        if (ATarget->Base == btSingle) {
            if (AExpr.IsConst)
                AExpr.Value.F = double(float(AExpr.Value.F));
            else
                FEmit.Emit(TPSOp::ToSingle);
        }
    } else if (tk == TPSKind::Int && sk == TPSKind::Int) {
        ok = true;
        // No code is needed when the target's range covers the source. Otherwise the value is
        // wrapped to the target's base and not refused: an Int64 constant of 4294967297 assigned
        // to an Integer becomes 1.
        if (!Contains(ATarget, s)) {
            if (AExpr.IsConst)
                AExpr.Value.I = PSRuntime::WrapTo(AExpr.Value.I, ATarget->Base);
            else
                FEmit.EmitConv(ATarget);
        }
    } else if (tk == TPSKind::String && sk == TPSKind::Char) {
        ok = true;
        if (AExpr.IsConst) {
            // A character constant lives in Value.I and a string constant in Value.S, so a change
            // of kind moves the value across and clears the field it came from.
            AExpr.Value.S = QString(QChar(char16_t(AExpr.Value.I)));
            AExpr.Value.I = 0;
        } else
            FEmit.Emit(TPSOp::CharToStr);
    } else if (tk == TPSKind::Char && sk == TPSKind::String && AExpr.IsConst &&
               AExpr.Value.S.size() == 1) {
        // Only constants get here, because the length of a computed string is not known while
        // compiling. One-character literals are already TChar, so this serves values that became
        // strings on the way, such as string('a').
        ok = true;
        AExpr.Value.I = AExpr.Value.S[0].unicode();
        AExpr.Value.S = QString();
    } else if (sk == tk && (tk == TPSKind::Bool || tk == TPSKind::Char || tk == TPSKind::String)) {
        ok = true;
    } else if (sk == tk && tk == TPSKind::Enum && s->EnumNames == ATarget->EnumNames) {
        ok = true; // a subrange of the same enumeration
    }
    if (!ok) {
        ErrorAt(AAt,
                QStringLiteral("型が一致しません: 「%1」と「%2」").arg(ATarget->Name, s->Name));
        return false;
    }
    AExpr.Type = ATarget;
    return true;
}

// Comparisons and "in" bind loosest and group to the left: a = b = c is read as (a = b) = c. The
// depth counter covers nesting through parentheses, indexes and arguments, and both exits must
// lower it again or later expressions would hit the limit of 200 early.
TPSExpr TPSParser::ParseExpr() {
    if (++FExprDepth > 200) {
        Error(QStringLiteral("式が複雑すぎます"));
        --FExprDepth;
        return {};
    }
    TPSExpr left = ParseSimple();
    while (!FFailed) {
        const TPSToken& op = Cur();
        switch (op.Kind) {
        case TPSTok::Eq:
        case TPSTok::NotEq:
        case TPSTok::Less:
        case TPSTok::LessEq:
        case TPSTok::Greater:
        case TPSTok::GreaterEq: {
            Next();
            // Remembers where the right operand's code begins. If the left side turns out to be a
            // constant, it has no code yet, and Binary inserts its push at this position.
            const int start = FEmit.Here();
            TPSExpr right = ParseSimple();
            Binary(left, op.Kind, right, start, op);
            continue;
        }
        case TPSTok::KwIn:
            Next();
            ParseSetTest(left);
            continue;
        default:
            break;
        }
        // Reached only from the default case, whose own break leaves just the switch; the operator
        // cases continue the loop instead.
        break;
    }
    --FExprDepth;
    return left;
}

// Each round passes the result so far back in as the left side, which gives left grouping: 10 - 3
// - 2 is (10 - 3) - 2 = 5. "or" and "xor" share this level, so they bind tighter than comparisons
// and a = b or c = d is read as a = (b or c) = d.
TPSExpr TPSParser::ParseSimple() {
    TPSExpr left = ParseTerm();
    while (!FFailed) {
        const TPSToken& op = Cur();
        if (op.Kind != TPSTok::Plus && op.Kind != TPSTok::Minus && op.Kind != TPSTok::KwOr &&
            op.Kind != TPSTok::KwXor)
            break;
        Next();
        const int start = FEmit.Here();
        TPSExpr right = ParseTerm();
        Binary(left, op.Kind, right, start, op);
    }
    return left;
}

// "and" sits at the level of multiplication, so comparisons joined by it need parentheses, as in
// (a < b) and (c < d).
TPSExpr TPSParser::ParseTerm() {
    TPSExpr left = ParseFactor();
    while (!FFailed) {
        const TPSToken& op = Cur();
        if (op.Kind != TPSTok::Star && op.Kind != TPSTok::Slash && op.Kind != TPSTok::KwDiv &&
            op.Kind != TPSTok::KwMod && op.Kind != TPSTok::KwAnd && op.Kind != TPSTok::KwShl &&
            op.Kind != TPSTok::KwShr)
            break;
        Next();
        const int start = FEmit.Here();
        TPSExpr right = ParseFactor();
        Binary(left, op.Kind, right, start, op);
    }
    return left;
}

// The tested value, unless constant, is already on the stack. The elements must be constants, so
// the whole set becomes a 256-bit mask while compiling. Empty brackets are accepted and give a
// mask that matches nothing.
void TPSParser::ParseSetTest(TPSExpr& ALeft) {
    const TPSToken& at = Cur();
    if (!CheckOrdinal(ALeft, at))
        return;
    if (!Expect(TPSTok::LBracket))
        return;
    std::vector<quint64> mask(4, 0);
    if (!Check(TPSTok::RBracket)) {
        do {
            const TPSToken& eat = Cur();
            TPSExpr lo = ParseConstExpr();
            TPSExpr hi = lo;
            if (Accept(TPSTok::DotDot))
                hi = ParseConstExpr();
            // Must precede the type checks: after a failed parse lo.Type or hi.Type may be null.
            if (FFailed)
                return;
            if (!lo.Type->IsOrdinal() || !hi.Type->IsOrdinal()) {
                ErrorAt(eat, QStringLiteral("順序型が必要です"));
                return;
            }
            // Checking the low end against 0 and the high end against 255 is enough, since the
            // loop below only visits values between them. A reversed range such as 9..5 adds no
            // elements.
            if (lo.Value.I < 0 || hi.Value.I > 255) {
                ErrorAt(eat, QStringLiteral("集合の要素は 0..255 の範囲でなければなりません"));
                return;
            }
            for (qint64 v = lo.Value.I; v <= hi.Value.I; ++v)
                mask[v >> 6] |= quint64(1) << (v & 63);
        } while (Accept(TPSTok::Comma));
    }
    Expect(TPSTok::RBracket);
    if (ALeft.IsConst) {
        const qint64 v = ALeft.Value.I;
        // The range test has to come before the lookup, because v indexes the mask: 300 would
        // select word 4 of 4. Values outside 0..255 are simply not in the set.
        ALeft.Value.I = v >= 0 && v < 256 && (mask[v >> 6] >> (v & 63) & 1) ? 1 : 0;
        ALeft.Type = TBoolean;
        return;
    }
    P.Sets.push_back(mask);
    MarkPos(at);
    // The instruction carries the index of the mask just added to P.Sets, so the push must come
    // first.
    FEmit.Emit(TPSOp::InSet, int(P.Sets.size()) - 1);
    ALeft.Type = TBoolean;
}

// Converts the value on top (or, with AUnder, the one below it) to real or string.
void TPSParser::ConvertOnTop(TPSExpr& AExpr, const TPSType* ATarget, bool AUnder) {
    if (AExpr.Type == ATarget || !AExpr.Type)
        return;
    if (ATarget->Kind == TPSKind::Real && AExpr.Type->Kind == TPSKind::Int) {
        if (AExpr.IsConst)
            AExpr.Value.F = double(AExpr.Value.I);
        else
            FEmit.Emit(AUnder ? TPSOp::I2FU : TPSOp::I2F);
    } else if (ATarget->Kind == TPSKind::String && AExpr.Type->Kind == TPSKind::Char) {
        if (AExpr.IsConst) {
            AExpr.Value.S = QString(QChar(char16_t(AExpr.Value.I)));
            AExpr.Value.I = 0;
        } else
            FEmit.Emit(AUnder ? TPSOp::CharToStrU : TPSOp::CharToStr);
    }
    AExpr.Type = ATarget;
}

// Chooses operand type, result type and instruction, converts both sides, then folds two constants
// or emits the operator. The result replaces L. ARightStart must be the code position taken just
// before the right operand was parsed.
void TPSParser::Binary(TPSExpr& L, TPSTok AOp, TPSExpr& R, int ARightStart, const TPSToken& AAt) {
    if (FFailed || !L.Type || !R.Type)
        return;
    const TPSType* lt = L.Type;
    const TPSType* rt = R.Type;
    const TPSKind lk = lt->Kind, rk = rt->Kind;
    const bool lnum = lt->IsNumeric(), rnum = rt->IsNumeric();
    const bool lstr = lk == TPSKind::String || lk == TPSKind::Char;
    const bool rstr = rk == TPSKind::String || rk == TPSKind::Char;
    const bool ints = lk == TPSKind::Int && rk == TPSKind::Int;
    const TPSType* operand = nullptr; // both sides are converted to this
    const TPSType* result = nullptr;
    TPSOp op = TPSOp::Halt;
    const TPSType* post = nullptr; // wrap after the operation
    auto fail = [&] {
        ErrorAt(AAt, QStringLiteral("型が一致しません: 「%1」と「%2」").arg(lt->Name, rt->Name));
    };
    switch (AOp) {
    case TPSTok::Plus:
    case TPSTok::Minus:
    case TPSTok::Star: {
        // Added to the first opcode of a group, so the add, subtract and multiply opcodes of AddI,
        // AddL and AddF must stay adjacent and in this order in TPSOp.
        const int which = AOp == TPSTok::Plus ? 0 : AOp == TPSTok::Minus ? 1 : 2;
        if (ints) {
            result = operand = IntResult(lt, rt);
            if (result == TInteger)
                op = TPSOp(int(TPSOp::AddI) + which);
            else {
                // Cardinal arithmetic runs on the wider instructions and is wrapped afterwards:
                // 4294967295 + 1 gives 4294967296, which the conversion in post turns into 0.
                op = TPSOp(int(TPSOp::AddL) + which);
                if (result == TCardinal)
                    post = TCardinal;
            }
        } else if (lnum && rnum) {
            result = operand = TDouble;
            op = TPSOp(int(TPSOp::AddF) + which);
        } else if (AOp == TPSTok::Plus && lstr && rstr) {
            result = operand = TString;
            op = TPSOp::Concat;
        } else {
            return fail();
        }
        break;
    }
    case TPSTok::Slash:
        if (!lnum || !rnum)
            return fail();
        // Two integers are converted as well, so 7 / 2 is 3.5; "div" is the integer division.
        result = operand = TDouble;
        op = TPSOp::DivF;
        break;
    case TPSTok::KwDiv:
    case TPSTok::KwMod:
        if (!ints)
            return fail();
        result = operand = IntResult(lt, rt);
        op = AOp == TPSTok::KwDiv ? TPSOp::DivI : TPSOp::ModI;
        break;
    case TPSTok::KwAnd:
    case TPSTok::KwOr:
    case TPSTok::KwXor:
        // The right operand's code has already been emitted without a jump around it, so there is
        // no short circuit: in (i < n) and (a[i] = 0) the element is read even when i equals n.
        op = AOp == TPSTok::KwAnd ? TPSOp::And : AOp == TPSTok::KwOr ? TPSOp::Or : TPSOp::Xor;
        if (lk == TPSKind::Bool && rk == TPSKind::Bool)
            result = operand = TBoolean;
        else if (ints)
            result = operand = IntResult(lt, rt);
        else
            return fail();
        break;
    case TPSTok::KwShl:
    case TPSTok::KwShr:
        if (!ints)
            return fail();
        // The left operand alone decides the result of a shift; the right one is just a count.
        // Thus operand stays null and neither side is converted, and types narrower than 32 bits
        // give an Integer.
        if (lt->Base == btS64) {
            result = TInt64;
            op = AOp == TPSTok::KwShl ? TPSOp::ShlL : TPSOp::ShrL;
        } else {
            result = lt->Base == btU32 ? TCardinal : TInteger;
            op = AOp == TPSTok::KwShl ? TPSOp::ShlI : TPSOp::ShrI;
            if (result == TCardinal)
                post = TCardinal;
        }
        break;
    default: { // comparisons
        // An offset from EqI, EqF or EqS, so each of those groups must list its six opcodes in
        // this order.
        const int which = AOp == TPSTok::Eq        ? 0
                          : AOp == TPSTok::NotEq   ? 1
                          : AOp == TPSTok::Less    ? 2
                          : AOp == TPSTok::LessEq  ? 3
                          : AOp == TPSTok::Greater ? 4
                                                   : 5;
        result = TBoolean;
        if (ints) {
            op = TPSOp(int(TPSOp::EqI) + which);
        } else if (lnum && rnum) {
            operand = TDouble;
            op = TPSOp(int(TPSOp::EqF) + which);
        } else if (lk == TPSKind::Char && rk == TPSKind::Char) {
            // Two characters compare by code as integers, without conversion. A character against
            // a string takes the next branch, where the character becomes a string first.
            op = TPSOp(int(TPSOp::EqI) + which);
        } else if (lstr && rstr) {
            operand = TString;
            op = TPSOp(int(TPSOp::EqS) + which);
        } else if ((lk == TPSKind::Bool && rk == TPSKind::Bool) ||
                   (lk == TPSKind::Enum && rk == TPSKind::Enum && lt->EnumNames == rt->EnumNames)) {
            op = TPSOp(int(TPSOp::EqI) + which);
        } else {
            return fail();
        }
        break;
    }
    }
    // Integer operands of different widths need no instruction here, so only real, string and
    // Boolean operands enter; for Booleans ConvertOnTop changes nothing but the type pointer.
    if (operand && operand->Kind != TPSKind::Int) {
        // Integer operands of a real operation, characters of a string operation.
        if (L.IsConst && R.IsConst) {
            ConvertOnTop(L, operand, false);
            ConvertOnTop(R, operand, false);
        } else if (L.IsConst) {
            ConvertOnTop(L, operand, false);
            ConvertOnTop(R, operand, false);
        } else if (R.IsConst) {
            // The constant on the right has no code yet, so the left value is still on top of the
            // stack. The same holds for the right value when the left side is constant.
            ConvertOnTop(L, operand, false);
            ConvertOnTop(R, operand, false);
        } else {
            // With both values on the stack the left one lies below the right, so it needs the
            // variants that convert the second cell. For i + x with an integer i and a real x that
            // is I2FU.
            ConvertOnTop(L, operand, true);
            ConvertOnTop(R, operand, false);
        }
    }
    if (L.IsConst && R.IsConst) {
        // Folded strings stay in the program: they count against the memory.
        if (op == TPSOp::Concat &&
            !Hold(2 * (qint64(L.Value.S.size()) + R.Value.S.size()) + 32, AAt))
            return;
        TPSExcClass cls = excException;
        // The folded value is written into L.Value. Failure turns what would be an exception at
        // run time into a compile error, and cls tells division by zero apart from other causes.
        if (!PSFoldBinary(op, L.Value, R.Value, cls)) {
            ErrorAt(AAt, cls == excDivByZero || cls == excZeroDivide
                             ? QStringLiteral("ゼロで割っています")
                             : QStringLiteral("定数の演算ができません"));
            return;
        }
        if (post)
            L.Value.I = PSRuntime::WrapTo(L.Value.I, post->Base);
        L.Type = result;
        return;
    }
    // The left operand must lie below the right one. In 10 - x the code so far only loads x, so
    // the push of 10 goes in front of it. A constant on the right can simply be pushed last.
    if (L.IsConst)
        FEmit.InsertConst(ARightStart, L.Type, L.Value);
    else
        Materialize(R);
    // L now stands for a value on the stack. Left set, the flag would make later operators fold
    // with the stale L.Value.
    L.IsConst = false;
    MarkPos(AAt);
    FEmit.EmitOperator(op);
    if (post)
        FEmit.EmitConv(post);
    L.Type = result;
}

TPSExpr TPSParser::ParseFactor() {
    // Guards the recursion that does not pass through ParseExpr, such as a long run of "not" or
    // minus signs.
    const TDepthGuard guard(*this);
    if (FFailed)
        return {};
    const TPSToken& t = Cur();
    TPSExpr e;
    switch (t.Kind) {
    case TPSTok::IntLit:
        Next();
        e.IsConst = true;
        e.Value.I = t.Int;
        // The type follows from the size: 2147483647 is an Integer, 2147483648 an Int64.
        e.Type = t.Int >= INT32_MIN && t.Int <= INT32_MAX ? TInteger : TInt64;
        return e;
    case TPSTok::RealLit:
        Next();
        e.IsConst = true;
        e.Value.F = t.Real;
        e.Type = TDouble;
        return e;
    case TPSTok::StrLit:
        Next();
        e.IsConst = true;
        // A literal of exactly one character is a TChar, and Coerce or Binary widens it where a
        // string is wanted. The empty literal and longer ones are strings from the start.
        if (t.Text.size() == 1) {
            e.Type = TChar;
            e.Value.I = t.Text[0].unicode();
        } else {
            e.Type = TString;
            e.Value.S = t.Text;
        }
        return e;
    case TPSTok::LParen:
        Next();
        e = ParseExpr();
        Expect(TPSTok::RParen);
        return e;
    case TPSTok::KwNot: {
        Next();
        // Takes one factor only, so "not a = b" is read as (not a) = b.
        e = ParseFactor();
        if (FFailed)
            return e;
        if (Is(e.Type, TPSKind::Bool)) {
            if (e.IsConst)
                e.Value.I ^= 1;
            else
                FEmit.Emit(TPSOp::NotB);
        } else if (Is(e.Type, TPSKind::Int)) {
            // Int64 and Cardinal keep their type. Of the rest, only types with a non-negative
            // lower bound and a base other than btS32 keep theirs; the others become Integer. The
            // complement is then wrapped to that type, so with an unsigned 8-bit base, not 1 goes
            // from -2 to 254.
            if (e.Type->Base != btS64 && e.Type->Base != btU32)
                e.Type = e.Type->Low >= 0 && e.Type->Base != btS32 ? e.Type : TInteger;
            if (e.IsConst)
                e.Value.I = PSRuntime::WrapTo(~e.Value.I, e.Type->Base);
            else {
                MarkPos(t);
                FEmit.Emit(TPSOp::NotI);
                FEmit.EmitConv(e.Type);
            }
        } else {
            ErrorAt(t, QStringLiteral("この型には使えない演算子です"));
        }
        return e;
    }
    case TPSTok::Minus:
    case TPSTok::Plus: {
        Next();
        e = ParseFactor();
        if (FFailed)
            return e;
        if (!e.Type || !e.Type->IsNumeric()) {
            ErrorAt(t, QStringLiteral("この型には使えない演算子です"));
            return e;
        }
        if (t.Kind == TPSTok::Plus)
            return e;
        if (e.Type->Kind == TPSKind::Real) {
            if (e.IsConst)
                e.Value.F = -e.Value.F;
            else
                FEmit.Emit(TPSOp::NegF);
        } else {
            // A negated Cardinal may not fit in 32 bits, so it becomes Int64 like an Int64
            // operand; narrower types give an Integer.
            const TPSType* rt = e.Type->Base == btS64 || e.Type->Base == btU32 ? TInt64 : TInteger;
            if (e.IsConst) {
                // Plain negation of the lowest 64-bit value would overflow in C++, hence the
                // helper. For an Integer constant of -2147483648 the result 2147483648 no longer
                // fits and is wrapped back to -2147483648.
                e.Value.I = PSRuntime::SubS64(0, e.Value.I);
                // -2147483648 is an Integer even though 2147483648 is not.
                if (e.Type == TInt64 && e.Value.I >= INT32_MIN && e.Value.I <= INT32_MAX)
                    rt = TInteger;
                else if (rt == TInteger)
                    e.Value.I = PSRuntime::WrapS32(e.Value.I);
            } else {
                MarkPos(t);
                FEmit.Emit(rt == TInteger ? TPSOp::NegI : TPSOp::NegL);
            }
            e.Type = rt;
        }
        return e;
    }
    case TPSTok::Ident:
        return ParseIdentFactor();
    case TPSTok::LBracket:
        Error(QStringLiteral("集合は「in」の後にしか書けません"));
        return e;
    default:
        Error(QStringLiteral("式が必要ですが%1があります").arg(Describe(t)));
        return e;
    }
}

// A routine's name here means a call, even inside the routine itself, which is how recursion
// works; ParseVariable reads the same name as the result variable.
TPSExpr TPSParser::ParseIdentFactor() {
    const TPSToken& name = Cur();
    const TPSSym* found = Find(name.Key);
    if (!found) {
        Error(QStringLiteral("識別子「%1」が定義されていません").arg(name.Text));
        return {};
    }
    // The entry is copied, so the rest of the method does not depend on the pointer from Find
    // while arguments and indexes are being parsed.
    const TPSSym sym = *found;
    Next();
    TPSExpr e;
    switch (sym.Kind) {
    case TPSSymKind::Const:
        e.IsConst = true;
        e.Type = sym.Type;
        e.Value = sym.Value;
        return e;
    case TPSSymKind::Var: {
        TPSLValue lv;
        if (!ParseDesignator(sym, lv))
            return e;
        MarkPos(name);
        FEmit.EmitLoad(lv);
        e.Type = lv.Type;
        return e;
    }
    case TPSSymKind::ExcVar:
        if (!Expect(TPSTok::Dot))
            return e;
        // The message is the only thing an exception variable offers, so the name cannot stand
        // alone as a value. The key is compared in lower case.
        if (!CheckKey("message")) {
            Error(QStringLiteral("「Message」が必要ですが%1があります").arg(Describe(Cur())));
            return e;
        }
        Next();
        FEmit.Emit(TPSOp::ExcMsg);
        e.Type = TString;
        return e;
    case TPSSymKind::Routine:
    case TPSSymKind::HostFunc:
    case TPSSymKind::Builtin:
        e = sym.Kind == TPSSymKind::Routine    ? ParseCall(sym.Index, name)
            : sym.Kind == TPSSymKind::HostFunc ? ParseHostCall(sym.Index, name)
                                               : ParseBuiltin(sym.Index, name);
        // A call in an expression must give a value.
        if (!FFailed && !e.Type)
            ErrorAt(name, QStringLiteral("式が必要ですが手続き「%1」があります").arg(name.Text));
        return e;
    case TPSSymKind::Type: {
        // A cast: Integer(x), Char(65), TColor(2), string(c), Double(n).
        const TPSType* target = sym.Type;
        if (!Expect(TPSTok::LParen))
            return e;
        const TPSToken& at = Cur();
        e = ParseExpr();
        Expect(TPSTok::RParen);
        if (FFailed)
            return e;
        // Between ordinal types a cast reinterprets the number, so Char(65) is the constant 'A'.
        // An enumeration as target needs no code, only the new type.
        if (target->IsOrdinal() && e.Type->IsOrdinal()) {
            if (e.IsConst)
                e.Value.I = PSRuntime::WrapTo(e.Value.I, target->Kind == TPSKind::Int ? target->Base
                                                         : target->Kind == TPSKind::Char ? btChar
                                                                                         : btS64);
            else if (target->Kind == TPSKind::Int || target->Kind == TPSKind::Char)
                FEmit.EmitConv(target);
            else if (target->Kind == TPSKind::Bool)
                FEmit.Emit(TPSOp::Conv, btBoolean);
            e.Type = target;
            return e;
        }
        // Other casts allow only what converts implicitly, so Double(n) works while Integer(1.5)
        // is a type error.
        Coerce(e, target, at);
        return e;
    }
    default:
        ErrorAt(name, QStringLiteral("式が必要ですが%1があります").arg(Describe(name)));
        return e;
    }
}

// ====================================================== variables and calls

bool TPSParser::ParseDesignator(const TPSSym& ASym, TPSLValue& AOut) {
    AOut.Type = ASym.Type;
    AOut.Slot = ASym.Index;
    AOut.ReadOnly = ASym.ReadOnly;
    switch (ASym.Where) {
    case TPSWhere::Global:
        AOut.Mode = TPSLValue::Global;
        break;
    case TPSWhere::Local:
        AOut.Mode = TPSLValue::Local;
        break;
    case TPSWhere::Host:
        AOut.Mode = TPSLValue::Host;
        break;
    case TPSWhere::Ref:
        AOut.Mode = TPSLValue::Ref;
        break;
    }
    for (;;) {
        if (FFailed)
            return false;
        if (Check(TPSTok::Dot)) {
            const TPSToken& dot = Cur();
            Next();
            const TPSToken& fname = Cur();
            const QString key = ExpectIdent();
            if (FFailed)
                return false;
            if (AOut.Type->Kind != TPSKind::Record) {
                ErrorAt(dot, QStringLiteral("レコード型が必要です"));
                return false;
            }
            const TPSField* field = nullptr;
            for (const TPSField& f : AOut.Type->Fields)
                if (f.Name == key)
                    field = &f;
            if (!field) {
                ErrorAt(fname, QStringLiteral("識別子「%1」が定義されていません").arg(fname.Text));
                return false;
            }
            if (AOut.Mode == TPSLValue::Local || AOut.Mode == TPSLValue::Global) {
                // A record's fields lie in consecutive slots: for a record at slot 10, a field
                // with offset 2 is slot 12.
                AOut.Slot += field->Offset;
            } else {
                ToAddr(AOut);
                if (field->Offset)
                    FEmit.Emit(TPSOp::Field, field->Offset);
            }
            AOut.Type = field->Type;
            continue;
        }
        if (Check(TPSTok::LBracket)) {
            const TPSToken& br = Cur();
            Next();
            // Each comma goes one dimension deeper, because AOut.Type has become the element type
            // by then: a[i, j] is handled as a[i][j].
            do {
                const TPSType* t = AOut.Type;
                const TPSToken& at = Cur();
                if (t->Kind == TPSKind::Array) {
                    const bool direct =
                        AOut.Mode == TPSLValue::Local || AOut.Mode == TPSLValue::Global;
                    // The address has to lie below the index on the stack, so its code comes
                    // before the index is known to be constant. The mark and the saved place allow
                    // this to be undone.
                    const TPSMark mark = FEmit.Mark();
                    const TPSLValue saved = AOut;
                    ToAddr(AOut);
                    TPSExpr idx = ParseExpr();
                    if (FFailed)
                        return false;
                    if (!idx.Type->IsOrdinal()) {
                        ErrorAt(at, QStringLiteral("順序型が必要です"));
                        return false;
                    }
                    if (idx.IsConst && direct) {
                        // Drops the address code and returns to the plain slot. With bounds 1..5,
                        // elements of 2 cells and the array at slot 10, index 3 gives 10 + (3 - 1)
                        // * 2 = 14. The bounds are checked here because no Index instruction will
                        // follow.
                        FEmit.Rewind(mark);
                        AOut = saved;
                        if (idx.Value.I < t->Low || idx.Value.I > t->High) {
                            ErrorAt(at, QStringLiteral("定数式が部分範囲の境界を"
                                                       "超えています"));
                            return false;
                        }
                        AOut.Slot += int(idx.Value.I - t->Low) * t->Elem->Size;
                    } else {
                        Materialize(idx);
                        MarkPos(br);
                        // The bounds travel in the instruction, since the index value is known
                        // only at run time. Constant indexes into arrays reached by address also
                        // come this way.
                        FEmit.Emit(TPSOp::Index, qint32(t->Low), qint32(t->High), t->Elem->Size);
                    }
                    AOut.Type = t->Elem;
                } else if (t->Kind == TPSKind::DynArray) {
                    ToAddr(AOut);
                    ParseValue(TInt64);
                    MarkPos(br);
                    // Only the element size is passed, as the length of a dynamic array is not
                    // part of its type.
                    FEmit.Emit(TPSOp::DynIndex, t->Elem->Size);
                    AOut.Type = t->Elem;
                } else if (t->Kind == TPSKind::String) {
                    ToAddr(AOut);
                    ParseValue(TInt64);
                    // The string's address and the index stay on the stack until the load or
                    // store. A character has no parts, so the designator ends here and a second
                    // index after a comma is refused.
                    AOut.Mode = TPSLValue::StrChar;
                    AOut.Type = TChar;
                    if (!FFailed && !Check(TPSTok::RBracket)) {
                        Error(QStringLiteral("「]」が必要ですが%1があります").arg(Describe(Cur())));
                        return false;
                    }
                } else {
                    ErrorAt(br, QStringLiteral("配列型が必要です"));
                    return false;
                }
            } while (Accept(TPSTok::Comma));
            if (!Expect(TPSTok::RBracket))
                return false;
            if (AOut.Mode == TPSLValue::StrChar)
                return true;
            continue;
        }
        return !FFailed;
    }
}

// Leaves the place in AOut and, depending on its mode, an address on the stack, without loading
// the value. The caller must then load, store or pass it on.
bool TPSParser::ParseVariable(TPSLValue& AOut, bool AForWrite) {
    const TPSToken& name = Cur();
    if (!Check(TPSTok::Ident)) {
        Error(QStringLiteral("変数が必要です"));
        return false;
    }
    const TPSSym* sym = Find(name.Key);
    if (!sym) {
        Error(QStringLiteral("識別子「%1」が定義されていません").arg(name.Text));
        return false;
    }
    // Inside a function its own name stands for the slot of the result. No field or index is read
    // after it here, and a procedure, having no Result, falls through to the error below.
    if (sym->Kind == TPSSymKind::Routine && FInRoutine && sym->Index == FRoutine &&
        FRoutines[FRoutine].Result) {
        Next();
        AOut.Mode = TPSLValue::Local;
        AOut.Slot = P.Routines[FRoutine].ResultSlot;
        AOut.Type = FRoutines[FRoutine].Result;
        return true;
    }
    if (sym->Kind != TPSSymKind::Var) {
        Error(QStringLiteral("変数が必要です"));
        return false;
    }
    const TPSSym s = *sym;
    Next();
    if (!ParseDesignator(s, AOut))
        return false;
    // ReadOnly comes from the variable's symbol and ParseDesignator does not clear it for parts,
    // so a field or element of a read-only variable is refused too.
    if (AForWrite && AOut.ReadOnly) {
        ErrorAt(name, QStringLiteral("左辺には代入できません"));
        return false;
    }
    return true;
}

TPSExpr TPSParser::ParseCall(int ARoutine, const TPSToken& AName) {
    const TPSRoutineInfo info = FRoutines[ARoutine];
    struct TWriteBack {
        int Temp;
        int Host;
    };
    std::vector<TWriteBack> writeBacks;
    size_t n = 0;
    // The parentheses may be left out; the count check further down then still rejects a routine
    // that needs arguments.
    if (Accept(TPSTok::LParen)) {
        if (!Check(TPSTok::RParen)) {
            do {
                if (n >= info.Params.size()) {
                    Error(QStringLiteral("実引数が多すぎます"));
                    return {};
                }
                const TPSParam& p = info.Params[n];
                const TPSToken& at = Cur();
                if (p.ByRef) {
                    TPSLValue lv;
                    if (!ParseVariable(lv, true))
                        return {};
                    // The types must be identical, since the routine writes through the address
                    // and nothing could convert the value on its way back.
                    if (lv.Type != p.Type) {
                        ErrorAt(at, QStringLiteral("var 引数では実引数と仮引数の型が"
                                                   "同じでなければなりません"));
                        return {};
                    }
                    // The order matters: load the host value, store it in the temporary, then push
                    // the temporary's address as the argument.
                    if (lv.Mode == TPSLValue::Host) {
                        // Host storage is not a cell: pass a copy and write it back.
                        const int temp = AllocTemp();
                        FEmit.EmitLoad(lv);
                        FEmit.Emit(p.Type->IsManaged() ? TPSOp::SetLX : TPSOp::SetL, temp);
                        FEmit.Emit(TPSOp::AddrL, temp);
                        writeBacks.push_back({temp, lv.Slot});
                    } else if (lv.Mode == TPSLValue::StrChar) {
                        ErrorAt(at, QStringLiteral("変数が必要です"));
                        return {};
                    } else {
                        ToAddr(lv);
                    }
                } else {
                    ParseValue(p.Type);
                }
                ++n;
            } while (Accept(TPSTok::Comma));
        }
        Expect(TPSTok::RParen);
    }
    if (FFailed)
        return {};
    if (n < info.Params.size()) {
        ErrorAt(AName, QStringLiteral("実引数が足りません"));
        return {};
    }
    MarkPos(AName);
    FEmit.Emit(TPSOp::Call, ARoutine);
    // The stack change of a call depends on the routine, so it is stated separately: the parameter
    // cells go and the result's cells come, none for a procedure.
    FEmit.Effect(P.Routines[ARoutine].ParamCells, info.Result ? info.Result->Size : 0);
    // The host sees the new values only after the routine returns. Copies are written back in
    // argument order, so if one host variable is passed twice, the later argument wins.
    for (const TWriteBack& w : writeBacks) {
        FEmit.EmitHostWriteBack(w.Temp, w.Host);
    }
    TPSExpr e;
    // Null for a procedure, which is how ParseIdentFactor notices a call that yields no value.
    e.Type = info.Result;
    return e;
}

// Host functions take their parameters by value, so ParseValue serves for each one and no
// write-back is needed.
TPSExpr TPSParser::ParseHostCall(int AFunc, const TPSToken& AName) {
    const std::vector<const TPSType*> params = P.HostFuncs[AFunc].Params;
    size_t n = 0;
    if (Accept(TPSTok::LParen)) {
        if (!Check(TPSTok::RParen)) {
            do {
                if (n >= params.size()) {
                    Error(QStringLiteral("実引数が多すぎます"));
                    return {};
                }
                ParseValue(params[n]);
                ++n;
            } while (Accept(TPSTok::Comma));
        }
        Expect(TPSTok::RParen);
    }
    if (FFailed)
        return {};
    if (n < params.size()) {
        ErrorAt(AName, QStringLiteral("実引数が足りません"));
        return {};
    }
    MarkPos(AName);
    const TPSHostFunc& f = P.HostFuncs[AFunc];
    // The integer form is preferred over the real one, and CallH handles functions that have
    // neither.
    FEmit.Emit(f.IntRoutine ? TPSOp::CallHI : f.RealRoutine ? TPSOp::CallHF : TPSOp::CallH, AFunc);
    // Each argument and the result occupy one cell, so the counts are used directly.
    FEmit.Effect(int(params.size()), P.HostFuncs[AFunc].Result ? 1 : 0);
    TPSExpr e;
    e.Type = P.HostFuncs[AFunc].Result;
    return e;
}

// AModify must emit code that replaces the value on top of the stack with the new one and leaves
// everything below it alone.
void TPSParser::ReadModifyWrite(TPSLValue& AVal, const std::function<void()>& AModify) {
    if (AVal.Mode == TPSLValue::Addr) {
        // The load uses up one address and the store needs another: address, address becomes
        // address, old value, then address, new value. Computing the address again instead would
        // run calls inside an index twice.
        FEmit.Emit(TPSOp::Dup);
        FEmit.Emit(TPSOp::Load);
    } else {
        FEmit.EmitLoad(AVal);
    }
    AModify();
    FEmit.EmitStore(AVal);
}
