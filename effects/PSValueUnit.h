// The values that pass between the script engine and its host: the storage kinds
// a host variable can have, a routine's argument or result, and the host routine
// itself. The public script class and the compiled code share them.
#pragma once

#include <QString>
#include <QtGlobal>

// Storage kinds the host can bind with SetPointerToData.
enum TPSBaseType {
    btU8,       // Byte: quint8
    btS8,       // ShortInt: qint8
    btU16,      // Word: quint16
    btS16,      // SmallInt: qint16
    btU32,      // Cardinal: quint32
    btS32,      // Integer: qint32
    btS64,      // Int64: qint64
    btSingle,   // Single: float
    btDouble,   // Double: double
    btExtended, // Extended: double (no wider real here)
    btBoolean,  // Boolean: bool
    btChar,     // Char: QChar
    btString,   // string: QString
};

// The descriptor of a base type, as FindBaseType hands it out.
struct TPSTypeRec {
    TPSBaseType BaseType;
};

inline constexpr TPSTypeRec PSBaseTypeRecs[] = {
    {btU8},     {btS8},     {btU16},      {btS16},     {btU32},  {btS32},    {btS64},
    {btSingle}, {btDouble}, {btExtended}, {btBoolean}, {btChar}, {btString},
};

// A value passed to or returned from a host routine. Type says which member counts:
// IntValue for the integer kinds, Boolean and Char (its code), FloatValue for the
// real kinds, StrValue for string.
struct TPSValue {
    TPSBaseType Type = btS32;
    qint64 IntValue = 0;
    double FloatValue = 0;
    QString StrValue;

    static TPSValue FromInteger(qint64 AValue) { return {btS64, AValue, 0, {}}; }
    static TPSValue FromFloat(double AValue) { return {btDouble, 0, AValue, {}}; }
    static TPSValue FromBoolean(bool AValue) { return {btBoolean, AValue ? 1 : 0, 0, {}}; }
    static TPSValue FromString(const QString& AValue) { return {btString, 0, 0, AValue}; }
    bool IsFloat() const { return Type == btSingle || Type == btDouble || Type == btExtended; }
    qint64 AsInteger() const { return IsFloat() ? qint64(FloatValue) : IntValue; }
    double AsFloat() const { return IsFloat() ? FloatValue : double(IntValue); }
};

// A host routine: receives the arguments converted to the parameter types of its
// declaration (AArgs[0 .. ACount - 1], in declaration order) and returns the result,
// which the engine converts to the declared result type (ignored for a procedure).
// A plain function pointer keeps a call free of allocation.
using TPSHostRoutine = TPSValue (*)(const TPSValue* AArgs, int ACount);
// A host routine on integers alone (every parameter and the result of an integer
// type), called without value records: AArgs[i] is argument i, converted to its
// parameter's type; the result is converted to the declared result type.
using TPSHostIntRoutine = qint64 (*)(const qint64* AArgs, int ACount);
// The same for a routine on reals alone (every parameter and the result of a real
// type): AArgs[i] is argument i as a double.
using TPSHostRealRoutine = double (*)(const double* AArgs, int ACount);
