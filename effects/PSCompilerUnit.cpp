#include "effects/PSCompilerUnit.h"

#include "effects/PSRuntimeUnit.h"
#include "effects/PSScannerUnit.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace {

// Routines the compiler knows by name; each is compiled by its own rule.
enum class TName {
    Abs,
    Sqr,
    Sin,
    Cos,
    Tan,
    ArcTan,
    Exp,
    Ln,
    Power,
    Round,
    Trunc,
    Ceil,
    Floor,
    Int,
    Frac,
    Odd,
    Ord,
    Chr,
    Succ,
    Pred,
    Inc,
    Dec,
    Low,
    High,
    Length,
    SetLength,
    Copy,
    Pos,
    Delete,
    Insert,
    UpperCase,
    LowerCase,
    Trim,
    TrimLeft,
    TrimRight,
    IntToStr,
    StrToInt,
    StrToInt64,
    StrToIntDef,
    FloatToStr,
    StrToFloat,
    Min,
    Max,
};

struct TNameEntry {
    const char* Text;
    TName Name;
};

const TNameEntry BuiltinNames[] = {
    {"abs", TName::Abs},
    {"sqr", TName::Sqr},
    {"sin", TName::Sin},
    {"cos", TName::Cos},
    {"tan", TName::Tan},
    {"arctan", TName::ArcTan},
    {"exp", TName::Exp},
    {"ln", TName::Ln},
    {"power", TName::Power},
    {"round", TName::Round},
    {"trunc", TName::Trunc},
    {"ceil", TName::Ceil},
    {"floor", TName::Floor},
    {"int", TName::Int},
    {"frac", TName::Frac},
    {"odd", TName::Odd},
    {"ord", TName::Ord},
    {"chr", TName::Chr},
    {"succ", TName::Succ},
    {"pred", TName::Pred},
    {"inc", TName::Inc},
    {"dec", TName::Dec},
    {"low", TName::Low},
    {"high", TName::High},
    {"length", TName::Length},
    {"setlength", TName::SetLength},
    {"copy", TName::Copy},
    {"pos", TName::Pos},
    {"delete", TName::Delete},
    {"insert", TName::Insert},
    {"uppercase", TName::UpperCase},
    {"lowercase", TName::LowerCase},
    {"trim", TName::Trim},
    {"trimleft", TName::TrimLeft},
    {"trimright", TName::TrimRight},
    {"inttostr", TName::IntToStr},
    {"strtoint", TName::StrToInt},
    {"strtoint64", TName::StrToInt64},
    {"strtointdef", TName::StrToIntDef},
    {"floattostr", TName::FloatToStr},
    {"strtofloat", TName::StrToFloat},
    {"min", TName::Min},
    {"max", TName::Max},
};

enum class TSymKind { Const, Type, Var, Routine, HostFunc, Builtin, ExcClass, ExcVar };

// Where a variable lives.
enum class TWhere { Global, Local, Host, Ref };

struct TSym {
    TSymKind Kind = TSymKind::Const;
    const TPSType* Type = nullptr;
    TPSCell Value; // constants
    int Index = 0; // slot, routine, host routine, built-in name, exception class
    TWhere Where = TWhere::Global;
    bool ReadOnly = false;
};

struct TParam {
    const TPSType* Type;
    bool ByRef;
    bool ReadOnly;
    QString Key;
};

struct TRoutineInfo {
    QString Key;
    std::vector<TParam> Params;
    const TPSType* Result = nullptr;
    bool Defined = false;
    TPSToken Decl;
};

// An expression's static type; constants are kept out of the code until needed.
struct TExpr {
    const TPSType* Type = nullptr;
    bool IsConst = false;
    TPSCell Value;
};

// A variable being read or written. Local, Global, Host and Ref name their slot;
// Addr has the address on the stack; StrChar has a string cell's address and an
// index on the stack.
struct TLVal {
    enum TMode { Local, Global, Host, Ref, Addr, StrChar } Mode = Local;
    int Slot = 0;
    const TPSType* Type = nullptr;
    bool ReadOnly = false;
};

struct TTry {
    bool Finally;
    std::vector<int> FinPatches; // CallFin operands waiting for the finally address
};

struct TLoop {
    std::vector<int> Breaks;
    std::vector<int> Continues;
    size_t TryDepth;
    int FinallyDepth;
};

class TCompiler {
public:
    TCompiler(TPSProgram& AProgram, TPSCompileError& AError) : P(AProgram), E(AError) {}

    bool Run(const QStringList& ALines, const std::vector<TPSHostVarReg>& AVars,
             const std::vector<TPSHostFuncReg>& AFuncs);

private:
    TPSProgram& P;
    TPSCompileError& E;
    bool FFailed = false;
    std::vector<TPSToken> FToks;
    size_t FI = 0;
    TPSToken FEof;
    TPSPos FPos;

    QHash<QString, TSym> FSystem;
    QHash<QString, TSym> FGlobal;
    QHash<QString, TSym> FLocal;
    bool FInRoutine = false;
    std::vector<TRoutineInfo> FRoutines;

    // The routine being compiled.
    int FRoutine = 0;
    int FNextSlot = 0;
    std::vector<int> FExits;
    std::vector<TTry> FTries;
    std::vector<TLoop> FLoops;
    int FFinallyDepth = 0;
    int FExceptDepth = 0;
    int FExprDepth = 0;
    int FDepth = 0; // nesting of statements, factors and types
    // Bytes that the program holds for the script (its global cells and constant
    // strings), against the script's memory budget.
    qint64 FHeldBytes = 0;

    // Bounds the compiler's recursion, so that a deeply nested text cannot exhaust
    // the stack of the game.
    struct TDepthGuard {
        TCompiler& C;
        explicit TDepthGuard(TCompiler& AC) : C(AC) {
            if (++C.FDepth > 256)
                C.Error(QStringLiteral("Nesting too deep"));
        }
        ~TDepthGuard() { --C.FDepth; }
    };

    const TPSType* TInteger = nullptr;
    const TPSType* TCardinal = nullptr;
    const TPSType* TInt64 = nullptr;
    const TPSType* TDouble = nullptr;
    const TPSType* TSingle = nullptr;
    const TPSType* TBoolean = nullptr;
    const TPSType* TChar = nullptr;
    const TPSType* TString = nullptr;

    // ---- tokens and messages ----
    const TPSToken& Cur() const { return FFailed ? FEof : FToks[FI]; }
    const TPSToken& Ahead() const {
        return FFailed || FI + 1 >= FToks.size() ? FEof : FToks[FI + 1];
    }
    void Next() {
        if (!FFailed && FI + 1 < FToks.size())
            ++FI;
    }
    bool Check(TPSTok AKind) const { return Cur().Kind == AKind; }
    bool CheckKey(const char* AKey) const {
        return Cur().Kind == TPSTok::Ident && Cur().Key == QLatin1String(AKey);
    }
    bool Accept(TPSTok AKind) {
        if (!Check(AKind))
            return false;
        Next();
        return true;
    }
    static QString Describe(const TPSToken& AToken) {
        if (AToken.Kind == TPSTok::Ident)
            return QStringLiteral("identifier '%1'").arg(AToken.Text);
        return PSTokenName(AToken.Kind);
    }
    bool Expect(TPSTok AKind) {
        if (Accept(AKind))
            return true;
        Error(QStringLiteral("%1 expected but %2 found").arg(PSTokenName(AKind), Describe(Cur())));
        return false;
    }
    void ErrorAt(const TPSToken& AToken, const QString& AText) {
        if (FFailed)
            return;
        FFailed = true;
        E.Row = AToken.Row;
        E.Col = AToken.Col;
        E.Text = AText;
    }
    void Error(const QString& AText) { ErrorAt(Cur(), AText); }
    QString ExpectIdent() {
        if (!Check(TPSTok::Ident)) {
            Error(QStringLiteral("Identifier expected but %1 found").arg(Describe(Cur())));
            return {};
        }
        const QString key = Cur().Key;
        Next();
        return key;
    }

    // ---- emission ----
    // The operand cells that the code emitted so far leaves on the stack, and the
    // most it needs at any point of the routine being compiled: the machine gives
    // each routine exactly that much room above its frame.
    int FStackNow = 0;
    int FStackPeak = 0;
    void StartRoutine() { FStackNow = FStackPeak = 0; }
    void Effect(int APops, int APushes) {
        FStackNow += APushes - APops;
        FStackPeak = std::max(FStackPeak, FStackNow);
    }
    // A place in the code to come back to, dropping what was emitted after it.
    struct TMark {
        int At;
        int Stack;
    };
    TMark Mark() const { return {Here(), FStackNow}; }
    void Rewind(const TMark& AMark) {
        P.Code.resize(AMark.At);
        P.Lines.resize(AMark.At);
        FStackNow = AMark.Stack;
    }
    int Here() const { return int(P.Code.size()); }
    void Word(qint32 AWord) {
        P.Code.push_back(AWord);
        P.Lines.push_back(FPos);
    }
    // Emits an instruction; its stack effect comes from the opcode table, or, for
    // one whose operands decide it, from the caller through Effect.
    void Emit(TPSOp AOp) {
        Word(qint32(AOp));
        const TPSOpInfo& info = PSOpInfo[int(AOp)];
        if (info.Pops != PSVar)
            Effect(info.Pops, info.Pushes);
    }
    void Emit(TPSOp AOp, qint32 A) {
        Emit(AOp);
        Word(A);
    }
    void Emit(TPSOp AOp, qint32 A, qint32 B) {
        Emit(AOp, A);
        Word(B);
    }
    void Emit(TPSOp AOp, qint32 A, qint32 B, qint32 C) {
        Emit(AOp, A, B);
        Word(C);
    }
    // Emits a jump with an open target; returns where to patch it.
    int EmitJump(TPSOp AOp) {
        Emit(AOp, 0);
        return Here() - 1;
    }
    void Patch(int AAt, int ATarget) { P.Code[AAt] = ATarget; }
    void PatchHere(int AAt) { Patch(AAt, Here()); }
    void MarkPos() { FPos = {Cur().Row, Cur().Col}; }
    void MarkPos(const TPSToken& AToken) { FPos = {AToken.Row, AToken.Col}; }

    // ---- types ----
    const TPSType* NewType(TPSType AType) {
        P.Types.push_back(std::move(AType));
        return &P.Types.back();
    }
    const TPSType* IntType(const char* AName, TPSBaseType ABase, qint64 ALow, qint64 AHigh) {
        TPSType t;
        t.Kind = TPSKind::Int;
        t.Name = QString::fromLatin1(AName);
        t.Base = ABase;
        t.Low = ALow;
        t.High = AHigh;
        return NewType(t);
    }
    void DeclareSystem();
    const TPSType* ParseType();
    const TPSType* ParseArrayType();
    const TPSType* ParseRecordType();
    const TPSType* ParseEnumType();
    static bool SameType(const TPSType* A, const TPSType* B) { return A == B; }
    static bool Is(const TPSType* AType, TPSKind AKind) { return AType && AType->Kind == AKind; }
    const TPSType* IntResult(const TPSType* A, const TPSType* B) const;
    static bool Contains(const TPSType* AOuter, const TPSType* AInner) {
        return AInner->Low >= AOuter->Low && AInner->High <= AOuter->High;
    }

    // ---- symbols ----
    const TSym* Find(const QString& AKey) const {
        if (FInRoutine) {
            auto it = FLocal.constFind(AKey);
            if (it != FLocal.constEnd())
                return &*it;
        }
        auto g = FGlobal.constFind(AKey);
        if (g != FGlobal.constEnd())
            return &*g;
        auto s = FSystem.constFind(AKey);
        if (s != FSystem.constEnd())
            return &*s;
        return nullptr;
    }
    QHash<QString, TSym>& Scope() { return FInRoutine ? FLocal : FGlobal; }
    bool Declare(const TPSToken& AToken, const QString& AKey, const TSym& ASym) {
        QHash<QString, TSym>& scope = Scope();
        if (scope.contains(AKey)) {
            ErrorAt(AToken, QStringLiteral("Duplicate identifier '%1'").arg(AToken.Text));
            return false;
        }
        scope.insert(AKey, ASym);
        return true;
    }
    // Cells for a variable named by AAt: in the frame of the routine being compiled,
    // or among the globals, which count against the script's memory.
    int AllocSlots(int ACount, const TPSToken& AAt) {
        if (FInRoutine || FRoutine != 0) {
            if (FNextSlot + qint64(ACount) > MaxFrameCells) {
                ErrorAt(AAt, QStringLiteral("Too many local variables"));
                return 0;
            }
            const int slot = FNextSlot;
            FNextSlot += ACount;
            return slot;
        }
        if (!Hold(qint64(ACount) * qint64(sizeof(TPSCell)), AAt))
            return 0;
        const int slot = P.GlobalCells;
        P.GlobalCells += ACount;
        return slot;
    }
    // Counts ABytes that the program will hold for the script; an error at AAt when
    // the script would then hold more than its memory allows.
    bool Hold(qint64 ABytes, const TPSToken& AAt) {
        FHeldBytes += ABytes;
        if (FHeldBytes <= TPSScript::MaxMemory)
            return true;
        ErrorAt(AAt, QStringLiteral("Out of memory: the script needs more than %1 MB")
                         .arg(TPSScript::MaxMemory >> 20));
        return false;
    }
    // A routine's cells never fit the machine's stack beyond this; the bound keeps
    // the count far from overflowing.
    static constexpr qint64 MaxFrameCells = qint64(1) << 24;
    int AllocTemp() {
        const int slot = FNextSlot;
        FNextSlot += 1;
        return slot;
    }

    // Code words that count as one step when a routine is entered: about the time of
    // one loop iteration.
    static constexpr qint64 StepWords = 16;
    void SetCost(TPSRoutine& ARoutine);

    // ---- declarations ----
    void ParseProgram();
    void ParseDeclarations();
    void ParseConstSection();
    void ParseTypeSection();
    void ParseVarSection();
    void ParseRoutine();
    bool ParseParams(std::vector<TParam>& AParams, std::vector<TPSToken>* ANames);
    void ParseInitializer(const TPSType* AType, TPSCell* ACells);
    TExpr ParseConstExpr();

    // ---- statements ----
    void ParseBlock(); // begin ... end
    void ParseStatement();
    void ParseStatementList(std::initializer_list<TPSTok> AEnds);
    void ParseIdentStatement();
    void ParseIf();
    void ParseCase();
    void ParseFor();
    void ParseWhile();
    void ParseRepeat();
    void ParseTry();
    bool TryIsFinally() const;
    void ParseRaise();
    void ParseExit();
    void ParseBreakContinue(bool ABreak);
    void LeaveTries(size_t ADepth);

    // ---- expressions ----
    TExpr ParseExpr();
    TExpr ParseSimple();
    TExpr ParseTerm();
    TExpr ParseFactor();
    TExpr ParseIdentFactor();
    void ParseSetTest(TExpr& ALeft);
    void Binary(TExpr& ALeft, TPSTok AOp, TExpr& ARight, int ARightStart, const TPSToken& AAt);
    void Materialize(TExpr& AExpr);
    void InsertConst(int AAt, const TExpr& AExpr);
    void EmitConst(const TExpr& AExpr);
    bool Coerce(TExpr& AExpr, const TPSType* ATarget, const TPSToken& AAt);
    bool CoerceMaterialized(TExpr& AExpr, const TPSType* ATarget, const TPSToken& AAt) {
        if (!Coerce(AExpr, ATarget, AAt))
            return false;
        Materialize(AExpr);
        return true;
    }
    TExpr ParseValue(const TPSType* ATarget) {
        const TPSToken& at = Cur();
        TExpr e = ParseExpr();
        CoerceMaterialized(e, ATarget, at);
        return e;
    }
    void ConvertOnTop(TExpr& AExpr, const TPSType* ATarget, bool AUnder);
    bool CheckOrdinal(const TExpr& AExpr, const TPSToken& AAt) {
        if (AExpr.Type && AExpr.Type->IsOrdinal())
            return true;
        ErrorAt(AAt, QStringLiteral("Ordinal type required"));
        return false;
    }

    // ---- variables and calls ----
    bool ParseDesignator(const TSym& ASym, const TPSToken& AName, TLVal& AOut);
    void ToAddr(TLVal& AVal);
    void EmitAccess(const TLVal& AVal, bool AStore);
    void EmitLoad(const TLVal& AVal);
    void PrepareStore(TLVal& AVal);
    void EmitStore(const TLVal& AVal);
    bool ParseVariable(TLVal& AOut, bool AForWrite);
    TExpr ParseCall(int ARoutine, const TPSToken& AName);
    TExpr ParseHostCall(int AFunc, const TPSToken& AName);
    TExpr ParseBuiltin(TName AName, const TPSToken& AAt, bool AStatement);
    void ReadModifyWrite(TLVal& AVal, const std::function<void()>& AModify);

    void EmitConv(const TPSType* AType) {
        if (AType->Kind == TPSKind::Int && AType->Base != btS64)
            Emit(TPSOp::Conv, AType->Base);
        else if (AType->Kind == TPSKind::Char)
            Emit(TPSOp::Conv, btChar);
    }
};

// ======================================================================= types

void TCompiler::DeclareSystem() {
    TInteger = IntType("Integer", btS32, INT32_MIN, INT32_MAX);
    TCardinal = IntType("Cardinal", btU32, 0, UINT32_MAX);
    TInt64 = IntType("Int64", btS64, INT64_MIN, INT64_MAX);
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
    auto type = [&](const char* AKey, const TPSType* AType) {
        TSym s;
        s.Kind = TSymKind::Type;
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
    auto constant = [&](const char* AKey, const TPSType* AType, qint64 AInt, double AReal) {
        TSym s;
        s.Kind = TSymKind::Const;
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
    for (const TNameEntry& n : BuiltinNames) {
        TSym s;
        s.Kind = TSymKind::Builtin;
        s.Index = int(n.Name);
        FSystem.insert(QString::fromLatin1(n.Text), s);
    }
    for (int c = 0; c < excCount; ++c) {
        TSym s;
        s.Kind = TSymKind::ExcClass;
        s.Index = c;
        FSystem.insert(QString::fromLatin1(PSExcClassName(TPSExcClass(c))).toLower(), s);
    }
}

const TPSType* TCompiler::IntResult(const TPSType* A, const TPSType* B) const {
    if (A->Base == btS64 || B->Base == btS64)
        return TInt64;
    const bool ua = A->Low >= 0, ub = B->Low >= 0;
    if (A->Base == btU32 || B->Base == btU32)
        return ua && ub ? TCardinal : TInt64;
    return TInteger;
}

const TPSType* TCompiler::ParseType() {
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
        Error(QStringLiteral("Set and pointer types are not supported"));
        return nullptr;
    }
    if (Check(TPSTok::Ident) && !(Ahead().Kind == TPSTok::DotDot)) {
        const TSym* sym = Find(Cur().Key);
        if (sym && sym->Kind == TSymKind::Type) {
            Next();
            if (sym->Type->Kind == TPSKind::String && Accept(TPSTok::LBracket)) {
                ParseConstExpr(); // string[N] is an ordinary string here
                Expect(TPSTok::RBracket);
            }
            return sym->Type;
        }
        if (!sym) {
            Error(QStringLiteral("Unknown identifier '%1'").arg(Cur().Text));
            return nullptr;
        }
    }
    // A subrange lo..hi of constants.
    TExpr lo = ParseConstExpr();
    if (FFailed)
        return nullptr;
    if (!Expect(TPSTok::DotDot))
        return nullptr;
    TExpr hi = ParseConstExpr();
    if (FFailed)
        return nullptr;
    if (!lo.Type->IsOrdinal() || lo.Type->Kind != hi.Type->Kind) {
        ErrorAt(at, QStringLiteral("Ordinal type required"));
        return nullptr;
    }
    if (lo.Value.I > hi.Value.I) {
        ErrorAt(at, QStringLiteral("Low bound exceeds high bound"));
        return nullptr;
    }
    if (lo.Type->Kind != TPSKind::Int) {
        TPSType t = *lo.Type;
        t.Low = lo.Value.I;
        t.High = hi.Value.I;
        return NewType(t);
    }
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

const TPSType* TCompiler::ParseArrayType() {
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
        if (!index->IsOrdinal() || index->Low < INT32_MIN || index->High > INT32_MAX ||
            index->High - index->Low > 1'000'000) {
            Error(QStringLiteral("Array bounds must be an ordinal range of at most a million"));
            return nullptr;
        }
        ranges.push_back(index);
    } while (Accept(TPSTok::Comma));
    if (!Expect(TPSTok::RBracket) || !Expect(TPSTok::KwOf))
        return nullptr;
    const TPSType* elem = ParseType();
    if (!elem)
        return nullptr;
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        TPSType t;
        t.Kind = TPSKind::Array;
        t.Low = (*it)->Low;
        t.High = (*it)->High;
        t.Elem = elem;
        const qint64 size = (t.High - t.Low + 1) * elem->Size;
        if (size > (1 << 18)) {
            Error(QStringLiteral("Data type too large"));
            return nullptr;
        }
        t.Size = int(size);
        t.Name = QStringLiteral("array[%1..%2] of %3").arg(t.Low).arg(t.High).arg(elem->Name);
        elem = NewType(t);
    }
    return elem;
}

const TPSType* TCompiler::ParseRecordType() {
    Next(); // record
    TPSType t;
    t.Kind = TPSKind::Record;
    t.Name = QStringLiteral("record");
    int offset = 0;
    while (Check(TPSTok::Ident)) {
        std::vector<TPSToken> names;
        do {
            names.push_back(Cur());
            ExpectIdent();
        } while (Accept(TPSTok::Comma));
        if (!Expect(TPSTok::Colon))
            return nullptr;
        const TPSType* ft = ParseType();
        if (!ft)
            return nullptr;
        for (const TPSToken& n : names) {
            for (const TPSField& f : t.Fields)
                if (f.Name == n.Key) {
                    ErrorAt(n, QStringLiteral("Duplicate identifier '%1'").arg(n.Text));
                    return nullptr;
                }
            t.Fields.push_back({n.Key, ft, offset});
            offset += ft->Size;
            if (offset > (1 << 18)) {
                ErrorAt(n, QStringLiteral("Data type too large"));
                return nullptr;
            }
        }
        if (!Accept(TPSTok::Semicolon))
            break;
    }
    if (!Expect(TPSTok::KwEnd))
        return nullptr;
    t.Size = std::max(offset, 1);
    return NewType(t);
}

const TPSType* TCompiler::ParseEnumType() {
    Next(); // (
    TPSType t;
    t.Kind = TPSKind::Enum;
    t.Base = btU8;
    std::vector<TPSToken> names;
    do {
        names.push_back(Cur());
        t.EnumNames << Cur().Text;
        ExpectIdent();
    } while (Accept(TPSTok::Comma));
    if (!Expect(TPSTok::RParen))
        return nullptr;
    t.Low = 0;
    t.High = qint64(names.size()) - 1;
    t.Name = QStringLiteral("(%1)").arg(t.EnumNames.join(QStringLiteral(", ")));
    const TPSType* type = NewType(t);
    for (size_t i = 0; i < names.size(); ++i) {
        TSym s;
        s.Kind = TSymKind::Const;
        s.Type = type;
        s.Value.I = qint64(i);
        if (!Declare(names[i], names[i].Key, s))
            return nullptr;
    }
    return type;
}

// ================================================================ declarations

bool TCompiler::Run(const QStringList& ALines, const std::vector<TPSHostVarReg>& AVars,
                    const std::vector<TPSHostFuncReg>& AFuncs) {
    DeclareSystem();
    FEof.Kind = TPSTok::Eof;
    // The host's variables and routines come first, in registration order.
    for (const TPSHostVarReg& v : AVars) {
        TPSToken at;
        const TSym* type = FSystem.contains(v.TypeName.toLower())
                               ? &*FSystem.constFind(v.TypeName.toLower())
                               : nullptr;
        if (!type || type->Kind != TSymKind::Type || type->Type->IsBlock() ||
            type->Type->Kind == TPSKind::Enum || type->Type->Kind == TPSKind::DynArray) {
            ErrorAt(
                at,
                QStringLiteral("Unknown type '%1' of host variable '%2'").arg(v.TypeName, v.Name));
            return false;
        }
        const QString key = v.Name.toLower();
        if (FGlobal.contains(key)) {
            ErrorAt(at, QStringLiteral("Duplicate identifier '%1'").arg(v.Name));
            return false;
        }
        TPSHostVar& hv = P.HostVars.emplace_back();
        hv.Name = v.Name;
        hv.Key = key;
        hv.Type = type->Type;
        hv.Base = type->Type->Kind == TPSKind::Bool     ? btBoolean
                  : type->Type->Kind == TPSKind::Char   ? btChar
                  : type->Type->Kind == TPSKind::String ? btString
                                                        : type->Type->Base;
        P.HostData.push_back(hv.Base == btString ? static_cast<void*>(&hv.Own.S)
                                                 : static_cast<void*>(&hv.Own.I));
        TSym s;
        s.Kind = TSymKind::Var;
        s.Type = hv.Type;
        s.Where = TWhere::Host;
        s.Index = int(P.HostVars.size()) - 1;
        FGlobal.insert(key, s);
    }
    for (const TPSHostFuncReg& f : AFuncs) {
        FToks = PSScan(QStringList{f.Declaration});
        FI = 0;
        const bool function = Check(TPSTok::KwFunction);
        if (!function && !Check(TPSTok::KwProcedure)) {
            Error(QStringLiteral("Invalid host declaration '%1'").arg(f.Declaration));
            return false;
        }
        Next();
        const TPSToken& name = Cur();
        const QString key = ExpectIdent();
        std::vector<TParam> params;
        ParseParams(params, nullptr);
        TPSHostFunc hf;
        hf.Name = name.Text;
        hf.Routine = f.Routine;
        if (function) {
            Expect(TPSTok::Colon);
            hf.Result = ParseType();
        }
        Accept(TPSTok::Semicolon);
        if (!FFailed && !Check(TPSTok::Eof))
            Error(QStringLiteral("Invalid host declaration '%1'").arg(f.Declaration));
        for (const TParam& p : params) {
            if (p.ByRef || p.Type->IsBlock() || p.Type->Kind == TPSKind::DynArray)
                Error(QStringLiteral("Host routines take value parameters of simple types"));
            hf.Params.push_back(p.Type);
        }
        if (hf.Result && (hf.Result->IsBlock() || hf.Result->Kind == TPSKind::DynArray))
            Error(QStringLiteral("Host routines return a simple type"));
        if (FFailed) {
            E.Text += QStringLiteral(" in host declaration '%1'").arg(f.Declaration);
            return false;
        }
        if (FGlobal.contains(key)) {
            ErrorAt(name, QStringLiteral("Duplicate identifier '%1'").arg(name.Text));
            return false;
        }
        hf.Args.resize(hf.Params.size());
        P.HostFuncs.push_back(std::move(hf));
        TSym s;
        s.Kind = TSymKind::HostFunc;
        s.Index = int(P.HostFuncs.size()) - 1;
        FGlobal.insert(key, s);
    }
    qint64 chars = 0;
    for (qsizetype row = 0; row < ALines.size(); ++row) {
        chars += ALines[row].size() + 1;
        if (chars > TPSScript::MaxScriptChars) {
            TPSToken at;
            at.Row = int(row) + 1;
            at.Col = 1;
            ErrorAt(at, QStringLiteral("The script is too long: more than %1 characters")
                            .arg(TPSScript::MaxScriptChars));
            return false;
        }
    }
    FToks = PSScan(ALines);
    FI = 0;
    FEof = FToks.back();
    FEof.Kind = TPSTok::Eof;
    if (FToks.back().Kind == TPSTok::Error) {
        // Report the scanner's error where it stands, unless an earlier token fails.
        const TPSToken bad = FToks.back();
        FToks.back().Kind = TPSTok::Eof;
        ParseProgram();
        if (!FFailed || (E.Row == bad.Row && E.Col == bad.Col)) {
            FFailed = false;
            ErrorAt(bad, bad.Text);
        }
        return false;
    }
    ParseProgram();
    return !FFailed;
}

void TCompiler::ParseProgram() {
    P.Routines.push_back({QStringLiteral("main"), -1, 0, 0, 0, 0});
    FRoutines.push_back({});
    if (CheckKey("unit")) {
        Error(QStringLiteral("The script must be a program, not a unit"));
        return;
    }
    if (Accept(TPSTok::KwProgram)) {
        ExpectIdent();
        Expect(TPSTok::Semicolon);
    }
    if (Check(TPSTok::KwUses)) {
        Error(QStringLiteral("'uses' is not supported: scripts see only the built-in routines "
                             "and the host's variables and routines"));
        return;
    }
    FRoutine = 0;
    FNextSlot = 0;
    ParseDeclarations();
    if (FFailed)
        return;
    for (size_t i = 1; i < FRoutines.size(); ++i)
        if (!FRoutines[i].Defined) {
            ErrorAt(FRoutines[i].Decl, QStringLiteral("Unsatisfied forward or external "
                                                      "declaration: '%1'")
                                           .arg(FRoutines[i].Decl.Text));
            return;
        }
    FInRoutine = false;
    FRoutine = 0;
    FNextSlot = 0;
    FExits.clear();
    if (!Check(TPSTok::KwBegin)) {
        Error(QStringLiteral("'begin' expected but %1 found").arg(Describe(Cur())));
        return;
    }
    P.Routines[0].Entry = Here();
    StartRoutine();
    ParseBlock();
    MarkPos();
    for (int at : FExits)
        PatchHere(at);
    Emit(TPSOp::Halt);
    P.Routines[0].FrameCells = FNextSlot;
    P.Routines[0].MaxStack = FStackPeak;
    SetCost(P.Routines[0]);
    if (!FFailed && !Check(TPSTok::Dot))
        Error(QStringLiteral("'.' expected but %1 found").arg(Describe(Cur())));
    P.GlobalInit.resize(P.GlobalCells);
    P.HeldBytes = FHeldBytes;
}

// A routine's code from its entry to here is its own: routines are compiled one
// after the other.
void TCompiler::SetCost(TPSRoutine& ARoutine) {
    const qint64 words = Here() - ARoutine.Entry;
    ARoutine.Cost = 1 + ARoutine.FrameCells / TPSScript::StepCells + words / StepWords;
}

void TCompiler::ParseDeclarations() {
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
            if (FInRoutine) {
                Error(QStringLiteral("Nested routines are not supported"));
                return;
            }
            ParseRoutine();
        } else if (Check(TPSTok::KwUses)) {
            Error(QStringLiteral("'uses' is not supported: scripts see only the built-in "
                                 "routines and the host's variables and routines"));
            return;
        } else
            return;
    }
}

TExpr TCompiler::ParseConstExpr() {
    const TPSToken& at = Cur();
    const TMark mark = Mark();
    TExpr e = ParseExpr();
    if (!FFailed && !e.IsConst) {
        Rewind(mark);
        ErrorAt(at, QStringLiteral("Constant expression expected"));
    }
    return e;
}

void TCompiler::ParseConstSection() {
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
            TSym s;
            s.Kind = TSymKind::Var;
            s.Type = type;
            if (FInRoutine) {
                Error(QStringLiteral("Structured constants are only allowed globally"));
                return;
            }
            s.Where = TWhere::Global;
            s.Index = AllocSlots(type->Size, name);
            if (FFailed)
                return;
            P.GlobalInit.resize(P.GlobalCells);
            ParseInitializer(type, &P.GlobalInit[s.Index]);
            if (!Declare(name, key, s))
                return;
        } else {
            const TPSToken& at = Cur();
            TExpr e = ParseConstExpr();
            if (FFailed)
                return;
            if (type && !Coerce(e, type, at))
                return;
            TSym s;
            s.Kind = TSymKind::Const;
            s.Type = e.Type;
            s.Value = e.Value;
            if (!Declare(name, key, s))
                return;
        }
        if (!Expect(TPSTok::Semicolon))
            return;
    }
}

void TCompiler::ParseInitializer(const TPSType* AType, TPSCell* ACells) {
    if (AType->Kind == TPSKind::Array) {
        if (!Expect(TPSTok::LParen))
            return;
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
        while (Check(TPSTok::Ident)) {
            const TPSToken& name = Cur();
            const QString key = ExpectIdent();
            const TPSField* field = nullptr;
            for (const TPSField& f : AType->Fields)
                if (f.Name == key)
                    field = &f;
            if (!field) {
                ErrorAt(name, QStringLiteral("Unknown identifier '%1'").arg(name.Text));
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
    if (AType->Kind == TPSKind::DynArray) {
        Error(QStringLiteral("Dynamic arrays cannot be initialised"));
        return;
    }
    const TPSToken& at = Cur();
    TExpr e = ParseConstExpr();
    if (FFailed || !Coerce(e, AType, at))
        return;
    *ACells = e.Value;
}

void TCompiler::ParseTypeSection() {
    Next();
    while (Check(TPSTok::Ident)) {
        const TPSToken& name = Cur();
        const QString key = ExpectIdent();
        if (!Expect(TPSTok::Eq))
            return;
        const TPSType* type = ParseType();
        if (!type)
            return;
        if (type->Kind == TPSKind::Record || type->Kind == TPSKind::Enum ||
            type->Kind == TPSKind::Array || type->Kind == TPSKind::DynArray) {
            TPSType& named = const_cast<TPSType&>(*type);
            if (named.Name.startsWith(QLatin1Char('(')) || named.Name == QLatin1String("record") ||
                named.Name.startsWith(QLatin1String("array")))
                named.Name = name.Text;
        }
        TSym s;
        s.Kind = TSymKind::Type;
        s.Type = type;
        if (!Declare(name, key, s) || !Expect(TPSTok::Semicolon))
            return;
    }
}

void TCompiler::ParseVarSection() {
    Next();
    while (Check(TPSTok::Ident)) {
        std::vector<TPSToken> names;
        do {
            names.push_back(Cur());
            ExpectIdent();
        } while (Accept(TPSTok::Comma));
        if (!Expect(TPSTok::Colon))
            return;
        const TPSType* type = ParseType();
        if (!type)
            return;
        for (const TPSToken& n : names) {
            TSym s;
            s.Kind = TSymKind::Var;
            s.Type = type;
            s.Where = FInRoutine ? TWhere::Local : TWhere::Global;
            s.Index = AllocSlots(type->Size, n);
            if (FFailed || !Declare(n, n.Key, s))
                return;
            if (!FInRoutine)
                P.Globals.push_back({n.Text, type, s.Index});
        }
        if (Accept(TPSTok::Eq)) {
            if (FInRoutine || names.size() != 1) {
                Error(QStringLiteral("Only single global variables can be initialised"));
                return;
            }
            P.GlobalInit.resize(P.GlobalCells);
            ParseInitializer(type, &P.GlobalInit[Find(names[0].Key)->Index]);
        }
        if (!Expect(TPSTok::Semicolon))
            return;
    }
}

bool TCompiler::ParseParams(std::vector<TParam>& AParams, std::vector<TPSToken>* ANames) {
    if (!Accept(TPSTok::LParen))
        return true;
    if (Accept(TPSTok::RParen))
        return true;
    do {
        bool byRef = false, readOnly = false;
        if (Accept(TPSTok::KwVar))
            byRef = true;
        else if (Accept(TPSTok::KwConst))
            readOnly = true;
        else if (CheckKey("out") && Ahead().Kind == TPSTok::Ident) {
            Next();
            byRef = true;
        }
        std::vector<TPSToken> names;
        do {
            names.push_back(Cur());
            ExpectIdent();
        } while (Accept(TPSTok::Comma));
        if (!Expect(TPSTok::Colon))
            return false;
        if (Check(TPSTok::KwArray) && Ahead().Kind == TPSTok::KwOf) {
            Error(QStringLiteral("Open array parameters are not supported; declare a named "
                                 "array type"));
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
    if (AParams.size() > 64) {
        Error(QStringLiteral("Too many parameters"));
        return false;
    }
    return Expect(TPSTok::RParen);
}

void TCompiler::ParseRoutine() {
    const bool function = Check(TPSTok::KwFunction);
    Next();
    const TPSToken& name = Cur();
    const QString key = ExpectIdent();
    std::vector<TParam> params;
    std::vector<TPSToken> paramNames;
    const bool hasParams = Check(TPSTok::LParen);
    if (!ParseParams(params, &paramNames))
        return;
    const TPSType* result = nullptr;
    if (function) {
        if (Accept(TPSTok::Colon)) {
            result = ParseType();
            if (!result)
                return;
        } else if (!FGlobal.contains(key)) {
            Error(QStringLiteral("':' expected but %1 found").arg(Describe(Cur())));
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
    auto existing = FGlobal.constFind(key);
    if (existing != FGlobal.constEnd()) {
        if (existing->Kind != TSymKind::Routine || FRoutines[existing->Index].Defined || forward) {
            ErrorAt(name, QStringLiteral("Duplicate identifier '%1'").arg(name.Text));
            return;
        }
        index = existing->Index;
        TRoutineInfo& info = FRoutines[index];
        if (!hasParams && !result) {
            params = info.Params;
            result = info.Result;
            paramNames.clear();
        } else if (params.size() != info.Params.size() || result != info.Result) {
            ErrorAt(name, QStringLiteral("Declaration of '%1' differs from previous declaration")
                              .arg(name.Text));
            return;
        } else {
            info.Params = params;
        }
    } else {
        index = int(FRoutines.size());
        TRoutineInfo info;
        info.Key = key;
        info.Params = params;
        info.Result = result;
        info.Decl = name;
        FRoutines.push_back(info);
        TPSRoutine r;
        r.Name = name.Text;
        P.Routines.push_back(r);
        TSym s;
        s.Kind = TSymKind::Routine;
        s.Index = index;
        FGlobal.insert(key, s);
    }
    if (forward)
        return;
    FRoutines[index].Defined = true;
    TRoutineInfo& info = FRoutines[index];

    // The frame: parameters, the result, the locals, the compiler's temporaries.
    FInRoutine = true;
    FLocal.clear();
    FRoutine = index;
    FNextSlot = 0;
    FExits.clear();
    FTries.clear();
    FLoops.clear();
    for (size_t i = 0; i < info.Params.size(); ++i) {
        const TParam& p = info.Params[i];
        TSym s;
        s.Kind = TSymKind::Var;
        s.Type = p.Type;
        s.Where = p.ByRef ? TWhere::Ref : TWhere::Local;
        s.ReadOnly = p.ReadOnly;
        const TPSToken pn = i < paramNames.size() ? paramNames[i] : name;
        s.Index = AllocSlots(p.ByRef ? 1 : p.Type->Size, pn);
        if (FFailed)
            return;
        if (FLocal.contains(p.Key)) {
            ErrorAt(pn, QStringLiteral("Duplicate identifier '%1'").arg(pn.Text));
            return;
        }
        FLocal.insert(p.Key, s);
    }
    TPSRoutine& r = P.Routines[index];
    r.ParamCells = FNextSlot;
    if (info.Result) {
        r.ResultSlot = AllocSlots(info.Result->Size, name);
        r.ResultCells = info.Result->Size;
        TSym s;
        s.Kind = TSymKind::Var;
        s.Type = info.Result;
        s.Where = TWhere::Local;
        s.Index = r.ResultSlot;
        FLocal.insert(QStringLiteral("result"), s);
    }
    ParseDeclarations();
    if (FFailed)
        return;
    if (!Check(TPSTok::KwBegin)) {
        Error(QStringLiteral("'begin' expected but %1 found").arg(Describe(Cur())));
        return;
    }
    P.Routines[index].Entry = Here();
    StartRoutine();
    ParseBlock();
    MarkPos();
    for (int at : FExits)
        PatchHere(at);
    Emit(TPSOp::Ret, index);
    P.Routines[index].FrameCells = FNextSlot;
    P.Routines[index].MaxStack = FStackPeak;
    SetCost(P.Routines[index]);
    Expect(TPSTok::Semicolon);
    FInRoutine = false;
    FLocal.clear();
    FRoutine = 0;
    FNextSlot = 0;
    FExits.clear();
}

// ================================================================== statements

void TCompiler::ParseBlock() {
    Expect(TPSTok::KwBegin);
    ParseStatementList({TPSTok::KwEnd});
    Expect(TPSTok::KwEnd);
}

void TCompiler::ParseStatementList(std::initializer_list<TPSTok> AEnds) {
    for (;;) {
        ParseStatement();
        if (FFailed)
            return;
        if (Accept(TPSTok::Semicolon))
            continue;
        for (TPSTok end : AEnds)
            if (Check(end))
                return;
        Error(QStringLiteral("';' expected but %1 found").arg(Describe(Cur())));
        return;
    }
}

void TCompiler::ParseStatement() {
    const TDepthGuard guard(*this);
    if (FFailed)
        return;
    MarkPos();
    switch (Cur().Kind) {
    case TPSTok::KwBegin:
        ParseBlock();
        return;
    case TPSTok::KwIf:
        ParseIf();
        return;
    case TPSTok::KwCase:
        ParseCase();
        return;
    case TPSTok::KwFor:
        ParseFor();
        return;
    case TPSTok::KwWhile:
        ParseWhile();
        return;
    case TPSTok::KwRepeat:
        ParseRepeat();
        return;
    case TPSTok::KwTry:
        ParseTry();
        return;
    case TPSTok::KwRaise:
        ParseRaise();
        return;
    case TPSTok::KwWith:
        Error(QStringLiteral("'with' is not supported"));
        return;
    case TPSTok::KwGoto:
        Error(QStringLiteral("'goto' is not supported"));
        return;
    case TPSTok::Ident:
        ParseIdentStatement();
        return;
    default:
        return; // the empty statement
    }
}

void TCompiler::ParseIdentStatement() {
    const TPSToken& name = Cur();
    const TSym* found = Find(name.Key);
    if (!found || found->Kind == TSymKind::Builtin) {
        if (name.Key == QLatin1String("exit") && !(found && FLocal.contains(name.Key))) {
            ParseExit();
            return;
        }
        if (name.Key == QLatin1String("break") || name.Key == QLatin1String("continue")) {
            ParseBreakContinue(name.Key == QLatin1String("break"));
            return;
        }
    }
    if (!found) {
        Error(QStringLiteral("Unknown identifier '%1'").arg(name.Text));
        return;
    }
    const TSym sym = *found;
    switch (sym.Kind) {
    case TSymKind::Var: {
        Next();
        TLVal lv;
        if (!ParseDesignator(sym, name, lv))
            return;
        if (!Check(TPSTok::Assign)) {
            Error(QStringLiteral("':=' expected but %1 found").arg(Describe(Cur())));
            return;
        }
        if (lv.ReadOnly) {
            ErrorAt(name, QStringLiteral("Left side cannot be assigned to"));
            return;
        }
        const TPSToken& assign = Cur();
        Next();
        PrepareStore(lv);
        const TPSToken& at = Cur();
        TExpr e = ParseExpr();
        if (!CoerceMaterialized(e, lv.Type, at))
            return;
        MarkPos(assign);
        EmitStore(lv);
        return;
    }
    case TSymKind::Routine: {
        // Assigning to the function's own name sets its result.
        if (FInRoutine && sym.Index == FRoutine && Ahead().Kind == TPSTok::Assign &&
            FRoutines[FRoutine].Result) {
            Next();
            Next();
            TLVal lv;
            lv.Mode = TLVal::Local;
            lv.Slot = P.Routines[FRoutine].ResultSlot;
            lv.Type = FRoutines[FRoutine].Result;
            PrepareStore(lv);
            const TPSToken& at = Cur();
            TExpr e = ParseExpr();
            if (!CoerceMaterialized(e, lv.Type, at))
                return;
            EmitStore(lv);
            return;
        }
        Next();
        TExpr e = ParseCall(sym.Index, name);
        for (int i = 0; e.Type && i < e.Type->Size; ++i)
            Emit(TPSOp::Pop);
        return;
    }
    case TSymKind::HostFunc: {
        Next();
        TExpr e = ParseHostCall(sym.Index, name);
        if (e.Type)
            Emit(TPSOp::Pop);
        return;
    }
    case TSymKind::Builtin: {
        Next();
        TExpr e = ParseBuiltin(TName(sym.Index), name, true);
        if (e.Type && !e.IsConst)
            for (int i = 0; i < e.Type->Size; ++i)
                Emit(TPSOp::Pop);
        return;
    }
    default:
        Error(QStringLiteral("Statement expected but %1 found").arg(Describe(Cur())));
        return;
    }
}

void TCompiler::ParseIf() {
    Next();
    ParseValue(TBoolean);
    Expect(TPSTok::KwThen);
    const int skip = EmitJump(TPSOp::JmpF);
    ParseStatement();
    if (Accept(TPSTok::KwElse)) {
        const int end = EmitJump(TPSOp::Jmp);
        PatchHere(skip);
        ParseStatement();
        PatchHere(end);
    } else {
        PatchHere(skip);
    }
}

void TCompiler::ParseCase() {
    Next();
    const TPSToken& at = Cur();
    TExpr sel = ParseExpr();
    Materialize(sel);
    if (!CheckOrdinal(sel, at))
        return;
    const int temp = AllocTemp();
    Emit(TPSOp::SetL, temp);
    Expect(TPSTok::KwOf);
    std::vector<int> ends;
    while (!FFailed && !Check(TPSTok::KwElse) && !Check(TPSTok::KwEnd)) {
        std::vector<int> hits;
        do {
            const TPSToken& lat = Cur();
            TExpr lo = ParseConstExpr();
            if (FFailed || !Coerce(lo, sel.Type->Kind == TPSKind::Int ? lo.Type : sel.Type, lat))
                return;
            if (!lo.Type->IsOrdinal() ||
                (lo.Type->Kind == TPSKind::Int) != (sel.Type->Kind == TPSKind::Int)) {
                ErrorAt(lat, QStringLiteral("Incompatible types: '%1' and '%2'")
                                 .arg(sel.Type->Name, lo.Type->Name));
                return;
            }
            MarkPos(lat);
            if (Accept(TPSTok::DotDot)) {
                TExpr hi = ParseConstExpr();
                if (FFailed)
                    return;
                Emit(TPSOp::GetL, temp);
                EmitConst(lo);
                Emit(TPSOp::GeI);
                Emit(TPSOp::GetL, temp);
                EmitConst(hi);
                Emit(TPSOp::LeI);
                Emit(TPSOp::And);
            } else {
                Emit(TPSOp::GetL, temp);
                EmitConst(lo);
                Emit(TPSOp::EqI);
            }
            hits.push_back(EmitJump(TPSOp::JmpT));
        } while (Accept(TPSTok::Comma));
        if (!Expect(TPSTok::Colon))
            return;
        const int next = EmitJump(TPSOp::Jmp);
        for (int h : hits)
            PatchHere(h);
        ParseStatement();
        ends.push_back(EmitJump(TPSOp::Jmp));
        PatchHere(next);
        if (!Accept(TPSTok::Semicolon))
            break;
    }
    if (Accept(TPSTok::KwElse))
        ParseStatementList({TPSTok::KwEnd});
    Expect(TPSTok::KwEnd);
    for (int e : ends)
        PatchHere(e);
}

void TCompiler::ParseFor() {
    Next();
    const TPSToken& vat = Cur();
    TLVal var;
    if (!ParseVariable(var, true))
        return;
    if (var.Mode != TLVal::Local && var.Mode != TLVal::Global && var.Mode != TLVal::Host) {
        ErrorAt(vat, QStringLiteral("For loop control variable must be a simple variable"));
        return;
    }
    if (!var.Type->IsOrdinal()) {
        ErrorAt(vat, QStringLiteral("For loop control variable must have ordinal type"));
        return;
    }
    if (!Expect(TPSTok::Assign))
        return;
    ParseValue(var.Type);
    EmitStore(var);
    bool down = false;
    if (Accept(TPSTok::KwDownto))
        down = true;
    else if (!Expect(TPSTok::KwTo))
        return;
    const TPSToken& lat = Cur();
    TExpr limit = ParseExpr();
    const TPSType* limitType = var.Type->Kind == TPSKind::Int ? TInt64 : var.Type;
    if (var.Type->Kind == TPSKind::Int && Is(limit.Type, TPSKind::Int))
        limitType = limit.Type;
    if (!CoerceMaterialized(limit, limitType, lat))
        return;
    const int temp = AllocTemp();
    Emit(TPSOp::SetL, temp);
    Expect(TPSTok::KwDo);
    EmitLoad(var);
    Emit(TPSOp::GetL, temp);
    Emit(down ? TPSOp::LtI : TPSOp::GtI);
    const int skip = EmitJump(TPSOp::JmpT);
    const int top = Here();
    FLoops.push_back({{}, {}, FTries.size(), FFinallyDepth});
    ParseStatement();
    TLoop loop = std::move(FLoops.back());
    FLoops.pop_back();
    for (int c : loop.Continues)
        PatchHere(c);
    MarkPos(vat);
    EmitLoad(var);
    Emit(TPSOp::GetL, temp);
    Emit(TPSOp::EqI);
    const int done = EmitJump(TPSOp::JmpT);
    EmitLoad(var);
    Emit(TPSOp::PushI, down ? -1 : 1);
    Emit(TPSOp::AddL);
    EmitConv(var.Type);
    EmitStore(var);
    Emit(TPSOp::Loop, top);
    PatchHere(skip);
    PatchHere(done);
    for (int b : loop.Breaks)
        PatchHere(b);
}

void TCompiler::ParseWhile() {
    const TPSToken& keyword = Cur();
    Next();
    const int top = Here();
    ParseValue(TBoolean);
    Expect(TPSTok::KwDo);
    const int exit = EmitJump(TPSOp::JmpF);
    FLoops.push_back({{}, {}, FTries.size(), FFinallyDepth});
    ParseStatement();
    TLoop loop = std::move(FLoops.back());
    FLoops.pop_back();
    for (int c : loop.Continues)
        Patch(c, Here());
    MarkPos(keyword);
    Emit(TPSOp::Loop, top);
    PatchHere(exit);
    for (int b : loop.Breaks)
        PatchHere(b);
}

void TCompiler::ParseRepeat() {
    Next();
    const int top = Here();
    FLoops.push_back({{}, {}, FTries.size(), FFinallyDepth});
    ParseStatementList({TPSTok::KwUntil});
    TLoop loop = std::move(FLoops.back());
    FLoops.pop_back();
    MarkPos();
    Expect(TPSTok::KwUntil);
    for (int c : loop.Continues)
        PatchHere(c);
    ParseValue(TBoolean);
    const int exit = EmitJump(TPSOp::JmpT);
    Emit(TPSOp::Loop, top);
    PatchHere(exit);
    for (int b : loop.Breaks)
        PatchHere(b);
}

// Leaves the try blocks above ADepth on a jump out of them: their handlers are
// removed and their finally blocks run, innermost first.
void TCompiler::LeaveTries(size_t ADepth) {
    for (size_t i = FTries.size(); i > ADepth; --i) {
        Emit(TPSOp::EndTry);
        if (FTries[i - 1].Finally) {
            Emit(TPSOp::CallFin, 0);
            FTries[i - 1].FinPatches.push_back(Here() - 1);
        }
    }
}

void TCompiler::ParseBreakContinue(bool ABreak) {
    if (FLoops.empty()) {
        Error(ABreak ? QStringLiteral("BREAK outside of a loop")
                     : QStringLiteral("CONTINUE outside of a loop"));
        return;
    }
    if (FFinallyDepth > FLoops.back().FinallyDepth) {
        Error(QStringLiteral("Cannot BREAK, CONTINUE or EXIT out of a FINALLY clause"));
        return;
    }
    Next();
    LeaveTries(FLoops.back().TryDepth);
    const int at = EmitJump(TPSOp::Jmp);
    (ABreak ? FLoops.back().Breaks : FLoops.back().Continues).push_back(at);
}

void TCompiler::ParseExit() {
    if (FFinallyDepth > 0) {
        Error(QStringLiteral("Cannot BREAK, CONTINUE or EXIT out of a FINALLY clause"));
        return;
    }
    Next();
    if (Accept(TPSTok::LParen)) {
        const TPSType* result = FInRoutine ? FRoutines[FRoutine].Result : nullptr;
        if (!result) {
            Error(QStringLiteral("Exit with a value is only allowed in a function"));
            return;
        }
        TLVal lv;
        lv.Mode = TLVal::Local;
        lv.Slot = P.Routines[FRoutine].ResultSlot;
        lv.Type = result;
        PrepareStore(lv);
        ParseValue(result);
        EmitStore(lv);
        Expect(TPSTok::RParen);
    }
    LeaveTries(0);
    FExits.push_back(EmitJump(TPSOp::Jmp));
}

// Whether the try block whose body starts at the current token ends in finally:
// jumps out of the body must know before the body is compiled.
bool TCompiler::TryIsFinally() const {
    int depth = 0;
    for (size_t i = FI; i < FToks.size(); ++i) {
        switch (FToks[i].Kind) {
        case TPSTok::KwBegin:
        case TPSTok::KwTry:
        case TPSTok::KwCase:
        case TPSTok::KwRecord:
            ++depth;
            break;
        case TPSTok::KwEnd:
            if (depth == 0)
                return false;
            --depth;
            break;
        case TPSTok::KwFinally:
            if (depth == 0)
                return true;
            break;
        case TPSTok::KwExcept:
            if (depth == 0)
                return false;
            break;
        default:
            break;
        }
    }
    return false;
}

void TCompiler::ParseTry() {
    Next();
    const bool isFinally = TryIsFinally();
    const int handler = EmitJump(isFinally ? TPSOp::TryFin : TPSOp::Try);
    FTries.push_back({isFinally, {}});
    ParseStatementList({TPSTok::KwExcept, TPSTok::KwFinally});
    if (FFailed)
        return;
    TTry t = std::move(FTries.back());
    FTries.pop_back();
    MarkPos();
    if (isFinally) {
        Expect(TPSTok::KwFinally);
        Emit(TPSOp::EndTry);
        Emit(TPSOp::CallFin, 0);
        t.FinPatches.push_back(Here() - 1);
        const int end = EmitJump(TPSOp::Jmp);
        PatchHere(handler);
        for (int p : t.FinPatches)
            PatchHere(p);
        ++FFinallyDepth;
        ParseStatementList({TPSTok::KwEnd});
        --FFinallyDepth;
        Emit(TPSOp::EndFin);
        Expect(TPSTok::KwEnd);
        PatchHere(end);
        return;
    }
    Expect(TPSTok::KwExcept);
    Emit(TPSOp::EndTry);
    const int end = EmitJump(TPSOp::Jmp);
    PatchHere(handler);
    ++FExceptDepth;
    if (CheckKey("on")) {
        std::vector<int> ends;
        while (CheckKey("on")) {
            Next();
            QString varKey;
            TPSToken varTok;
            if (Ahead().Kind == TPSTok::Colon) {
                varTok = Cur();
                varKey = ExpectIdent();
                Next();
            }
            const TPSToken& cls = Cur();
            const QString clsKey = ExpectIdent();
            const TSym* cs = Find(clsKey);
            if (!FFailed && (!cs || cs->Kind != TSymKind::ExcClass)) {
                ErrorAt(cls,
                        QStringLiteral("Exception class expected but %1 found").arg(Describe(cls)));
                return;
            }
            if (!Expect(TPSTok::KwDo))
                return;
            Emit(TPSOp::ExcIs, cs->Index);
            const int next = EmitJump(TPSOp::JmpF);
            // The exception variable is visible in its handler only.
            QHash<QString, TSym>& scope = Scope();
            const bool shadowed = !varKey.isEmpty() && scope.contains(varKey);
            const TSym saved = shadowed ? scope.value(varKey) : TSym();
            if (!varKey.isEmpty()) {
                TSym ev;
                ev.Kind = TSymKind::ExcVar;
                scope.insert(varKey, ev);
            }
            ParseStatement();
            if (!varKey.isEmpty()) {
                if (shadowed)
                    scope.insert(varKey, saved);
                else
                    scope.remove(varKey);
            }
            ends.push_back(EmitJump(TPSOp::Jmp));
            PatchHere(next);
            if (!Accept(TPSTok::Semicolon))
                break;
        }
        if (Accept(TPSTok::KwElse))
            ParseStatementList({TPSTok::KwEnd});
        else
            Emit(TPSOp::Reraise);
        for (int e : ends)
            PatchHere(e);
    } else {
        ParseStatementList({TPSTok::KwEnd});
    }
    --FExceptDepth;
    Expect(TPSTok::KwEnd);
    PatchHere(end);
}

void TCompiler::ParseRaise() {
    const TPSToken& at = Cur();
    Next();
    if (Check(TPSTok::Semicolon) || Check(TPSTok::KwEnd) || Check(TPSTok::KwElse) ||
        Check(TPSTok::KwUntil) || Check(TPSTok::KwExcept) || Check(TPSTok::KwFinally)) {
        if (FExceptDepth == 0) {
            ErrorAt(at, QStringLiteral("Re-raising an exception only allowed in exception "
                                       "handler"));
            return;
        }
        MarkPos(at);
        Emit(TPSOp::Reraise);
        return;
    }
    const TPSToken& cls = Cur();
    const QString key = ExpectIdent();
    const TSym* cs = Find(key);
    if (FFailed)
        return;
    if (!cs || cs->Kind != TSymKind::ExcClass) {
        ErrorAt(cls, QStringLiteral("Exception class expected but %1 found").arg(Describe(cls)));
        return;
    }
    const int cls_ = cs->Index;
    if (!Expect(TPSTok::Dot))
        return;
    if (!CheckKey("create")) {
        Error(QStringLiteral("'Create' expected but %1 found").arg(Describe(Cur())));
        return;
    }
    Next();
    if (!Expect(TPSTok::LParen))
        return;
    ParseValue(TString);
    Expect(TPSTok::RParen);
    MarkPos(at);
    Emit(TPSOp::Raise, cls_);
}

// ================================================================= expressions

void TCompiler::EmitConst(const TExpr& AExpr) {
    const TPSType* t = AExpr.Type;
    if (t->Kind == TPSKind::String) {
        P.Consts.push_back(AExpr.Value);
        Emit(TPSOp::PushKS, int(P.Consts.size()) - 1);
    } else if (t->Kind == TPSKind::Real) {
        TPSCell c;
        c.F = AExpr.Value.F;
        P.Consts.push_back(c);
        Emit(TPSOp::PushK, int(P.Consts.size()) - 1);
    } else if (AExpr.Value.I >= INT32_MIN && AExpr.Value.I <= INT32_MAX) {
        Emit(TPSOp::PushI, qint32(AExpr.Value.I));
    } else {
        TPSCell c;
        c.I = AExpr.Value.I;
        P.Consts.push_back(c);
        Emit(TPSOp::PushK, int(P.Consts.size()) - 1);
    }
}

void TCompiler::Materialize(TExpr& AExpr) {
    if (!AExpr.IsConst || !AExpr.Type)
        return;
    EmitConst(AExpr);
    AExpr.IsConst = false;
}

// Puts a constant's push at AAt, before code already emitted. Expressions hold no
// jumps, so moving the words that follow is safe.
void TCompiler::InsertConst(int AAt, const TExpr& AExpr) {
    const int before = Here();
    EmitConst(AExpr);
    const int n = Here() - before;
    std::rotate(P.Code.begin() + AAt, P.Code.begin() + before, P.Code.end());
    std::rotate(P.Lines.begin() + AAt, P.Lines.begin() + before, P.Lines.end());
    Q_UNUSED(n);
    // The constant now lies under everything the moved code pushes.
    ++FStackPeak;
}

// Converts a value to ATarget where the language converts implicitly.
bool TCompiler::Coerce(TExpr& AExpr, const TPSType* ATarget, const TPSToken& AAt) {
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
                Emit(TPSOp::I2F);
        }
        if (ATarget->Base == btSingle) {
            if (AExpr.IsConst)
                AExpr.Value.F = double(float(AExpr.Value.F));
            else
                Emit(TPSOp::ToSingle);
        }
    } else if (tk == TPSKind::Int && sk == TPSKind::Int) {
        ok = true;
        if (!Contains(ATarget, s)) {
            if (AExpr.IsConst)
                AExpr.Value.I = PSRuntime::WrapTo(AExpr.Value.I, ATarget->Base);
            else
                EmitConv(ATarget);
        }
    } else if (tk == TPSKind::String && sk == TPSKind::Char) {
        ok = true;
        if (AExpr.IsConst) {
            AExpr.Value.S = QString(QChar(char16_t(AExpr.Value.I)));
            AExpr.Value.I = 0;
        } else
            Emit(TPSOp::CharToStr);
    } else if (tk == TPSKind::Char && sk == TPSKind::String && AExpr.IsConst &&
               AExpr.Value.S.size() == 1) {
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
                QStringLiteral("Incompatible types: '%1' and '%2'").arg(ATarget->Name, s->Name));
        return false;
    }
    AExpr.Type = ATarget;
    return true;
}

TExpr TCompiler::ParseExpr() {
    if (++FExprDepth > 200) {
        Error(QStringLiteral("Expression too complex"));
        --FExprDepth;
        return {};
    }
    TExpr left = ParseSimple();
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
            const int start = Here();
            TExpr right = ParseSimple();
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
        break;
    }
    --FExprDepth;
    return left;
}

TExpr TCompiler::ParseSimple() {
    TExpr left = ParseTerm();
    while (!FFailed) {
        const TPSToken& op = Cur();
        if (op.Kind != TPSTok::Plus && op.Kind != TPSTok::Minus && op.Kind != TPSTok::KwOr &&
            op.Kind != TPSTok::KwXor)
            break;
        Next();
        const int start = Here();
        TExpr right = ParseTerm();
        Binary(left, op.Kind, right, start, op);
    }
    return left;
}

TExpr TCompiler::ParseTerm() {
    TExpr left = ParseFactor();
    while (!FFailed) {
        const TPSToken& op = Cur();
        if (op.Kind != TPSTok::Star && op.Kind != TPSTok::Slash && op.Kind != TPSTok::KwDiv &&
            op.Kind != TPSTok::KwMod && op.Kind != TPSTok::KwAnd && op.Kind != TPSTok::KwShl &&
            op.Kind != TPSTok::KwShr)
            break;
        Next();
        const int start = Here();
        TExpr right = ParseFactor();
        Binary(left, op.Kind, right, start, op);
    }
    return left;
}

void TCompiler::ParseSetTest(TExpr& ALeft) {
    const TPSToken& at = Cur();
    if (!CheckOrdinal(ALeft, at))
        return;
    if (!Expect(TPSTok::LBracket))
        return;
    std::vector<quint64> mask(4, 0);
    if (!Check(TPSTok::RBracket)) {
        do {
            const TPSToken& eat = Cur();
            TExpr lo = ParseConstExpr();
            TExpr hi = lo;
            if (Accept(TPSTok::DotDot))
                hi = ParseConstExpr();
            if (FFailed)
                return;
            if (!lo.Type->IsOrdinal() || !hi.Type->IsOrdinal()) {
                ErrorAt(eat, QStringLiteral("Ordinal type required"));
                return;
            }
            if (lo.Value.I < 0 || hi.Value.I > 255) {
                ErrorAt(eat, QStringLiteral("Set elements must lie in 0..255"));
                return;
            }
            for (qint64 v = lo.Value.I; v <= hi.Value.I; ++v)
                mask[v >> 6] |= quint64(1) << (v & 63);
        } while (Accept(TPSTok::Comma));
    }
    Expect(TPSTok::RBracket);
    if (ALeft.IsConst) {
        const qint64 v = ALeft.Value.I;
        ALeft.Value.I = v >= 0 && v < 256 && (mask[v >> 6] >> (v & 63) & 1) ? 1 : 0;
        ALeft.Type = TBoolean;
        return;
    }
    P.Sets.push_back(mask);
    MarkPos(at);
    Emit(TPSOp::InSet, int(P.Sets.size()) - 1);
    ALeft.Type = TBoolean;
}

// Converts the value on top (or, with AUnder, the one below it) to real or string.
void TCompiler::ConvertOnTop(TExpr& AExpr, const TPSType* ATarget, bool AUnder) {
    if (AExpr.Type == ATarget || !AExpr.Type)
        return;
    if (ATarget->Kind == TPSKind::Real && AExpr.Type->Kind == TPSKind::Int) {
        if (AExpr.IsConst)
            AExpr.Value.F = double(AExpr.Value.I);
        else
            Emit(AUnder ? TPSOp::I2FU : TPSOp::I2F);
    } else if (ATarget->Kind == TPSKind::String && AExpr.Type->Kind == TPSKind::Char) {
        if (AExpr.IsConst) {
            AExpr.Value.S = QString(QChar(char16_t(AExpr.Value.I)));
            AExpr.Value.I = 0;
        } else
            Emit(AUnder ? TPSOp::CharToStrU : TPSOp::CharToStr);
    }
    AExpr.Type = ATarget;
}

void TCompiler::Binary(TExpr& L, TPSTok AOp, TExpr& R, int ARightStart, const TPSToken& AAt) {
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
        ErrorAt(AAt, QStringLiteral("Incompatible types: '%1' and '%2'").arg(lt->Name, rt->Name));
    };
    switch (AOp) {
    case TPSTok::Plus:
    case TPSTok::Minus:
    case TPSTok::Star: {
        const int which = AOp == TPSTok::Plus ? 0 : AOp == TPSTok::Minus ? 1 : 2;
        if (ints) {
            result = operand = IntResult(lt, rt);
            if (result == TInteger)
                op = TPSOp(int(TPSOp::AddI) + which);
            else {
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
    if (operand && operand->Kind != TPSKind::Int) {
        // Integer operands of a real operation, characters of a string operation.
        if (L.IsConst && R.IsConst) {
            ConvertOnTop(L, operand, false);
            ConvertOnTop(R, operand, false);
        } else if (L.IsConst) {
            ConvertOnTop(L, operand, false);
            ConvertOnTop(R, operand, false);
        } else if (R.IsConst) {
            ConvertOnTop(L, operand, false);
            ConvertOnTop(R, operand, false);
        } else {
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
        if (!PSFoldBinary(op, L.Value, R.Value, cls)) {
            ErrorAt(AAt, cls == excDivByZero || cls == excZeroDivide
                             ? QStringLiteral("Division by zero")
                             : QStringLiteral("Invalid constant operation"));
            return;
        }
        if (post)
            L.Value.I = PSRuntime::WrapTo(L.Value.I, post->Base);
        L.Type = result;
        return;
    }
    if (L.IsConst)
        InsertConst(ARightStart, L);
    else
        Materialize(R);
    L.IsConst = false;
    MarkPos(AAt);
    Emit(op);
    if (post)
        EmitConv(post);
    L.Type = result;
}

TExpr TCompiler::ParseFactor() {
    const TDepthGuard guard(*this);
    if (FFailed)
        return {};
    const TPSToken& t = Cur();
    TExpr e;
    switch (t.Kind) {
    case TPSTok::IntLit:
        Next();
        e.IsConst = true;
        e.Value.I = t.Int;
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
        e = ParseFactor();
        if (FFailed)
            return e;
        if (Is(e.Type, TPSKind::Bool)) {
            if (e.IsConst)
                e.Value.I ^= 1;
            else
                Emit(TPSOp::NotB);
        } else if (Is(e.Type, TPSKind::Int)) {
            if (e.Type->Base != btS64 && e.Type->Base != btU32)
                e.Type = e.Type->Low >= 0 && e.Type->Base != btS32 ? e.Type : TInteger;
            if (e.IsConst)
                e.Value.I = PSRuntime::WrapTo(~e.Value.I, e.Type->Base);
            else {
                MarkPos(t);
                Emit(TPSOp::NotI);
                EmitConv(e.Type);
            }
        } else {
            ErrorAt(t, QStringLiteral("Operator not applicable to this operand type"));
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
            ErrorAt(t, QStringLiteral("Operator not applicable to this operand type"));
            return e;
        }
        if (t.Kind == TPSTok::Plus)
            return e;
        if (e.Type->Kind == TPSKind::Real) {
            if (e.IsConst)
                e.Value.F = -e.Value.F;
            else
                Emit(TPSOp::NegF);
        } else {
            const TPSType* rt = e.Type->Base == btS64 || e.Type->Base == btU32 ? TInt64 : TInteger;
            if (e.IsConst) {
                e.Value.I = PSRuntime::SubS64(0, e.Value.I);
                // -2147483648 is an Integer even though 2147483648 is not.
                if (e.Type == TInt64 && e.Value.I >= INT32_MIN && e.Value.I <= INT32_MAX)
                    rt = TInteger;
                else if (rt == TInteger)
                    e.Value.I = PSRuntime::WrapS32(e.Value.I);
            } else {
                MarkPos(t);
                Emit(rt == TInteger ? TPSOp::NegI : TPSOp::NegL);
            }
            e.Type = rt;
        }
        return e;
    }
    case TPSTok::Ident:
        return ParseIdentFactor();
    case TPSTok::LBracket:
        Error(QStringLiteral("Set constructors are only allowed after 'in'"));
        return e;
    default:
        Error(QStringLiteral("Expression expected but %1 found").arg(Describe(t)));
        return e;
    }
}

TExpr TCompiler::ParseIdentFactor() {
    const TPSToken& name = Cur();
    const TSym* found = Find(name.Key);
    if (!found) {
        Error(QStringLiteral("Unknown identifier '%1'").arg(name.Text));
        return {};
    }
    const TSym sym = *found;
    Next();
    TExpr e;
    switch (sym.Kind) {
    case TSymKind::Const:
        e.IsConst = true;
        e.Type = sym.Type;
        e.Value = sym.Value;
        return e;
    case TSymKind::Var: {
        TLVal lv;
        if (!ParseDesignator(sym, name, lv))
            return e;
        MarkPos(name);
        EmitLoad(lv);
        e.Type = lv.Type;
        return e;
    }
    case TSymKind::ExcVar:
        if (!Expect(TPSTok::Dot))
            return e;
        if (!CheckKey("message")) {
            Error(QStringLiteral("'Message' expected but %1 found").arg(Describe(Cur())));
            return e;
        }
        Next();
        Emit(TPSOp::ExcMsg);
        e.Type = TString;
        return e;
    case TSymKind::Routine:
        e = ParseCall(sym.Index, name);
        if (!FFailed && !e.Type)
            ErrorAt(name,
                    QStringLiteral("Expression expected but procedure '%1' found").arg(name.Text));
        return e;
    case TSymKind::HostFunc:
        e = ParseHostCall(sym.Index, name);
        if (!FFailed && !e.Type)
            ErrorAt(name,
                    QStringLiteral("Expression expected but procedure '%1' found").arg(name.Text));
        return e;
    case TSymKind::Builtin:
        e = ParseBuiltin(TName(sym.Index), name, false);
        if (!FFailed && !e.Type)
            ErrorAt(name,
                    QStringLiteral("Expression expected but procedure '%1' found").arg(name.Text));
        return e;
    case TSymKind::Type: {
        // A cast: Integer(x), Char(65), TColor(2), string(c), Double(n).
        const TPSType* target = sym.Type;
        if (!Expect(TPSTok::LParen))
            return e;
        const TPSToken& at = Cur();
        e = ParseExpr();
        Expect(TPSTok::RParen);
        if (FFailed)
            return e;
        if (target->IsOrdinal() && e.Type->IsOrdinal()) {
            if (e.IsConst)
                e.Value.I = PSRuntime::WrapTo(e.Value.I, target->Kind == TPSKind::Int ? target->Base
                                                         : target->Kind == TPSKind::Char ? btChar
                                                                                         : btS64);
            else if (target->Kind == TPSKind::Int || target->Kind == TPSKind::Char)
                EmitConv(target);
            else if (target->Kind == TPSKind::Bool)
                Emit(TPSOp::Conv, btBoolean);
            e.Type = target;
            return e;
        }
        Coerce(e, target, at);
        return e;
    }
    default:
        ErrorAt(name, QStringLiteral("Expression expected but %1 found").arg(Describe(name)));
        return e;
    }
}

// ====================================================== variables and calls

bool TCompiler::ParseDesignator(const TSym& ASym, const TPSToken& AName, TLVal& AOut) {
    AOut.Type = ASym.Type;
    AOut.Slot = ASym.Index;
    AOut.ReadOnly = ASym.ReadOnly;
    switch (ASym.Where) {
    case TWhere::Global:
        AOut.Mode = TLVal::Global;
        break;
    case TWhere::Local:
        AOut.Mode = TLVal::Local;
        break;
    case TWhere::Host:
        AOut.Mode = TLVal::Host;
        break;
    case TWhere::Ref:
        AOut.Mode = TLVal::Ref;
        break;
    }
    Q_UNUSED(AName);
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
                ErrorAt(dot, QStringLiteral("Record type required"));
                return false;
            }
            const TPSField* field = nullptr;
            for (const TPSField& f : AOut.Type->Fields)
                if (f.Name == key)
                    field = &f;
            if (!field) {
                ErrorAt(fname, QStringLiteral("Unknown identifier '%1'").arg(fname.Text));
                return false;
            }
            if (AOut.Mode == TLVal::Local || AOut.Mode == TLVal::Global) {
                AOut.Slot += field->Offset;
            } else {
                ToAddr(AOut);
                if (field->Offset)
                    Emit(TPSOp::Field, field->Offset);
            }
            AOut.Type = field->Type;
            continue;
        }
        if (Check(TPSTok::LBracket)) {
            const TPSToken& br = Cur();
            Next();
            do {
                const TPSType* t = AOut.Type;
                const TPSToken& at = Cur();
                if (t->Kind == TPSKind::Array) {
                    const bool direct = AOut.Mode == TLVal::Local || AOut.Mode == TLVal::Global;
                    const TMark mark = Mark();
                    const TLVal saved = AOut;
                    ToAddr(AOut);
                    TExpr idx = ParseExpr();
                    if (FFailed)
                        return false;
                    if (!idx.Type->IsOrdinal()) {
                        ErrorAt(at, QStringLiteral("Ordinal type required"));
                        return false;
                    }
                    if (idx.IsConst && direct) {
                        Rewind(mark);
                        AOut = saved;
                        if (idx.Value.I < t->Low || idx.Value.I > t->High) {
                            ErrorAt(at, QStringLiteral("Constant expression violates subrange "
                                                       "bounds"));
                            return false;
                        }
                        AOut.Slot += int(idx.Value.I - t->Low) * t->Elem->Size;
                    } else {
                        Materialize(idx);
                        MarkPos(br);
                        Emit(TPSOp::Index, qint32(t->Low), qint32(t->High), t->Elem->Size);
                    }
                    AOut.Type = t->Elem;
                } else if (t->Kind == TPSKind::DynArray) {
                    ToAddr(AOut);
                    ParseValue(TInt64);
                    MarkPos(br);
                    Emit(TPSOp::DynIndex, t->Elem->Size);
                    AOut.Type = t->Elem;
                } else if (t->Kind == TPSKind::String) {
                    ToAddr(AOut);
                    ParseValue(TInt64);
                    AOut.Mode = TLVal::StrChar;
                    AOut.Type = TChar;
                    if (!FFailed && !Check(TPSTok::RBracket)) {
                        Error(QStringLiteral("']' expected but %1 found").arg(Describe(Cur())));
                        return false;
                    }
                } else {
                    ErrorAt(br, QStringLiteral("Array type required"));
                    return false;
                }
            } while (Accept(TPSTok::Comma));
            if (!Expect(TPSTok::RBracket))
                return false;
            if (AOut.Mode == TLVal::StrChar)
                return true;
            continue;
        }
        return !FFailed;
    }
}

void TCompiler::ToAddr(TLVal& AVal) {
    switch (AVal.Mode) {
    case TLVal::Local:
        Emit(TPSOp::AddrL, AVal.Slot);
        break;
    case TLVal::Global:
        Emit(TPSOp::AddrG, AVal.Slot);
        break;
    case TLVal::Ref:
        Emit(TPSOp::AddrV, AVal.Slot);
        break;
    case TLVal::Host:
        Error(QStringLiteral("Host variables cannot be indexed or passed by reference"));
        return;
    case TLVal::Addr:
    case TLVal::StrChar:
        return;
    }
    AVal.Mode = TLVal::Addr;
}

// The instructions that read and write a variable, by where it lives (in the
// order of TLVal::TMode): for a number, then for a whole cell (string, dynamic
// array). Host variables bound as 32-bit integers or doubles have their own.
struct TAccessOps {
    TPSOp Get, GetX, Set, SetX;
};

const TAccessOps AccessOps[] = {
    {TPSOp::GetL, TPSOp::GetLX, TPSOp::SetL, TPSOp::SetLX},       // Local
    {TPSOp::GetG, TPSOp::GetGX, TPSOp::SetG, TPSOp::SetGX},       // Global
    {TPSOp::GetH, TPSOp::GetH, TPSOp::SetH, TPSOp::SetH},         // Host
    {TPSOp::GetV, TPSOp::GetVX, TPSOp::SetV, TPSOp::SetVX},       // Ref
    {TPSOp::Load, TPSOp::LoadX, TPSOp::Store, TPSOp::StoreX},     // Addr
    {TPSOp::StrGet, TPSOp::StrGet, TPSOp::StrSet, TPSOp::StrSet}, // StrChar
};

TPSOp HostAccess(TPSBaseType ABase, bool AStore) {
    if (ABase == btS32)
        return AStore ? TPSOp::SetHI : TPSOp::GetHI;
    if (ABase == btDouble)
        return AStore ? TPSOp::SetHF : TPSOp::GetHF;
    return AStore ? TPSOp::SetH : TPSOp::GetH;
}

void TCompiler::EmitAccess(const TLVal& AVal, bool AStore) {
    const TAccessOps& ops = AccessOps[AVal.Mode];
    const bool x = AVal.Type->IsManaged();
    const TPSOp op = AVal.Mode == TLVal::Host ? HostAccess(P.HostVars[AVal.Slot].Base, AStore)
                     : AStore                 ? (x ? ops.SetX : ops.Set)
                                              : (x ? ops.GetX : ops.Get);
    // The table says whether the instruction names a slot.
    if (PSOpInfo[int(op)].Operands > 0)
        Emit(op, AVal.Slot);
    else
        Emit(op);
}

void TCompiler::EmitLoad(const TLVal& AVal) {
    const TPSType* t = AVal.Type;
    if (t->IsBlock()) {
        TLVal v = AVal;
        ToAddr(v);
        Emit(TPSOp::LoadBlk, t->Size);
        Effect(1, t->Size);
        return;
    }
    EmitAccess(AVal, false);
}

void TCompiler::PrepareStore(TLVal& AVal) {
    if (AVal.Type->IsBlock())
        ToAddr(AVal);
}

void TCompiler::EmitStore(const TLVal& AVal) {
    const TPSType* t = AVal.Type;
    if (t->IsBlock()) {
        Emit(TPSOp::StoreBlk, t->Size);
        Effect(t->Size + 1, 0);
        return;
    }
    EmitAccess(AVal, true);
}

bool TCompiler::ParseVariable(TLVal& AOut, bool AForWrite) {
    const TPSToken& name = Cur();
    if (!Check(TPSTok::Ident)) {
        Error(QStringLiteral("Variable required"));
        return false;
    }
    const TSym* sym = Find(name.Key);
    if (!sym) {
        Error(QStringLiteral("Unknown identifier '%1'").arg(name.Text));
        return false;
    }
    if (sym->Kind == TSymKind::Routine && FInRoutine && sym->Index == FRoutine &&
        FRoutines[FRoutine].Result) {
        Next();
        AOut.Mode = TLVal::Local;
        AOut.Slot = P.Routines[FRoutine].ResultSlot;
        AOut.Type = FRoutines[FRoutine].Result;
        return true;
    }
    if (sym->Kind != TSymKind::Var) {
        Error(QStringLiteral("Variable required"));
        return false;
    }
    const TSym s = *sym;
    Next();
    if (!ParseDesignator(s, name, AOut))
        return false;
    if (AForWrite && AOut.ReadOnly) {
        ErrorAt(name, QStringLiteral("Left side cannot be assigned to"));
        return false;
    }
    return true;
}

TExpr TCompiler::ParseCall(int ARoutine, const TPSToken& AName) {
    const TRoutineInfo info = FRoutines[ARoutine];
    struct TWriteBack {
        int Temp;
        int Host;
    };
    std::vector<TWriteBack> writeBacks;
    size_t n = 0;
    if (Accept(TPSTok::LParen)) {
        if (!Check(TPSTok::RParen)) {
            do {
                if (n >= info.Params.size()) {
                    Error(QStringLiteral("Too many actual parameters"));
                    return {};
                }
                const TParam& p = info.Params[n];
                const TPSToken& at = Cur();
                if (p.ByRef) {
                    TLVal lv;
                    if (!ParseVariable(lv, true))
                        return {};
                    if (lv.Type != p.Type) {
                        ErrorAt(at, QStringLiteral("Types of actual and formal var parameters "
                                                   "must be identical"));
                        return {};
                    }
                    if (lv.Mode == TLVal::Host) {
                        // Host storage is not a cell: pass a copy and write it back.
                        const int temp = AllocTemp();
                        EmitLoad(lv);
                        Emit(p.Type->IsManaged() ? TPSOp::SetLX : TPSOp::SetL, temp);
                        Emit(TPSOp::AddrL, temp);
                        writeBacks.push_back({temp, lv.Slot});
                    } else if (lv.Mode == TLVal::StrChar) {
                        ErrorAt(at, QStringLiteral("Variable required"));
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
        ErrorAt(AName, QStringLiteral("Not enough actual parameters"));
        return {};
    }
    MarkPos(AName);
    Emit(TPSOp::Call, ARoutine);
    Effect(P.Routines[ARoutine].ParamCells, info.Result ? info.Result->Size : 0);
    for (const TWriteBack& w : writeBacks) {
        const TPSHostVar& hv = P.HostVars[w.Host];
        Emit(hv.Type->IsManaged() ? TPSOp::GetLX : TPSOp::GetL, w.Temp);
        Emit(HostAccess(hv.Base, true), w.Host);
    }
    TExpr e;
    e.Type = info.Result;
    return e;
}

TExpr TCompiler::ParseHostCall(int AFunc, const TPSToken& AName) {
    const std::vector<const TPSType*> params = P.HostFuncs[AFunc].Params;
    size_t n = 0;
    if (Accept(TPSTok::LParen)) {
        if (!Check(TPSTok::RParen)) {
            do {
                if (n >= params.size()) {
                    Error(QStringLiteral("Too many actual parameters"));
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
        ErrorAt(AName, QStringLiteral("Not enough actual parameters"));
        return {};
    }
    MarkPos(AName);
    Emit(TPSOp::CallH, AFunc);
    Effect(int(params.size()), P.HostFuncs[AFunc].Result ? 1 : 0);
    TExpr e;
    e.Type = P.HostFuncs[AFunc].Result;
    return e;
}

void TCompiler::ReadModifyWrite(TLVal& AVal, const std::function<void()>& AModify) {
    if (AVal.Mode == TLVal::Addr) {
        Emit(TPSOp::Dup);
        Emit(TPSOp::Load);
    } else {
        EmitLoad(AVal);
    }
    AModify();
    EmitStore(AVal);
}

TExpr TCompiler::ParseBuiltin(TName AName, const TPSToken& AAt, bool AStatement) {
    Q_UNUSED(AStatement);
    TExpr none;
    // Reads "(" before the arguments unless the routine takes none.
    auto open = [&] { return Expect(TPSTok::LParen); };
    auto close = [&] { return Expect(TPSTok::RParen); };
    auto arg = [&](const TPSType* AType) {
        const TPSToken& at = Cur();
        TExpr e = ParseExpr();
        if (AType)
            Coerce(e, AType, at);
        return e;
    };
    auto builtin = [&](TPSBuiltin AOp, qint32 AB = 0) {
        MarkPos(AAt);
        Emit(TPSOp::Builtin, qint32(AOp), AB);
        const TPSBuiltinEffect effect = PSBuiltinEffect(AOp);
        Effect(effect.Pops, effect.Pushes);
    };
    auto result = [&](const TPSType* AType) {
        TExpr e;
        e.Type = AType;
        return e;
    };
    switch (AName) {
    case TName::Abs:
    case TName::Sqr: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TExpr e = ParseExpr();
        close();
        if (FFailed)
            return none;
        const bool abs = AName == TName::Abs;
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
    case TName::Sin:
    case TName::Cos:
    case TName::Tan:
    case TName::ArcTan:
    case TName::Exp:
    case TName::Ln:
    case TName::Int:
    case TName::Frac:
    case TName::Round:
    case TName::Trunc:
    case TName::Ceil:
    case TName::Floor: {
        if (!open())
            return none;
        TExpr e = arg(TDouble);
        close();
        if (FFailed)
            return none;
        static const TPSBuiltin ops[] = {TPSBuiltin::Sin,    TPSBuiltin::Cos, TPSBuiltin::Tan,
                                         TPSBuiltin::ArcTan, TPSBuiltin::Exp, TPSBuiltin::Ln};
        Materialize(e);
        switch (AName) {
        case TName::Int:
            builtin(TPSBuiltin::Int);
            return result(TDouble);
        case TName::Frac:
            builtin(TPSBuiltin::Frac);
            return result(TDouble);
        case TName::Round:
            builtin(TPSBuiltin::Round);
            return result(TInt64);
        case TName::Trunc:
            builtin(TPSBuiltin::Trunc);
            return result(TInt64);
        case TName::Ceil:
            builtin(TPSBuiltin::Ceil);
            return result(TInteger);
        case TName::Floor:
            builtin(TPSBuiltin::Floor);
            return result(TInteger);
        default:
            builtin(ops[int(AName) - int(TName::Sin)]);
            return result(TDouble);
        }
    }
    case TName::Power: {
        if (!open())
            return none;
        TExpr b = arg(TDouble);
        Materialize(b);
        Expect(TPSTok::Comma);
        TExpr x = arg(TDouble);
        Materialize(x);
        close();
        builtin(TPSBuiltin::Power);
        return result(TDouble);
    }
    case TName::Min:
    case TName::Max: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TExpr a = ParseExpr();
        Materialize(a);
        Expect(TPSTok::Comma);
        TExpr b = ParseExpr();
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
        builtin(AName == TName::Min ? (real ? TPSBuiltin::MinF : TPSBuiltin::MinI)
                                    : (real ? TPSBuiltin::MaxF : TPSBuiltin::MaxI));
        return result(real ? TDouble : IntResult(a.Type, b.Type));
    }
    case TName::Odd: {
        if (!open())
            return none;
        TExpr e = arg(TInt64);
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
    case TName::Ord:
    case TName::Chr:
    case TName::Succ:
    case TName::Pred: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TExpr e = ParseExpr();
        close();
        if (FFailed || !CheckOrdinal(e, at))
            return none;
        if (AName == TName::Ord) {
            e.Type =
                e.Type->Kind == TPSKind::Int && (e.Type->Base == btS64 || e.Type->Base == btU32)
                    ? e.Type
                    : TInteger;
            return e;
        }
        if (AName == TName::Chr) {
            if (e.IsConst)
                e.Value.I = quint16(e.Value.I);
            else
                Emit(TPSOp::Conv, btChar);
            e.Type = TChar;
            return e;
        }
        const int delta = AName == TName::Succ ? 1 : -1;
        if (e.IsConst) {
            e.Value.I = PSRuntime::AddS64(e.Value.I, delta);
            if (e.Type->Kind == TPSKind::Int)
                e.Value.I = PSRuntime::WrapTo(e.Value.I, e.Type->Base);
            return e;
        }
        Emit(TPSOp::PushI, delta);
        Emit(TPSOp::AddL);
        EmitConv(e.Type);
        return e;
    }
    case TName::Inc:
    case TName::Dec: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TLVal lv;
        if (!ParseVariable(lv, true))
            return none;
        if (!lv.Type->IsOrdinal()) {
            ErrorAt(at, QStringLiteral("Ordinal type required"));
            return none;
        }
        if (lv.Mode == TLVal::StrChar) {
            ErrorAt(at, QStringLiteral("Variable required"));
            return none;
        }
        PrepareStore(lv);
        TExpr amount;
        amount.IsConst = true;
        amount.Type = TInteger;
        amount.Value.I = 1;
        std::vector<qint32> code;
        int amountRise = 0;
        if (Accept(TPSTok::Comma)) {
            // The amount is compiled after the load; keep its code aside, with the
            // stack it needs on top of what is there when it runs.
            const TMark mark = Mark();
            const int peak = FStackPeak;
            FStackPeak = FStackNow;
            amount = arg(nullptr);
            if (!FFailed && !Is(amount.Type, TPSKind::Int)) {
                ErrorAt(at, QStringLiteral("Ordinal type required"));
                return none;
            }
            Materialize(amount);
            amountRise = FStackPeak - mark.Stack;
            FStackPeak = std::max(peak, FStackPeak);
            code.assign(P.Code.begin() + mark.At, P.Code.end());
            Rewind(mark);
            amount.IsConst = false;
        }
        close();
        if (FFailed)
            return none;
        const bool inc = AName == TName::Inc;
        MarkPos(AAt);
        ReadModifyWrite(lv, [&] {
            if (amount.IsConst) {
                Emit(TPSOp::PushI, inc ? 1 : -1);
                Emit(TPSOp::AddL);
            } else {
                for (qint32 w : code)
                    Word(w);
                FStackPeak = std::max(FStackPeak, FStackNow + amountRise);
                Effect(0, 1);
                Emit(inc ? TPSOp::AddL : TPSOp::SubL);
            }
            EmitConv(lv.Type);
        });
        return none;
    }
    case TName::Low:
    case TName::High: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        const bool high = AName == TName::High;
        const TPSType* type = nullptr;
        const TSym* sym = Check(TPSTok::Ident) ? Find(Cur().Key) : nullptr;
        const TMark mark = Mark();
        TExpr value;
        if (sym && sym->Kind == TSymKind::Type) {
            type = sym->Type;
            Next();
        } else {
            value = ParseExpr();
            type = value.Type;
        }
        close();
        if (FFailed || !type)
            return none;
        TExpr e;
        if (type->Kind == TPSKind::DynArray || type->Kind == TPSKind::String) {
            if (!sym || sym->Kind != TSymKind::Type) {
                if (!high) {
                    Rewind(mark);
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
                    Emit(TPSOp::PushI, 1);
                    Emit(TPSOp::SubI);
                }
                return result(TInteger);
            }
            ErrorAt(at, QStringLiteral("Ordinal type required"));
            return none;
        }
        Rewind(mark);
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
    case TName::Length: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        const TMark mark = Mark();
        TExpr e = ParseExpr();
        close();
        if (FFailed)
            return none;
        if (e.Type->Kind == TPSKind::Array) {
            Rewind(mark);
            TExpr c;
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
            Emit(TPSOp::Pop);
            Emit(TPSOp::PushI, 1);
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
    case TName::SetLength: {
        if (!open())
            return none;
        const TPSToken& at = Cur();
        TLVal lv;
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
    case TName::Copy: {
        if (!open())
            return none;
        ParseValue(TString);
        Expect(TPSTok::Comma);
        ParseValue(TInt64);
        if (Accept(TPSTok::Comma))
            ParseValue(TInt64);
        else
            Emit(TPSOp::PushI, INT32_MAX);
        close();
        builtin(TPSBuiltin::Copy);
        return result(TString);
    }
    case TName::Pos: {
        if (!open())
            return none;
        ParseValue(TString);
        Expect(TPSTok::Comma);
        ParseValue(TString);
        close();
        builtin(TPSBuiltin::Pos);
        return result(TInteger);
    }
    case TName::Delete:
    case TName::Insert: {
        if (!open())
            return none;
        if (AName == TName::Insert) {
            ParseValue(TString);
            Expect(TPSTok::Comma);
        }
        const TPSToken& at = Cur();
        TLVal lv;
        if (!ParseVariable(lv, true))
            return none;
        if (lv.Type->Kind != TPSKind::String) {
            ErrorAt(at, QStringLiteral("Incompatible types: 'string' and '%1'").arg(lv.Type->Name));
            return none;
        }
        ToAddr(lv);
        Expect(TPSTok::Comma);
        ParseValue(TInt64);
        if (AName == TName::Delete) {
            Expect(TPSTok::Comma);
            ParseValue(TInt64);
        }
        close();
        builtin(AName == TName::Delete ? TPSBuiltin::Delete : TPSBuiltin::Insert);
        return none;
    }
    case TName::UpperCase:
    case TName::LowerCase:
    case TName::Trim:
    case TName::TrimLeft:
    case TName::TrimRight: {
        if (!open())
            return none;
        ParseValue(TString);
        close();
        static const TPSBuiltin ops[] = {TPSBuiltin::UpperCase, TPSBuiltin::LowerCase,
                                         TPSBuiltin::Trim, TPSBuiltin::TrimLeft,
                                         TPSBuiltin::TrimRight};
        builtin(ops[int(AName) - int(TName::UpperCase)]);
        return result(TString);
    }
    case TName::IntToStr: {
        if (!open())
            return none;
        ParseValue(TInt64);
        close();
        builtin(TPSBuiltin::IntToStr);
        return result(TString);
    }
    case TName::StrToInt:
    case TName::StrToInt64:
    case TName::StrToFloat: {
        if (!open())
            return none;
        ParseValue(TString);
        close();
        if (AName == TName::StrToFloat) {
            builtin(TPSBuiltin::StrToFloat);
            return result(TDouble);
        }
        builtin(AName == TName::StrToInt ? TPSBuiltin::StrToInt : TPSBuiltin::StrToInt64);
        return result(AName == TName::StrToInt ? TInteger : TInt64);
    }
    case TName::StrToIntDef: {
        if (!open())
            return none;
        ParseValue(TString);
        Expect(TPSTok::Comma);
        ParseValue(TInt64);
        close();
        builtin(TPSBuiltin::StrToIntDef);
        return result(TInteger);
    }
    case TName::FloatToStr: {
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

} // namespace

bool PSCompile(const QStringList& ALines, const std::vector<TPSHostVarReg>& AVars,
               const std::vector<TPSHostFuncReg>& AFuncs, TPSProgram& AProgram,
               TPSCompileError& AError) {
    TCompiler compiler(AProgram, AError);
    return compiler.Run(ALines, AVars, AFuncs);
}
