// The script engine component: holds the text of one Pascal program, compiles it
// into compact code with every name resolved, and runs its main block on request.
// The host registers variables whose storage it owns and routines the script may
// call, during the compile event, and binds the storage during the execute event.
#pragma once

#include "effects/PSLimitsUnit.h"
#include "effects/PSValueUnit.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TPSScript;
using TPSEvent = std::function<void(TPSScript* ASender)>;

struct TPSScriptData; // the compiled program and the machine that runs it

class TPSScript {
public:
    // The engine's limits (PSLimitsUnit.h tells them).
    static constexpr qint64 MaxSteps = PSMaxSteps;
    static constexpr qint64 StepChars = PSStepChars;
    static constexpr qint64 StepCells = PSStepCells;
    static constexpr qint64 MaxMemory = PSMaxMemory;
    static constexpr qint64 MaxScriptChars = PSMaxScriptChars;
    static constexpr int MaxCallDepth = PSMaxCallDepth;

    TPSScript();
    ~TPSScript();
    TPSScript(const TPSScript&) = delete;
    TPSScript& operator=(const TPSScript&) = delete;

    // The program text, one line per entry; the next Compile compiles exactly these.
    QStringList& Script();

    // Compiles the text. Raises OnCompile first (the host registers its variables and
    // routines there). False on any error; then every Execute runs nothing until a
    // later Compile succeeds. A successful compile sets all script globals to zero.
    // Refused (false, nothing changes) while a run or a compile is in progress.
    bool Compile();
    bool Compiled() const;
    // Which compiled program is in place: a new number after every successful
    // Compile, 0 while there is none. Bindings hold until the next Compile, so a host
    // whose storage stays where it is binds once per program number.
    quint64 ProgramNumber() const { return FProgramNumber; }

    // Messages of the last Compile, e.g. "[エラー] (12行 5列): Unknown identifier 'Foo'".
    int CompilerMessageCount() const;
    QString CompilerMessageText(int AIndex) const;

    // Registration, valid only inside OnCompile. ATypeName is a type name of the
    // language ("Integer", "Double", ...). False (with a compiler message, so the
    // compile fails) on an unknown type, a taken name or a declaration that does not
    // parse.
    bool AddRegisteredPTRVariable(const QString& AName, const QString& ATypeName);
    // ADeclaration reads like "function Random(const AFrom: Integer; const ATo:
    // Integer): Integer;" or "procedure Beep;". Parameters are value or const.
    bool AddFunction(TPSHostRoutine ARoutine, const QString& ADeclaration);
    // The same for a routine on integers; a declaration with a parameter or a result
    // of another type fails the compile.
    bool AddFunction(TPSHostIntRoutine ARoutine, const QString& ADeclaration);
    // The same for a routine on reals.
    bool AddFunction(TPSHostRealRoutine ARoutine, const QString& ADeclaration);

    // Binding, normally inside OnExecute: the registered variable AName reads and
    // writes *AData (whose kind is AType) for the coming runs. False when the name is
    // not registered or the kind does not match its type; an unbound variable uses a
    // private cell of the engine instead.
    const TPSTypeRec* FindBaseType(TPSBaseType ABaseType) const {
        return &PSBaseTypeRecs[ABaseType];
    }
    bool SetPointerToData(QAnyStringView AName, void* AData, const TPSTypeRec* AType);

    // Raises OnExecute, then runs the main block once. False on a run-time error (the
    // run ended at the failing statement, earlier assignments kept) or when the last
    // compile failed (nothing ran).
    bool Execute();
    // The run-time error of the last Execute, e.g. "Division by zero"; empty when none.
    QString ExecErrorText() const;
    int ExecErrorRow() const;
    int ExecErrorCol() const;
    // The chain of calls that led to the error of the last Execute, innermost first:
    // "line 12 in Bounce, called from line 30". Empty when there was none.
    QString ExecErrorTrace() const;
    // The last Execute was ended by the step limit or the step allowance.
    bool StepLimitExceeded() const;
    // The last Execute was ended because the script would have held more than
    // MaxMemory.
    bool MemoryLimitExceeded() const;

    // Steps that the coming runs may take together, on top of each run's own limit:
    // the run that uses up the rest ends like one that exceeds MaxSteps. Negative (the
    // default) sets no such limit. A host that runs a script many times in a row sets
    // it first, so that the whole batch cannot take longer than one runaway run.
    void SetStepAllowance(qint64 ASteps);
    qint64 StepAllowance() const;

    // Asks every run in progress, and every later one, to end at once: a run ends at
    // its next loop iteration or call, and Execute runs nothing, until the request is
    // withdrawn. Safe to call from a signal handler, so that a program told to end
    // does not wait for a script.
    static void RequestStop(bool AStop = true);
    static bool StopRequested();
    // The last Execute ended, or ran nothing, because a stop was requested.
    bool Stopped() const;

    // Stops the compiled script: every Execute runs nothing (false) until the next
    // Compile, and the error of the last run stays. For a host that will not run a
    // script again once it never ended.
    void Halt();
    bool Halted() const;

    // The compiled code as text, for tests and debugging; empty when nothing is
    // compiled. With SetDumpCode(true), every successful compile also writes it to
    // standard error.
    QString Disassembly() const;
    void SetDumpCode(bool ADump) { FDumpCode = ADump; }

    // The current value of a script global or registered variable; Type btS32 and
    // zero when there is none. For tools and tests.
    TPSValue GetVariable(const QString& AName) const;

    const TPSEvent& OnCompile() const { return FOnCompile; }
    void SetOnCompile(TPSEvent AEvent) { FOnCompile = std::move(AEvent); }
    const TPSEvent& OnExecute() const { return FOnExecute; }
    void SetOnExecute(TPSEvent AEvent) { FOnExecute = std::move(AEvent); }

private:
    bool CompileText();

    QStringList FScript;
    bool FDumpCode = false;
    quint64 FProgramNumber = 0;
    TPSEvent FOnCompile;
    TPSEvent FOnExecute;
    std::unique_ptr<TPSScriptData> FData;
};
