// The host side of the effect scripts: the eight variables every script shares,
// the two host functions Random and Sqrt, and TScriptHost, which registers and
// binds them on the script engine and lists and loads the effect files.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TPSScript;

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

// Seeds the program's one random generator from the clock.
void Randomize();
// Seeds it with a fixed value, for reproducible runs.
void RandSeed(quint64 ASeed);
// min(AFrom, ATo) <= r < max(AFrom, ATo), uniformly; AFrom when both are equal.
qint32 Random(qint32 AFrom, qint32 ATo);
// NaN for a negative argument.
double Sqrt(double AValue);

// What LoadEffect made of the chosen file. FileError: the file could not be read
// (Message names it; the title is not started). CompileError: Message is the
// engine's first compiler message (the title starts anyway).
enum class TLoadEffectOutcome { Ok, FileError, CompileError };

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
    // would leave the effects folder is refused as a file error.
    TLoadEffectResult LoadEffect(const QString& AEffectFileName);

    // The engine's compile event: the eight variables, then Random and Sqrt.
    void PSScript1Compile(TPSScript* ASender);
    // The engine's execute event: binds the eight variables to their storage.
    void PSScript1Execute(TPSScript* ASender);

private:
    TPSScript* FPSScript; // borrowed
};
