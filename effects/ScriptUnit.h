// The host side of the effect scripts: the eight variables every script shares,
// the two host functions Random and Sqrt, and TScriptHost, which registers and
// binds them on the script engine and lists and loads the effect files.
#pragma once

#include "effects/PSScriptUnit.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstddef>

// The one copy of the script variables, shared by all items, pieces and runs.
// The engine reads and writes them in place during a run.
struct TScriptVariables {
    qint32 State = 0;
    qint32 EnableTime = 0;
    double X = 0;
    double Y = 0;
    double DX = 0;
    double DY = 0;
    qint32 BaseX = 0;
    qint32 BaseY = 0;
};
extern TScriptVariables ScriptVariables;

// The script interface in one table: the eight variables in the order the engine
// learns them, each with its script type, its storage kind and its place in a set
// of variables, and the two functions, Random before Sqrt, each with its
// declaration. Everything that registers or binds the interface reads it here.
struct TScriptVariableEntry {
    QLatin1StringView Name;
    QLatin1StringView TypeName;
    TPSBaseType BaseType;
    std::size_t Offset; // in TScriptVariables

    void* In(TScriptVariables& AVariables) const {
        return reinterpret_cast<char*>(&AVariables) + Offset;
    }
};
extern const std::array<TScriptVariableEntry, 8> ScriptVariableTable;

// A function is registered with Routine, or with IntRoutine when it takes and gives
// integers alone, or with RealRoutine when it takes and gives reals alone.
struct TScriptFunctionEntry {
    TPSHostRoutine Routine;
    TPSHostIntRoutine IntRoutine;
    TPSHostRealRoutine RealRoutine;
    QLatin1StringView Declaration;
};
extern const std::array<TScriptFunctionEntry, 2> ScriptFunctionTable;

// For the compile event: registers the variables, then the functions. ARoutines,
// when given, replaces the table's routines one for one (for reproducible runs).
void RegisterScriptInterface(TPSScript* AScript, const TPSHostRoutine* ARoutines = nullptr);
// For the execute event: binds the variables to the storage in AVariables.
void BindScriptVariables(TPSScript* AScript, TScriptVariables& AVariables);

// Seeds the program's one random generator from the clock.
void Randomize();
// Seeds it with a fixed value, for reproducible runs.
void RandSeed(quint64 ASeed);
// min(AFrom, ATo) <= r < max(AFrom, ATo), uniformly; AFrom when both are equal.
qint32 Random(qint32 AFrom, qint32 ATo);
// NaN for a negative argument.
double Sqrt(double AValue);

// What LoadEffect made of the chosen file. NoEffect: no file is chosen (an empty
// name); nothing was read. FileError: the file could not be read (Message names
// it). CompileError: Message is the engine's first compiler message. The title
// starts in every case, without effects after NoEffect and FileError.
enum class TLoadEffectOutcome { Ok, NoEffect, FileError, CompileError };

struct TLoadEffectResult {
    TLoadEffectOutcome Outcome = TLoadEffectOutcome::Ok;
    QString Message;
};

// The script interface on the program's one engine: registers the variables and
// the host functions at every compile and binds the variables at every run. The
// engine is borrowed and must outlive the host.
class TScriptHost {
public:
    // The folder of the effect files, relative to the current directory.
    static const QString EffectsFolder;
    // Shown when a compile fails without any compiler message.
    static const QString CompileFailedText;

    explicit TScriptHost(TPSScript* APSScript);
    ~TScriptHost();
    TScriptHost(const TScriptHost&) = delete;
    TScriptHost& operator=(const TScriptHost&) = delete;

    // The names of the files in the effects folder, in the order the system lists
    // them (not sorted); creates the folder when it is missing.
    static QStringList ListEffects();
    // Reads "effects/<AEffectFileName>" into the engine and compiles it. A name that
    // would leave the effects folder is refused as a file error; an empty name
    // chooses no effect. The engine keeps its script unless the file was read.
    TLoadEffectResult LoadEffect(const QString& AEffectFileName);

    // The engine's compile event: the eight variables, then Random and Sqrt.
    void PSScript1Compile(TPSScript* ASender);
    // The engine's execute event: binds the eight variables to their storage, once
    // for each compiled program (the storage never moves, and a binding holds until
    // the next compile).
    void PSScript1Execute(TPSScript* ASender);

private:
    TPSScript* FPSScript;      // borrowed
    quint64 FBoundProgram = 0; // the program the variables were last bound for
};
