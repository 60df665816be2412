// The compiled form of a script: the instruction set, the value cell, the resolved
// types, and the program (code with its line table, constants, routines and the
// layout of globals and host bindings) that the compiler fills and the machine runs.
#pragma once

#include "effects/PSScriptUnit.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

// The instructions of the stack machine. Operands follow the opcode in the code
// stream as 32-bit words; "a", "b", "c" name them in order. Stack effects are
// written (before -- after), top on the right.
#define PS_OPCODES(X)                                                                              \
    X(Halt, "end of the main block: the run is over ( -- )")                                       \
    X(PushI, "a: push the integer a ( -- n)")                                                      \
    X(PushK, "a: push the number of constant a ( -- n)")                                           \
    X(PushKS, "a: push the string of constant a ( -- s)")                                          \
    X(Pop, "drop the top cell (x -- )")                                                            \
    X(Dup, "repeat the top cell (x -- x x)")                                                       \
    X(GetL, "a: push the number in frame slot a ( -- n)")                                          \
    X(SetL, "a: pop a number into frame slot a (n -- )")                                           \
    X(GetLX, "a: push the whole cell (string, array) of frame slot a ( -- x)")                     \
    X(SetLX, "a: pop a whole cell into frame slot a (x -- )")                                      \
    X(GetG, "a: push the number in global slot a ( -- n)")                                         \
    X(SetG, "a: pop a number into global slot a (n -- )")                                          \
    X(GetGX, "a: push the whole cell of global slot a ( -- x)")                                    \
    X(SetGX, "a: pop a whole cell into global slot a (x -- )")                                     \
    X(GetHI, "a: push host variable a, bound as a 32-bit signed integer ( -- n)")                  \
    X(SetHI, "a: pop into host variable a, bound as a 32-bit signed integer (n -- )")              \
    X(GetHF, "a: push host variable a, bound as a double ( -- r)")                                 \
    X(SetHF, "a: pop into host variable a, bound as a double (r -- )")                             \
    X(GetH, "a: push host variable a of any other kind ( -- x)")                                   \
    X(SetH, "a: pop into host variable a of any other kind (x -- )")                               \
    X(GetV, "a: push the number that the pointer in frame slot a points to ( -- n)")               \
    X(SetV, "a: pop a number to where the pointer in frame slot a points (n -- )")                 \
    X(GetVX, "a: push the whole cell that frame slot a points to ( -- x)")                         \
    X(SetVX, "a: pop a whole cell to where frame slot a points (x -- )")                           \
    X(AddrL, "a: push the address of frame slot a ( -- p)")                                        \
    X(AddrG, "a: push the address of global slot a ( -- p)")                                       \
    X(AddrV, "a: push the pointer held in frame slot a ( -- p)")                                   \
    X(Load, "replace an address by the number it points to (p -- n)")                              \
    X(LoadX, "replace an address by the whole cell it points to (p -- x)")                         \
    X(Store, "store a number through an address (p n -- )")                                        \
    X(StoreX, "store a whole cell through an address (p x -- )")                                   \
    X(LoadBlk, "a: replace an address by the a cells from there (p -- x1..xa)")                    \
    X(StoreBlk, "a: store a cells through an address (p x1..xa -- )")                              \
    X(Field, "a: move the address a cells on (p -- p')")                                           \
    X(Index, "a: low, b: high, c: element size; address of element i (p i -- p')")                 \
    X(DynIndex, "a: element size; element i of the dynamic array in cell p (p i -- p')")           \
    X(StrGet, "character i (from 1) of the string in cell p (p i -- c)")                           \
    X(StrSet, "set character i of the string in cell p to c (p i c -- )")                          \
    X(AddI, "32-bit wrapping integer sum (a b -- a+b)")                                            \
    X(SubI, "32-bit wrapping integer difference (a b -- a-b)")                                     \
    X(MulI, "32-bit wrapping integer product (a b -- a*b)")                                        \
    X(DivI, "integer quotient toward zero; error on zero (a b -- a div b)")                        \
    X(ModI, "integer remainder with the sign of a; error on zero (a b -- a mod b)")                \
    X(NegI, "32-bit wrapping negation (a -- -a)")                                                  \
    X(AddL, "64-bit wrapping integer sum (a b -- a+b)")                                            \
    X(SubL, "64-bit wrapping integer difference (a b -- a-b)")                                     \
    X(MulL, "64-bit wrapping integer product (a b -- a*b)")                                        \
    X(NegL, "64-bit wrapping negation (a -- -a)")                                                  \
    X(AddF, "real sum (a b -- a+b)")                                                               \
    X(SubF, "real difference (a b -- a-b)")                                                        \
    X(MulF, "real product (a b -- a*b)")                                                           \
    X(DivF, "real quotient; error on zero (a b -- a/b)")                                           \
    X(NegF, "real negation (a -- -a)")                                                             \
    X(I2F, "integer to real (n -- r)")                                                             \
    X(I2FU, "integer to real, the cell under the top (n x -- r x)")                                \
    X(Conv, "a: wrap the integer on top into the range of base type a (n -- n')")                  \
    X(ToSingle, "round the real on top to single precision (r -- r')")                             \
    X(And, "bitwise and; on booleans the full-evaluation and (a b -- a&b)")                        \
    X(Or, "bitwise or (a b -- a|b)")                                                               \
    X(Xor, "bitwise exclusive or (a b -- a^b)")                                                    \
    X(NotI, "bitwise complement (a -- ~a)")                                                        \
    X(NotB, "boolean negation (b -- not b)")                                                       \
    X(ShlI, "32-bit shift left, count taken mod 32 (a n -- a shl n)")                              \
    X(ShrI, "32-bit logical shift right, count taken mod 32 (a n -- a shr n)")                     \
    X(ShlL, "64-bit shift left, count taken mod 64 (a n -- a shl n)")                              \
    X(ShrL, "64-bit logical shift right, count taken mod 64 (a n -- a shr n)")                     \
    X(EqI, "integer comparisons push a boolean (a b -- a=b)")                                      \
    X(NeI, "(a b -- a<>b)")                                                                        \
    X(LtI, "(a b -- a<b)")                                                                         \
    X(LeI, "(a b -- a<=b)")                                                                        \
    X(GtI, "(a b -- a>b)")                                                                         \
    X(GeI, "(a b -- a>=b)")                                                                        \
    X(EqF, "real comparisons (a b -- a=b)")                                                        \
    X(NeF, "(a b -- a<>b)")                                                                        \
    X(LtF, "(a b -- a<b)")                                                                         \
    X(LeF, "(a b -- a<=b)")                                                                        \
    X(GtF, "(a b -- a>b)")                                                                         \
    X(GeF, "(a b -- a>=b)")                                                                        \
    X(EqS, "string comparisons by UTF-16 code unit (a b -- a=b)")                                  \
    X(NeS, "(a b -- a<>b)")                                                                        \
    X(LtS, "(a b -- a<b)")                                                                         \
    X(LeS, "(a b -- a<=b)")                                                                        \
    X(GtS, "(a b -- a>b)")                                                                         \
    X(GeS, "(a b -- a>=b)")                                                                        \
    X(Concat, "string concatenation (a b -- ab)")                                                  \
    X(CharToStr, "a character code to a one-character string (c -- s)")                            \
    X(CharToStrU, "the same for the cell under the top (c x -- s x)")                              \
    X(InSet, "a: constant set; membership of an ordinal (n -- b)")                                 \
    X(Jmp, "a: continue at a")                                                                     \
    X(JmpF, "a: pop a boolean; continue at a when false (b -- )")                                  \
    X(JmpT, "a: pop a boolean; continue at a when true (b -- )")                                   \
    X(Loop, "a: continue at a, counting one step against the budget")                              \
    X(Call, "a: call script routine a; its arguments are on the stack (args -- result)")           \
    X(CallH, "a: call host routine a (args -- result)")                                            \
    X(Ret, "a: the running routine; return, leaving its result cells (if any)")                    \
    X(Builtin, "a: built-in routine, b: its element size; the stack effect is the routine's")      \
    X(Try, "a: install a handler that continues at a on an error")                                 \
    X(TryFin, "a: install a handler that runs the finally block at a on an error")                 \
    X(EndTry, "remove the innermost handler")                                                      \
    X(CallFin, "a: run the finally block at a, then continue after this instruction")              \
    X(EndFin, "end of a finally block: go back, or go on raising the pending error")               \
    X(ExcIs, "a: exception class; whether the error being handled is of that class ( -- b)")       \
    X(ExcMsg, "the message of the error being handled ( -- s)")                                    \
    X(Raise, "a: exception class; raise an error with the message on top (s -- )")                 \
    X(Reraise, "raise the error being handled again")

enum class TPSOp : qint32 {
#define PS_OPCODE_ENUM(name, doc) name,
    PS_OPCODES(PS_OPCODE_ENUM)
#undef PS_OPCODE_ENUM
};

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
    // Steps a call counts: one, and its frame and its code by their size, since
    // both take time however the routine runs.
    qint64 Cost = 1;
};

struct TPSHostVar {
    QString Name; // as registered
    QString Key;  // lower case
    const TPSType* Type = nullptr;
    TPSBaseType Base = btS32; // the storage kind the binding must have
    void* Data = nullptr;     // bound storage, or Own
    TPSCell Own;              // used until the host binds storage
};

struct TPSHostFunc {
    QString Name;
    TPSHostRoutine Routine = nullptr;
    std::vector<const TPSType*> Params;
    const TPSType* Result = nullptr; // null for a procedure
    std::vector<TPSValue> Args;      // argument buffer, sized once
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
    std::vector<TPSCell> Consts;
    std::vector<std::vector<quint64>> Sets; // 256-bit masks for InSet
    std::vector<TPSRoutine> Routines;       // routine 0 is the main block
    std::vector<TPSHostFunc> HostFuncs;
    std::deque<TPSHostVar> HostVars; // stable addresses
    std::vector<void*> HostData;     // HostVars[i].Data, for the machine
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

// Names of the exception classes, and whether AClass is AAncestor or derives from it.
const char* PSExcClassName(TPSExcClass AClass);
bool PSExcIs(TPSExcClass AClass, TPSExcClass AAncestor);
