// The compiled form of a script: the instruction set, the value cell, the resolved
// types, and the program (code with its line table, constants, routines and the
// layout of globals and host bindings) that the compiler fills and the machine runs.
#pragma once

#include "effects/PSLimitsUnit.h"
#include "effects/PSValueUnit.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

// The instructions of the stack machine, one row each: the name, the number of
// operands that follow the opcode in the code stream as 32-bit words ("a", "b",
// "c" in order), the cells taken from and put on the operand stack (PSVar: decided
// by the operands, see the text), and what it does with the stack effect written
// (before -- after), top on the right. Instruction lengths, the compiler's count of
// the stack each routine needs, and the disassembler all read this table. A few
// rows do the work of a common sequence in one step: the real operations on a
// global or a constant that of the push before the operation, the JmpF rows on a
// comparison that of the comparison and the JmpF after it, and the last rows that
// of four.
constexpr int PSVar = -1;
#define PS_OPCODES(X)                                                                              \
    X(Halt, 1, 0, 0, "end of the main block: the run is over; a is not read ( -- )")               \
    X(PushI, 1, 0, 1, "a: push the integer a ( -- n)")                                             \
    X(PushK, 1, 0, 1, "a: push the number of constant a ( -- n)")                                  \
    X(PushKS, 1, 0, 1, "a: push the string of constant a ( -- s)")                                 \
    X(Pop, 0, 1, 0, "drop the top cell (x -- )")                                                   \
    X(Dup, 0, 1, 2, "repeat the top cell (x -- x x)")                                              \
    X(GetL, 1, 0, 1, "a: push the number in frame slot a ( -- n)")                                 \
    X(SetL, 1, 1, 0, "a: pop a number into frame slot a (n -- )")                                  \
    X(GetLX, 1, 0, 1, "a: push the whole cell (string, array) of frame slot a ( -- x)")            \
    X(SetLX, 1, 1, 0, "a: pop a whole cell into frame slot a (x -- )")                             \
    X(GetG, 1, 0, 1, "a: push the number in global slot a ( -- n)")                                \
    X(SetG, 1, 1, 0, "a: pop a number into global slot a (n -- )")                                 \
    X(GetGX, 1, 0, 1, "a: push the whole cell of global slot a ( -- x)")                           \
    X(SetGX, 1, 1, 0, "a: pop a whole cell into global slot a (x -- )")                            \
    X(GetHI, 1, 0, 1, "a: push host variable a, bound as a 32-bit signed integer ( -- n)")         \
    X(SetHI, 1, 1, 0, "a: pop into host variable a, bound as a 32-bit signed integer (n -- )")     \
    X(GetHF, 1, 0, 1, "a: push host variable a, bound as a double ( -- r)")                        \
    X(SetHF, 1, 1, 0, "a: pop into host variable a, bound as a double (r -- )")                    \
    X(GetH, 1, 0, 1, "a: push host variable a of any other kind ( -- x)")                          \
    X(SetH, 1, 1, 0, "a: pop into host variable a of any other kind (x -- )")                      \
    X(GetV, 1, 0, 1, "a: push the number that the pointer in frame slot a points to ( -- n)")      \
    X(SetV, 1, 1, 0, "a: pop a number to where the pointer in frame slot a points (n -- )")        \
    X(GetVX, 1, 0, 1, "a: push the whole cell that frame slot a points to ( -- x)")                \
    X(SetVX, 1, 1, 0, "a: pop a whole cell to where frame slot a points (x -- )")                  \
    X(AddrL, 1, 0, 1, "a: push the address of frame slot a ( -- p)")                               \
    X(AddrG, 1, 0, 1, "a: push the address of global slot a ( -- p)")                              \
    X(AddrV, 1, 0, 1, "a: push the pointer held in frame slot a ( -- p)")                          \
    X(Load, 0, 1, 1, "replace an address by the number it points to (p -- n)")                     \
    X(LoadX, 0, 1, 1, "replace an address by the whole cell it points to (p -- x)")                \
    X(Store, 0, 2, 0, "store a number through an address (p n -- )")                               \
    X(StoreX, 0, 2, 0, "store a whole cell through an address (p x -- )")                          \
    X(LoadBlk, 1, PSVar, PSVar, "a: replace an address by the a cells from there (p -- x1..xa)")   \
    X(StoreBlk, 1, PSVar, PSVar, "a: store a cells through an address (p x1..xa -- )")             \
    X(Field, 1, 1, 1, "a: move the address a cells on (p -- p')")                                  \
    X(Index, 3, 2, 1, "a: low, b: high, c: element size; address of element i (p i -- p')")        \
    X(DynIndex, 1, 2, 1, "a: element size; element i of the dynamic array in cell p (p i -- p')")  \
    X(StrGet, 0, 2, 1, "character i (from 1) of the string in cell p (p i -- c)")                  \
    X(StrSet, 0, 3, 0, "set character i of the string in cell p to c (p i c -- )")                 \
    X(AddI, 0, 2, 1, "32-bit wrapping integer sum (a b -- a+b)")                                   \
    X(SubI, 0, 2, 1, "32-bit wrapping integer difference (a b -- a-b)")                            \
    X(MulI, 0, 2, 1, "32-bit wrapping integer product (a b -- a*b)")                               \
    X(DivI, 0, 2, 1, "integer quotient toward zero; error on zero (a b -- a div b)")               \
    X(ModI, 0, 2, 1, "integer remainder with the sign of a; error on zero (a b -- a mod b)")       \
    X(NegI, 0, 1, 1, "32-bit wrapping negation (a -- -a)")                                         \
    X(AddL, 0, 2, 1, "64-bit wrapping integer sum (a b -- a+b)")                                   \
    X(SubL, 0, 2, 1, "64-bit wrapping integer difference (a b -- a-b)")                            \
    X(MulL, 0, 2, 1, "64-bit wrapping integer product (a b -- a*b)")                               \
    X(NegL, 0, 1, 1, "64-bit wrapping negation (a -- -a)")                                         \
    X(AddF, 0, 2, 1, "real sum (a b -- a+b)")                                                      \
    X(SubF, 0, 2, 1, "real difference (a b -- a-b)")                                               \
    X(MulF, 0, 2, 1, "real product (a b -- a*b)")                                                  \
    X(DivF, 0, 2, 1, "real quotient; error on zero (a b -- a/b)")                                  \
    X(NegF, 0, 1, 1, "real negation (a -- -a)")                                                    \
    X(AddFG, 1, 1, 1, "a: global slot; the real sum with the real there (x -- x+g)")               \
    X(SubFG, 1, 1, 1, "a: global slot; the real difference (x -- x-g)")                            \
    X(MulFG, 1, 1, 1, "a: global slot; the real product (x -- x*g)")                               \
    X(DivFG, 1, 1, 1, "a: global slot; the real quotient; error on zero (x -- x/g)")               \
    X(AddFK, 1, 1, 1, "a: constant; the real sum with its number (x -- x+k)")                      \
    X(SubFK, 1, 1, 1, "a: constant; the real difference (x -- x-k)")                               \
    X(MulFK, 1, 1, 1, "a: constant; the real product (x -- x*k)")                                  \
    X(DivFK, 1, 1, 1, "a: constant, not zero; the real quotient (x -- x/k)")                       \
    X(AddFHI, 1, 1, 1,                                                                             \
      "a: host variable bound as a 32-bit signed integer; the real sum (x -- x+h)")                \
    X(SubFHI, 1, 1, 1, "a: the same; the real difference (x -- x-h)")                              \
    X(MulFHI, 1, 1, 1, "a: the same; the real product (x -- x*h)")                                 \
    X(DivFHI, 1, 1, 1, "a: the same; the real quotient; error on zero (x -- x/h)")                 \
    X(I2F, 0, 1, 1, "integer to real (n -- r)")                                                    \
    X(I2FU, 0, 2, 2, "integer to real, the cell under the top (n x -- r x)")                       \
    X(Conv, 1, 1, 1, "a: wrap the integer on top into the range of base type a (n -- n')")         \
    X(ToSingle, 0, 1, 1, "round the real on top to single precision (r -- r')")                    \
    X(And, 0, 2, 1, "bitwise and; on booleans the full-evaluation and (a b -- a&b)")               \
    X(Or, 0, 2, 1, "bitwise or (a b -- a|b)")                                                      \
    X(Xor, 0, 2, 1, "bitwise exclusive or (a b -- a^b)")                                           \
    X(NotI, 0, 1, 1, "bitwise complement (a -- ~a)")                                               \
    X(NotB, 0, 1, 1, "boolean negation (b -- not b)")                                              \
    X(ShlI, 0, 2, 1, "32-bit shift left, count taken mod 32 (a n -- a shl n)")                     \
    X(ShrI, 0, 2, 1, "32-bit logical shift right, count taken mod 32 (a n -- a shr n)")            \
    X(ShlL, 0, 2, 1, "64-bit shift left, count taken mod 64 (a n -- a shl n)")                     \
    X(ShrL, 0, 2, 1, "64-bit logical shift right, count taken mod 64 (a n -- a shr n)")            \
    X(EqI, 0, 2, 1, "integer comparisons push a boolean (a b -- a=b)")                             \
    X(NeI, 0, 2, 1, "(a b -- a<>b)")                                                               \
    X(LtI, 0, 2, 1, "(a b -- a<b)")                                                                \
    X(LeI, 0, 2, 1, "(a b -- a<=b)")                                                               \
    X(GtI, 0, 2, 1, "(a b -- a>b)")                                                                \
    X(GeI, 0, 2, 1, "(a b -- a>=b)")                                                               \
    X(EqF, 0, 2, 1, "real comparisons (a b -- a=b)")                                               \
    X(NeF, 0, 2, 1, "(a b -- a<>b)")                                                               \
    X(LtF, 0, 2, 1, "(a b -- a<b)")                                                                \
    X(LeF, 0, 2, 1, "(a b -- a<=b)")                                                               \
    X(GtF, 0, 2, 1, "(a b -- a>b)")                                                                \
    X(GeF, 0, 2, 1, "(a b -- a>=b)")                                                               \
    X(EqS, 0, 2, 1, "string comparisons by UTF-16 code unit (a b -- a=b)")                         \
    X(NeS, 0, 2, 1, "(a b -- a<>b)")                                                               \
    X(LtS, 0, 2, 1, "(a b -- a<b)")                                                                \
    X(LeS, 0, 2, 1, "(a b -- a<=b)")                                                               \
    X(GtS, 0, 2, 1, "(a b -- a>b)")                                                                \
    X(GeS, 0, 2, 1, "(a b -- a>=b)")                                                               \
    X(Concat, 0, 2, 1, "string concatenation (a b -- ab)")                                         \
    X(CharToStr, 0, 1, 1, "a character code to a one-character string (c -- s)")                   \
    X(CharToStrU, 0, 2, 2, "the same for the cell under the top (c x -- s x)")                     \
    X(InSet, 1, 1, 1, "a: constant set; membership of an ordinal (n -- b)")                        \
    X(Jmp, 1, 0, 0, "a: continue at a")                                                            \
    X(JmpF, 1, 1, 0, "a: pop a boolean; continue at a when false (b -- )")                         \
    X(JmpT, 1, 1, 0, "a: pop a boolean; continue at a when true (b -- )")                          \
    X(Loop, 1, 0, 0, "a: continue at a, the way back of a loop")                                   \
    X(JmpFEqI, 1, 2, 0, "a: pop two integers; continue at a unless x = y (x y -- )")               \
    X(JmpFNeI, 1, 2, 0, "a: continue at a unless x <> y (x y -- )")                                \
    X(JmpFLtI, 1, 2, 0, "a: continue at a unless x < y (x y -- )")                                 \
    X(JmpFLeI, 1, 2, 0, "a: continue at a unless x <= y (x y -- )")                                \
    X(JmpFGtI, 1, 2, 0, "a: continue at a unless x > y (x y -- )")                                 \
    X(JmpFGeI, 1, 2, 0, "a: continue at a unless x >= y (x y -- )")                                \
    X(JmpFEqF, 1, 2, 0, "a: pop two reals; continue at a unless x = y (x y -- )")                  \
    X(JmpFNeF, 1, 2, 0, "a: continue at a unless x <> y (x y -- )")                                \
    X(JmpFLtF, 1, 2, 0, "a: continue at a unless x < y (x y -- )")                                 \
    X(JmpFLeF, 1, 2, 0, "a: continue at a unless x <= y (x y -- )")                                \
    X(JmpFGtF, 1, 2, 0, "a: continue at a unless x > y (x y -- )")                                 \
    X(JmpFGeF, 1, 2, 0, "a: continue at a unless x >= y (x y -- )")                                \
    X(Call, 1, PSVar, PSVar,                                                                       \
      "a: call script routine a; its arguments are on the stack (args -- result)")                 \
    X(CallH, 1, PSVar, PSVar, "a: call host routine a (args -- result)")                           \
    X(CallHI, 1, PSVar, PSVar,                                                                     \
      "a: call host routine a, which takes and gives integers (args -- n)")                        \
    X(CallHF, 1, PSVar, PSVar, "a: call host routine a, which takes and gives reals (args -- r)")  \
    X(Ret, 1, PSVar, PSVar, "a: the running routine; return, leaving its result cells (if any)")   \
    X(Builtin, 2, PSVar, PSVar,                                                                    \
      "a: built-in routine, b: its element size; the stack effect is the routine's")               \
    X(Try, 1, 0, 0, "a: install a handler that continues at a on an error")                        \
    X(TryFin, 1, 0, 0, "a: install a handler that runs the finally block at a on an error")        \
    X(EndTry, 0, 0, 0, "remove the innermost handler")                                             \
    X(CallFin, 1, 0, 0, "a: run the finally block at a, then continue after this instruction")     \
    X(EndFin, 0, 0, 0, "end of a finally block: go back, or go on raising the pending error")      \
    X(ExcIs, 1, 0, 1,                                                                              \
      "a: exception class; whether the error being handled is of that class ( -- b)")              \
    X(ExcMsg, 0, 0, 1, "the message of the error being handled ( -- s)")                           \
    X(Raise, 1, 1, 0, "a: exception class; raise an error with the message on top (s -- )")        \
    X(Reraise, 0, 0, 0, "raise the error being handled again")                                     \
    X(AddHF, 3, 0, 0, "a, b, c: host variable a := b + c, all three bound as doubles ( -- )")      \
    X(SubHF, 3, 0, 0, "a, b, c: host variable a := b - c ( -- )")                                  \
    X(MulHF, 3, 0, 0, "a, b, c: host variable a := b * c ( -- )")                                  \
    X(AddHFK, 3, 0, 0, "a, b, c: host variable a := b + the number of constant c ( -- )")          \
    X(SubHFK, 3, 0, 0, "a, b, c: host variable a := b - the number of constant c ( -- )")          \
    X(MulHFK, 3, 0, 0, "a, b, c: host variable a := b * the number of constant c ( -- )")

enum class TPSOp : qint32 {
#define PS_OPCODE_ENUM(name, operands, pops, pushes, doc) name,
    PS_OPCODES(PS_OPCODE_ENUM)
#undef PS_OPCODE_ENUM
};

// One row of the table, for the compiler and the disassembler.
struct TPSOpInfo {
    const char* Name;
    int Operands;
    int Pops;   // PSVar for an effect that the operands decide
    int Pushes; // likewise
};

inline constexpr TPSOpInfo PSOpInfo[] = {
#define PS_OPCODE_INFO(name, operands, pops, pushes, doc) {#name, operands, pops, pushes},
    PS_OPCODES(PS_OPCODE_INFO)
#undef PS_OPCODE_INFO
};

// The length of an instruction in code words: its opcode and its operands.
constexpr int PSOpLength(TPSOp AOp) {
    return 1 + PSOpInfo[int(AOp)].Operands;
}

// Exception classes a script can raise and catch, each with its parent.
enum TPSExcClass : qint32 {
    excException,
    excConvertError,
    excMathError,
    excZeroDivide,
    excInvalidOp,
    excIntError,
    excDivByZero,
    excRangeError,
    excIntOverflow,
    excStackOverflow,
    excCount
};

struct TPSDynArray;

// One storage cell. Numbers, booleans, characters and addresses use the union;
// strings use S, dynamic arrays A. Records and static arrays take consecutive cells.
struct TPSCell {
    union {
        qint64 I;
        double F;
        TPSCell* P;
    };
    QString S;
    std::shared_ptr<TPSDynArray> A;

    TPSCell() : I(0) {}
    void Clear() {
        I = 0;
        S = QString();
        A.reset();
    }
};

struct TPSDynArray {
    std::vector<TPSCell> Cells;
};

enum class TPSKind : quint8 { Int, Real, Bool, Char, String, Enum, Record, Array, DynArray, Void };

struct TPSType;

struct TPSField {
    QString Name; // lower case
    const TPSType* Type;
    int Offset; // in cells
};

struct TPSType {
    TPSKind Kind = TPSKind::Void;
    QString Name;
    TPSBaseType Base = btS32; // for Int and Real: the storage kind
    int Size = 1;             // in cells
    qint64 Low = 0;           // ordinal range, or the index range of a static array
    qint64 High = 0;
    const TPSType* Elem = nullptr; // arrays
    std::vector<TPSField> Fields;  // records
    QStringList EnumNames;

    bool IsOrdinal() const {
        return Kind == TPSKind::Int || Kind == TPSKind::Bool || Kind == TPSKind::Char ||
               Kind == TPSKind::Enum;
    }
    bool IsNumeric() const { return Kind == TPSKind::Int || Kind == TPSKind::Real; }
    // Whether a plain variable of the type is read with the whole-cell instructions.
    bool IsManaged() const { return Kind == TPSKind::String || Kind == TPSKind::DynArray; }
    bool IsBlock() const { return Kind == TPSKind::Record || Kind == TPSKind::Array; }
};

struct TPSPos {
    int Row = 0;
    int Col = 0;
};

struct TPSRoutine {
    QString Name;
    int Entry = -1;     // code position; -1 while only declared forward
    int ParamCells = 0; // cells the caller pushes
    int FrameCells = 0; // all cells of the frame, parameters included
    int ResultSlot = 0;
    int ResultCells = 0;
    int MaxStack = 0; // the most operand cells it needs above its frame
    // Steps a call counts: its frame by its size and the instructions up to the
    // routine's first jump.
    qint64 Cost = 1;
};

struct TPSHostVar {
    QString Name; // as registered
    QString Key;  // lower case
    const TPSType* Type = nullptr;
    TPSBaseType Base = btS32; // the storage kind the binding must have
    TPSCell Own;              // used until the host binds storage
};

struct TPSHostFunc {
    QString Name;
    TPSHostRoutine Routine = nullptr;
    TPSHostIntRoutine IntRoutine = nullptr;   // instead of Routine, for one on integers
    TPSHostRealRoutine RealRoutine = nullptr; // instead of Routine, for one on reals
    std::vector<const TPSType*> Params;
    const TPSType* Result = nullptr; // null for a procedure
    std::vector<TPSValue> Args;      // argument buffer, sized once
    std::vector<qint64> IntArgs;     // the same for IntRoutine
    std::vector<double> RealArgs;    // the same for RealRoutine
};

struct TPSGlobal {
    QString Name;
    const TPSType* Type;
    int Slot;
};

// The compiled program. Filled by the compiler, read by the machine.
struct TPSProgram {
    std::vector<qint32> Code;
    std::vector<TPSPos> Lines; // the source position of every code word
    // For the position of every instruction: how many instructions run from there up
    // to and including the next one that leaves the straight line (a call comes back
    // to the instruction after it, so it does not). The machine charges that many
    // steps wherever a run enters the code or a jump lands, so a run pays for every
    // instruction it executes.
    std::vector<qint32> Runs;
    std::vector<TPSCell> Consts;
    std::vector<std::vector<quint64>> Sets; // 256-bit masks for InSet
    std::vector<TPSRoutine> Routines;       // routine 0 is the main block
    std::vector<TPSHostFunc> HostFuncs;
    std::deque<TPSHostVar> HostVars; // stable addresses
    std::vector<void*> HostData;     // the storage bound to HostVars[i], or its Own
    std::vector<TPSGlobal> Globals;
    int GlobalCells = 0;
    std::vector<TPSCell> GlobalInit; // initial values: zero, or initialised variables
    // Bytes the program holds for the script before any run: its global cells and its
    // constant strings.
    qint64 HeldBytes = 0;
    std::deque<TPSType> Types; // every type the program uses, stable addresses
};

// Applies a binary arithmetic, logic or comparison instruction to two constants, as
// the machine would; false with AClass set when the machine would raise an error.
bool PSFoldBinary(TPSOp AOp, TPSCell& AInOut, const TPSCell& ARight, TPSExcClass& AClass);

// Makes every Jmp that lands on a Halt a Halt itself: the run ends there at once.
// Halt has the operand of a Jmp for this, and never reads it.
void PSThreadJumps(TPSProgram& AProgram);

// Fills the program's Runs and each routine's Cost from its code.
void PSMeasureRuns(TPSProgram& AProgram);

// The program's code as text, one instruction a line with its position and
// operands, each routine headed by its name and the cells it needs.
QString PSDisassemble(const TPSProgram& AProgram);

// Names of the exception classes, and whether AClass is AAncestor or derives from it.
const char* PSExcClassName(TPSExcClass AClass);
bool PSExcIs(TPSExcClass AClass, TPSExcClass AAncestor);
