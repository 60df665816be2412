// The stack machine that runs a compiled script: the main block once per run, with
// the script's globals kept by the caller from run to run. Its stacks are allocated
// once, so a run of a script that handles only numbers allocates nothing.
#pragma once

#include "effects/PSCodeUnit.h"

#include <vector>

class TPSMachine {
public:
    TPSMachine();

    // Runs the main block with at most ASteps steps. False on a run-time error, which
    // ended the run at the failing instruction; ErrorText and ErrorPos tell what and
    // where.
    bool Run(TPSProgram& AProgram, TPSCell* AGlobals, qint64 ASteps);
    // For a newly compiled program: drops every value the stack still holds from
    // earlier runs and starts the memory account at what the program itself holds.
    void Reset(qint64 AHeldBytes);

    QString ErrorText;
    TPSPos ErrorPos;
    // Where the error happened and how the run got there, innermost first:
    // "line 12 in Bounce, called from line 30".
    QString ErrorTrace;
    // The last run was ended by its step limit (it would not have ended by itself).
    bool OutOfSteps = false;
    // The last run was ended because the script would have held more than its memory.
    bool OutOfMemory = false;
    // The last run was ended because a stop was requested (TPSScript::RequestStop).
    bool Stopped = false;
    // Steps the last run took.
    qint64 StepsUsed = 0;

private:
    struct TFrame {
        const qint32* Return;
        TPSCell* Fp;
    };
    struct THandler {
        qint32 Target;
        bool Finally;
        TPSCell* Fp;
        TPSCell* Sp;
        size_t Frames;
        size_t Fins;
    };
    // A finally block being run: where to go back to, or the error to raise again.
    struct TFin {
        const qint32* Return;
        TPSExcClass Class;
        QString Message;
        const qint32* At;
    };

    std::vector<TPSCell> FStack;
    std::vector<TFrame> FFrames;
    std::vector<THandler> FHandlers;
    std::vector<TFin> FFins;

    // The run in progress: its program, globals and the steps it has left.
    const TPSProgram* FProgram = nullptr;
    TPSCell* FGlobals = nullptr;
    qint64 FSteps = 0;
    // The memory account: what the script held when last measured, and an upper
    // bound of what it allocated since. Real use never exceeds their sum.
    qint64 FHeld = 0;
    qint64 FAdded = 0;

    // Accounts for ABytes about to be allocated; measures what is really held when
    // the estimate would pass the budget. False (OutOfMemory set) when it would.
    bool Reserve(qint64 ABytes);
    // Bytes that the script's globals, constants and the stack hold, every string
    // buffer and array counted once; AVisited counts the cells looked at.
    qint64 Held(qint64& AVisited) const;
    // The chain of calls that led to the instruction at AAt.
    QString Trace(const qint32* AAt) const;
    // Runs built-in routine AId; false with the error set when it fails.
    bool Builtin(qint32 AId, qint32 AB, TPSCell*& ASp, TPSExcClass& AClass, QString& AMessage);
};
