#include "ScriptTestSupport.h"

#include "effects/PSRuntimeUnit.h"

#include <cmath>

TPSValue TestRandom(const TPSValue* AArgs, int ACount) {
    Q_UNUSED(ACount);
    return TPSValue::FromInteger(std::min(AArgs[0].IntValue, AArgs[1].IntValue));
}

TPSValue TestSqrt(const TPSValue* AArgs, int ACount) {
    Q_UNUSED(ACount);
    return TPSValue::FromFloat(std::sqrt(AArgs[0].FloatValue));
}

TScriptFixture::TScriptFixture() {
    Script.SetOnCompile([](TPSScript* AScript) {
        AScript->AddRegisteredPTRVariable(QStringLiteral("State"), QStringLiteral("Integer"));
        AScript->AddRegisteredPTRVariable(QStringLiteral("EnableTime"), QStringLiteral("Integer"));
        AScript->AddRegisteredPTRVariable(QStringLiteral("X"), QStringLiteral("Double"));
        AScript->AddRegisteredPTRVariable(QStringLiteral("Y"), QStringLiteral("Double"));
        AScript->AddRegisteredPTRVariable(QStringLiteral("DX"), QStringLiteral("Double"));
        AScript->AddRegisteredPTRVariable(QStringLiteral("DY"), QStringLiteral("Double"));
        AScript->AddRegisteredPTRVariable(QStringLiteral("BaseX"), QStringLiteral("Integer"));
        AScript->AddRegisteredPTRVariable(QStringLiteral("BaseY"), QStringLiteral("Integer"));
        AScript->AddFunction(&TestRandom, QStringLiteral("function Random(const AFrom: Integer; "
                                                         "const ATo: Integer): Integer;"));
        AScript->AddFunction(&TestSqrt, QStringLiteral("function Sqrt(const AValue: Double): "
                                                       "Double;"));
    });
    Script.SetOnExecute([this](TPSScript* AScript) {
        const TPSTypeRec* i = AScript->FindBaseType(btS32);
        const TPSTypeRec* d = AScript->FindBaseType(btDouble);
        AScript->SetPointerToData("State", &State, i);
        AScript->SetPointerToData("EnableTime", &EnableTime, i);
        AScript->SetPointerToData("X", &X, d);
        AScript->SetPointerToData("Y", &Y, d);
        AScript->SetPointerToData("DX", &DX, d);
        AScript->SetPointerToData("DY", &DY, d);
        AScript->SetPointerToData("BaseX", &BaseX, i);
        AScript->SetPointerToData("BaseY", &BaseY, i);
    });
}

bool TScriptFixture::Compile(const QString& ASource) {
    Script.Script() = ASource.split(QLatin1Char('\n'));
    return Script.Compile();
}

QString TScriptFixture::Value(const QString& AName) const {
    const TPSValue v = Script.GetVariable(AName);
    QString text;
    if (v.IsFloat())
        text = PSRuntime::FloatToStr(v.FloatValue);
    else if (v.Type == btString)
        text = v.StrValue;
    else if (v.Type == btBoolean)
        text = v.IntValue ? QStringLiteral("True") : QStringLiteral("False");
    else if (v.Type == btChar)
        text = QString(QChar(char16_t(v.IntValue)));
    else
        text = QString::number(v.IntValue);
    return AName + QLatin1Char('=') + text;
}
