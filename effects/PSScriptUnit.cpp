#include "effects/PSScriptUnit.h"

#include "effects/PSCodeUnit.h"
#include "effects/PSCompilerUnit.h"
#include "effects/PSMachineUnit.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

const TPSTypeRec BaseTypeRecs[] = {
    {btU8},     {btS8},     {btU16},      {btS16},     {btU32},  {btS32},    {btS64},
    {btSingle}, {btDouble}, {btExtended}, {btBoolean}, {btChar}, {btString},
};

// A name exactly as a host spelled it when it last bound a variable: its encoding
// and its bytes. The host binds its variables by the same literal names on every
// run, so a rebind is recognised by comparing a few bytes, and is then a pointer
// store.
struct TSpelling {
    int Encoding = -1; // 0 Latin-1, 1 UTF-8, 2 UTF-16; -1 none yet
    QByteArray Bytes;

    static int EncodingOf(QAnyStringView AName) {
        return AName.visit([](auto AView) {
            using TView = decltype(AView);
            return std::is_same_v<TView, QLatin1StringView> ? 0
                   : std::is_same_v<TView, QStringView>     ? 2
                                                            : 1;
        });
    }
    bool Matches(QAnyStringView AName) const {
        return Encoding == EncodingOf(AName) && Bytes.size() == AName.size_bytes() &&
               std::memcmp(Bytes.constData(), AName.data(), size_t(Bytes.size())) == 0;
    }
    void Remember(QAnyStringView AName) {
        Encoding = EncodingOf(AName);
        Bytes = QByteArray(static_cast<const char*>(AName.data()), AName.size_bytes());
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

struct TPSScriptData {
    bool Compiling = false;
    bool Compiled = false;
    bool Running = false;
    bool Halted = false;
    QStringList Messages;
    std::vector<TPSHostVarReg> VarRegs;
    std::vector<TPSHostFuncReg> FuncRegs;
    std::unique_ptr<TPSProgram> Program;
    std::vector<TPSCell> Globals;
    TPSMachine Machine;
    size_t BindHint = 0;                // where the host's next binding probably goes
    std::vector<TSpelling> BindNames;   // per host variable, as last bound
    std::vector<TPSBaseType> BindKinds; // per host variable, the storage kind it takes
    QString ExecError;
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
        d.Messages = QStringList{QStringLiteral("[エラー] (1行 1列): Out of memory")};
        return false;
    }
}

bool TPSScript::CompileText() {
    TPSScriptData& d = *FData;
    d.Messages.clear();
    d.ExecError.clear();
    d.ExecRow = d.ExecCol = 0;
    d.Compiled = false;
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
        d.Messages
            << QStringLiteral("[エラー] (%1行 %2列): %3").arg(error.Row).arg(error.Col).arg(error.Text);
        return false;
    }
    d.Program = std::move(program);
    d.Globals = std::move(d.Program->GlobalInit);
    d.Machine.Reset(d.Program->HeldBytes);
    d.BindHint = 0;
    d.BindNames.assign(d.Program->HostVars.size(), TSpelling());
    d.BindKinds.clear();
    for (const TPSHostVar& v : d.Program->HostVars)
        d.BindKinds.push_back(v.Base == btExtended ? btDouble : v.Base);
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
    FData->FuncRegs.push_back({ARoutine, ADeclaration});
    return true;
}

const TPSTypeRec* TPSScript::FindBaseType(TPSBaseType ABaseType) const {
    return &BaseTypeRecs[ABaseType];
}

bool TPSScript::SetPointerToData(QAnyStringView AName, void* AData, const TPSTypeRec* AType) {
    TPSScriptData& d = *FData;
    if (!d.Compiled || !AType)
        return false;
    const size_t n = d.BindNames.size();
    // The host binds in the same order every run: the next variable is the likely one.
    size_t i = d.BindHint;
    if (i >= n || !d.BindNames[i].Matches(AName)) {
        i = 0;
        while (i < n && !d.BindNames[i].Matches(AName))
            ++i;
        if (i == n) {
            // A spelling not seen before: the names compare in any case.
            const std::deque<TPSHostVar>& vars = d.Program->HostVars;
            i = 0;
            while (i < n && QAnyStringView::compare(AName, vars[i].Key, Qt::CaseInsensitive) != 0)
                ++i;
            if (i == n)
                return false;
            d.BindNames[i].Remember(AName);
        }
    }
    const TPSBaseType kind = AType->BaseType == btExtended ? btDouble : AType->BaseType;
    if (kind != d.BindKinds[i])
        return false;
    TPSHostVar& v = d.Program->HostVars[i];
    v.Data =
        AData ? AData
              : (v.Base == btString ? static_cast<void*>(&v.Own.S) : static_cast<void*>(&v.Own.I));
    d.Program->HostData[i] = v.Data;
    d.BindHint = i + 1 < n ? i + 1 : 0;
    return true;
}

bool TPSScript::Execute() {
    TPSScriptData& d = *FData;
    // A halted script keeps the error of the run that led to its halt.
    if (d.Halted || d.Running)
        return false;
    d.ExecError.clear();
    d.ExecRow = d.ExecCol = 0;
    if (!d.Compiled)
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
        d.Machine.ErrorText = QStringLiteral("Out of memory");
        d.Machine.OutOfMemory = true;
        d.Halted = true;
    }
    d.Running = false;
    if (d.Allowance >= 0)
        d.Allowance = std::max<qint64>(0, d.Allowance - d.Machine.StepsUsed);
    if (!ok) {
        d.ExecError = d.Machine.ErrorText;
        d.ExecRow = d.Machine.ErrorPos.Row;
        d.ExecCol = d.Machine.ErrorPos.Col;
        if (d.Machine.OutOfSteps && byAllowance) {
            d.Allowance = 0;
            d.ExecError = QStringLiteral("Step limit exceeded: the runs together took more "
                                         "than %1 steps")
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
    for (const TPSHostVar& v : d.Program->HostVars) {
        if (v.Name.compare(AName, Qt::CaseInsensitive) != 0)
            continue;
        const void* p = v.Data;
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
