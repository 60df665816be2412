// The script compiler's statements: assignments and calls, the conditionals and
// loops with their break, continue and exit jumps, and the try blocks.
#include "effects/PSParserUnit.h"

void TPSParser::ParseBlock() {
    Expect(TPSTok::KwBegin);
    ParseStatementList({TPSTok::KwEnd});
    Expect(TPSTok::KwEnd);
}

// Parses statements up to one of AEnds, which is left unconsumed so that the caller can tell which
// terminator stopped it. A semicolon just before the end is fine: in "a; end" the second pass
// parses an empty statement, then finds the terminator.
void TPSParser::ParseStatementList(std::initializer_list<TPSTok> AEnds) {
    for (;;) {
        ParseStatement();
        if (FFailed)
            return;
        if (Accept(TPSTok::Semicolon))
            continue;
        for (TPSTok end : AEnds)
            if (Check(end))
                return;
        Error(QStringLiteral("「;」が必要ですが%1があります").arg(Describe(Cur())));
        return;
    }
}

void TPSParser::ParseStatement() {
    const TDepthGuard guard(*this);
    // Tested after the guard is built, because the guard itself reports an error beyond 256 levels
    // of nesting.
    if (FFailed)
        return;
    MarkPos();
    FEmit.StartStatement();
    switch (Cur().Kind) {
    case TPSTok::KwBegin:
        ParseBlock();
        return;
    case TPSTok::KwIf:
        ParseIf();
        return;
    case TPSTok::KwCase:
        ParseCase();
        return;
    case TPSTok::KwFor:
        ParseFor();
        return;
    case TPSTok::KwWhile:
        ParseWhile();
        return;
    case TPSTok::KwRepeat:
        ParseRepeat();
        return;
    case TPSTok::KwTry:
        ParseTry();
        return;
    case TPSTok::KwRaise:
        ParseRaise();
        return;
    case TPSTok::KwWith:
        Error(QStringLiteral("「with」は使えません"));
        return;
    case TPSTok::KwGoto:
        Error(QStringLiteral("「goto」は使えません"));
        return;
    case TPSTok::Ident:
        ParseIdentStatement();
        return;
    default:
        // No token is consumed, so "begin end" and "then else" are accepted, and a token that
        // cannot start a statement is left for the caller to report.
        return; // the empty statement
    }
}

void TPSParser::ParseIdentStatement() {
    // A reference into FToks rather than to the cursor, so it still denotes this token after Next
    // and can place later messages.
    const TPSToken& name = Cur();
    const TPSSym* found = Find(name.Key);
    // These three names are not keywords. They act as jumps only while the name is unknown or a
    // built-in, so a script's own variable or routine called "break" takes precedence.
    if (!found || found->Kind == TPSSymKind::Builtin) {
        if (name.Key == QLatin1String("exit") && !(found && FLocal.contains(name.Key))) {
            ParseExit();
            return;
        }
        if (name.Key == QLatin1String("break") || name.Key == QLatin1String("continue")) {
            ParseBreakContinue(name.Key == QLatin1String("break"));
            return;
        }
    }
    if (!found) {
        Error(QStringLiteral("識別子「%1」が定義されていません").arg(name.Text));
        return;
    }
    const TPSSym sym = *found;
    switch (sym.Kind) {
    case TPSSymKind::Var: {
        Next();
        TPSLValue lv;
        if (!ParseDesignator(sym, lv))
            return;
        if (!Check(TPSTok::Assign)) {
            Error(QStringLiteral("「:=」が必要ですが%1があります").arg(Describe(Cur())));
            return;
        }
        if (lv.ReadOnly) {
            ErrorAt(name, QStringLiteral("左辺には代入できません"));
            return;
        }
        const TPSToken& assign = Cur();
        Next();
        // The target is prepared before the right side is compiled and stored to after it, so any
        // code the target needs runs ahead of the value's code. The other stores through an lvalue
        // for a result follow the same order.
        FEmit.PrepareStore(lv);
        const TPSToken& at = Cur();
        TPSExpr e = ParseExpr();
        if (!CoerceMaterialized(e, lv.Type, at))
            return;
        // Parsing the right side may have moved the position, so it is set back to the ":=" for
        // the store.
        MarkPos(assign);
        FEmit.EmitStore(lv);
        return;
    }
    case TPSSymKind::Routine: {
        // Assigning to the function's own name sets its result.
        if (FInRoutine && sym.Index == FRoutine && Ahead().Kind == TPSTok::Assign &&
            FRoutines[FRoutine].Result) {
            Next();
            Next();
            TPSLValue lv;
            lv.Mode = TPSLValue::Local;
            lv.Slot = P.Routines[FRoutine].ResultSlot;
            lv.Type = FRoutines[FRoutine].Result;
            FEmit.PrepareStore(lv);
            const TPSToken& at = Cur();
            TPSExpr e = ParseExpr();
            if (!CoerceMaterialized(e, lv.Type, at))
                return;
            FEmit.EmitStore(lv);
            return;
        }
        Next();
        TPSExpr e = ParseCall(sym.Index, name);
        // A call used as a statement must leave nothing on the stack, so its result is dropped
        // cell by cell: a result of Size 3 takes three Pops, and a procedure, whose Type is null,
        // takes none.
        for (int i = 0; e.Type && i < e.Type->Size; ++i)
            FEmit.Emit(TPSOp::Pop);
        return;
    }
    case TPSSymKind::HostFunc: {
        Next();
        TPSExpr e = ParseHostCall(sym.Index, name);
        if (e.Type)
            FEmit.Emit(TPSOp::Pop);
        return;
    }
    case TPSSymKind::Builtin: {
        Next();
        TPSExpr e = ParseBuiltin(sym.Index, name);
        // A constant result lives only in the TPSExpr and has not been pushed, so popping it would
        // remove a cell belonging to something else.
        if (e.Type && !e.IsConst)
            for (int i = 0; i < e.Type->Size; ++i)
                FEmit.Emit(TPSOp::Pop);
        return;
    }
    default:
        Error(QStringLiteral("文が必要ですが%1があります").arg(Describe(Cur())));
        return;
    }
}

// The false jump lands after the then branch or, when there is an else, after the Jmp that closes
// that branch. A nested if consumes the else first, so an else belongs to the nearest if.
void TPSParser::ParseIf() {
    Next();
    ParseValue(TBoolean);
    Expect(TPSTok::KwThen);
    const int skip = FEmit.EmitJump(TPSOp::JmpF);
    ParseStatement();
    if (Accept(TPSTok::KwElse)) {
        const int end = FEmit.EmitJump(TPSOp::Jmp);
        FEmit.PatchHere(skip);
        ParseStatement();
        FEmit.PatchHere(end);
    } else {
        FEmit.PatchHere(skip);
    }
}

// Evaluates the selector once into a temporary and compiles the arms as a chain of tests. For "1,
// 3..5: A" it emits an equality test with 1, then a test for at least 3 and at most 5, each
// followed by a jump to A, and last a jump to the next arm.
void TPSParser::ParseCase() {
    Next();
    const TPSToken& at = Cur();
    TPSExpr sel = ParseExpr();
    Materialize(sel);
    if (!CheckOrdinal(sel, at))
        return;
    // Each case takes a fresh slot, so a case nested in an arm cannot overwrite the outer
    // selector.
    const int temp = AllocTemp();
    FEmit.Emit(TPSOp::SetL, temp);
    Expect(TPSTok::KwOf);
    std::vector<int> ends;
    while (!FFailed && !Check(TPSTok::KwElse) && !Check(TPSTok::KwEnd)) {
        std::vector<int> hits;
        do {
            const TPSToken& lat = Cur();
            TPSExpr lo = ParseConstExpr();
            // With an integer selector the label keeps its own integer type, so the two integer
            // types need not be the same; any other selector requires its own type. The check
            // below then rejects a mix of integer and non-integer.
            if (FFailed || !Coerce(lo, sel.Type->Kind == TPSKind::Int ? lo.Type : sel.Type, lat))
                return;
            if (!lo.Type->IsOrdinal() ||
                (lo.Type->Kind == TPSKind::Int) != (sel.Type->Kind == TPSKind::Int)) {
                ErrorAt(lat, QStringLiteral("型が一致しません: 「%1」と「%2」")
                                 .arg(sel.Type->Name, lo.Type->Name));
                return;
            }
            MarkPos(lat);
            if (Accept(TPSTok::DotDot)) {
                TPSExpr hi = ParseConstExpr();
                if (FFailed)
                    return;
                FEmit.Emit(TPSOp::GetL, temp);
                FEmit.EmitConst(lo.Type, lo.Value);
                FEmit.Emit(TPSOp::GeI);
                FEmit.Emit(TPSOp::GetL, temp);
                FEmit.EmitConst(hi.Type, hi.Value);
                FEmit.Emit(TPSOp::LeI);
                FEmit.Emit(TPSOp::And);
            } else {
                FEmit.Emit(TPSOp::GetL, temp);
                FEmit.EmitConst(lo.Type, lo.Value);
                FEmit.Emit(TPSOp::EqI);
            }
            hits.push_back(FEmit.EmitJump(TPSOp::JmpT));
        } while (Accept(TPSTok::Comma));
        if (!Expect(TPSTok::Colon))
            return;
        // Reached when no label of this arm matched. The hits are patched to the instruction after
        // it, where the arm's statement begins.
        const int next = FEmit.EmitJump(TPSOp::Jmp);
        for (int h : hits)
            FEmit.PatchHere(h);
        ParseStatement();
        ends.push_back(FEmit.EmitJump(TPSOp::Jmp));
        FEmit.PatchHere(next);
        // The semicolon is optional after the last arm. Without one the arms are over, and
        // anything but else or end fails at the Expect below.
        if (!Accept(TPSTok::Semicolon))
            break;
    }
    if (Accept(TPSTok::KwElse))
        ParseStatementList({TPSTok::KwEnd});
    Expect(TPSTok::KwEnd);
    for (int e : ends)
        FEmit.PatchHere(e);
}

// Compiles a loop whose limit is evaluated once. The first comparison skips the body when the
// range is empty, as in "5 to 3". After each pass the variable is compared with the limit before
// it is stepped, so "1 to 3" runs with 1, 2 and 3 and stops at 3. The variable therefore never has
// to go past the limit, which could be the highest value of its type.
void TPSParser::ParseFor() {
    Next();
    const TPSToken& vat = Cur();
    TPSLValue var;
    if (!ParseVariable(var, true))
        return;
    // The loop loads and stores the variable repeatedly without another PrepareStore, so only
    // these three modes are accepted.
    if (var.Mode != TPSLValue::Local && var.Mode != TPSLValue::Global &&
        var.Mode != TPSLValue::Host) {
        ErrorAt(vat, QStringLiteral("for ループの制御変数は単純な変数でなければなりません"));
        return;
    }
    if (!var.Type->IsOrdinal()) {
        ErrorAt(vat, QStringLiteral("for ループの制御変数は順序型でなければなりません"));
        return;
    }
    if (!Expect(TPSTok::Assign))
        return;
    ParseValue(var.Type);
    FEmit.EmitStore(var);
    bool down = false;
    if (Accept(TPSTok::KwDownto))
        down = true;
    else if (!Expect(TPSTok::KwTo))
        return;
    const TPSToken& lat = Cur();
    TPSExpr limit = ParseExpr();
    // An integer limit is not narrowed to the variable's type, so the comparison sees its real
    // value: a limit of -1 stays below a variable that starts at 0, and the upward loop makes no
    // pass.
    const TPSType* limitType = var.Type->Kind == TPSKind::Int ? TInt64 : var.Type;
    if (var.Type->Kind == TPSKind::Int && Is(limit.Type, TPSKind::Int))
        limitType = limit.Type;
    if (!CoerceMaterialized(limit, limitType, lat))
        return;
    const int temp = AllocTemp();
    FEmit.Emit(TPSOp::SetL, temp);
    Expect(TPSTok::KwDo);
    FEmit.EmitLoad(var);
    FEmit.Emit(TPSOp::GetL, temp);
    FEmit.Emit(down ? TPSOp::LtI : TPSOp::GtI);
    const int skip = FEmit.EmitJump(TPSOp::JmpT);
    const int top = FEmit.Label();
    // Records how many try blocks and finally sections are open around the loop, so that a break
    // or continue in the body leaves only the try blocks opened inside it.
    FLoops.push_back({{}, {}, FTries.size(), FFinallyDepth});
    ParseStatement();
    TPSLoop loop = std::move(FLoops.back());
    FLoops.pop_back();
    // Continue lands on the end test, not on the top of the body, so the variable is still
    // compared and stepped.
    for (int c : loop.Continues)
        FEmit.PatchHere(c);
    MarkPos(vat);
    FEmit.EmitLoad(var);
    FEmit.Emit(TPSOp::GetL, temp);
    FEmit.Emit(TPSOp::EqI);
    const int done = FEmit.EmitJump(TPSOp::JmpT);
    FEmit.EmitLoad(var);
    FEmit.Emit(TPSOp::PushI, down ? -1 : 1);
    FEmit.Emit(TPSOp::AddL);
    FEmit.EmitConv(var.Type);
    FEmit.EmitStore(var);
    FEmit.Emit(TPSOp::Loop, top);
    FEmit.PatchHere(skip);
    FEmit.PatchHere(done);
    for (int b : loop.Breaks)
        FEmit.PatchHere(b);
}

void TPSParser::ParseWhile() {
    const TPSToken& keyword = Cur();
    Next();
    // The label precedes the condition, which is therefore evaluated again before each pass.
    const int top = FEmit.Label();
    ParseValue(TBoolean);
    Expect(TPSTok::KwDo);
    const int exit = FEmit.EmitJump(TPSOp::JmpF);
    FLoops.push_back({{}, {}, FTries.size(), FFinallyDepth});
    ParseStatement();
    TPSLoop loop = std::move(FLoops.back());
    FLoops.pop_back();
    // Continue jumps forward to the Loop operation below, which then goes back to the condition.
    for (int c : loop.Continues)
        FEmit.Patch(c, FEmit.Here());
    MarkPos(keyword);
    FEmit.Emit(TPSOp::Loop, top);
    FEmit.PatchHere(exit);
    for (int b : loop.Breaks)
        FEmit.PatchHere(b);
}

void TPSParser::ParseRepeat() {
    Next();
    const int top = FEmit.Label();
    FLoops.push_back({{}, {}, FTries.size(), FFinallyDepth});
    ParseStatementList({TPSTok::KwUntil});
    TPSLoop loop = std::move(FLoops.back());
    FLoops.pop_back();
    MarkPos();
    Expect(TPSTok::KwUntil);
    // Continue lands ahead of the condition, so it can still end the loop. The body is placed
    // before any test and runs at least once.
    for (int c : loop.Continues)
        FEmit.PatchHere(c);
    ParseValue(TBoolean);
    const int exit = FEmit.EmitJump(TPSOp::JmpT);
    FEmit.Emit(TPSOp::Loop, top);
    FEmit.PatchHere(exit);
    for (int b : loop.Breaks)
        FEmit.PatchHere(b);
}

// Leaves the try blocks above ADepth on a jump out of them: their handlers are
// removed and their finally blocks run, innermost first.
void TPSParser::LeaveTries(size_t ADepth) {
    // ADepth is the number of try blocks that stay open: with three open and ADepth 1, the third
    // and then the second are left. FTries keeps its entries, because the text after the jump is
    // still inside those blocks.
    for (size_t i = FTries.size(); i > ADepth; --i) {
        FEmit.Emit(TPSOp::EndTry);
        if (FTries[i - 1].Finally) {
            FEmit.Emit(TPSOp::CallFin, 0);
            // The address of the finally section is not known yet, so the index of the CallFin
            // just emitted is kept for ParseTry to patch.
            FTries[i - 1].FinPatches.push_back(FEmit.Here() - 1);
        }
    }
}

void TPSParser::ParseBreakContinue(bool ABreak) {
    if (FLoops.empty()) {
        Error(ABreak ? QStringLiteral("BREAK がループの外にあります")
                     : QStringLiteral("CONTINUE がループの外にあります"));
        return;
    }
    // A loop begun inside the same finally section has an equal depth and may be left; only a jump
    // that would cross the section's edge is refused.
    if (FFinallyDepth > FLoops.back().FinallyDepth) {
        Error(QStringLiteral("FINALLY 節から BREAK、CONTINUE、EXIT で抜けることはできません"));
        return;
    }
    Next();
    // Emitted before the jump, so that the handlers are gone and the finally blocks have run when
    // control reaches the loop's target.
    LeaveTries(FLoops.back().TryDepth);
    const int at = FEmit.EmitJump(TPSOp::Jmp);
    (ABreak ? FLoops.back().Breaks : FLoops.back().Continues).push_back(at);
}

void TPSParser::ParseExit() {
    // Exit leaves the whole routine, so it is refused at any finally depth, even from a loop
    // inside the section.
    if (FFinallyDepth > 0) {
        Error(QStringLiteral("FINALLY 節から BREAK、CONTINUE、EXIT で抜けることはできません"));
        return;
    }
    Next();
    if (Accept(TPSTok::LParen)) {
        const TPSType* result = FInRoutine ? FRoutines[FRoutine].Result : nullptr;
        if (!result) {
            Error(QStringLiteral("値を返す Exit は関数の中でしか使えません"));
            return;
        }
        TPSLValue lv;
        lv.Mode = TPSLValue::Local;
        lv.Slot = P.Routines[FRoutine].ResultSlot;
        lv.Type = result;
        // The value is stored before LeaveTries emits its calls, so the finally blocks run with
        // the result already set and may still assign a new one.
        FEmit.PrepareStore(lv);
        ParseValue(result);
        FEmit.EmitStore(lv);
        Expect(TPSTok::RParen);
    }
    // Depth 0 leaves all the open try blocks of the routine.
    LeaveTries(0);
    FExits.push_back(FEmit.EmitJump(TPSOp::Jmp));
}

// Whether the try block whose body starts at the current token ends in finally:
// jumps out of the body must know before the body is compiled.
bool TPSParser::TryIsFinally() const {
    // Counts the constructs closed by an end, so that only this block's own keyword decides. In
    // "try try a; finally b; end; finally c; end" the inner finally is met at depth 1 and passed
    // over, and the next one at depth 0 gives true. The scan reads ahead without moving FI.
    int depth = 0;
    for (size_t i = FI; i < FToks.size(); ++i) {
        switch (FToks[i].Kind) {
        case TPSTok::KwBegin:
        case TPSTok::KwTry:
        case TPSTok::KwCase:
        case TPSTok::KwRecord:
            ++depth;
            break;
        case TPSTok::KwEnd:
            if (depth == 0)
                return false;
            --depth;
            break;
        case TPSTok::KwFinally:
            if (depth == 0)
                return true;
            break;
        case TPSTok::KwExcept:
            if (depth == 0)
                return false;
            break;
        default:
            break;
        }
    }
    return false;
}

// Compiles the body under a handler, then one of two endings. A finally section is emitted once
// and is reached both from the handler and from the CallFin operations of the normal end and of
// jumps out of the body. An except section is reached from the handler only, and the normal path
// jumps over it.
void TPSParser::ParseTry() {
    Next();
    const bool isFinally = TryIsFinally();
    const int handler = FEmit.EmitJump(isFinally ? TPSOp::TryFin : TPSOp::Try);
    FTries.push_back({isFinally, {}});
    ParseStatementList({TPSTok::KwExcept, TPSTok::KwFinally});
    if (FFailed)
        return;
    // Taken off the list before the ending is compiled, so a jump out of an except section does
    // not leave this block a second time.
    TPSTry t = std::move(FTries.back());
    FTries.pop_back();
    MarkPos();
    if (isFinally) {
        Expect(TPSTok::KwFinally);
        // The handler is removed before the section is called, so an exception raised in the
        // section does not come back to this same block.
        FEmit.Emit(TPSOp::EndTry);
        FEmit.Emit(TPSOp::CallFin, 0);
        t.FinPatches.push_back(FEmit.Here() - 1);
        // The normal path continues here after the call and must jump over the section, which
        // would otherwise run again.
        const int end = FEmit.EmitJump(TPSOp::Jmp);
        FEmit.PatchHere(handler);
        for (int p : t.FinPatches)
            FEmit.PatchHere(p);
        ++FFinallyDepth;
        ParseStatementList({TPSTok::KwEnd});
        --FFinallyDepth;
        FEmit.Emit(TPSOp::EndFin);
        Expect(TPSTok::KwEnd);
        FEmit.PatchHere(end);
        return;
    }
    Expect(TPSTok::KwExcept);
    FEmit.Emit(TPSOp::EndTry);
    const int end = FEmit.EmitJump(TPSOp::Jmp);
    FEmit.PatchHere(handler);
    // While this is above zero, ParseRaise accepts a raise without a class.
    ++FExceptDepth;
    if (CheckKey("on")) {
        std::vector<int> ends;
        while (CheckKey("on")) {
            Next();
            QString varKey;
            TPSToken varTok;
            // Both "on E: Cls do" and "on Cls do" begin with a name, so the token after it decides
            // whether that name is a variable.
            if (Ahead().Kind == TPSTok::Colon) {
                varTok = Cur();
                varKey = ExpectIdent();
                Next();
            }
            const TPSToken& cls = Cur();
            const QString clsKey = ExpectIdent();
            const TPSSym* cs = Find(clsKey);
            if (!FFailed && (!cs || cs->Kind != TPSSymKind::ExcClass)) {
                ErrorAt(cls,
                        QStringLiteral("例外クラスが必要ですが%1があります").arg(Describe(cls)));
                return;
            }
            if (!Expect(TPSTok::KwDo))
                return;
            FEmit.Emit(TPSOp::ExcIs, cs->Index);
            const int next = FEmit.EmitJump(TPSOp::JmpF);
            // The exception variable is visible in its handler only.
            QHash<QString, TPSSym>& scope = Scope();
            // An entry with the same name in this scope is set aside, to be put back after the
            // handler instead of being lost.
            const bool shadowed = !varKey.isEmpty() && scope.contains(varKey);
            const TPSSym saved = shadowed ? scope.value(varKey) : TPSSym();
            if (!varKey.isEmpty()) {
                TPSSym ev;
                ev.Kind = TPSSymKind::ExcVar;
                scope.insert(varKey, ev);
            }
            ParseStatement();
            if (!varKey.isEmpty()) {
                if (shadowed)
                    scope.insert(varKey, saved);
                else
                    scope.remove(varKey);
            }
            // The first matching clause ends the search; a clause that does not match goes on to
            // the next test.
            ends.push_back(FEmit.EmitJump(TPSOp::Jmp));
            FEmit.PatchHere(next);
            if (!Accept(TPSTok::Semicolon))
                break;
        }
        if (Accept(TPSTok::KwElse))
            ParseStatementList({TPSTok::KwEnd});
        else
            FEmit.Emit(TPSOp::Reraise);
        for (int e : ends)
            FEmit.PatchHere(e);
    } else {
        ParseStatementList({TPSTok::KwEnd});
    }
    --FExceptDepth;
    Expect(TPSTok::KwEnd);
    FEmit.PatchHere(end);
}

void TPSParser::ParseRaise() {
    const TPSToken& at = Cur();
    Next();
    // A token that can end a statement directly after the keyword marks the bare form, which sends
    // the current exception on.
    if (Check(TPSTok::Semicolon) || Check(TPSTok::KwEnd) || Check(TPSTok::KwElse) ||
        Check(TPSTok::KwUntil) || Check(TPSTok::KwExcept) || Check(TPSTok::KwFinally)) {
        if (FExceptDepth == 0) {
            ErrorAt(at, QStringLiteral("例外の再送出は例外ハンドラーの中でしか"
                                       "できません"));
            return;
        }
        MarkPos(at);
        FEmit.Emit(TPSOp::Reraise);
        return;
    }
    const TPSToken& cls = Cur();
    const QString key = ExpectIdent();
    const TPSSym* cs = Find(key);
    if (FFailed)
        return;
    if (!cs || cs->Kind != TPSSymKind::ExcClass) {
        ErrorAt(cls, QStringLiteral("例外クラスが必要ですが%1があります").arg(Describe(cls)));
        return;
    }
    const int cls_ = cs->Index;
    if (!Expect(TPSTok::Dot))
        return;
    // Create is matched as a plain name, and it is the only member accepted here: the full form is
    // "raise Cls.Create(message)".
    if (!CheckKey("create")) {
        Error(QStringLiteral("「Create」が必要ですが%1があります").arg(Describe(Cur())));
        return;
    }
    Next();
    if (!Expect(TPSTok::LParen))
        return;
    ParseValue(TString);
    Expect(TPSTok::RParen);
    // The message expression may have moved the position, so the Raise is placed at the raise
    // keyword again.
    MarkPos(at);
    FEmit.Emit(TPSOp::Raise, cls_);
}
