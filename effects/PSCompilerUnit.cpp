// The script compiler's entry and the ground its parser stands on: reading tokens,
// reporting the first error, finding and declaring names. The host's variables and
// routines are declared first, then the PSParser units compile the script.
#include "effects/PSCompilerUnit.h"

#include "effects/PSParserUnit.h"

// ---- tokens and messages ----

void TPSParser::Next() {
    // FI stays on the last token however often this is called, and once an error is recorded it
    // stops moving.
    if (!FFailed && FI + 1 < FToks.size())
        ++FI;
}

// Matches a word that the scanner delivers as a plain identifier. The comparison is exact, so AKey
// must be spelled the way Key is stored.
bool TPSParser::CheckKey(const char* AKey) const {
    return Cur().Kind == TPSTok::Ident && Cur().Key == QLatin1String(AKey);
}

// Consumes the token only when it matches; otherwise the position is unchanged and the caller can
// test another kind.
bool TPSParser::Accept(TPSTok AKind) {
    if (!Check(AKind))
        return false;
    Next();
    return true;
}

// Quotes an identifier as the script spells it (Text), not by its lookup key.
QString TPSParser::Describe(const TPSToken& AToken) {
    if (AToken.Kind == TPSTok::Ident)
        return QStringLiteral("識別子「%1」").arg(AToken.Text);
    return PSTokenName(AToken.Kind);
}

// Callers may ignore the result: a mismatch records the error, which then sticks, and Run tests
// FFailed once at the end.
bool TPSParser::Expect(TPSTok AKind) {
    if (Accept(AKind))
        return true;
    Error(QStringLiteral("%1が必要ですが%2があります").arg(PSTokenName(AKind), Describe(Cur())));
    return false;
}

// Only the first error is kept, since later ones may merely follow from it. To replace it, FFailed
// must be cleared first, as Run does for a scanner error.
void TPSParser::ErrorAt(const TPSToken& AToken, const QString& AText) {
    if (FFailed)
        return;
    FFailed = true;
    E.Row = AToken.Row;
    E.Col = AToken.Col;
    E.Text = AText;
}

void TPSParser::Error(const QString& AText) {
    ErrorAt(Cur(), AText);
}

// Returns the lookup key, copied before Next moves on, or an empty string after an error.
QString TPSParser::ExpectIdent() {
    if (!Check(TPSTok::Ident)) {
        Error(QStringLiteral("識別子が必要ですが%1があります").arg(Describe(Cur())));
        return {};
    }
    const QString key = Cur().Key;
    Next();
    return key;
}

// Keeps whole tokens, so a later error can point at the name concerned. Each token is stored
// before it is checked: the list is never empty, and after an error its last entry may not be an
// identifier.
std::vector<TPSToken> TPSParser::ParseNameList() {
    std::vector<TPSToken> names;
    do {
        names.push_back(Cur());
        ExpectIdent();
    } while (Accept(TPSTok::Comma));
    return names;
}

// ---- symbols ----

const TPSSym* TPSParser::Find(const QString& AKey) const {
    // Inner names hide outer ones: the routine's, then the globals, then the system's. The pointer
    // leads into a QHash, so it must not be held across an insertion into that table.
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

// Looks for a duplicate in the current scope alone, so a local may reuse a global's name. The
// first declaration stays when a second is refused.
bool TPSParser::Declare(const TPSToken& AToken, const QString& AKey, const TPSSym& ASym) {
    QHash<QString, TPSSym>& scope = Scope();
    if (scope.contains(AKey)) {
        ErrorAt(AToken, QStringLiteral("識別子「%1」が重複しています").arg(AToken.Text));
        return false;
    }
    scope.insert(AKey, ASym);
    return true;
}

int TPSParser::AllocSlots(int ACount, const TPSToken& AAt) {
    // Slots are handed out in consecutive blocks, and the first one is returned: with FNextSlot at
    // 5, a request for 3 cells returns 5 and leaves 8. The 0 returned on failure looks like a
    // slot; FFailed tells the difference.
    if (FInRoutine || FRoutine != 0) {
        // Added in 64 bits, so a huge ACount cannot overflow before it is compared.
        if (FNextSlot + qint64(ACount) > MaxFrameCells) {
            ErrorAt(AAt, QStringLiteral("ローカル変数が多すぎます"));
            return 0;
        }
        const int slot = FNextSlot;
        FNextSlot += ACount;
        return slot;
    }
    // Global cells are charged to the memory limit before GlobalCells grows, so a refused request
    // leaves the count as it was.
    if (!Hold(qint64(ACount) * qint64(sizeof(TPSCell)), AAt))
        return 0;
    const int slot = P.GlobalCells;
    P.GlobalCells += ACount;
    return slot;
}

// Adds to a running total for the whole compile; reaching the limit exactly still passes. The
// message turns bytes into megabytes by the shift: 64 << 20 bytes shows as 64.
bool TPSParser::Hold(qint64 ABytes, const TPSToken& AAt) {
    FHeldBytes += ABytes;
    if (FHeldBytes <= PSMaxMemory)
        return true;
    ErrorAt(AAt, QStringLiteral("メモリーが足りません: スクリプトには %1 MB より多く必要です")
                     .arg(PSMaxMemory >> 20));
    return false;
}

// ---- the host's names, then the script ----

bool TPSParser::Run(const QStringList& ALines, const std::vector<TPSHostVarReg>& AVars,
                    const std::vector<TPSHostFuncReg>& AFuncs) {
    // The system's types must exist before the loop below looks up the type names of host
    // variables.
    DeclareSystem();
    FEof.Kind = TPSTok::Eof;
    // The host's variables and routines come first, in registration order.
    for (const TPSHostVarReg& v : AVars) {
        // A host variable stands nowhere in the script, so its errors carry an empty token's
        // position.
        TPSToken at;
        const TPSSym* type = FSystem.contains(v.TypeName.toLower())
                                 ? &*FSystem.constFind(v.TypeName.toLower())
                                 : nullptr;
        // A host variable has to be of a simple type: records, arrays, enumerations and dynamic
        // arrays are refused along with unknown names.
        if (!type || type->Kind != TPSSymKind::Type || type->Type->IsBlock() ||
            type->Type->Kind == TPSKind::Enum || type->Type->Kind == TPSKind::DynArray) {
            ErrorAt(at, QStringLiteral("型「%1」が定義されていません: ホスト変数「%2」")
                            .arg(v.TypeName, v.Name));
            return false;
        }
        const QString key = v.Name.toLower();
        if (FGlobal.contains(key)) {
            ErrorAt(at, QStringLiteral("識別子「%1」が重複しています").arg(v.Name));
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
        // HostData receives the address of storage inside hv itself, so entries of HostVars must
        // stay where they are while more are added.
        P.HostData.push_back(hv.Base == btString ? static_cast<void*>(&hv.Own.S)
                                                 : static_cast<void*>(&hv.Own.I));
        TPSSym s;
        s.Kind = TPSSymKind::Var;
        s.Type = hv.Type;
        s.Where = TPSWhere::Host;
        // HostVars and HostData are filled in step, so one index serves both.
        s.Index = int(P.HostVars.size()) - 1;
        FGlobal.insert(key, s);
    }
    for (const TPSHostFuncReg& f : AFuncs) {
        // Each declaration is scanned as a one-line text of its own; positions in its errors refer
        // to that line, not to the script.
        FToks = PSScan(QStringList{f.Declaration});
        FI = 0;
        const bool function = Check(TPSTok::KwFunction);
        if (!function && !Check(TPSTok::KwProcedure)) {
            Error(QStringLiteral("ホストの宣言「%1」が正しくありません").arg(f.Declaration));
            return false;
        }
        Next();
        // A reference into the tokens, still read after parsing has moved on, so FToks must not be
        // replaced before this round ends.
        const TPSToken& name = Cur();
        const QString key = ExpectIdent();
        std::vector<TPSParam> params;
        ParseParams(params, nullptr);
        TPSHostFunc hf;
        hf.Name = name.Text;
        hf.Routine = f.Routine;
        hf.IntRoutine = f.IntRoutine;
        hf.RealRoutine = f.RealRoutine;
        if (function) {
            Expect(TPSTok::Colon);
            hf.Result = ParseType();
        }
        // The closing semicolon is optional, but nothing may follow it.
        Accept(TPSTok::Semicolon);
        if (!FFailed && !Check(TPSTok::Eof))
            Error(QStringLiteral("ホストの宣言「%1」が正しくありません").arg(f.Declaration));
        for (const TPSParam& p : params) {
            if (p.ByRef || p.Type->IsBlock() || p.Type->Kind == TPSKind::DynArray)
                Error(QStringLiteral("ホストのルーチンの引数は単純型の値引数でなければなりません"));
            hf.Params.push_back(p.Type);
        }
        if (hf.Result && (hf.Result->IsBlock() || hf.Result->Kind == TPSKind::DynArray))
            Error(QStringLiteral("ホストのルーチンの戻り値は単純型でなければなりません"));
        // An integer routine gets its arguments as plain integers, with no conversion, so one real
        // parameter or result is enough to refuse it. A procedure has no result to check.
        if (hf.IntRoutine && !FFailed) {
            bool integers = !hf.Result || hf.Result->Kind == TPSKind::Int;
            for (const TPSType* t : hf.Params)
                integers = integers && t->Kind == TPSKind::Int;
            if (!integers)
                Error(QStringLiteral(
                    "整数のホストのルーチンの引数と戻り値は整数型でなければなりません"));
        }
        if (hf.RealRoutine && !FFailed) {
            bool reals = !hf.Result || hf.Result->Kind == TPSKind::Real;
            for (const TPSType* t : hf.Params)
                reals = reals && t->Kind == TPSKind::Real;
            if (!reals)
                Error(QStringLiteral(
                    "実数のホストのルーチンの引数と戻り値は実数型でなければなりません"));
        }
        // The checks above fall through to here. The declaration is appended because the row and
        // column alone would seem to mean the script.
        if (FFailed) {
            E.Text += QStringLiteral("（ホストの宣言「%1」）").arg(f.Declaration);
            return false;
        }
        // Host routines and variables share one table, so a routine cannot take a host variable's
        // name either.
        if (FGlobal.contains(key)) {
            ErrorAt(name, QStringLiteral("識別子「%1」が重複しています").arg(name.Text));
            return false;
        }
        // The argument buffer is sized once here, in the form that the routine takes.
        if (hf.IntRoutine)
            hf.IntArgs.resize(hf.Params.size());
        else if (hf.RealRoutine)
            hf.RealArgs.resize(hf.Params.size());
        else
            hf.Args.resize(hf.Params.size());
        P.HostFuncs.push_back(std::move(hf));
        TPSSym s;
        s.Kind = TPSSymKind::HostFunc;
        s.Index = int(P.HostFuncs.size()) - 1;
        FGlobal.insert(key, s);
    }
    // Counted before scanning, so an overlong text is never split into tokens. Each line counts
    // one more for its line break.
    qint64 chars = 0;
    for (qsizetype row = 0; row < ALines.size(); ++row) {
        chars += ALines[row].size() + 1;
        if (chars > PSMaxScriptChars) {
            TPSToken at;
            at.Row = int(row) + 1;
            at.Col = 1;
            ErrorAt(at, QStringLiteral("スクリプトが長すぎます: %1 文字を超えています")
                            .arg(PSMaxScriptChars));
            return false;
        }
    }
    FToks = PSScan(ALines);
    FI = 0;
    // The end token takes the last token's position, so an error there points into the script. The
    // scanner must deliver at least one token.
    FEof = FToks.back();
    FEof.Kind = TPSTok::Eof;
    if (FToks.back().Kind == TPSTok::Error) {
        // Report the scanner's error where it stands, unless an earlier token fails.
        const TPSToken bad = FToks.back();
        // Disguised as the end of the text, the bad token lets the parser check everything before
        // it.
        FToks.back().Kind = TPSTok::Eof;
        ParseProgram();
        // With the bad token at row 3, column 5, a parser error in row 2 stands. One at 3:5 only
        // means that the parser met the false end, so the scanner's message replaces it; FFailed
        // is cleared because ErrorAt ignores all but the first error.
        if (!FFailed || (E.Row == bad.Row && E.Col == bad.Col)) {
            FFailed = false;
            ErrorAt(bad, bad.Text);
        }
        return false;
    }
    ParseProgram();
    return !FFailed;
}

// The two passes at the end get only a program that compiled whole. On failure AProgram keeps what
// was emitted before the error and must not be run.
bool PSCompile(const QStringList& ALines, const std::vector<TPSHostVarReg>& AVars,
               const std::vector<TPSHostFuncReg>& AFuncs, TPSProgram& AProgram,
               TPSCompileError& AError) {
    TPSParser parser(AProgram, AError);
    if (!parser.Run(ALines, AVars, AFuncs))
        return false;
    PSThreadJumps(AProgram);
    PSMeasureRuns(AProgram);
    return true;
}
