// Helpers for the script engine tests: a component with the effect host's eight
// variables and two routines registered, and a text form of variable values.
#pragma once

#include "effects/PSScriptUnit.h"
#include "effects/ScriptUnit.h"

#include <QString>
#include <QStringList>

// The host's interface on its own set of the eight variables (State, X, ...), with
// deterministic host routines.
struct TScriptFixture : TScriptVariables {
    TPSScript Script;

    TScriptFixture();
    // Replaces the text and compiles it.
    bool Compile(const QString& ASource);
    // "Name=value" for a variable: integers in decimal, reals in the language's
    // default number text, booleans True/False, strings as they are.
    QString Value(const QString& AName) const;
    QString FirstMessage() const { return Script.CompilerMessageText(0); }
};

// Random for tests: deterministic, the lower bound.
TPSValue TestRandom(const TPSValue* AArgs, int ACount);
TPSValue TestSqrt(const TPSValue* AArgs, int ACount);
