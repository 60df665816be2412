// The stack machine that runs a compiled script: the main block once per run, with
// the script's globals kept by the caller from run to run. Its stacks are allocated
// once, so a run of a script that handles only numbers allocates nothing.
#pragma once

#include "effects/PSCodeUnit.h"

#include <vector>

class TPSMachine {
public:
    TPSMachine();

    // Runs the main block. False on a run-time error, which ended the run at the
    // failing instruction; ErrorText and ErrorPos tell what and where.
    bool Run(TPSProgram& AProgram, TPSCell* AGlobals);

    QString ErrorText;
    TPSPos ErrorPos;
    // The last run was ended by the step limit (it would not have ended by itself).
    bool OutOfSteps = false;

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

    // Runs built-in routine AId; false with the error set when it fails.
    static bool Builtin(qint32 AId, qint32 AB, TPSCell*& ASp, TPSExcClass& AClass,
                        QString& AMessage);
};
