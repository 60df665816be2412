#include "effects/PSScriptUnit.h"

#include "effects/PSCodeUnit.h"
#include "effects/PSCompilerUnit.h"
#include "effects/PSMachineUnit.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One host variable as the host last bound it. The host binds its variables by
// the same literal names on every run, so a rebind is recognised by comparing the
// few bytes of an ASCII spelling (which reads the same in Latin-1 and UTF-8), and
// is then a pointer store; any other spelling is compared in full.
struct TBinding {
    static constexpr int MaxFast = 32;
    qsizetype Size = -1; // bytes of the remembered 8-bit ASCII spelling; -1: none
    char Bytes[MaxFast] = {};
    TPSBaseType Kind = btS32; // the storage kind the variable takes
    void* Own = nullptr;      // the engine's own cell, for a binding to nothing

    bool Matches(QAnyStringView AName) const {
        // A UTF-16 view has twice as many bytes as characters.
        const qsizetype n = AName.size_bytes();
        return n == Size && n == AName.size() &&
               SameBytes(static_cast<const char*>(AName.data()), Bytes, n);
    }
    // Compares in words: two that overlap cover 4 to 8 bytes, the rest in steps of 8.
    static bool SameBytes(const char* A, const char* B, qsizetype N) {
        if (N >= 8) {
            for (qsizetype i = 0; i + 8 < N; i += 8)
                if (Load<quint64>(A + i) != Load<quint64>(B + i))
                    return false;
            return Load<quint64>(A + N - 8) == Load<quint64>(B + N - 8);
        }
        if (N >= 4)
            return Load<quint32>(A) == Load<quint32>(B) &&
                   Load<quint32>(A + N - 4) == Load<quint32>(B + N - 4);
        for (qsizetype i = 0; i < N; ++i)
            if (A[i] != B[i])
                return false;
        return true;
    }
    template <typename T> static T Load(const char* AAt) {
        T value;
        std::memcpy(&value, AAt, sizeof value);
        return value;
    }
    void Remember(QAnyStringView AName) {
        Size = -1;
        const qsizetype n = AName.size_bytes();
        if (n != AName.size() || n > MaxFast)
            return;
        const char* p = static_cast<const char*>(AName.data());
        for (qsizetype i = 0; i < n; ++i)
            if (uchar(p[i]) >= 0x80)
                return;
        std::memcpy(Bytes, p, size_t(n));
        Size = n;
    }
};

TPSValue CellValue(const TPSCell& ACell, const TPSType* AType) {
    switch (AType->Kind) {
    case TPSKind::Real:
        return {AType->Base, 0, ACell.F, {}};
    case TPSKind::String:
        return TPSValue::FromString(ACell.S);
    case TPSKind::Bool:
        return TPSValue::FromBoolean(ACell.I != 0);
    case TPSKind::Char:
        return {btChar, ACell.I, 0, {}};
    case TPSKind::Int:
        return {AType->Base, ACell.I, 0, {}};
    default:
        return {btS64, ACell.I, 0, {}};
    }
}

} // namespace

// Set from a signal handler: lock-free, so that setting it is async-signal-safe.
std::atomic<bool> PSStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct TPSScriptData {
    bool Compiling = false;
    bool Compiled = false;
    bool Running = false;
    bool Halted = false;
    quint64 Programs = 0; // successful compiles so far
    QStringList Messages;
    std::vector<TPSHostVarReg> VarRegs;
    std::vector<TPSHostFuncReg> FuncRegs;
    std::unique_ptr<TPSProgram> Program;
    std::vector<TPSCell> Globals;
    TPSMachine Machine;
    size_t BindHint = 0;            // where the host's next binding probably goes
    std::vector<TBinding> Bindings; // per host variable
    bool ExecFailed = false;        // the last run set the error below
    QString ExecError;
    QString ExecTrace;
    int ExecRow = 0;
    int ExecCol = 0;
    qint64 AllowanceSet = -1; // as the host last set it
    qint64 Allowance = -1;    // what is left of it
};

TPSScript::TPSScript() : FData(std::make_unique<TPSScriptData>()) {}

TPSScript::~TPSScript() = default;

QStringList& TPSScript::Script() {
    return FScript;
}

bool TPSScript::Compile() {
    TPSScriptData& d = *FData;
    // A compile from inside a run (a host routine) or from the compile event would
    // replace the program under the machine or the registrations in progress.
    if (d.Running || d.Compiling)
        return false;
    // The budgets keep a compile within bounds; should the system still run out of
    // memory, the compile fails instead of ending the program.
    try {
        return CompileText();
    } catch (const std::bad_alloc&) {
        d.Compiling = false;
        d.Program.reset();
        d.Globals.clear();
        d.Messages = QStringList{QStringLiteral("[エラー] (1行 1列): メモリーが足りません")};
        return false;
    }
}

bool TPSScript::CompileText() {
    TPSScriptData& d = *FData;
    d.Messages.clear();
    d.ExecError.clear();
    d.ExecTrace.clear();
    d.ExecRow = d.ExecCol = 0;
    d.ExecFailed = false;
    d.Compiled = false;
    FProgramNumber = 0;
    d.Halted = false;
    d.Program.reset();
    d.Globals.clear();
    d.VarRegs.clear();
    d.FuncRegs.clear();
    d.Compiling = true;
    if (FOnCompile)
        FOnCompile(this);
    d.Compiling = false;
    auto program = std::make_unique<TPSProgram>();
    TPSCompileError error;
    if (!PSCompile(FScript, d.VarRegs, d.FuncRegs, *program, error)) {
        d.Messages << QStringLiteral("[エラー] (%1行 %2列): %3")
                          .arg(error.Row)
                          .arg(error.Col)
                          .arg(error.Text);
        return false;
    }
    d.Program = std::move(program);
    d.Globals = std::move(d.Program->GlobalInit);
    d.Machine.Reset(d.Program->HeldBytes);
    if (FDumpCode)
        std::fputs(qPrintable(PSDisassemble(*d.Program)), stderr);
    d.BindHint = 0;
    d.Bindings.clear();
    for (TPSHostVar& v : d.Program->HostVars) {
        TBinding& b = d.Bindings.emplace_back();
        b.Kind = v.Base == btExtended ? btDouble : v.Base;
        b.Own = v.Base == btString ? static_cast<void*>(&v.Own.S) : static_cast<void*>(&v.Own.I);
    }
    FProgramNumber = ++d.Programs;
    d.Compiled = true;
    return true;
}

bool TPSScript::Compiled() const {
    return FData->Compiled;
}

int TPSScript::CompilerMessageCount() const {
    return int(FData->Messages.size());
}

QString TPSScript::CompilerMessageText(int AIndex) const {
    return FData->Messages.value(AIndex);
}

bool TPSScript::AddRegisteredPTRVariable(const QString& AName, const QString& ATypeName) {
    if (!FData->Compiling)
        return false;
    FData->VarRegs.push_back({AName, ATypeName});
    return true;
}

bool TPSScript::AddFunction(TPSHostRoutine ARoutine, const QString& ADeclaration) {
    if (!FData->Compiling)
        return false;
    FData->FuncRegs.push_back({ARoutine, nullptr, nullptr, ADeclaration});
    return true;
}

bool TPSScript::AddFunction(TPSHostIntRoutine ARoutine, const QString& ADeclaration) {
    if (!FData->Compiling)
        return false;
    FData->FuncRegs.push_back({nullptr, ARoutine, nullptr, ADeclaration});
    return true;
}

bool TPSScript::AddFunction(TPSHostRealRoutine ARoutine, const QString& ADeclaration) {
    if (!FData->Compiling)
        return false;
    FData->FuncRegs.push_back({nullptr, nullptr, ARoutine, ADeclaration});
    return true;
}

bool TPSScript::SetPointerToData(QAnyStringView AName, void* AData, const TPSTypeRec* AType) {
    TPSScriptData& d = *FData;
    if (!d.Compiled || !AType)
        return false;
    TBinding* bindings = d.Bindings.data();
    const size_t n = d.Bindings.size();
    // The host binds in the same order every run: the next variable is the likely one.
    size_t i = d.BindHint;
    if (i >= n || !bindings[i].Matches(AName)) {
        i = 0;
        while (i < n && !bindings[i].Matches(AName))
            ++i;
        if (i == n) {
            // A spelling not seen before: the names compare in any case.
            const std::deque<TPSHostVar>& vars = d.Program->HostVars;
            i = 0;
            while (i < n && QAnyStringView::compare(AName, vars[i].Key, Qt::CaseInsensitive) != 0)
                ++i;
            if (i == n)
                return false;
            bindings[i].Remember(AName);
        }
    }
    const TPSBaseType kind = AType->BaseType == btExtended ? btDouble : AType->BaseType;
    if (kind != bindings[i].Kind)
        return false;
    d.Program->HostData[i] = AData ? AData : bindings[i].Own;
    d.BindHint = i + 1 < n ? i + 1 : 0;
    return true;
}

bool TPSScript::Execute() {
    TPSScriptData& d = *FData;
    // A halted script keeps the error of the run that led to its halt.
    if (d.Halted || d.Running)
        return false;
    if (d.ExecFailed) {
        d.ExecError.clear();
        d.ExecTrace.clear();
        d.ExecRow = d.ExecCol = 0;
        d.ExecFailed = false;
    }
    d.Machine.Stopped = PSStopRequested.load(std::memory_order_relaxed);
    if (!d.Compiled || d.Machine.Stopped)
        return false;
    d.Running = true;
    if (FOnExecute)
        FOnExecute(this);
    const bool byAllowance = d.Allowance >= 0 && d.Allowance < MaxSteps;
    bool ok = false;
    try {
        ok = d.Machine.Run(*d.Program, d.Globals.data(), byAllowance ? d.Allowance : MaxSteps);
    } catch (const std::bad_alloc&) {
        // Beyond the script's budget the system itself ran out: the run ends as if
        // the script had, and is not run again.
        d.Machine.ErrorText = QStringLiteral("メモリーが足りません");
        d.Machine.OutOfMemory = true;
        d.Halted = true;
    }
    d.Running = false;
    if (d.Allowance >= 0)
        d.Allowance = std::max<qint64>(0, d.Allowance - d.Machine.StepsUsed);
    if (!ok) {
        d.ExecFailed = true;
        d.ExecError = d.Machine.ErrorText;
        d.ExecTrace = d.Machine.ErrorTrace;
        d.ExecRow = d.Machine.ErrorPos.Row;
        d.ExecCol = d.Machine.ErrorPos.Col;
        if (d.Machine.OutOfSteps && byAllowance) {
            d.Allowance = 0;
            d.ExecError = QStringLiteral("ステップ数が上限を超えました: 実行を合わせて "
                                         "%1 ステップより多くかかりました")
                              .arg(d.AllowanceSet);
        }
    }
    return ok;
}

void TPSScript::SetStepAllowance(qint64 ASteps) {
    FData->AllowanceSet = FData->Allowance = ASteps < 0 ? -1 : ASteps;
}

qint64 TPSScript::StepAllowance() const {
    return FData->Allowance;
}

bool TPSScript::MemoryLimitExceeded() const {
    return FData->Machine.OutOfMemory;
}

bool TPSScript::StepLimitExceeded() const {
    return FData->Machine.OutOfSteps;
}

void TPSScript::RequestStop(bool AStop) {
    PSStopRequested.store(AStop, std::memory_order_relaxed);
}

bool TPSScript::StopRequested() {
    return PSStopRequested.load(std::memory_order_relaxed);
}

bool TPSScript::Stopped() const {
    return FData->Machine.Stopped;
}

void TPSScript::Halt() {
    FData->Halted = true;
}

bool TPSScript::Halted() const {
    return FData->Halted;
}

QString TPSScript::ExecErrorText() const {
    return FData->ExecError;
}

int TPSScript::ExecErrorRow() const {
    return FData->ExecRow;
}

QString TPSScript::Disassembly() const {
    return FData->Program ? PSDisassemble(*FData->Program) : QString();
}

QString TPSScript::ExecErrorTrace() const {
    return FData->ExecTrace;
}

int TPSScript::ExecErrorCol() const {
    return FData->ExecCol;
}

TPSValue TPSScript::GetVariable(const QString& AName) const {
    const TPSScriptData& d = *FData;
    if (!d.Program)
        return {};
    for (const TPSGlobal& g : d.Program->Globals)
        if (g.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return CellValue(d.Globals[g.Slot], g.Type);
    for (size_t i = 0; i < d.Program->HostVars.size(); ++i) {
        const TPSHostVar& v = d.Program->HostVars[i];
        if (v.Name.compare(AName, Qt::CaseInsensitive) != 0)
            continue;
        const void* p = d.Program->HostData[i];
        switch (v.Base) {
        case btU8:
            return {v.Base, *static_cast<const quint8*>(p), 0, {}};
        case btS8:
            return {v.Base, *static_cast<const qint8*>(p), 0, {}};
        case btU16:
            return {v.Base, *static_cast<const quint16*>(p), 0, {}};
        case btS16:
            return {v.Base, *static_cast<const qint16*>(p), 0, {}};
        case btU32:
            return {v.Base, *static_cast<const quint32*>(p), 0, {}};
        case btS32:
            return {v.Base, *static_cast<const qint32*>(p), 0, {}};
        case btS64:
            return {v.Base, *static_cast<const qint64*>(p), 0, {}};
        case btSingle:
            return {v.Base, 0, *static_cast<const float*>(p), {}};
        case btDouble:
        case btExtended:
            return {v.Base, 0, *static_cast<const double*>(p), {}};
        case btBoolean:
            return TPSValue::FromBoolean(*static_cast<const bool*>(p));
        case btChar:
            return {btChar, static_cast<const QChar*>(p)->unicode(), 0, {}};
        case btString:
            return TPSValue::FromString(*static_cast<const QString*>(p));
        }
    }
    return {};
}
