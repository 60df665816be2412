// The script compiler's parser, shared by the units that hold its parts: the
// declarations and types, the statements, the expressions and the built-in
// routines. It checks the program and decides what code to emit; TPSEmitter emits it.
#pragma once

#include "effects/PSCompilerUnit.h"
#include "effects/PSEmitterUnit.h"
#include "effects/PSScannerUnit.h"

#include <QHash>

#include <functional>

enum class TPSSymKind { Const, Type, Var, Routine, HostFunc, Builtin, ExcClass, ExcVar };

// Where a variable lives.
enum class TPSWhere { Global, Local, Host, Ref };

struct TPSSym {
    TPSSymKind Kind = TPSSymKind::Const;
    const TPSType* Type = nullptr;
    TPSCell Value; // constants
    int Index = 0; // slot, routine, host routine, built-in row, exception class
    TPSWhere Where = TPSWhere::Global;
    bool ReadOnly = false;
};

struct TPSParam {
    const TPSType* Type;
    bool ByRef;
    bool ReadOnly;
    QString Key;
};

struct TPSRoutineInfo {
    QString Key;
    std::vector<TPSParam> Params;
    const TPSType* Result = nullptr;
    bool Defined = false;
    TPSToken Decl;
};

// An expression's static type; constants are kept out of the code until needed.
struct TPSExpr {
    const TPSType* Type = nullptr;
    bool IsConst = false;
    TPSCell Value;
};

struct TPSTry {
    bool Finally;
    std::vector<int> FinPatches; // CallFin operands waiting for the finally address
};

struct TPSLoop {
    std::vector<int> Breaks;
    std::vector<int> Continues;
    size_t TryDepth;
    int FinallyDepth;
};

// How a built-in routine's argument is read.
enum class TPSArgKind : quint8 {
    NoArg,    // no more arguments
    Real,     // a value converted to Double
    Int,      // a value converted to Int64
    Str,      // a value converted to string
    VarStr,   // a string variable, passed by its address
    OptCount, // an Int64 that may be left out, for "all that follows"
};

// The type of a built-in routine's result; Own when its emitter decides.
enum class TPSResultKind : quint8 { Own, Void, Double, Integer, Int64, Boolean, String };

class TPSParser;
struct TPSBuiltinRow;
using TPSBuiltinEmitter = TPSExpr (TPSParser::*)(const TPSBuiltinRow& ARow, const TPSToken& AAt);

// One built-in routine. A plain row's arguments are read as Args says, and its one
// operation is emitted; a row with an emitter leaves both to it, and lists the
// operations it chooses from.
struct TPSBuiltinRow {
    const char* Name; // lower case
    TPSArgKind Args[3];
    TPSResultKind Result;
    TPSBuiltin Ops[3];
    TPSBuiltinEmitter Emitter = nullptr;
    int Step = 0; // Succ and Inc 1, Pred and Dec -1; High 1, Low 0
};

class TPSParser {
public:
    TPSParser(TPSProgram& AProgram, TPSCompileError& AError)
        : P(AProgram), E(AError), FEmit(AProgram) {}

    bool Run(const QStringList& ALines, const std::vector<TPSHostVarReg>& AVars,
             const std::vector<TPSHostFuncReg>& AFuncs);

private:
    TPSProgram& P;
    TPSCompileError& E;
    bool FFailed = false;
    std::vector<TPSToken> FToks;
    size_t FI = 0;
    TPSToken FEof;

    QHash<QString, TPSSym> FSystem;
    QHash<QString, TPSSym> FGlobal;
    QHash<QString, TPSSym> FLocal;
    bool FInRoutine = false;
    std::vector<TPSRoutineInfo> FRoutines;

    // The routine being compiled.
    int FRoutine = 0;
    int FNextSlot = 0;
    std::vector<int> FExits;
    std::vector<TPSTry> FTries;
    std::vector<TPSLoop> FLoops;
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
        TPSParser& C;
        explicit TDepthGuard(TPSParser& AC) : C(AC) {
            if (++C.FDepth > 256)
                C.Error(QStringLiteral("入れ子が深すぎます"));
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
    void Next();
    bool Check(TPSTok AKind) const { return Cur().Kind == AKind; }
    bool CheckKey(const char* AKey) const;
    bool Accept(TPSTok AKind);
    static QString Describe(const TPSToken& AToken);
    bool Expect(TPSTok AKind);
    void ErrorAt(const TPSToken& AToken, const QString& AText);
    void Error(const QString& AText);
    QString ExpectIdent();
    // The names of a list "a, b, c", each as its token.
    std::vector<TPSToken> ParseNameList();

    // ---- emission ----
    TPSEmitter FEmit;
    void MarkPos() { FEmit.SetPos(Cur().Row, Cur().Col); }
    void MarkPos(const TPSToken& AToken) { FEmit.SetPos(AToken.Row, AToken.Col); }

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
    const TPSSym* Find(const QString& AKey) const;
    QHash<QString, TPSSym>& Scope() { return FInRoutine ? FLocal : FGlobal; }
    bool Declare(const TPSToken& AToken, const QString& AKey, const TPSSym& ASym);
    // Cells for a variable named by AAt: in the frame of the routine being compiled,
    // or among the globals, which count against the script's memory.
    int AllocSlots(int ACount, const TPSToken& AAt);
    // Counts ABytes that the program will hold for the script; an error at AAt when
    // the script would then hold more than its memory allows.
    bool Hold(qint64 ABytes, const TPSToken& AAt);
    // A routine's cells never fit the machine's stack beyond this; the bound keeps
    // the count far from overflowing.
    static constexpr qint64 MaxFrameCells = qint64(1) << 24;
    int AllocTemp() {
        const int slot = FNextSlot;
        FNextSlot += 1;
        return slot;
    }

    // ---- declarations ----
    void ParseProgram();
    void ParseDeclarations();
    void ParseConstSection();
    void ParseTypeSection();
    void ParseVarSection();
    void ParseRoutine();
    bool ParseParams(std::vector<TPSParam>& AParams, std::vector<TPSToken>* ANames);
    void ParseInitializer(const TPSType* AType, TPSCell* ACells);
    TPSExpr ParseConstExpr();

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
    TPSExpr ParseExpr();
    TPSExpr ParseSimple();
    TPSExpr ParseTerm();
    TPSExpr ParseFactor();
    TPSExpr ParseIdentFactor();
    void ParseSetTest(TPSExpr& ALeft);
    void Binary(TPSExpr& ALeft, TPSTok AOp, TPSExpr& ARight, int ARightStart, const TPSToken& AAt);
    void Materialize(TPSExpr& AExpr) {
        if (!AExpr.IsConst || !AExpr.Type)
            return;
        FEmit.EmitConst(AExpr.Type, AExpr.Value);
        AExpr.IsConst = false;
    }
    bool Coerce(TPSExpr& AExpr, const TPSType* ATarget, const TPSToken& AAt);
    bool CoerceMaterialized(TPSExpr& AExpr, const TPSType* ATarget, const TPSToken& AAt);
    TPSExpr ParseValue(const TPSType* ATarget);
    void ConvertOnTop(TPSExpr& AExpr, const TPSType* ATarget, bool AUnder);
    bool CheckOrdinal(const TPSExpr& AExpr, const TPSToken& AAt) {
        if (AExpr.Type && AExpr.Type->IsOrdinal())
            return true;
        ErrorAt(AAt, QStringLiteral("順序型が必要です"));
        return false;
    }

    // ---- variables and calls ----
    bool ParseDesignator(const TPSSym& ASym, TPSLValue& AOut);
    void ToAddr(TPSLValue& AVal) {
        if (!FEmit.ToAddr(AVal))
            Error(QStringLiteral("ホスト変数には添字を付けられず、参照渡しもできません"));
    }
    bool ParseVariable(TPSLValue& AOut, bool AForWrite);
    TPSExpr ParseCall(int ARoutine, const TPSToken& AName);
    TPSExpr ParseHostCall(int AFunc, const TPSToken& AName);

    // ---- built-in routines ----
    static const TPSBuiltinRow Builtins[];
    void DeclareBuiltins();
    TPSExpr ParseBuiltin(int ARow, const TPSToken& AAt);
    const TPSType* ResultType(TPSResultKind AKind) const;
    void EmitBuiltin(TPSBuiltin AOp, const TPSToken& AAt, qint32 AB = 0);
    static TPSExpr Typed(const TPSType* AType) {
        TPSExpr e;
        e.Type = AType;
        return e;
    }
    bool ParseOrdinalArg(TPSExpr& AOut);
    TPSExpr BuiltinAbsSqr(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinMinMax(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinOdd(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinOrd(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinChr(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinSuccPred(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinIncDec(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinLowHigh(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinLength(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    TPSExpr BuiltinSetLength(const TPSBuiltinRow& ARow, const TPSToken& AAt);
    void ReadModifyWrite(TPSLValue& AVal, const std::function<void()>& AModify);
};
