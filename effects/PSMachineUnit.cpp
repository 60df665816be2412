/*
 * Interprets a program of 32-bit code words on one fixed stack of cells, where a call's frame
 * begins at the arguments its caller pushed. Run is the loop: it pays for straight code in advance
 * out of a step budget, and sends errors to one common place that unwinds to the innermost handler
 * or ends the run with text, position and trace. Reserve keeps a running estimate of the memory
 * held, and Held measures it anew when the estimate gets too high. Reset clears the stack and sets
 * the base of that estimate, which Run itself does not do. Frames, handlers and pending finally
 * blocks are members, so one object carries one run at a time.
 */
#include "effects/PSMachineUnit.h"

#include "effects/PSBudgetUnit.h"
#include "effects/PSRuntimeUnit.h"

#include <atomic>
#include <cmath>
#include <type_traits>
#include <unordered_set>

namespace {

// Cells of the value stack: frames, locals and operands of all active routines.
constexpr int StackCells = 1 << 16;

// Work that grows with its data is charged as size / StepChars or size / StepCells on top of the
// instruction's own step. The division rounds down, so data shorter than the divisor adds nothing.
constexpr qint64 StepChars = PSStepChars;
constexpr qint64 StepCells = PSStepCells;
constexpr qint64 MaxMemory = PSMaxMemory;

// Supplies the text for an error raised without one. Run does not ask for it when the class is
// plain excException, so such an error keeps its empty message.
QString DefaultMessage(TPSExcClass AClass) {
    switch (AClass) {
    case excDivByZero:
        return QStringLiteral("ゼロで割りました");
    case excZeroDivide:
        return QStringLiteral("実数をゼロで割りました");
    case excInvalidOp:
        return QStringLiteral("実数の演算ができません");
    case excRangeError:
        return QStringLiteral("値が範囲を超えています");
    case excIntOverflow:
        return QStringLiteral("整数がオーバーフローしました");
    case excStackOverflow:
        return QStringLiteral("スタックがあふれました");
    default:
        return QStringLiteral("例外が起きました");
    }
}

// The arguments of a typed host call, from their cells to the routine's array. Most
// routines take one or two: those are copied without the set-up of a loop.
template <typename T> T Arg(const TPSCell& ACell) {
    // The choice is made at compile time, so the branch costs nothing in a call: reals come from
    // F, integers from I.
    if constexpr (std::is_same_v<T, double>)
        return ACell.F;
    else
        return ACell.I;
}

// Enters the switch at the count and falls through to the lower indexes. With ACount 4 the default
// copies 2 and 3, then the cases below copy 1 and 0. ACount must not be negative: default would
// then still write elements 1 and 0.
template <typename T> void CopyArgs(T* AValues, const TPSCell* AArgs, int ACount) {
    switch (ACount) {
    default:
        for (int i = 2; i < ACount; ++i)
            AValues[i] = Arg<T>(AArgs[i]);
        [[fallthrough]];
    case 2:
        AValues[1] = Arg<T>(AArgs[1]);
        [[fallthrough]];
    case 1:
        AValues[0] = Arg<T>(AArgs[0]);
        [[fallthrough]];
    case 0:
        break;
    }
}

} // namespace

// Run only reads this flag and does not clear it. While it stays set, a new run ends at its first
// Loop or Call.
extern std::atomic<bool> PSStopRequested;

using namespace PSBudget;

// The stack gets its full size once and is not resized here, because Run and the cells themselves
// hold raw pointers into it. Call refuses to go deeper than PSMaxCallDepth, so FFrames never
// outgrows its reserve; the other two lists may grow past theirs.
TPSMachine::TPSMachine() : FStack(StackCells) {
    FFrames.reserve(PSMaxCallDepth + 1);
    FHandlers.reserve(64);
    FFins.reserve(64);
}

// Builds the text from the failing line outwards through the callers. AAt must point into the code
// of FProgram, and FFrames must still hold the calls to be shown.
QString TPSMachine::Trace(const qint32* AAt) const {
    const TPSProgram& P = *FProgram;
    const qint32* code = P.Code.data();
    // Frame k was entered by the call that ends where it returns to.
    auto callAt = [&](size_t k) { return FFrames[k].Return - PSOpLength(TPSOp::Call); };
    // The word after the Call opcode is the index of the routine called, so the name comes from
    // the calling instruction; the frame does not store it.
    auto calleeOf = [&](size_t k) { return P.Routines[callAt(k)[1]].Name; };
    constexpr size_t Shown = 8;
    QString trace = QStringLiteral("%1行").arg(P.Lines[AAt - code].Row);
    if (!FFrames.empty())
        trace += QStringLiteral("（%1）").arg(calleeOf(FFrames.size() - 1));
    // Goes from the innermost frame outwards and stops after eight. With 10 frames, k runs from 9
    // down to 2; at k = 1 the count is 9, and the text ends by saying that k + 1 = 2 more calls
    // follow.
    for (size_t k = FFrames.size(); k-- > 0;) {
        if (FFrames.size() - k > Shown) {
            trace += QStringLiteral("、ほか %1 件の呼び出し").arg(k + 1);
            break;
        }
        trace += QStringLiteral("、呼び出し元 %1行").arg(P.Lines[callAt(k) - code].Row);
        // The call that made frame k lies in the routine of frame k - 1. Frame 0 was called from
        // the main code, which has no call to take a name from.
        if (k > 0)
            trace += QStringLiteral("（%1）").arg(calleeOf(k - 1));
    }
    return trace;
}

// Touches just the cells that hold a string or an array, which frees their data without rewriting
// the whole stack; plain numbers stay behind. AHeldBytes becomes the base to which Reserve adds.
void TPSMachine::Reset(qint64 AHeldBytes) {
    for (TPSCell& c : FStack)
        if (!c.S.isNull() || c.A)
            c.Clear();
    FHeld = AHeldBytes;
    FAdded = 0;
}

// Walks the globals, constants, stack and host variables with one shared set, so that data reached
// from several places can be recognised. AVisited is not set to zero here: the caller does that
// and uses the total to charge for the walk.
qint64 TPSMachine::Held(qint64& AVisited) const {
    std::unordered_set<const void*> seen;
    qint64 bytes = CellBytes(FProgram->GlobalCells);
    Measure(FGlobals, size_t(FProgram->GlobalCells), seen, bytes, AVisited);
    Measure(FProgram->Consts.data(), FProgram->Consts.size(), seen, bytes, AVisited);
    // Cells above the top of the stack may still hold what earlier operations left.
    Measure(FStack.data(), FStack.size(), seen, bytes, AVisited);
    for (const TPSHostVar& v : FProgram->HostVars)
        Measure(&v.Own, 1, seen, bytes, AVisited);
    return bytes;
}

// Must be asked before the allocation, with the bytes it will take. Say the limit is 100, FHeld 60
// and FAdded 35: a request for 10 makes 105, so Held measures. If it finds 50, the request passes
// and the account becomes 50 plus 10.
bool TPSMachine::Reserve(qint64 ABytes) {
    if (FHeld + FAdded + ABytes <= MaxMemory) {
        FAdded += ABytes;
        return true;
    }
    // The estimate only ever grows: measure what is really held before refusing.
    qint64 visited = 0;
    FHeld = Held(visited);
    FAdded = 0;
    // The walk itself costs steps, or a program near the limit could force one slow measurement
    // after another. FSteps may fall below zero here without a test; the next charge in Run
    // notices it.
    FSteps -= visited / StepCells;
    if (FHeld + ABytes <= MaxMemory) {
        FAdded = ABytes;
        return true;
    }
    // A refused request is not added, so FHeld stays at the amount just measured.
    OutOfMemory = true;
    return false;
}

// Returns true when the code reaches Halt, and false when an error finds no handler, with the
// Error members filled in. G must have at least P.GlobalCells cells, since Held reads that many. P
// and G are kept as pointers in members, and the argument arrays inside P are written by host
// calls, so P cannot be shared by two runs at once.
bool TPSMachine::Run(TPSProgram& P, TPSCell* G, qint64 ASteps) {
    using namespace PSRuntime;
    // These raw pointers are held for the whole run, so the vectors behind them must not be
    // resized while it lasts.
    const qint32* const code = P.Code.data();
    void* const* const host = P.HostData.data();
    const TPSRoutine* const routines = P.Routines.data();
    // Holds, for a code position, the cost of the straight run that starts there. It is read at
    // jump and handler targets, so it must be right at these positions.
    const qint32* const runs = P.Runs.data();
    TPSCell* const base = FStack.data();
    TPSCell* const end = base + FStack.size();
    FFrames.clear();
    FHandlers.clear();
    FFins.clear();
    ErrorText.clear();
    ErrorTrace.clear();
    ErrorPos = {};
    OutOfSteps = false;
    OutOfMemory = false;
    Stopped = false;
    StepsUsed = 0;
    FProgram = &P;
    FGlobals = G;

    // The same test that Call makes for other routines. MaxStack is the operand space a routine
    // needs at most, so with this checked once the pushes need no test of their own. A failure
    // here leaves position and trace empty.
    if (routines[0].FrameCells + routines[0].MaxStack > StackCells) {
        ErrorText = DefaultMessage(excStackOverflow);
        return false;
    }
    // fp is the first cell of the current frame and sp the first free cell, so the top value is
    // sp[-1].
    TPSCell* fp = base;
    TPSCell* sp = base + routines[0].FrameCells;
    const qint32* ip = code + routines[0].Entry;
    const qint32* at = ip; // the instruction running, for error positions
    // Every instruction counts: the straight code up to the first jump now, and what
    // follows wherever a jump lands (see JUMP), so that neither long code nor a long
    // loop body can make a run slow.
    FSteps = ASteps - routines[0].Cost;

    // The error being raised, and the one an except block is handling.
    TPSExcClass errClass = excException;
    QString errMessage;
    // Set for an error that handlers must not see, such as a stack overflow.
    bool fatal = false;
    TPSExcClass curClass = excException;
    QString curMessage;
    const qint32* curAt = ip;

// Leaves ip where it is, so that the error is reported at the failing instruction, and clears the
// message so that the default text for the class is used.
#define FAIL(cls)                                                                                  \
    do {                                                                                           \
        errClass = (cls);                                                                          \
        errMessage.clear();                                                                        \
        goto failHere;                                                                             \
    } while (0)
    // The instructions in one table of labels where the compiler offers it, so that
    // every instruction jumps straight to the next one's code; else a plain switch.
    // clang refuses a computed jump out of the scope of a value with a destructor,
    // which a few instructions hold, so it gets the switch.
#if defined(__GNUC__) && !defined(__clang__)
#define OP(op) TPSOp::op : op_##op
#define DISPATCH() goto* Labels[*ip]
    // Built from the PS_OPCODES list and indexed by the code word, so an opcode's value must be
    // its place in that list.
    static const void* const Labels[] = {
#define PS_OPCODE_LABEL(name, operands, pops, pushes, doc) &&op_##name,
        PS_OPCODES(PS_OPCODE_LABEL)
#undef PS_OPCODE_LABEL
    };
#else
#define OP(op) TPSOp::op
// Goes back to the switch at the head of the loop. It must not be used inside a nested loop, where
// it would continue that one.
#define DISPATCH() continue
#endif
// Steps over the opcode and its operands. It charges nothing, as the instruction that follows was
// paid for with the straight run it belongs to.
#define NEXT(op)                                                                                   \
    {                                                                                              \
        ip += PSOpLength(TPSOp::op);                                                               \
        DISPATCH();                                                                                \
    }
    // Continues at code position AT, charging the straight run of instructions there.
#define JUMP(at)                                                                                   \
    {                                                                                              \
        const qint32 to = (at);                                                                    \
        if ((FSteps -= runs[to]) < 0)                                                              \
            goto outOfSteps;                                                                       \
        ip = code + to;                                                                            \
        DISPATCH();                                                                                \
    }

    // A budget smaller than the cost of the main routine's first run ends here, before any
    // instruction has run.
    if (FSteps < 0)
        goto outOfSteps;
    for (;;) {
        switch (TPSOp(*ip)) {
        case OP(Halt):
            // FSteps can be below zero, because Reserve and the entry to a handler charge without
            // a test. The clamp keeps StepsUsed from exceeding ASteps.
            StepsUsed = ASteps - std::max<qint64>(FSteps, 0);
            return true;
        case OP(PushI):
            sp->I = ip[1];
            ++sp;
            NEXT(PushI);
        case OP(PushK):
            sp->I = P.Consts[ip[1]].I;
            ++sp;
            NEXT(PushK);
        // The push forms write one member and leave the others as they were, so a cell may carry
        // an old string or array beneath a number. Code must read just the member that the
        // instruction before it wrote.
        case OP(PushKS):
            sp->S = P.Consts[ip[1]].S;
            ++sp;
            NEXT(PushKS);
        // Moves the pointer only. A string or array in the cell lives on until the cell is
        // overwritten or cleared, and goes on counting as held memory.
        case OP(Pop):
            --sp;
            NEXT(Pop);
        case OP(Dup):
            *sp = sp[-1];
            ++sp;
            NEXT(Dup);
        case OP(GetL):
            sp->I = fp[ip[1]].I;
            ++sp;
            NEXT(GetL);
        case OP(SetL):
            fp[ip[1]].I = (--sp)->I;
            NEXT(SetL);
        case OP(GetLX):
            *sp = fp[ip[1]];
            ++sp;
            NEXT(GetLX);
        case OP(SetLX):
            --sp;
            fp[ip[1]] = *sp;
            NEXT(SetLX);
        case OP(GetG):
            sp->I = G[ip[1]].I;
            ++sp;
            NEXT(GetG);
        case OP(SetG):
            G[ip[1]].I = (--sp)->I;
            NEXT(SetG);
        case OP(GetGX):
            *sp = G[ip[1]];
            ++sp;
            NEXT(GetGX);
        case OP(SetGX):
            --sp;
            G[ip[1]] = *sp;
            NEXT(SetGX);
        // Reads a qint32 directly, without the switch on the type that GetH needs. Nothing checks
        // the cast, so the operand must name a host variable of exactly that type.
        case OP(GetHI):
            sp->I = *static_cast<const qint32*>(host[ip[1]]);
            ++sp;
            NEXT(GetHI);
        case OP(SetHI):
            *static_cast<qint32*>(host[ip[1]]) = qint32((--sp)->I);
            NEXT(SetHI);
        case OP(GetHF):
            sp->F = *static_cast<const double*>(host[ip[1]]);
            ++sp;
            NEXT(GetHF);
        case OP(SetHF):
            *static_cast<double*>(host[ip[1]]) = (--sp)->F;
            NEXT(SetHF);
        // Widens the host variable to the cell's 64-bit integer or double. Unsigned types are
        // extended with zeros, so a quint32 of 4294967295 stays positive.
        case OP(GetH): {
            const void* d = host[ip[1]];
            switch (P.HostVars[ip[1]].Base) {
            case btU8:
                sp->I = *static_cast<const quint8*>(d);
                break;
            case btS8:
                sp->I = *static_cast<const qint8*>(d);
                break;
            case btU16:
                sp->I = *static_cast<const quint16*>(d);
                break;
            case btS16:
                sp->I = *static_cast<const qint16*>(d);
                break;
            case btU32:
                sp->I = *static_cast<const quint32*>(d);
                break;
            case btS32:
                sp->I = *static_cast<const qint32*>(d);
                break;
            case btS64:
                sp->I = *static_cast<const qint64*>(d);
                break;
            case btSingle:
                sp->F = *static_cast<const float*>(d);
                break;
            // The host keeps both types as a double, here and in SetH.
            case btDouble:
            case btExtended:
                sp->F = *static_cast<const double*>(d);
                break;
            case btBoolean:
                sp->I = *static_cast<const bool*>(d) ? 1 : 0;
                break;
            case btChar:
                sp->I = static_cast<const QChar*>(d)->unicode();
                break;
            case btString:
                sp->S = *static_cast<const QString*>(d);
                break;
            }
            ++sp;
            NEXT(GetH);
        }
        // Narrows the value to the host's type without a range check: 300 written to a btU8
        // variable is stored as 44.
        case OP(SetH): {
            void* d = host[ip[1]];
            --sp;
            switch (P.HostVars[ip[1]].Base) {
            case btU8:
                *static_cast<quint8*>(d) = quint8(sp->I);
                break;
            case btS8:
                *static_cast<qint8*>(d) = qint8(sp->I);
                break;
            case btU16:
                *static_cast<quint16*>(d) = quint16(sp->I);
                break;
            case btS16:
                *static_cast<qint16*>(d) = qint16(sp->I);
                break;
            case btU32:
                *static_cast<quint32*>(d) = quint32(sp->I);
                break;
            case btS32:
                *static_cast<qint32*>(d) = qint32(sp->I);
                break;
            case btS64:
                *static_cast<qint64*>(d) = sp->I;
                break;
            case btSingle:
                *static_cast<float*>(d) = float(sp->F);
                break;
            case btDouble:
            case btExtended:
                *static_cast<double*>(d) = sp->F;
                break;
            case btBoolean:
                *static_cast<bool*>(d) = sp->I != 0;
                break;
            case btChar:
                *static_cast<QChar*>(d) = QChar(char16_t(sp->I));
                break;
            case btString:
                *static_cast<QString*>(d) = sp->S;
                break;
            }
            NEXT(SetH);
        }
        // The local slot holds the address of a variable, not its value; the V forms read and
        // write through it.
        case OP(GetV):
            sp->I = fp[ip[1]].P->I;
            ++sp;
            NEXT(GetV);
        case OP(SetV):
            fp[ip[1]].P->I = (--sp)->I;
            NEXT(SetV);
        case OP(GetVX):
            *sp = *fp[ip[1]].P;
            ++sp;
            NEXT(GetVX);
        case OP(SetVX):
            --sp;
            *fp[ip[1]].P = *sp;
            NEXT(SetVX);
        // The address points into the stack itself and stays good because the stack is never moved
        // during a run. It means something only as long as the frame it points into exists.
        case OP(AddrL):
            sp->P = fp + ip[1];
            ++sp;
            NEXT(AddrL);
        case OP(AddrG):
            sp->P = G + ip[1];
            ++sp;
            NEXT(AddrG);
        // Passes on the address in the slot, not the address of the slot, so the receiver reaches
        // the original variable directly.
        case OP(AddrV):
            sp->P = fp[ip[1]].P;
            ++sp;
            NEXT(AddrV);
        case OP(Load):
            sp[-1].I = sp[-1].P->I;
            NEXT(Load);
        // The copy is made first because the assignment overwrites the very cell that holds the
        // address, and perhaps the array that keeps the source alive (see DynIndex).
        case OP(LoadX):
            sp[-1] = TPSCell(*sp[-1].P);
            NEXT(LoadX);
        case OP(Store):
            sp[-2].P->I = sp[-1].I;
            sp -= 2;
            NEXT(Store);
        case OP(StoreX):
            *sp[-2].P = sp[-1];
            sp -= 2;
            NEXT(StoreX);
        // Replaces an address by the n cells it points to.
        case OP(LoadBlk): {
            const int n = ip[1];
            if ((FSteps -= n / StepCells) < 0)
                goto outOfSteps;
            // Read before the loop, as the first copied cell lands on the cell that held the
            // address.
            const TPSCell* src = sp[-1].P;
            --sp;
            for (int i = 0; i < n; ++i)
                sp[i] = src[i];
            sp += n;
            NEXT(LoadBlk);
        }
        // The address lies below the block. For n = 3 it is sp[-4], the values are sp[-3] to
        // sp[-1], and four cells are popped.
        case OP(StoreBlk): {
            const int n = ip[1];
            if ((FSteps -= n / StepCells) < 0)
                goto outOfSteps;
            TPSCell* dst = sp[-n - 1].P;
            const TPSCell* src = sp - n;
            for (int i = 0; i < n; ++i)
                dst[i] = src[i];
            sp -= n + 1;
            NEXT(StoreBlk);
        }
        case OP(Field):
            sp[-1].P += ip[1];
            NEXT(Field);
        // The operands are the low bound, the high bound and the cells per element. With bounds 1
        // to 10 and 2 cells each, index 4 moves the address by (4 - 1) * 2 = 6 cells.
        case OP(Index): {
            const qint64 i = sp[-1].I;
            if (i < ip[1] || i > ip[2])
                FAIL(excRangeError);
            sp[-2].P += (i - ip[1]) * ip[3];
            --sp;
            NEXT(Index);
        }
        case OP(DynIndex): {
            const qint64 i = sp[-1].I;
            TPSCell* cell = sp[-2].P;
            TPSDynArray* a = cell->A.get();
            // The length in elements is the cell count over the cells per element: 12 cells at 3
            // each make 4 elements, with indexes 0 to 3. An array never allocated has length 0, so
            // each index into it raises the range error.
            const qint64 n = a ? qint64(a->Cells.size()) / ip[1] : 0;
            if (i < 0 || i >= n)
                FAIL(excRangeError);
            // The address holds the array too: a call made before the store that
            // resizes the array then resizes a copy, and the address stays valid.
            sp[-2].A = cell->A;
            sp[-2].P = a->Cells.data() + i * ip[1];
            --sp;
            NEXT(DynIndex);
        }
        case OP(StrGet): {
            const qint64 i = sp[-1].I;
            const QString& s = sp[-2].P->S;
            // Indexes into strings count from 1, so 1 reads s[0] and s.size() reads the last
            // character. An empty string has no valid index.
            if (i < 1 || i > s.size())
                FAIL(excRangeError);
            sp[-2].I = s[i - 1].unicode();
            --sp;
            NEXT(StrGet);
        }
        // From the bottom, the operands are the string's address, the index and the character. The
        // index is tested before the copy, so a bad one costs neither steps nor memory.
        case OP(StrSet): {
            const qint64 i = sp[-2].I;
            QString& s = sp[-3].P->S;
            if (i < 1 || i > s.size())
                FAIL(excRangeError);
            if (!s.isDetached()) { // the write copies a shared string first
                if ((FSteps -= s.size() / StepChars) < 0)
                    goto outOfSteps;
                if (!Reserve(StringBytes(s.size())))
                    goto outOfMemory;
            }
            s[i - 1] = QChar(char16_t(sp[-1].I));
            sp -= 3;
            NEXT(StrSet);
        }
        case OP(AddI):
            sp[-2].I = WrapS32(AddS64(sp[-2].I, sp[-1].I));
            --sp;
            NEXT(AddI);
        case OP(SubI):
            sp[-2].I = WrapS32(SubS64(sp[-2].I, sp[-1].I));
            --sp;
            NEXT(SubI);
        case OP(MulI):
            sp[-2].I = WrapS32(MulS64(sp[-2].I, sp[-1].I));
            --sp;
            NEXT(MulI);
        // Division goes towards zero, and the remainder takes the sign of the left operand: -7 and
        // 2 give -3 and -1. Opcodes that share a body like this must have the same length, since
        // NEXT names just one of them.
        case OP(DivI):
        case OP(ModI): {
            const qint64 b = sp[-1].I, a = sp[-2].I;
            if (b == 0)
                FAIL(excDivByZero);
            // The smallest 64-bit integer divided by -1 does not fit its type, which is undefined
            // in C++ and stops the process on some processors. Hence the negation by SubS64, and a
            // remainder of 0 without dividing.
            if (b == -1)
                sp[-2].I = TPSOp(*ip) == TPSOp::DivI ? SubS64(0, a) : 0;
            else
                sp[-2].I = TPSOp(*ip) == TPSOp::DivI ? a / b : a % b;
            --sp;
            NEXT(ModI);
        }
        case OP(NegI):
            sp[-1].I = WrapS32(SubS64(0, sp[-1].I));
            NEXT(NegI);
        case OP(AddL):
            sp[-2].I = AddS64(sp[-2].I, sp[-1].I);
            --sp;
            NEXT(AddL);
        case OP(SubL):
            sp[-2].I = SubS64(sp[-2].I, sp[-1].I);
            --sp;
            NEXT(SubL);
        case OP(MulL):
            sp[-2].I = MulS64(sp[-2].I, sp[-1].I);
            --sp;
            NEXT(MulL);
        case OP(NegL):
            sp[-1].I = SubS64(0, sp[-1].I);
            NEXT(NegL);
        case OP(AddF):
            sp[-2].F += sp[-1].F;
            --sp;
            NEXT(AddF);
        case OP(SubF):
            sp[-2].F -= sp[-1].F;
            --sp;
            NEXT(SubF);
        case OP(MulF):
            sp[-2].F *= sp[-1].F;
            --sp;
            NEXT(MulF);
        case OP(DivF):
            // Tells apart two errors: 0 / 0 or NaN / 0 is an invalid operation, while 1 / 0 is a
            // division by zero.
            if (sp[-1].F == 0)
                FAIL(sp[-2].F == 0 || std::isnan(sp[-2].F) ? excInvalidOp : excZeroDivide);
            sp[-2].F /= sp[-1].F;
            --sp;
            NEXT(DivF);
        case OP(NegF):
            sp[-1].F = -sp[-1].F;
            NEXT(NegF);
        // The forms with a suffix take the right operand from a global, a constant or a host
        // integer. The left one is on the stack and is replaced there, so sp does not move.
        case OP(AddFG):
            sp[-1].F += G[ip[1]].F;
            NEXT(AddFG);
        case OP(SubFG):
            sp[-1].F -= G[ip[1]].F;
            NEXT(SubFG);
        case OP(MulFG):
            sp[-1].F *= G[ip[1]].F;
            NEXT(MulFG);
        case OP(DivFG): {
            const double d = G[ip[1]].F;
            if (d == 0)
                FAIL(sp[-1].F == 0 || std::isnan(sp[-1].F) ? excInvalidOp : excZeroDivide);
            sp[-1].F /= d;
            NEXT(DivFG);
        }
        case OP(AddFK):
            sp[-1].F += P.Consts[ip[1]].F;
            NEXT(AddFK);
        case OP(SubFK):
            sp[-1].F -= P.Consts[ip[1]].F;
            NEXT(SubFK);
        case OP(MulFK):
            sp[-1].F *= P.Consts[ip[1]].F;
            NEXT(MulFK);
        // The divisor is not tested here, unlike in the other divisions, so whatever emits this
        // instruction must keep it for constants other than zero.
        case OP(DivFK):
            sp[-1].F /= P.Consts[ip[1]].F;
            NEXT(DivFK);
        case OP(AddFHI):
            sp[-1].F += double(*static_cast<const qint32*>(host[ip[1]]));
            NEXT(AddFHI);
        case OP(SubFHI):
            sp[-1].F -= double(*static_cast<const qint32*>(host[ip[1]]));
            NEXT(SubFHI);
        case OP(MulFHI):
            sp[-1].F *= double(*static_cast<const qint32*>(host[ip[1]]));
            NEXT(MulFHI);
        case OP(DivFHI): {
            const qint32 d = *static_cast<const qint32*>(host[ip[1]]);
            if (d == 0)
                FAIL(sp[-1].F == 0 || std::isnan(sp[-1].F) ? excInvalidOp : excZeroDivide);
            sp[-1].F /= double(d);
            NEXT(DivFHI);
        }
        case OP(I2F):
            sp[-1].F = double(sp[-1].I);
            NEXT(I2F);
        // Converts the operand below the top, for an integer on the left whose right operand has
        // already been pushed.
        case OP(I2FU):
            sp[-2].F = double(sp[-2].I);
            NEXT(I2FU);
        case OP(Conv):
            sp[-1].I = WrapTo(sp[-1].I, ip[1]);
            NEXT(Conv);
        // Rounds to the precision of a float while the cell goes on holding a double: 0.1 becomes
        // about 0.100000001.
        case OP(ToSingle):
            sp[-1].F = double(float(sp[-1].F));
            NEXT(ToSingle);
        case OP(And):
            sp[-2].I &= sp[-1].I;
            --sp;
            NEXT(And);
        case OP(Or):
            sp[-2].I |= sp[-1].I;
            --sp;
            NEXT(Or);
        case OP(Xor):
            sp[-2].I ^= sp[-1].I;
            --sp;
            NEXT(Xor);
        case OP(NotI):
            sp[-1].I = ~sp[-1].I;
            NEXT(NotI);
        // Flips the lowest bit alone, so the operand must be exactly 0 or 1. The comparisons and
        // GetH deliver booleans in that form.
        case OP(NotB):
            sp[-1].I ^= 1;
            NEXT(NotB);
        // The mask keeps the count within 0 to 31, because C++ does not define a shift by the full
        // width or more; a count of 33 shifts by 1.
        case OP(ShlI):
            sp[-2].I = WrapS32(qint64(quint32(sp[-2].I) << (sp[-1].I & 31)));
            --sp;
            NEXT(ShlI);
        // Shifts in zeros, not the sign: -1 shifted right by 28 gives 15.
        case OP(ShrI):
            sp[-2].I = WrapS32(qint64(quint32(sp[-2].I) >> (sp[-1].I & 31)));
            --sp;
            NEXT(ShrI);
        case OP(ShlL):
            sp[-2].I = qint64(quint64(sp[-2].I) << (sp[-1].I & 63));
            --sp;
            NEXT(ShlL);
        case OP(ShrL):
            sp[-2].I = qint64(quint64(sp[-2].I) >> (sp[-1].I & 63));
            --sp;
            NEXT(ShrL);
// Reads both operands before it writes the result over the left one, so the F forms can leave an
// integer in the cell. With a NaN, NeF gives 1 and the other F forms give 0.
#define PS_COMPARE(op, field, expr)                                                                \
    case OP(op):                                                                                   \
        sp[-2].I = (sp[-2].field expr sp[-1].field) ? 1 : 0;                                       \
        --sp;                                                                                      \
        NEXT(op);
            PS_COMPARE(EqI, I, ==)
            PS_COMPARE(NeI, I, !=)
            PS_COMPARE(LtI, I, <)
            PS_COMPARE(LeI, I, <=)
            PS_COMPARE(GtI, I, >)
            PS_COMPARE(GeI, I, >=)
            PS_COMPARE(EqF, F, ==)
            PS_COMPARE(NeF, F, !=)
            PS_COMPARE(LtF, F, <)
            PS_COMPARE(LeF, F, <=)
            PS_COMPARE(GtF, F, >)
            PS_COMPARE(GeF, F, >=)
#undef PS_COMPARE
        case OP(EqS):
        case OP(NeS):
        case OP(LtS):
        case OP(LeS):
        case OP(GtS):
        case OP(GeS): {
            // A comparison has to look no further than the end of the shorter string, so that
            // length is the one charged.
            if ((FSteps -= std::min(sp[-2].S.size(), sp[-1].S.size()) / StepChars) < 0)
                goto outOfSteps;
            TPSExcClass unused;
            // The result is expected in sp[-2], which becomes the top once the right operand is
            // dropped.
            PSFoldBinary(TPSOp(*ip), sp[-2], sp[-1], unused);
            --sp;
            NEXT(GeS);
        }
        case OP(Concat): {
            QString& a = sp[-2].S;
            const qint64 n = a.size() + sp[-1].S.size();
            // An unshared string with room is extended in place and pays just for what is added,
            // with no new memory to reserve. Otherwise the whole result is paid for: 10 characters
            // added to 1000 are charged as 10 in the first case and as 1010 in the second.
            if (a.isDetached() && a.capacity() >= n) {
                if ((FSteps -= sp[-1].S.size() / StepChars) < 0)
                    goto outOfSteps;
                a += sp[-1].S;
            } else {
                if ((FSteps -= n / StepChars) < 0)
                    goto outOfSteps;
                if (!Reserve(StringBytes(n)))
                    goto outOfMemory;
                QString r; // exactly as long as needed, so the account stays an upper bound
                r.reserve(n);
                r += a;
                r += sp[-1].S;
                a = std::move(r);
            }
            --sp;
            NEXT(Concat);
        }
        // The U form converts the operand below the top, as I2FU does for numbers.
        case OP(CharToStr):
        case OP(CharToStrU): {
            if (!Reserve(StringBytes(1)))
                goto outOfMemory;
            TPSCell& c = sp[TPSOp(*ip) == TPSOp::CharToStr ? -1 : -2];
            c.S = QString(QChar(char16_t(c.I)));
            NEXT(CharToStrU);
        }
        case OP(InSet): {
            const qint64 v = sp[-1].I;
            const std::vector<quint64>& mask = P.Sets[ip[1]];
            // The set is a bit mask in 64-bit words: 70 is bit 6 of word 1. The range test comes
            // first, as it keeps the index within the four words that 256 values need; a value
            // outside is simply not a member.
            sp[-1].I = v >= 0 && v < 256 && ((mask[v >> 6] >> (v & 63)) & 1) ? 1 : 0;
            NEXT(InSet);
        }
        // JUMP charges for the target before it moves ip, so a run that ends for lack of steps
        // reports the line of the jump.
        case OP(Jmp):
            JUMP(ip[1]);
        // Relaxed order is enough, since nothing else is read on the strength of the flag; seeing
        // it a pass later merely delays the stop.
        case OP(Loop):
            // Every run that does not end passes here or through a call.
            if (PSStopRequested.load(std::memory_order_relaxed))
                goto stopped;
            JUMP(ip[1]);
        // Falling through goes by way of JUMP too, because the charge made earlier ended at this
        // branch and the code after it is still unpaid.
        case OP(JmpF):
            JUMP((--sp)->I ? qint32(ip - code) + PSOpLength(TPSOp::JmpF) : ip[1]);
        case OP(JmpT):
            JUMP((--sp)->I ? ip[1] : qint32(ip - code) + PSOpLength(TPSOp::JmpT));
// Compares and branches in one instruction, going to ip[1] when the comparison is false. The test
// must not be turned round: with a NaN both a < b and a >= b are false, so the jump would go the
// other way.
#define PS_BRANCH(op, field, expr)                                                                 \
    case OP(op):                                                                                   \
        sp -= 2;                                                                                   \
        JUMP(sp[0].field expr sp[1].field ? qint32(ip - code) + PSOpLength(TPSOp::op) : ip[1]);
            PS_BRANCH(JmpFEqI, I, ==)
            PS_BRANCH(JmpFNeI, I, !=)
            PS_BRANCH(JmpFLtI, I, <)
            PS_BRANCH(JmpFLeI, I, <=)
            PS_BRANCH(JmpFGtI, I, >)
            PS_BRANCH(JmpFGeI, I, >=)
            PS_BRANCH(JmpFEqF, F, ==)
            PS_BRANCH(JmpFNeF, F, !=)
            PS_BRANCH(JmpFLtF, F, <)
            PS_BRANCH(JmpFLeF, F, <=)
            PS_BRANCH(JmpFGtF, F, >)
            PS_BRANCH(JmpFGeF, F, >=)
#undef PS_BRANCH
        case OP(Call): {
            // The charge comes before the depth test, and ip does not move until the call is
            // accepted, so each way of failing reports the line of the call.
            const TPSRoutine& r = routines[ip[1]];
            // A call counts its frame and the routine's first instructions.
            FSteps -= r.Cost;
            if (FSteps < 0)
                goto outOfSteps;
            if (PSStopRequested.load(std::memory_order_relaxed))
                goto stopped;
            // The arguments already on the stack become the first cells of the new frame. With sp
            // at cell 100, 2 parameter cells and 5 frame cells, the frame starts at 98, cells 100
            // to 102 are cleared and sp becomes 103.
            TPSCell* nfp = sp - r.ParamCells;
            if (FFrames.size() >= size_t(PSMaxCallDepth) || nfp + r.FrameCells + r.MaxStack > end) {
                // Makes the overflow end the run even inside a try block.
                fatal = true;
                FAIL(excStackOverflow);
            }
            FFrames.push_back({ip + PSOpLength(TPSOp::Call), fp});
            // Starts at sp, not at nfp, so that the arguments survive and only the remaining cells
            // of the frame lose what earlier code left there.
            for (TPSCell* c = sp; c < nfp + r.FrameCells; ++c)
                c->Clear();
            fp = nfp;
            sp = nfp + r.FrameCells;
            ip = code + r.Entry;
            DISPATCH();
        }
        case OP(Ret): {
            const TPSRoutine& r = routines[ip[1]];
            // The result must lie where the frame began, as that is where the caller expects it in
            // place of the arguments. Moving upwards works even when the two ranges overlap,
            // because the slot lies above the target.
            if (r.ResultSlot != 0)
                for (int i = 0; i < r.ResultCells; ++i)
                    fp[i] = std::move(fp[r.ResultSlot + i]);
            sp = fp + r.ResultCells;
            // Needs a frame made by Call, so the main code has to end with Halt instead.
            const TFrame f = FFrames.back();
            FFrames.pop_back();
            // No charge here: the code after a call was paid for together with the straight run
            // that contains the call.
            ip = f.Return;
            fp = f.Fp;
            DISPATCH();
        }
        // The general host call, which wraps each argument in a TPSValue. The array in f.Args is
        // used again at each call and must have a place for each parameter.
        case OP(CallH): {
            TPSHostFunc& f = P.HostFuncs[ip[1]];
            const int n = int(f.Params.size());
            TPSCell* args = sp - n;
            for (int i = 0; i < n; ++i) {
                TPSValue& v = f.Args[i];
                const TPSType* t = f.Params[i];
                switch (t->Kind) {
                case TPSKind::Real:
                    v.Type = t->Base;
                    v.FloatValue = args[i].F;
                    break;
                case TPSKind::String:
                    v.Type = btString;
                    v.StrValue = args[i].S;
                    break;
                case TPSKind::Bool:
                    v.Type = btBoolean;
                    v.IntValue = args[i].I;
                    break;
                case TPSKind::Char:
                    v.Type = btChar;
                    v.IntValue = args[i].I;
                    break;
                default:
                    v.Type = t->Kind == TPSKind::Int ? t->Base : btS32;
                    v.IntValue = args[i].I;
                    break;
                }
            }
            // With no routine attached the call still happens on the stack: the arguments are
            // popped, and a default TPSValue serves as the result.
            const TPSValue r = f.Routine ? f.Routine(f.Args.data(), n) : TPSValue();
            sp = args;
            // A null result type marks a procedure, which pushes nothing. Otherwise the value is
            // brought into the range of its declared type, so later instructions can rely on it
            // whatever the host returned.
            if (const TPSType* t = f.Result) {
                switch (t->Kind) {
                case TPSKind::Real:
                    sp->F = t->Base == btSingle ? double(float(r.AsFloat())) : r.AsFloat();
                    break;
                case TPSKind::String:
                    sp->S = r.StrValue;
                    break;
                case TPSKind::Bool:
                    sp->I = r.AsInteger() != 0 ? 1 : 0;
                    break;
                case TPSKind::Char:
                    sp->I = quint16(r.AsInteger());
                    break;
                default:
                    sp->I = WrapTo(r.AsInteger(), t->Base);
                    break;
                }
                ++sp;
            }
            NEXT(CallH);
        }
        // The quick form for integers alone: no TPSValue is built, and the count comes from the
        // size of IntArgs. IntRoutine is called without a test, so it must be set.
        case OP(CallHI): {
            // The arguments are integers of their parameter types already.
            TPSHostFunc& f = P.HostFuncs[ip[1]];
            const int n = int(f.IntArgs.size());
            TPSCell* args = sp - n;
            qint64* values = f.IntArgs.data();
            CopyArgs(values, args, n);
            const qint64 r = f.IntRoutine(values, n);
            sp = args;
            if (const TPSType* t = f.Result) {
                sp->I = t->Base == btS32 ? WrapS32(r) : WrapTo(r, t->Base);
                ++sp;
            }
            NEXT(CallHI);
        }
        case OP(CallHF): {
            // The arguments are reals already.
            TPSHostFunc& f = P.HostFuncs[ip[1]];
            const int n = int(f.RealArgs.size());
            TPSCell* args = sp - n;
            double* values = f.RealArgs.data();
            CopyArgs(values, args, n);
            const double r = f.RealRoutine(values, n);
            sp = args;
            if (const TPSType* t = f.Result) {
                // A single result is cut to float precision, so that it equals what a variable of
                // that type would hold.
                sp->F = t->Base == btSingle ? double(float(r)) : r;
                ++sp;
            }
            NEXT(CallHF);
        }
        case OP(Builtin): {
            // The functions of the math library on one real, which cannot fail, run
            // here, charged as the routine charges them.
            const TPSBuiltin id = TPSBuiltin(ip[1]);
            // Relies on the order of the enumeration: what lies between Sin and Exp has to be one
            // of the five functions below, because the default case runs exp.
            if (id >= TPSBuiltin::Sin && id <= TPSBuiltin::Exp) {
                if ((FSteps -= PSBuiltinFixedSteps(id)) < 0)
                    goto outOfSteps;
                double& r = sp[-1].F;
                switch (id) {
                case TPSBuiltin::Sin:
                    r = std::sin(r);
                    break;
                case TPSBuiltin::Cos:
                    r = std::cos(r);
                    break;
                case TPSBuiltin::Tan:
                    r = std::tan(r);
                    break;
                case TPSBuiltin::ArcTan:
                    r = std::atan(r);
                    break;
                default:
                    r = std::exp(r);
                    break;
                }
                NEXT(Builtin);
            }
        }
            {
                // Through a copy: a stack pointer whose address is taken lives in memory
                // for every instruction, not in a register.
                TPSCell* top = sp;
                // On failure the routine has filled in the class and message, so control goes
                // straight to failHere. The changed stack pointer does no harm then, as a handler
                // restores its own.
                const bool done = Builtin(ip[1], ip[2], top, errClass, errMessage);
                sp = top;
                if (!done)
                    goto failHere;
            }
            NEXT(Builtin);
        // Records where to go and how the machine stands now: frame, stack top, and the depth of
        // calls and finally blocks. An error later returns to exactly this state, however deep it
        // arose.
        case OP(Try):
        case OP(TryFin):
            FHandlers.push_back(
                {ip[1], TPSOp(*ip) == TPSOp::TryFin, fp, sp, FFrames.size(), FFins.size()});
            NEXT(TryFin);
        case OP(EndTry):
            // Drops the innermost handler, so every path that leaves a try body normally must pass
            // one EndTry for each Try it entered.
            FHandlers.pop_back();
            NEXT(EndTry);
        // Enters a finally block on the normal path. The return position tells EndFin to go on
        // after this instruction; the class stored with it is not used.
        case OP(CallFin):
            FFins.push_back({ip + PSOpLength(TPSOp::CallFin), excException, QString(), nullptr});
            JUMP(ip[1]);
        case OP(EndFin): {
            TFin f = std::move(FFins.back());
            FFins.pop_back();
            // Without a return position the block was entered by an error, which now goes on to
            // the next handler. Its first position is put back, so the report names the line where
            // it arose and not the end of the block.
            if (f.Return)
                JUMP(qint32(f.Return - code));
            errClass = f.Class;
            errMessage = f.Message;
            at = f.At;
            goto fail;
        }
        case OP(ExcIs):
            sp->I = PSExcIs(curClass, TPSExcClass(ip[1])) ? 1 : 0;
            ++sp;
            NEXT(ExcIs);
        case OP(ExcMsg):
            sp->S = curMessage;
            ++sp;
            NEXT(ExcMsg);
        // The error's text is on the stack and its class is in the operand. An empty text is
        // replaced at fail, unless the class is plain excException.
        case OP(Raise):
            errClass = TPSExcClass(ip[1]);
            errMessage = (--sp)->S;
            goto failHere;
        // Goes to fail and not to failHere, which would replace the original position with that of
        // this instruction.
        case OP(Reraise):
            errClass = curClass;
            errMessage = curMessage;
            at = curAt;
            goto fail;
// Computes on host doubles without using the stack: ip[1] is the target, ip[2] the left operand
// and ip[3] the right one. The target may also be an operand, since both are read before the
// store.
#define PS_HOST_ARITH(op, expr, right)                                                             \
    case OP(op):                                                                                   \
        *static_cast<double*>(host[ip[1]]) = *static_cast<const double*>(host[ip[2]]) expr right;  \
        NEXT(op);
            PS_HOST_ARITH(AddHF, +, *static_cast<const double*>(host[ip[3]]))
            PS_HOST_ARITH(SubHF, -, *static_cast<const double*>(host[ip[3]]))
            PS_HOST_ARITH(MulHF, *, *static_cast<const double*>(host[ip[3]]))
            PS_HOST_ARITH(AddHFK, +, P.Consts[ip[3]].F)
            PS_HOST_ARITH(SubHFK, -, P.Consts[ip[3]].F)
            PS_HOST_ARITH(MulHFK, *, P.Consts[ip[3]].F)
#undef PS_HOST_ARITH
        }
        // Keeps the normal flow out of the labels below, which are reached by goto. They stand
        // inside the loop so that a caught error can continue it.
        continue;

    // This exit and the next two each set a flag, which makes fail pass over the handlers. The
    // flag stays set after Run, so the caller can tell these ends from an ordinary error.
    outOfSteps:
        at = ip;
        OutOfSteps = true;
        errClass = excException;
        errMessage = StepLimitText();
        goto fail;
    stopped:
        at = ip;
        Stopped = true;
        errClass = excException;
        errMessage = StoppedText();
        goto fail;
    outOfMemory:
        at = ip;
        OutOfMemory = true;
        errClass = excException;
        errMessage = OutOfMemoryText();
        goto fail;

    // For errors that arise at the current instruction. An error that already has a position
    // enters at fail, with at set beforehand.
    failHere:
        at = ip;
    fail:
        // Running out of steps or memory, or a stop, cannot be caught: the run ends.
        fatal = fatal || OutOfSteps || OutOfMemory || Stopped;
        if (errMessage.isEmpty() && errClass != excException)
            errMessage = DefaultMessage(errClass);
        if (!fatal && !FHandlers.empty()) {
            // Copied and removed before its code runs, so an error inside the handler goes to the
            // next one out and not back to itself.
            const THandler h = FHandlers.back();
            FHandlers.pop_back();
            // Drops the calls entered since the Try, and on the next line the finally blocks that
            // were still running inside it.
            FFrames.resize(h.Frames);
            FFins.resize(h.Fins);
            fp = h.Fp;
            sp = h.Sp;
            // A finally block gets the error as pending, with no return position, and EndFin
            // raises it again. An except block makes it the current error, which ExcIs, ExcMsg and
            // Reraise read.
            if (h.Finally) {
                FFins.push_back({nullptr, errClass, errMessage, at});
            } else {
                curClass = errClass;
                curMessage = errMessage;
                curAt = at;
            }
            // Charged without a test, so a handler can start with the budget already spent; the
            // next jump or call then ends the run.
            FSteps -= runs[h.Target];
            ip = code + h.Target;
            continue;
        }
        // Nothing caught the error. FFrames has not been unwound any further, so Trace can still
        // read the calls that are open; the next Run clears them.
        ErrorText = errMessage;
        ErrorPos = P.Lines[at - code];
        ErrorTrace = Trace(at);
        StepsUsed = ASteps - std::max<qint64>(FSteps, 0);
        return false;
    }
#undef FAIL
#undef OP
#undef DISPATCH
#undef NEXT
#undef JUMP
}
