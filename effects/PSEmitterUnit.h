// The code generator of the script compiler: the parser decides what to emit, the
// emitter how. It writes instructions with their source positions, keeps the
// running stack depth and its peak, and fuses or patches what was just written.
#pragma once

#include "effects/PSCodeUnit.h"
#include "effects/PSRuntimeUnit.h"

#include <algorithm>
#include <vector>

// A variable being read or written. Local, Global, Host and Ref name their slot;
// Addr has the address on the stack; StrChar has a string cell's address and an
// index on the stack.
struct TPSLValue {
    enum TMode { Local, Global, Host, Ref, Addr, StrChar } Mode = Local;
    int Slot = 0;
    const TPSType* Type = nullptr;
    bool ReadOnly = false;
};

// A place in the code to come back to, dropping what was emitted after it.
struct TPSMark {
    int At;
    int Stack;
};

// Code compiled out of order: taken out of the program where it was compiled, to be
// emitted again later, with the stack it needs above what is there when it runs.
struct TPSAside {
    TPSMark Mark;
    int Peak = 0;
    int Rise = 0;
    std::vector<qint32> Code;
};

class TPSEmitter {
public:
    explicit TPSEmitter(TPSProgram& AProgram) : P(AProgram) {}

    // ---- positions, marks and stack depth ----
    int Here() const { return int(P.Code.size()); }
    // Here, as a place that a jump emitted later comes back to.
    int Label() {
        FLabel = std::max(FLabel, Here());
        return Here();
    }
    void SetPos(int ARow, int ACol) { FPos = {ARow, ACol}; }
    // A sequence is fused only when it lies within the statement started last.
    void StartStatement() { FStatementStart = Here(); }
    void StartRoutine() { FStackNow = FStackPeak = 0; }
    int StackPeak() const { return FStackPeak; }
    // Counts the stack effect of an instruction whose operands decide it.
    void Effect(int APops, int APushes) {
        FStackNow += APushes - APops;
        FStackPeak = std::max(FStackPeak, FStackNow);
    }
    TPSMark Mark() const { return {Here(), FStackNow}; }
    void Rewind(const TPSMark& AMark);
    void StartAside(TPSAside& AAside);
    void EndAside(TPSAside& AAside);
    // Emits code set aside, which leaves one cell on the stack.
    void EmitAside(const TPSAside& AAside);

    // ---- instructions ----
    // Emits an instruction; its stack effect comes from the opcode table, or, for
    // one whose operands decide it, from the caller through Effect.
    void Emit(TPSOp AOp);
    void Emit(TPSOp AOp, qint32 A);
    void Emit(TPSOp AOp, qint32 A, qint32 B);
    void Emit(TPSOp AOp, qint32 A, qint32 B, qint32 C);
    // Emits a jump with an open target; returns where to patch it. A JmpF or JmpT
    // right after the comparison that gives its condition takes the comparison in.
    int EmitJump(TPSOp AOp) {
        if ((AOp != TPSOp::JmpF && AOp != TPSOp::JmpT) || !FuseBranch(AOp == TPSOp::JmpT))
            Emit(AOp, 0);
        return Here() - 1;
    }
    void Patch(int AAt, int ATarget) {
        P.Code[AAt] = ATarget;
        FLabel = std::max(FLabel, ATarget);
    }
    void PatchHere(int AAt) { Patch(AAt, Here()); }
    void EmitBuiltin(TPSBuiltin AOp, qint32 AB);
    // Emits the instruction of a binary operation, taking the push of its right
    // operand in where it can.
    void EmitOperator(TPSOp AOp);
    // Wraps the value on top into an integer or character type.
    void EmitConv(const TPSType* AType);

    // ---- constants ----
    void EmitConst(const TPSType* AType, const TPSCell& AValue);
    // Puts a constant's push at AAt, before code already emitted.
    void InsertConst(int AAt, const TPSType* AType, const TPSCell& AValue);

    // ---- variables ----
    // Puts a variable's address on the stack; false for a host variable, which has
    // none.
    bool ToAddr(TPSLValue& AVal);
    void EmitLoad(const TPSLValue& AVal);
    // What a store needs below the value: the address of a record or array.
    void PrepareStore(TPSLValue& AVal) {
        if (AVal.Type->IsBlock())
            ToAddr(AVal);
    }
    void EmitStore(const TPSLValue& AVal);
    // Copies a host variable's stand-in, passed by reference, back to the variable.
    void EmitHostWriteBack(int ATemp, int AHost);

private:
    TPSProgram& P;
    TPSPos FPos;
    // The operand cells that the code emitted so far leaves on the stack, and the
    // most it needs at any point of the routine being compiled: the machine gives
    // each routine exactly that much room above its frame.
    int FStackNow = 0;
    int FStackPeak = 0;
    // Where the last three instructions start, and where the statement being
    // compiled starts.
    int FLastOps[3] = {-1, -1, -1};
    int FStatementStart = 0;
    // The furthest place a jump lands on, patched or taken as a Label: code there
    // cannot be fused with the code before it.
    int FLabel = -1;

    void Word(qint32 AWord) {
        P.Code.push_back(AWord);
        P.Lines.push_back(FPos);
    }
    void EmitAccess(const TPSLValue& AVal, bool AStore);
    bool FuseHostStore(int ASlot);
    bool FuseBranch(bool AWhenTrue);
    // Forgets the last instructions, after code was written without Emit.
    void ForgetLastOps() { FLastOps[0] = FLastOps[1] = FLastOps[2] = -1; }
};
