/*
 * Evaluates instructions on constants, rewrites and measures compiled code, prints it as text, and
 * answers questions about exception classes. PSFoldBinary works on two cells and leaves its answer
 * in the left one. PSThreadJumps, PSMeasureRuns and PSDisassemble walk the code from word 0 by
 * instruction length, so Code must start with an opcode and hold whole instructions. The first two
 * look up that length unchecked, while the disassembler steps over unknown opcodes. Runs and Cost
 * describe the code as it stands, so a change to instruction lengths or positions means calling
 * PSMeasureRuns again.
 */
#include "effects/PSCodeUnit.h"

#include "effects/PSRuntimeUnit.h"

namespace {

struct TExcClassInfo {
    const char* Name;
    TPSExcClass Parent;
};

// Indexed by TPSExcClass, so the rows must keep the order of that enum. The root names itself as
// parent, which is why a climb has to stop at excException.
const TExcClassInfo ExcClasses[excCount] = {
    {"Exception", excException},   {"EConvertError", excException},
    {"EMathError", excException},  {"EZeroDivide", excMathError},
    {"EInvalidOp", excMathError},  {"EIntError", excException},
    {"EDivByZero", excIntError},   {"ERangeError", excIntError},
    {"EIntOverflow", excIntError}, {"EStackOverflow", excException},
};

int Compare(const TPSCell& A, const TPSCell& B) {
    return A.I < B.I ? -1 : (A.I > B.I ? 1 : 0);
}

// AWhich is the distance of an opcode from the Eq of its group, so the enum must keep the order
// Eq, Ne, Lt, Le, Gt, Ge. For 3 < 5, LtI gives 2 and Compare gives -1, so the result is true.
bool Holds(int ACmp, int AWhich) {
    switch (AWhich) {
    case 0:
        return ACmp == 0;
    case 1:
        return ACmp != 0;
    case 2:
        return ACmp < 0;
    case 3:
        return ACmp <= 0;
    case 4:
        return ACmp > 0;
    default:
        return ACmp >= 0;
    }
}

} // namespace

const char* PSExcClassName(TPSExcClass AClass) {
    return ExcClasses[AClass].Name;
}

// Climbs the parents until it meets AAncestor or the root. EDivByZero against EMathError goes to
// EIntError, then Exception, and ends false. Equality is tested first, so every class counts as
// its own ancestor and excException matches them all.
bool PSExcIs(TPSExcClass AClass, TPSExcClass AAncestor) {
    for (;;) {
        if (AClass == AAncestor)
            return true;
        if (AClass == excException)
            return false;
        AClass = ExcClasses[AClass].Parent;
    }
}

// The result overwrites A; when the answer is false, A is unchanged and only AClass is set.
bool PSFoldBinary(TPSOp AOp, TPSCell& A, const TPSCell& B, TPSExcClass& AClass) {
    using namespace PSRuntime;
    switch (AOp) {
    case TPSOp::AddI:
        A.I = WrapS32(AddS64(A.I, B.I));
        return true;
    case TPSOp::SubI:
        A.I = WrapS32(SubS64(A.I, B.I));
        return true;
    case TPSOp::MulI:
        A.I = WrapS32(MulS64(A.I, B.I));
        return true;
    case TPSOp::AddL:
        A.I = AddS64(A.I, B.I);
        return true;
    case TPSOp::SubL:
        A.I = SubS64(A.I, B.I);
        return true;
    case TPSOp::MulL:
        A.I = MulS64(A.I, B.I);
        return true;
    case TPSOp::DivI:
    case TPSOp::ModI:
        if (B.I == 0) {
            AClass = excDivByZero;
            return false;
        }
        // The lowest 64-bit integer divided by -1 has no 64-bit result, and C++ leaves both / and
        // % undefined there. Subtracting from 0 wraps instead, and a remainder by -1 is 0 for any
        // value.
        if (B.I == -1) {
            A.I = AOp == TPSOp::DivI ? SubS64(0, A.I) : 0;
            return true;
        }
        A.I = AOp == TPSOp::DivI ? A.I / B.I : A.I % B.I;
        return true;
    case TPSOp::AddF:
        A.F += B.F;
        return true;
    case TPSOp::SubF:
        A.F -= B.F;
        return true;
    case TPSOp::MulF:
        A.F *= B.F;
        return true;
    case TPSOp::DivF:
        if (B.F == 0) {
            // 0/0 and NaN/0 are invalid operations, while 5/0 is a division by zero. Negative zero
            // compares equal to 0 and is caught as well.
            AClass = A.F == 0 || std::isnan(A.F) ? excInvalidOp : excZeroDivide;
            return false;
        }
        A.F /= B.F;
        return true;
    case TPSOp::And:
        A.I &= B.I;
        return true;
    case TPSOp::Or:
        A.I |= B.I;
        return true;
    case TPSOp::Xor:
        A.I ^= B.I;
        return true;
    case TPSOp::ShlI:
        // The mask keeps the count below the word width, as C++ leaves larger shifts undefined: a
        // count of 33 shifts by 1.
        A.I = WrapS32(qint64(quint32(A.I) << (B.I & 31)));
        return true;
    case TPSOp::ShrI:
        // The unsigned cast brings zeros in from the left, so -1 shr 1 gives 2147483647.
        A.I = WrapS32(qint64(quint32(A.I) >> (B.I & 31)));
        return true;
    case TPSOp::ShlL:
        A.I = qint64(quint64(A.I) << (B.I & 63));
        return true;
    case TPSOp::ShrL:
        A.I = qint64(quint64(A.I) >> (B.I & 63));
        return true;
    case TPSOp::EqI:
    case TPSOp::NeI:
    case TPSOp::LtI:
    case TPSOp::LeI:
    case TPSOp::GtI:
    case TPSOp::GeI:
        A.I = Holds(Compare(A, B), int(AOp) - int(TPSOp::EqI)) ? 1 : 0;
        return true;
    case TPSOp::EqF:
    case TPSOp::NeF:
    case TPSOp::LtF:
    case TPSOp::LeF:
    case TPSOp::GtF:
    case TPSOp::GeF: {
        const int which = int(AOp) - int(TPSOp::EqF);
        bool r;
        // Reals do not go through Compare, which would report 0, meaning equal, for a NaN. With
        // these operators a NaN operand makes only <> true.
        switch (which) {
        case 0:
            r = A.F == B.F;
            break;
        case 1:
            r = A.F != B.F;
            break;
        case 2:
            r = A.F < B.F;
            break;
        case 3:
            r = A.F <= B.F;
            break;
        case 4:
            r = A.F > B.F;
            break;
        default:
            r = A.F >= B.F;
            break;
        }
        A.I = r ? 1 : 0;
        return true;
    }
    case TPSOp::EqS:
    case TPSOp::NeS:
    case TPSOp::LtS:
    case TPSOp::LeS:
    case TPSOp::GtS:
    case TPSOp::GeS: {
        const int cmp = QStringView(A.S).compare(QStringView(B.S));
        A.I = Holds(cmp, int(AOp) - int(TPSOp::EqS)) ? 1 : 0;
        // The cell now holds a boolean, so the left string is released rather than carried along
        // with it.
        A.S = QString();
        return true;
    }
    case TPSOp::Concat:
        A.S += B.S;
        return true;
    default:
        AClass = excInvalidOp;
        return false;
    }
}

void PSThreadJumps(TPSProgram& AProgram) {
    // Only the opcode word is replaced, so the lengths must agree or the walk and every jump
    // target behind it would go wrong.
    static_assert(PSOpLength(TPSOp::Halt) == PSOpLength(TPSOp::Jmp));
    std::vector<qint32>& code = AProgram.Code;
    for (size_t at = 0; at < code.size(); at += size_t(PSOpLength(TPSOp(code[at])))) {
        if (TPSOp(code[at]) != TPSOp::Jmp)
            continue;
        const size_t to = size_t(code[at + 1]);
        // The bound lets a target at the very end of the code pass without a read beyond it.
        if (to < code.size() && TPSOp(code[to]) == TPSOp::Halt)
            code[at] = qint32(TPSOp::Halt);
    }
}

void PSMeasureRuns(TPSProgram& AProgram) {
    const std::vector<qint32>& code = AProgram.Code;
    std::vector<qint32>& runs = AProgram.Runs;
    // Operand words keep 0; only the positions where instructions start get a count.
    runs.assign(code.size(), 0);
    // Lengths are known only from the opcode, so the code cannot be walked backwards without first
    // noting the starts.
    std::vector<size_t> starts;
    for (size_t at = 0; at < code.size(); at += size_t(PSOpLength(TPSOp(code[at]))))
        starts.push_back(at);
    // Backwards: an instruction that leaves the straight line ends its run; any other
    // is followed by the next one (a call comes back to it).
    qint32 following = 0;
    for (size_t k = starts.size(); k-- > 0;) {
        switch (TPSOp(code[starts[k]])) {
        case TPSOp::Halt:
        case TPSOp::Jmp:
        case TPSOp::JmpF:
        case TPSOp::JmpT:
        case TPSOp::Loop:
        case TPSOp::JmpFEqI:
        case TPSOp::JmpFNeI:
        case TPSOp::JmpFLtI:
        case TPSOp::JmpFLeI:
        case TPSOp::JmpFGtI:
        case TPSOp::JmpFGeI:
        case TPSOp::JmpFEqF:
        case TPSOp::JmpFNeF:
        case TPSOp::JmpFLtF:
        case TPSOp::JmpFLeF:
        case TPSOp::JmpFGtF:
        case TPSOp::JmpFGeF:
        case TPSOp::Ret:
        case TPSOp::CallFin:
        case TPSOp::EndFin:
        case TPSOp::Raise:
        case TPSOp::Reraise:
            following = 0;
            break;
        default:
            break;
        }
        // The count includes the instruction itself: PushI, PushI, AddI, Jmp get 4, 3, 2, 1.
        runs[starts[k]] = following = following + 1;
    }
    for (TPSRoutine& r : AProgram.Routines)
        if (r.Entry >= 0)
            r.Cost = r.FrameCells / PSStepCells + runs[size_t(r.Entry)];
}

QString PSDisassemble(const TPSProgram& AProgram) {
    const std::vector<qint32>& code = AProgram.Code;
    QString text;
    size_t at = 0;
    while (at < code.size()) {
        for (const TPSRoutine& r : AProgram.Routines)
            if (r.Entry == int(at))
                text += QStringLiteral("%1: frame %2, stack %3\n")
                            .arg(r.Name)
                            .arg(r.FrameCells)
                            .arg(r.MaxStack);
        const qint32 op = code[at];
        // Checked before the opcode indexes the table. An unknown word is printed alone and the
        // walk tries again at the next word.
        if (op < 0 || size_t(op) >= std::size(PSOpInfo)) {
            text += QStringLiteral("%1  ?? %2\n").arg(at, 5).arg(op);
            ++at;
            continue;
        }
        const TPSOpInfo& info = PSOpInfo[op];
        // Lines is read unchecked, so it needs an entry for each instruction position in Code.
        QString line = QStringLiteral("%1  (%2:%3)  %4")
                           .arg(at, 5)
                           .arg(AProgram.Lines[at].Row)
                           .arg(AProgram.Lines[at].Col)
                           .arg(QLatin1StringView(info.Name));
        // The second condition stops at the end of the code when the last instruction lacks some
        // of its operands.
        for (int i = 1; i <= info.Operands && at + i < code.size(); ++i)
            line += QLatin1Char(' ') + QString::number(code[at + i]);
        text += line + QLatin1Char('\n');
        at += size_t(1 + info.Operands);
    }
    return text;
}
