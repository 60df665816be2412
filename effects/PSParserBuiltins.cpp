// The script compiler's built-in routines: how each call is checked and what it
// emits.
#include "effects/PSParserUnit.h"

namespace {

struct TPSBuiltinNameEntry {
    const char* Text;
    TPSBuiltinName Name;
};

const TPSBuiltinNameEntry BuiltinNames[] = {
    {"abs", TPSBuiltinName::Abs},
    {"sqr", TPSBuiltinName::Sqr},
    {"sin", TPSBuiltinName::Sin},
    {"cos", TPSBuiltinName::Cos},
    {"tan", TPSBuiltinName::Tan},
    {"arctan", TPSBuiltinName::ArcTan},
    {"exp", TPSBuiltinName::Exp},
    {"ln", TPSBuiltinName::Ln},
    {"power", TPSBuiltinName::Power},
    {"round", TPSBuiltinName::Round},
    {"trunc", TPSBuiltinName::Trunc},
    {"ceil", TPSBuiltinName::Ceil},
    {"floor", TPSBuiltinName::Floor},
    {"int", TPSBuiltinName::Int},
    {"frac", TPSBuiltinName::Frac},
    {"odd", TPSBuiltinName::Odd},
    {"ord", TPSBuiltinName::Ord},
    {"chr", TPSBuiltinName::Chr},
    {"succ", TPSBuiltinName::Succ},
    {"pred", TPSBuiltinName::Pred},
    {"inc", TPSBuiltinName::Inc},
    {"dec", TPSBuiltinName::Dec},
    {"low", TPSBuiltinName::Low},
    {"high", TPSBuiltinName::High},
    {"length", TPSBuiltinName::Length},
    {"setlength", TPSBuiltinName::SetLength},
    {"copy", TPSBuiltinName::Copy},
    {"pos", TPSBuiltinName::Pos},
    {"delete", TPSBuiltinName::Delete},
    {"insert", TPSBuiltinName::Insert},
    {"uppercase", TPSBuiltinName::UpperCase},
    {"lowercase", TPSBuiltinName::LowerCase},
    {"trim", TPSBuiltinName::Trim},
    {"trimleft", TPSBuiltinName::TrimLeft},
    {"trimright", TPSBuiltinName::TrimRight},
    {"inttostr", TPSBuiltinName::IntToStr},
    {"strtoint", TPSBuiltinName::StrToInt},
    {"strtoint64", TPSBuiltinName::StrToInt64},
    {"strtointdef", TPSBuiltinName::StrToIntDef},
    {"floattostr", TPSBuiltinName::FloatToStr},
    {"strtofloat", TPSBuiltinName::StrToFloat},
    {"min", TPSBuiltinName::Min},
    {"max", TPSBuiltinName::Max},
};

} // namespace

void TPSParser::DeclareBuiltins() {
    for (const TPSBuiltinNameEntry& n : BuiltinNames) {
        TPSSym s;
        s.Kind = TPSSymKind::Builtin;
        s.Index = int(n.Name);
        FSystem.insert(QString::fromLatin1(n.Text), s);
    }
}

TPSExpr TPSParser::ParseBuiltin(TPSBuiltinName AName, const TPSToken& AAt) {
    TPSExpr none;
    // Reads "(" before the arguments unless the routine takes none.
    auto open = [&] { return Expect(TPSTok::LParen); };
    auto close = [&] { return Expect(TPSTok::RParen); };
    auto arg = [&](const TPSType* AType) {
        const TPSToken& at = Cur();
        TPSExpr e = ParseExpr();
        if (AType)
            Coerce(e, AType, at);
        return e;
    };
    auto builtin = [&](TPSBuiltin AOp, qint32 AB = 0) {
        MarkPos(AAt);
        FEmit.EmitBuiltin(AOp, AB);
    };
    auto result = [&](const TPSType* AType) {
        TPSExpr e;
        e.Type = AType;
        return e;
    };
    switch (AName) {
    case TPSBuiltinName::Abs:
    case TPSBuiltinName::Sqr: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TPSExpr e = ParseExpr();
        close();
        if (FFailed)
            return none;
        const bool abs = AName == TPSBuiltinName::Abs;
        if (Is(e.Type, TPSKind::Real)) {
            Materialize(e);
            builtin(abs ? TPSBuiltin::AbsF : TPSBuiltin::SqrF);
            return result(TDouble);
        }
        if (!Is(e.Type, TPSKind::Int)) {
            ErrorAt(at, QStringLiteral("Incompatible types: 'Double' and '%1'").arg(e.Type->Name));
            return none;
        }
        const bool wide = e.Type->Base == btS64 || e.Type->Base == btU32;
        Materialize(e);
        builtin(abs ? (wide ? TPSBuiltin::AbsL : TPSBuiltin::AbsI)
                    : (wide ? TPSBuiltin::SqrL : TPSBuiltin::SqrI));
        return result(wide ? TInt64 : TInteger);
    }
    case TPSBuiltinName::Sin:
    case TPSBuiltinName::Cos:
    case TPSBuiltinName::Tan:
    case TPSBuiltinName::ArcTan:
    case TPSBuiltinName::Exp:
    case TPSBuiltinName::Ln:
    case TPSBuiltinName::Int:
    case TPSBuiltinName::Frac:
    case TPSBuiltinName::Round:
    case TPSBuiltinName::Trunc:
    case TPSBuiltinName::Ceil:
    case TPSBuiltinName::Floor: {
        if (!open())
            return none;
        TPSExpr e = arg(TDouble);
        close();
        if (FFailed)
            return none;
        static const TPSBuiltin ops[] = {TPSBuiltin::Sin,    TPSBuiltin::Cos, TPSBuiltin::Tan,
                                         TPSBuiltin::ArcTan, TPSBuiltin::Exp, TPSBuiltin::Ln};
        Materialize(e);
        switch (AName) {
        case TPSBuiltinName::Int:
            builtin(TPSBuiltin::Int);
            return result(TDouble);
        case TPSBuiltinName::Frac:
            builtin(TPSBuiltin::Frac);
            return result(TDouble);
        case TPSBuiltinName::Round:
            builtin(TPSBuiltin::Round);
            return result(TInt64);
        case TPSBuiltinName::Trunc:
            builtin(TPSBuiltin::Trunc);
            return result(TInt64);
        case TPSBuiltinName::Ceil:
            builtin(TPSBuiltin::Ceil);
            return result(TInteger);
        case TPSBuiltinName::Floor:
            builtin(TPSBuiltin::Floor);
            return result(TInteger);
        default:
            builtin(ops[int(AName) - int(TPSBuiltinName::Sin)]);
            return result(TDouble);
        }
    }
    case TPSBuiltinName::Power: {
        if (!open())
            return none;
        TPSExpr b = arg(TDouble);
        Materialize(b);
        Expect(TPSTok::Comma);
        TPSExpr x = arg(TDouble);
        Materialize(x);
        close();
        builtin(TPSBuiltin::Power);
        return result(TDouble);
    }
    case TPSBuiltinName::Min:
    case TPSBuiltinName::Max: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TPSExpr a = ParseExpr();
        Materialize(a);
        Expect(TPSTok::Comma);
        TPSExpr b = ParseExpr();
        Materialize(b);
        close();
        if (FFailed)
            return none;
        if (!a.Type->IsNumeric() || !b.Type->IsNumeric()) {
            ErrorAt(at, QStringLiteral("Incompatible types: '%1' and '%2'")
                            .arg(a.Type->Name, b.Type->Name));
            return none;
        }
        const bool real = a.Type->Kind == TPSKind::Real || b.Type->Kind == TPSKind::Real;
        if (real) {
            ConvertOnTop(a, TDouble, true);
            ConvertOnTop(b, TDouble, false);
        }
        builtin(AName == TPSBuiltinName::Min ? (real ? TPSBuiltin::MinF : TPSBuiltin::MinI)
                                             : (real ? TPSBuiltin::MaxF : TPSBuiltin::MaxI));
        return result(real ? TDouble : IntResult(a.Type, b.Type));
    }
    case TPSBuiltinName::Odd: {
        if (!open())
            return none;
        TPSExpr e = arg(TInt64);
        close();
        if (FFailed)
            return none;
        if (e.IsConst) {
            e.Value.I = e.Value.I & 1;
            e.Type = TBoolean;
            return e;
        }
        builtin(TPSBuiltin::Odd);
        return result(TBoolean);
    }
    case TPSBuiltinName::Ord:
    case TPSBuiltinName::Chr:
    case TPSBuiltinName::Succ:
    case TPSBuiltinName::Pred: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TPSExpr e = ParseExpr();
        close();
        if (FFailed || !CheckOrdinal(e, at))
            return none;
        if (AName == TPSBuiltinName::Ord) {
            e.Type =
                e.Type->Kind == TPSKind::Int && (e.Type->Base == btS64 || e.Type->Base == btU32)
                    ? e.Type
                    : TInteger;
            return e;
        }
        if (AName == TPSBuiltinName::Chr) {
            if (e.IsConst)
                e.Value.I = quint16(e.Value.I);
            else
                FEmit.Emit(TPSOp::Conv, btChar);
            e.Type = TChar;
            return e;
        }
        const int delta = AName == TPSBuiltinName::Succ ? 1 : -1;
        if (e.IsConst) {
            e.Value.I = PSRuntime::AddS64(e.Value.I, delta);
            if (e.Type->Kind == TPSKind::Int)
                e.Value.I = PSRuntime::WrapTo(e.Value.I, e.Type->Base);
            return e;
        }
        FEmit.Emit(TPSOp::PushI, delta);
        FEmit.Emit(TPSOp::AddL);
        FEmit.EmitConv(e.Type);
        return e;
    }
    case TPSBuiltinName::Inc:
    case TPSBuiltinName::Dec: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TPSLValue lv;
        if (!ParseVariable(lv, true))
            return none;
        if (!lv.Type->IsOrdinal()) {
            ErrorAt(at, QStringLiteral("Ordinal type required"));
            return none;
        }
        if (lv.Mode == TPSLValue::StrChar) {
            ErrorAt(at, QStringLiteral("Variable required"));
            return none;
        }
        FEmit.PrepareStore(lv);
        TPSExpr amount;
        amount.IsConst = true;
        amount.Type = TInteger;
        amount.Value.I = 1;
        TPSAside aside;
        if (Accept(TPSTok::Comma)) {
            // The amount is compiled after the load; keep its code aside.
            FEmit.StartAside(aside);
            amount = arg(nullptr);
            if (!FFailed && !Is(amount.Type, TPSKind::Int)) {
                ErrorAt(at, QStringLiteral("Ordinal type required"));
                return none;
            }
            Materialize(amount);
            FEmit.EndAside(aside);
            amount.IsConst = false;
        }
        close();
        if (FFailed)
            return none;
        const bool inc = AName == TPSBuiltinName::Inc;
        MarkPos(AAt);
        ReadModifyWrite(lv, [&] {
            if (amount.IsConst) {
                FEmit.Emit(TPSOp::PushI, inc ? 1 : -1);
                FEmit.Emit(TPSOp::AddL);
            } else {
                FEmit.EmitAside(aside);
                FEmit.Emit(inc ? TPSOp::AddL : TPSOp::SubL);
            }
            FEmit.EmitConv(lv.Type);
        });
        return none;
    }
    case TPSBuiltinName::Low:
    case TPSBuiltinName::High: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        const bool high = AName == TPSBuiltinName::High;
        const TPSType* type = nullptr;
        const TPSSym* sym = Check(TPSTok::Ident) ? Find(Cur().Key) : nullptr;
        const TPSMark mark = FEmit.Mark();
        TPSExpr value;
        if (sym && sym->Kind == TPSSymKind::Type) {
            type = sym->Type;
            Next();
        } else {
            value = ParseExpr();
            type = value.Type;
        }
        close();
        if (FFailed || !type)
            return none;
        TPSExpr e;
        if (type->Kind == TPSKind::DynArray || type->Kind == TPSKind::String) {
            if (!sym || sym->Kind != TPSSymKind::Type) {
                if (!high) {
                    FEmit.Rewind(mark);
                    e.IsConst = true;
                    e.Type = TInteger;
                    e.Value.I = type->Kind == TPSKind::String ? 1 : 0;
                    return e;
                }
                Materialize(value);
                if (type->Kind == TPSKind::String) {
                    builtin(TPSBuiltin::LengthS);
                } else {
                    builtin(TPSBuiltin::LengthA, type->Elem->Size);
                    FEmit.Emit(TPSOp::PushI, 1);
                    FEmit.Emit(TPSOp::SubI);
                }
                return result(TInteger);
            }
            ErrorAt(at, QStringLiteral("Ordinal type required"));
            return none;
        }
        FEmit.Rewind(mark);
        e.IsConst = true;
        if (type->Kind == TPSKind::Array) {
            e.Type = TInteger;
        } else if (type->IsOrdinal()) {
            e.Type = type;
        } else {
            ErrorAt(at, QStringLiteral("Ordinal type required"));
            return none;
        }
        e.Value.I = high ? type->High : type->Low;
        if (type->Kind == TPSKind::Array && (e.Value.I < INT32_MIN || e.Value.I > INT32_MAX))
            e.Type = TInt64;
        return e;
    }
    case TPSBuiltinName::Length: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        const TPSMark mark = FEmit.Mark();
        TPSExpr e = ParseExpr();
        close();
        if (FFailed)
            return none;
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
            FEmit.Emit(TPSOp::Pop);
            FEmit.Emit(TPSOp::PushI, 1);
            return result(TInteger);
        }
        if (e.Type->Kind == TPSKind::String) {
            if (e.IsConst) {
                e.Value.I = e.Value.S.size();
                e.Value.S = QString();
                e.Type = TInteger;
                return e;
            }
            builtin(TPSBuiltin::LengthS);
            return result(TInteger);
        }
        if (e.Type->Kind == TPSKind::DynArray) {
            builtin(TPSBuiltin::LengthA, e.Type->Elem->Size);
            return result(TInteger);
        }
        ErrorAt(at, QStringLiteral("Array or string required"));
        return none;
    }
    case TPSBuiltinName::SetLength: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TPSLValue lv;
        if (!ParseVariable(lv, true))
            return none;
        if (lv.Type->Kind != TPSKind::String && lv.Type->Kind != TPSKind::DynArray) {
            ErrorAt(at, QStringLiteral("Array or string required"));
            return none;
        }
        ToAddr(lv);
        Expect(TPSTok::Comma);
        ParseValue(TInt64);
        close();
        if (lv.Type->Kind == TPSKind::String)
            builtin(TPSBuiltin::SetLengthS);
        else
            builtin(TPSBuiltin::SetLengthA, lv.Type->Elem->Size);
        return none;
    }
    case TPSBuiltinName::Copy: {
        if (!open())
            return none;
        ParseValue(TString);
        Expect(TPSTok::Comma);
        ParseValue(TInt64);
        if (Accept(TPSTok::Comma))
            ParseValue(TInt64);
        else
            FEmit.Emit(TPSOp::PushI, INT32_MAX);
        close();
        builtin(TPSBuiltin::Copy);
        return result(TString);
    }
    case TPSBuiltinName::Pos: {
        if (!open())
            return none;
        ParseValue(TString);
        Expect(TPSTok::Comma);
        ParseValue(TString);
        close();
        builtin(TPSBuiltin::Pos);
        return result(TInteger);
    }
    case TPSBuiltinName::Delete:
    case TPSBuiltinName::Insert: {
        if (!open())
            return none;
        if (AName == TPSBuiltinName::Insert) {
            ParseValue(TString);
            Expect(TPSTok::Comma);
        }
        const TPSToken& at = Cur();
        TPSLValue lv;
        if (!ParseVariable(lv, true))
            return none;
        if (lv.Type->Kind != TPSKind::String) {
            ErrorAt(at, QStringLiteral("Incompatible types: 'string' and '%1'").arg(lv.Type->Name));
            return none;
        }
        ToAddr(lv);
        Expect(TPSTok::Comma);
        ParseValue(TInt64);
        if (AName == TPSBuiltinName::Delete) {
            Expect(TPSTok::Comma);
            ParseValue(TInt64);
        }
        close();
        builtin(AName == TPSBuiltinName::Delete ? TPSBuiltin::Delete : TPSBuiltin::Insert);
        return none;
    }
    case TPSBuiltinName::UpperCase:
    case TPSBuiltinName::LowerCase:
    case TPSBuiltinName::Trim:
    case TPSBuiltinName::TrimLeft:
    case TPSBuiltinName::TrimRight: {
        if (!open())
            return none;
        ParseValue(TString);
        close();
        static const TPSBuiltin ops[] = {TPSBuiltin::UpperCase, TPSBuiltin::LowerCase,
                                         TPSBuiltin::Trim, TPSBuiltin::TrimLeft,
                                         TPSBuiltin::TrimRight};
        builtin(ops[int(AName) - int(TPSBuiltinName::UpperCase)]);
        return result(TString);
    }
    case TPSBuiltinName::IntToStr: {
        if (!open())
            return none;
        ParseValue(TInt64);
        close();
        builtin(TPSBuiltin::IntToStr);
        return result(TString);
    }
    case TPSBuiltinName::StrToInt:
    case TPSBuiltinName::StrToInt64:
    case TPSBuiltinName::StrToFloat: {
        if (!open())
            return none;
        ParseValue(TString);
        close();
        if (AName == TPSBuiltinName::StrToFloat) {
            builtin(TPSBuiltin::StrToFloat);
            return result(TDouble);
        }
        builtin(AName == TPSBuiltinName::StrToInt ? TPSBuiltin::StrToInt : TPSBuiltin::StrToInt64);
        return result(AName == TPSBuiltinName::StrToInt ? TInteger : TInt64);
    }
    case TPSBuiltinName::StrToIntDef: {
        if (!open())
            return none;
        ParseValue(TString);
        Expect(TPSTok::Comma);
        ParseValue(TInt64);
        close();
        builtin(TPSBuiltin::StrToIntDef);
        return result(TInteger);
    }
    case TPSBuiltinName::FloatToStr: {
        if (!open())
            return none;
        ParseValue(TDouble);
        close();
        builtin(TPSBuiltin::FloatToStr);
        return result(TString);
    }
    }
    return none;
}
