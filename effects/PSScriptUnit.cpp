#include "effects/PSScriptUnit.h"

#include "effects/PSCodeUnit.h"
#include "effects/PSCompilerUnit.h"
#include "effects/PSMachineUnit.h"

#include <vector>

namespace {

const TPSTypeRec BaseTypeRecs[] = {
    {btU8},     {btS8},     {btU16},      {btS16},     {btU32},  {btS32},    {btS64},
    {btSingle}, {btDouble}, {btExtended}, {btBoolean}, {btChar}, {btString},
};

// Whether AName spells the lower-case AKey in any case. The host binds its
// variables by literal names on every run, so ASCII names (AAscii, empty when the
// key is not ASCII) are compared byte by byte.
bool SameName(QAnyStringView AName, const QByteArray& AAscii, const QString& AKey) {
    return AName.visit([&](auto AView) -> bool {
        using TView = decltype(AView);
        if constexpr (!std::is_same_v<TView, QStringView>) {
            if (!AAscii.isEmpty()) {
                const qsizetype n = AView.size();
                if (n != AAscii.size())
                    return false;
                const char* p = reinterpret_cast<const char*>(AView.data());
                const char* k = AAscii.constData();
                for (qsizetype i = 0; i < n; ++i) {
                    uchar c = uchar(p[i]);
                    if (uchar(c - 'A') < 26)
                        c += 32;
                    if (c != uchar(k[i]))
                        return false;
                }
                return true;
            }
        }
        return QAnyStringView::compare(AName, AKey, Qt::CaseInsensitive) == 0;
    });
}

bool SameStorage(TPSBaseType A, TPSBaseType B) {
    auto norm = [](TPSBaseType T) { return T == btExtended ? btDouble : T; };
    return norm(A) == norm(B);
}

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
    size_t BindHint = 0;
    std::vector<QByteArray> BindKeys; // host variable names in ASCII lower case, or empty
    QString ExecError;
    int ExecRow = 0;
    int ExecCol = 0;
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
    d.Messages.clear();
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
    d.Globals = d.Program->GlobalInit;
    d.BindHint = 0;
    d.BindKeys.clear();
    for (const TPSHostVar& v : d.Program->HostVars) {
        bool ascii = true;
        for (QChar c : v.Key)
            ascii = ascii && c.unicode() < 0x80;
        d.BindKeys.push_back(ascii ? v.Key.toLatin1() : QByteArray());
    }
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
    std::deque<TPSHostVar>& vars = d.Program->HostVars;
    const size_t n = vars.size();
    // The host binds in the same order every run: try where the last one left off.
    size_t i = d.BindHint;
    for (size_t k = 0; k < n; ++k, ++i) {
        if (i >= n)
            i = 0;
        if (!SameName(AName, d.BindKeys[i], vars[i].Key))
            continue;
        TPSHostVar& v = vars[i];
        if (!SameStorage(v.Base, AType->BaseType))
            return false;
        v.Data = AData ? AData
                       : (v.Base == btString ? static_cast<void*>(&v.Own.S)
                                             : static_cast<void*>(&v.Own.I));
        d.Program->HostData[i] = v.Data;
        d.BindHint = i + 1 < n ? i + 1 : 0;
        return true;
    }
    return false;
}

bool TPSScript::Execute() {
    TPSScriptData& d = *FData;
    d.ExecError.clear();
    d.ExecRow = d.ExecCol = 0;
    if (!d.Compiled || d.Halted || d.Running)
        return false;
    d.Running = true;
    if (FOnExecute)
        FOnExecute(this);
    const bool ok = d.Machine.Run(*d.Program, d.Globals.data());
    d.Running = false;
    if (!ok) {
        d.ExecError = d.Machine.ErrorText;
        d.ExecRow = d.Machine.ErrorPos.Row;
        d.ExecCol = d.Machine.ErrorPos.Col;
    }
    return ok;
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
