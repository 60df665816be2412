#include "effects/ScriptUnit.h"

#include "data/TextFileUnit.h"
#include "effects/PSScriptUnit.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <random>

TScriptVariables ScriptVariables;

namespace {

// Created on first use with the default seed, so the sequence is the same in every process until
// RandSeed or Randomize is called.
std::mt19937_64& Generator() {
    static std::mt19937_64 generator;
    return generator;
}

// The 128-bit product of A and B, whose B is below 2^32: the low word, and the high
// word in AHigh.
quint64 MultiplyWide(quint64 A, quint64 B, quint64& AHigh) {
#if defined(__SIZEOF_INT128__)
    // One multiplication where the compiler has the 128-bit type.
    const unsigned __int128 product = static_cast<unsigned __int128>(A) * B;
    AHigh = quint64(product >> 64);
    return quint64(product);
#else
    const quint64 low = (A & 0xFFFFFFFFu) * B;
    const quint64 high = (A >> 32) * B + (low >> 32);
    AHigh = high >> 32;
    return (high << 32) | (low & 0xFFFFFFFFu);
#endif
}

// The engine converts the arguments to the declared parameter types, so they
// arrive as 32-bit integers and a double.
qint64 RandomRoutine(const qint64* AArgs, int) {
    return Random(qint32(AArgs[0]), qint32(AArgs[1]));
}

double SqrtRoutine(const double* AArgs, int) {
    return Sqrt(AArgs[0]);
}

// A name stays directly inside the effects folder: no separators, no drive
// prefix, not the folder itself or its parent.
bool IsEffectNameAllowed(const QString& AName) {
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
           !AName.contains(QLatin1Char('/')) && !AName.contains(QLatin1Char('\\')) &&
           !AName.contains(QLatin1Char(':')) && !AName.contains(QChar(0));
}

QString CannotOpenText(const QString& AFileName, const QString& AReason) {
    return QStringLiteral("ファイル「%1」を開けません。%2").arg(AFileName, AReason);
}

} // namespace

// Type name and base type must agree in each row: SetPointerToData refuses a kind that differs
// from the registered one, and the variable then stays on the engine's private cell.
const std::array<TScriptVariableEntry, 8> ScriptVariableTable = {{
    {QLatin1StringView("State"), QLatin1StringView("Integer"), btS32,
     offsetof(TScriptVariables, State)},
    {QLatin1StringView("EnableTime"), QLatin1StringView("Integer"), btS32,
     offsetof(TScriptVariables, EnableTime)},
    {QLatin1StringView("X"), QLatin1StringView("Double"), btDouble, offsetof(TScriptVariables, X)},
    {QLatin1StringView("Y"), QLatin1StringView("Double"), btDouble, offsetof(TScriptVariables, Y)},
    {QLatin1StringView("DX"), QLatin1StringView("Double"), btDouble,
     offsetof(TScriptVariables, DX)},
    {QLatin1StringView("DY"), QLatin1StringView("Double"), btDouble,
     offsetof(TScriptVariables, DY)},
    {QLatin1StringView("BaseX"), QLatin1StringView("Integer"), btS32,
     offsetof(TScriptVariables, BaseX)},
    {QLatin1StringView("BaseY"), QLatin1StringView("Integer"), btS32,
     offsetof(TScriptVariables, BaseY)},
}};

const std::array<TScriptFunctionEntry, 2> ScriptFunctionTable = {{
    {nullptr, RandomRoutine, nullptr,
     QLatin1StringView("function Random(const AFrom: Integer; const ATo: Integer): Integer;")},
    {nullptr, nullptr, SqrtRoutine,
     QLatin1StringView("function Sqrt(const AValue: Double): Double;")},
}};

void RegisterScriptInterface(TPSScript* AScript, const TPSHostRoutine* ARoutines) {
    for (const TScriptVariableEntry& entry : ScriptVariableTable)
        AScript->AddRegisteredPTRVariable(entry.Name, entry.TypeName);
    for (std::size_t i = 0; i < ScriptFunctionTable.size(); ++i) {
        const TScriptFunctionEntry& entry = ScriptFunctionTable[i];
        if (ARoutines)
            AScript->AddFunction(ARoutines[i], entry.Declaration);
        else if (entry.IntRoutine)
            AScript->AddFunction(entry.IntRoutine, entry.Declaration);
        else if (entry.RealRoutine)
            AScript->AddFunction(entry.RealRoutine, entry.Declaration);
        else
            AScript->AddFunction(entry.Routine, entry.Declaration);
    }
}

// The engine keeps the addresses, so AVariables must outlive the runs that use them. A compile
// builds a new program, which needs binding again.
void BindScriptVariables(TPSScript* AScript, TScriptVariables& AVariables) {
    for (const TScriptVariableEntry& entry : ScriptVariableTable)
        AScript->SetPointerToData(entry.Name, entry.In(AVariables),
                                  AScript->FindBaseType(entry.BaseType));
}

void Randomize() {
    RandSeed(static_cast<quint64>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             static_cast<quint64>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void RandSeed(quint64 ASeed) {
    Generator().seed(ASeed);
}

qint32 Random(qint32 AFrom, qint32 ATo) {
    if (AFrom == ATo)
        return AFrom;
    const qint64 low = std::min(AFrom, ATo);
    const quint64 range = quint64(std::max(AFrom, ATo) - low); // 1 .. 2^32 - 1
    // Lemire's multiply and reject, as the standard library's uniform distribution
    // does it for a 64-bit generator: the high word of draw * range, drawn again in
    // the rare case that the low word shows a bias. The same numbers as that
    // distribution, without its set-up on every call, and the same on every system.
    std::mt19937_64& generator = Generator();
    quint64 high = 0;
    quint64 lowWord = MultiplyWide(generator(), range, high);
    if (lowWord < range) {
        const quint64 threshold = (0 - range) % range;
        while (lowWord < threshold)
            lowWord = MultiplyWide(generator(), range, high);
    }
    return static_cast<qint32>(low + qint64(high));
}

// A negative value gives NaN, not an error.
double Sqrt(double AValue) {
    return std::sqrt(AValue);
}

const QString TScriptHost::EffectsFolder = QStringLiteral("effects");
const QString TScriptHost::CompileFailedText =
    QStringLiteral("[エラー] (1行 1列): スクリプトをコンパイルできませんでした");

TScriptHost::TScriptHost(TPSScript* APSScript) : FPSScript(APSScript) {
    FPSScript->SetOnCompile([this](TPSScript* ASender) { PSScript1Compile(ASender); });
    FPSScript->SetOnExecute([this](TPSScript* ASender) { PSScript1Execute(ASender); });
}

// The handlers capture this, so they are removed here; the script must therefore outlive its host.
TScriptHost::~TScriptHost() {
    FPSScript->SetOnCompile({});
    FPSScript->SetOnExecute({});
}

void TScriptHost::PSScript1Compile(TPSScript* ASender) {
    RegisterScriptInterface(ASender);
}

void TScriptHost::PSScript1Execute(TPSScript* ASender) {
    const quint64 program = ASender->ProgramNumber();
    if (program == FBoundProgram)
        return;
    BindScriptVariables(ASender, ScriptVariables);
    FBoundProgram = program;
}

QStringList TScriptHost::ListEffects() {
    QDir dir;
    if (!dir.exists(EffectsFolder))
        dir.mkpath(EffectsFolder);
    dir.setPath(EffectsFolder);
    // Hidden and system files are listed too, but only what can be read as a
    // file: no pipe, device or socket, nor a link to one or to nothing.
    QStringList names;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        if (entry.isFile())
            names << entry.fileName();
    return names;
}

TLoadEffectResult TScriptHost::LoadEffect(const QString& AEffectFileName) {
    if (AEffectFileName.isEmpty())
        return {TLoadEffectOutcome::NoEffect, {}};
    const QString fileName = EffectsFolder + QLatin1Char('/') + AEffectFileName;
    if (!IsEffectNameAllowed(AEffectFileName))
        return {TLoadEffectOutcome::FileError,
                CannotOpenText(fileName,
                               QStringLiteral("effects フォルダーの中のファイルではありません。"))};

    TFileError error;
    std::optional<QStringList> lines = ReadTextLines(fileName, &error);
    if (!lines)
        return {TLoadEffectOutcome::FileError, CannotOpenText(fileName, error.Message)};

    QStringList& script = FPSScript->Script();
    script.clear();
    script.append(*lines);
    if (FPSScript->Compile())
        return {};
    const QString message = FPSScript->CompilerMessageCount() > 0
                                ? FPSScript->CompilerMessageText(0)
                                : CompileFailedText;
    return {TLoadEffectOutcome::CompileError, message};
}
