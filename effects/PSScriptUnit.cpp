#include "effects/PSScriptUnit.h"

#include <vector>

namespace {

const TPSTypeRec BaseTypeRecs[] = {
    {btU8},     {btS8},     {btU16},      {btS16},     {btU32},  {btS32},    {btS64},
    {btSingle}, {btDouble}, {btExtended}, {btBoolean}, {btChar}, {btString},
};

} // namespace

struct TPSScriptData {
    bool Compiling = false;
    bool Compiled = false;
    QStringList Messages;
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
    FData->Messages.clear();
    FData->Compiled = false;
    FData->Compiling = true;
    if (FOnCompile)
        FOnCompile(this);
    FData->Compiling = false;
    FData->Compiled = FData->Messages.isEmpty();
    return FData->Compiled;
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
    Q_UNUSED(AName);
    Q_UNUSED(ATypeName);
    return FData->Compiling;
}

bool TPSScript::AddFunction(TPSHostRoutine ARoutine, const QString& ADeclaration) {
    Q_UNUSED(ARoutine);
    Q_UNUSED(ADeclaration);
    return FData->Compiling;
}

const TPSTypeRec* TPSScript::FindBaseType(TPSBaseType ABaseType) const {
    return &BaseTypeRecs[ABaseType];
}

bool TPSScript::SetPointerToData(QAnyStringView AName, void* AData, const TPSTypeRec* AType) {
    Q_UNUSED(AName);
    Q_UNUSED(AData);
    Q_UNUSED(AType);
    return FData->Compiled;
}

bool TPSScript::Execute() {
    FData->ExecError.clear();
    if (!FData->Compiled)
        return false;
    if (FOnExecute)
        FOnExecute(this);
    return true;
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
    Q_UNUSED(AName);
    return {};
}
