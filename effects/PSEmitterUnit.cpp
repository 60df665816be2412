// How the script compiler's instructions are chosen and written: variable access by
// where a variable lives, constants by their kind, and the fused host store that
// makes the common step of an effect one instruction.
#include "effects/PSEmitterUnit.h"

#include <algorithm>

namespace {

// The instructions that read and write a variable, by where it lives (in the
// order of TPSLValue::TMode): for a number, then for a whole cell (string, dynamic
// array). Host variables bound as 32-bit integers or doubles have their own.
struct TAccessOps {
    TPSOp Get, GetX, Set, SetX;
};

const TAccessOps AccessOps[] = {
    {TPSOp::GetL, TPSOp::GetLX, TPSOp::SetL, TPSOp::SetLX},       // Local
    {TPSOp::GetG, TPSOp::GetGX, TPSOp::SetG, TPSOp::SetGX},       // Global
    {TPSOp::GetH, TPSOp::GetH, TPSOp::SetH, TPSOp::SetH},         // Host
    {TPSOp::GetV, TPSOp::GetVX, TPSOp::SetV, TPSOp::SetVX},       // Ref
    {TPSOp::Load, TPSOp::LoadX, TPSOp::Store, TPSOp::StoreX},     // Addr
    {TPSOp::StrGet, TPSOp::StrGet, TPSOp::StrSet, TPSOp::StrSet}, // StrChar
};

TPSOp HostAccess(TPSBaseType ABase, bool AStore) {
    if (ABase == btS32)
        return AStore ? TPSOp::SetHI : TPSOp::GetHI;
    if (ABase == btDouble)
        return AStore ? TPSOp::SetHF : TPSOp::GetHF;
    return AStore ? TPSOp::SetH : TPSOp::GetH;
}

} // namespace

void TPSEmitter::Rewind(const TPSMark& AMark) {
    P.Code.resize(AMark.At);
    P.Lines.resize(AMark.At);
    FStackNow = AMark.Stack;
}

void TPSEmitter::Emit(TPSOp AOp) {
    FLastOps[0] = FLastOps[1];
    FLastOps[1] = FLastOps[2];
    FLastOps[2] = Here();
    Word(qint32(AOp));
    const TPSOpInfo& info = PSOpInfo[int(AOp)];
    if (info.Pops != PSVar)
        Effect(info.Pops, info.Pushes);
}

void TPSEmitter::Emit(TPSOp AOp, qint32 A) {
    Emit(AOp);
    Word(A);
}

void TPSEmitter::Emit(TPSOp AOp, qint32 A, qint32 B) {
    Emit(AOp, A);
    Word(B);
}

void TPSEmitter::Emit(TPSOp AOp, qint32 A, qint32 B, qint32 C) {
    Emit(AOp, A, B);
    Word(C);
}

void TPSEmitter::EmitConv(const TPSType* AType) {
    if (AType->Kind == TPSKind::Int && AType->Base != btS64)
        Emit(TPSOp::Conv, AType->Base);
    else if (AType->Kind == TPSKind::Char)
        Emit(TPSOp::Conv, btChar);
}

void TPSEmitter::StartAside(TPSAside& AAside) {
    AAside.Mark = Mark();
    AAside.Peak = FStackPeak;
    FStackPeak = FStackNow;
}

void TPSEmitter::EndAside(TPSAside& AAside) {
    AAside.Rise = FStackPeak - AAside.Mark.Stack;
    FStackPeak = std::max(AAside.Peak, FStackPeak);
    AAside.Code.assign(P.Code.begin() + AAside.Mark.At, P.Code.end());
    Rewind(AAside.Mark);
}

void TPSEmitter::EmitAside(const TPSAside& AAside) {
    for (qint32 w : AAside.Code)
        Word(w);
    ForgetLastOps();
    FStackPeak = std::max(FStackPeak, FStackNow + AAside.Rise);
    Effect(0, 1);
}

void TPSEmitter::EmitBuiltin(TPSBuiltin AOp, qint32 AB) {
    Emit(TPSOp::Builtin, qint32(AOp), AB);
    const TPSBuiltinEffect effect = PSBuiltinEffect(AOp);
    Effect(effect.Pops, effect.Pushes);
}

void TPSEmitter::EmitConst(const TPSType* AType, const TPSCell& AValue) {
    if (AType->Kind == TPSKind::String) {
        P.Consts.push_back(AValue);
        Emit(TPSOp::PushKS, int(P.Consts.size()) - 1);
    } else if (AType->Kind == TPSKind::Real) {
        TPSCell c;
        c.F = AValue.F;
        P.Consts.push_back(c);
        Emit(TPSOp::PushK, int(P.Consts.size()) - 1);
    } else if (AValue.I >= INT32_MIN && AValue.I <= INT32_MAX) {
        Emit(TPSOp::PushI, qint32(AValue.I));
    } else {
        TPSCell c;
        c.I = AValue.I;
        P.Consts.push_back(c);
        Emit(TPSOp::PushK, int(P.Consts.size()) - 1);
    }
}

// Expressions hold no jumps, so moving the words that follow is safe.
void TPSEmitter::InsertConst(int AAt, const TPSType* AType, const TPSCell& AValue) {
    const int before = Here();
    EmitConst(AType, AValue);
    std::rotate(P.Code.begin() + AAt, P.Code.begin() + before, P.Code.end());
    std::rotate(P.Lines.begin() + AAt, P.Lines.begin() + before, P.Lines.end());
    ForgetLastOps(); // the code has moved
    // The constant now lies under everything the moved code pushes.
    ++FStackPeak;
}

bool TPSEmitter::ToAddr(TPSLValue& AVal) {
    switch (AVal.Mode) {
    case TPSLValue::Local:
        Emit(TPSOp::AddrL, AVal.Slot);
        break;
    case TPSLValue::Global:
        Emit(TPSOp::AddrG, AVal.Slot);
        break;
    case TPSLValue::Ref:
        Emit(TPSOp::AddrV, AVal.Slot);
        break;
    case TPSLValue::Host:
        return false;
    case TPSLValue::Addr:
    case TPSLValue::StrChar:
        return true;
    }
    AVal.Mode = TPSLValue::Addr;
    return true;
}

// Replaces "GetHF b; GetHF c; AddF (SubF, MulF)" or "GetHF b; AddFK c (SubFK,
// MulFK)" just emitted, and the SetHF a about to be, by one instruction: the common
// step of an effect, such as X := X + DX, then takes one dispatch instead of three
// or four.
bool TPSEmitter::FuseHostStore(int ASlot) {
    const int n = Here();
    const std::vector<qint32>& code = P.Code;
    const bool constant = FLastOps[1] == n - 4 && FLastOps[2] == n - 2;
    if (!constant && (FLastOps[0] != n - 5 || FLastOps[1] != n - 3 || FLastOps[2] != n - 1 ||
                      TPSOp(code[n - 3]) != TPSOp::GetHF))
        return false;
    const int first = constant ? n - 4 : n - 5;
    if (first < FStatementStart || TPSOp(code[first]) != TPSOp::GetHF)
        return false;
    const TPSOp op = TPSOp(code[FLastOps[2]]);
    TPSOp fused;
    if (op == (constant ? TPSOp::AddFK : TPSOp::AddF))
        fused = constant ? TPSOp::AddHFK : TPSOp::AddHF;
    else if (op == (constant ? TPSOp::SubFK : TPSOp::SubF))
        fused = constant ? TPSOp::SubHFK : TPSOp::SubHF;
    else if (op == (constant ? TPSOp::MulFK : TPSOp::MulF))
        fused = constant ? TPSOp::MulHFK : TPSOp::MulHF;
    else
        return false;
    const qint32 b = code[first + 1], c = code[FLastOps[2] + (constant ? 1 : -1)];
    const TPSPos pos = P.Lines[first];
    Rewind({first, FStackNow - 1}); // as after the store
    const TPSPos keep = FPos;
    FPos = pos;
    Emit(fused, ASlot, b, c);
    FPos = keep;
    ForgetLastOps();
    return true;
}

// Emits a binary operation. A real one whose right operand was pushed just before,
// from a global, a constant or an integer host variable, takes the push in: "X * 0.8"
// is then one instruction after the push of X. A division by the constant 0 stays
// as it is, to fail when it runs.
void TPSEmitter::EmitOperator(TPSOp AOp) {
    const int n = Here();
    const int which = int(AOp) - int(TPSOp::AddF);
    if (which < 0 || which > 3) {
        Emit(AOp);
        return;
    }
    const std::vector<qint32>& code = P.Code;
    // The right operand's instructions: one of two words, or GetHI and I2F.
    const bool host = FLastOps[1] == n - 3 && FLastOps[2] == n - 1 &&
                      TPSOp(code[n - 3]) == TPSOp::GetHI && TPSOp(code[n - 1]) == TPSOp::I2F;
    const int start = host ? n - 3 : n - 2;
    if (!host && FLastOps[2] != n - 2) {
        Emit(AOp);
        return;
    }
    const TPSOp push = TPSOp(code[start]);
    const qint32 operand = code[start + 1];
    const bool global = !host && push == TPSOp::GetG;
    const bool constant =
        !host && push == TPSOp::PushK && (AOp != TPSOp::DivF || P.Consts[operand].F != 0);
    if (!(host || global || constant) || start < FStatementStart || FLabel > start) {
        Emit(AOp);
        return;
    }
    const TPSOp family = host ? TPSOp::AddFHI : global ? TPSOp::AddFG : TPSOp::AddFK;
    Rewind({start, FStackNow - 1});
    // The instructions before the operand are the last ones again.
    if (host) {
        FLastOps[2] = FLastOps[0];
        FLastOps[1] = FLastOps[0] = -1;
    } else {
        FLastOps[2] = FLastOps[1];
        FLastOps[1] = FLastOps[0];
        FLastOps[0] = -1;
    }
    Emit(TPSOp(int(family) + which), operand);
}

// Replaces the comparison just emitted, and the JmpF (AWhenTrue: JmpT) about to be,
// by one jump on the comparison: "if A > B + C" then takes one dispatch for both.
// A comparison with the integer 0 needs none: the plain jumps test that already.
// On integers, a jump when the comparison holds is one unless the opposite holds;
// on reals it is not (NaN holds neither), so that one stays as it is.
bool TPSEmitter::FuseBranch(bool AWhenTrue) {
    const int n = Here();
    if (FLastOps[2] != n - 1 || FLastOps[2] < FStatementStart || FLabel > n - 1)
        return false;
    const TPSOp op = TPSOp(P.Code[n - 1]);
    const bool integers = op >= TPSOp::EqI && op <= TPSOp::GeI;
    if (!integers && !(op >= TPSOp::EqF && op <= TPSOp::GeF && !AWhenTrue))
        return false;
    const int which = integers ? int(op) - int(TPSOp::EqI) : int(op) - int(TPSOp::EqF);
    // "X = 0" and "X <> 0": the value of X is itself the condition.
    if (integers && which <= 1 && FLastOps[1] == n - 3 && FLabel <= n - 3 &&
        FLastOps[1] >= FStatementStart && TPSOp(P.Code[n - 3]) == TPSOp::PushI &&
        P.Code[n - 2] == 0) {
        Rewind({n - 3, FStackNow});
        ForgetLastOps();
        // Jump when X is zero (JmpF) on "X <> 0" false or "X = 0" true.
        const bool onZero = (which == 1) != AWhenTrue;
        Emit(onZero ? TPSOp::JmpF : TPSOp::JmpT, 0);
        return true;
    }
    // The opposite of each comparison, in the order of the table: = <>, < >=, <= >.
    static constexpr int Opposite[] = {1, 0, 5, 4, 3, 2};
    const int jumpUnless = AWhenTrue ? Opposite[which] : which;
    Rewind({n - 1, FStackNow + 1});
    ForgetLastOps();
    Emit(TPSOp(int(integers ? TPSOp::JmpFEqI : TPSOp::JmpFEqF) + jumpUnless), 0);
    return true;
}

void TPSEmitter::EmitAccess(const TPSLValue& AVal, bool AStore) {
    if (AStore && AVal.Mode == TPSLValue::Host && P.HostVars[AVal.Slot].Base == btDouble &&
        FuseHostStore(AVal.Slot))
        return;
    const TAccessOps& ops = AccessOps[AVal.Mode];
    const bool x = AVal.Type->IsManaged();
    const TPSOp op = AVal.Mode == TPSLValue::Host ? HostAccess(P.HostVars[AVal.Slot].Base, AStore)
                     : AStore                     ? (x ? ops.SetX : ops.Set)
                                                  : (x ? ops.GetX : ops.Get);
    // The table says whether the instruction names a slot.
    if (PSOpInfo[int(op)].Operands > 0)
        Emit(op, AVal.Slot);
    else
        Emit(op);
}

void TPSEmitter::EmitLoad(const TPSLValue& AVal) {
    const TPSType* t = AVal.Type;
    if (t->IsBlock()) {
        TPSLValue v = AVal;
        ToAddr(v);
        Emit(TPSOp::LoadBlk, t->Size);
        Effect(1, t->Size);
        return;
    }
    EmitAccess(AVal, false);
}

void TPSEmitter::EmitStore(const TPSLValue& AVal) {
    const TPSType* t = AVal.Type;
    if (t->IsBlock()) {
        Emit(TPSOp::StoreBlk, t->Size);
        Effect(t->Size + 1, 0);
        return;
    }
    EmitAccess(AVal, true);
}

void TPSEmitter::EmitHostWriteBack(int ATemp, int AHost) {
    const TPSHostVar& hv = P.HostVars[AHost];
    Emit(hv.Type->IsManaged() ? TPSOp::GetLX : TPSOp::GetL, ATemp);
    Emit(HostAccess(hv.Base, true), AHost);
}
