// The compiler of the script language: one pass over the tokens that checks the
// program and emits the stack machine's code with every name, type and storage
// slot resolved, so that a run looks nothing up. It stops at the first error.
#pragma once

#include "effects/PSCodeUnit.h"

#include <QStringList>

#include <vector>

struct TPSHostVarReg {
    QString Name;
    QString TypeName;
};

// A host routine with its declaration: Routine, or IntRoutine for one on integers,
// or RealRoutine for one on reals.
struct TPSHostFuncReg {
    TPSHostRoutine Routine;
    TPSHostIntRoutine IntRoutine;
    TPSHostRealRoutine RealRoutine;
    QString Declaration;
};

struct TPSCompileError {
    int Row = 0;
    int Col = 0;
    QString Text;
};

// Compiles ALines, with the host's variables and routines in scope, into AProgram,
// which must be fresh. False with AError set on the first error.
bool PSCompile(const QStringList& ALines, const std::vector<TPSHostVarReg>& AVars,
               const std::vector<TPSHostFuncReg>& AFuncs, TPSProgram& AProgram,
               TPSCompileError& AError);
