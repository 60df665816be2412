/*
 * Ties a script component to the fixture's own fields: the compile event registers the host
 * interface with the two test routines, and the execute event binds the variables to this object.
 * Compile replaces the source, and Value turns a variable into text for comparison.
 */
#include "ScriptTestSupport.h"

#include "effects/PSRuntimeUnit.h"

#include <cmath>

TPSValue TestRandom(const TPSValue* AArgs, int ACount) {
    Q_UNUSED(ACount);
    // Random(10, 20) gives 10, and so does Random(20, 10).
    return TPSValue::FromInteger(std::min(AArgs[0].IntValue, AArgs[1].IntValue));
}

TPSValue TestSqrt(const TPSValue* AArgs, int ACount) {
    Q_UNUSED(ACount);
    return TPSValue::FromFloat(std::sqrt(AArgs[0].FloatValue));
}

TScriptFixture::TScriptFixture() {
    Script.SetOnCompile([](TPSScript* AScript) {
        static const TPSHostRoutine routines[] = {&TestRandom, &TestSqrt};
        RegisterScriptInterface(AScript, routines);
    });
    // The lambda captures this, so the fixture must stay at its address while its Script can
    // execute.
    Script.SetOnExecute([this](TPSScript* AScript) { BindScriptVariables(AScript, *this); });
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
