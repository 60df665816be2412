// The built-in routines as the machine runs them: string, array and number
// routines working on the operand stack, each charged to the run's steps and
// memory as it works.
#include "effects/PSBudgetUnit.h"
#include "effects/PSMachineUnit.h"
#include "effects/PSRuntimeUnit.h"

#include <cmath>

namespace {

constexpr qint64 StepChars = PSStepChars;
constexpr qint64 StepCells = PSStepCells;
constexpr qint64 MaxMemory = PSMaxMemory;

} // namespace

using namespace PSBudget;

// Arguments lie on the stack with the last at sp[-1]. A result overwrites the lowest argument's
// cell and sp drops to just above it; a routine without a result drops them all. Every failure
// returns before sp moves. AB is the element size in cells for the array routines.
bool TPSMachine::Builtin(qint32 AId, qint32 AB, TPSCell*& sp, TPSExcClass& AClass,
                         QString& AMessage) {
    using namespace PSRuntime;
    TPSCell& top = sp[-1];
    // The class for running out of steps or memory; other failures set their own before returning.
    AClass = excException;
    // Work on AChars characters or ACells cells, counted against the steps.
    auto work = [&](qint64 AChars, qint64 ACells = 0) {
        // Both divisions round down: 100 characters and 5 cells cost 3 + 2 = 5 steps, and 31
        // characters cost none. Ending on exactly 0 steps still passes.
        FSteps -= AChars / StepChars + ACells / StepCells;
        if (FSteps >= 0)
            return true;
        // Sets the step limit apart from an ordinary script exception.
        OutOfSteps = true;
        AMessage = StepLimitText();
        return false;
    };
    auto reserve = [&](qint64 ABytes) {
        if (Reserve(ABytes))
            return true;
        AMessage = OutOfMemoryText();
        return false;
    };
    // work divides by StepChars, so multiplying first charges exactly the fixed number of steps.
    if (const qint64 fixed = PSBuiltinFixedSteps(TPSBuiltin(AId));
        fixed && !work(fixed * StepChars))
        return false;
    // A new string of up to AChars characters: counted as work and as memory.
    auto newString = [&](qint64 AChars) { return work(AChars) && reserve(StringBytes(AChars)); };
    // A string changed in place: it is copied first when it is shared.
    auto ownString = [&](const QString& AText, qint64 AChars) {
        // An unshared string with enough room is rewritten where it is and costs steps only.
        // Otherwise Qt allocates a new buffer, which must be reserved as well.
        if (AText.isDetached() && AText.capacity() >= AChars)
            return work(AChars);
        return newString(AChars);
    };
    switch (TPSBuiltin(AId)) {
    case TPSBuiltin::AbsI:
        // The least 32-bit integer has no positive counterpart: -2147483648 becomes 2147483648 and
        // wraps back to itself.
        top.I = WrapS32(top.I < 0 ? SubS64(0, top.I) : top.I);
        return true;
    case TPSBuiltin::AbsL:
        // SubS64 stands in for a plain minus, which is undefined in C++ for the least 64-bit
        // value.
        top.I = top.I < 0 ? SubS64(0, top.I) : top.I;
        return true;
    case TPSBuiltin::AbsF:
        top.F = std::fabs(top.F);
        return true;
    case TPSBuiltin::SqrI:
        // The product is formed in 64 bits and then wrapped: 50000 squared is 2500000000, which
        // becomes -1794967296.
        top.I = WrapS32(MulS64(top.I, top.I));
        return true;
    case TPSBuiltin::SqrL:
        top.I = MulS64(top.I, top.I);
        return true;
    case TPSBuiltin::SqrF:
        top.F = top.F * top.F;
        return true;
    case TPSBuiltin::Sin:
        top.F = std::sin(top.F);
        return true;
    case TPSBuiltin::Cos:
        top.F = std::cos(top.F);
        return true;
    case TPSBuiltin::Tan:
        top.F = std::tan(top.F);
        return true;
    case TPSBuiltin::ArcTan:
        top.F = std::atan(top.F);
        return true;
    case TPSBuiltin::Exp:
        top.F = std::exp(top.F);
        return true;
    case TPSBuiltin::Ln:
        // Written as a negation so that NaN fails too. Zero raises excZeroDivide; negative numbers
        // and NaN raise excInvalidOp.
        if (!(top.F > 0)) {
            AClass = top.F == 0 ? excZeroDivide : excInvalidOp;
            return false;
        }
        top.F = std::log(top.F);
        return true;
    case TPSBuiltin::Power: {
        const double b = sp[-2].F, e = top.F;
        double r;
        // Any base to the power 0 gives 1, and zero to a positive power gives plain 0, even for a
        // base of -0.0.
        if (e == 0)
            r = 1;
        else if (b == 0 && e > 0)
            r = 0;
        else
            r = std::pow(b, e);
        // NaN is an error only when the operation produced it, as for -8 to the power 0.5; a NaN
        // operand passes through.
        if (std::isnan(r) && !std::isnan(b) && !std::isnan(e)) {
            AClass = excInvalidOp;
            return false;
        }
        sp[-2].F = r;
        --sp;
        return true;
    }
    case TPSBuiltin::Round:
    case TPSBuiltin::Trunc: {
        // An empty result means that the number has no 64-bit integer value to give.
        const auto r =
            TPSBuiltin(AId) == TPSBuiltin::Round ? RoundToInt64(top.F) : TruncToInt64(top.F);
        if (!r) {
            AClass = excInvalidOp;
            return false;
        }
        top.I = *r;
        return true;
    }
    case TPSBuiltin::Ceil:
    case TPSBuiltin::Floor: {
        const double v = TPSBuiltin(AId) == TPSBuiltin::Ceil ? std::ceil(top.F) : std::floor(top.F);
        const auto r = TruncToInt64(v);
        if (!r) {
            AClass = excInvalidOp;
            return false;
        }
        // Unlike Round and Trunc, these two wrap to 32 bits: 3000000000.0 gives -1294967296.
        top.I = WrapS32(*r);
        return true;
    }
    case TPSBuiltin::Int:
        top.F = std::trunc(top.F);
        return true;
    case TPSBuiltin::Frac:
        // The sign is kept: -2.75 gives -0.75.
        top.F = top.F - std::trunc(top.F);
        return true;
    case TPSBuiltin::Odd:
        // The lowest bit is also right for negative numbers, where a remainder would give -1.
        top.I = top.I & 1;
        return true;
    case TPSBuiltin::MinI:
        sp[-2].I = std::min(sp[-2].I, top.I);
        --sp;
        return true;
    case TPSBuiltin::MaxI:
        sp[-2].I = std::max(sp[-2].I, top.I);
        --sp;
        return true;
    case TPSBuiltin::MinF:
        // A comparison with NaN is false, so the second operand is then the result; MaxF behaves
        // the same.
        sp[-2].F = sp[-2].F < top.F ? sp[-2].F : top.F;
        --sp;
        return true;
    case TPSBuiltin::MaxF:
        sp[-2].F = sp[-2].F > top.F ? sp[-2].F : top.F;
        --sp;
        return true;
    case TPSBuiltin::LengthS:
        top.I = top.S.size();
        return true;
    case TPSBuiltin::LengthA:
        // Elements lie flat in Cells: 12 cells of 3-cell records make a length of 4. A null array
        // is an empty one.
        top.I = top.A ? qint64(top.A->Cells.size()) / AB : 0;
        return true;
    case TPSBuiltin::SetLengthS: {
        // A negative length counts as 0, and the upper cap keeps the sums that follow within
        // range.
        const qint64 n = std::min(std::max<qint64>(0, top.I), MaxMemory);
        QString& s = sp[-2].P->S;
        if (!ownString(s, n))
            return false;
        s.reserve(n); // exactly what is asked for, so the account stays an upper bound
        s.resize(n, QChar(0));
        // Gives memory back when less than half is used: with a capacity of 1000, a length of 400
        // squeezes and 600 does not.
        if (n < s.capacity() / 2)
            s.squeeze();
        sp -= 2;
        return true;
    }
    case TPSBuiltin::SetLengthA: {
        // The cap comes before the multiplication, so the product with AB cannot overflow 64 bits.
        const qint64 cells = std::min(std::max<qint64>(0, top.I), MaxMemory) * AB;
        std::shared_ptr<TPSDynArray>& a = sp[-2].P->A;
        const bool shared = a && a.use_count() > 1;
        // A shared array's room does not count, because the resize will need a buffer of its own.
        const qint64 capacity = a && !shared ? qint64(a->Cells.capacity()) : 0;
        const qint64 old = a ? qint64(a->Cells.size()) : 0;
        // A shared array also pays for the cells copied over. Cutting one from 10 elements of 2
        // cells to 6 costs 12 + 12 cells, or 12 steps. Memory is reserved only when the present
        // buffer is too small.
        if (!work(0, cells + (shared ? std::min(old, cells) : 0)) ||
            (cells > capacity && !reserve(CellBytes(cells))))
            return false;
        if (!a) {
            a = std::make_shared<TPSDynArray>();
        } else if (shared) {
            // The resized array is this variable's own.
            auto own = std::make_shared<TPSDynArray>();
            // Other variables holding the old array keep it unchanged; this one gets the cells
            // that survive the resize.
            own->Cells.reserve(size_t(cells));
            own->Cells.assign(a->Cells.begin(), a->Cells.begin() + std::min(old, cells));
            a = std::move(own);
        }
        // Reserving first matters: resize alone may grow the vector beyond the size that was
        // accounted for.
        a->Cells.reserve(size_t(cells));
        a->Cells.resize(size_t(cells));
        if (cells < qint64(a->Cells.capacity()) / 2)
            a->Cells.shrink_to_fit();
        sp -= 2;
        return true;
    }
    case TPSBuiltin::Copy: {
        // The charge is capped by the source's length, so asking for a huge count to get the whole
        // rest costs no more than the string itself.
        const qint64 length = sp[-3].S.size();
        if (!newString(std::clamp<qint64>(top.I, 0, length)))
            return false;
        sp[-3].S = Copy(sp[-3].S, sp[-2].I, top.I);
        sp -= 2;
        return true;
    }
    case TPSBuiltin::Pos:
        // The search is paid for before it starts, from the two lengths.
        if (!work(PosWork(sp[-2].S.size(), top.S.size())))
            return false;
        sp[-2].I = Pos(sp[-2].S, top.S);
        --sp;
        return true;
    case TPSBuiltin::Delete: {
        QString& s = sp[-3].P->S;
        // Charged for the whole string, since removing characters may move or copy all that
        // remain.
        if (!ownString(s, s.size()))
            return false;
        Delete(s, sp[-2].I, top.I);
        sp -= 3;
        return true;
    }
    case TPSBuiltin::Insert: {
        QString& s = sp[-2].P->S;
        // The stack holds the text to insert, the variable's address and the position. Room for
        // both lengths is reserved up front, so the insertion need not reallocate.
        const qint64 n = sp[-3].S.size() + s.size();
        if (!ownString(s, n))
            return false;
        s.reserve(n);
        Insert(sp[-3].S, s, top.I);
        sp -= 3;
        return true;
    }
    case TPSBuiltin::UpperCase:
    case TPSBuiltin::LowerCase:
    case TPSBuiltin::Trim:
    case TPSBuiltin::TrimLeft:
    case TPSBuiltin::TrimRight: {
        // Charged at the full input length, even where trimming returns less.
        if (!newString(top.S.size()))
            return false;
        switch (TPSBuiltin(AId)) {
        case TPSBuiltin::UpperCase:
            top.S = UpperCase(top.S);
            break;
        case TPSBuiltin::LowerCase:
            top.S = LowerCase(top.S);
            break;
        case TPSBuiltin::Trim:
            top.S = Trim(top.S);
            break;
        case TPSBuiltin::TrimLeft:
            top.S = TrimLeft(top.S);
            break;
        default:
            top.S = TrimRight(top.S);
            break;
        }
        return true;
    }
    case TPSBuiltin::IntToStr:
        // The longest 64-bit integer takes 20 characters with its sign, so 24 suffice. That is
        // below StepChars, so only memory is charged.
        if (!newString(24))
            return false;
        top.S = QString::number(top.I);
        return true;
    case TPSBuiltin::StrToInt:
    case TPSBuiltin::StrToInt64: {
        if (!work(top.S.size()))
            return false;
        // Both routines read alike and differ in range: 3000000000 fails for StrToInt but not for
        // StrToInt64.
        const bool wide = TPSBuiltin(AId) == TPSBuiltin::StrToInt64;
        const auto r =
            PSRuntime::StrToInt(top.S, wide ? INT64_MIN : INT32_MIN, wide ? INT64_MAX : INT32_MAX);
        if (!r) {
            // The message quotes the whole text, so it is paid for first, with 40 characters for
            // the fixed words. If that charge fails, the limit's error is reported instead, under
            // excException.
            if (!newString(top.S.size() + 40))
                return false;
            AClass = excConvertError;
            AMessage = QStringLiteral("「%1」は整数として正しくありません").arg(top.S);
            return false;
        }
        top.I = *r;
        return true;
    }
    case TPSBuiltin::StrToIntDef: {
        if (!work(sp[-2].S.size()))
            return false;
        const auto r = PSRuntime::StrToInt(sp[-2].S, INT32_MIN, INT32_MAX);
        // Text that is no 32-bit integer raises nothing and yields the default, itself wrapped to
        // 32 bits.
        sp[-2].I = r ? *r : WrapS32(top.I);
        --sp;
        return true;
    }
    case TPSBuiltin::FloatToStr:
        if (!newString(24))
            return false;
        top.S = PSRuntime::FloatToStr(top.F);
        return true;
    case TPSBuiltin::StrToFloat: {
        // The text is trimmed into a copy before it is read.
        if (!newString(top.S.size()))
            return false;
        const auto r = PSRuntime::StrToFloat(top.S);
        if (!r) {
            // As for integers, the quoted text is charged before the message is built.
            if (!newString(top.S.size() + 48))
                return false;
            AClass = excConvertError;
            AMessage = QStringLiteral("「%1」は実数として正しくありません").arg(top.S);
            return false;
        }
        top.F = *r;
        return true;
    }
    }
    // Each case above returns, so only an id without a case gets here.
    AClass = excInvalidOp;
    return false;
}
