// The script engine component: holds the text of one Pascal program, compiles it
// into compact code with every name resolved, and runs its main block on request.
// The host registers variables whose storage it owns and routines the script may
// call, during the compile event, and binds the storage during the execute event.
#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Storage kinds the host can bind with SetPointerToData.
enum TPSBaseType {
    btU8,       // Byte: quint8
    btS8,       // ShortInt: qint8
    btU16,      // Word: quint16
    btS16,      // SmallInt: qint16
    btU32,      // Cardinal: quint32
    btS32,      // Integer: qint32
    btS64,      // Int64: qint64
    btSingle,   // Single: float
    btDouble,   // Double: double
    btExtended, // Extended: double (no wider real here)
    btBoolean,  // Boolean: bool
    btChar,     // Char: QChar
    btString,   // string: QString
};

// The descriptor of a base type, as FindBaseType hands it out.
struct TPSTypeRec {
    TPSBaseType BaseType;
};

inline constexpr TPSTypeRec PSBaseTypeRecs[] = {
    {btU8},     {btS8},     {btU16},      {btS16},     {btU32},  {btS32},    {btS64},
    {btSingle}, {btDouble}, {btExtended}, {btBoolean}, {btChar}, {btString},
};

// A value passed to or returned from a host routine. Type says which member counts:
// IntValue for the integer kinds, Boolean and Char (its code), FloatValue for the
// real kinds, StrValue for string.
struct TPSValue {
    TPSBaseType Type = btS32;
    qint64 IntValue = 0;
    double FloatValue = 0;
    QString StrValue;

    static TPSValue FromInteger(qint64 AValue) { return {btS64, AValue, 0, {}}; }
    static TPSValue FromFloat(double AValue) { return {btDouble, 0, AValue, {}}; }
    static TPSValue FromBoolean(bool AValue) { return {btBoolean, AValue ? 1 : 0, 0, {}}; }
    static TPSValue FromString(const QString& AValue) { return {btString, 0, 0, AValue}; }
    bool IsFloat() const { return Type == btSingle || Type == btDouble || Type == btExtended; }
    qint64 AsInteger() const { return IsFloat() ? qint64(FloatValue) : IntValue; }
    double AsFloat() const { return IsFloat() ? FloatValue : double(IntValue); }
};

// A host routine: receives the arguments converted to the parameter types of its
// declaration (AArgs[0 .. ACount - 1], in declaration order) and returns the result,
// which the engine converts to the declared result type (ignored for a procedure).
// A plain function pointer keeps a call free of allocation.
using TPSHostRoutine = TPSValue (*)(const TPSValue* AArgs, int ACount);
// A host routine on integers alone (every parameter and the result of an integer
// type), called without value records: AArgs[i] is argument i, converted to its
// parameter's type; the result is converted to the declared result type.
using TPSHostIntRoutine = qint64 (*)(const qint64* AArgs, int ACount);

class TPSScript;
using TPSEvent = std::function<void(TPSScript* ASender)>;

struct TPSScriptData; // the compiled program and the machine that runs it

class TPSScript {
public:
    // A run that takes more steps than this ends with a run-time error, so a script
    // that never ends cannot freeze the game. A loop iteration or a routine call is
    // one step; work whose cost grows with the data counts by its size: one step per
    // StepChars characters of a string operation and per StepCells cells of an array
    // or record copied, resized or cleared.
    static constexpr qint64 MaxSteps = 10'000'000;
    static constexpr qint64 StepChars = 32;
    static constexpr qint64 StepCells = 2;
    // Everything a script holds (its global variables, strings and dynamic arrays)
    // must fit in this many bytes. A compile whose globals need more fails; a run that
    // would grow past it ends with the run-time error "Out of memory".
    static constexpr qint64 MaxMemory = qint64(64) << 20;
    // The longest program text the compiler takes, in characters.
    static constexpr qint64 MaxScriptChars = qint64(1) << 20;
    // Deepest nesting of routine calls before a run ends with a run-time error.
    static constexpr int MaxCallDepth = 1000;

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
