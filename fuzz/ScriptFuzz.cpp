// Fuzz target: any text as a script, with the effect host's variables and
// routines registered, compiled and (when it compiles) run once. Nothing may
// crash, whatever the text.
#include "effects/PSScriptUnit.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

TPSValue Random(const TPSValue* AArgs, int) {
    return TPSValue::FromInteger(std::min(AArgs[0].IntValue, AArgs[1].IntValue));
}

TPSValue Sqrt(const TPSValue* AArgs, int) {
    return TPSValue::FromFloat(std::sqrt(AArgs[0].FloatValue));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    static qint32 ints[4];
    static double reals[4];
    static TPSScript script;
    static bool once = [] {
        script.SetOnCompile([](TPSScript* S) {
            S->AddRegisteredPTRVariable("State", "Integer");
            S->AddRegisteredPTRVariable("EnableTime", "Integer");
            S->AddRegisteredPTRVariable("X", "Double");
            S->AddRegisteredPTRVariable("Y", "Double");
            S->AddRegisteredPTRVariable("DX", "Double");
            S->AddRegisteredPTRVariable("DY", "Double");
            S->AddRegisteredPTRVariable("BaseX", "Integer");
            S->AddRegisteredPTRVariable("BaseY", "Integer");
            S->AddFunction(&Random,
                           "function Random(const AFrom: Integer; const ATo: Integer): Integer;");
            S->AddFunction(&Sqrt, "function Sqrt(const AValue: Double): Double;");
        });
        script.SetOnExecute([](TPSScript* S) {
            const TPSTypeRec* i = S->FindBaseType(btS32);
            const TPSTypeRec* d = S->FindBaseType(btDouble);
            S->SetPointerToData("State", &ints[0], i);
            S->SetPointerToData("EnableTime", &ints[1], i);
            S->SetPointerToData("X", &reals[0], d);
            S->SetPointerToData("Y", &reals[1], d);
            S->SetPointerToData("DX", &reals[2], d);
            S->SetPointerToData("DY", &reals[3], d);
            S->SetPointerToData("BaseX", &ints[2], i);
            S->SetPointerToData("BaseY", &ints[3], i);
        });
        return true;
    }();
    (void)once;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    script.Script() = text.split(QLatin1Char('\n'));
    if (script.Compile()) {
        script.Execute();
        script.Execute();
    } else {
        (void)script.CompilerMessageText(0);
    }
    return 0;
}
