// The script compiler's declarations: the system's types and constants, the type
// constructors, the const, type and var sections with their initialisers, the
// routines with their frames, and the program around them.
#include "effects/PSParserUnit.h"

#include <cmath>

// ======================================================================= types

void TPSParser::DeclareSystem() {
    // The types come first because the names and constants below point to them. Low and High are
    // more than documentation: Low and High calls, array sizes, subranges and IntResult are worked
    // out from them.
    TInteger = IntType("Integer", btS32, INT32_MIN, INT32_MAX);
    TCardinal = IntType("Cardinal", btU32, 0, UINT32_MAX);
    TInt64 = IntType("Int64", btS64, INT64_MIN, INT64_MAX);
    // These smaller types are reached by name from scripts and need no member of their own, unlike
    // the ones the parser itself hands out as result types.
    const TPSType* tByte = IntType("Byte", btU8, 0, 255);
    const TPSType* tShortInt = IntType("ShortInt", btS8, -128, 127);
    const TPSType* tWord = IntType("Word", btU16, 0, 65535);
    const TPSType* tSmallInt = IntType("SmallInt", btS16, -32768, 32767);
    auto real = [&](const char* AName, TPSBaseType ABase) {
        TPSType t;
        t.Kind = TPSKind::Real;
        t.Name = QString::fromLatin1(AName);
        t.Base = ABase;
        return NewType(t);
    };
    TDouble = real("Double", btDouble);
    TSingle = real("Single", btSingle);
    const TPSType* tExtended = real("Extended", btExtended);
    {
        TPSType t;
        t.Kind = TPSKind::Bool;
        t.Name = QStringLiteral("Boolean");
        t.Base = btBoolean;
        t.Low = 0;
        t.High = 1;
        t.EnumNames = {QStringLiteral("False"), QStringLiteral("True")};
        TBoolean = NewType(t);
    }
    {
        TPSType t;
        t.Kind = TPSKind::Char;
        t.Name = QStringLiteral("Char");
        t.Base = btChar;
        t.Low = 0;
        t.High = 65535;
        TChar = NewType(t);
    }
    {
        TPSType t;
        t.Kind = TPSKind::String;
        t.Name = QStringLiteral("string");
        t.Base = btString;
        TString = NewType(t);
    }
    // Several names may share one type object, so Real and Double are the same type. That matters
    // where types are compared by pointer, as ParseRoutine does with results: a forward
    // declaration returning Real may be completed with Double.
    auto type = [&](const char* AKey, const TPSType* AType) {
        TPSSym s;
        s.Kind = TPSSymKind::Type;
        s.Type = AType;
        FSystem.insert(QString::fromLatin1(AKey), s);
    };
    type("integer", TInteger);
    type("longint", TInteger);
    type("cardinal", TCardinal);
    type("longword", TCardinal);
    type("int64", TInt64);
    type("byte", tByte);
    type("shortint", tShortInt);
    type("word", tWord);
    type("smallint", tSmallInt);
    type("single", TSingle);
    type("double", TDouble);
    type("extended", tExtended);
    type("real", TDouble);
    type("boolean", TBoolean);
    type("char", TChar);
    type("widechar", TChar);
    type("ansichar", TChar);
    type("string", TString);
    type("ansistring", TString);
    type("widestring", TString);
    type("unicodestring", TString);
    // One of the two values is used, chosen by the type; the other is ignored.
    auto constant = [&](const char* AKey, const TPSType* AType, qint64 AInt, double AReal) {
        TPSSym s;
        s.Kind = TPSSymKind::Const;
        s.Type = AType;
        if (AType->Kind == TPSKind::Real)
            s.Value.F = AReal;
        else
            s.Value.I = AInt;
        FSystem.insert(QString::fromLatin1(AKey), s);
    };
    constant("true", TBoolean, 1, 0);
    constant("false", TBoolean, 0, 0);
    constant("pi", TDouble, 0, M_PI);
    constant("maxint", TInteger, INT32_MAX, 0);
    DeclareBuiltins();
    // The symbol's index is the number of the class in TPSExcClass. Names are lowered for the
    // table, whose other keys are written in lower case too.
    for (int c = 0; c < excCount; ++c) {
        TPSSym s;
        s.Kind = TPSSymKind::ExcClass;
        s.Index = c;
        FSystem.insert(QString::fromLatin1(PSExcClassName(TPSExcClass(c))).toLower(), s);
    }
}

// Gives the type for combining two integers. Int64 on either side wins. Cardinal stays Cardinal
// with a type that has no negative values, such as Byte, but with Integer it becomes Int64, since
// neither 32-bit type holds both ranges. Other pairs, even two Bytes, give Integer.
const TPSType* TPSParser::IntResult(const TPSType* A, const TPSType* B) const {
    if (A->Base == btS64 || B->Base == btS64)
        return TInt64;
    // The lower bound decides, not the base type, so a subrange counts as unsigned as soon as it
    // starts at 0 or above.
    const bool ua = A->Low >= 0, ub = B->Low >= 0;
    if (A->Base == btU32 || B->Base == btU32)
        return ua && ub ? TCardinal : TInt64;
    return TInteger;
}

// Reads one type at the current token. Null means that an error has been set and the caller must
// stop. A null return may also follow an error made earlier.
const TPSType* TPSParser::ParseType() {
    // Array and record types call back into this method for their elements and fields, so the
    // guard stays in force for the whole call and counts the nesting.
    const TDepthGuard guard(*this);
    if (FFailed)
        return nullptr;
    const TPSToken& at = Cur();
    if (Check(TPSTok::KwArray))
        return ParseArrayType();
    if (Check(TPSTok::KwRecord))
        return ParseRecordType();
    if (Check(TPSTok::LParen))
        return ParseEnumType();
    if (Check(TPSTok::KwSet) || Check(TPSTok::Caret)) {
        Error(QStringLiteral("集合型とポインター型は使えません"));
        return nullptr;
    }
    // A name followed by ".." is the lower bound of a subrange, not a type, and is left for the
    // constant expression below.
    if (Check(TPSTok::Ident) && !(Ahead().Kind == TPSTok::DotDot)) {
        const TPSSym* sym = Find(Cur().Key);
        if (sym && sym->Kind == TPSSymKind::Type) {
            Next();
            if (sym->Type->Kind == TPSKind::String && Accept(TPSTok::LBracket)) {
                ParseConstExpr(); // string[N] is an ordinary string here
                Expect(TPSTok::RBracket);
            }
            return sym->Type;
        }
        // Only an unknown name is an error here. A known name that is no type, such as the
        // constant N in N + 1..10, falls through to the subrange.
        if (!sym) {
            Error(QStringLiteral("識別子「%1」が定義されていません").arg(Cur().Text));
            return nullptr;
        }
    }
    // A subrange lo..hi of constants.
    TPSExpr lo = ParseConstExpr();
    if (FFailed)
        return nullptr;
    if (!Expect(TPSTok::DotDot))
        return nullptr;
    TPSExpr hi = ParseConstExpr();
    if (FFailed)
        return nullptr;
    // Both bounds must be of one ordinal kind, so 'a'..5 is refused.
    if (!lo.Type->IsOrdinal() || lo.Type->Kind != hi.Type->Kind) {
        ErrorAt(at, QStringLiteral("順序型が必要です"));
        return nullptr;
    }
    // Equal bounds are allowed: 5..5 is a type with a single value.
    if (lo.Value.I > hi.Value.I) {
        ErrorAt(at, QStringLiteral("下限が上限を超えています"));
        return nullptr;
    }
    // Subranges of characters, Booleans and enumerations copy the original type and narrow its
    // bounds. 'a'..'z' remains a Char, with bounds 97 and 122.
    if (lo.Type->Kind != TPSKind::Int) {
        TPSType t = *lo.Type;
        t.Low = lo.Value.I;
        t.High = hi.Value.I;
        return NewType(t);
    }
    // Finds the smallest base that holds both bounds, trying the unsigned one first at each size.
    // 0..100 becomes btU8; -1..200 fails btS8 because of the 200 and becomes btS16; -1..3000000000
    // fits no 32-bit base and stays btS64. The order of the tests matters, since an earlier match
    // hides the later ones.
    TPSBaseType base = btS64;
    const qint64 l = lo.Value.I, h = hi.Value.I;
    if (l >= 0 && h <= 255)
        base = btU8;
    else if (l >= -128 && h <= 127)
        base = btS8;
    else if (l >= 0 && h <= 65535)
        base = btU16;
    else if (l >= -32768 && h <= 32767)
        base = btS16;
    else if (l >= INT32_MIN && h <= INT32_MAX)
        base = btS32;
    else if (l >= 0 && h <= UINT32_MAX)
        base = btU32;
    TPSType t;
    t.Kind = TPSKind::Int;
    t.Name = QStringLiteral("%1..%2").arg(l).arg(h);
    t.Base = base;
    t.Low = l;
    t.High = h;
    return NewType(t);
}

// An "of" straight after "array" makes a dynamic array; otherwise one or more index ranges follow
// in brackets.
const TPSType* TPSParser::ParseArrayType() {
    Next(); // array
    if (Accept(TPSTok::KwOf)) {
        const TPSType* elem = ParseType();
        if (!elem)
            return nullptr;
        TPSType t;
        t.Kind = TPSKind::DynArray;
        t.Name = QStringLiteral("array of %1").arg(elem->Name);
        t.Elem = elem;
        return NewType(t);
    }
    if (!Expect(TPSTok::LBracket))
        return nullptr;
    std::vector<const TPSType*> ranges;
    do {
        const TPSType* index = ParseType();
        if (!index)
            return nullptr;
        // The bounds are held to 32 bits before their difference is taken, so the subtraction
        // can't overflow. Byte will do as an index type, while Integer spans far too many values.
        if (!index->IsOrdinal() || index->Low < INT32_MIN || index->High > INT32_MAX ||
            index->High - index->Low > 1'000'000) {
            Error(QStringLiteral("配列の範囲は 100 万個までの順序型の範囲でなければなりません"));
            return nullptr;
        }
        ranges.push_back(index);
    } while (Accept(TPSTok::Comma));
    if (!Expect(TPSTok::RBracket) || !Expect(TPSTok::KwOf))
        return nullptr;
    const TPSType* elem = ParseType();
    if (!elem)
        return nullptr;
    // Several ranges are built from the last to the first, each array becoming the element of the
    // next. array[1..2, 1..3] of a one-cell type first gives an inner array of 3 cells, then an
    // outer one of 2 * 3 = 6, just as if an array of arrays had been written.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        TPSType t;
        t.Kind = TPSKind::Array;
        t.Low = (*it)->Low;
        t.High = (*it)->High;
        t.Elem = elem;
        // The size is counted in cells and multiplied in 64 bits, so a product too large for an
        // int is still seen correctly by the test. At most 262144 cells pass, which makes the cast
        // to int below exact.
        const qint64 size = (t.High - t.Low + 1) * elem->Size;
        if (size > (1 << 18)) {
            Error(QStringLiteral("データ型が大きすぎます"));
            return nullptr;
        }
        t.Size = int(size);
        t.Name = QStringLiteral("array[%1..%2] of %3").arg(t.Low).arg(t.High).arg(elem->Name);
        elem = NewType(t);
    }
    return elem;
}

// Fields are laid one after another in the order written, with offsets in cells from the start of
// the record. A one-cell field, an array of three cells and another one-cell field get the offsets
// 0, 1 and 4 and a size of 5.
const TPSType* TPSParser::ParseRecordType() {
    Next(); // record
    TPSType t;
    t.Kind = TPSKind::Record;
    t.Name = QStringLiteral("record");
    int offset = 0;
    while (Check(TPSTok::Ident)) {
        const std::vector<TPSToken> names = ParseNameList();
        if (!Expect(TPSTok::Colon))
            return nullptr;
        const TPSType* ft = ParseType();
        if (!ft)
            return nullptr;
        for (const TPSToken& n : names) {
            for (const TPSField& f : t.Fields)
                if (f.Name == n.Key) {
                    ErrorAt(n, QStringLiteral("識別子「%1」が重複しています").arg(n.Text));
                    return nullptr;
                }
            t.Fields.push_back({n.Key, ft, offset});
            offset += ft->Size;
            // Testing after each field keeps the running offset small enough for an int, since a
            // single field is itself limited in size.
            if (offset > (1 << 18)) {
                ErrorAt(n, QStringLiteral("データ型が大きすぎます"));
                return nullptr;
            }
        }
        // The semicolon after the last field may be left out.
        if (!Accept(TPSTok::Semicolon))
            break;
    }
    if (!Expect(TPSTok::KwEnd))
        return nullptr;
    // A record without fields still takes one cell, so its size is not zero and its variables and
    // array elements keep places of their own.
    t.Size = std::max(offset, 1);
    return NewType(t);
}

// Numbers the names from 0 in the order written and declares each one as a constant in the current
// scope. For (Red, Green, Blue) the bounds are 0 and 2, and Blue is the constant 2.
const TPSType* TPSParser::ParseEnumType() {
    Next(); // (
    TPSType t;
    t.Kind = TPSKind::Enum;
    t.Base = btU8;
    const std::vector<TPSToken> names = ParseNameList();
    for (const TPSToken& n : names)
        t.EnumNames << n.Text;
    if (!Expect(TPSTok::RParen))
        return nullptr;
    t.Low = 0;
    t.High = qint64(names.size()) - 1;
    // This name in brackets stands until ParseTypeSection, which knows it by its first character,
    // puts the declared name in its place.
    t.Name = QStringLiteral("(%1)").arg(t.EnumNames.join(QStringLiteral(", ")));
    // The type has to exist before the names are declared, because each constant points to it.
    const TPSType* type = NewType(t);
    for (size_t i = 0; i < names.size(); ++i) {
        TPSSym s;
        s.Kind = TPSSymKind::Const;
        s.Type = type;
        s.Value.I = qint64(i);
        if (!Declare(names[i], names[i].Key, s))
            return nullptr;
    }
    return type;
}

// ================================================================ declarations

void TPSParser::ParseProgram() {
    // Routine 0 is the main block. P.Routines and FRoutines must grow together, as one index is
    // used for both.
    P.Routines.push_back({QStringLiteral("main"), -1, 0, 0, 0, 0});
    FRoutines.push_back({});
    if (CheckKey("unit")) {
        Error(QStringLiteral("スクリプトはユニットではなくプログラムでなければなりません"));
        return;
    }
    if (Accept(TPSTok::KwProgram)) {
        ExpectIdent();
        Expect(TPSTok::Semicolon);
    }
    if (Check(TPSTok::KwUses)) {
        Error(QStringLiteral("「uses」は使えません: スクリプトから見えるのは組み込みのルーチンと"
                             "ホストの変数とルーチンだけです"));
        return;
    }
    FRoutine = 0;
    FNextSlot = 0;
    ParseDeclarations();
    if (FFailed)
        return;
    // Starts at 1 because the main block has no declaration to complete. A routine announced with
    // forward but left without a body is reported at its declaration.
    for (size_t i = 1; i < FRoutines.size(); ++i)
        if (!FRoutines[i].Defined) {
            ErrorAt(FRoutines[i].Decl, QStringLiteral("forward 宣言か外部宣言の本体が"
                                                      "ありません: 「%1」")
                                           .arg(FRoutines[i].Decl.Text));
            return;
        }
    FInRoutine = false;
    FRoutine = 0;
    FNextSlot = 0;
    FExits.clear();
    if (!Check(TPSTok::KwBegin)) {
        Error(QStringLiteral("「begin」が必要ですが%1があります").arg(Describe(Cur())));
        return;
    }
    // The routines have been compiled by now, so the main block's code comes after theirs and its
    // entry has to be recorded.
    P.Routines[0].Entry = FEmit.Label();
    FEmit.StartRoutine();
    ParseBlock();
    MarkPos();
    // The jumps collected in FExits while the block was compiled all land on the Halt that
    // follows.
    for (int at : FExits)
        FEmit.PatchHere(at);
    FEmit.Emit(TPSOp::Halt, 0);
    // The frame and stack sizes are read after the block, because compiling it may still take
    // slots for temporaries and raise the stack's peak.
    P.Routines[0].FrameCells = FNextSlot;
    P.Routines[0].MaxStack = FEmit.StackPeak();
    if (!FFailed && !Check(TPSTok::Dot))
        Error(QStringLiteral("「.」が必要ですが%1があります").arg(Describe(Cur())));
    // Extends the initial values over all global cells, including those declared after the last
    // initialiser; cells without one get a default value.
    P.GlobalInit.resize(P.GlobalCells);
    P.HeldBytes = FHeldBytes;
}

// Takes the sections in any order and as often as they appear, and returns at the first token that
// starts none. Both the program and a routine body use it, and each caller then checks for "begin"
// itself. The sections return nothing, so failure is noticed at the top of the loop.
void TPSParser::ParseDeclarations() {
    for (;;) {
        if (FFailed)
            return;
        if (Check(TPSTok::KwConst))
            ParseConstSection();
        else if (Check(TPSTok::KwType))
            ParseTypeSection();
        else if (Check(TPSTok::KwVar))
            ParseVarSection();
        else if (Check(TPSTok::KwProcedure) || Check(TPSTok::KwFunction)) {
            // Routines can't be nested, so compiling a body adds no routine to the lists and the
            // single set of local symbols and slots is enough.
            if (FInRoutine) {
                Error(QStringLiteral("ルーチンの中にルーチンは置けません"));
                return;
            }
            ParseRoutine();
        } else if (Check(TPSTok::KwUses)) {
            Error(QStringLiteral("「uses」は使えません: スクリプトから見えるのは組み込みの"
                                 "ルーチンとホストの変数とルーチンだけです"));
            return;
        } else
            return;
    }
}

// Uses the ordinary expression parser and then insists on a constant result. If the result is not
// constant, the code emitted for it is dropped and the error points at the expression's first
// token. The returned value has a meaning only while FFailed is not set.
TPSExpr TPSParser::ParseConstExpr() {
    const TPSToken& at = Cur();
    const TPSMark mark = FEmit.Mark();
    TPSExpr e = ParseExpr();
    if (!FFailed && !e.IsConst) {
        FEmit.Rewind(mark);
        ErrorAt(at, QStringLiteral("定数式が必要です"));
    }
    return e;
}

void TPSParser::ParseConstSection() {
    Next();
    while (Check(TPSTok::Ident)) {
        const TPSToken& name = Cur();
        const QString key = ExpectIdent();
        const TPSType* type = nullptr;
        if (Accept(TPSTok::Colon)) {
            type = ParseType();
            if (!type)
                return;
        }
        if (!Expect(TPSTok::Eq))
            return;
        if (type && (type->IsBlock() || type->Kind == TPSKind::DynArray)) {
            // A typed constant of a structured type is an initialised variable.
            TPSSym s;
            s.Kind = TPSSymKind::Var;
            s.Type = type;
            // Initial values live in GlobalInit, which covers globals alone, so a structured
            // constant is refused inside a routine. Simple constants are fine there because they
            // take no cells.
            if (FInRoutine) {
                Error(QStringLiteral("構造化定数はグローバルにしか置けません"));
                return;
            }
            s.Where = TPSWhere::Global;
            s.Index = AllocSlots(type->Size, name);
            if (FFailed)
                return;
            // The list must reach the new cells before a pointer into it is taken, and it must not
            // grow while ParseInitializer is writing through that pointer.
            P.GlobalInit.resize(P.GlobalCells);
            ParseInitializer(type, &P.GlobalInit[s.Index]);
            if (!Declare(name, key, s))
                return;
        } else {
            const TPSToken& at = Cur();
            TPSExpr e = ParseConstExpr();
            if (FFailed)
                return;
            // With a declared type the value is converted to it while compiling; without one the
            // constant takes the type of its expression.
            if (type && !Coerce(e, type, at))
                return;
            TPSSym s;
            s.Kind = TPSSymKind::Const;
            s.Type = e.Type;
            s.Value = e.Value;
            if (!Declare(name, key, s))
                return;
        }
        if (!Expect(TPSTok::Semicolon))
            return;
    }
}

// Follows the shape of the type and writes the constants straight into the cells at ACells, which
// must have room for AType->Size of them. Arrays and records call it again for their parts, so
// array[1..2, 1..2] is written ((1, 2), (3, 4)), and the 3 goes to offset 1 * 2 = 2.
void TPSParser::ParseInitializer(const TPSType* AType, TPSCell* ACells) {
    if (AType->Kind == TPSKind::Array) {
        if (!Expect(TPSTok::LParen))
            return;
        // The number of values must match exactly: with too few, the comma is missing, and with
        // too many, the closing bracket is.
        const qint64 count = AType->High - AType->Low + 1;
        for (qint64 i = 0; i < count; ++i) {
            if (i > 0 && !Expect(TPSTok::Comma))
                return;
            ParseInitializer(AType->Elem, ACells + i * AType->Elem->Size);
            if (FFailed)
                return;
        }
        Expect(TPSTok::RParen);
        return;
    }
    if (AType->Kind == TPSKind::Record) {
        if (!Expect(TPSTok::LParen))
            return;
        // Fields are given by name, as in (X: 1; Y: 2), and may come in any order. A field left
        // out keeps what its cells already hold.
        while (Check(TPSTok::Ident)) {
            const TPSToken& name = Cur();
            const QString key = ExpectIdent();
            const TPSField* field = nullptr;
            for (const TPSField& f : AType->Fields)
                if (f.Name == key)
                    field = &f;
            if (!field) {
                ErrorAt(name, QStringLiteral("識別子「%1」が定義されていません").arg(name.Text));
                return;
            }
            if (!Expect(TPSTok::Colon))
                return;
            ParseInitializer(field->Type, ACells + field->Offset);
            if (!Accept(TPSTok::Semicolon))
                break;
        }
        Expect(TPSTok::RParen);
        return;
    }
    // This also stops a record or static array whose initialiser reaches a dynamic array inside
    // it.
    if (AType->Kind == TPSKind::DynArray) {
        Error(QStringLiteral("動的配列には初期値を付けられません"));
        return;
    }
    const TPSToken& at = Cur();
    TPSExpr e = ParseConstExpr();
    if (FFailed || !Coerce(e, AType, at))
        return;
    *ACells = e.Value;
}

void TPSParser::ParseTypeSection() {
    Next();
    while (Check(TPSTok::Ident)) {
        const TPSToken& name = Cur();
        const QString key = ExpectIdent();
        if (!Expect(TPSTok::Eq))
            return;
        const TPSType* type = ParseType();
        if (!type)
            return;
        // A new type carries a descriptive name until here, where the declared one replaces it for
        // use in messages. The type object is changed in place, so an alias made later shares that
        // name. Integer subranges are not in this list and go on showing their bounds, such as
        // 1..10.
        if (type->Kind == TPSKind::Record || type->Kind == TPSKind::Enum ||
            type->Kind == TPSKind::Array || type->Kind == TPSKind::DynArray) {
            TPSType& named = const_cast<TPSType&>(*type);
            if (named.Name.startsWith(QLatin1Char('(')) || named.Name == QLatin1String("record") ||
                named.Name.startsWith(QLatin1String("array")))
                named.Name = name.Text;
        }
        TPSSym s;
        s.Kind = TPSSymKind::Type;
        s.Type = type;
        // The name is declared after its definition has been read, so a type can't refer to itself
        // by the name being declared.
        if (!Declare(name, key, s) || !Expect(TPSTok::Semicolon))
            return;
    }
}

void TPSParser::ParseVarSection() {
    Next();
    while (Check(TPSTok::Ident)) {
        const std::vector<TPSToken> names = ParseNameList();
        if (!Expect(TPSTok::Colon))
            return;
        const TPSType* type = ParseType();
        if (!type)
            return;
        // Each name gets cells of its own, though all share the one type.
        for (const TPSToken& n : names) {
            TPSSym s;
            s.Kind = TPSSymKind::Var;
            s.Type = type;
            s.Where = FInRoutine ? TPSWhere::Local : TPSWhere::Global;
            s.Index = AllocSlots(type->Size, n);
            if (FFailed || !Declare(n, n.Key, s))
                return;
            // P.Globals lists the variables of global var sections; the initialised variables made
            // by ParseConstSection are not entered in it.
            if (!FInRoutine)
                P.Globals.push_back({n.Text, type, s.Index});
        }
        if (Accept(TPSTok::Eq)) {
            // A value after a list of names is refused, as in A, B: Integer = 1, and so is one for
            // a local variable, which has no cells in GlobalInit.
            if (FInRoutine || names.size() != 1) {
                Error(
                    QStringLiteral("初期値を付けられるのは一つずつ宣言したグローバル変数だけです"));
                return;
            }
            P.GlobalInit.resize(P.GlobalCells);
            // The variable is declared by now, so its first cell is found through its symbol. The
            // resize above has to come first for that cell to exist.
            ParseInitializer(type, &P.GlobalInit[Find(names[0].Key)->Index]);
        }
        if (!Expect(TPSTok::Semicolon))
            return;
    }
}

// Adds the parameters to AParams in the order written. A missing list and an empty pair of
// brackets both succeed and add nothing. ANames may be null; otherwise it receives one token for
// each parameter, for placing error messages.
bool TPSParser::ParseParams(std::vector<TPSParam>& AParams, std::vector<TPSToken>* ANames) {
    if (!Accept(TPSTok::LParen))
        return true;
    if (Accept(TPSTok::RParen))
        return true;
    do {
        bool byRef = false, readOnly = false;
        // A const parameter is still passed by value and merely marked read-only; var and out pass
        // a reference.
        if (Accept(TPSTok::KwVar))
            byRef = true;
        else if (Accept(TPSTok::KwConst))
            readOnly = true;
        else if (CheckKey("out") && Ahead().Kind == TPSTok::Ident) {
            // "out" is an ordinary identifier, so it counts as a modifier only when another name
            // follows. In (out: Integer) a colon follows and the parameter itself is called out.
            Next();
            byRef = true;
        }
        const std::vector<TPSToken> names = ParseNameList();
        if (!Expect(TPSTok::Colon))
            return false;
        // In a parameter list Pascal reads "array of" as an open array, not a dynamic one, so it
        // is caught before ParseType would accept it.
        if (Check(TPSTok::KwArray) && Ahead().Kind == TPSTok::KwOf) {
            Error(QStringLiteral("オープン配列の引数は使えません。名前を付けた配列型を"
                                 "宣言してください"));
            return false;
        }
        const TPSType* type = ParseType();
        if (!type)
            return false;
        for (const TPSToken& n : names) {
            AParams.push_back({type, byRef, readOnly, n.Key});
            if (ANames)
                ANames->push_back(n);
        }
    } while (Accept(TPSTok::Semicolon));
    // The limit applies to the names of all groups together; exactly 64 still pass.
    if (AParams.size() > 64) {
        Error(QStringLiteral("引数が多すぎます"));
        return false;
    }
    return Expect(TPSTok::RParen);
}

// Compiles a routine, or just registers it when forward follows the heading. The heading is
// checked against an earlier forward declaration, then the frame is laid out, the local
// declarations are read and the body is emitted.
void TPSParser::ParseRoutine() {
    const bool function = Check(TPSTok::KwFunction);
    Next();
    const TPSToken& name = Cur();
    const QString key = ExpectIdent();
    std::vector<TPSParam> params;
    std::vector<TPSToken> paramNames;
    const bool hasParams = Check(TPSTok::LParen);
    if (!ParseParams(params, &paramNames))
        return;
    const TPSType* result = nullptr;
    if (function) {
        // A function may leave out its result type if its name is already declared, as when
        // completing a forward declaration. Whether that earlier declaration fits is tested
        // further down.
        if (Accept(TPSTok::Colon)) {
            result = ParseType();
            if (!result)
                return;
        } else if (!FGlobal.contains(key)) {
            Error(QStringLiteral("「:」が必要ですが%1があります").arg(Describe(Cur())));
            return;
        }
    }
    if (!Expect(TPSTok::Semicolon))
        return;
    bool forward = false;
    if (CheckKey("forward")) {
        Next();
        forward = true;
        if (!Expect(TPSTok::Semicolon))
            return;
    }
    // A forward declaration is completed by a later one of the same name.
    int index = -1;
    // Only the script's own global names are searched. An earlier entry is accepted if it is a
    // routine still without a body, and if this is not a second forward declaration.
    auto existing = FGlobal.constFind(key);
    if (existing != FGlobal.constEnd()) {
        if (existing->Kind != TPSSymKind::Routine || FRoutines[existing->Index].Defined ||
            forward) {
            ErrorAt(name, QStringLiteral("識別子「%1」が重複しています").arg(name.Text));
            return;
        }
        index = existing->Index;
        TPSRoutineInfo& info = FRoutines[index];
        // A heading with neither parameters nor result takes both from the forward declaration. If
        // the parameters of a function are repeated, the result type must be repeated with them,
        // or the comparison below fails. The name tokens are cleared because this heading has none
        // to point at.
        if (!hasParams && !result) {
            params = info.Params;
            result = info.Result;
            paramNames.clear();
        } else if (params.size() != info.Params.size() || result != info.Result) {
            ErrorAt(name, QStringLiteral("「%1」の宣言が前の宣言と違います").arg(name.Text));
            return;
        } else {
            info.Params = params;
        }
    } else {
        // The new routine's index is the length of the list before it is added. The symbol is
        // entered ahead of the body, so the routine can call itself.
        index = int(FRoutines.size());
        TPSRoutineInfo info;
        info.Key = key;
        info.Params = params;
        info.Result = result;
        info.Decl = name;
        FRoutines.push_back(info);
        TPSRoutine r;
        r.Name = name.Text;
        P.Routines.push_back(r);
        TPSSym s;
        s.Kind = TPSSymKind::Routine;
        s.Index = index;
        FGlobal.insert(key, s);
    }
    if (forward)
        return;
    FRoutines[index].Defined = true;
    // This reference stays valid only as long as no routine is added to the list. After the body
    // the code goes back to the index.
    TPSRoutineInfo& info = FRoutines[index];

    // The frame: parameters, the result, the locals, the compiler's temporaries.
    FInRoutine = true;
    FLocal.clear();
    FRoutine = index;
    FNextSlot = 0;
    FExits.clear();
    FTries.clear();
    FLoops.clear();
    for (size_t i = 0; i < info.Params.size(); ++i) {
        const TPSParam& p = info.Params[i];
        TPSSym s;
        s.Kind = TPSSymKind::Var;
        s.Type = p.Type;
        // A parameter passed by reference takes one slot whatever its type, since the slot holds
        // an address. A record of 5 cells thus takes 5 slots by value but 1 as var.
        s.Where = p.ByRef ? TPSWhere::Ref : TPSWhere::Local;
        s.ReadOnly = p.ReadOnly;
        // When the names were taken from the forward declaration there are no tokens for them, and
        // errors point at the routine's name instead.
        const TPSToken pn = i < paramNames.size() ? paramNames[i] : name;
        s.Index = AllocSlots(p.ByRef ? 1 : p.Type->Size, pn);
        if (FFailed)
            return;
        if (FLocal.contains(p.Key)) {
            ErrorAt(pn, QStringLiteral("識別子「%1」が重複しています").arg(pn.Text));
            return;
        }
        FLocal.insert(p.Key, s);
    }
    TPSRoutine& r = P.Routines[index];
    // Must be read before the result gets its slots, so that it counts the parameters alone.
    r.ParamCells = FNextSlot;
    if (info.Result) {
        // The result comes directly after the parameters and is an ordinary local variable named
        // result. With parameters of 3 cells, it starts at slot 3.
        r.ResultSlot = AllocSlots(info.Result->Size, name);
        r.ResultCells = info.Result->Size;
        TPSSym s;
        s.Kind = TPSSymKind::Var;
        s.Type = info.Result;
        s.Where = TPSWhere::Local;
        s.Index = r.ResultSlot;
        FLocal.insert(QStringLiteral("result"), s);
    }
    ParseDeclarations();
    if (FFailed)
        return;
    if (!Check(TPSTok::KwBegin)) {
        Error(QStringLiteral("「begin」が必要ですが%1があります").arg(Describe(Cur())));
        return;
    }
    P.Routines[index].Entry = FEmit.Label();
    FEmit.StartRoutine();
    ParseBlock();
    MarkPos();
    // The jumps collected in FExits meet at the one Ret, whose operand is the routine's index.
    for (int at : FExits)
        FEmit.PatchHere(at);
    FEmit.Emit(TPSOp::Ret, index);
    // Read after the body for the same reason as in ParseProgram: slots may be taken up to its
    // last statement.
    P.Routines[index].FrameCells = FNextSlot;
    P.Routines[index].MaxStack = FEmit.StackPeak();
    Expect(TPSTok::Semicolon);
    // Goes back to the global level, so that following declarations become globals and don't see
    // this routine's local names. The early returns above skip this, which does no harm because
    // the failure ends the parse.
    FInRoutine = false;
    FLocal.clear();
    FRoutine = 0;
    FNextSlot = 0;
    FExits.clear();
}
